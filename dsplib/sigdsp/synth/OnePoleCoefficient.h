#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"

#include <algorithm>
#include <cmath>

// The cut-off control shared by Lowpass1 and Highpass1. Internal to the library.
namespace sigdsp::synth
{
/** The square root k of the trapezoidal one-pole gain a = tan(w)/(1 + tan(w)), w = pi fc/fs, for a
    cut-off running exponentially from fmin (f = 0) to 0.495 fs (f = 1). */
struct OnePoleCoefficient
{
    float g0 = 0.0f;
    float span = 0.0f; ///< ln(sqrt(0.99)/g0): g reaches sqrt(0.99) at f = 1

    OnePoleCoefficient (float fs, float fmin) noexcept
    {
        const float relative = fmin / fs;
        g0 = std::sqrt (relative > 0.495f ? 0.99f : 2.0f * std::max (5e-5f, relative));
        span = -0.0050251633f - std::log (g0);
    }

    /** k for control f; g^2 is twice the relative cut-off. */
    float target (float f) const noexcept
    {
        const float g = g0 * e3Pow32 (clamp01 (f) * span);
        const float g2 = g * g, g4 = g2 * g2;
        return ((g4 * g4 * 0.10023925f - 0.35355338f) * g + 1.2533141f) * g;
    }
};
} // namespace sigdsp::synth
