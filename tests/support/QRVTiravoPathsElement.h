#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Writes paths into a state's TIRAVO element as the node stores them: a POINT_GROUP_<i> child per
    path with its type, routing and Q, and each point's x, y and control x, y. A path has `type`,
    `routing`, `q` and `points` (each point four values: x, y, control x, control y), in numbers or
    in text (which can hold what no number does). */
template <typename Path>
void qrvWriteTiravoPaths (juce::XmlElement& tiravo, const std::vector<Path>& paths)
{
    for (size_t i = 0; i < paths.size(); ++i)
    {
        const auto& path = paths[i];
        auto* group = tiravo.createNewChildElement ("POINT_GROUP_" + juce::String ((int) i));
        group->setAttribute ("NUM_POINTS", (int) path.points.size());
        group->setAttribute ("FILTER_TYPE", path.type);
        group->setAttribute ("FILTER_ROUTING", path.routing);
        group->setAttribute ("FILTER_WITH_GAIN_Q", path.q);

        for (size_t j = 0; j < path.points.size(); ++j)
        {
            const auto n = juce::String ((int) j);
            group->setAttribute ("POINT_X_NORM_" + n, path.points[j][0]);
            group->setAttribute ("POINT_Y_NORM_" + n, path.points[j][1]);
            group->setAttribute ("CONTROL_POINT_X_NORM_" + n, path.points[j][2]);
            group->setAttribute ("CONTROL_POINT_Y_NORM_" + n, path.points[j][3]);
        }
    }
}
