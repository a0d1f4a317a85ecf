#pragma once

#include "engine/dsp/QRVDSPHelpers.h"

#include <cmath>
#include <cstddef>

/** A value that glides to its target over a fixed number of samples, either linearly (a step is
    added per sample) or multiplicatively (the value is multiplied by a step per sample).

    Both ramps are kept with their own step count; only the ramp chosen by the multiplicative flag
    is advanced and read. The linear ramp starts at 0, the multiplicative one at 1 (it cannot
    start from 0).

    Non-finite values are refused (the value keeps its last target), so one bad parameter value
    never leaves a NaN behind that every later ramp would carry on.

    Audio thread only. Never allocates or locks. */
class QRVSmoothedValue
{
public:
    explicit QRVSmoothedValue (bool multiplicative = false) noexcept;

    /** Chooses the ramp that is advanced and read. */
    void setMultiplicative (bool shouldBeMultiplicative) noexcept { mMultiplicative = shouldBeMultiplicative; }
    bool isMultiplicative() const noexcept { return mMultiplicative; }

    /** Sets the glide length in samples of both ramps and stops any glide at its target. */
    void reset (int numSteps) noexcept;

    /** Starts a glide of the chosen ramp towards the target; nothing happens when the target is
        approximately the current one. With a step count of 0 the value jumps. Inline: a filter
        bank hands several of these to every filter on every block. */
    void setTargetValue (float newTarget) noexcept
    {
        // The target it already has (most values stay put while others move) changes nothing,
        // as the closeness test would find; this way it costs one comparison.
        if (newTarget == _chosen().target || ! std::isfinite (newTarget) || ! _startGlide (newTarget))
            return;

        auto& ramp = _chosen();

        if (mMultiplicative)
            ramp.step = _multiplicativeStep (ramp, newTarget);
        else
            ramp.step = (newTarget - ramp.value) / static_cast<float> (ramp.stepsToTarget);
    }

    /** The same, with the multiplicative ramp's step made by the caller by the same formula,
        exp ((ln |target| - ln |current value|) / getNumSteps()), for many values at once. A
        linear ramp makes its own step; a step that is not finite and positive is made here. */
    void setTargetValue (float newTarget, float multiplicativeStep) noexcept
    {
        if (! mMultiplicative || ! (multiplicativeStep > 0.0f) || ! std::isfinite (multiplicativeStep))
        {
            setTargetValue (newTarget);
            return;
        }

        if (std::isfinite (newTarget) && _startGlide (newTarget))
            _chosen().step = multiplicativeStep;
    }

    /** Sets value and target of the chosen ramp at once, with no glide. */
    void setCurrentAndTargetValue (float newValue) noexcept;

    /** Sets value and target of both ramps to their targets, ending any glide. */
    void jumpBothToTarget() noexcept;

    /** Advances the chosen ramp by one sample and returns its value. */
    float getNextValue() noexcept
    {
        auto& ramp = _chosen();

        if (ramp.countdown <= 0)
            return ramp.target;

        --ramp.countdown;

        if (ramp.countdown == 0)
            ramp.value = ramp.target;
        else if (mMultiplicative)
            ramp.value *= ramp.step;
        else
            ramp.value += ramp.step;

        return ramp.value;
    }

    float getCurrentValue() const noexcept { return _chosen().value; }
    float getTargetValue() const noexcept  { return _chosen().target; }
    int getCountdown() const noexcept      { return _chosen().countdown; }
    bool isSmoothing() const noexcept      { return _chosen().countdown > 0; }
    int getNumSteps() const noexcept       { return _chosen().stepsToTarget; }
    /** What the chosen ramp adds (linear) or multiplies by (multiplicative) per sample. */
    float getStep() const noexcept         { return _chosen().step; }

    /** The chosen ramp's value, target, countdown and step as one record of 16 bytes, for an
        owner that reads the glides of many values at once (a vector load each). */
    struct Glide
    {
        float value = 0.0f;
        float target = 0.0f;
        int countdown = 0;
        float step = 0.0f;
    };

    const Glide& getGlide() const noexcept { return _chosen(); }

    /** For an owner that advanced the chosen ramp itself, sample by sample as getNextValue does
        (from getGlide on): hands back where it got to as a whole record (a vector store each),
        whose target and step must be those getGlide gave. */
    void setGlide (const Glide& glide) noexcept { static_cast<Glide&> (_chosen()) = glide; }

private:
    struct Ramp : Glide
    {
        int stepsToTarget = 0;
    };

    /** Starts the glide to a finite target; false when it was taken at once or not at all. */
    bool _startGlide (float newTarget) noexcept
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

    /** exp ((ln |target| - ln |value|) / steps), out of line: it takes the library's log and exp. */
    static float _multiplicativeStep (const Ramp& ramp, float newTarget) noexcept;

    Ramp& _chosen() noexcept             { return mMultiplicative ? mMultiplicativeRamp : mLinearRamp; }
    const Ramp& _chosen() const noexcept { return mMultiplicative ? mMultiplicativeRamp : mLinearRamp; }

    bool mMultiplicative = false;
    Ramp mLinearRamp;
    Ramp mMultiplicativeRamp { { 1.0f, 1.0f, 0, 0.0f }, 0 };
};

static_assert (sizeof (QRVSmoothedValue::Glide) == 16 && offsetof (QRVSmoothedValue::Glide, value) == 0
                   && offsetof (QRVSmoothedValue::Glide, target) == 4 && offsetof (QRVSmoothedValue::Glide, countdown) == 8
                   && offsetof (QRVSmoothedValue::Glide, step) == 12,
               "a glide record is four floats' worth, in this order");
