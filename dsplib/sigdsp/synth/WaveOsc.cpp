#include "dsplib/sigdsp/synth/WaveOsc.h"

#include "dsplib/sigdsp/BlockOps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

namespace sigdsp
{
namespace
{
constexpr int maxWaveforms = 65536;
/** More bands than a table of 2^30 samples per cycle could need; a guard against absurd limits. */
constexpr float maxBands = 4096.0f;

int log2Of (int powerOfTwo) noexcept
{
    return BlockOps::twopownton (powerOfTwo);
}

int ceilLog2 (int x) noexcept
{
    return log2Of (BlockOps::nexthipow2 (x));
}
} // namespace

WaveOsc::WaveOsc (int len, int nw, float fa, float fb, float fs)
    : mPitch (synth::PitchRange::make (fa, fb, fs, 2.3e-5f, 0.4999f))
{
    const int u = BlockOps::nexthipow2 (std::max (len, 4));
    const int waveforms = std::min (nw >= 3 ? nw : 2, maxWaveforms);

    // Band 0 holds every harmonic below w for fundamentals up to m; each further band lowers the
    // harmonic count by the band ratio until hi is served.
    const float w = std::min (18000.0f, 0.45f * fs);
    const float m = std::max (fs / float (u), mPitch.lo);
    const float bandsNeeded = std::ceil (std::log (m / mPitch.hi) / std::log (1.0f / (fs / w - 1.0f)));
    const int bands = bandsNeeded >= 1.0f ? int (std::min (bandsNeeded, maxBands)) : 1;

    const long long total = (long long) (u + 1) * waveforms * bands;
    float* storage = u > 0 && total <= INT_MAX ? new (std::nothrow) float[std::size_t (total)]() : nullptr;
    if (storage == nullptr)
    {
        _fallBackToSilence();
        return;
    }
    mTable.reset (storage);
    _layOut (u, waveforms, bands);

    mBandRatio = std::exp (std::log (m / mPitch.hi) / float (bands));
    mSwitchStart = synth::clampControl (std::log (m / mPitch.lo) / mPitch.lnRatio, 0.0f, 0.99f);
    mBandSlope = 1.0f / (1.0f - mSwitchStart);
    mTopHarmonicBound = w / m;
    // Equal limits leave no band position to compute: band 0 throughout.
    if (! (mPitch.lnRatio > 0.0f))
        mBandScale = 0.0f;
}

void WaveOsc::_fallBackToSilence()
{
    mTable.reset (new float[10]());
    _layOut (4, 2, 1);
    mBandRatio = mBandSlope = mTopHarmonicBound = mSwitchStart = 0.0f;
}

void WaveOsc::_layOut (int u, int waveforms, int bands)
{
    mRowLength = u + 1;
    mWaveforms = waveforms;
    mBands = bands;
    mBandStride = mRowLength * waveforms;
    mTotalSize = mBandStride * bands;
    mBandScale = float (bands) * 65535.0f;

    mPhaseShift = 32 - log2Of (u);
    mPhaseMask = (std::uint32_t (1) << mPhaseShift) - 1;
    mPhaseFractionScale = std::ldexp (1.0f, -mPhaseShift);

    mMorphShift = 31 - ceilLog2 (waveforms);
    mMorphMask = (std::int32_t (1) << mMorphShift) - 1;
    mMorphFractionScale = std::ldexp (1.0f, -mMorphShift);
    mMorphMaximum = double (waveforms - 1) * double (mMorphMask);
}

void WaveOsc::LoadTable (const float* data, int v)
{
    if (v < 0 || v >= mWaveforms)
        return;
    const int u = mRowLength - 1;

    std::vector<float> spectrum (std::size_t (u), 0.0f);
    std::copy (data, data + (u - 2), spectrum.begin() + 2);
    // Lifts the upper harmonics against the droop of linear interpolation: from 1 at DC toward
    // 2.36 at the table's Nyquist bin.
    float x = 0.0f;
    const float dx = 2.0f / float (u);
    for (int k = 0; k < u / 2; ++k)
    {
        const float g = (0.875f * x + 0.485f) * x * x + 1.0f;
        spectrum[std::size_t (2 * k)] *= g;
        spectrum[std::size_t (2 * k + 1)] *= g;
        x += dx;
    }

    std::vector<float> row (std::size_t (u + 1));
    float bound = mTopHarmonicBound;
    float scale = 0.0f;
    for (int b = 0; b < mBands; ++b)
    {
        if (b > 0)
            bound *= mBandRatio;
        // Band b keeps harmonics 1 .. h - 1.
        const int values = 2 * int (synth::clampControl (std::trunc (bound), 0.0f, float (u / 2)));
        std::fill (row.begin(), row.end(), 0.0f);
        std::copy (spectrum.begin(), spectrum.begin() + values, row.begin());
        BlockOps::realifft (row.data(), u);
        row[std::size_t (u)] = row[0]; // guard sample for the interpolation

        // Band 0 sets the level: RMS 0.5; the others lose harmonics without gaining level.
        if (b == 0)
        {
            const float r = BlockOps::rms (row.data(), u + 1);
            scale = r < 1.1754944e-38f ? 0.0f : 0.5f / r;
        }
        BlockOps::mul (row.data(), scale, u + 1);
        std::copy (row.begin(), row.end(), mTable.get() + b * mBandStride + v * mRowLength);
    }
}

void WaveOsc::SetPhase (float p) noexcept
{
    mPhaseRequest.post (p);
}

void WaveOsc::Update (float* out, int n, float c, float f, float fm, float morph, const int* pm) noexcept
{
    const float position = synth::clamp01 ((f - mSwitchStart) * mBandSlope) * mBandScale;
    const int band = int (std::int64_t (std::floor (double (position) + 0.5)) >> 16);
    const float* bandTable = mTable.get() + band * mBandStride;

    if (std::uint32_t phase; mPhaseRequest.take (phase))
        mPhase = phase;
    if (n <= 0)
        return;

    const float target = mPitch.increment (synth::clamp01 (f + fm));
    const std::uint32_t incrementStep = synth::phaseStep (target, double (mIncrement), c);

    // The morph position moves linearly through the block; its end is held inside the table so a
    // ramp factor above 1/n cannot carry the read past the last waveform.
    const double morphTarget = double (synth::clamp01 (morph)) * mMorphMaximum;
    const auto span = std::int64_t (mMorphMaximum);
    std::int64_t morphStep = std::clamp<std::int64_t> (synth::truncToInt64 ((morphTarget - double (mMorphPosition)) * double (c)), -span, span);
    const std::int64_t morphEnd = std::int64_t (mMorphPosition) + morphStep * n;
    if (morphEnd > span)
        morphStep = (span - mMorphPosition) / n;
    else if (morphEnd < 0)
        morphStep = -std::int64_t (mMorphPosition) / n;

    const int rowLength = mRowLength;
    for (int i = 0; i < n; ++i)
    {
        const std::uint32_t p = mPhase + std::uint32_t (pm[i]);
        const auto j = int (p >> mPhaseShift);
        const float a = float (p & mPhaseMask) * mPhaseFractionScale;
        const int k = mMorphPosition >> mMorphShift;
        const float q = float (mMorphPosition & mMorphMask) * mMorphFractionScale;

        const float* t = bandTable + k * rowLength + j;
        const float lower = t[0] * (1.0f - a) + t[1] * a;
        const float upper = t[rowLength] * (1.0f - a) + t[rowLength + 1] * a;
        out[i] = lower + (upper - lower) * q;

        mPhase += mIncrement;
        mIncrement += incrementStep;
        mMorphPosition = std::int32_t (mMorphPosition + morphStep);
    }
}
} // namespace sigdsp
