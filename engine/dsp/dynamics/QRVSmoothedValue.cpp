/*
 * Ends glides at their targets and works out the multiplicative step, whose logarithms and
 * exponential are taken once per glide, not per sample.
 */
#include "engine/dsp/dynamics/QRVSmoothedValue.h"

#include <cmath>

QRVSmoothedValue::QRVSmoothedValue (bool multiplicative) noexcept
    : mMultiplicative (multiplicative)
{
}

void QRVSmoothedValue::reset (int numSteps) noexcept
{
    for (auto* ramp : { &mLinearRamp, &mMultiplicativeRamp })
    {
        ramp->stepsToTarget = numSteps;
        ramp->value = ramp->target;
        // At a countdown of 0 getNextValue returns the target, so the old step can stay.
        ramp->countdown = 0;
    }
}

float QRVSmoothedValue::_multiplicativeStep (const Ramp& ramp, float newTarget) noexcept
{
    // From 1 to 4 in 2 steps: exp (ln 4 / 2) = 2, giving 2, then 4. Zeros, whose logarithm is
    // infinite, are kept out by _startGlide.
    return std::exp ((std::log (std::abs (newTarget)) - std::log (std::abs (ramp.value)))
                     / static_cast<float> (ramp.stepsToTarget));
}

void QRVSmoothedValue::setCurrentAndTargetValue (float newValue) noexcept
{
    if (! std::isfinite (newValue))
        return;

    auto& ramp = _chosen();
    ramp.value = ramp.target = newValue;
    ramp.countdown = 0;
}

void QRVSmoothedValue::jumpBothToTarget() noexcept
{
    for (auto* ramp : { &mLinearRamp, &mMultiplicativeRamp })
    {
        ramp->value = ramp->target;
        ramp->countdown = 0;
    }
}
