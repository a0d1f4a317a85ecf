#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/SigDspContract.h"
#include "dsplib/sigdsp/SpecialMath.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Frequency and group-delay responses of rational transfer functions, composed step by step from
// the complex vector operations over the whole frequency list.
namespace sigdsp
{
namespace
{
using contract::holds;

constexpr float twoPi = 6.2831855f;

using Scratch = std::unique_ptr<float[]>;

Scratch complexScratch (int n)
{
    return Scratch (new float[2 * size_t (n)]);
}

/** e^(-i 2 pi f) per frequency, from the single-precision sine and cosine. */
void digitalPoints (float* z, const float* f, int n)
{
    for (int k = 0; k < n; ++k)
    {
        const float theta = f[k] * twoPi;
        z[2 * k] = std::cos (theta);
        z[2 * k + 1] = -std::sin (theta);
    }
}

/** i 2 pi f per frequency, after scaling the caller's list in place. */
void analoguePoints (float* z, float* f, int n)
{
    for (int k = 0; k < n; ++k)
    {
        f[k] *= twoPi;
        z[2 * k] = 0.0f;
        z[2 * k + 1] = f[k];
    }
}

/** The polynomial of the given order at every point; an order below 1 is the constant c[0]. */
template <typename T>
Scratch valuesAt (const float* points, int n, const T* c, int order)
{
    Scratch values = complexScratch (n);
    std::copy (points, points + 2 * size_t (n), values.get());
    BlockOps::cpxpolyval (values.get(), n, c, std::max (order, 0));
    return values;
}

/** mag and unwrapped phase of B(v)/A(v). */
void magnitudeAndPhase (float* mag, float* phase, float* denominator, const float* numerator, int n)
{
    BlockOps::cpxinv (denominator, n, false);
    BlockOps::cpxmul (denominator, numerator, n);
    BlockOps::cpxmag (mag, denominator, n);
    BlockOps::cpxarg (phase, denominator, n);
    if (n > 1)
        BlockOps::unwrap (phase, n);
}

/** P'/P per point: P is replaced by its reciprocal times the derivative values. */
void logarithmicDerivative (float* values, const float* derivative, int n)
{
    BlockOps::cpxinv (values, n, false);
    BlockOps::cpxmul (values, derivative, n);
}

/** Coefficients k c[k] of the digital group delay (v times the derivative in v), in double. */
std::unique_ptr<double[]> weightedByPower (const double* c, int order)
{
    const int count = std::max (order, 0) + 1;
    std::unique_ptr<double[]> weighted (new double[size_t (count)]);
    for (int k = 0; k < count; ++k)
        weighted[size_t (k)] = double (k) * c[k];
    return weighted;
}
} // namespace

//==============================================================================
void BlockOps::freqz (float* mag, float* phase, const float* f, int n, const double* a, int na,
                      const double* b, int nb)
{
    if (! holds (n >= 0) || n == 0)
        return;
    const Scratch points = complexScratch (n);
    digitalPoints (points.get(), f, n);
    const Scratch denominator = valuesAt (points.get(), n, a, na);
    const Scratch numerator = valuesAt (points.get(), n, b, nb);
    magnitudeAndPhase (mag, phase, denominator.get(), numerator.get(), n);
}

void BlockOps::freqs (float* mag, float* phase, float* f, int n, const float* a, int na,
                      const float* b, int nb)
{
    if (! holds (n >= 0) || n == 0)
        return;
    const Scratch points = complexScratch (n);
    analoguePoints (points.get(), f, n);
    const Scratch denominator = valuesAt (points.get(), n, a, na);
    const Scratch numerator = valuesAt (points.get(), n, b, nb);
    magnitudeAndPhase (mag, phase, denominator.get(), numerator.get(), n);
}

void BlockOps::gdelz (float* gd, const float* f, int n, const double* a, int na, const double* b, int nb)
{
    if (! holds (n >= 0) || n == 0)
        return;
    // tau = Re[(sum k b_k v^k) / B(v)] - Re[(sum k a_k v^k) / A(v)] with v = e^(-i 2 pi f).
    const auto aWeighted = weightedByPower (a, na);
    const auto bWeighted = weightedByPower (b, nb);

    const Scratch points = complexScratch (n);
    digitalPoints (points.get(), f, n);
    const Scratch aValues = valuesAt (points.get(), n, a, na);
    const Scratch bValues = valuesAt (points.get(), n, b, nb);
    const Scratch aDerivative = valuesAt (points.get(), n, aWeighted.get(), na);
    const Scratch bDerivative = valuesAt (points.get(), n, bWeighted.get(), nb);
    logarithmicDerivative (aValues.get(), aDerivative.get(), n);
    logarithmicDerivative (bValues.get(), bDerivative.get(), n);
    for (int k = 0; k < n; ++k)
        gd[k] = bValues[2 * size_t (k)] - aValues[2 * size_t (k)];
}

void BlockOps::gdels (float* gd, float* f, int n, const float* a, int na, const float* b, int nb)
{
    if (! holds (n >= 0) || n == 0)
        return;
    // tau = Re[A'(s)/A(s)] - Re[B'(s)/B(s)] with s = i 2 pi f; the derivatives keep the orders.
    const int aCount = std::max (na, 0) + 1, bCount = std::max (nb, 0) + 1;
    const std::unique_ptr<float[]> aPrime (new float[size_t (aCount)]);
    const std::unique_ptr<float[]> bPrime (new float[size_t (bCount)]);
    std::copy (a, a + aCount, aPrime.get());
    std::copy (b, b + bCount, bPrime.get());
    SpecialMath::diffpoly (aPrime.get(), aCount - 1);
    SpecialMath::diffpoly (bPrime.get(), bCount - 1);

    const Scratch points = complexScratch (n);
    analoguePoints (points.get(), f, n);
    const Scratch aValues = valuesAt (points.get(), n, a, na);
    const Scratch bValues = valuesAt (points.get(), n, b, nb);
    const Scratch aDerivative = valuesAt (points.get(), n, aPrime.get(), na);
    const Scratch bDerivative = valuesAt (points.get(), n, bPrime.get(), nb);
    logarithmicDerivative (aValues.get(), aDerivative.get(), n);
    logarithmicDerivative (bValues.get(), bDerivative.get(), n);
    for (int k = 0; k < n; ++k)
        gd[k] = aValues[2 * size_t (k)] - bValues[2 * size_t (k)];
}
} // namespace sigdsp
