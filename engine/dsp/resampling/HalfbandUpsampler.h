#pragma once

#include "engine/dsp/resampling/HalfbandKernels.h"
#include "engine/dsp/resampling/SlidingHistory.h"
#include "engine/dsp/resampling/StageProcessor.h"

namespace resamp
{
    /** A 2x upsampler with a fixed half-band kernel h of n taps: output 2m is input m, output 2m+1
        is the sum over k of h[k]·(x[m-k] + x[m+1+k]). It adds no delay: a pair is made once n
        samples of look-ahead are present. */
    class HalfbandUpsampler : public StageProcessor
    {
    public:
        /** steepness: 0 steepest; isThird: the kernels for signals limited to a third of the band;
            prevDelay and keep as StageProcessor describes. */
        HalfbandUpsampler (int steepness, bool isThird, double prevDelay, int keep = 0);

        /** Input samples before an output instant that the stage reads. */
        static int getInputReach (int steepness, bool isThird) noexcept;

        /** The plain kernel for a steepness index. */
        static HalfbandKernel getHBFilter (int steepness) noexcept { return HalfbandKernels::getPlain (steepness); }

        /** The third-kind kernel for a steepness index. */
        static HalfbandKernel getHBFilterThird (int steepness) noexcept { return HalfbandKernels::getThird (steepness); }

        int getInLenBeforeOutPos (int outPos) const override;
        int getLatency() const override { return 0; }
        double getLatencyFrac() const override { return mLatencyFrac; }
        int getMaxOutLen (int inLen) const override { return StageHelpers::clampCount (2 * (std::int64_t) inLen + mLeadOutputs); }
        int getKeep() const override { return mKeep; }
        void clear() override;
        int process (double* ip, int l, double*& op) override;

        int getSteepness() const noexcept { return mSteepness; }
        bool isThird() const noexcept { return mIsThird; }
        const HalfbandKernel& getKernel() const noexcept { return mKernel; }

    private:
        using PairRoutine = double (*) (const double* h, const double* window) noexcept;

        int mSteepness;
        bool mIsThird;
        HalfbandKernel mKernel;
        PairRoutine mConvolve;
        int mKeep;
        std::int64_t mFirstPair;    // input index of the first output pair
        int mDropInit;              // 1 when the first pair's even sample lies before the first output
        double mLatencyFrac;
        int mLeadOutputs;           // outputs before the input's start, given with the first input

        SlidingHistory mHistory;
        std::int64_t mNextPair = 0;
        int mDrop = 0;
    };
}
