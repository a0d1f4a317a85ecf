/*
 * Produces a sine by looking up a 32-bit phase in a shared half-cycle cosine table, as audio or as
 * phase offsets for another oscillator. Both updates call _prepare once for the per-sample steps,
 * then _next for each sample. They share phase, increment, feedback and last value but keep
 * separate amplitudes, so calling both on one instance advances the phase twice.
 */
#include "dsplib/sigdsp/synth/FMOsc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sigdsp
{
namespace
{
std::mutex csFMOsc;

// One entry more than 2^14: the index k in _next runs from -16384 to 16383, and its absolute value
// can be 16384.
constexpr int tableSize = 16385;

/** Half a cycle of cosine in 16384 steps of 2 pi/32768 at 16383 full scale. Truncation toward
    zero puts negative values one step above the rounded ones, and the end value is the one the
    formula gives at pi. */
void fillCosineTable (std::int16_t* t)
{
    for (int i = 0; i < tableSize - 1; ++i)
    {
        const float angle = float (i) * 0.0001917476f;
        const float v = std::cos (angle) * 16383.0f + 0.5f;
        t[i] = std::int16_t (std::clamp (std::trunc (v), -32768.0f, 32767.0f));
    }
    t[tableSize - 1] = -16382;
}

synth::SharedTable<std::int16_t> sharedTable (std::int16_t*& tab, int& instances)
{
    return { csFMOsc, tab, instances };
}
} // namespace

std::int16_t* FMOsc::tab = nullptr;
int FMOsc::instances = 0;

FMOsc::FMOsc (float fa, float fb, float fs)
    : mPitch (synth::PitchRange::make (fa, fb, fs, 2.3e-5f, 0.4999f))
{
    sharedTable (tab, instances).acquire (tableSize, fillCosineTable);
}

FMOsc::~FMOsc()
{
    sharedTable (tab, instances).release();
}

void FMOsc::SetPhase (float p) noexcept
{
    mPhaseRequest.post (p);
}

void FMOsc::_prepare (float c, float f, float fb, std::uint32_t& incrementStep, std::int32_t& feedbackStep) noexcept
{
    // The steps are the distance to the target times c, so c = 1/n completes the glide in one
    // block.
    const float target = mPitch.increment (synth::clamp01 (f));
    incrementStep = synth::phaseStep (target, double (mIncrement), c);

    const float feedbackTarget = std::min (1.0f, fb) * 1352914560.0f;
    const double feedback = feedbackTarget > 0.0f ? double (feedbackTarget) : 0.0;
    feedbackStep = std::int32_t (synth::truncToInt64 ((feedback - double (mFeedback)) * double (c)));

    if (std::uint32_t phase; mPhaseRequest.take (phase))
    {
        mPhase = phase;
        // Clearing the last value keeps the old feedback from shifting the first sample after the
        // phase is set.
        mLast = 0;
    }
}

std::int32_t FMOsc::_next (std::uint32_t pmValue) noexcept
{
    // Feedback scaled by the last value, plus phase and modulation, all wrapping in 32 bits; the
    // top 15 bits and the sign address the half-cycle table.
    const auto feedback = std::uint32_t (synth::shiftRightArithmetic (mFeedback, 15)) * std::uint32_t (mLast);
    const std::int32_t k = synth::shiftRightArithmetic (synth::asSigned (feedback + mPhase + pmValue), 17);
    // Cosine is even, so the absolute value of k lets half a cycle serve the whole one.
    mLast = tab[std::abs (k)];
    return mLast;
}

void FMOsc::UpdateCar (float* out, int n, float c, float f, float amp, float fb, const int* pm, bool add) noexcept
{
    std::uint32_t incrementStep = 0;
    std::int32_t feedbackStep = 0;
    _prepare (c, f, fb, incrementStep, feedbackStep);
    // The factor brings the table's peak of 16383 to just under 1.
    const float amplitudeTarget = std::max (1e-8f, std::min (1.0f, amp)) * 6.1020255e-5f;
    const float amplitudeStep = (amplitudeTarget - mCarAmplitude) * c;

    for (int i = 0; i < n; ++i)
    {
        const float s = float (_next (std::uint32_t (pm[i]))) * mCarAmplitude;
        out[i] = add ? out[i] + s : s;
        mPhase += mIncrement;
        mIncrement += incrementStep;
        // The sum is formed unsigned because signed overflow would be undefined.
        mFeedback = std::int32_t (std::uint32_t (mFeedback) + std::uint32_t (feedbackStep));
        mCarAmplitude += amplitudeStep;
    }
}

void FMOsc::UpdateMod (int* out, int n, float c, float f, float amp, float fb, const int* pm, bool add) noexcept
{
    std::uint32_t incrementStep = 0;
    std::int32_t feedbackStep = 0;
    _prepare (c, f, fb, incrementStep, feedbackStep);
    // 2147483520 is the largest float below 2^31, so the amplitude target fits a signed 32-bit
    // integer.
    const float amplitudeTarget = std::min (1.0f, amp) * 2147483520.0f;
    const double amplitude = amplitudeTarget > 0.0f ? double (amplitudeTarget) : 0.0;
    const auto amplitudeStep = std::int32_t (synth::truncToInt64 ((amplitude - double (mModAmplitude)) * double (c)));

    for (int i = 0; i < n; ++i)
    {
        // 16383 x 2^21 reaches about 2^35: the product wraps, harmlessly for a phase.
        const std::uint32_t s = std::uint32_t (_next (std::uint32_t (pm[i])))
                              * std::uint32_t (synth::shiftRightArithmetic (mModAmplitude, 10));
        out[i] = synth::asSigned (add ? std::uint32_t (out[i]) + s : s);
        mPhase += mIncrement;
        mIncrement += incrementStep;
        mFeedback = std::int32_t (std::uint32_t (mFeedback) + std::uint32_t (feedbackStep));
        mModAmplitude = std::int32_t (std::uint32_t (mModAmplitude) + std::uint32_t (amplitudeStep));
    }
}
} // namespace sigdsp
