/*
 * Shares designed filters between users through one list ordered by last request and guarded by
 * StateSync. A request returns a matching filter or builds one, and each must be paired with one
 * release. Released filters stay listed for reuse until a later miss finds them last in a full
 * list.
 */
#include "engine/dsp/resampling/FIRFilterCache.h"

#include "engine/dsp/resampling/CacheList.h"

namespace resamp
{
    SyncObject FIRFilterCache::StateSync;
    PtrKeeper<FIRFilter> FIRFilterCache::Objects;
    int FIRFilterCache::ObjCount = 0;

    FIRFilter* FIRFilterCache::getLPFilter (double normFreq, double transBand, double gain)
    {
        constexpr auto phase = FilterPhaseResponse::Linear;
        SyncKeeper keeper (StateSync);

        FIRFilter* const found = CacheList::findAndMoveToHead (Objects, [&] (const FIRFilter& f)
        {
            return f.matches (normFreq, transBand, Atten, phase, gain);
        });

        if (found != nullptr)
        {
            ++found->RefCount;
            return found;
        }

        // A miss tries to evict only the last filter. If that one is in use it moves to the head,
        // so the next miss tries another.
        if (ObjCount >= MaxObjCount)
        {
            FIRFilter* const last = CacheList::detachLast (Objects);

            if (last->RefCount == 0)
            {
                delete last;
                --ObjCount;
            }
            else
            {
                // A filter in use is never deleted; the list grows beyond its limit instead.
                CacheList::pushHead (Objects, last);
            }
        }

        // Built while the lock is held, so simultaneous requests for the same filter cannot design
        // it twice. RefCount starts at 1, which already counts this caller.
        auto* const filter = new FIRFilter (normFreq, transBand, Atten, phase, gain);
        ++ObjCount;
        CacheList::pushHead (Objects, filter);
        return filter;
    }

    void FIRFilterCache::releaseLPFilter (FIRFilter* filter)
    {
        SyncKeeper keeper (StateSync);
        --filter->RefCount;
    }

    int FIRFilterCache::getObjCount()
    {
        SyncKeeper keeper (StateSync);
        return ObjCount;
    }
}
