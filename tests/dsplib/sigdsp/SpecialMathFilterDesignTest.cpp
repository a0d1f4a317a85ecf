/*
 * Checks SpecialMath's filter design by measuring responses and comparing pole positions with
 * textbook formulas. Digital coefficients go through BlockOps::freqz, analogue ones through a
 * direct evaluation of H(s) on the imaginary axis. Prototype designers return sections as a
 * frequency and a Q, with Q = 0 marking a single real pole; sectionsOfPoles turns reference poles
 * into the same form and order, and sectionPole goes the other way. Scaling functions rewrite
 * those section arrays in place, so anything derived from the prototype has to be computed before
 * they run.
 */
#include "dsplib/sigdsp/BlockOps.h"
#include "dsplib/sigdsp/SpecialMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <vector>

namespace SpecialMathFilterDesignTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::SpecialMath;

namespace
{
using Complex = std::complex<long double>;
constexpr long double pi = 3.141592653589793238462643383279502884L;

// The numeric values matter: the enumerators convert to the int type argument of the design
// functions, from lowpass = 0 to allpass = 7. Reordering them would make the tests request
// different filters.
enum Type
{
    lowpass,
    bandpass,
    highpass,
    notch,
    lowShelf,
    highShelf,
    peaking,
    allpass
};

/** |H| of a digital biquad at f (fraction of the sampling rate), through freqz. */
float digitalMagnitude (const double* a, const double* b, int order, float f)
{
    // freqz works on arrays of frequencies; a block of one lets plain locals serve as input and
    // output. Both coefficient arrays must hold order + 1 entries.
    float magnitude = 0.0f, phase = 0.0f;
    BlockOps::freqz (&magnitude, &phase, &f, 1, a, order, b, order);
    return magnitude;
}

// A magnitude of 0 gives minus infinity, so the zeros of a response are compared as plain
// magnitudes instead.
float decibels (float magnitude)
{
    return 20.0f * std::log10 (magnitude);
}

/** H(s) of ascending float coefficients, evaluated directly. */
Complex analogue (const float* a, const float* b, int order, Complex s)
{
    // Numerator and denominator run through Horner's scheme together, highest power first, so both
    // arrays need order + 1 entries.
    Complex num = 0, den = 0;
    for (int k = order; k >= 0; --k)
    {
        num = num * s + (long double) b[k];
        den = den * s + (long double) a[k];
    }
    return num / den;
}

/** Poles of s^2 + (f/q) s + f^2 (upper half plane) or -f for a first-order section. */
Complex sectionPole (float f, float q)
{
    if (q == 0.0f)
        return { -(long double) f, 0 };
    // The root below is real only for q of at least 0.5; a smaller q means two real poles and
    // yields NaN. For f = 1, q = 1 the pole is -0.5 + 0.866i.
    const long double real = -(long double) f / (2 * q);
    return { real, std::sqrt ((long double) f * f - real * real) };
}

/** Roots of a real polynomial (ascending coefficients) by Durand-Kerner iteration. */
std::vector<Complex> polynomialRoots (std::vector<long double> c)
{
    // The vector must not be empty and its last coefficient must not be zero, since the polynomial
    // is made monic by dividing by it.
    const size_t n = c.size() - 1;
    // The divisor c[n] is itself the last element visited, so it keeps its value until the others
    // are scaled and then becomes 1. Visiting it earlier would leave the rest unscaled.
    for (auto& v : c)
        v /= c[n];
    std::vector<Complex> z (n);
    // Powers of a number that is neither real nor of modulus 1 give distinct starting points
    // without conjugate symmetry. Equal points would make a denominator below zero.
    for (size_t k = 0; k < n; ++k)
        z[k] = std::pow (Complex (0.4L, 0.9L), (long double) k);
    // A fixed number of sweeps with no convergence test. Each root is updated in place, so later
    // roots in the same sweep already use it. For degree 1 the product is empty and the first step
    // lands on the root.
    for (int iteration = 0; iteration < 2000; ++iteration)
        for (size_t k = 0; k < n; ++k)
        {
            Complex value = 0;
            for (size_t j = n + 1; j-- > 0;)
                value = value * z[k] + c[j];
            Complex denominator = 1;
            for (size_t j = 0; j < n; ++j)
                if (j != k)
                    denominator *= z[k] - z[j];
            z[k] -= value / denominator;
        }
    return z;
}

/** Upper-half-plane poles sorted by Q then frequency, the real pole last: the section order. */
struct PrototypeSection
{
    long double f, q;
};

std::vector<PrototypeSection> sectionsOfPoles (const std::vector<Complex>& poles, long double scale)
{
    std::vector<PrototypeSection> sections;
    // The Q of -1 means no real pole has been found yet; 0 cannot serve, as it marks a real pole.
    PrototypeSection real { 0, -1 };
    for (const auto& p : poles)
    {
        // Conjugates in the lower half plane are skipped because one section covers the pair. The
        // tolerance catches a real pole whose imaginary part is only rounding, such as sin(pi) at
        // order 3. For -0.5 + 0.866i, Q = 1/(2 * 0.5) = 1.
        if (p.imag() > 1e-12L)
            sections.push_back ({ std::abs (p) / scale, std::abs (p) / (-2 * p.real()) });
        else if (std::fabs (p.imag()) <= 1e-12L)
            real = { std::abs (p) / scale, 0 };
    }
    std::sort (sections.begin(), sections.end(), [] (auto& x, auto& y) { return x.q < y.q; });
    // Appended after the sort, because its Q of 0 would otherwise bring it to the front.
    if (real.q == 0)
        sections.push_back (real);
    return sections;
}
} // namespace

//==============================================================================
TEST (SpecialMathFilterDesign, DigitalBiquadsAtTheirCornerFrequency)
{
    // The corner is a fraction of the sampling rate, so 0.5 is the Nyquist frequency, and the gain
    // is in decibels.
    const float fc = 0.1f, q = 2.0f, gain = 9.0f;
    double a[3], b[3];

    // A second-order lowpass has magnitude Q at its corner, here 2, with unit gain at zero
    // frequency and a zero at Nyquist.
    SpecialMath::eqzbiquad (a, b, fc, q, lowpass, 0.0f);
    EXPECT_NEAR (digitalMagnitude (a, b, 2, fc), q, 1e-4f);
    EXPECT_NEAR (digitalMagnitude (a, b, 2, 0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR (digitalMagnitude (a, b, 2, 0.5f), 0.0f, 1e-6f);

    SpecialMath::eqzbiquad (a, b, fc, q, highpass, 0.0f);
    EXPECT_NEAR (digitalMagnitude (a, b, 2, fc), q, 1e-4f);
    EXPECT_NEAR (digitalMagnitude (a, b, 2, 0.5f), 1.0f, 1e-6f);

    // The bandpass is scaled to a peak of 1, unlike the lowpass and highpass, whose corner
    // magnitude is Q.
    SpecialMath::eqzbiquad (a, b, fc, q, bandpass, 0.0f);
    EXPECT_NEAR (digitalMagnitude (a, b, 2, fc), 1.0f, 1e-5f);
    EXPECT_NEAR (digitalMagnitude (a, b, 2, 0.0f), 0.0f, 1e-6f);

    SpecialMath::eqzbiquad (a, b, fc, q, notch, 0.0f);
    EXPECT_LT (digitalMagnitude (a, b, 2, fc), 1e-3f);
    EXPECT_NEAR (digitalMagnitude (a, b, 2, 0.0f), 1.0f, 1e-6f);

    SpecialMath::eqzbiquad (a, b, fc, q, allpass, 0.0f);
    for (float f : { 0.0f, 0.05f, fc, 0.3f, 0.5f })
        EXPECT_NEAR (digitalMagnitude (a, b, 2, f), 1.0f, 1e-5f) << f;

    // Peaking: the full gain at the corner, none far from it; the shelves half the gain at the
    // corner and the full gain on their side.
    SpecialMath::eqzbiquad (a, b, fc, q, peaking, gain);
    EXPECT_NEAR (decibels (digitalMagnitude (a, b, 2, fc)), gain, 1e-3f);
    EXPECT_NEAR (decibels (digitalMagnitude (a, b, 2, 0.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR (decibels (digitalMagnitude (a, b, 2, 0.5f)), 0.0f, 1e-3f);

    SpecialMath::eqzbiquad (a, b, fc, q, lowShelf, gain);
    EXPECT_NEAR (decibels (digitalMagnitude (a, b, 2, fc)), gain / 2, 1e-3f);
    EXPECT_NEAR (decibels (digitalMagnitude (a, b, 2, 0.0f)), gain, 1e-3f);
    EXPECT_NEAR (decibels (digitalMagnitude (a, b, 2, 0.5f)), 0.0f, 1e-3f);

    // A negative gain turns the shelf into a cut: -4.5 dB at the corner and -9 dB at Nyquist.
    SpecialMath::eqzbiquad (a, b, fc, q, highShelf, -gain);
    EXPECT_NEAR (decibels (digitalMagnitude (a, b, 2, fc)), -gain / 2, 1e-3f);
    EXPECT_NEAR (decibels (digitalMagnitude (a, b, 2, 0.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR (decibels (digitalMagnitude (a, b, 2, 0.5f)), -gain, 1e-3f);

    // A bandwidth of one octave (q = -1) is the quality factor with 1/Q = 2 sinh(ln 2 / 2).
    SpecialMath::eqzbiquad (a, b, fc, -1.0f, lowpass, 0.0f);
    // 2 sinh(ln 2 / 2) is 0.7071, so the magnitude expected at the corner is 1.4142.
    EXPECT_NEAR (digitalMagnitude (a, b, 2, fc), 1.0 / (2.0 * std::sinh (std::log (2.0) / 2.0)), 1e-4);
}

TEST (SpecialMathFilterDesign, FlatAndPassThroughBiquads)
{
    double a[3], b[3];
    // At 0 dB the numerator must equal the denominator exactly, not just closely, so that the two
    // cancel.
    SpecialMath::eqzbiquad (a, b, 0.2f, 0.7f, peaking, 0.0f);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (a[k], b[k]) << k;

    // Types on either side of the enum, 9 and -1, give the identity filter and ignore the 6 dB
    // gain.
    SpecialMath::eqzbiquad (a, b, 0.2f, 0.7f, 9, 6.0f);
    EXPECT_EQ (std::vector<double> (a, a + 3), (std::vector<double> { 1, 0, 0 }));
    EXPECT_EQ (std::vector<double> (b, b + 3), (std::vector<double> { 1, 0, 0 }));
    SpecialMath::eqzbiquad (a, b, 0.2f, 0.7f, -1, 6.0f);
    EXPECT_EQ (std::vector<double> (b, b + 3), (std::vector<double> { 1, 0, 0 }));
}

TEST (SpecialMathFilterDesign, FirstOrderDigitalSections)
{
    const float fc = 0.05f, gain = 12.0f;
    float af[2], bf[2];
    // dzbilin writes floats while freqz reads doubles, hence the copy. The arrays are captured by
    // reference, so each call measures the latest design.
    auto magnitude = [&af, &bf] (float f) {
        const double a[2] = { af[0], af[1] }, b[2] = { bf[0], bf[1] };
        return digitalMagnitude (a, b, 1, f);
    };

    SpecialMath::dzbilin (af, bf, fc, lowShelf, gain);
    EXPECT_NEAR (decibels (magnitude (fc)), gain / 2, 2e-3f);
    EXPECT_NEAR (decibels (magnitude (0.0f)), gain, 2e-3f);
    EXPECT_NEAR (decibels (magnitude (0.5f)), 0.0f, 2e-3f);

    SpecialMath::dzbilin (af, bf, fc, highShelf, gain);
    EXPECT_NEAR (decibels (magnitude (fc)), gain / 2, 2e-3f);
    EXPECT_NEAR (decibels (magnitude (0.0f)), 0.0f, 2e-3f);
    EXPECT_NEAR (decibels (magnitude (0.5f)), gain, 2e-3f);

    SpecialMath::dzbilin (af, bf, fc, lowpass, 0.0f);
    EXPECT_NEAR (magnitude (fc), std::sqrt (0.5f), 1e-5f);
    EXPECT_NEAR (magnitude (0.0f), 1.0f, 1e-6f);
    SpecialMath::dzbilin (af, bf, fc, highpass, 0.0f);
    EXPECT_NEAR (magnitude (fc), std::sqrt (0.5f), 1e-5f);
    EXPECT_NEAR (magnitude (0.5f), 1.0f, 1e-6f);
    SpecialMath::dzbilin (af, bf, fc, allpass, 0.0f);
    EXPECT_NEAR (magnitude (0.3f), 1.0f, 1e-6f);

    // Types without a first-order form, and the unknown 11, pass the signal through whatever the
    // gain.
    for (int type : { int (bandpass), int (notch), int (peaking), 11 })
    {
        SpecialMath::dzbilin (af, bf, fc, type, gain);
        EXPECT_EQ (af[1], 0.0f);
        EXPECT_EQ (bf[0], 1.0f);
        EXPECT_EQ (bf[1], 0.0f);
    }
}

TEST (SpecialMathFilterDesign, AnalogueSectionsThroughTheirTransferFunction)
{
    const float fc = 1000.0f, q = 3.0f, gain = 6.0f;
    // The corner is given in Hz but s is in radians per second, hence the factor 2 pi.
    const Complex atCorner (0, 2 * pi * fc);
    float a[3], b[3];

    SpecialMath::dsbiquad (a, b, fc, q, lowpass, 0.0f);
    EXPECT_NEAR ((double) std::abs (analogue (a, b, 2, atCorner)), q, 1e-4);
    SpecialMath::dsbiquad (a, b, fc, q, bandpass, 0.0f);
    EXPECT_NEAR ((double) std::abs (analogue (a, b, 2, atCorner)), 1.0, 1e-5);
    SpecialMath::dsbiquad (a, b, fc, q, notch, 0.0f);
    EXPECT_LT ((double) std::abs (analogue (a, b, 2, atCorner)), 1e-3);
    SpecialMath::dsbiquad (a, b, fc, q, peaking, gain);
    EXPECT_NEAR (20 * std::log10 ((double) std::abs (analogue (a, b, 2, atCorner))), gain, 1e-3);
    SpecialMath::dsbiquad (a, b, fc, q, lowShelf, gain);
    EXPECT_NEAR (20 * std::log10 ((double) std::abs (analogue (a, b, 2, atCorner))), gain / 2, 1e-3);
    // At s = 0 only the constant terms remain, so this reads b[0]/a[0].
    EXPECT_NEAR (20 * std::log10 ((double) std::abs (analogue (a, b, 2, 0))), gain, 1e-3);
    SpecialMath::dsbiquad (a, b, fc, q, highShelf, gain);
    EXPECT_NEAR (20 * std::log10 ((double) std::abs (analogue (a, b, 2, atCorner))), gain / 2, 1e-3);
    // 1e9 rad/s stands in for infinity; the corner lies near 6283 rad/s, so the highest powers
    // dominate.
    EXPECT_NEAR (20 * std::log10 ((double) std::abs (analogue (a, b, 2, Complex (0, 1e9)))), gain, 1e-3);
    SpecialMath::dsbiquad (a, b, fc, q, allpass, 0.0f);
    EXPECT_NEAR ((double) std::abs (analogue (a, b, 2, Complex (0, 1234.5))), 1.0, 1e-5);

    SpecialMath::dsbilin (a, b, fc, lowpass, 0.0f);
    EXPECT_NEAR ((double) std::abs (analogue (a, b, 1, atCorner)), std::sqrt (0.5), 1e-6);
    SpecialMath::dsbilin (a, b, fc, lowShelf, gain);
    EXPECT_NEAR (20 * std::log10 ((double) std::abs (analogue (a, b, 1, atCorner))), gain / 2, 1e-3);
    SpecialMath::dsbilin (a, b, fc, highShelf, gain);
    EXPECT_NEAR (20 * std::log10 ((double) std::abs (analogue (a, b, 1, atCorner))), gain / 2, 1e-3);
    SpecialMath::dsbilin (a, b, fc, notch, gain);
    EXPECT_EQ (std::vector<float> (a, a + 2), (std::vector<float> { 1, 1 }));
}

TEST (SpecialMathFilterDesign, BilinearTransformOfAnalogueFilters)
{
    // First-order lowpass: closed form.
    const float w = 2000.0f, fs = 48000.0f;
    // The transform substitutes s = K(1 - z^-1)/(1 + z^-1). With K = 96000 and w = 2000, a[1] is
    // -94000/98000 = -0.959 and both b values are 2000/98000 = 0.0204.
    const double K = 2.0 * fs;
    const float as[2] = { w, 1.0f }, bs[2] = { w, 0.0f };
    double a[2], b[2];
    SpecialMath::stoz (a, b, as, bs, 1, fs);
    EXPECT_DOUBLE_EQ (a[0], 1.0);
    EXPECT_NEAR (a[1], (w - K) / (K + w), 1e-15);
    EXPECT_NEAR (b[0], w / (K + w), 1e-15);
    EXPECT_NEAR (b[1], w / (K + w), 1e-15);

    // Third order: the digital response at f equals the analogue one at K tan(pi f / fs).
    float as3[4], bs3[4];
    SpecialMath::dsbiquad (as3, bs3, 3000.0f, 1.3f, peaking, 5.0f);
    // The extra section is (2s + 12000)/(s + 6000), a constant gain of 2. It raises the order to 3
    // while the response remains twice that of the peaking section.
    const float first[2] = { 6000.0f, 1.0f }, firstNum[2] = { 12000.0f, 2.0f };
    // (s^2 + ...)(s + 6000) and (b2 s^2 + ...)(2 s + 12000), ascending.
    const float as3Full[4] = { as3[0] * first[0], as3[0] + as3[1] * first[0], as3[1] + first[0], 1.0f };
    const float bs3Full[4] = { bs3[0] * firstNum[0], bs3[0] * firstNum[1] + bs3[1] * firstNum[0],
                               bs3[1] * firstNum[1] + bs3[2] * firstNum[0], bs3[2] * firstNum[1] };
    // The products were built in separate arrays because their terms still read as3 and bs3. They
    // take the s^2 coefficient of the first denominator to be 1, so the combined leading
    // coefficient is 1 too.
    std::copy (as3Full, as3Full + 4, as3);
    std::copy (bs3Full, bs3Full + 4, bs3);
    double a3[4], b3[4];
    SpecialMath::stoz (a3, b3, as3, bs3, 3, fs);
    EXPECT_DOUBLE_EQ (a3[0], 1.0);
    for (float f : { 100.0f, 2500.0f, 3000.0f, 9000.0f, 20000.0f })
    {
        // The bilinear transform bends the frequency axis: at 9000 Hz the matching analogue
        // frequency is about 64100 rad/s, not 2 pi * 9000 = 56500. Comparing at the unwarped
        // frequency would fail increasingly towards Nyquist.
        const long double warped = 2.0L * fs * std::tan (pi * f / fs);
        const long double expected = std::abs (analogue (as3, bs3, 3, Complex (0, warped)));
        EXPECT_NEAR (digitalMagnitude (a3, b3, 3, f / fs), (double) expected, 1e-5 * (double) expected) << f;
    }
}

//==============================================================================
TEST (SpecialMathFilterDesign, ButterworthPrototypePoles)
{
    float f[4], q[4];
    SpecialMath::fqbutter (f, q, 2);
    EXPECT_EQ (f[0], 1.0f);
    EXPECT_FLOAT_EQ (q[0], 0.70710677f);
    SpecialMath::fqbutter (f, q, 3);
    EXPECT_FLOAT_EQ (q[0], 1.0f);
    EXPECT_EQ (f[1], 1.0f);
    EXPECT_EQ (q[1], 0.0f);

    // Poles e^(i pi (2k + N + 1)/(2N)) on the unit circle, k = 0..N-1.
    for (int N = 1; N <= 8; ++N)
    {
        // Rounding up counts the real pole of an odd order as a section of its own: order 7 has
        // three pairs and one single pole.
        const int sections = (N + 1) / 2;
        SpecialMath::fqbutter (f, q, N);
        std::vector<Complex> poles;
        for (int k = 0; k < N; ++k)
            poles.push_back (std::polar (1.0L, pi * (2 * k + N + 1) / (2 * N)));
        const auto expected = sectionsOfPoles (poles, 1);
        ASSERT_EQ (int (expected.size()), sections);
        for (int i = 0; i < sections; ++i)
        {
            EXPECT_NEAR (f[i], (double) expected[size_t (i)].f, 1e-6) << N << " section " << i;
            // The tolerance scales with Q, so for the real pole it is 0 and the result must be
            // exactly 0.
            EXPECT_NEAR (q[i], (double) expected[size_t (i)].q, 2e-6 * (double) expected[size_t (i)].q) << N << " section " << i;
        }
    }
}

TEST (SpecialMathFilterDesign, ChebyshevPrototypePoles)
{
    // Poles -sinh(v) sin(theta_k) + i cosh(v) cos(theta_k), theta_k = pi (2k - 1)/(2N).
    for (float ripple : { 0.5f, 1.0f, 3.0f })
        for (int N = 1; N <= 8; ++N)
        {
            float f[4], q[4];
            SpecialMath::fqcheby (f, q, ripple, N);
            // The ripple in decibels fixes epsilon: 1 dB gives 0.509. For order 2 that leads to v
            // = 0.714 and a pole at -0.549 + 0.895i, so f = 1.05 and Q = 0.957.
            const long double epsilon = std::sqrt (std::pow (10.0L, ripple / 10.0L) - 1);
            const long double v = std::asinh (1 / epsilon) / N;
            std::vector<Complex> poles;
            for (int k = 1; k <= N; ++k)
            {
                const long double theta = pi * (2 * k - 1) / (2 * N);
                poles.push_back ({ -std::sinh (v) * std::sin (theta), std::cosh (v) * std::cos (theta) });
            }
            const auto expected = sectionsOfPoles (poles, 1);
            for (int i = 0; i < (N + 1) / 2; ++i)
            {
                EXPECT_NEAR (f[i], (double) expected[size_t (i)].f, 2e-6 * (double) expected[size_t (i)].f)
                    << ripple << " dB order " << N << " section " << i;
                // The added 1e-7 leaves some tolerance for the real pole, whose expected Q is 0.
                EXPECT_NEAR (q[i], (double) expected[size_t (i)].q, 5e-6 * (double) expected[size_t (i)].q + 1e-7)
                    << ripple << " dB order " << N << " section " << i;
            }
        }
}

TEST (SpecialMathFilterDesign, BesselTableToItsPrintedDigits)
{
    // Row N - 1 holds order N as pairs of frequency and Q. Shorter rows are filled with zeros,
    // which are not read because the loops stop at (N + 1)/2 pairs.
    const float printed[10][5][2] = {
        { { 1, 0 } },
        { { 1.2736f, 0.5773f } },
        { { 1.4524f, 0.691f }, { 1.327f, 0 } },
        { { 1.4192f, 0.5219f }, { 1.5912f, 0.8055f } },
        { { 1.5611f, 0.5635f }, { 1.7607f, 0.9165f }, { 1.5069f, 0 } },
        { { 1.606f, 0.5103f }, { 1.6913f, 0.6112f }, { 1.9071f, 1.0234f } },
        { { 1.7174f, 0.5324f }, { 1.8235f, 0.6608f }, { 2.0507f, 1.1262f }, { 1.6853f, 0 } },
        { { 1.7837f, 0.506f }, { 1.8376f, 0.5596f }, { 1.9591f, 0.7109f }, { 2.1953f, 1.2258f } },
        { { 1.8794f, 0.5197f }, { 1.9488f, 0.5894f }, { 2.0815f, 0.7606f }, { 2.3235f, 1.322f }, { 1.8575f, 0 } },
        { { 1.949f, 0.504f }, { 1.987f, 0.538f }, { 2.068f, 0.62f }, { 2.211f, 0.81f }, { 2.485f, 1.415f } },
    };
    for (int N = 1; N <= 10; ++N)
    {
        float f[5], q[5];
        ASSERT_EQ (SpecialMath::fqbessel (f, q, N), (N + 1) / 2);
        for (int i = 0; i < (N + 1) / 2; ++i)
        {
            EXPECT_EQ (f[i], printed[N - 1][i][0]) << N << " section " << i;
            EXPECT_EQ (q[i], printed[N - 1][i][1]) << N << " section " << i;
        }

        // Against the poles of the reverse Bessel polynomial, normalised to -3 dB at 1: the quality
        // factors agree to the printed digits, the frequencies within the table's own rounding of
        // the normalisation (1.5 %).
        std::vector<long double> c (size_t (N) + 1);
        // The two products form (2N - k)!/((N - k)! k!), then divided by 2^(N - k). Order 2 gives
        // 12/4 = 3, 3 and 1, which is s^2 + 3s + 3. Multiplying factor by factor avoids computing
        // whole factorials.
        for (int k = 0; k <= N; ++k)
        {
            long double value = 1;
            for (int j = N - k + 1; j <= 2 * N - k; ++j)
                value *= j;
            for (int j = 1; j <= k; ++j)
                value /= j;
            c[size_t (k)] = value / std::pow (2.0L, N - k);
        }
        auto gainSquared = [&c] (long double w) {
            Complex h = 0;
            for (size_t k = c.size(); k-- > 0;)
                h = h * Complex (0, w) + c[k];
            return c[0] * c[0] / std::norm (h);
        };
        // Bisection for the half-power frequency. The gain is 1 at 0 and falls with frequency, so
        // lo stays on the side above one half and hi on the other. Two hundred halvings exhaust
        // the precision of long double.
        long double lo = 0, hi = 10;
        for (int step = 0; step < 200; ++step)
            (gainSquared ((lo + hi) / 2) > 0.5L ? lo : hi) = (lo + hi) / 2;
        // Dividing by the half-power frequency moves -3 dB to 1. For order 2 the pole modulus
        // 1.732 over 1.362 is 1.272, against 1.2736 in the table, and Q is 1.732/3 = 0.577.
        const auto expected = sectionsOfPoles (polynomialRoots (c), lo);
        for (int i = 0; i < (N + 1) / 2; ++i)
        {
            EXPECT_NEAR (q[i], (double) expected[size_t (i)].q, 6e-4) << N << " section " << i;
            EXPECT_NEAR (f[i], (double) expected[size_t (i)].f, 0.015 * (double) expected[size_t (i)].f) << N << " section " << i;
        }
    }
}

TEST (SpecialMathFilterDesign, BesselOrdersOutsideTheTableWriteNoInfiniteFrequency)
{
    float f[8], q[8];
    std::fill (f, f + 8, -7.0f);
    std::fill (q, q + 8, -7.0f);
    // Orders above 10 use the order-10 row, and the return value counts its sections, not those of
    // the requested order. Callers must size later steps by that count.
    EXPECT_EQ (SpecialMath::fqbessel (f, q, 12), 5);
    EXPECT_EQ (f[4], 2.485f);
    EXPECT_EQ (f[5], -7.0f); // nothing padded after the order-10 sections
    EXPECT_EQ (SpecialMath::fqbessel (f, q, 0), 0);
    EXPECT_EQ (SpecialMath::fqbessel (f, q, -3), 0);

    // The sections reported for order 15 make a finite lowpass whose response is order 10's.
    std::fill (f, f + 8, FLT_MAX);
    // The slots start at FLT_MAX so that a section counted but never written would show: scaling
    // that value by 1000 overflows to infinity.
    const int sections = SpecialMath::fqbessel (f, q, 15);
    SpecialMath::fqlowpass (f, 1000.0f, sections, 48000.0f);
    for (int i = 0; i < sections; ++i)
        EXPECT_TRUE (std::isfinite (f[i])) << i;
}

TEST (SpecialMathFilterDesign, LowpassAndHighpassScaling)
{
    // A sampling rate of 0 selects analogue design: the prototype frequencies are multiplied by
    // the cutoff without prewarping.
    float f[2] = { 1.0f, 2.0f };
    SpecialMath::fqlowpass (f, 1000.0f, 2, 0.0f);
    EXPECT_EQ (f[0], 1000.0f);
    EXPECT_EQ (f[1], 2000.0f);

    // Prewarping moves 1000 Hz at 48 kHz to about 1001.4 Hz, so that the bilinear transform brings
    // the corner back to 1000 Hz.
    const float warped = std::tan (3.14159265f * 1000.0f / 48000.0f) * 48000.0f / 3.14159265f;
    float g[2] = { 1.0f, 2.0f };
    SpecialMath::fqlowpass (g, 1000.0f, 2, 48000.0f);
    EXPECT_FLOAT_EQ (g[0], warped);
    float h[2] = { 1.0f, 2.0f };
    SpecialMath::fqhighpass (h, 1000.0f, 2, 48000.0f);
    EXPECT_FLOAT_EQ (h[0], warped);
    // A highpass inverts the prototype, so its frequency divides the cutoff where the lowpass
    // multiplies it.
    EXPECT_FLOAT_EQ (h[1], warped / 2.0f);
}

TEST (SpecialMathFilterDesign, BandpassSectionsMatchTheFrequencyTransformOfThePrototypePoles)
{
    // s -> (s^2 + w0^2)/(B s) maps each prototype pole p to the roots of s^2 - p B s + w0^2.
    const float fc = 1000.0f, bw = 400.0f;
    for (int order : { 2, 3, 4 })
        for (bool chebyshev : { false, true })
        {
            float f[8], q[8], gs[8];
            if (chebyshev)
                SpecialMath::fqcheby (f, q, 1.0f, order);
            else
                SpecialMath::fqbutter (f, q, order);
            // The bandpass step doubles the section count in place, so f, q and gs need 2 * ns
            // entries; order 4 uses four of the eight.
            const int ns = (order + 1) / 2;
            std::vector<Complex> expected;
            for (int i = 0; i < ns; ++i)
            {
                // The reference poles must be taken here, because fqbandpass overwrites f and q
                // further down.
                const Complex p = sectionPole (f[i], q[i]);
                const Complex pb = p * (long double) bw;
                const Complex root = std::sqrt (pb * pb - 4.0L * fc * fc);
                for (const Complex& pole : { (pb + root) / 2.0L, (pb - root) / 2.0L })
                {
                    // The two roots multiply to the real w0^2, so for a complex prototype pole one
                    // lies in the lower half plane. Its conjugate is the one a designed section
                    // can match.
                    expected.push_back (pole);
                    expected.push_back (std::conj (pole));
                }
            }

            SpecialMath::fqbandpass (f, q, gs, fc, bw, ns, 0.0f);
            std::vector<Complex> designed;
            // A real prototype pole yields one bandpass section rather than two, so at order 3 one
            // of the four slots must carry no positive Q and is passed over.
            for (int i = 0; i < 2 * ns; ++i)
                if (q[i] > 0.0f)
                    designed.push_back (sectionPole (f[i], q[i]));

            // Every designed upper-half-plane pole is one of the transformed poles.
            for (const auto& pole : designed)
            {
                long double nearest = 1e30L;
                for (const auto& e : expected)
                    nearest = std::min (nearest, std::abs (e - pole));
                EXPECT_LT ((double) nearest, 1e-4 * fc) << order << (chebyshev ? " chebyshev" : " butterworth");
            }
            // The distance check above would pass with no poles at all; the count ensures that
            // each prototype pole contributed one resonant section.
            EXPECT_EQ (int (designed.size()), order) << order;
        }

    // The second-order Butterworth case: frequencies multiply to the warped centre squared and
    // share one Q.
    float f[2], q[2], gs[2];
    SpecialMath::fqbutter (f, q, 2);
    SpecialMath::fqbandpass (f, q, gs, fc, bw, 1, 48000.0f);
    // (m + bw)/2 and (m - bw)/2 are the band edges, 1219.8 and 819.8 Hz. They differ by the
    // bandwidth and multiply to fc squared.
    const double m = std::sqrt (double (bw) * bw + 4.0 * fc * fc);
    // Dividing by 96000, twice the sampling rate, takes in the halving of the edges. Each edge is
    // warped on its own, so the warped centre is their geometric mean and not the warped fc.
    const double r = std::tan ((m + bw) * M_PI / 96000.0), t = std::tan ((m - bw) * M_PI / 96000.0);
    const double centre = std::sqrt (r * t) * 48000.0 / M_PI;
    EXPECT_NEAR (double (f[0]) * f[1], centre * centre, 1e-5 * centre * centre);
    EXPECT_EQ (q[0], q[1]);
}

} // namespace
} // namespace SpecialMathFilterDesignTest
