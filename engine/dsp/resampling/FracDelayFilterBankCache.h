#pragma once

#include "engine/dsp/resampling/FracDelayFilterBank.h"
#include "engine/dsp/resampling/PtrKeeper.h"
#include "engine/dsp/resampling/SyncObject.h"

namespace resamp
{
    /** The process-wide cache of fractional-delay filter banks. Static banks (the polynomial bank
        of each kind) are built once and never evicted; whole-stepping banks are kept most
        recently used first, at most MaxObjCount of them unless more are in use. */
    class FracDelayFilterBankCache
    {
    public:
        static constexpr int MaxObjCount = 12;

        /** A bank for the request, shared; a non-static bank comes with its use count raised and is
            given back with releaseFilterBank(). */
        static FracDelayFilterBank* getFilterBank (int reqFracCount, int elementSize, int interpPoints,
                                                   bool isThird, bool isStatic);

        /** Lowers the use count of a non-static bank. */
        static void releaseFilterBank (FracDelayFilterBank* bank);

        /** The number of cached non-static banks. */
        static int getObjCount();

        static SyncObject StateSync;
        static PtrKeeper<FracDelayFilterBank> Objects;
        static PtrKeeper<FracDelayFilterBank> StaticObjects;
        static int ObjCount;
    };
}
