#pragma once

#include <cstdint>
#include <cstring>

#include "engine/dsp/resampling/AlignedBuffer.h"

namespace resamp
{
    /** The input history of a per-sample stage: the most recent samples in one contiguous array,
        addressed by their index in the stage's input stream, so that every filter window is read
        without wrapping. Samples nobody needs any more are dropped from the front by moving the
        rest down, once per buffer fill. */
    class SlidingHistory
    {
    public:
        /** capacity: samples held at most; leadingZeros: silent samples before input 0. */
        void init (int capacity, int leadingZeros)
        {
            mBuffer.alloc (capacity, true);
            mLeadingZeros = leadingZeros;
            clear();
        }

        void clear()
        {
            mBuffer.clear();
            mBase = -mLeadingZeros;
            mCount = mLeadingZeros;
        }

        /** Room for new samples. */
        int getFreeSpace() const noexcept { return mBuffer.getCapacity() - mCount; }

        /** Appends samples (at most getFreeSpace()). */
        void append (const double* samples, int n) noexcept
        {
            std::memcpy (mBuffer.data() + mCount, samples, (std::size_t) n * sizeof (double));
            mCount += n;
        }

        /** The stream index one past the newest sample. */
        std::int64_t getEnd() const noexcept { return mBase + mCount; }

        /** The sample with stream index `index` and those after it, contiguous. */
        const double* at (std::int64_t index) const noexcept { return mBuffer.data() + (index - mBase); }

        /** Drops every sample before stream index `index`. */
        void discardBefore (std::int64_t index) noexcept
        {
            const int drop = (int) (index - mBase);

            if (drop <= 0)
                return;

            mCount -= drop;
            std::memmove (mBuffer.data(), mBuffer.data() + drop, (std::size_t) mCount * sizeof (double));
            mBase = index;
        }

    private:
        AlignedBuffer<double> mBuffer;
        std::int64_t mBase = 0;
        int mCount = 0;
        int mLeadingZeros = 0;
    };
}
