/*
 * Doubles the rate by passing input samples through and computing one more between neighbours. The
 * constructor turns the previous stage's delay and the kept outputs into a first pair and an
 * optional dropped sample. From there process appends input to a sliding history, emits the pairs
 * whose look-ahead has arrived and discards what later pairs do not read. The position carries
 * over between calls until clear sets it back.
 */
#include "engine/dsp/resampling/HalfbandUpsampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace resamp
{
    namespace
    {
        constexpr int HistoryCapacity = 512;

        /** The odd output of a pair for a kernel of N taps; `window` holds x[m-N+1] .. x[m+N]. */
        template <int N>
        double convolve (const double* h, const double* window) noexcept
        {
            double sum = 0.0;

            // window[N - 1] is x[m] and window[N] is x[m+1], so k walks outward from the middle: N
            // = 2 adds window[1] and window[2], then window[0] and window[3].
            for (int k = 0; k < N; ++k)
                sum += h[k] * (window[N - 1 - k] + window[N + k]);

            return sum;
        }

        template <int... Ns>
        constexpr auto makeRoutineTable (std::integer_sequence<int, Ns...>)
        {
            using Routine = double (*) (const double*, const double*) noexcept;
            // Entry i handles i + 1 taps, hence the count - 1 in the constructor.
            return std::array<Routine, sizeof... (Ns)> { &convolve<Ns + 1>... };
        }

        // convolve1 .. convolve14, indexed by n - 1.
        constexpr auto Routines = makeRoutineTable (std::make_integer_sequence<int, HalfbandKernels::MaxCount>());
    }

    HalfbandUpsampler::HalfbandUpsampler (int steepness, bool isThird, double prevDelay, int keep)
        : mSteepness (steepness),
          mIsThird (isThird),
          mKernel (isThird ? getHBFilterThird (steepness) : getHBFilter (steepness)),
          mConvolve (Routines[(std::size_t) (mKernel.count - 1)]),
          mKeep (keep)
    {
        // Output q (2m or 2m + 1 of pair m) lies at time q - 2·prevDelay; the first one given is
        // the one at time -keep. The fraction of the doubled delay is handed on.
        const double delay = 2.0 * prevDelay;
        const auto wholeDelay = (std::int64_t) std::floor (delay);
        mLatencyFrac = delay - (double) wholeDelay;

        // With prevDelay 1.25 and keep 5, the delay 2.5 splits into 2 and 0.5; the first output is
        // 2 - 5 = -3, so the first pair is -2 and its even sample is dropped.
        const std::int64_t firstOutput = wholeDelay - keep;
        mFirstPair = StageHelpers::floorDiv (firstOutput, 2);
        mDropInit = (int) (firstOutput - 2 * mFirstPair);

        // A window starts n - 1 samples before its pair, and a first pair before input 0 moves it
        // back further; zeros fill that stretch.
        const std::int64_t leadingZeros = mKernel.count - 1 + std::max<std::int64_t> (0, -mFirstPair);
        mLeadOutputs = (int) (2 * std::max<std::int64_t> (0, -mFirstPair));
        mHistory.init (HistoryCapacity + (int) leadingZeros, (int) leadingZeros);
        clear();
    }

    int HalfbandUpsampler::getInputReach (int steepness, bool isThird) noexcept
    {
        return (isThird ? getHBFilterThird (steepness) : getHBFilter (steepness)).count;
    }

    int HalfbandUpsampler::getInLenBeforeOutPos (int outPos) const
    {
        const std::int64_t pair = StageHelpers::floorDiv (2 * mFirstPair + mDropInit + outPos, 2);
        // The pair reads up to x[pair + n], and + 1 turns that index into a count: n = 11 and pair
        // 2 need 14 inputs.
        return (int) std::max<std::int64_t> (0, pair + mKernel.count + 1);
    }

    void HalfbandUpsampler::clear()
    {
        mHistory.clear();
        mNextPair = mFirstPair;
        mDrop = mDropInit;
    }

    int HalfbandUpsampler::process (double* ip, int l, double*& op)
    {
        const int n = mKernel.count;
        const double* const h = mKernel.coeffs;
        // The output must not overlap ip, since pairs are written while later chunks are still
        // unread.
        double* out = op;

        while (l > 0)
        {
            const int chunk = std::min (l, mHistory.getFreeSpace());
            mHistory.append (ip, chunk);
            ip += chunk;
            l -= chunk;

            // Pair m needs x[m + n].
            const std::int64_t lastPair = mHistory.getEnd() - 1 - n;

            for (; mNextPair <= lastPair; ++mNextPair)
            {
                const double* const window = mHistory.at (mNextPair - n + 1);
                const double even = window[n - 1];
                const double odd = mConvolve (h, window);

                if (mDrop == 0)
                {
                    *out++ = even;
                }
                else
                {
                    // Only the first pair after clear can get here; its odd sample is still
                    // written.
                    mDrop = 0;
                }

                *out++ = odd;
            }

            // The next pair's window starts here; dropping older samples makes room for the next
            // chunk.
            mHistory.discardBefore (mNextPair - n + 1);
        }

        const int produced = (int) (out - op);
        return produced;
    }
}
