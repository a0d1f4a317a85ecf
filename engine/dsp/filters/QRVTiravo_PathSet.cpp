/*
 * Builds a path list's parallel arrays, in which one index means the same path throughout, and
 * hands filters on from the previous set. Filters are assigned in three passes: equal records,
 * then leftovers in order, then new ones. Both sets point to the same filter objects, so filter
 * state carries over without copying.
 */
#include "engine/dsp/filters/QRVTiravo_PathSet.h"

QRVTiravo_PathSet::QRVTiravo_PathSet (std::vector<QRVTiravo_DSPPath> paths, const QRVTiravo_PathSet* previous)
    : mPaths (std::move (paths))
{
    mGeometry.reserve (mPaths.size());
    mActiveRoutings.reserve (mPaths.size());

    for (const auto& path : mPaths)
    {
        mGeometry.emplace_back (path);
        const bool canRun = mGeometry.back().hasPoints() && isKnownFilterType (path.filterType);
        mActiveRoutings.push_back (canRun ? path.routing : 0);
    }

    // Must run before the stages are made, since they hold raw pointers to the filters that
    // mFilters keeps alive.
    _takeOverFilters (previous);

    mStages.reserve (mPaths.size());
    for (size_t i = 0; i < mPaths.size(); ++i)
        mStages.push_back ({ mFilters[i].get(), mActiveRoutings[i] });

    mRestingStages.resize (mStages.size());
    // Three stages, for example, need 2 * 4 * 3 = 24 jobs.
    mRecipeJobs.resize (2 * glideAhead * mStages.size());
    mGlideAhead.resize (mStages.size());
}

void QRVTiravo_PathSet::_takeOverFilters (const QRVTiravo_PathSet* previous)
{
    mFilters.resize (mPaths.size());

    if (previous != nullptr)
    {
        const auto oldCount = previous->size();
        std::vector<bool> taken (oldCount, false);

        // Unchanged records first: each takes the first free filter of an equal old record.
        for (size_t i = 0; i < mPaths.size(); ++i)
        {
            for (size_t j = 0; j < oldCount; ++j)
            {
                // The taken flag keeps two equal new records from ending up with one filter.
                if (! taken[j] && previous->mPaths[j] == mPaths[i])
                {
                    mFilters[i] = previous->mFilters[j];
                    taken[j] = true;
                    break;
                }
            }
        }

        // Edited records take the filters left over, in order.
        size_t next = 0;

        // With old records A, B, C and new ones A, D, C, only B's filter is still free, so D takes
        // it.
        for (auto& filter : mFilters)
        {
            if (filter != nullptr)
                continue;

            while (next < oldCount && taken[next])
                ++next;

            if (next == oldCount)
                break;

            filter = previous->mFilters[next];
            taken[next] = true;
        }
    }

    for (auto& filter : mFilters)
        if (filter == nullptr)
            filter = std::make_shared<Filter>();
}
