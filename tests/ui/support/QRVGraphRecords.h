#pragma once

#include "engine/dsp/filters/QRVTiravo_DSPPath.h"

#include <initializer_list>

/** Filter records for the equaliser graph's tests, written at pixel positions of its 724 x 238
    area. */
namespace QRVGraphRecords
{
    constexpr int graphWidth = 724;
    constexpr int graphHeight = 238;

    /** A filter of the type through the pixels, each segment straight (its control point halfway). */
    inline QRVTiravo_DSPPath recordAt (std::initializer_list<juce::Point<int>> pixels, int type = 4,
                                       float q = QRVTiravo_DSPPath::defaultQ)
    {
        QRVTiravo_DSPPath record;
        record.filterType = type;
        record.q = q;
        juce::Point<float> previous;
        bool first = true;
        for (auto pixel : pixels)
        {
            const juce::Point<float> p ((float) pixel.x / graphWidth, (float) pixel.y / graphHeight);
            const auto control = first ? juce::Point<float>() : (previous + p) * 0.5f;
            record.points.add ({ p.x, p.y, control.x, control.y });
            previous = p;
            first = false;
        }
        return record;
    }
}
