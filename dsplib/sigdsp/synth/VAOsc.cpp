#include "dsplib/sigdsp/synth/VAOsc.h"

#include "dsplib/sigdsp/BlockOps.h"

#include <algorithm>
#include <cstdlib>

namespace sigdsp
{
namespace
{
std::mutex csVAOsc;

constexpr int tableSize = 4096;

/** The correction at the centres of 4096 cells over [0, 1]: 2^31 at the jump falling to 0 two
    increments away, a degree-7 fit of the band-limited step's residual. */
void fillCorrectionTable (float* t)
{
    static const float coefficients[] = { 0.99986f, -2.97566f, -0.2393f, 7.83529f, -3.25094f, -11.51283f, 13.50376f, -4.36023f };
    BlockOps::linear (t, tableSize, 1.0f / 8192.0f, 1.0f - 1.0f / 8192.0f);
    BlockOps::polyval (t, tableSize, coefficients, 7);
    BlockOps::mul (t, 2147483648.0f, tableSize);
}

synth::SharedTable<float> sharedTable (float*& tab, int& instances)
{
    return { csVAOsc, tab, instances };
}

/** One-pole output stage with its pole at -0.5384615; the gains give a saw of unit level at DC. */
constexpr float pole = -0.5384615f;
constexpr float sawGain = 7.16402e-10f;
constexpr float pulseGain = 3.58201e-10f;
} // namespace

float* VAOsc::tab = nullptr;
int VAOsc::instances = 0;

VAOsc::VAOsc (float fa, float fb, float fs)
    : mPitch (synth::PitchRange::make (fa, fb, fs, 6.11e-5f, 0.333f))
{
    sharedTable (tab, instances).acquire (tableSize, fillCorrectionTable);
}

VAOsc::~VAOsc()
{
    sharedTable (tab, instances).release();
}

void VAOsc::SetShape (int s) noexcept
{
    mShape = s > 0 ? 1 : 0;
}

void VAOsc::SetPhase (float p) noexcept
{
    mPhaseRequest.post (p);
}

float VAOsc::_correctedSaw (std::int32_t p, std::uint32_t increment, std::uint32_t reciprocal) const noexcept
{
    float v = float (p);
    // Half the distance to the jump at +-2^31, ahead of a non-negative phase, behind a negative one.
    const std::int64_t d = (std::int64_t (1) << 30) - std::llabs (synth::shiftRightArithmetic (p, 1));
    if (std::int64_t (increment) > d)
    {
        // d / increment scaled to 2^17, by the reciprocal 2^49 / increment; 4096 cells.
        const std::int64_t k = std::min<std::int64_t> ((d * std::int64_t (reciprocal)) >> 32, 131071) >> 5;
        v = p >= 0 ? v - tab[k] : v + tab[k];
    }
    return v;
}

void VAOsc::Update (float* out, int n, float c, float f, float w, const int* pm) noexcept
{
    const float target = mPitch.increment (synth::clamp01 (f));
    const std::uint32_t incrementStep = synth::phaseStep (target, double (mIncrement), c);
    const std::uint32_t reciprocalStep = synth::phaseStep (562949953421312.0f / target, double (mReciprocal), c);
    if (std::uint32_t phase; mPhaseRequest.take (phase))
        mPhase = phase;
    if (n <= 0)
        return;

    std::uint32_t reciprocal = mReciprocal;
    if (mShape == 0)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto p = synth::asSigned (mPhase + std::uint32_t (pm[i]));
            mOutput = sawGain * _correctedSaw (p, mIncrement, reciprocal) + pole * mOutput;
            out[i] = mOutput;
            mPhase += mIncrement;
            mIncrement += incrementStep;
            reciprocal += reciprocalStep;
        }
    }
    else
    {
        const float widthTarget = std::min (1.0f, w) * -2147483648.0f;
        const double width = widthTarget < 0.0f ? double (widthTarget) : 0.0;
        const std::uint32_t widthStep = synth::phaseStep (width, double (mWidth), c);
        for (int i = 0; i < n; ++i)
        {
            // The second saw runs backwards from twice the width offset: their sum is the pulse.
            const std::uint32_t phase = mPhase + std::uint32_t (pm[i]);
            const std::uint32_t mirrored = 2u * std::uint32_t (mWidth) - phase;
            const float sum = _correctedSaw (synth::asSigned (phase), mIncrement, reciprocal)
                            + _correctedSaw (synth::asSigned (mirrored), mIncrement, reciprocal);
            mOutput = pulseGain * sum + pole * mOutput;
            out[i] = mOutput;
            mPhase += mIncrement;
            mIncrement += incrementStep;
            reciprocal += reciprocalStep;
            mWidth = synth::asSigned (std::uint32_t (mWidth) + widthStep);
        }
    }
    mReciprocal = reciprocal;
}
} // namespace sigdsp
