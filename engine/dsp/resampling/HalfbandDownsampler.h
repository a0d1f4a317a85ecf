#pragma once

#include "engine/dsp/resampling/HalfbandKernels.h"
#include "engine/dsp/resampling/SlidingHistory.h"
#include "engine/dsp/resampling/StageProcessor.h"

namespace resamp
{
    /** A 2x downsampler with a fixed half-band kernel h of n taps: output m is
        x[2m] + the sum over k of h[k]·(x[2m-2k-1] + x[2m+2k+1]), a half-band filter with centre
        tap 1 and so a gain of 2 (the resampler's final filter undoes it). Centred on x[2m], it
        adds no delay. */
    class HalfbandDownsampler : public StageProcessor
    {
    public:
        /** steepness: 0 steepest; isThird: the kernels for signals limited to a third of the band;
            prevDelay and keep as StageProcessor describes. */
        HalfbandDownsampler (int steepness, bool isThird, double prevDelay, int keep = 0);

        /** Input samples before an output instant that the stage reads. */
        static int getInputReach (int steepness, bool isThird) noexcept;

        int getInLenBeforeOutPos (int outPos) const override;
        int getLatency() const override { return 0; }
        double getLatencyFrac() const override { return mLatencyFrac; }
        int getMaxOutLen (int inLen) const override { return (inLen + 1) / 2 + mLeadOutputs; }
        int getKeep() const override { return mKeep; }
        void clear() override;
        int process (double* ip, int l, double*& op) override;

        int getSteepness() const noexcept { return mSteepness; }
        bool isThird() const noexcept { return mIsThird; }
        const HalfbandKernel& getKernel() const noexcept { return mKernel; }

    private:
        using OutputRoutine = double (*) (const double* h, const double* window) noexcept;

        int mSteepness;
        bool mIsThird;
        HalfbandKernel mKernel;
        OutputRoutine mConvolve;
        int mKeep;
        std::int64_t mFirstOutput;  // output m is centred on input 2m
        double mLatencyFrac;
        int mLeadOutputs;           // outputs before the input's start, given with the first input

        SlidingHistory mHistory;
        std::int64_t mNextOutput = 0;
    };
}
