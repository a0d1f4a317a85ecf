#include "dsplib/sigdsp/SpecialMath.h"

#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

// Polynomial arithmetic on coefficient arrays in ascending powers, root finding (Laguerre with
// deflation) and bisection. Each float/double pair is one template.
namespace sigdsp
{
namespace
{
using contract::holds;

template <typename T>
void addImpl (T* a, int n, const T* b, int m, T sign)
{
    if (! holds (n >= 0 && m >= 0))
        return;
    const int common = std::min (n, m);
    for (int k = 0; k <= common; ++k)
        a[k] += sign * b[k];
    for (int k = common + 1; k <= m; ++k)
        a[k] = sign * b[k];
}

template <typename T>
void mulpolyImpl (T* a, T c, int n)
{
    for (int k = 0; k <= n; ++k)
        a[k] *= c;
}

/** In place: a[i] only reads entries at or below i, so the product is formed from the top down. */
template <typename T>
void pmulpolyImpl (T* a, int n, const T* b, int m)
{
    if (! holds (n >= 0 && m >= 0))
        return;
    for (int i = n + m; i >= 0; --i)
    {
        T sum = 0;
        for (int j = std::max (0, i - n); j <= std::min (m, i); ++j)
            sum += a[i - j] * b[j];
        a[i] = sum;
    }
}

template <typename T>
void scalepolyImpl (T* a, T c, int n)
{
    T factor = c;
    for (int k = 1; k <= n; ++k)
    {
        a[k] *= factor;
        factor *= c;
    }
}

/** Horner's scheme on polynomials: q <- q b + a[k] from the top coefficient down. */
template <typename T>
void sspolyImpl (T* a, int n, const T* b, int m)
{
    if (! holds (n >= 0 && m >= 0))
        return;
    const int degree = n * m;
    const std::unique_ptr<T[]> q (new T[size_t (degree) + 1]);
    q[0] = a[n];
    int qDegree = 0;
    for (int k = n - 1; k >= 0; --k)
    {
        pmulpolyImpl (q.get(), qDegree, b, m);
        qDegree += m;
        q[0] += a[k];
    }
    std::copy (q.get(), q.get() + degree + 1, a);
}

template <typename T>
void revpolyImpl (T* a, int n)
{
    for (int j = 0; j < (n + 1) / 2; ++j)
        std::swap (a[j], a[n - j]);
}

template <typename T>
void diffpolyImpl (T* a, int n)
{
    if (! holds (n >= 0))
        return;
    for (int k = 0; k < n; ++k)
        a[k] = T (k + 1) * a[k + 1];
    a[n] = 0;
}

template <typename T>
void integratepolyImpl (T* a, int n)
{
    if (! holds (n >= 0))
        return;
    for (int k = n; k >= 1; --k)
        a[k] = a[k - 1] / T (k);
    a[0] = 0;
}

//==============================================================================
// Root finding

template <typename T>
struct Complex
{
    T re, im;

    Complex operator+ (Complex o) const { return { re + o.re, im + o.im }; }
    Complex operator- (Complex o) const { return { re - o.re, im - o.im }; }
    Complex operator* (Complex o) const { return { re * o.re - im * o.im, re * o.im + im * o.re }; }
    Complex operator* (T s) const { return { re * s, im * s }; }
    T norm() const { return re * re + im * im; }

    Complex operator/ (Complex o) const
    {
        const T d = o.norm();
        return { (re * o.re + im * o.im) / d, (im * o.re - re * o.im) / d };
    }

    Complex sqrt() const
    {
        // Principal root: real part >= 0, imaginary part with the sign of im.
        const T magnitude = std::hypot (re, im);
        const T r = std::sqrt ((magnitude + std::fabs (re)) * T (0.5));
        if (r == T (0))
            return { T (0), T (0) };
        if (re >= T (0))
            return { r, im / (r + r) };
        return { std::fabs (im) / (r + r), std::copysign (r, im) };
    }
};

/** The constants of the iteration per precision. */
template <typename T>
struct LaguerreLimits;

template <>
struct LaguerreLimits<double>
{
    static constexpr double firstPerturbation = 5.960464477539062e-14;
    static constexpr int stepsPerStart = 40;
    static double randomStart() { return 2.0 * double (std::rand()) / 2147483647.0 - 1.0; }
};

template <>
struct LaguerreLimits<float>
{
    static constexpr float firstPerturbation = 1.1920929e-07f;
    static constexpr int stepsPerStart = 20;
    static float randomStart() { return float (std::rand()) * 2.0f * 4.656612873077393e-10f - 1.0f; }
};

/** Roots of a[low..high] (a[low + j] multiplying x^j) into r, as findroot describes. */
template <typename T>
int findrootImpl (T* a, T* r, int n)
{
    using C = Complex<T>;
    using Limits = LaguerreLimits<T>;
    if (! holds (n >= 0))
        return -1;

    int high = n;
    while (high >= 1 && a[high] == T (0))
        --high;
    if (high == 0)
        return 0;

    int written = 0;
    auto write = [r, &written] (T re, T im)
    {
        r[2 * written] = re;
        r[2 * written + 1] = im;
        ++written;
    };

    int low = 0;
    while (low < high && a[low] == T (0))
    {
        write (T (0), T (0));
        ++low;
    }

    long long budget = static_cast<long long> (Limits::stepsPerStart) * n;
    while (high - low >= 3)
    {
        const int g = high - low;
        const T gT = T (g), g1 = T (g - 1);
        const T bound = T (2) * (std::fabs (a[low]) / std::fabs (a[high]) + T (1));
        C x { T (0), T (0) };
        T h = Limits::firstPerturbation;
        int steps = 0;

        for (;;)
        {
            // p, p', p''/2 at x, and p at x moved along the real axis by h |x|, in one Horner pass.
            // The move is relative to |x| rather than to Re x, so that roots on or near the
            // imaginary axis (x^2 + 1 as a factor) can be accepted too.
            const C shifted { x.re + h * std::sqrt (x.norm()), x.im };
            C p { a[high], T (0) }, d1 { T (0), T (0) }, d2 { T (0), T (0) }, q { a[high], T (0) };
            for (int j = high - 1; j >= low; --j)
            {
                d2 = d2 * x + d1;
                d1 = d1 * x + p;
                p = p * x + C { a[j], T (0) };
                q = q * shifted + C { a[j], T (0) };
            }
            const C second = d2 * T (2);

            // At a root the value of p is no larger than the change a tiny move of x makes.
            if ((q - p).norm() >= p.norm())
                break;
            if (budget <= 0)
                return -1;

            bool restart = steps >= Limits::stepsPerStart;
            if (! restart)
            {
                --budget;
                const C delta = (d1 * d1 * g1 - p * second * gT) * g1;
                const C s = delta.sqrt();
                const C denominator = (d1.re * s.re + d1.im * s.im >= T (0)) ? d1 + s : d1 - s;
                restart = true;
                if (denominator.norm() > T (0))
                {
                    const C next = x - (p * gT) / denominator;
                    if (std::sqrt (next.norm()) <= bound)
                    {
                        x = next;
                        ++steps;
                        h *= T (1.4142135);
                        restart = false;
                    }
                }
            }
            if (restart)
            {
                x = { Limits::randomStart(), T (0) };
                h = Limits::firstPerturbation;
                steps = 0;
            }
        }

        // Real when the imaginary part is within the iteration's own resolution.
        const T u = x.re, v = x.im;
        if (v * v <= h * std::sqrt (h) * u * u)
        {
            write (u, T (0));
            for (int j = high - 1; j >= low; --j)
                a[j] += u * a[j + 1];
            low += 1;
        }
        else
        {
            write (u, v);
            write (u, -v);
            // Divide by x^2 - 2u x + (u^2 + v^2), from the top down.
            const T linear = u + u, constant = u * u + v * v;
            a[high - 1] += linear * a[high];
            for (int j = high - 2; j >= low; --j)
                a[j] += linear * a[j + 1] - constant * a[j + 2];
            low += 2;
        }
    }

    const T c2 = a[high], c0 = a[low];
    if (high - low == 1)
        write (-c0 / c2, T (0));
    else if (high - low == 2)
    {
        const T c1 = a[high - 1];
        const T discriminant = c1 * c1 - T (4) * c2 * c0;
        const T k = T (-0.5) / c2;
        if (discriminant >= T (0))
        {
            const T root = std::sqrt (discriminant);
            write ((c1 - root) * k, T (0));
            write ((c1 + root) * k, T (0));
        }
        else
        {
            const T root = std::sqrt (-discriminant);
            write (c1 * k, k * root);
            write (c1 * k, -(k * root));
        }
    }
    return high;
}
} // namespace

//==============================================================================
void SpecialMath::addpoly (float* a, int n, const float* b, int m) { addImpl (a, n, b, m, 1.0f); }
void SpecialMath::addpoly (double* a, int n, const double* b, int m) { addImpl (a, n, b, m, 1.0); }
void SpecialMath::subpoly (float* a, int n, const float* b, int m) { addImpl (a, n, b, m, -1.0f); }
void SpecialMath::subpoly (double* a, int n, const double* b, int m) { addImpl (a, n, b, m, -1.0); }
void SpecialMath::mulpoly (float* a, float c, int n) { mulpolyImpl (a, c, n); }
void SpecialMath::mulpoly (double* a, double c, int n) { mulpolyImpl (a, c, n); }
void SpecialMath::pmulpoly (float* a, int n, const float* b, int m) { pmulpolyImpl (a, n, b, m); }
void SpecialMath::pmulpoly (double* a, int n, const double* b, int m) { pmulpolyImpl (a, n, b, m); }
void SpecialMath::scalepoly (float* a, float c, int n) { scalepolyImpl (a, c, n); }
void SpecialMath::scalepoly (double* a, double c, int n) { scalepolyImpl (a, c, n); }
void SpecialMath::sspoly (float* a, int n, const float* b, int m) { sspolyImpl (a, n, b, m); }
void SpecialMath::sspoly (double* a, int n, const double* b, int m) { sspolyImpl (a, n, b, m); }
void SpecialMath::revpoly (float* a, int n) { revpolyImpl (a, n); }
void SpecialMath::revpoly (double* a, int n) { revpolyImpl (a, n); }
void SpecialMath::diffpoly (float* a, int n) { diffpolyImpl (a, n); }
void SpecialMath::diffpoly (double* a, int n) { diffpolyImpl (a, n); }
void SpecialMath::integratepoly (float* a, int n) { integratepolyImpl (a, n); }
void SpecialMath::integratepoly (double* a, int n) { integratepolyImpl (a, n); }

int SpecialMath::findroot (float* a, float* r, int n) { return findrootImpl (a, r, n); }
int SpecialMath::findroot (double* a, double* r, int n) { return findrootImpl (a, r, n); }

namespace
{
/** The roots of the double polynomial a (a copy is worked on), converted to float into r. */
int rootsInDouble (std::unique_ptr<double[]> copy, float* r, int n)
{
    const std::unique_ptr<double[]> found (new double[2 * size_t (n) + 1]()); // zeros where nothing is found
    const int result = findrootImpl (copy.get(), found.get(), n);
    // On failure the roots found before it are still valid; they are converted too.
    const int count = result >= 0 ? result : n;
    for (int k = 0; k < 2 * count; ++k)
        r[k] = float (found[size_t (k)]);
    return result;
}
} // namespace

int SpecialMath::roots (const float* a, float* r, int n)
{
    if (! holds (n >= 0))
        return -1;
    // Float coefficients are exact in double, and the roots are found there: in float, deflation
    // hands each root's error on to the ones found after it, and now and then a well-conditioned
    // root came out wrong in its fourth digit. In double each root is within the rounding of its
    // float parts.
    std::unique_ptr<double[]> copy (new double[size_t (n) + 1]);
    std::copy (a, a + n + 1, copy.get());
    return rootsInDouble (std::move (copy), r, n);
}

int SpecialMath::roots (const double* a, float* r, int n)
{
    if (! holds (n >= 0))
        return -1;
    std::unique_ptr<double[]> copy (new double[size_t (n) + 1]);
    std::copy (a, a + n + 1, copy.get());
    return rootsInDouble (std::move (copy), r, n);
}

void SpecialMath::roottops (double* a, double* b, const float* r, int n)
{
    if (! holds (n >= 0))
        return;
    a[0] = 1.0;
    b[0] = 0.0;
    for (int k = 0; k < n; ++k)
    {
        // Multiply by (x - z) from the top down: c[j] <- c[j - 1] - z c[j].
        const double zr = r[2 * k], zi = r[2 * k + 1];
        a[k + 1] = 0.0;
        b[k + 1] = 0.0;
        for (int j = k + 1; j >= 0; --j)
        {
            const double lowerRe = j > 0 ? a[j - 1] : 0.0;
            const double lowerIm = j > 0 ? b[j - 1] : 0.0;
            const double re = lowerRe - (zr * a[j] - zi * b[j]);
            const double im = lowerIm - (zr * b[j] + zi * a[j]);
            a[j] = re;
            b[j] = im;
        }
    }
}

float SpecialMath::froot (float (*f) (float, float*, int), float* p, int np, float lo, float hi, float tol)
{
    const float width = std::max (tol, FLT_MIN);
    const float atLow = f (lo, p, np);
    if (atLow == 0.0f)
        return lo;
    const float atHigh = f (hi, p, np);
    if (atHigh == 0.0f)
        return hi;
    if (! ((atLow < 0.0f && atHigh > 0.0f) || (atLow > 0.0f && atHigh < 0.0f)))
        return std::numeric_limits<float>::quiet_NaN(); // no sign change (or NaN): no bracket

    float negativeEnd = atLow < 0.0f ? lo : hi;
    float positiveEnd = atLow < 0.0f ? hi : lo;
    for (;;)
    {
        const float mid = 0.5f * (negativeEnd + positiveEnd);
        // Stop when the bracket is narrow enough, or when float cannot split it any further.
        if (std::fabs (positiveEnd - negativeEnd) <= width || mid == negativeEnd || mid == positiveEnd)
            return mid;
        if (f (mid, p, np) < 0.0f)
            negativeEnd = mid;
        else
            positiveEnd = mid;
    }
}
} // namespace sigdsp
