/*
 * Checks the polynomial routines of SpecialMath and its bisection root finder. Polynomials are
 * arrays with the coefficient of x^k at index k, passed with their degree rather than their
 * length, and roots are interleaved real and imaginary parts. Small examples fix the exact results
 * of the arithmetic, which works in place, so the first array needs room for the result. Products
 * and compositions are then compared by evaluation at sample points. For root finding, polynomials
 * are built from known roots, solved in several precisions, matched as sorted sets and multiplied
 * back into coefficients.
 */
#include "dsplib/sigdsp/SpecialMath.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace SpecialMathPolynomialsTest
{
namespace
{

using sigdsp::SpecialMath;
using sigdsp::reference::randomValues;
using sigdsp::reference::Real;

namespace
{
using Root = std::complex<double>;

/** Coefficients (ascending) of lead * prod (x - r_k), built in long double. */
std::vector<double> fromRoots (const std::vector<Root>& roots, double lead = 1.0)
{
    std::vector<std::complex<Real>> c { std::complex<Real> (lead) };
    for (const Root& r : roots)
    {
        // Multiplying by (x - r) shifts each coefficient up one place and subtracts r times it in
        // its own place. Roots 1 and 2 give {1}, then {-1, 1}, then {2, -3, 1}.
        std::vector<std::complex<Real>> next (c.size() + 1, 0);
        for (std::size_t j = 0; j < c.size(); ++j)
        {
            next[j + 1] += c[j];
            next[j] -= c[j] * std::complex<Real> (r.real(), r.imag());
        }
        c = next;
    }
    // Dropping the imaginary parts is valid only if every complex root comes with its conjugate,
    // as in the cases below.
    std::vector<double> real (c.size());
    for (std::size_t j = 0; j < c.size(); ++j)
        real[j] = double (c[j].real());
    return real;
}

template <typename T>
std::vector<Root> toRoots (const std::vector<T>& interleaved, int count)
{
    std::vector<Root> roots;
    // Reads only the first count pairs, so the array may be longer, as it is when zero top
    // coefficients lower the degree.
    for (int k = 0; k < count; ++k)
        roots.emplace_back (double (interleaved[std::size_t (2 * k)]), double (interleaved[std::size_t (2 * k + 1)]));
    return roots;
}

/** Root sets compared after sorting by real, then imaginary part. */
void expectSameRoots (std::vector<Root> actual, std::vector<Root> expected, double tolerance, const char* what)
{
    // A failed ASSERT leaves this helper, so the loop below cannot index past the shorter set.
    ASSERT_EQ (actual.size(), expected.size()) << what;
    auto order = [] (const Root& a, const Root& b) {
        // Real parts within 1e-3 count as equal, so rounding cannot swap a conjugate pair: 0.3 +
        // 0.4i and 0.3000001 - 0.4i are still ordered by imaginary part. In a new case, distinct
        // real parts must lie well over 1e-3 apart, or the order is not consistent enough for
        // std::sort.
        return std::fabs (a.real() - b.real()) > 1e-3 ? a.real() < b.real() : a.imag() < b.imag();
    };
    std::sort (actual.begin(), actual.end(), order);
    std::sort (expected.begin(), expected.end(), order);
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_LE (std::abs (actual[k] - expected[k]), tolerance * std::max (1.0, std::abs (expected[k])))
            << what << ": root " << k << " is " << actual[k] << ", expected " << expected[k];
}

// These match the callback form froot expects: the argument, a parameter array and an int that
// they ignore. The first two have their zero at p[0].
float rising (float x, float* p, int) { return x - p[0]; }
float falling (float x, float* p, int) { return p[0] - x; }
float cubic (float x, float*, int) { return x * x * x - 2.0f; }
float positive (float x, float*, int) { return x * x + 1.0f; }
} // namespace

//==============================================================================
TEST (SpecialMathPolynomials, ArithmeticWorkedExamples)
{
    std::vector<float> a { 1, 2, 0 };
    const std::vector<float> b { 3, 4, 5 };
    // The sum has the higher of the two degrees, so a carries a spare third slot although its own
    // degree is 1.
    SpecialMath::addpoly (a.data(), 1, b.data(), 2);
    EXPECT_EQ (a, (std::vector<float> { 4, 6, 5 }));
    a = { 1, 2, 0 };
    SpecialMath::subpoly (a.data(), 1, b.data(), 2);
    EXPECT_EQ (a, (std::vector<float> { -2, -2, -5 }));
    std::vector<double> longer { 1, 2, 3, 4 };
    const std::vector<double> shorter { 1, 1 };
    // With a shorter second operand, the coefficients above its degree stay as they were.
    SpecialMath::addpoly (longer.data(), 3, shorter.data(), 1);
    EXPECT_EQ (longer, (std::vector<double> { 2, 3, 3, 4 }));
    SpecialMath::subpoly (longer.data(), 3, longer.data(), 3); // b may be a itself
    EXPECT_EQ (longer, std::vector<double> (4, 0.0));

    std::vector<float> product { 1, 1, 0 };
    const std::vector<float> factor { -1, 1 };
    // (1 + x)(-1 + x) = -1 + x^2. Degrees add, so the first array needs 1 + 1 + 1 = 3 slots.
    SpecialMath::pmulpoly (product.data(), 1, factor.data(), 1);
    EXPECT_EQ (product, (std::vector<float> { -1, 0, 1 }));

    std::vector<double> square { 0, 0, 1 };
    const std::vector<double> shift { 1, 1 };
    // Substitutes the second polynomial into the first: x^2 at x + 1 becomes 1 + 2x + x^2.
    SpecialMath::sspoly (square.data(), 2, shift.data(), 1);
    EXPECT_EQ (square, (std::vector<double> { 1, 2, 1 }));

    std::vector<float> d { 5, 3, 2 };
    // The derivative 3 + 4x is one degree lower, and the freed top slot is set to 0.
    SpecialMath::diffpoly (d.data(), 2);
    EXPECT_EQ (d, (std::vector<float> { 3, 4, 0 }));
    // The degree passed is that of the integral. The constant term comes back as 0, so the 5 lost
    // by differentiating is not restored.
    SpecialMath::integratepoly (d.data(), 2);
    EXPECT_EQ (d, (std::vector<float> { 0, 3, 2 }));

    std::vector<double> scaled { 1, 1, 1, 1 };
    // Multiplies coefficient k by 2^k, which is the substitution of 2x for x, while mulpoly below
    // applies one factor to all of them.
    SpecialMath::scalepoly (scaled.data(), 2.0, 3);
    EXPECT_EQ (scaled, (std::vector<double> { 1, 2, 4, 8 }));
    SpecialMath::mulpoly (scaled.data(), -0.5, 3);
    EXPECT_EQ (scaled, (std::vector<double> { -0.5, -1, -2, -4 }));
    SpecialMath::revpoly (scaled.data(), 3);
    EXPECT_EQ (scaled, (std::vector<double> { -4, -2, -1, -0.5 }));
}

TEST (SpecialMathPolynomials, ProductAndCompositionAgreeWithEvaluation)
{
    const auto p = randomValues<double> (6, 1), q = randomValues<double> (4, 2);
    std::vector<double> product (p);
    // Degree 5 times degree 3 gives degree 8, hence 9 coefficients; the composition has degree 15,
    // hence 16. Both are resized first because the results are written in place.
    product.resize (9);
    SpecialMath::pmulpoly (product.data(), 5, q.data(), 3);
    std::vector<double> composed (p);
    composed.resize (16);
    SpecialMath::sspoly (composed.data(), 5, q.data(), 3);

    auto at = [] (const std::vector<double>& c, std::size_t count, Real x) {
        Real v = 0;
        // Horner's rule from the top coefficient down. Testing k before decrementing it lets the
        // unsigned index reach 0 without wrapping inside the body.
        for (std::size_t k = count; k-- > 0;)
            v = v * x + Real (c[k]);
        return v;
    };
    for (const Real x : { -1.5L, -0.3L, 0.0L, 0.7L, 1.2L })
    {
        EXPECT_NEAR (double (at (product, 9, x)), double (at (p, 6, x) * at (q, 4, x)), 1e-13) << double (x);
        // The bound is looser than for the product because an error in the top coefficient is
        // multiplied by up to 1.5^15 = 438, against 1.5^8 = 26 there.
        EXPECT_NEAR (double (at (composed, 16, x)), double (at (p, 6, at (q, 4, x))), 1e-12) << double (x);
    }
}

TEST (SpecialMathPolynomials, FindRootWorkedExamples)
{
    std::vector<double> cubic { 0, -1, 0, 1 }, r (6, 99.0);
    ASSERT_EQ (SpecialMath::findroot (cubic.data(), r.data(), 3), 3);
    EXPECT_EQ (r[0], 0.0); // the zero root first
    EXPECT_EQ (r[1], 0.0);
    expectSameRoots (toRoots (r, 3), { 0.0, 1.0, -1.0 }, 1e-12, "x^3 - x");

    std::vector<float> quadratic { 1, 0, 1 }, rq (4);
    ASSERT_EQ (SpecialMath::findroot (quadratic.data(), rq.data(), 2), 2);
    // The order is part of the expectation here: -i comes before +i.
    EXPECT_EQ (rq[0], 0.0f);
    EXPECT_EQ (rq[1], -1.0f);
    EXPECT_EQ (rq[2], 0.0f);
    EXPECT_EQ (rq[3], 1.0f);

    // A polynomial that is really constant has no roots, so the count is 0 and the 99.0 markers
    // must survive.
    std::vector<double> constant { 2, 0, 0 }, untouched (4, 99.0);
    EXPECT_EQ (SpecialMath::findroot (constant.data(), untouched.data(), 2), 0);
    EXPECT_EQ (untouched, std::vector<double> (4, 99.0));

    // Zero top coefficients lower the degree.
    std::vector<double> padded { -6, 11, -6, 1, 0, 0 }, rp (10);
    // Three roots are reported for a stated degree of 5, since (x - 1)(x - 2)(x - 3) is all that
    // remains.
    ASSERT_EQ (SpecialMath::findroot (padded.data(), rp.data(), 5), 3);
    expectSameRoots (toRoots (rp, 3), { 1.0, 2.0, 3.0 }, 1e-10, "padded cubic");

    double ra[3], rb[3];
    const float pair[] = { 1, 0, 2, 0 };
    // Expands (x - 1)(x - 2) = 2 - 3x + x^2, with the real and imaginary parts of the n + 1
    // coefficients in separate arrays.
    SpecialMath::roottops (ra, rb, pair, 2);
    EXPECT_EQ (std::vector<double> (ra, ra + 3), (std::vector<double> { 2, -3, 1 }));
    EXPECT_EQ (std::vector<double> (rb, rb + 3), (std::vector<double> { 0, 0, 0 }));
}

TEST (SpecialMathPolynomials, RootsOfConstructedPolynomials)
{
    const std::vector<std::vector<Root>> cases {
        { { 0.5, 0 }, { -1.25, 0 }, { 2, 0 } },
        { { 0.3, 0.4 }, { 0.3, -0.4 }, { -0.7, 0 }, { 1.1, 0 } },
        { { -0.2, 1.3 }, { -0.2, -1.3 }, { 0.9, 0.25 }, { 0.9, -0.25 }, { -1.5, 0 } },
        { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 }, { 6, 0 } },
        { { 0, 1 }, { 0, -1 }, { 2, 0 } }, // a purely imaginary pair
        { { 0.95, 0.1 }, { 0.95, -0.1 }, { 0.8, 0.5 }, { 0.8, -0.5 }, { -0.6, 0.6 }, { -0.6, -0.6 }, { 0.1, 0 } },
        { { 0, 0 }, { 0, 0 }, { -3, 0 }, { 0.5, 2 }, { 0.5, -2 } }, // two zero roots
    };
    for (std::size_t c = 0; c < cases.size(); ++c)
    {
        // The leading factor 2.5 makes the input non-monic, which must not affect the roots.
        const auto coefficients = fromRoots (cases[c], 2.5);
        const int n = int (coefficients.size()) - 1;

        std::vector<float> rf (2 * std::size_t (n));
        ASSERT_EQ (SpecialMath::roots (coefficients.data(), rf.data(), n), n) << "case " << c;
        expectSameRoots (toRoots (rf, n), cases[c], 1e-6, "double coefficients");

        // findroot gets its own copy, so the coefficients stay intact for the calls that follow.
        std::vector<double> work (coefficients), rd (2 * std::size_t (n));
        ASSERT_EQ (SpecialMath::findroot (work.data(), rd.data(), n), n) << "case " << c;
        expectSameRoots (toRoots (rd, n), cases[c], 1e-9, "double findroot");

        // Rounding the coefficients to float can already move the true roots, hence the much wider
        // bound of 3e-3 below.
        const std::vector<float> single (coefficients.begin(), coefficients.end());
        const auto keep = single;
        ASSERT_EQ (SpecialMath::roots (single.data(), rf.data(), n), n) << "case " << c;
        EXPECT_EQ (single, keep); // roots works on a copy
        expectSameRoots (toRoots (rf, n), cases[c], 3e-3, "float coefficients");

        // Back to coefficients: prod (x - z_k) is the monic polynomial.
        std::vector<float> found (2 * std::size_t (n));
        // Solved again from the double coefficients because rf now holds the roots of the
        // single-precision run.
        SpecialMath::roots (coefficients.data(), found.data(), n);
        std::vector<double> re (std::size_t (n) + 1), im (std::size_t (n) + 1);
        SpecialMath::roottops (re.data(), im.data(), found.data(), n);
        for (int k = 0; k <= n; ++k)
        {
            // Dividing by 2.5 makes the reference monic. The bound is strict for the roots 1 to 6:
            // the constant term is 720, and one float step of 4.8e-7 in the root 6 would shift it
            // by 120 * 4.8e-7 = 5.7e-5.
            EXPECT_NEAR (re[std::size_t (k)], coefficients[std::size_t (k)] / 2.5, 1e-5) << "case " << c << " k " << k;
            // Conjugate pairs must cancel, so only rounding may remain in the imaginary parts.
            EXPECT_NEAR (im[std::size_t (k)], 0.0, 1e-5) << "case " << c << " k " << k;
        }
    }
}

TEST (SpecialMathPolynomials, BisectionFindsTheZeroWhicheverWayTheFunctionRuns)
{
    float p[] = { 0.3f };
    EXPECT_NEAR (SpecialMath::froot (rising, p, 1, 0.0f, 1.0f, 1e-6f), 0.3f, 1e-6f);
    // The ends may be given in either order.
    EXPECT_NEAR (SpecialMath::froot (rising, p, 1, 1.0f, 0.0f, 1e-6f), 0.3f, 1e-6f);
    // A falling function is oriented by its signs at the ends, not returned as the midpoint.
    EXPECT_NEAR (SpecialMath::froot (falling, p, 1, 0.0f, 1.0f, 1e-6f), 0.3f, 1e-6f);
    EXPECT_NEAR (SpecialMath::froot (falling, p, 1, 1.0f, 0.0f, 1e-6f), 0.3f, 1e-6f);
    // The true zero is about 1.26, well off the centre of the interval. The null parameter array
    // is fine because cubic never reads it.
    EXPECT_NEAR (SpecialMath::froot (cubic, nullptr, 0, -4.0f, 4.0f, 1e-5f), std::cbrt (2.0f), 1e-5f);

    // A tolerance of 0 stops when float can no longer split the bracket.
    EXPECT_NEAR (SpecialMath::froot (rising, p, 1, 0.0f, 1.0f, 0.0f), 0.3f, 1e-7f);
    // An end that is a zero is returned as it is; no sign change gives NaN.
    float zero[] = { 1.0f };
    EXPECT_EQ (SpecialMath::froot (rising, zero, 1, 0.0f, 1.0f, 1e-3f), 1.0f);
    // x^2 + 1 is 2 at both ends and never changes sign.
    EXPECT_TRUE (std::isnan (SpecialMath::froot (positive, nullptr, 0, -1.0f, 1.0f, 1e-3f)));
}

} // namespace
} // namespace SpecialMathPolynomialsTest
