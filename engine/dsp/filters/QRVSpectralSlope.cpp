/*
 * Builds the weight table in one call: unchanged settings keep the table, a zero slope or no bins
 * drops it, and otherwise every bin is computed again.
 */
#include "engine/dsp/filters/QRVSpectralSlope.h"

#include "engine/dsp/QRVDSPHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

void QRVSpectralSlope::setSlopeDBOct (float slopeDBPerOctave, float referenceFrequency, double sampleRate)
{
    if (mNumBins <= 0)
    {
        _clear();
        return;
    }

    const float slope = std::isnan (slopeDBPerOctave) ? 0.0f : std::clamp (slopeDBPerOctave, -60.0f, 60.0f);

    const bool unchanged = QRVDSPHelpers::approximatelyEqual<double> (slope, mSlopeDBPerOctave)
                        && QRVDSPHelpers::approximatelyEqual<double> (referenceFrequency, mReferenceFrequency)
                        && QRVDSPHelpers::approximatelyEqual<double> (sampleRate, mSampleRate)
                        && getNumWeights() == mNumBins;

    if (unchanged)
        return;

    mSlopeDBPerOctave = slope;
    mReferenceFrequency = referenceFrequency;
    mSampleRate = sampleRate;

    if (slope == 0.0f)
    {
        _clear();
        return;
    }

    const bool referenceUsable = std::isfinite (referenceFrequency) && referenceFrequency > 0.0f
                              && std::isfinite (sampleRate) && sampleRate > 0.0;
    // With 512 bins at 48000 Hz, a reference of 1500 Hz lands on bin 32; at -6 dB per octave, bin
    // 64 then gets 10^(-0.3), about 0.5.
    const double referenceBin = referenceUsable ? mNumBins * (2.0 * referenceFrequency / sampleRate) : 1.0;

    mWeights.resize (static_cast<size_t> (mNumBins));
    // Bin 0 has no finite logarithm, so it is set apart and the loop starts at 1.
    mWeights[0] = 1.0f;

    for (int i = 1; i < mNumBins; ++i)
    {
        const double weight = std::pow (10.0, std::log2 (i / referenceBin) * slope / 20.0);
        // Caps a weight too large for a float, so the table stays finite.
        mWeights[static_cast<size_t> (i)] = static_cast<float> (std::min (weight, static_cast<double> (FLT_MAX)));
    }
}

void QRVSpectralSlope::_clear() noexcept
{
    mSlopeDBPerOctave = 0.0f;
    mWeights.clear();
}
