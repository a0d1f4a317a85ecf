/*
 * Runs a two-integrator filter loop twice per input sample and forms the responses from the band,
 * low and high values of the passes. Both updates share one template, whose flag picks the input
 * level, the damping curve and the limiter. State is copied into locals and written back at the
 * end, so successive blocks continue one signal. Constructor and destructor take and give back a
 * share in the static noise table.
 */
#include "dsplib/sigdsp/synth/ChambFilter.h"

#include "dsplib/sigdsp/synth/SynthNoiseTable.h"

#include <algorithm>
#include <cmath>

namespace sigdsp
{
namespace
{
std::mutex csChambFilter;

// The references are passed in because tab and instances are private statics that a free function
// cannot name.
synth::SharedTable<float> sharedTable (float*& tab, int& instances)
{
    return { csChambFilter, tab, instances };
}
} // namespace

float* ChambFilter::tab = nullptr;
int ChambFilter::instances = 0;

// The square root is stored because _run squares the frequency before use. The 1e-4 floor keeps
// the root at 0.01 or more, so the span stays within about 4.6.
ChambFilter::ChambFilter (float fs, float fmin)
    : mLowestFrequency (std::sqrt (synth::clampControl (3.14159265f * fmin / (1.22f * fs), 1e-4f, 1.0f))),
      mSpan (-std::log (mLowestFrequency))
{
    sharedTable (tab, instances).acquire (synth::noiseTableSize, synth::fillNoiseTable,
                                          [this] (int before) { mNoiseIndex = synth::noiseTableStart (before); });
}

ChambFilter::~ChambFilter()
{
    sharedTable (tab, instances).release();
}

void ChambFilter::SetType (int t) noexcept
{
    mType = t;
}

void ChambFilter::Update (float* x, int n, float c, float f, float q) noexcept
{
    _run<false> (x, n, c, f, q);
}

void ChambFilter::UpdateCmp (float* x, int n, float c, float f, float q) noexcept
{
    _run<true> (x, n, c, f, q);
}

template <bool limited>
void ChambFilter::_run (float* x, int n, float c, float f, float q) noexcept
{
    if (mType < LowPass || mType > Notch || n <= 0)
        return;

    // Damping from the resonance; the limited variant reaches slightly below zero.
    const float r = synth::clamp01 (q);
    // At q = 1 this gives -0.016 limited and 0.08 unlimited; at q = 0, about 1.94 and 2.
    const float d = limited ? ((1.0f - r) * 1.4f) * ((1.0f - r) * 1.4f) - 0.016f
                            : ((1.25f - r) * 1.1313708f) * ((1.25f - r) * 1.1313708f);
    const float g = mLowestFrequency * synth::e3Pow32 (synth::clamp01 (f) * mSpan);
    const float dampingTarget = std::min (d, 2.0f - g * g);
    // Low damping raises the coefficient: from d = 1 upward it is about g, at d = 0.08 about 1.096
    // g.
    const float frequencyTarget = (1.104536f - 0.1045361f * std::min (1.0f, d)) * g;
    const float dampingStep = (dampingTarget - mDamping) * c;
    const float frequencyStep = (frequencyTarget - mFrequency) * c;

    const float inputGain = limited ? 0.5f : 1.0f;
    float band = mBand, low = mLow, level = mLevel, damping = mDamping, frequency = mFrequency;
    int noise = mNoiseIndex;

    // The low pass carries its low state one half step ahead: each sample's last low update is the
    // next sample's first. The block starts by taking that step and ends by storing the state
    // without it, so consecutive blocks give the result of one long block.
    float settledLow = low;
    if (mType == LowPass)
        low += frequency * frequency * band;

    for (int i = 0; i < n; ++i)
    {
        const float u = (x[i] + tab[noise]) * inputGain;
        noise = (noise + 1) & (synth::noiseTableSize - 1);
        const float F = frequency * frequency;
        frequency += frequencyStep;

        float dEff = damping;
        if constexpr (limited)
        {
            // A constant band of 0.5 settles at level 0.75 (0.015 / 0.02), which lifts a damping
            // of -0.016 to about 0.75. At level 1 the damping is 1.
            level = std::min (1.0f, 0.06f * band * band + 0.98f * level);
            dEff = (1.0f - level) * damping + level;
        }

        if (mType == LowPass)
        {
            const float h1 = u - low - dEff * band;
            const float b1 = band + F * h1;
            const float l2 = low + F * b1;
            const float h2 = u - l2 - dEff * b1;
            const float b2 = b1 + F * h2;
            const float l3 = l2 + F * b2;
            band = b2;
            low = l3;
            settledLow = l2;
            x[i] = l3;
        }
        else
        {
            const float l1 = low + F * band;
            const float h1 = u - l1 - dEff * band;
            const float b1 = band + F * h1;
            const float l2 = l1 + F * b1;
            const float h2 = u - l2 - dEff * b1;
            const float b2 = b1 + F * h2;
            band = b2;
            low = l2;
            switch (mType)
            {
                case BandPass: x[i] = limited ? (b1 + b2) * 0.7f : b1 + b2; break;
                case HighPass: x[i] = (h1 + h2) * 0.5f; break;
                case Peak: x[i] = limited ? (l2 - h1) * 0.7f : l2 - h1; break;
                // Reached by Notch alone: the entry check turned other values away and LowPass has
                // its own branch.
                default: x[i] = h2 + l2; break;
            }
        }
        damping += dampingStep;
    }

    mBand = band;
    // Both branches store low without the half step, so a type change between blocks finds the
    // state it expects.
    mLow = mType == LowPass ? settledLow : low;
    mLevel = level;
    mDamping = damping;
    mFrequency = frequency;
    mNoiseIndex = noise;
}
} // namespace sigdsp
