/*
 * Halves the sample rate with a symmetric half-band filter. Each output is the input sample at its
 * centre plus weighted pairs at odd distances from it, computed by a routine compiled for the
 * kernel's tap count. The constructor turns the delay left by earlier stages into the index of the
 * first output, and processing then walks the output index forward as input arrives. That index
 * persists between calls, so blocks of odd length are fine.
 */
#include "engine/dsp/resampling/HalfbandDownsampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/dsp/resampling/HalfbandUpsampler.h"

namespace resamp
{
    namespace
    {
        constexpr int HistoryCapacity = 1024;

        /** Output m for a kernel of N taps; `window` holds x[2m-2N+1] .. x[2m+2N-1]. */
        template <int N>
        double convolve (const double* h, const double* window) noexcept
        {
            // The window has 4N - 1 samples with the centre at offset 2N - 1. For N = 2 the centre
            // is offset 3, and the pairs are offsets 2 and 4, then 0 and 6; samples at other even
            // distances are not read.
            const double* const centre = window + 2 * N - 1;
            double sum = 0.0;

            for (int k = 0; k < N; ++k)
                sum += h[k] * (centre[-2 * k - 1] + centre[2 * k + 1]);

            return centre[0] + sum;
        }

        template <int... Ns>
        constexpr auto makeRoutineTable (std::integer_sequence<int, Ns...>)
        {
            using Routine = double (*) (const double*, const double*) noexcept;
            // The pack starts at 0 while tap counts start at 1, hence the + 1 here and the - 1 at
            // the lookup, which expects a count from 1 to MaxCount.
            return std::array<Routine, sizeof... (Ns)> { &convolve<Ns + 1>... };
        }

        // convolve1 .. convolve14, indexed by n - 1.
        constexpr auto Routines = makeRoutineTable (std::make_integer_sequence<int, HalfbandKernels::MaxCount>());
    }

    HalfbandDownsampler::HalfbandDownsampler (int steepness, bool isThird, double prevDelay, int keep)
        : mSteepness (steepness),
          mIsThird (isThird),
          mKernel (isThird ? HalfbandUpsampler::getHBFilterThird (steepness) : HalfbandUpsampler::getHBFilter (steepness)),
          mConvolve (Routines[(std::size_t) (mKernel.count - 1)]),
          mKeep (keep)
    {
        // Output m lies at time m - prevDelay / 2; the first one given is the one at time -keep.
        const double delay = 0.5 * prevDelay;
        const auto wholeDelay = (std::int64_t) std::floor (delay);
        // The part of the delay that whole outputs cannot absorb is reported on: an input delay of
        // 5 is 2.5 outputs, so 2 are skipped and 0.5 remains.
        mLatencyFrac = delay - (double) wholeDelay;
        mFirstOutput = wholeDelay - keep;

        // The first window begins at 2m - 2n + 1. For n = 3 that takes 5 zeros when m is 0, and 7
        // when m is -1.
        const std::int64_t leadingZeros = 2 * mKernel.count - 1 + std::max<std::int64_t> (0, -2 * mFirstOutput);
        mLeadOutputs = (int) std::max<std::int64_t> (0, -mFirstOutput);
        mHistory.init (HistoryCapacity + (int) leadingZeros, (int) leadingZeros);
        clear();
    }

    int HalfbandDownsampler::getInputReach (int steepness, bool isThird) noexcept
    {
        return 2 * (isThird ? HalfbandUpsampler::getHBFilterThird (steepness) : HalfbandUpsampler::getHBFilter (steepness)).count;
    }

    int HalfbandDownsampler::getInLenBeforeOutPos (int outPos) const
    {
        const std::int64_t m = mFirstOutput + outPos;
        // Output m reads up to index 2m + 2n - 1, so the count is one more; for m = 0 and n = 3 it
        // is 6 samples.
        return (int) std::max<std::int64_t> (0, 2 * m + 2 * mKernel.count);
    }

    void HalfbandDownsampler::clear()
    {
        mHistory.clear();
        mNextOutput = mFirstOutput;
    }

    int HalfbandDownsampler::process (double* ip, int l, double*& op)
    {
        const int n = mKernel.count;
        const double* const h = mKernel.coeffs;
        double* out = op;

        while (l > 0)
        {
            const int chunk = std::min (l, mHistory.getFreeSpace());
            mHistory.append (ip, chunk);
            ip += chunk;
            l -= chunk;

            // Output m needs x[2m + 2n - 1].
            const std::int64_t newest = mHistory.getEnd() - 1;

            // With n = 3 and newest index 9, outputs up to m = 2 can be made, and m = 3 waits for
            // sample 11.
            for (; 2 * mNextOutput + 2 * n - 1 <= newest; ++mNextOutput)
            {
                *out++ = mConvolve (h, mHistory.at (2 * mNextOutput - 2 * n + 1));
            }

            // The next window's first sample is the oldest one still needed; dropping the rest
            // frees room for the next chunk.
            mHistory.discardBefore (2 * mNextOutput - 2 * n + 1);
        }

        return (int) (out - op);
    }
}
