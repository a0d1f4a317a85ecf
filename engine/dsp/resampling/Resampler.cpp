#include "engine/dsp/resampling/Resampler.h"

#include <cmath>
#include <vector>

#include "engine/dsp/resampling/BlockConvolver.h"
#include "engine/dsp/resampling/FracInterpolator.h"
#include "engine/dsp/resampling/HalfbandDownsampler.h"
#include "engine/dsp/resampling/HalfbandUpsampler.h"
#include "engine/dsp/resampling/WholeStepping.h"

namespace resamp
{
    namespace
    {
        constexpr int StageListGrowth = 8;

        /** Transition band consumed per percent, relative: a filter of t percent passes up to
            about 1 - 0.0175·t of its cut-off. */
        constexpr double TransBandUse = 0.0175;

        constexpr double MaxTransBand = 45.0;

        /** Simple ratios u / d, tried in this order, handled by one block convolver. */
        struct SimpleRatio
        {
            int up;
            int down;
        };

        constexpr SimpleRatio SimpleRatios[] = { { 1, 2 }, { 1, 3 }, { 2, 3 }, { 3, 2 }, { 3, 4 } };
    }

    //==============================================================================
    Resampler::StageSpec Resampler::StageSpec::convolver (int up, int down, double normFreq, double transBand,
                                                           double gain)
    {
        StageSpec spec;
        spec.kind = Kind::Convolver;
        spec.up = up;
        spec.down = down;
        spec.normFreq = normFreq;
        spec.transBand = transBand;
        spec.gain = gain;
        return spec;
    }

    Resampler::StageSpec Resampler::StageSpec::halfbandUp (int steepness, bool isThird)
    {
        StageSpec spec;
        spec.kind = Kind::HalfbandUp;
        spec.steepness = steepness;
        spec.isThird = isThird;
        return spec;
    }

    Resampler::StageSpec Resampler::StageSpec::halfbandDown (int steepness, bool isThird)
    {
        StageSpec spec;
        spec.kind = Kind::HalfbandDown;
        spec.steepness = steepness;
        spec.isThird = isThird;
        return spec;
    }

    Resampler::StageSpec Resampler::StageSpec::interpolator (double srcRate, double dstRate, bool isThird)
    {
        StageSpec spec;
        spec.kind = Kind::Interpolator;
        spec.srcRate = srcRate;
        spec.dstRate = dstRate;
        spec.isThird = isThird;
        return spec;
    }

    int Resampler::StageSpec::getInputReach() const
    {
        switch (kind)
        {
            case Kind::Convolver:    return BlockConvolver::getInputReach (up, normFreq, transBand);
            case Kind::HalfbandUp:   return HalfbandUpsampler::getInputReach (steepness, isThird);
            case Kind::HalfbandDown: return HalfbandDownsampler::getInputReach (steepness, isThird);
            case Kind::Interpolator: return FracInterpolator::getInputReach (isThird);
        }

        return 0;
    }

    double Resampler::StageSpec::getInputsPerOutput() const
    {
        switch (kind)
        {
            case Kind::Convolver:    return double (down) / up;
            case Kind::HalfbandUp:   return 0.5;
            case Kind::HalfbandDown: return 2.0;
            case Kind::Interpolator: return srcRate / dstRate;
        }

        return 1.0;
    }

    StageProcessor* Resampler::StageSpec::build (double prevDelay, int keep) const
    {
        switch (kind)
        {
            case Kind::Convolver:    return new BlockConvolver (up, down, normFreq, transBand, gain, prevDelay, keep);
            case Kind::HalfbandUp:   return new HalfbandUpsampler (steepness, isThird, prevDelay, keep);
            case Kind::HalfbandDown: return new HalfbandDownsampler (steepness, isThird, prevDelay, keep);
            case Kind::Interpolator: return new FracInterpolator (srcRate, dstRate, prevDelay, isThird, keep);
        }

        return nullptr;
    }

    Resampler::Resampler (double srcRate, double dstRate, int maxInLen, double reqTransBand)
        : mSrcRate (srcRate),
          mDstRate (dstRate),
          mTransBand (reqTransBand),
          mMaxInLen (std::max (1, maxInLen)),
          mMaxOutLen (mMaxInLen)
    {
        // Rates that are not finite and above 0 cannot be planned (the planning loops would not
        // end, and positions would divide by them): such a resampler passes its input through.
        const bool ratesUsable = std::isfinite (srcRate) && std::isfinite (dstRate) && srcRate > 0.0 && dstRate > 0.0;

        if (ratesUsable)
        {
            _planStages();
            _buildStages();
        }

        mBlockLen = std::min (mMaxInLen, BlockLenLimit);
        _sizeTmpBufs (mBlockLen);
        clear();
    }

    Resampler::~Resampler()
    {
        for (int i = 0; i < mStageCount; ++i)
            delete mStages[i];
    }

    int Resampler::getInLenBeforeOutPos (int outPos) const
    {
        // The last stage needs `count` inputs, which is the previous stage's output up to position
        // count - 1.
        int count = outPos + 1;

        for (int i = mStageCount - 1; i >= 0; --i)
            count = count > 0 ? mStages[i]->getInLenBeforeOutPos (count - 1) : 0;

        return mStageCount == 0 ? outPos + 1 : count;
    }

    int Resampler::getMaxOutLen (int) const
    {
        return mMaxOutLen;
    }

    void Resampler::clear()
    {
        for (int i = 0; i < mStageCount; ++i)
            mStages[i]->clear();
    }

    int Resampler::process (double* ip, int l, double*& op)
    {
        if (l > mBlockLen)
            _sizeTmpBufs (l);

        for (int i = 0; i < mStageCount; ++i)
        {
            double* output = mTmpBufs[i % 2];
            l = mStages[i]->process (ip, l, output);
            ip = output;
        }

        op = ip;
        return l;
    }

    void Resampler::_addStage (StageProcessor* stage)
    {
        if (mStageCount == mStages.getCapacity())
            mStages.grow (mStageCount + StageListGrowth);

        mStages[mStageCount++] = stage;
        mLatencyFrac = stage->getLatencyFrac();
        mMaxOutLen = stage->getMaxOutLen (mMaxOutLen);
    }

    void Resampler::_sizeTmpBufs (int blockLen)
    {
        // Stage i writes into buffer i mod 2, each sized to the largest output written into it.
        int capacities[2] = { 0, 0 };
        int running = blockLen;

        for (int i = 0; i < mStageCount; ++i)
        {
            running = mStages[i]->getMaxOutLen (running);
            capacities[i % 2] = std::max (capacities[i % 2], running);
        }

        if (capacities[0] <= mTmpBufCapacities[0] && capacities[1] <= mTmpBufCapacities[1])
            return;

        // Both buffers in one allocation, the second starting on a 64-byte boundary.
        constexpr int DoublesPerLine = 8;
        const int first = (capacities[0] + DoublesPerLine - 1) / DoublesPerLine * DoublesPerLine;
        mTmpBufStorage.alloc (first + capacities[1], true);
        mTmpBufs[0] = mTmpBufStorage.data();
        mTmpBufs[1] = mTmpBufStorage.data() + first;
        mTmpBufCapacities[0] = capacities[0];
        mTmpBufCapacities[1] = capacities[1];
    }

    void Resampler::_planStages()
    {
        const double s = mSrcRate;
        const double d = mDstRate;

        if (s == d)
            return;

        for (const auto& ratio : SimpleRatios)
        {
            if (s * ratio.up == d * ratio.down)
            {
                const int factor = std::max (ratio.up, ratio.down);
                mPlan.push_back (StageSpec::convolver (ratio.up, ratio.down, 1.0 / factor, mTransBand, ratio.up));
                return;
            }
        }

        // Whole upsampling by 2·2^e or 3·2^e: one block convolver, then half-band stages.
        for (int i = 2; i <= 3; ++i)
        {
            int halfbands = 0;

            for (double product = s * i; product <= d; product *= 2.0, ++halfbands)
            {
                if (product != d)
                    continue;

                mPlan.push_back (StageSpec::convolver (i, 1, 1.0 / i, mTransBand, i));

                for (int k = 0; k < halfbands; ++k)
                    mPlan.push_back (StageSpec::halfbandUp (k, i == 3));

                return;
            }
        }

        if (2.0 * d > s)
            _planUpsampling();
        else
            _planDownsampling();
    }

    void Resampler::_planUpsampling()
    {
        const double s = mSrcRate;
        const double d = mDstRate;

        // Double the rate first, keeping the band below the lower of the two Nyquist frequencies.
        const double cutoff = d > s ? 0.5 : 0.5 * d / s;
        mPlan.push_back (StageSpec::convolver (2, 1, cutoff, mTransBand, 2.0));

        // The interpolator may run at a fraction 1/div of the destination rate, as long as the
        // pass band still fits below that rate's Nyquist frequency; factors of two follow.
        const double threshold = s / (1.0 - TransBandUse * mTransBand);
        int div = 1;
        int halfbands = 0;

        while (2.0 * div * threshold <= d)
        {
            div *= 2;
            ++halfbands;
        }

        if (halfbands == 1 && findWholeSteps (2.0 * s, d).applies)
        {
            div = 1;
            halfbands = 0;
        }

        if (halfbands == 0)
        {
            mPlan.push_back (StageSpec::interpolator (2.0 * s, d, false));
            return;
        }

        mPlan.push_back (StageSpec::interpolator (2.0 * s * div, d, false));

        const double transBand = std::min (MaxTransBand, (1.0 - div * s / d) / TransBandUse);
        mPlan.push_back (StageSpec::convolver (2, 1, 0.5, transBand, 2.0));

        for (int k = 0; k < halfbands - 1; ++k)
            mPlan.push_back (StageSpec::halfbandUp (k, false));
    }

    void Resampler::_planDownsampling()
    {
        const double s = mSrcRate;
        const double d = mDstRate;

        // Half-band downsamplers while four times the rate after them still fits in the source.
        int halfbands = 0;
        double gain = 1.0;

        for (double check = 4.0 * d; check <= s; check *= 2.0)
        {
            ++halfbands;
            gain *= 0.5;
        }

        const double rate = d * std::pow (2.0, halfbands);
        int downFactor = 1;
        double cutoff = rate / s;
        bool useInterpolator = true;
        bool isThird = 3.0 * cutoff <= 1.0;

        if (2.0 * rate == s)
        {
            downFactor = 2;
            cutoff = 0.5;
            useInterpolator = false;
            isThird = false;
        }
        else if (3.0 * rate == s)
        {
            downFactor = 3;
            cutoff = 1.0 / 3.0;
            useInterpolator = false;
            isThird = true;
        }

        for (int k = halfbands - 1; k >= 0; --k)
            mPlan.push_back (StageSpec::halfbandDown (k, isThird));

        // The gain undoes the gain of 2 of each half-band downsampler.
        mPlan.push_back (StageSpec::convolver (1, downFactor, cutoff, mTransBand, gain));

        if (useInterpolator)
            mPlan.push_back (StageSpec::interpolator (s, rate, isThird));
    }

    void Resampler::_buildStages()
    {
        // Each stage gives its successor the history before time 0 that the successor reads, and
        // that the successor's own kept history needs, so that no stage sees silence where the
        // band-limited signal rings before its start.
        const int count = (int) mPlan.size();
        std::vector<int> keeps ((std::size_t) count, 0);

        for (int i = count - 2; i >= 0; --i)
        {
            const StageSpec& next = mPlan[(std::size_t) i + 1];
            const double nextKeepInInputs = keeps[(std::size_t) i + 1] * next.getInputsPerOutput();
            keeps[(std::size_t) i] = next.getInputReach() + (int) std::ceil (nextKeepInInputs);
        }

        for (int i = 0; i < count; ++i)
        {
            const StageSpec& spec = mPlan[(std::size_t) i];
            const double prevDelay = mStageCount == 0 ? 0.0 : mStages[mStageCount - 1]->getOutputDelay();
            _addStage (spec.build (prevDelay, keeps[(std::size_t) i]));
        }

        mPlan.clear();
    }
}
