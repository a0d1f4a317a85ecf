#include "dsplib/sigdsp/synth/MoogFilter.h"

#include "dsplib/sigdsp/synth/SynthNoiseTable.h"

#include <algorithm>
#include <cmath>

namespace sigdsp
{
namespace
{
std::mutex csMoogFilter;

synth::SharedTable<float> sharedTable (float*& tab, int& instances)
{
    return { csMoogFilter, tab, instances };
}

/** One ladder stage: a one-pole toward the input, passing 30% of its previous state through. */
inline float stage (float& y, float in, float k) noexcept
{
    const float previous = y;
    y = k * in + (1.0f - k) * previous;
    return y + 0.3f * previous;
}

/** One step of the ladder at twice the rate with input v; returns the fourth stage's output. */
template <typename Ladder>
inline float halfStep (Ladder& l, float v, float k, float res, float inputGain) noexcept
{
    float u = v * inputGain - res * l.o4;
    // The limiter follows the input power slowly and lowers the gain as it rises.
    l.level = std::clamp (0.062f * u * u + 0.993f * l.level, -1.0f, 1.0f);
    u = u * (0.5f * l.level * l.level + 1.0f - l.level);

    const float s1 = stage (l.y1, u, k);
    const float s2 = stage (l.y2, s1, k);
    const float clipped = std::clamp (s2, -1.0f, 1.0f);
    const float s3 = stage (l.y3, (-0.33333334f * clipped * clipped + 1.0f) * clipped, k);
    l.o4 = stage (l.y4, s3, k);
    return l.o4;
}
} // namespace

float* MoogFilter::tab = nullptr;
int MoogFilter::instances = 0;

MoogFilter::MoogFilter (float fs, float fmin)
    : mLowestFrequency (std::sqrt (synth::clampControl (2.5f * fmin / fs, 1e-4f, 1.0f))),
      mSpan (-std::log (mLowestFrequency))
{
    sharedTable (tab, instances).acquire (synth::noiseTableSize, synth::fillNoiseTable,
                                          [this] (int before) { mNoiseIndex = synth::noiseTableStart (before); });
}

MoogFilter::~MoogFilter()
{
    sharedTable (tab, instances).release();
}

void MoogFilter::Update (float* x, int n, float c, float f, float r) noexcept
{
    mResonanceStep = (std::min (1.0f, std::max (1e-5f, r)) * 1.05f - mResonance) * c;
    const float g = mLowestFrequency * synth::e3Pow32 (synth::clamp01 (f) * mSpan);
    mFrequencyStep = (g - mFrequency) * c;
    if (n <= 0)
        return;

    Ladder l = mLadder;
    float frequency = mFrequency, resonance = mResonance, input = mPreviousInput;
    const float frequencyStep = mFrequencyStep, resonanceStep = mResonanceStep;
    const float* noiseTable = tab;
    int noise = mNoiseIndex;
    for (int i = 0; i < n; ++i)
    {
        // Stage coefficient and feedback from the frequency and resonance in force; the feedback
        // gain is compensated for the cut-off and the input gain raised with it.
        const float G2 = frequency * frequency;
        const float a = (1.0f - resonance) * G2;
        const float t = G2 + 0.5f * a * a;
        const float k = ((0.3f * t - 0.74375f) * t + 1.25f) * t;
        const float res = resonance * (((-0.069f * k - 0.164f) * k + 0.108f) * k + 1.4f);
        const float inputGain = 0.25f * res + 0.18f;
        frequency += frequencyStep;
        resonance += resonanceStep;

        // Twice per sample: the previous input, then this one.
        const float first = halfStep (l, input, k, res, inputGain);
        input = x[i] + noiseTable[noise];
        noise = (noise + 1) & (synth::noiseTableSize - 1);
        const float second = halfStep (l, input, k, res, inputGain);

        // Back to the sample rate: weights 0.19, 0.57, 0.57, 0.19 over the last four half steps
        // with feedback -0.52, unity gain at DC.
        l.output = 0.19f * (l.previousFirst + second) + 0.57f * (first + l.previousSecond) - 0.52f * l.output;
        x[i] = l.output;
        l.previousFirst = first;
        l.previousSecond = second;
    }
    mLadder = l;
    mFrequency = frequency;
    mResonance = resonance;
    mPreviousInput = input;
    mNoiseIndex = noise;
}
} // namespace sigdsp
