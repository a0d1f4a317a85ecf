/*
 * Each follower turns sample magnitudes into an envelope, with coefficients derived from times in
 * seconds and the stored sample rate. The state lives in the envelope and, for modes 2 and 3, a
 * separate hold, so successive blocks continue one another. Single samples and blocks are stepped
 * here; the pair functions hand two one-pole followers to the kernels and copy the resulting
 * envelopes back. Call prepare before setting the times, because the setters read the rate it
 * stores.
 */
#include "engine/dsp/dynamics/QRVPeakFollower.h"

#include "engine/dsp/QRVDSPHelpers.h"
#include "engine/dsp/dynamics/QRVDynamicsKernels.h"

#include <algorithm>
#include <cmath>

void QRVPeakFollower::prepare (float sampleRate) noexcept
{
    // The coefficients are not recomputed here; they keep their old values until the times are set
    // again at the new rate.
    mSampleRate = sampleRate;
    mEnvelope = mResetValue;
    mHold = mResetValue;
}

void QRVPeakFollower::setRiseTime (float seconds) noexcept
{
    _setCoefficient (seconds, mRiseSamples, mRiseCoefficient);
}

void QRVPeakFollower::setFallTime (float seconds) noexcept
{
    _setCoefficient (seconds, mFallSamples, mFallCoefficient);
}

void QRVPeakFollower::_setCoefficient (float seconds, float& storedSamples, float& coefficient) const noexcept
{
    // 0.01 s at 44100 Hz is 441 samples, which gives exp(-2 / 441), about 0.9955; after those 441
    // samples about 13.5 % of the distance to a steady input remains.
    const float samples = seconds * mSampleRate;

    // Comparing samples rather than seconds means that the same time at a new rate is still
    // recomputed.
    if (samples == storedSamples)
        return;

    storedSamples = samples;
    // Written so that a time that is not a number gives 0 as well.
    coefficient = samples > 0.0f ? std::exp (mDecayExponent / samples) : 0.0f;
}

float QRVPeakFollower::processSampleAbs (float sample) noexcept
{
    const float x = std::isfinite (sample) ? std::abs (sample) : 0.0f;

    switch (mMode)
    {
        case 0:
        case 1:
        {
            const float q = x > mEnvelope ? mRiseCoefficient : mFallCoefficient;
            // The coefficient is the share of the old distance that is kept: from 0.5 towards 1.0
            // with 0.9 gives -0.5 x 0.9 + 1.0 = 0.55. A coefficient of 0 lands on the input at
            // once.
            mEnvelope = (mEnvelope - x) * q + x;
            break;
        }

        case 2:
            // The hold jumps to a higher input at once and otherwise decays towards 0: 0.8 with a
            // coefficient of 0.5 and an input of 0.3 becomes 0.4.
            mHold = QRVDSPHelpers::flushTowardsZero (std::max (mHold * mFallCoefficient, x));
            mEnvelope = mRiseCoefficient * mEnvelope + (1.0f - mRiseCoefficient) * mHold;
            break;

        case 3:
            // Here the decay heads for the input instead of 0: the same 0.8, 0.5 and 0.3 give
            // 0.55. For a rising input the blend lies below x, so the maximum takes x.
            mHold = QRVDSPHelpers::flushTowardsZero (
                std::max (mFallCoefficient * mHold + (1.0f - mFallCoefficient) * x, x));
            mEnvelope = mRiseCoefficient * mEnvelope + (1.0f - mRiseCoefficient) * mHold;
            break;

        default:
            break;
    }

    mEnvelope = QRVDSPHelpers::flushTowardsZero (mEnvelope);
    return mEnvelope;
}

void QRVPeakFollower::processBlockAbs (const float* samples, float* envelopes, int numSamples) noexcept
{
    if (mMode != 0 && mMode != 1)
    {
        for (int i = 0; i < numSamples; ++i)
            envelopes[i] = processSampleAbs (samples[i]);
        return;
    }

    // The one-pole follower of processSampleAbs, its state kept in a register.
    float envelope = mEnvelope;

    for (int i = 0; i < numSamples; ++i)
        envelopes[i] = envelope = _onePoleStep (envelope, samples[i], mRiseCoefficient, mFallCoefficient);

    mEnvelope = envelope;
}

// Must stay in step with modes 0 and 1 of processSampleAbs, or block and single-sample processing
// would drift apart.
float QRVPeakFollower::_onePoleStep (float envelope, float sample, float rise, float fall) noexcept
{
    const float x = std::isfinite (sample) ? std::abs (sample) : 0.0f;
    const float q = x > envelope ? rise : fall;
    return QRVDSPHelpers::flushTowardsZero ((envelope - x) * q + x);
}

float QRVPeakFollower::processPairSegmented (QRVPeakFollower& first, QRVPeakFollower& second, const float* firstSamples,
                                            const float* secondSamples, float scale, int segmentLength, float* firstEnvelopes,
                                            float* secondEnvelopes) noexcept
{
    constexpr int segments = QRVDynamicsKernels::segments;
    // A kernel follower is given an envelope and two coefficients but no hold, so one follower in
    // another mode sends both down the sample-by-sample path.
    const bool onePole = (first.mMode == 0 || first.mMode == 1) && (second.mMode == 0 || second.mMode == 1);

    if (! onePole)
    {
        float highest = std::max (first.mEnvelope, second.mEnvelope);

        for (int i = 0; i < segments; ++i)
        {
            for (int j = 0; j < segmentLength; ++j)
            {
                // The input is read in time order, as the state requires, while the output places
                // equal positions of all segments side by side: with 8 segments of 4 samples, i =
                // 2 and j = 1 read sample 9 and write index 10.
                const int n = segmentLength * i + j;
                const float a = firstEnvelopes[segments * j + i] = first.processSampleAbs (firstSamples[n] * scale);
                const float b = secondEnvelopes[segments * j + i] = second.processSampleAbs (secondSamples[n] * scale);
                highest = std::max (highest, std::max (a, b));
            }
        }
        return highest;
    }

    QRVDynamicsKernels::Follower a { first.mEnvelope, first.mRiseCoefficient, first.mFallCoefficient };
    QRVDynamicsKernels::Follower b { second.mEnvelope, second.mRiseCoefficient, second.mFallCoefficient };
    const float highest = QRVDynamicsKernels::followPair (a, b, firstSamples, secondSamples, scale, segmentLength,
                                                          firstEnvelopes, secondEnvelopes);
    first.mEnvelope = a.envelope;
    second.mEnvelope = b.envelope;
    return highest;
}

int QRVPeakFollower::processPairBelow (QRVPeakFollower& first, QRVPeakFollower& second, const float* firstSamples,
                                       const float* secondSamples, float scale, float bound, int numSamples,
                                       const QRVDynamicsKernels::ClipAfter* clipAfter) noexcept
{
    // Nothing has been stepped at this point, so the caller still has the whole range to process.
    if ((first.mMode != 0 && first.mMode != 1) || (second.mMode != 0 && second.mMode != 1))
        return 0;

    QRVDynamicsKernels::Follower a { first.mEnvelope, first.mRiseCoefficient, first.mFallCoefficient };
    QRVDynamicsKernels::Follower b { second.mEnvelope, second.mRiseCoefficient, second.mFallCoefficient };
    // The division drops an incomplete last chunk, whose samples are left out of the returned
    // count.
    const int chunks = QRVDynamicsKernels::followPairBelow (a, b, firstSamples, secondSamples, scale, bound,
                                                            numSamples / QRVDynamicsKernels::belowChunk, clipAfter);
    // Both states now stand after the last chunk taken, so processing continues from the returned
    // offset.
    first.mEnvelope = a.envelope;
    second.mEnvelope = b.envelope;
    return chunks * QRVDynamicsKernels::belowChunk;
}
