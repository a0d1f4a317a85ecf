#include "dsplib/sigdsp/synth/Hilbert.h"

#include <algorithm>

namespace sigdsp
{
namespace
{
/** Coefficients a of the sections (-a + z^-2)/(1 - a z^-2) of the two chains. */
constexpr float chainA[8] = { 0.9995336f, 0.9970231f, 0.99118406f, 0.9755971f, 0.93388945f, 0.82755935f, 0.59095794f, 0.21985206f };
constexpr float chainB[8] = { 0.9984784f, 0.9947861f, 0.9852872f, 0.9597163f, 0.8924666f, 0.72967243f, 0.41320083f, 0.06199008f };

template <typename Section>
inline float runChain (Section* sections, const float* coefficients, float v) noexcept
{
    for (int k = 0; k < 8; ++k)
    {
        auto& s = sections[k];
        const float y = s.s1 - coefficients[k] * v;
        s.s1 = s.s0;
        s.s0 = coefficients[k] * y + v;
        v = y;
    }
    return v;
}
} // namespace

Hilbert::Hilbert() = default;

void Hilbert::Update (const float* in, float* out1, float* out2, int n) noexcept
{
    const float* dither = mDither.nextPair();
    // The states live on the stack for the block, where the outputs cannot alias them.
    Section sections[16];
    std::copy (mSections, mSections + 16, sections);
    float delayedA = mDelayedA;
    for (int i = 0; i < n; ++i)
    {
        const float v = in[i] + dither[i & 1];
        // Chain A runs one sample late: part of the 90 degrees is that sample's delay.
        out1[i] = delayedA;
        delayedA = runChain (sections, chainA, v);
        out2[i] = runChain (sections + 8, chainB, v);
    }
    std::copy (sections, sections + 16, mSections);
    mDelayedA = delayedA;
}
} // namespace sigdsp
