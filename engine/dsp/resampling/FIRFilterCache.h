#pragma once

#include "engine/dsp/resampling/FIRFilter.h"
#include "engine/dsp/resampling/PtrKeeper.h"
#include "engine/dsp/resampling/SyncObject.h"

namespace resamp
{
    /** The process-wide cache of designed low-pass filters, most recently used first. Designing
        is costly, so filters are looked up by exact request values and shared by every block
        convolver of the process; each user holds a use count. */
    class FIRFilterCache
    {
    public:
        /** Beyond this many filters a miss evicts the least recently used filter if no one uses it. */
        static constexpr int MaxObjCount = 96;

        /** The stop-band attenuation every filter is designed for, dB. */
        static constexpr double Atten = 180.15;

        /** A filter for the request, from the cache or newly designed, with its use count raised.
            Give it back with releaseLPFilter(). */
        static FIRFilter* getLPFilter (double normFreq, double transBand, double gain);

        /** Lowers the use count of a filter taken with getLPFilter(). */
        static void releaseLPFilter (FIRFilter* filter);

        /** The number of cached filters. */
        static int getObjCount();

        static SyncObject StateSync;
        static PtrKeeper<FIRFilter> Objects;
        static int ObjCount;
    };
}
