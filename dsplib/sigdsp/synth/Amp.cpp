/*
 * Scales a block in place by a gain that glides linearly and is shaped by the curve only when it
 * is applied. A requested curve waits until the next Update, which first re-expresses the stored
 * gain for it.
 */
#include "dsplib/sigdsp/synth/Amp.h"

#include <algorithm>
#include <cmath>

namespace sigdsp
{
namespace
{
/** g under curve `to` giving the gain that g gives under curve `from`. */
float convertGain (float g, int from, int to) noexcept
{
    const int powerFrom = 1 << from, powerTo = 1 << to; // 1, 2, 4
    if (powerFrom > powerTo)
    {
        // A fourth-power g of 0.5 is squared once for Square, giving 0.25, and 0.25^2 equals
        // 0.5^4.
        for (int p = powerTo; p < powerFrom; p *= 2)
            g *= g;
        return g;
    }
    g = std::fabs (g);
    for (int p = powerFrom; p < powerTo; p *= 2)
        g = std::sqrt (g);
    return g;
}
} // namespace

Amp::Amp() = default;

void Amp::SetType (int t) noexcept
{
    mRequested = std::clamp (t, int (Linear), int (FourthPower));
}

void Amp::Update (float* x, int n, float c, float gain) noexcept
{
    const float* dither = mDither.nextPair();
    if (mActive != mRequested)
    {
        mGain = convertGain (mGain, mActive, mRequested);
        mActive = mRequested;
    }
    if (n <= 0)
        return;

    // Floors whose curve gives 1e-8 each.
    constexpr float floors[3] = { 1e-8f, 1e-4f, 0.01f };
    const float target = std::max (floors[mActive], std::min (1.0f, gain));
    // Taken after the conversion, so the glide starts from the gain as the new curve expresses it.
    const float step = (target - mGain) * c;
    for (int i = 0; i < n; ++i)
    {
        mGain += step;
        const float g2 = mGain * mGain;
        const float applied = mActive == Linear ? mGain : mActive == Square ? g2 : g2 * g2;
        x[i] = applied * x[i] + dither[i & 1];
    }
}
} // namespace sigdsp
