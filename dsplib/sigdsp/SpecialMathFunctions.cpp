#include "dsplib/sigdsp/SpecialMath.h"

#include "dsplib/sigdsp/NormalQuantile.h"
#include "dsplib/sigdsp/SpecialMathTables.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>

// The special functions. The double-precision error, log-gamma and Bessel functions are piecewise
// polynomials whose tables were fitted offline (SpecialMathTables.h, from
// dsplib/tools/fit_sigdsp_tables.py); the other coefficients here are fixed by the methods.
namespace sigdsp
{
namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

/** Horner's rule over a segment stored highest power first. */
inline double horner (const double* c, int degree, double u) noexcept
{
    double r = c[0];
    for (int k = 1; k <= degree; ++k)
        r = r * u + c[k];
    return r;
}

/** The smallest normal float, widened. */
constexpr double tinyFloat = 1.1754943508222875e-38;
/** Added to every denominator of the continued fractions (modified Lentz) so that none is 0. */
constexpr double lentzFloor = 1.1754943508222875e-46;

//==============================================================================
// erfc: t = t0/(|x| + t0) maps [0, inf) onto (0, 1]; Q is a polynomial in t - 1/2.
constexpr double erfcScale = 3.97886080735226;
constexpr double erfcPolynomial[] = {
    0.0012710976495261409, 0.00011931402283834095, -0.003963850973605135, -0.0008707796353172959,
    0.007736725283135267,  0.003833351262648873,   -0.012722381378212275, -0.013382364453346007,
    0.016131532973325226,  0.039097684558848406,   0.002493672000535033,  -0.0838864557023002,
    -0.11946395996432542,  0.016620792496936737,   0.35752427444953105,   0.8052764087529106,
    1.1890298290927332,    1.3704021768233816,     1.313146538310231,     1.0792551515585667,
    0.7743681991195386,    0.49016508058531844,    0.2753747415973768,
};

//==============================================================================
// gammalnf: nine powers of f (rows) for the six unit segments (columns); segment 0 reuses the
// polynomial of segment 1 through Gamma(h) = Gamma(1 + h)/h.
constexpr float gammalnfTable[9][6] = {
    { 0.0f, 0.0f, 0.0f, 0.693147182f, 1.79175949f, 3.17805386f },
    { -0.577211082f, -0.577211082f, 0.422784358f, 0.922784328f, 1.2561177f, 1.5061177f },
    { 0.822318256f, 0.822318256f, 0.322465867f, 0.197466984f, 0.141911477f, 0.110661477f },
    { -0.398971468f, -0.398971468f, -0.0673393086f, -0.0256850291f, -0.0133398902f, -0.00813161116f },
    { 0.260625482f, 0.260625482f, 0.0205091015f, 0.00495252851f, 0.00186904066f, 0.000892766286f },
    { -0.173576668f, -0.173576668f, -0.00715960981f, -0.00112547923f, -0.000311450975f, -0.0001170131f },
    { 0.0964103714f, 0.0964103714f, 0.00245608483f, 0.000267735013f, 5.58097927e-05f, 1.67075668e-05f },
    { -0.0359561704f, -0.0359561704f, -0.000665921019f, -5.55884399e-05f, -9.26795292e-06f, -2.29599709e-06f },
    { 0.00636129035f, 0.00636129035f, 9.65982836e-05f, 6.80702578e-06f, 9.79639594e-07f, 2.13233704e-07f },
};

//==============================================================================
// Start indices of the downward Bessel recurrence for orders 0..29 (even, comfortably above the
// order for arguments up to the order).
constexpr int besselStart[30] = { 12, 12, 12, 14, 16, 18, 20, 20, 22, 24, 26, 28, 28, 30, 30,
                                  32, 34, 36, 36, 38, 38, 40, 40, 42, 42, 44, 46, 48, 48, 50 };

/** J0 (order 0) or J1 (order 1) beyond 12.5 from the modulus and phase tables. */
double besselAsymptotic (int order, double h) noexcept
{
    if (std::isinf (h))
        return 0.0;
    const double w = 24.0 / h;
    const double y = w * w;
    const double* row = (order == 0 ? detail::besselJ0Asymptotic : detail::besselJ1Asymptotic) + 13 * int (y);
    const double modulus = horner (row, 6, y);
    const double phase = w * horner (row + 7, 5, y);
    // cos and sin of phase + h - pi/4, without forming that sum: rounded to double, it would carry
    // an error of h times the double epsilon into the result (4e-13 at h = 1e8). The library's
    // cosine and sine reduce h exactly; pi/4 enters through (cos h +- sin h)/sqrt 2 and the small
    // phase through the angle-sum formulas.
    const double c = std::cos (h), s = std::sin (h);
    constexpr double halfRoot2 = 0.70710678118654752440;
    const double shiftedCos = (c + s) * halfRoot2, shiftedSin = (s - c) * halfRoot2;
    const double phaseCos = std::cos (phase), phaseSin = std::sin (phase);
    const double trig = order == 0 ? shiftedCos * phaseCos - shiftedSin * phaseSin : shiftedSin * phaseCos + shiftedCos * phaseSin;
    return std::sqrt (w) * modulus * trig;
}
} // namespace

//==============================================================================
// The library's functions: the standard ones meet the definitions ln(x + sqrt(x^2 + 1)), ... and
// keep their accuracy where those formulas cancel (negative or large asinh arguments).
float SpecialMath::asinhf (float x) { return std::asinh (x); }
double SpecialMath::asinh (double x) { return std::asinh (x); }
float SpecialMath::acoshf (float x) { return std::acosh (x); }
double SpecialMath::acosh (double x) { return std::acosh (x); }
float SpecialMath::atanhf (float x) { return std::atanh (x); }
double SpecialMath::atanh (double x) { return std::atanh (x); }

//==============================================================================
float SpecialMath::erff (float x)
{
    return float (erf (x));
}

double SpecialMath::erf (double x)
{
    const double h = std::fabs (x);
    if (std::isnan (h))
        return h;
    double r;
    if (h < 2.2)
    {
        // erf(h)/h is a smooth function of t = x^2.
        const double t = x * x;
        const int k = int (t);
        r = h * horner (detail::erfInner + 13 * k, 12, t - k);
    }
    else if (h < 6.9)
    {
        // erfc(h)^(1/16) varies slowly enough for one polynomial per unit interval.
        const int k = int (h);
        double p = horner (detail::erfOuter + 13 * (k - 2), 12, h - k);
        p *= p;
        p *= p;
        p *= p;
        p *= p;
        r = 1.0 - p;
    }
    else
        r = 1.0;
    return x < 0.0 ? -r : r;
}

float SpecialMath::erfcf (float x)
{
    return float (erfc (x));
}

double SpecialMath::erfc (double x)
{
    const double t = erfcScale / (std::fabs (x) + erfcScale);
    const double y = t * std::exp (-x * x) * horner (erfcPolynomial, 22, t - 0.5);
    return x < 0.0 ? 2.0 - y : y;
}

//==============================================================================
float SpecialMath::gammalnf (float x)
{
    // The single-precision method (two-term Stirling series from 6 on, the table below 6), evaluated
    // in double and rounded once: in float arithmetic the cancellation in ln(h)(h - 1/2) - h alone
    // costs up to 3.4e-7 relative, seven times the method's own accuracy of about 5e-8.
    const double h = std::fabs (double (x));
    if (std::isinf (h))
        return HUGE_VALF; // ln Gamma grows without bound; the series below would give inf/inf
    if (h >= 6.0)
    {
        const double h2 = h * h;
        return float ((h2 * double (0.0833333358f) - double (0.00277777785f)) / (h2 * h) + std::log (h) * (h - 0.5) - h
                      + double (0.918938518f));
    }
    if (std::isnan (h))
        return x;
    const int k = int (h);
    const double f = double (float (h - k));
    double sum = gammalnfTable[8][k];
    for (int j = 7; j >= 0; --j)
        sum = sum * f + gammalnfTable[j][k];
    return float (k == 0 ? sum - std::log (f) : sum);
}

double SpecialMath::gammaln (double x)
{
    const double h = std::fabs (x);
    if (h < 0.5)
    {
        // 1/Gamma(h) = h / Gamma(1 + h), the latter smooth through 0.
        const double p = h * horner (detail::gammalnSmall + 11 * (h < 0.25 ? 0 : 1), 10, h);
        return -std::log (p);
    }
    if (h < 3.5)
    {
        // y = h - 4.5/(h + 0.5) spreads [0.5, 3.5) over seven unit segments, more of them where
        // ln Gamma bends most.
        const double y = h - 4.5 / (h + 0.5);
        const double j = std::floor (y);
        return horner (detail::gammalnMiddle + 14 * (int (j) + 4), 13, y - (j + 0.5));
    }
    if (h < 8.0)
    {
        const int k = int (h);
        return horner (detail::gammalnUpper + 13 * (k - 3), 12, h - (k + 0.5));
    }
    if (std::isnan (h) || std::isinf (h))
        return h;
    const double v = 1.0 / h;
    const double w = v * v;
    const double series = (((((-0.0016331235920050082 * w + 0.0008364453370338596) * w - 0.0005951894757572819) * w
                             + 0.0007936505750541542) * w - 0.0027777777773546303) * w + 0.08333333333333309) * v
                          + 0.9189385332046728;
    return (h - 0.5) * std::log (h) - h + series;
}

//==============================================================================
double detail::normalQuantile (double q) noexcept
{
    if (q >= 0.02425 && q <= 0.97575)
    {
        const double c = q - 0.5;
        const double r = c * c;
        const double num = ((((-39.69683028665376 * r + 220.9460984245205) * r - 275.9285104469687) * r + 138.357751867269) * r
                            - 30.66479806614716) * r + 2.506628277459239;
        const double den = ((((-54.47609879822406 * r + 161.5858368580409) * r - 155.6989798598866) * r + 66.80131188771972) * r
                            - 13.28068155288572) * r + 1.0;
        return c * num / den;
    }
    auto tail = [] (double s)
    {
        const double num = ((((-0.007784894002430293 * s - 0.3223964580411365) * s - 2.400758277161838) * s - 2.549732539343734) * s
                            + 4.374664141464968) * s + 2.938163982698783;
        const double den = (((0.007784695709041462 * s + 0.3224671290700398) * s + 2.445134137142996) * s + 3.754408661907416) * s + 1.0;
        return num / den;
    };
    if (q < 0.02425)
        return tail (std::sqrt (-2.0 * std::log (q)));
    return -tail (std::sqrt (-2.0 * std::log (1.0 - q))); // also NaN
}

float SpecialMath::probit (float p)
{
    if (p <= 0.0f)
        return -FLT_MAX;
    if (p >= 1.0f)
        return FLT_MAX;
    return float (detail::normalQuantile (double (p)));
}

float SpecialMath::rgamma (float a, float x)
{
    const double ad = a, xd = x;
    if (ad <= 0.0)
        return -1.0f;
    if (xd <= 0.0)
        return 0.0f;
    const double g = gammaln (ad);
    const double logFront = ad * std::log (xd) - xd - g;

    if (xd < ad + 1.0)
    {
        // Series of the lower function.
        double denominator = ad, term = 1.0 / ad, sum = term;
        for (int i = 0; i < 20000; ++i)
        {
            denominator += 1.0;
            term *= xd / denominator;
            sum += term;
            if (term < sum * 2.5e-10)
                return float (sum * std::exp (logFront));
        }
        return -1.0f;
    }

    // Continued fraction of the upper function (modified Lentz, the floor added rather than tested).
    double b = xd + 1.0 - ad;
    double c = 1.0 / lentzFloor;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i <= 2000; ++i)
    {
        const double an = double (i) * (ad - double (i));
        b += 2.0;
        d = 1.0 / (an * d + b + lentzFloor);
        c = an / c + b + lentzFloor;
        const double delta = d * c;
        h *= delta;
        if (std::fabs (delta - 1.0) < 1.0e-8)
            return float (1.0 - std::exp (logFront) * h);
    }
    return -1.0f;
}

float SpecialMath::rbeta (float x, float a, float b)
{
    const double xd = x, ad = a, bd = b;
    if (ad <= 0.0 || bd <= 0.0)
        return -1.0f;
    if (xd <= 0.0)
        return 0.0f;
    if (xd >= 1.0)
        return 1.0f;

    // The continued fraction converges fast below the mean (a + 1)/(a + b + 2); above it the
    // symmetry I_x(a, b) = 1 - I_(1-x)(b, a) is used.
    const bool mirrored = (ad + bd + 2.0) * xd >= ad + 1.0;
    const double p = mirrored ? bd : ad;
    const double q = mirrored ? ad : bd;
    const double xx = mirrored ? 1.0 - xd : xd;
    const double base = mirrored ? 1.0 : 0.0;
    const double sign = mirrored ? -1.0 : 1.0;
    const double front = sign * std::exp (gammaln (ad + bd) - gammaln (p) - gammaln (q) + p * std::log (xx)
                                          + q * std::log (1.0 - xx));
    const double sum = ad + bd;

    double c = 1.0;
    double d = 1.0 / (1.0 - sum * xx / (p + 1.0) + lentzFloor);
    double h = d;
    for (int m = 1; m <= 500; ++m)
    {
        const double md = m, m2 = 2.0 * m;
        double alpha = md * (q - md) * xx / ((p - 1.0 + m2) * (p + m2));
        d = 1.0 / (1.0 + alpha * d + lentzFloor);
        c = 1.0 + alpha / c + lentzFloor;
        h *= d * c;
        alpha = -(p + md) * (sum + md) * xx / ((p + m2) * (p + 1.0 + m2));
        d = 1.0 / (1.0 + alpha * d + lentzFloor);
        c = 1.0 + alpha / c + lentzFloor;
        const double delta = d * c;
        h *= delta;
        if (std::fabs (delta - 1.0) < 1.0e-8)
            return float (base + front * h / p);
    }
    return -1.0f;
}

//==============================================================================
float SpecialMath::bessj (float x, int n)
{
    const double xd = x;
    if (n == 0)
        return float (dbesj0 (xd));
    const int m = std::abs (n);
    const double sign = (n < 0 && (m % 2) == 1) ? -1.0 : 1.0;
    if (m == 1)
        return float (sign * dbesj1 (xd));

    if (std::fabs (xd) > double (m))
    {
        // Upward recurrence, stable while the order stays below the argument.
        double previous = dbesj0 (xd), current = dbesj1 (xd);
        for (int j = 1; j < m; ++j)
        {
            const double next = (2.0 * j / xd) * current - previous;
            previous = current;
            current = next;
        }
        return float (sign * current);
    }
    if (std::fabs (xd) < tinyFloat || std::isnan (xd))
        return std::isnan (xd) ? x : 0.0f;

    // Miller's downward recurrence from an even start far enough above the order, normalised by
    // J_0 + 2 (J_2 + J_4 + ...) = 1, rescaled whenever the values grow beyond 1e50.
    const int start = m <= 29 ? besselStart[m] : 2 * (m / 2 + int (std::sqrt (float (m)))) + 12;
    double above = 0.0, current = 1.0, sum = 0.0, captured = 0.0;
    bool haveCaptured = false;
    for (int k = start; k > 0;)
    {
        for (int step = 0; step < 2; ++step)
        {
            const double next = (2.0 * k / xd) * current - above;
            above = current;
            current = next;
            --k;
            if (k == m)
            {
                captured = current;
                haveCaptured = true;
            }
        }
        sum += current;
        if (std::fabs (current) > 1.0e50)
        {
            current *= 1.0e-50;
            above *= 1.0e-50;
            sum *= 1.0e-50;
            if (haveCaptured)
                captured *= 1.0e-50;
        }
    }
    return float (sign * captured / (2.0 * sum - current));
}

double SpecialMath::dbesj0 (double x)
{
    const double h = std::fabs (x);
    if (h < 1.0)
    {
        const double x2 = x * x;
        return 1.0 + x2 * (-0.24999999999999997 + x2 * (0.01562499999999924 + x2 * (-0.0004340277777716935
               + x2 * (6.7816840038636e-06 + x2 * (-6.78167892231e-08 + x2 * (4.70889868e-10 - 2.3655394e-12 * x2))))));
    }
    if (h < 8.5)
    {
        const double t = x * x / 16.0;
        const int k = int (t);
        return horner (detail::besselJ0Middle + 13 * k, 12, t - (k + 0.5));
    }
    if (h < 12.5)
    {
        const int k = int (h);
        return horner (detail::besselJ0Upper + 14 * (k - 8), 13, h - (k + 0.5));
    }
    if (std::isnan (h))
        return notANumber;
    return besselAsymptotic (0, h);
}

double SpecialMath::dbesj1 (double x)
{
    const double h = std::fabs (x);
    double r;
    if (h < 1.0)
    {
        const double x2 = x * x;
        r = h * (0.5 + x2 * (-0.0625 + x2 * (0.0026041666666666245 + x2 * (-5.425347222188379e-05
                + x2 * (6.7816840144764e-07 + x2 * (-5.65140051697e-09 + x2 * (3.363594618e-11 - 1.4810349e-13 * x2)))))));
    }
    else if (h < 8.5)
    {
        const double t = x * x / 16.0;
        const int k = int (t);
        r = h * horner (detail::besselJ1Middle + 13 * k, 12, t - (k + 0.5));
    }
    else if (h < 12.5)
    {
        const int k = int (h);
        r = horner (detail::besselJ1Upper + 14 * (k - 8), 13, h - (k + 0.5));
    }
    else if (std::isnan (h))
        return notANumber;
    else
        r = besselAsymptotic (1, h);
    return x < 0.0 ? -r : r;
}
} // namespace sigdsp
