/*
 * Writes the wrapping 32-bit phase, read as a signed number, directly as a sawtooth, with a finer
 * increment scale for low pitch ranges.
 */
#include "dsplib/sigdsp/synth/RawSawOsc.h"

#include <algorithm>

namespace sigdsp
{
namespace
{
constexpr float slowLimit = 0.0038f;

bool isSlow (float fa, float fb, float fs) noexcept
{
    // The larger limit decides, so fa and fb may come in either order.
    return std::max (fa, fb) <= slowLimit * fs;
}

synth::PitchRange slowOrNormalRange (float fa, float fb, float fs) noexcept
{
    if (! isSlow (fa, fb, fs))
        return synth::PitchRange::make (fa, fb, fs, 2.3e-5f, 0.4999f);
    auto range = synth::PitchRange::make (fa, fb, fs, 1e-7f, 0.4999f);
    // Eight extra fraction bits for slow increments; Update shifts them out. At the limit, 0.0038
    // x 256 = 0.97 of 2^32 still fits.
    range.inc0 *= 256.0f;
    return range;
}
} // namespace

RawSawOsc::RawSawOsc (float fa, float fb, float fs)
    : mSlow (isSlow (fa, fb, fs)), mPitch (slowOrNormalRange (fa, fb, fs))
{
}

void RawSawOsc::SetPhase (float p) noexcept
{
    mPhaseRequest.post (p);
}

void RawSawOsc::Update (float* out, int n, float c, float f, const int* pm) noexcept
{
    const std::uint32_t step = synth::phaseStep (mPitch.increment (synth::clamp01 (f)), double (mIncrement), c);
    if (std::uint32_t phase; mPhaseRequest.take (phase))
        mPhase = phase;

    // The slow range's increments reach 0.97 x 2^32: they are unsigned, and so is their shift.
    const int shift = mSlow ? 8 : 0;
    for (int i = 0; i < n; ++i)
    {
        // The factor is 2^-31, which maps the signed phase onto -1 to 1.
        out[i] = float (synth::asSigned (mPhase + std::uint32_t (pm[i]))) * 4.656612873077393e-10f;
        mPhase += mIncrement >> shift;
        mIncrement += step;
    }
}
} // namespace sigdsp
