#pragma once

#include "dsplib/sigdsp/Cpx.h"
#include "dsplib/sigdsp_export.h"

namespace sigdsp
{
/** Special functions, polynomial arithmetic, Chebyshev series and filter design: static functions
    only.

    Aims:
    - Special functions as pure functions of their arguments: table-driven piecewise polynomials
      (one range test, one table lookup, one polynomial) where double precision is asked for, and
      bounded iterations for the incomplete gamma and beta functions and Bessel functions of higher
      order.
    - One polynomial convention for the whole library: a polynomial of degree n is an array of n + 1
      coefficients in ascending powers, a[0] + a[1] x + ... + a[n] x^n, and functions take the
      degree n, not the length. Every polynomial function works in place on its first array, which
      must have room for the result's degree.

    Notes:
    - Roots are written as interleaved complex values: root k at r[2k] (real) and r[2k + 1]
      (imaginary).
    - findroot and roots restart from points drawn with the standard library's rand, which the
      library never seeds; the order of the roots and their last bits may depend on the draws.
    - Sizes outside a function's rule assert in debug builds and change nothing.
    - Every function is reentrant on distinct arrays.
*/
class SIGDSP_API SpecialMath
{
public:
    SpecialMath() = delete;

    //==============================================================================
    /** @name Special functions
        Failures are reported by value only: -1 from rgamma and rbeta for invalid parameters or no
        convergence, NaN or infinities outside a function's domain, NaN for a NaN argument. */
    ///@{

    /** Inverse hyperbolic functions; acosh needs x >= 1 and atanh -1 < x < 1 (NaN or +-inf
        outside). */
    static float asinhf (float x);
    static double asinh (double x);
    static float acoshf (float x);
    static double acosh (double x);
    static float atanhf (float x);
    static double atanh (double x);

    /** Error function, relative error below 3e-16 over the whole line (erff rounds erf). */
    static float erff (float x);
    static double erf (double x);
    /** Complementary error function, relative error below 1e-13 wherever the result is a normal
        double (erfcf computes in double). */
    static float erfcf (float x);
    static double erfc (double x);

    /** ln Gamma(|x|) by a short method for float results: about 5e-8 relative before the result's
        own rounding to float; +inf at 0 and at +-inf, and where the result exceeds the float range. */
    static float gammalnf (float x);
    /** ln Gamma(|x|), absolute error below 2e-15 max(1, |ln Gamma|); +inf at 0. */
    static double gammaln (double x);

    /** Inverse of the standard normal distribution function; -FLT_MAX for p <= 0, +FLT_MAX for
        p >= 1. */
    static float probit (float p);
    /** Regularised lower incomplete gamma function P(a, x); 0 for x <= 0, -1 for a <= 0. */
    static float rgamma (float a, float x);
    /** Regularised incomplete beta function I_x(a, b); 0 for x <= 0, 1 for x >= 1, -1 for a <= 0 or
        b <= 0. */
    static float rbeta (float x, float a, float b);
    /** Bessel function of the first kind J_n(x) of any integer order, computed in double. */
    static float bessj (float x, int n);
    /** J_0 and J_1 with absolute error below 2e-15 for every argument (far out the phase is
        formed from the cosine and sine of x itself, never from x - pi/4 rounded to double). */
    static double dbesj0 (double x);
    static double dbesj1 (double x);
    ///@}

    //==============================================================================
    /** @name Polynomial arithmetic (float and double behave identically in their precision) */
    ///@{

    /** a <- a + b, aligned at the constant term; the result has degree max(n, m). b may be a. */
    static void addpoly (float* a, int n, const float* b, int m);
    static void addpoly (double* a, int n, const double* b, int m);
    /** a <- a - b; the result has degree max(n, m). */
    static void subpoly (float* a, int n, const float* b, int m);
    static void subpoly (double* a, int n, const double* b, int m);
    /** a <- c a. */
    static void mulpoly (float* a, float c, int n);
    static void mulpoly (double* a, double c, int n);
    /** a <- a b, degree n + m; b must not overlap a. */
    static void pmulpoly (float* a, int n, const float* b, int m);
    static void pmulpoly (double* a, int n, const double* b, int m);
    /** p(x) <- p(c x). */
    static void scalepoly (float* a, float c, int n);
    static void scalepoly (double* a, double c, int n);
    /** p(x) <- p(q(x)) with q of degree m in b: degree n m. Allocates a temporary. */
    static void sspoly (float* a, int n, const float* b, int m);
    static void sspoly (double* a, int n, const double* b, int m);
    /** p(x) <- x^n p(1/x): the coefficients reversed. */
    static void revpoly (float* a, int n);
    static void revpoly (double* a, int n);
    /** Derivative in place; a[n] becomes 0. */
    static void diffpoly (float* a, int n);
    static void diffpoly (double* a, int n);
    /** Integral with constant 0 in place, keeping n + 1 entries: a[n] of the input is dropped, so
        the input must have degree at most n - 1 for an exact integral. */
    static void integratepoly (float* a, int n);
    static void integratepoly (double* a, int n);
    ///@}

    //==============================================================================
    /** @name Roots */
    ///@{

    /** All roots of the degree-n polynomial a (Laguerre's method with deflation), into r (room for
        2n values): zero roots first, then the iterated roots in the order found (a complex root
        followed by its conjugate), then the last one or two in closed form. Top coefficients that
        are exactly 0 lower the degree. Returns the number of roots, or -1 when the iteration budget
        ran out (the roots written so far are valid). a is destroyed.
        The float overload works in float throughout: deflation hands each root's error on to the
        roots found after it, so a well-conditioned root is typically within a few 1e-7 relative
        but now and then off by 1e-4 or more (random degree-10 polynomials). roots with float
        coefficients does not have this limit. */
    static int findroot (float* a, float* r, int n);
    static int findroot (double* a, double* r, int n);
    /** findroot on a private copy of a, in double for either overload (float coefficients are
        widened exactly), the roots rounded to float: a root with a moderate condition number is
        within the rounding of its float parts. */
    static int roots (const float* a, float* r, int n);
    static int roots (const double* a, float* r, int n);
    /** Coefficients of prod (x - z_k) over the n complex roots in r: real parts into a, imaginary
        parts into b (n + 1 each, leading coefficient 1). */
    static void roottops (double* a, double* b, const float* r, int n);

    /** A zero of f(x, p, np) on [lo, hi] by bisection. The ends are oriented by the signs of f
        there (lo and hi may come in either order, and f may rise or fall); the search stops when
        the bracket is no wider than tol and returns its midpoint. An end where f is 0 is returned
        as it is; f of one sign at both ends (no bracket) gives NaN. */
    static float froot (float (*f) (float, float*, int), float* p, int np, float lo, float hi, float tol);
    ///@}

    //==============================================================================
    /** @name Chebyshev series, interpolation and integration
        A Chebyshev series co[0..n] means sum co[k] T_k(x) on [-1, 1] with co[0] at full weight. */
    ///@{

    /** Power coefficients of T_n into co[0..n]. */
    static void chebypoly (double* co, int n);
    /** Chebyshev series to power series, in place. */
    static void chebytops (double* co, int n);
    /** Power series to Chebyshev series, in place. */
    static void pstocheby (double* co, int n);
    /** Degree-n Chebyshev approximation of m samples taken as equidistant on [-1, 1] (y[0] at -1,
        y[m-1] at +1); returns the largest deviation at the samples relative to the largest sample
        magnitude (NaN for m < 1, and for all-zero samples). m >= 2 for a meaningful result. */
    static float chebyapprox (double* co, int n, const float* y, int m);
    /** Extremum of the parabola through (-1, p0), (0, p1), (1, p2): (offset, value); (0, p1) when
        the extremum is not strictly inside (-1, 1) or there is no curvature. */
    static cpx paraext (float p0, float p1, float p2);
    /** Cubic co[0..3] (ascending powers of x) through (x0, y0) and (x1, y1) with slopes d0 and d1;
        coincident abscissae give the constant mean of y0 and y1. */
    static void fitcubic (double* co, float x0, float y0, float d0, float x1, float y1, float d1);
    /** Cubic over [x[1], x[2]] of four points, the slopes at the inner points from the chords. */
    static void fitcubic (double* co, const float* x, const float* y);
    /** Catmull-Rom segment between y[1] (t = 0) and y[2] (t = 1) of four equidistant samples. */
    static void fitcubic (float* co, const float* y);
    /** One classical Runge-Kutta step of y' = f(y; p, np) with step h; returns the increment of y. */
    static float rk4 (float (*f) (float, float*, int), float* p, int np, float y, float h);
    ///@}

    //==============================================================================
    /** @name Filter design
        Denominator first, lowest power first. Digital sections have a[0] = 1 (the BlockOps filter
        convention); analogue sections are monic in s. Type codes: 0 lowpass, 1 bandpass (peak gain
        1), 2 highpass, 3 notch, 4 low shelf, 5 high shelf, 6 peaking, 7 allpass; any other code
        gives a pass-through (the first-order functions also for 1, 3 and 6). Gains are in dB; a
        second-order q > 0 is a quality factor, q <= 0 a bandwidth of -q octaves.

        Prototype sections: f[i], q[i] per section, q >= 0.5 a second-order section and q = 0 a
        first-order one; second-order sections come first in increasing Q, then the first-order
        section of an odd order. Frequencies are normalised to the -3 dB point (Butterworth,
        Bessel) or the pass-band edge (Chebyshev). */
    ///@{

    /** First-order digital section, fc a fraction of the sampling rate (0 < fc < 1/2). */
    static void dzbilin (float* a, float* b, float fc, int type, float gain);
    /** Second-order digital section (bilinear with pre-warping; band-shaped types with their
        bandwidth corrected for the digital frequency scale), fc a fraction of the sampling rate. */
    static void eqzbiquad (double* a, double* b, float fc, float q, int type, float gain);
    /** Analogue H(s) of order n (n + 1 coefficients each) to digital by s = 2 fs (z - 1)/(z + 1),
        without pre-warping; a and b receive n + 1 doubles each. */
    static void stoz (double* a, double* b, const float* as, const float* bs, int n, float fs);
    /** First-order analogue section, fc in Hz. */
    static void dsbilin (float* a, float* b, float fc, int type, float gain);
    /** Second-order analogue section, fc in Hz. */
    static void dsbiquad (float* a, float* b, float fc, float q, int type, float gain);
    /** Butterworth prototype of order N >= 1: (N + 1)/2 sections. */
    static void fqbutter (float* f, float* q, int N);
    /** Bessel prototype from its table of orders 1 to 10. Returns the number of sections written:
        (N + 1)/2, at most 5 (orders above 10 give the order-10 sections), 0 for N < 1. */
    static int fqbessel (float* f, float* q, int N);
    /** Chebyshev type I prototype of order N >= 1 with pass-band ripple dev dB. */
    static void fqcheby (float* f, float* q, float dev, int N);
    /** Scales ns prototype sections to a lowpass of corner fc Hz, pre-warped for the sampling rate
        fs (fs <= 0: no pre-warping). */
    static void fqlowpass (float* f, float fc, int ns, float fs);
    /** Turns ns prototype sections into a highpass of corner fc Hz. */
    static void fqhighpass (float* f, float fc, int ns, float fs);
    /** Turns ns prototype sections into a bandpass of geometric centre fc and bandwidth bw (Hz):
        2 ns sections (f, q and gs need room for them), with the gains in gs. A first-order
        prototype section gives one pole pair and a filler entry of q = 0. */
    static void fqbandpass (float* f, float* q, float* gs, float fc, float bw, int ns, float fs);
    ///@}
};
} // namespace sigdsp
