#pragma once

#include <vector>

/** A per-bin gain table that tilts a magnitude spectrum by a slope in dB per octave around a
    reference frequency: bin i gets 10^(log2(i / A) x slope / 20), with A the bin of the reference
    frequency when the bins span 0 .. half the sample rate (bin 0 gets 1). A slope of 0 or a bin
    count of 0 leaves no table, and the owner then applies none.

    The table is made again only when slope, reference, sample rate or bin count change;
    setSlopeDBOct allocates then, so owners call it outside the audio callback. */
class QRVSpectralSlope
{
public:
    QRVSpectralSlope() = default;

    /** Sets the number of bins the table covers; takes effect at the next setSlopeDBOct. */
    void setNumBins (int numBins) noexcept { mNumBins = numBins; }
    int getNumBins() const noexcept        { return mNumBins; }

    /** Sets the slope (clamped to -60..60 dB per octave), the reference frequency and the sample
        rate, and makes the table again when any of them or the bin count changed. A slope that is
        not a number counts as 0; a reference or rate that is not a positive number puts the
        reference at bin 1. */
    void setSlopeDBOct (float slopeDBPerOctave, float referenceFrequency, double sampleRate);

    float getSlopeDBOct() const noexcept           { return mSlopeDBPerOctave; }
    float getReferenceFrequency() const noexcept   { return mReferenceFrequency; }
    double getSampleRate() const noexcept          { return mSampleRate; }

    /** The gain table: getNumWeights() entries, 16-byte aligned, or none. */
    const float* getWeights() const noexcept       { return mWeights.empty() ? nullptr : mWeights.data(); }
    int getNumWeights() const noexcept             { return static_cast<int> (mWeights.size()); }

private:
    void _clear() noexcept;

    // The default allocator aligns every block to at least 16 bytes on the targets we build for.
    static_assert (__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16, "the weights must be 16-byte aligned");
    std::vector<float> mWeights;
    double mSampleRate = 44100.0;
    float mSlopeDBPerOctave = 0.0f;
    float mReferenceFrequency = 0.0f;
    int mNumBins = 0;
};
