/*
 * Checks SpecialMath's Chebyshev conversions, fit to sampled data, parabolic extremum, cubic fits
 * and Runge-Kutta step against hand-worked values and independent formulas. Polynomials are held
 * in ascending order, so degree n needs n + 1 slots; powerSeries evaluates them, and
 * chebyshevSeries supplies the reference from cosines. The conversions overwrite their argument,
 * so a test that needs the input again keeps a copy. No state passes from one test to another.
 */
#include "dsplib/sigdsp/SpecialMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace SpecialMathChebyshevTest
{
namespace
{

using sigdsp::SpecialMath;

namespace
{
using Doubles = std::vector<double>;

// Horner evaluation from the highest coefficient down. The decrement inside the condition lets the
// unsigned index reach 0 without wrapping, and an empty vector gives 0.
double powerSeries (const Doubles& co, double x)
{
    double value = 0.0;
    for (size_t k = co.size(); k-- > 0;)
        value = value * x + co[k];
    return value;
}

/** sum co[k] cos(k acos x): the Chebyshev series from its definition. */
long double chebyshevSeries (const Doubles& co, long double x)
{
    long double value = 0;
    // acos limits x to [-1, 1]; outside it the sum is NaN.
    for (size_t k = 0; k < co.size(); ++k)
        value += co[k] * std::cos ((long double) k * std::acos (x));
    return value;
}

// Right-hand side of y' = y. It ignores the parameters, so rk4 may be given a null pointer with
// it.
float identity (float y, float*, int)
{
    return y;
}

float logistic (float y, float* p, int)
{
    return p[0] * y * (1.0f - y);
}
} // namespace

//==============================================================================
TEST (SpecialMathChebyshev, PolynomialsAndConversionsWorkedExamples)
{
    // T3 = 4x^3 - 3x, lowest power first.
    Doubles t3 (4);
    SpecialMath::chebypoly (t3.data(), 3);
    EXPECT_EQ (t3, (Doubles { 0, -3, 0, 4 }));

    Doubles series { 0, 0, 1 };
    SpecialMath::chebytops (series.data(), 2);
    EXPECT_EQ (series, (Doubles { -1, 0, 2 }));

    // x^2 = (T0 + T2)/2, the inverse of the example above.
    Doubles square { 0, 0, 1 };
    SpecialMath::pstocheby (square.data(), 2);
    EXPECT_EQ (square, (Doubles { 0.5, 0, 0.5 }));

    Doubles one { 3 };
    SpecialMath::chebypoly (one.data(), 0);
    EXPECT_EQ (one, (Doubles { 1 }));
}

TEST (SpecialMathChebyshev, ConversionsMatchTheCosineDefinition)
{
    for (int n = 1; n <= 12; ++n)
    {
        Doubles tn (size_t (n) + 1);
        SpecialMath::chebypoly (tn.data(), n);
        for (double x : { -1.0, -0.73, -0.2, 0.0, 0.41, 0.9, 1.0 })
            EXPECT_NEAR (powerSeries (tn, x), std::cos (n * std::acos (x)), 1e-12) << "T" << n << " at " << x;
    }

    // Nine coefficients make degree 8. The copy is converted in place and later converted back, so
    // the original stays available for the round trip.
    const Doubles chebyshev { 0.3, -1.2, 0.7, 0.05, -0.4, 0.9, 0.0, -0.25, 0.6 };
    Doubles power = chebyshev;
    SpecialMath::chebytops (power.data(), 8);
    for (double x : { -0.95, -0.5, 0.1, 0.66, 1.0 })
        EXPECT_NEAR (powerSeries (power, x), (double) chebyshevSeries (chebyshev, x), 1e-12) << x;

    SpecialMath::pstocheby (power.data(), 8);
    for (size_t k = 0; k < chebyshev.size(); ++k)
        EXPECT_NEAR (power[k], chebyshev[k], 1e-12) << k;
}

TEST (SpecialMathChebyshev, ApproximationOfSampledData)
{
    // A cubic sampled densely: degree 3 reproduces it up to the linear interpolation between the
    // samples at the nodes.
    const Doubles cubic { 0.2, -0.5, 0.1, 0.8 };
    // Sample i lies at x = 2i/(m - 1) - 1, so i = 0, 1000 and 2000 fall on -1, 0 and 1.
    const int m = 2001;
    std::vector<float> y (static_cast<size_t> (m));
    for (int i = 0; i < m; ++i)
        y[size_t (i)] = float (powerSeries (cubic, 2.0 * i / (m - 1) - 1.0));
    Doubles co (6);
    const float error = SpecialMath::chebyapprox (co.data(), 5, y.data(), m);
    EXPECT_LT (error, 2e-6f);
    // Padding to six entries matches degree 5. By hand the Chebyshev form is 0.25, 0.1, 0.05, 0.2,
    // 0, 0, so the fit must also leave its two spare degrees near zero.
    Doubles expected = cubic;
    expected.resize (6, 0.0);
    SpecialMath::pstocheby (expected.data(), 5);
    for (size_t k = 0; k < 6; ++k)
        EXPECT_NEAR (co[k], expected[k], 2e-6) << k;

    // A low degree for a sine leaves a visible error; a sufficient one does not.
    for (int i = 0; i < m; ++i)
        y[size_t (i)] = float (std::sin (3.0 * (2.0 * i / (m - 1) - 1.0)));
    Doubles rough (2), fine (14);
    EXPECT_GT (SpecialMath::chebyapprox (rough.data(), 1, y.data(), m), 0.1f);
    EXPECT_LT (SpecialMath::chebyapprox (fine.data(), 13, y.data(), m), 1e-5f);

    const std::vector<float> zeros (8, 0.0f);
    // NaN fails every ordered comparison, so a caller cannot detect these two cases with an error
    // threshold.
    EXPECT_TRUE (std::isnan (SpecialMath::chebyapprox (co.data(), 3, zeros.data(), 8)));
    EXPECT_TRUE (std::isnan (SpecialMath::chebyapprox (co.data(), 3, zeros.data(), 0)));
    // One sample is no interval, but nothing is read beyond it.
    const float single = 2.0f;
    EXPECT_EQ (SpecialMath::chebyapprox (co.data(), 0, &single, 1), 0.0f);
    EXPECT_DOUBLE_EQ (co[0], 2.0);
}

TEST (SpecialMathChebyshev, ParabolicExtremum)
{
    struct Case
    {
        float p0, p1, p2, offset, value;
    };
    // The samples sit at -1, 0 and 1. For 0, 1, 1 the offset is (0 - 1)/(2(0 - 2 + 1)) = 0.5 and
    // the value 1 + 0.5/4 = 1.125. A straight line (1, 2, 3) has no extremum, and 4, 1, 0 would
    // put it a whole sample away; both return the middle sample.
    for (const auto& c : { Case { 1, 2, 1, 0, 2 }, Case { 0, 1, 1, 0.5f, 1.125f }, Case { 1, 2, 3, 0, 2 },
                           Case { 1, 0, 3, -0.25f, -0.125f }, Case { 5, 0, 0, 0.5f, -0.625f },
                           Case { 4, 1, 0, 0, 1 } })
    {
        const auto extremum = SpecialMath::paraext (c.p0, c.p1, c.p2);
        EXPECT_FLOAT_EQ (extremum.re, c.offset) << c.p0 << " " << c.p1 << " " << c.p2;
        EXPECT_FLOAT_EQ (extremum.im, c.value) << c.p0 << " " << c.p1 << " " << c.p2;
    }
}

TEST (SpecialMathChebyshev, CubicFits)
{
    float catmullRom[4];
    const float line[4] = { 0, 1, 2, 3 };
    SpecialMath::fitcubic (catmullRom, line);
    // The segment runs between the two middle points, so the line becomes 1 + t with t counted
    // from the second point.
    EXPECT_EQ (std::vector<float> (catmullRom, catmullRom + 4), (std::vector<float> { 1, 1, 0, 0 }));

    // Hermite data taken from a cubic give back that cubic.
    const Doubles cubic { 0.5, -1.0, 0.25, 0.125 };
    auto slope = [&cubic] (double x) { return cubic[1] + 2 * cubic[2] * x + 3 * cubic[3] * x * x; };
    Doubles co (4);
    SpecialMath::fitcubic (co.data(), -1.0f, float (powerSeries (cubic, -1)), float (slope (-1)), 2.0f,
                           float (powerSeries (cubic, 2)), float (slope (2)));
    for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR (co[k], cubic[k], 1e-6) << k;
    // Both ends share x = 1, so no slope can be honoured: the result is the constant mean (3 +
    // 5)/2 = 4.
    SpecialMath::fitcubic (co.data(), 1.0f, 3.0f, 7.0f, 1.0f, 5.0f, -2.0f);
    EXPECT_EQ (co, (Doubles { 4, 0, 0, 0 }));

    // Four points of a parabola, equally spaced: the chord slopes are exact there.
    const float x[4] = { 0, 1, 2, 3 }, y[4] = { 0, 1, 4, 9 };
    SpecialMath::fitcubic (co.data(), x, y);
    EXPECT_NEAR (powerSeries (co, 1.5), 2.25, 1e-6);
    EXPECT_NEAR (co[3], 0.0, 1e-6);
    // The middle abscissas coincide, leaving the mean of their values, (1 + 4)/2 = 2.5.
    const float repeated[4] = { 0, 1, 1, 3 };
    SpecialMath::fitcubic (co.data(), repeated, y);
    EXPECT_EQ (co, (Doubles { 2.5, 0, 0, 0 }));
}

TEST (SpecialMathChebyshev, RungeKuttaStep)
{
    // rk4 returns the increment, not the new value: 0.1 + 0.1^2/2 + 0.1^3/6 + 0.1^4/24.
    EXPECT_FLOAT_EQ (SpecialMath::rk4 (identity, nullptr, 0, 1.0f, 0.1f), 0.10517083f);

    // Logistic growth integrated in steps against its closed form.
    float rate = 2.0f;
    float y = 0.1f;
    for (int step = 0; step < 20; ++step)
        y += SpecialMath::rk4 (logistic, &rate, 1, y, 0.05f);
    // Twenty steps of 0.05 reach t = 1. The 9 is 1/0.1 - 1 from the start value and the exponent
    // is rate times t, giving about 0.451.
    const double exact = 1.0 / (1.0 + 9.0 * std::exp (-2.0));
    EXPECT_NEAR (y, exact, 1e-5);
}

} // namespace
} // namespace SpecialMathChebyshevTest
