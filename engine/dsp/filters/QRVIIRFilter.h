#pragma once

#include "engine/dsp/filters/QRVIIRCoefficients.h"

#include <cmath>
#include <cstdint>

/** One first- or second-order section in transposed direct form II, in double precision, running
    with a coefficient set that it refers to (its owner keeps the set and rewrites it in place).

    A non-finite input or state is flushed: the section restarts from silence and outputs 0 for
    that sample, so one bad sample never poisons it for good.

    Audio thread only. Never allocates or locks. */
class QRVIIRFilter
{
public:
    explicit QRVIIRFilter (const QRVIIRCoefficients& coefficients) noexcept
        : mCoefficients (coefficients), mLastOrder (coefficients.getOrder())
    {
    }

    QRVIIRFilter (const QRVIIRFilter&) = delete;
    QRVIIRFilter& operator= (const QRVIIRFilter&) = delete;

    /** Runs one sample through the section. */
    float processSample (float input) noexcept
    {
        // Everything is read before anything is written, so the compiler need not assume that
        // the state stores could change the coefficients it reads through the reference.
        const double b0 = mCoefficients.getB0(), b1 = mCoefficients.getB1(), b2 = mCoefficients.getB2();
        const double a1 = mCoefficients.getA1(), a2 = mCoefficients.getA2();
        const double x = input;
        const double y = b0 * x + mS1;

        // A bad input or a state that ran away shows in y at once (a state at the latest one
        // sample later), so testing y alone is enough to restart from silence.
        if (__builtin_expect (! std::isfinite (y), 0))
        {
            mS1 = mS2 = 0.0;
            return 0.0f;
        }

        mS1 = b1 * x + mS2 - a1 * y;
        mS2 = b2 * x - a2 * y;
        return static_cast<float> (y);
    }

    /** Sets the memories, for an owner that ran the section's arithmetic itself (from getState1
        and getState2 on) and hands the result back. */
    void setState (double state1, double state2) noexcept
    {
        mS1 = state1;
        mS2 = state2;
    }

    /** Clears the memories and takes the order of the current set as the one it runs with. */
    void reset() noexcept
    {
        mLastOrder = mCoefficients.getOrder();
        mS1 = mS2 = 0.0;
    }

    /** After the set was rewritten: a change between first and second order restarts the section
        (its memories mean something else); a change among modes of the same order keeps them. */
    void resetIfOrderChanged() noexcept
    {
        if (mCoefficients.getOrder() != mLastOrder)
            reset();
    }

    const QRVIIRCoefficients& getCoefficients() const noexcept { return mCoefficients; }
    /** The order of the set the section last ran with. */
    std::uint64_t getLastOrder() const noexcept { return mLastOrder; }
    double getState1() const noexcept { return mS1; }
    double getState2() const noexcept { return mS2; }

private:
    const QRVIIRCoefficients& mCoefficients;
    double mS1 = 0.0;
    double mS2 = 0.0;
    std::uint64_t mLastOrder = 0;
};
