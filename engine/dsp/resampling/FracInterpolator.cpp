/*
 * Computes output samples at fractional input positions by applying a bank filter to a window of
 * recent input. The constructor chooses between exact whole stepping and the polynomial bank,
 * picks dot-product routines compiled for the bank's filter length, and works out where the first
 * output lies. Processing appends input to the history in chunks, produces each output whose
 * look-ahead has arrived, and drops samples that no later window needs. Position state carries
 * over between calls, so block sizes do not affect where outputs fall; clearing returns it to the
 * first output.
 */
#include "engine/dsp/resampling/FracInterpolator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/dsp/resampling/FracDelayFilterBankCache.h"

namespace resamp
{
    namespace
    {
        constexpr int HistoryCapacity = 256;
        // The routine tables cover even lengths in this range only, and the lookup is unchecked,
        // so a window row that gives another length needs these bounds changed.
        constexpr int MinFilterLen = 6;
        constexpr int MaxFilterLen = 30;

        /** Dot product of L taps (L even) with the window, in four independent partial sums so that
            the loop runs on vector lanes rather than one chain of dependent additions. */
        template <int L>
        inline double dot (const double* a, const double* b) noexcept
        {
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;

            for (int m = 0; m + 4 <= L; m += 4)
            {
                s0 += a[m] * b[m];
                s1 += a[m + 1] * b[m + 1];
                s2 += a[m + 2] * b[m + 2];
                s3 += a[m + 3] * b[m + 3];
            }

            // For lengths such as 18 the loop stops after 16 taps and the last two are added here;
            // for 24 nothing is left over.
            if constexpr (L % 4 == 2)
            {
                s0 += a[L - 2] * b[L - 2];
                s1 += a[L - 1] * b[L - 1];
            }

            return (s0 + s2) + (s1 + s3);
        }

        /** The filter of one phase applied to the window (whole stepping). */
        template <int L>
        double convolve0 (const double* filter, const double* window) noexcept
        {
            return dot<L> (filter, window);
        }

        /** The polynomial filter at position t: three dot products combined as c0 + c1·t + c2·t². */
        template <int L>
        double convolve2 (const double* filter, const double* window, double t) noexcept
        {
            // The three coefficient blocks lie L values apart, so one window serves three dot
            // products, and t is applied once per output rather than once per tap.
            const double s0 = dot<L> (filter, window);
            const double s1 = dot<L> (filter + L, window);
            const double s2 = dot<L> (filter + 2 * L, window);
            return s0 + t * (s1 + t * s2);
        }

        using DotRoutine = double (*) (const double*, const double*) noexcept;
        using PolyRoutine = double (*) (const double*, const double*, double) noexcept;

        template <int... Is>
        constexpr auto makeDotTable (std::integer_sequence<int, Is...>)
        {
            // Pack index 0 gives length 6 and index 12 gives length 30, so lengths 18 and 24 sit
            // at indices 6 and 9.
            return std::array<DotRoutine, sizeof... (Is)> { &convolve0<MinFilterLen + 2 * Is>... };
        }

        template <int... Is>
        constexpr auto makePolyTable (std::integer_sequence<int, Is...>)
        {
            return std::array<PolyRoutine, sizeof... (Is)> { &convolve2<MinFilterLen + 2 * Is>... };
        }

        constexpr int RoutineCount = (MaxFilterLen - MinFilterLen) / 2 + 1;

        // convolve0<6> .. convolve0<30> and their polynomial counterparts, indexed by (L - 6) / 2.
        constexpr auto DotRoutines = makeDotTable (std::make_integer_sequence<int, RoutineCount>());
        constexpr auto PolyRoutines = makePolyTable (std::make_integer_sequence<int, RoutineCount>());
    }

    FracInterpolator::FracInterpolator (double srcRate, double dstRate, double prevDelay, bool isThird, int keep)
        : mSrcRate (srcRate),
          mDstRate (dstRate),
          mRatio (srcRate / dstRate),
          mIsThird (isThird),
          mSteps (findWholeSteps (srcRate, dstRate)),
          mKeep (keep)
    {
        // A whole-stepping bank needs one entry per phase and is counted, so the destructor gives
        // it back. The polynomial bank is static, with 8 extra entries for its fit, and must not
        // be released.
        mBank = mSteps.applies
                  ? FracDelayFilterBankCache::getFilterBank (mSteps.outStep, 1, 2, isThird, false)
                  : FracDelayFilterBankCache::getFilterBank (-1, 3, 8, isThird, true);

        mFilterLen = mBank->getFilterLen();
        mHalfLen = mFilterLen / 2;

        const auto routine = (std::size_t) ((mFilterLen - MinFilterLen) / 2);
        mDot = DotRoutines[routine];
        mPoly = PolyRoutines[routine];

        // Output o lies at input position prevDelay + (o - keep)·ratio.
        const auto wholeDelay = (std::int64_t) std::floor (prevDelay);
        const double fraction = prevDelay - (double) wholeDelay;

        if (mSteps.applies)
        {
            // Positions on the grid of 1 / output step; what the grid cannot express is handed on,
            // in output samples.
            const double phase = fraction * mSteps.outStep;
            const auto wholePhase = (std::int64_t) std::floor (phase);
            // One output spans inStep grid units, so dividing by it turns the leftover into output
            // samples. With steps 147 and 160, a fraction of 0.26 gives phase 41.6; 41 is kept and
            // 0.6 / 147 is handed on.
            mLatencyFrac = (phase - (double) wholePhase) / mSteps.inStep;

            // Working in integer grid units keeps the start exact. With steps 147 and 160, a delay
            // of 2.5 and keep 4, start is 320 - 588 + 80 = -188, that is left sample -2 and phase
            // 132.
            const std::int64_t start = wholeDelay * mSteps.outStep - (std::int64_t) keep * mSteps.inStep + wholePhase;
            // The division has to round down: truncating -188 / 160 to -1 would leave phase -28,
            // which has no filter in the bank.
            mLeftInit = StageHelpers::floorDiv (start, mSteps.outStep);
            mPhaseInit = (int) (start - mLeftInit * mSteps.outStep);
        }
        else
        {
            const double start = prevDelay - keep * mRatio;
            mLeftInit = (std::int64_t) std::floor (start);
            // The offset is stored in output samples because it is added to the output counter
            // before the multiplication by the ratio. A start of 2.3 at ratio 0.75 gives left 2
            // and shift 0.4.
            mShiftInit = (start - (double) mLeftInit) / mRatio;
            // The polynomial bank can be evaluated at any position, so no remainder is left to
            // hand on.
            mLatencyFrac = 0.0;
        }

        // The first window begins at left - L/2 + 1. With 24 taps that takes 11 zeros before the
        // input when left is 0, and 13 when left is -2.
        const auto leadingZeros = (int) (mHalfLen - 1 + std::max<std::int64_t> (0, -mLeftInit));
        mLeadOutputs = (int) std::ceil ((double) std::max<std::int64_t> (0, -mLeftInit) / mRatio) + 1;
        mHistory.init (std::max (HistoryCapacity, 4 * mFilterLen) + leadingZeros, leadingZeros);
        clear();
    }

    FracInterpolator::~FracInterpolator()
    {
        // Mirrors the choice in the constructor: only the whole-stepping bank holds a use count.
        if (mSteps.applies)
            FracDelayFilterBankCache::releaseFilterBank (mBank);
    }

    int FracInterpolator::getInputReach (bool isThird) noexcept
    {
        const double atten = isThird ? FracDelayFilterBank::ThirdAtten : FracDelayFilterBank::PlainAtten;
        return FracDelayFilterBank::getWinParams (atten, isThird).filterLen / 2;
    }

    int FracInterpolator::getInLenBeforeOutPos (int outPos) const
    {
        std::int64_t left = 0;

        // Works from the initial position, not the running one, so the answer does not depend on
        // what has been processed. The widening cast keeps the product from overflowing int.
        if (mSteps.applies)
            left = StageHelpers::floorDiv (mLeftInit * mSteps.outStep + mPhaseInit + (std::int64_t) outPos * mSteps.inStep,
                                           mSteps.outStep);
        else
            left = mLeftInit + (std::int64_t) std::floor ((outPos + mShiftInit) * mRatio);

        // The newest sample read is left + L/2, and one more turns that index into a count: left 0
        // with 24 taps needs 13 samples.
        return (int) std::max<std::int64_t> (0, left + mHalfLen + 1);
    }

    int FracInterpolator::getMaxOutLen (int inLen) const
    {
        // An upper bound rather than the exact count. The lead outputs are included for each call,
        // although they come only at the start of the stream.
        return StageHelpers::clampCount ((std::int64_t) std::ceil (inLen / mRatio) + 1 + mLeadOutputs);
    }

    void FracInterpolator::clear()
    {
        mHistory.clear();
        mLeft = mLeftInit;
        mPhase = mPhaseInit;
        mAnchor = mLeftInit;
        mOutCount = 0;
        mShift = mShiftInit;
    }

    int FracInterpolator::process (double* ip, int l, double*& op)
    {
        double* out = op;

        while (l > 0)
        {
            // Input longer than the free space is taken in pieces; producing outputs after each
            // piece lets the history discard old samples and make room for the next.
            const int chunk = std::min (l, mHistory.getFreeSpace());
            mHistory.append (ip, chunk);
            ip += chunk;
            l -= chunk;

            out += mSteps.applies ? _processWhole (out) : _processPoly (out);
        }

        // Checked once per call, so the counter may pass the limit within a long block. Whole
        // stepping needs no such step because its position is kept in integers.
        if (! mSteps.applies && mOutCount >= RebaseOutputs)
        {
            // Restart the counter from the next output's position, so that the product
            // (count + shift)·ratio keeps its precision however long the signal is.
            const double position = (double) (mOutCount + mShift) * mRatio;
            const double whole = std::floor (position);
            mAnchor += (std::int64_t) whole;
            // The shift may reach 1 or more when the ratio is below 1. At ratio 0.75, count 1001
            // and shift 0, the position 750.75 adds 750 to the anchor and leaves shift 1, which
            // again gives 0.75.
            mShift = (position - whole) / mRatio;
            mOutCount = 0;
        }

        return (int) (out - op);
    }

    int FracInterpolator::_processWhole (double* out)
    {
        const std::int64_t newest = mHistory.getEnd() - 1;
        const int inStep = mSteps.inStep;
        const int outStep = mSteps.outStep;
        int produced = 0;

        // The window covers left - L/2 + 1 to left + L/2, so the last of these must have arrived.
        while (mLeft + mHalfLen <= newest)
        {
            const double* const window = mHistory.at (mLeft - mHalfLen + 1);
            out[produced++] = mDot (mBank->getFilter (mPhase), window);

            // With steps 147 and 160, phase 100 becomes 247, which moves left on by one sample and
            // leaves phase 87. The carry must be taken before the remainder.
            mPhase += inStep;
            mLeft += mPhase / outStep;
            mPhase %= outStep;
        }

        mHistory.discardBefore (mLeft - mHalfLen + 1);
        return produced;
    }

    int FracInterpolator::_processPoly (double* out)
    {
        const std::int64_t newest = mHistory.getEnd() - 1;
        const int fracCount = mBank->getFracCount();
        int produced = 0;

        for (;;)
        {
            const double position = (double) (mOutCount + mShift) * mRatio;
            const double whole = std::floor (position);
            const std::int64_t left = mAnchor + (std::int64_t) whole;

            // The counter has not advanced at this point, so the next call computes the same
            // position again and continues with this output.
            if (left + mHalfLen > newest)
            {
                mHistory.discardBefore (left - mHalfLen + 1);
                return produced;
            }

            const double scaled = (position - whole) * fracCount;
            int entry = (int) scaled;
            // A fraction just below 1 can round up to fracCount when scaled. The clamp then uses
            // the last interval with t = 1 instead of stepping past it. Normally 0.3 of 864 is
            // 259.2, giving entry 259 and t about 0.2.
            entry = std::min (entry, fracCount - 1);
            const double t = scaled - entry;

            out[produced++] = mPoly (mBank->getFilter (entry), mHistory.at (left - mHalfLen + 1), t);
            ++mOutCount;
        }
    }
}
