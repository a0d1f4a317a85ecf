#pragma once

#include "engine/dsp/filters/QRVIIRCoefficientsBatch.h"
#include "engine/dsp/filters/QRVIIRFilter.h"
#include "engine/dsp/filters/QRVMultiFilter.h"
#include "engine/dsp/filters/QRVTiravo_DSPPath.h"
#include "engine/dsp/filters/QRVTiravo_PathGeometry.h"

#include <memory>
#include <vector>

/** A path list made ready for the filter bank: the records, their flattened geometry and one
    filter per path. Built off the audio thread (it allocates), then handed to the bank whole, so
    that the audio thread never copies or flattens a path and never creates or frees a filter.

    Filters are held through shared references: a set built from the bank's current one takes
    over the filters of the paths it keeps, so their memories and glides carry on. A path whose
    record is unchanged keeps its filter wherever it moved in the list (adding or removing one
    path disturbs no other); the paths left over keep the filters left over, in list order (an
    edited path keeps the filter it had); only paths beyond those get new, unprepared filters.

    Its paths, geometry and stages do not change once built; the filters it refers to and its
    resting room are the bank's to use on the audio thread. */
class QRVTiravo_PathSet
{
public:
    using Filter = QRVMultiFilter<QRVStages::single, QRVIIRFilter>;

    /** An empty list. */
    QRVTiravo_PathSet() = default;

    /** Prepares the paths, taking over filters from previous (which may be null). Allocates. */
    QRVTiravo_PathSet (std::vector<QRVTiravo_DSPPath> paths, const QRVTiravo_PathSet* previous);

    QRVTiravo_PathSet (const QRVTiravo_PathSet&) = delete;
    QRVTiravo_PathSet& operator= (const QRVTiravo_PathSet&) = delete;

    size_t size() const noexcept  { return mPaths.size(); }
    bool empty() const noexcept   { return mPaths.empty(); }

    const std::vector<QRVTiravo_DSPPath>& getPaths() const noexcept { return mPaths; }
    const QRVTiravo_DSPPath& getPath (size_t index) const noexcept { return mPaths[index]; }
    const QRVTiravo_PathGeometry& getGeometry (size_t index) const noexcept { return mGeometry[index]; }

    /** The filter of each path, in path order. */
    const std::vector<std::shared_ptr<Filter>>& getFilters() const noexcept { return mFilters; }
    Filter& getFilter (size_t index) const noexcept { return *mFilters[index]; }

    /** The routing the bank runs a path with: its own, or 0 (signal untouched) for a path that
        cannot be placed or filtered: one without points or with a type that names no filter
        mode. */
    int getActiveRouting (size_t index) const noexcept { return mActiveRoutings[index]; }

    /** What the bank's per-sample loop reads of one path, in path order. */
    struct Stage
    {
        Filter* filter;
        int routing;    ///< the active routing
    };

    const std::vector<Stage>& getStages() const noexcept { return mStages; }

    /** A stage as the bank's unchecked run of filters at rest holds it: the coefficients and
        memories of both sections, lane 0 the first (the only one in mono use), lane 1 the
        second, side by side so that both channels are worked on together. */
    struct RestingStage
    {
        double b0[2], b1[2], b2[2], a1[2], a2[2];
        double s1[2], s2[2];
        int routing;
        float pendingLeft, pendingRight;    ///< the pair waiting for this stage in a series run
    };

    /** One entry per stage: the audio thread's room for running the filters at rest. */
    RestingStage* getRestingStages() const noexcept { return mRestingStages.data(); }

    /** How many samples ahead a gliding filter's coefficient sets are made. */
    static constexpr int glideAhead = 4;

    /** The coefficient sets a gliding filter's ticks make for the next glideAhead steps of the
        bank: for each step whether it ticks, its left and right set, and whether the right one is
        a copy of the left. */
    struct GlideAhead
    {
        QRVIIRCoefficients left[glideAhead], right[glideAhead];
        bool ticked[glideAhead];
        bool rightIsCopy[glideAhead];
    };

    /** The audio thread's room for gliding: one entry per stage, and two recipe jobs per stage
        and step ahead. */
    GlideAhead* getGlideAhead() const noexcept { return mGlideAhead.data(); }
    QRVIIRCoefficientsBatch::Job* getRecipeJobs() const noexcept { return mRecipeJobs.data(); }

    /** Whether a filter type names one of the twelve filter modes. */
    static bool isKnownFilterType (int filterType) noexcept { return filterType >= 0 && filterType <= 11; }

private:
    void _takeOverFilters (const QRVTiravo_PathSet* previous);

    std::vector<QRVTiravo_DSPPath> mPaths;
    std::vector<QRVTiravo_PathGeometry> mGeometry;
    std::vector<std::shared_ptr<Filter>> mFilters;
    std::vector<int> mActiveRoutings;
    std::vector<Stage> mStages;
    mutable std::vector<RestingStage> mRestingStages;
    mutable std::vector<QRVIIRCoefficientsBatch::Job> mRecipeJobs;
    mutable std::vector<GlideAhead> mGlideAhead;
};
