#pragma once

#include <cstdint>

#include "engine/dsp/resampling/FracDelayFilterBank.h"
#include "engine/dsp/resampling/SlidingHistory.h"
#include "engine/dsp/resampling/StageProcessor.h"
#include "engine/dsp/resampling/WholeStepping.h"

namespace resamp
{
    /** Fractional-delay interpolation from one rate to another: each output is the dot product of
        the L input samples around its instant with the bank filter for its position between the
        two middle ones. With whole stepping the positions are exact fractions p / output step and
        the bank holds one filter per phase; otherwise the shared polynomial bank is evaluated at
        the position, which is recomputed from an output counter rather than accumulated. An
        output is made once L/2 samples of look-ahead are present, so the stage adds no delay. */
    class FracInterpolator : public StageProcessor
    {
    public:
        /** isThird: the bank for signals limited to a third of the band; prevDelay and keep as
            StageProcessor describes. */
        FracInterpolator (double srcRate, double dstRate, double prevDelay, bool isThird, int keep = 0);

        /** Input samples before an output instant that the stage reads. */
        static int getInputReach (bool isThird) noexcept;
        ~FracInterpolator() override;

        int getInLenBeforeOutPos (int outPos) const override;
        int getLatency() const override { return 0; }
        double getLatencyFrac() const override { return mLatencyFrac; }
        int getMaxOutLen (int inLen) const override;
        int getKeep() const override { return mKeep; }
        void clear() override;
        int process (double* ip, int l, double*& op) override;

        double getSrcRate() const noexcept { return mSrcRate; }
        double getDstRate() const noexcept { return mDstRate; }
        bool isThird() const noexcept { return mIsThird; }
        bool isWholeStepping() const noexcept { return mSteps.applies; }
        int getInStep() const noexcept { return mSteps.inStep; }
        int getOutStep() const noexcept { return mSteps.outStep; }
        const FracDelayFilterBank& getFilterBank() const noexcept { return *mBank; }

        /** After this many outputs the position counter restarts from the current position. */
        static constexpr int RebaseOutputs = 1001;

    private:
        using DotRoutine = double (*) (const double* filter, const double* window) noexcept;
        using PolyRoutine = double (*) (const double* filter, const double* window, double t) noexcept;

        double mSrcRate;
        double mDstRate;
        double mRatio;          // input samples per output sample
        bool mIsThird;
        WholeSteps mSteps;
        FracDelayFilterBank* mBank = nullptr;
        int mFilterLen = 0;
        int mHalfLen = 0;
        DotRoutine mDot = nullptr;
        PolyRoutine mPoly = nullptr;

        int mKeep;
        double mLatencyFrac = 0.0;
        int mLeadOutputs = 0;           // outputs before the input's start, given with the first input

        // The first output's position: input index and phase (whole stepping), or input index and
        // offset in output samples (otherwise).
        std::int64_t mLeftInit = 0;
        int mPhaseInit = 0;
        double mShiftInit = 0.0;

        SlidingHistory mHistory;
        std::int64_t mLeft = 0;         // "left" input sample of the next output (whole stepping)
        int mPhase = 0;                 // its phase, 0 .. output step - 1
        std::int64_t mAnchor = 0;       // input index the position counter is relative to
        std::int64_t mOutCount = 0;     // outputs since the last re-base
        double mShift = 0.0;            // position offset of the counter, in output samples

        int _processWhole (double* out);
        int _processPoly (double* out);
    };
}
