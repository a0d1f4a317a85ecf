/*
 * Hands out shared filter banks from two lists under one lock: static banks, which are not
 * counted, and whole-stepping banks, which carry a use count. A lookup moves a hit to the head of
 * its list, so the tail is the eviction candidate when a miss finds the counted list full.
 * Releasing a bank only lowers its count; deletion is left to a later miss.
 */
#include "engine/dsp/resampling/FracDelayFilterBankCache.h"

#include "engine/dsp/resampling/CacheList.h"

namespace resamp
{
    SyncObject FracDelayFilterBankCache::StateSync;
    PtrKeeper<FracDelayFilterBank> FracDelayFilterBankCache::Objects;
    PtrKeeper<FracDelayFilterBank> FracDelayFilterBankCache::StaticObjects;
    int FracDelayFilterBankCache::ObjCount = 0;

    FracDelayFilterBank* FracDelayFilterBankCache::getFilterBank (int reqFracCount, int elementSize,
                                                                  int interpPoints, bool isThird, bool isStatic)
    {
        const double reqAtten = isThird ? FracDelayFilterBank::ThirdAtten : FracDelayFilterBank::PlainAtten;
        // Banks remember the attenuation of their window row, so the request is translated to that
        // value before matching.
        const double atten = FracDelayFilterBank::getWinParams (reqAtten, isThird).atten;

        // The lock is held through the design of a new bank as well, so two threads asking for the
        // same bank cannot both build it.
        SyncKeeper keeper (StateSync);
        PtrKeeper<FracDelayFilterBank>& list = isStatic ? StaticObjects : Objects;

        FracDelayFilterBank* const found = CacheList::findAndMoveToHead (list, [&] (const FracDelayFilterBank& b)
        {
            return b.matches (reqFracCount, elementSize, interpPoints, atten, isThird);
        });

        if (found != nullptr)
        {
            if (! isStatic)
                ++found->RefCount;

            return found;
        }

        if (! isStatic && ObjCount >= MaxObjCount)
        {
            FracDelayFilterBank* const last = CacheList::detachLast (Objects);

            // One candidate is examined per miss. If it is in use it goes back to the head, so the
            // next miss tries another, and the list grows past the limit: with 12 banks in use a
            // miss leaves 13.
            if (last->RefCount == 0)
            {
                delete last;
                --ObjCount;
            }
            else
            {
                CacheList::pushHead (Objects, last);
            }
        }

        auto* const bank = new FracDelayFilterBank (reqFracCount, elementSize, interpPoints, reqAtten, isThird);
        // A new bank starts with a use count of 1, which already stands for this caller, so the
        // count is not raised here.
        CacheList::pushHead (list, bank);

        if (! isStatic)
            ++ObjCount;

        return bank;
    }

    void FracDelayFilterBankCache::releaseFilterBank (FracDelayFilterBank* bank)
    {
        // Only for banks obtained as non-static, since a static hit raises no count that this
        // could balance.
        SyncKeeper keeper (StateSync);
        --bank->RefCount;
    }

    int FracDelayFilterBankCache::getObjCount()
    {
        SyncKeeper keeper (StateSync);
        return ObjCount;
    }
}
