#include "engine/dsp/dynamics/QRVSmoothedValue.h"

#include "engine/dsp/QRVDSPHelpers.h"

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
        ramp->countdown = 0;
    }
}

void QRVSmoothedValue::setTargetValue (float newTarget) noexcept
{
    if (! std::isfinite (newTarget) || ! _startGlide (newTarget))
        return;

    auto& ramp = _chosen();

    if (mMultiplicative)
        ramp.step = std::exp ((std::log (std::abs (newTarget)) - std::log (std::abs (ramp.value)))
                              / static_cast<float> (ramp.stepsToTarget));
    else
        ramp.step = (newTarget - ramp.value) / static_cast<float> (ramp.stepsToTarget);
}

void QRVSmoothedValue::setTargetValue (float newTarget, float multiplicativeStep) noexcept
{
    if (! mMultiplicative || ! (multiplicativeStep > 0.0f) || ! std::isfinite (multiplicativeStep))
    {
        setTargetValue (newTarget);
        return;
    }

    if (std::isfinite (newTarget) && _startGlide (newTarget))
        _chosen().step = multiplicativeStep;
}

bool QRVSmoothedValue::_startGlide (float newTarget) noexcept
{
    auto& ramp = _chosen();

    if (QRVDSPHelpers::approximatelyEqual (newTarget, ramp.target))
        return false;

    // A multiplicative glide cannot start from or end at zero: such a change is taken at once.
    const bool cannotGlide = ramp.stepsToTarget <= 0
                          || (mMultiplicative && (newTarget == 0.0f || ramp.value == 0.0f));

    if (cannotGlide)
    {
        ramp.value = ramp.target = newTarget;
        ramp.countdown = 0;
        return false;
    }

    ramp.target = newTarget;
    ramp.countdown = ramp.stepsToTarget;
    return true;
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
