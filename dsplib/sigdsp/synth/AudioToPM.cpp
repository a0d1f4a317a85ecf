#include "dsplib/sigdsp/synth/AudioToPM.h"

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sigdsp
{
AudioToPM::AudioToPM (float fs, float fc)
{
    // Bilinear one-pole: t = in g + (1 - a) s, out = s + t, with a = 2 tan/(1 + tan) of the
    // prewarped cut-off; above 0.499 of the rate (or without a rate) the cut-off stays there.
    const float x = std::max (fc, 5.0f) / fs;
    const float theta = fs > 0.0f && x < 0.499f ? 3.14159265f * x : 1.5676548f;
    const float a = 2.0f * std::sin (theta) / (std::sin (theta) + std::cos (theta));
    mGainScale = 536870912.0f * a;
    mPole = 1.0f - a;
}

void AudioToPM::Update (const float* in, int* out, int n, float c, float amount) noexcept
{
    if (n <= 0)
        return;
    const float target = std::max (1e-8f, std::min (1.0f, amount)) * mGainScale;
    const float step = (target - mGain) * c;
    constexpr float dither[2] = { 1e-15f, -2.8e-16f };
    for (int i = 0; i < n; ++i)
    {
        const float t = in[i] * mGain + mPole * mState + dither[i & 1];
        // Rounded to 32 bits (saturating where the wrap would be undefined), then x 16 wrapping.
        const std::int64_t rounded = std::clamp<std::int64_t> (synth::roundHalfAway (double (mState + t)), INT32_MIN, INT32_MAX);
        out[i] = synth::asSigned (std::uint32_t (rounded) * 16u);
        mState = t;
        mGain += step;
    }
}
} // namespace sigdsp
