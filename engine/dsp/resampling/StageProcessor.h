#pragma once

#include <cstdint>

#include "engine/dsp/resampling/StdClassAllocator.h"

namespace resamp
{
    /** One processing stage of the resampler.

        Delay contract: a stage is told the delay of its input stream (`prevDelay`: input index of
        the signal's time 0, whole samples and a fraction) and how many output samples to give
        before the signal's time 0 (`keep`: the history its successor needs). Its output stream
        then has the signal's time 0 at index keep + getLatencyFrac(): the stage removes its own
        delay and every whole sample of the delay handed in, and hands on only the fraction it
        cannot express. Giving the successor real history, rather than the silence a stream that
        starts at time 0 would imply, keeps the first output samples of a chain exactly those of
        the band-limited signal. Samples before the start of the input count as silence. */
    class StageProcessor : public StdClassAllocator
    {
    public:
        virtual ~StageProcessor() = default;

        /** The number of input samples after which the output sample at `outPos` has been produced. */
        virtual int getInLenBeforeOutPos (int outPos) const = 0;

        /** The whole-sample delay left in the output: 0 for every stage built here. */
        virtual int getLatency() const = 0;

        /** The fractional delay (below one output sample) the stage cannot remove and hands on. */
        virtual double getLatencyFrac() const = 0;

        /** The most output samples one call with `inLen` input samples can give. */
        virtual int getMaxOutLen (int inLen) const = 0;

        /** Back to the state right after construction. */
        virtual void clear() = 0;

        /** Consumes `l` input samples and returns the number of output samples. On entry `op`
            points to a buffer of at least getMaxOutLen (l) samples; on return it points to the
            output, valid until the next call. */
        virtual int process (double* ip, int l, double*& op) = 0;

        /** The delay of the output stream: the history kept for the successor plus the fraction. */
        double getOutputDelay() const { return getKeep() + getLatencyFrac(); }

        /** Output samples given before the signal's time 0. */
        virtual int getKeep() const = 0;
    };

    namespace StageHelpers
    {
        /** A sample count computed in 64 bits, limited to what an int holds. */
        inline int clampCount (std::int64_t count) noexcept
        {
            return count > 0x7fffffff ? 0x7fffffff : (int) count;
        }

        /** Floor division for any sign of the dividend (positive divisor). */
        inline std::int64_t floorDiv (std::int64_t value, std::int64_t divisor) noexcept
        {
            const std::int64_t q = value / divisor;
            return (value % divisor != 0 && value < 0) ? q - 1 : q;
        }
    }
}
