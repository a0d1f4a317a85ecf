#pragma once

#include "engine/dsp/resampling/Resampler.h"

namespace resamp
{
    /** The preset for 24-bit material: filters with a transition band of 2 percent of their cut-off
        and a stop-band attenuation of 180.15 dB, linear phase. */
    class Resampler24 : public Resampler
    {
    public:
        static constexpr double TransBand = 2.0;

        Resampler24 (double srcRate, double dstRate, int maxInLen)
            : Resampler (srcRate, dstRate, maxInLen, TransBand)
        {
        }
    };
}
