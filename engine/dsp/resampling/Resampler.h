#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/dsp/resampling/AlignedBuffer.h"
#include "engine/dsp/resampling/StageProcessor.h"

namespace resamp
{
    /** Sample-rate conversion of double-precision signals between any two positive rates, with its
        own delay removed: output sample 0 lies at input time 0.

        The constructor plans a chain of stages from the ratio of the rates: FFT block convolution
        with a long low-pass (BlockConvolver), 2x half-band stages (HalfbandUpsampler,
        HalfbandDownsampler) for every further factor of two, and a fractional-delay interpolator
        (FracInterpolator) for what no whole factor covers. The filters those stages use are shared
        through process-wide caches, so building a resampler for a pair seen before is cheap.

        An object belongs to one thread; any number of them may run on different threads. Rates
        must be finite and above 0 (a resampler built with any other rate converts nothing: it
        passes its input through), and no process() call may pass more samples than the maximal
        input length.

        Memory stays bounded whatever the maximal input length: the working buffers are sized for
        blocks of at most BlockLenLimit samples, and oneshot() converts in blocks of that length
        at most, so a whole sample given as one block costs no buffer the size of the sample times
        the ratio. A process() call with a longer block grows the buffers to fit it. */
    class Resampler : public StageProcessor
    {
    public:
        /** The longest block the working buffers are sized for when built; oneshot() uses no longer one. */
        static constexpr int BlockLenLimit = 65536;

        /** srcRate, dstRate in Hz; maxInLen: the most samples one process() call passes;
            reqTransBand: transition band of the filters, percent of their cut-off. */
        Resampler (double srcRate, double dstRate, int maxInLen, double reqTransBand);
        ~Resampler() override;

        Resampler (const Resampler&) = delete;
        Resampler& operator= (const Resampler&) = delete;

        int getInLenBeforeOutPos (int outPos) const override;
        int getLatency() const override { return 0; }
        double getLatencyFrac() const override { return mLatencyFrac; }

        /** The most output one call can give, for the maximal input length (whatever the argument). */
        int getMaxOutLen (int inLen) const override;

        void clear() override;

        /** Runs the stages in order; with no stage (equal rates) the input is the output. Grows the
            working buffers when `l` exceeds getBlockLen(). */
        int process (double* ip, int l, double*& op) override;

        /** Converts a whole signal: feeds it in blocks of at most getBlockLen() samples, then
            silence until `oplen` output samples are written, and clears the resampler. */
        template <typename Tin, typename Tout>
        void oneshot (const Tin* ip, int iplen, Tout* op, int oplen);

        int getKeep() const override { return 0; }

        int getMaxInLen() const noexcept { return mMaxInLen; }

        /** The block length the working buffers hold: the maximal input length, at most BlockLenLimit. */
        int getBlockLen() const noexcept { return mBlockLen; }
        double getSrcRate() const noexcept { return mSrcRate; }
        double getDstRate() const noexcept { return mDstRate; }

        int getStageCount() const noexcept { return mStageCount; }
        const StageProcessor* getStage (int index) const noexcept { return mStages[index]; }

    private:
        double mSrcRate;
        double mDstRate;
        double mTransBand;

        AlignedBuffer<StageProcessor*> mStages;
        int mStageCount = 0;
        int mMaxInLen;

        AlignedBuffer<double> mTmpBufStorage;
        double* mTmpBufs[2] = { nullptr, nullptr };
        int mTmpBufCapacities[2] = { 0, 0 };
        int mMaxOutLen;
        int mBlockLen = 0;
        double mLatencyFrac = 0.0;

        /** One planned stage, before it is built. */
        struct StageSpec
        {
            enum class Kind
            {
                Convolver,
                HalfbandUp,
                HalfbandDown,
                Interpolator
            };

            Kind kind = Kind::Convolver;
            int up = 1;
            int down = 1;
            double normFreq = 0.0;
            double transBand = 0.0;
            double gain = 1.0;
            int steepness = 0;
            bool isThird = false;
            double srcRate = 0.0;
            double dstRate = 0.0;

            static StageSpec convolver (int up, int down, double normFreq, double transBand, double gain);
            static StageSpec halfbandUp (int steepness, bool isThird);
            static StageSpec halfbandDown (int steepness, bool isThird);
            static StageSpec interpolator (double srcRate, double dstRate, bool isThird);

            int getInputReach() const;
            double getInputsPerOutput() const;
            StageProcessor* build (double prevDelay, int keep) const;
        };

        std::vector<StageSpec> mPlan;

        void _planStages();
        void _planUpsampling();
        void _planDownsampling();
        void _buildStages();
        void _addStage (StageProcessor* stage);
        void _sizeTmpBufs (int blockLen);
    };

    template <typename Tin, typename Tout>
    void Resampler::oneshot (const Tin* ip, int iplen, Tout* op, int oplen)
    {
        AlignedBuffer<double> scratch (mBlockLen);
        bool scratchIsSilent = false;

        while (oplen > 0)
        {
            int count = mBlockLen;

            if (iplen > 0)
            {
                count = std::min (iplen, mBlockLen);

                for (int i = 0; i < count; ++i)
                    scratch[i] = (double) ip[i];

                ip += count;
                iplen -= count;
            }
            else if (! scratchIsSilent)
            {
                scratch.clear();
                scratchIsSilent = true;
            }

            double* output = nullptr;
            const int written = std::min (oplen, process (scratch.data(), count, output));

            for (int i = 0; i < written; ++i)
                op[i] = (Tout) output[i];

            op += written;
            oplen -= written;
        }

        clear();
    }
}
