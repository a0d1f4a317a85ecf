/*
 * Checks the special functions of SpecialMath against references computed in long double: C
 * library functions where they exist, and closed forms or a Newton solve where they do not. The
 * first test pins exact values, symmetries and results at or beyond the edge of each domain. The
 * others sweep dense grids that also include each listed boundary and the doubles beside it, where
 * a wrongly joined segment would show. The sweeps stop at the first failing point through ASSERT
 * macros and print the argument. Tolerances are relative where the result keeps its scale and
 * absolute near zeros.
 */
#include "dsplib/sigdsp/SpecialMath.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <math.h>
#include <vector>

namespace SpecialMathFunctionsTest
{
namespace
{

using sigdsp::SpecialMath;
using sigdsp::reference::pi;
using sigdsp::reference::Real;

// Ground truth: the C library's long double functions (erfl, erfcl, lgammal and the Bessel
// functions j0l, j1l, jnl carry 64-bit mantissas, far beyond double) and closed forms of the
// incomplete gamma and beta functions.
namespace
{
/** Each boundary of a piecewise approximation, the doubles on either side of it, and a dense grid
    over [from, to). */
std::vector<double> gridWithBoundaries (std::vector<double> boundaries, double from, double to, int count)
{
    // The boundaries are added as given, even when they lie outside [from, to), and the result is
    // not sorted.
    std::vector<double> points;
    for (double b : boundaries)
        for (double x : { std::nextafter (b, -HUGE_VAL), b, std::nextafter (b, HUGE_VAL) })
            points.push_back (x);
    // The offset 0.37 keeps the grid off both ends and off round values: from 0 to 7.5 with 30000
    // points, the first is 7.5 * 0.37 / 30000 = 9.25e-5.
    for (int i = 0; i < count; ++i)
        points.push_back (from + (to - from) * (i + 0.37) / count);
    return points;
}

/** Where y = h - 4.5/(h + 0.5) takes the value y: the segment boundaries of the middle log-gamma
    range. */
double logGammaMiddleBoundary (double y)
{
    // Multiplying out gives h^2 + (0.5 - y) h - (4.5 + 0.5 y) = 0, and this is its positive root.
    // For y = 0 it is (-0.5 + sqrt 18.25) / 2 = 1.886, and 4.5 / 2.386 is 1.886 again.
    return ((y - 0.5) + std::sqrt ((0.5 - y) * (0.5 - y) + 4 * (4.5 + 0.5 * y))) / 2;
}

/** Phi^-1(p) by Newton's method on Phi(z) = erfc(-z/sqrt 2)/2 in long double. */
Real inverseNormal (Real p)
{
    // Needs 0 < p < 1. At 0 or 1 there is no finite solution to converge to.
    Real z = 0;
    for (int i = 0; i < 200; ++i)
    {
        const Real phi = std::erfc (-z / std::sqrt (Real (2))) / 2;
        const Real density = std::exp (-z * z / 2) / std::sqrt (2 * pi);
        const Real step = (phi - p) / density;
        // A move is capped at 1. For p = 1e-30 the first raw step from z = 0 is 0.5 / 0.399 =
        // 1.25, which is cut to 1.
        z -= std::max (Real (-1), std::min (Real (1), step));
        // The test uses the uncapped step, relative to |z| once that exceeds 1. The limit of 200
        // rounds ends the loop if rounding keeps the step above the threshold.
        if (std::fabs (step) < 1e-18L * std::max (Real (1), std::fabs (z)))
            break;
    }
    return z;
}
} // namespace

//==============================================================================
TEST (SpecialMathFunctions, WorkedExamples)
{
    EXPECT_EQ (SpecialMath::erf (0.0), 0.0);
    // 1 - erf(7) is about 4e-23, far less than half a unit in the last place of 1.0, so exactly 1
    // is the correctly rounded result.
    EXPECT_EQ (SpecialMath::erf (7.0), 1.0);
    EXPECT_EQ (SpecialMath::erf (-7.0), -1.0);
    EXPECT_TRUE (std::isnan (SpecialMath::erf (std::nan (""))));
    EXPECT_NEAR (SpecialMath::gammaln (1.0), 0.0, 2e-15);
    EXPECT_NEAR (SpecialMath::gammaln (2.0), 0.0, 2e-15);
    // A negative argument is taken by its magnitude, without the reflection formula: both sides
    // are 1.201, whereas ln|Gamma(-3.5)| is -1.309.
    EXPECT_EQ (SpecialMath::gammaln (-3.5), SpecialMath::gammaln (3.5));
    EXPECT_EQ (SpecialMath::gammaln (0.0), HUGE_VAL);
    EXPECT_FLOAT_EQ (SpecialMath::gammalnf (0.5f), float (std::log (std::sqrt (M_PI))));

    EXPECT_EQ (SpecialMath::probit (0.5f), 0.0f);
    // At 0 and 1, and also outside that range, the result is the largest finite float with the
    // matching sign, not an infinity or NaN.
    EXPECT_EQ (SpecialMath::probit (0.0f), -FLT_MAX);
    EXPECT_EQ (SpecialMath::probit (1.0f), FLT_MAX);
    EXPECT_EQ (SpecialMath::probit (-3.0f), -FLT_MAX);

    // -1 is the error result for a parameter outside the domain, here a = 0 and below a negative
    // beta parameter. It cannot be confused with a probability.
    EXPECT_EQ (SpecialMath::rgamma (0.0f, 1.0f), -1.0f);
    EXPECT_EQ (SpecialMath::rgamma (2.0f, 0.0f), 0.0f);
    EXPECT_EQ (SpecialMath::rbeta (0.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_EQ (SpecialMath::rbeta (1.0f, 2.0f, 3.0f), 1.0f);
    EXPECT_EQ (SpecialMath::rbeta (0.3f, -1.0f, 3.0f), -1.0f);
    for (const float a : { 0.1f, 0.5f, 1.0f, 7.0f, 150.0f })
        EXPECT_FLOAT_EQ (SpecialMath::rbeta (0.5f, a, a), 0.5f) << a;

    EXPECT_EQ (SpecialMath::bessj (1e-40f, 5), 0.0f);
    // J_-n = (-1)^n J_n, so an odd order changes sign and an even one does not.
    EXPECT_EQ (SpecialMath::bessj (2.5f, -3), -SpecialMath::bessj (2.5f, 3));
    EXPECT_EQ (SpecialMath::bessj (2.5f, -4), SpecialMath::bessj (2.5f, 4));
    for (const float x : { 20.0f, -20.0f, -5.0f })
        EXPECT_NEAR (SpecialMath::bessj (x, 2), double (jnl (2, x)), 1e-7) << x;

    // Evaluating ln(x + sqrt(x^2 + 1)) directly at -1e10 would give ln 0, because x^2 + 1 rounds
    // to x^2. Large negative arguments therefore check that the odd symmetry is used.
    EXPECT_DOUBLE_EQ (SpecialMath::asinh (-1e10), -std::asinh (1e10));
    EXPECT_FLOAT_EQ (SpecialMath::asinhf (-1e4f), -std::asinh (1e4f));
    EXPECT_FLOAT_EQ (SpecialMath::acoshf (1.5f), std::acosh (1.5f));
    EXPECT_TRUE (std::isnan (SpecialMath::acosh (0.5)));
    EXPECT_DOUBLE_EQ (SpecialMath::atanh (0.25), std::atanh (0.25));
    EXPECT_EQ (SpecialMath::atanhf (1.0f), HUGE_VALF);
}

TEST (SpecialMathFunctions, ErrorFunctionsMeetTheirAccuracyOnEverySegment)
{
    const auto points = gridWithBoundaries ({ 1e-300, 1e-8, 1.0, std::sqrt (2.0), std::sqrt (3.0), 2.0, 2.2, 3.0, 4.0, 5.0, 6.0, 6.9 },
                                            0.0, 7.5, 30000);
    for (double x : points)
        for (double signedX : { x, -x })
        {
            const Real expected = std::erf (Real (signedX));
            const double actual = SpecialMath::erf (signedX);
            if (expected != 0)
            {
                // Rounding to double alone can cost 1.1e-16 relative, so 3e-16 leaves little room
                // for the approximation itself.
                ASSERT_LE (std::fabs ((Real (actual) - expected) / expected), 3e-16L) << "erf " << signedX;
            }
            ASSERT_EQ (SpecialMath::erf (-signedX), -actual);
            // The float version must equal the double version rounded once at the end, bit for
            // bit.
            ASSERT_EQ (SpecialMath::erff (float (signedX)), float (SpecialMath::erf (double (float (signedX)))));
        }

    // erfc: relative 1e-13 wherever the result is a normal double (up to x of about 26.5).
    for (double x : gridWithBoundaries ({ 0.0, 1.0, 5.0, 10.0, 26.0 }, -6.0, 26.5, 30000))
    {
        const Real expected = std::erfc (Real (x));
        ASSERT_LE (std::fabs ((Real (SpecialMath::erfc (x)) - expected) / expected), 1e-13L) << "erfc " << x;
        // The bound is absolute because erfc(-x) tends to 2 for large x, where neighbouring
        // doubles are themselves 2.2e-16 or more apart.
        ASSERT_NEAR (SpecialMath::erfc (-x), 2.0 - SpecialMath::erfc (x), 4e-16) << x;
        ASSERT_EQ (SpecialMath::erfcf (float (x)), float (SpecialMath::erfc (double (float (x)))));
    }
}

TEST (SpecialMathFunctions, LogGammaMeetsItsAccuracyOnEverySegment)
{
    std::vector<double> boundaries { 1e-10, 0.25, 0.5, 1.0, 2.0, 3.5, 4.0, 5.0, 6.0, 7.0, 8.0, 100.0 };
    // These six values of y put the boundaries between h = 0.712 (y = -3) and h = 3.212 (y = 2).
    for (int y = -3; y <= 2; ++y)
        boundaries.push_back (logGammaMiddleBoundary (y));
    for (double x : gridWithBoundaries (boundaries, 1e-6, 40.0, 40000))
    {
        const Real expected = std::lgamma (Real (x));
        // ln Gamma is zero at 1 and 2, so the bound is absolute while |expected| is below 1 and
        // relative above. At x = 40 the value is 106.6, which allows 2.1e-13.
        ASSERT_LE (std::fabs (Real (SpecialMath::gammaln (x)) - expected), 2e-15L * std::max (Real (1), std::fabs (expected)))
            << "gammaln " << x;
        ASSERT_EQ (SpecialMath::gammaln (-x), SpecialMath::gammaln (x));
    }
    for (double x : { 1e3, 1e6, 1e12, 1e100 })
    {
        const Real expected = std::lgamma (Real (x));
        EXPECT_LE (std::fabs (Real (SpecialMath::gammaln (x)) - expected), 2e-15L * std::fabs (expected)) << x;
    }

    // The single-precision method: about 5e-8 relative plus the rounding of the float result
    // (absolute near the zeros of ln Gamma at 1 and 2).
    for (double x : gridWithBoundaries ({ 1.0, 2.0, 3.0, 4.0, 5.0, 6.0 }, 1e-3, 60.0, 20000))
    {
        // The reference is taken at the rounded argument, so the error of converting x to float is
        // not charged to the method.
        const float xf = float (x);
        const Real expected = std::lgamma (Real (xf));
        ASSERT_LE (std::fabs (Real (SpecialMath::gammalnf (xf)) - expected), 1e-7L * std::max (Real (1), std::fabs (expected)))
            << "gammalnf " << xf;
    }
}

TEST (SpecialMathFunctions, ProbitInvertsTheNormalDistribution)
{
    std::vector<double> points = gridWithBoundaries ({ 0.02425, 0.97575 }, 1e-6, 1.0 - 1e-6, 4000);
    for (double tiny : { 1e-30, 1e-20, 1e-10, 1e-7 })
        points.push_back (tiny);
    for (double p : points)
    {
        const float pf = float (p);
        // A double within about 3e-8 of 1 would round to 1.0f, where the reference has no finite
        // value.
        if (! (pf > 0.0f && pf < 1.0f))
            continue;
        // Using pf instead of p matters near 1: at 0.999999 the density is about 5e-6, so a
        // rounding of 3e-8 in the argument moves the quantile by 0.006.
        const Real expected = inverseNormal (Real (pf));
        // The rational approximation is good to 1.2e-9 relative; the result is then a float.
        ASSERT_NEAR (SpecialMath::probit (pf), double (expected), 1.2e-7 * std::fabs (double (expected)) + 1e-12) << pf;
    }
}

TEST (SpecialMathFunctions, IncompleteGammaAndBetaAgainstClosedForms)
{
    // P(a, x) for a = 1/2, 1, 3/2 and the integers: erf and finite sums of the Poisson terms.
    auto closedGamma = [] (Real a, Real x) -> Real {
        if (a == 0.5L)
            return std::erf (std::sqrt (x));
        // Follows from P(a + 1, x) = P(a, x) - x^a e^-x / Gamma(a + 1) at a = 1/2, with Gamma(3/2)
        // = sqrt(pi) / 2.
        if (a == 1.5L)
            return std::erf (std::sqrt (x)) - 2 * std::sqrt (x / pi) * std::exp (-x);
        Real term = 1, sum = 1;
        // Sums x^k / k! for k below a, so a = 3 gives 1 + x + x^2/2. Only integer values of a may
        // reach this loop.
        for (int k = 1; k < int (a); ++k)
        {
            term *= x / k;
            sum += term;
        }
        return 1 - std::exp (-x) * sum;
    };
    for (const float a : { 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, 7.0f, 30.0f })
        for (int i = 1; i <= 400; ++i)
        {
            // x runs from 0.025 to 10 for a up to 7, and from 0.0625 to 25 for a = 30, where the
            // function rises later.
            const float x = 0.125f * float (i) * (a > 7 ? 0.5f : 0.2f);
            const Real expected = closedGamma (a, x);
            ASSERT_NEAR (SpecialMath::rgamma (a, x), double (expected), 2e-7 + 2e-7 * double (expected)) << a << " " << x;
        }

    // I_x(a, b) for integer parameters: a binomial tail; for a = b = 1/2: (2/pi) asin(sqrt x).
    auto binomialTail = [] (int a, int b, Real x) {
        // I_x(a, b) is the chance of at least a successes in n = a + b - 1 trials. For a = 2, b =
        // 3, x = 1/2 that is (6 + 4 + 1) / 16 = 0.6875.
        const int n = a + b - 1;
        Real sum = 0;
        for (int j = a; j <= n; ++j)
        {
            // After step k this holds the binomial coefficient of n over k + 1, so each division
            // comes out even.
            Real coefficient = 1;
            for (int k = 0; k < j; ++k)
                coefficient = coefficient * Real (n - k) / Real (k + 1);
            sum += coefficient * std::pow (x, Real (j)) * std::pow (1 - x, Real (n - j));
        }
        return sum;
    };
    const std::pair<int, int> parameters[] = { { 1, 1 }, { 1, 5 }, { 5, 1 }, { 2, 3 }, { 7, 4 }, { 20, 30 } };
    for (const auto& [a, b] : parameters)
        for (int i = 1; i < 200; ++i)
        {
            const float x = float (i) / 200.0f;
            const Real expected = binomialTail (a, b, x);
            ASSERT_NEAR (SpecialMath::rbeta (x, float (a), float (b)), double (expected), 2e-7 + 2e-7 * double (expected))
                << a << "," << b << " at " << x;
            const Real arcsine = 2 / pi * std::asin (std::sqrt (Real (x)));
            ASSERT_NEAR (SpecialMath::rbeta (x, 0.5f, 0.5f), double (arcsine), 3e-7) << x;
        }
}

TEST (SpecialMathFunctions, BesselFunctionsMeetTheirAccuracyOnEverySegment)
{
    std::vector<double> boundaries { 1e-10, 0.5, 1.0, 8.5, 9.0, 10.0, 11.0, 12.0, 12.5 };
    for (int k = 1; k <= 4; ++k)
        boundaries.push_back (4.0 * std::sqrt (double (k))); // t = x^2/16 = k
    for (int k = 1; k <= 3; ++k)
        boundaries.push_back (24.0 / std::sqrt (double (k))); // y = (24/h)^2 = k
    for (double x : gridWithBoundaries (boundaries, 0.0, 60.0, 60000))
        for (double signedX : { x, -x })
        {
            const long double j0 = j0l (static_cast<long double> (signedX));
            const long double j1 = j1l (static_cast<long double> (signedX));
            // J0 and J1 cross zero again and again, so the bound is absolute; a relative one would
            // blow up beside each zero.
            ASSERT_LE (std::fabs (Real (SpecialMath::dbesj0 (signedX)) - j0), 2e-15L) << "J0 " << signedX;
            ASSERT_LE (std::fabs (Real (SpecialMath::dbesj1 (signedX)) - j1), 2e-15L) << "J1 " << signedX;
        }
    // Far out, the argument itself carries a rounding of its own magnitude into the phase.
    for (double x : { 1e3, 12345.678, 1e6 })
    {
        EXPECT_NEAR (SpecialMath::dbesj0 (x), double (j0l (static_cast<long double> (x))), 2e-15 + 1e-16 * x) << x;
        EXPECT_NEAR (SpecialMath::dbesj1 (x), double (j1l (static_cast<long double> (x))), 2e-15 + 1e-16 * x) << x;
    }
    EXPECT_TRUE (std::isnan (SpecialMath::dbesj0 (std::nan (""))));

    // Integer orders: upward recurrence beyond the order, Miller's downward one below it.
    for (const int n : { 2, 3, 5, 10, 29, 30, 31, 60, -7 })
        for (int i = 0; i < 600; ++i)
        {
            const float x = -40.0f + 0.1337f * float (i);
            const Real expected = jnl (n, static_cast<long double> (x));
            const float actual = SpecialMath::bessj (x, n);
            // The fixed 1e-7 governs where |x| is far below the order and the true value is tiny.
            ASSERT_NEAR (actual, double (expected), 1e-7 + 2e-7 * std::fabs (double (expected))) << "J" << n << " at " << x;
        }
}

} // namespace
} // namespace SpecialMathFunctionsTest
