#pragma once

#include "engine/dsp/filters/QRVFilterMode.h"
#include "engine/dsp/filters/QRVIIRCoefficients.h"
#include "engine/dsp/filters/QRVIIRFilter.h"
#include "engine/dsp/QRVDSPBase.h"

#include <atomic>

/** How many sections a filter chains per channel; one is all the equaliser uses. */
enum class QRVStages : int
{
    single = 0
};

/** One equaliser filter: smoothed frequency, Q, gain and spread, a left and a right coefficient
    set, and a section per channel. While any of the four values glides, both sets are made again
    every sample; otherwise a sample costs one section (mono) or two (stereo).

    Spread separates the two channels of a stereo filter: positive values lower the left and raise
    the right frequency (spread 1: left an octave lower, right at three times the frequency),
    negative values do the reverse. Frequencies reach the recipes clamped to 2.5 Hz .. 0.995 x half
    the sample rate.

    Audio thread only, under its owner's lock; the coefficients-changed flag may be read and
    cleared from the message thread. Never allocates or locks. */
template <QRVStages Stages = QRVStages::single, typename Section = QRVIIRFilter>
class QRVMultiFilter : public QRVDSPBase<4>
{
public:
    /** Indexes of the four smoothed values. */
    enum SmoothedValueIndex : size_t
    {
        frequencyIndex = 0,   ///< Hz, multiplicative glide
        qIndex = 1,           ///< linear glide
        gainIndex = 2,        ///< linear factor, linear glide
        spreadIndex = 3       ///< linear glide
    };

    /** What the last coefficient update was made for. */
    enum UpdateKind : int
    {
        monoUpdate = 0,
        stereoUpdate = 1,
        noUpdateYet = 2
    };

    static constexpr float lowestFrequency = 2.5f;

    QRVMultiFilter() noexcept
    {
        static_assert (Stages == QRVStages::single, "only single-section filters exist");
        mSmoothedValues[frequencyIndex].setMultiplicative (true);
    }

    QRVMultiFilter (const QRVMultiFilter&) = delete;
    QRVMultiFilter& operator= (const QRVMultiFilter&) = delete;

    /** Sets the glide length for the rate and puts the filter at its resting state (22000 Hz,
        Q 0.70710677, gain 1, spread 0, mode 0, memories cleared). The coefficient sets are made
        again at the next sample. */
    void prepareToPlay (float sampleRate, float blockSize) override
    {
        _storePreparation (sampleRate, blockSize);

        const int steps = QRVDSPHelpers::smoothingStepsForSampleRate (mSampleRate);

        for (auto& value : mSmoothedValues)
            value.reset (steps);

        mLeftSection.reset();
        mRightSection.reset();
        mHighestFrequency = 0.995f * mHalfSampleRate;
        mMode = 0;

        mSmoothedValues[frequencyIndex].setCurrentAndTargetValue (22000.0f);
        mSmoothedValues[qIndex].setCurrentAndTargetValue (0.70710677f);
        mSmoothedValues[gainIndex].setCurrentAndTargetValue (1.0f);
        mSmoothedValues[spreadIndex].setCurrentAndTargetValue (0.0f);
        mUpdateNeeded = true;
    }

    /** What one update tick makes the coefficient sets from. */
    struct TickTargets
    {
        QRVFilterMode mode;
        double sampleRate;
        float leftFrequency, rightFrequency, q, gain;
    };

    /** Advances the four glides by one sample and makes both coefficient sets again; spread
        applies only when asked for. */
    void filterUpdateTick (bool useSpread) noexcept
    {
        const auto targets = beginUpdateTick (useSpread);
        mLeftCoefficients.setCoefficients (targets.mode, targets.sampleRate, targets.leftFrequency, targets.q, targets.gain);

        if (targets.rightFrequency == targets.leftFrequency)
            mRightCoefficients = mLeftCoefficients;
        else
            mRightCoefficients.setCoefficients (targets.mode, targets.sampleRate, targets.rightFrequency, targets.q, targets.gain);

        endUpdateTick();
    }

    /** The first part of filterUpdateTick, for an owner that makes the coefficient sets of many
        filters at once: advances the glides and returns what the sets are to be made from. The
        owner then makes the left set (getCoefficientsToUpdate), and the right one too unless the
        frequencies are equal (then it is a copy of the left), and calls endUpdateTick. */
    TickTargets beginUpdateTick (bool useSpread) noexcept
    {
        const float frequency = mSmoothedValues[frequencyIndex].getNextValue();
        const float q = mSmoothedValues[qIndex].getNextValue();
        const float gain = mSmoothedValues[gainIndex].getNextValue();
        const float spread = mSmoothedValues[spreadIndex].getNextValue();

        float leftFrequency = frequency;
        float rightFrequency = frequency;

        if (useSpread && spread > 0.0f)
        {
            leftFrequency = frequency - 0.5f * frequency * spread;
            rightFrequency = frequency + 2.0f * frequency * spread;
        }
        else if (useSpread && spread < 0.0f)
        {
            leftFrequency = frequency - 2.0f * frequency * spread;
            rightFrequency = frequency + 0.5f * frequency * spread;
        }

        return { static_cast<QRVFilterMode> (mMode), (double) mSampleRate,
                 _clampFrequency (leftFrequency), _clampFrequency (rightFrequency), q, gain };
    }

    /** The last part of filterUpdateTick, once both sets are made. */
    void endUpdateTick() noexcept
    {
        mLeftSection.resetIfOrderChanged();
        mRightSection.resetIfOrderChanged();

        mCoefficientsChanged.store (true, std::memory_order_relaxed);
        mUpdateNeeded = _anyValueGliding();
    }

    /** For an owner that makes the sets of several ticks ahead of the samples they serve: after
        beginUpdateTick, marks the tick done (as endUpdateTick does) without touching the sets;
        installCoefficients then puts each tick's sets in place at its sample. */
    void markTicked() noexcept
    {
        mCoefficientsChanged.store (true, std::memory_order_relaxed);
        mUpdateNeeded = _anyValueGliding();
    }

    /** Puts a tick's sets in place (see markTicked); a change of order restarts the section. */
    void installCoefficients (const QRVIIRCoefficients& left, const QRVIIRCoefficients& right) noexcept
    {
        mLeftCoefficients = left;
        mRightCoefficients = right;
        mLeftSection.resetIfOrderChanged();
        mRightSection.resetIfOrderChanged();
    }

    /** For an owner that ran a stereo tick's glides itself (handing them back with setGlide) and
        made second-order sets for sections that already run second-order ones: puts the sets in
        place (no section restarts: the order stays) and marks the stereo update done, as
        markTicked does, with stillGliding whether any of the four values still glides as handed
        back. */
    void installGlidingStereoSets (const QRVIIRCoefficients& left, const QRVIIRCoefficients& right, bool stillGliding) noexcept
    {
        mLeftCoefficients = left;
        mRightCoefficients = right;
        mLastUpdateKind = stereoUpdate;
        mCoefficientsChanged.store (true, std::memory_order_relaxed);
        mUpdateNeeded = stillGliding;
    }

    /** The left (0) or right (1) set, for an owner between beginUpdateTick and endUpdateTick. */
    QRVIIRCoefficients& getCoefficientsToUpdate (int channel) noexcept { return channel == 0 ? mLeftCoefficients : mRightCoefficients; }

    /** Marks what the coming update is made for, for an owner that runs the tick itself. */
    void setLastUpdateKind (int kind) noexcept { mLastUpdateKind = kind; }

    /** The stereo operation: left through the first section, right through the second, with
        spread. */
    void processSample (float& left, float& right) noexcept
    {
        if (mUpdateNeeded || mLastUpdateKind != stereoUpdate)
        {
            mLastUpdateKind = stereoUpdate;
            filterUpdateTick (true);
        }

        left = mLeftSection.processSample (left);
        right = mRightSection.processSample (right);
    }

    /** The mono operation: one signal through the first section, without spread. */
    void processSampleMono (float& sample) noexcept
    {
        if (mUpdateNeeded || mLastUpdateKind != monoUpdate)
        {
            mLastUpdateKind = monoUpdate;
            filterUpdateTick (false);
        }

        sample = mLeftSection.processSample (sample);
    }

    //==============================================================================
    /** The filter mode (a QRVFilterMode number); a mode above 11 leaves the sets as they are. */
    int getMode() const noexcept              { return mMode; }
    void setMode (int newMode) noexcept       { mMode = newMode; }

    /** Raised when the coefficients must be made again before the next sample. */
    bool isUpdateNeeded() const noexcept           { return mUpdateNeeded; }
    void setUpdateNeeded (bool needed) noexcept    { mUpdateNeeded = needed; }

    /** True while any of the four values still glides. */
    bool isAnyValueGliding() const noexcept        { return _anyValueGliding(); }

    /** Raised by every coefficient update; cleared by the response display once it has redrawn. */
    bool haveCoefficientsChanged() const noexcept  { return mCoefficientsChanged.load (std::memory_order_relaxed); }
    void clearCoefficientsChanged() noexcept       { mCoefficientsChanged.store (false, std::memory_order_relaxed); }

    int getLastUpdateKind() const noexcept         { return mLastUpdateKind; }
    float getHighestFrequency() const noexcept     { return mHighestFrequency; }

    /** The sections, for an owner that runs a filter at rest itself (no update needed and no
        change between mono and stereo use): it reads their memories and hands them back. */
    Section& getLeftSection() noexcept   { return mLeftSection; }
    Section& getRightSection() noexcept  { return mRightSection; }

    const QRVIIRCoefficients& getLeftCoefficients() const noexcept  { return mLeftCoefficients; }
    const QRVIIRCoefficients& getRightCoefficients() const noexcept { return mRightCoefficients; }

private:
    float _clampFrequency (float frequency) const noexcept
    {
        // Written so that NaN lands on the low end too.
        if (! (frequency >= lowestFrequency))
            return lowestFrequency;

        return frequency < mHighestFrequency ? frequency : mHighestFrequency;
    }

    bool _anyValueGliding() const noexcept
    {
        return mSmoothedValues[frequencyIndex].isSmoothing() || mSmoothedValues[qIndex].isSmoothing()
            || mSmoothedValues[gainIndex].isSmoothing() || mSmoothedValues[spreadIndex].isSmoothing();
    }

    QRVIIRCoefficients mLeftCoefficients;
    QRVIIRCoefficients mRightCoefficients;
    Section mLeftSection { mLeftCoefficients };
    Section mRightSection { mRightCoefficients };
    int mMode = 0;
    bool mUpdateNeeded = true;
    std::atomic<bool> mCoefficientsChanged { false };
    int mLastUpdateKind = noUpdateYet;
    float mHighestFrequency = 0.999f * 22050.0f;
};
