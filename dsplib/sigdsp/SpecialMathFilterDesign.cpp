/*
 * Computes coefficients and section parameters for filters. The fq functions write a prototype as
 * parallel arrays of corner f and quality q, which fqlowpass, fqhighpass or fqbandpass then
 * rescale in place to the wanted frequencies. From such a pair, dsbiquad or dsbilin makes one
 * analogue section, and stoz turns that into a digital one. Passing the same fs to the rescaling
 * step and to stoz makes the corners land where asked, because the first pre-warps for the mapping
 * the second applies. dzbilin and eqzbiquad skip this path and design digital sections directly,
 * with fc as a fraction of the sampling rate.
 */
#include "dsplib/sigdsp/SpecialMath.h"

#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

// Filter design: first- and second-order analogue and digital sections, the bilinear s-to-z
// mapping, and lowpass prototypes in section form with their lowpass, highpass and bandpass
// transformations. Denominators come first, lowest power first.
namespace sigdsp
{
namespace
{
using contract::holds;

constexpr float twoPiF = 6.2831855f;
constexpr float piF = 3.14159265f;
constexpr double piD = 3.14159265358979323846;

// These values are matched against the plain int type argument of the design functions. The
// first-order functions have no case for bandpass, notch or peaking, which therefore take their
// default branch, a flat response of 1.
enum FilterType
{
    lowpass = 0,
    bandpass = 1,
    highpass = 2,
    notch = 3,
    lowShelf = 4,
    highShelf = 5,
    peaking = 6,
    allpass = 7
};

// Writes as many coefficients as each list holds and checks no bounds, so a and b need room for
// two values from dsbilin and three from dsbiquad.
void setSection (float* a, float* b, std::initializer_list<float> den, std::initializer_list<float> num)
{
    std::copy (den.begin(), den.end(), a);
    std::copy (num.begin(), num.end(), b);
}

/** 1/Q from a quality factor (q > 0) or a bandwidth of -q octaves. */
float inverseQ (float q)
{
    // The constant is ln(2)/2. One octave (q = -1) gives 2 sinh(0.3466) = 0.707, that is Q =
    // 1.414. A q of 0 takes the second branch and gives 0, a section without damping.
    return q > 0.0f ? 1.0f / q : 2.0f * std::sinh (0.346573591f * -q);
}

/** Bessel lowpass sections normalised to -3 dB at 1, orders 1 to 10 (second-order sections in
    increasing Q, then the first-order one). */
struct BesselSection
{
    float f, q;
};
// Row order - 1 holds (order + 1) / 2 used entries and the rest are zero. A q of 0 marks a
// first-order section. The listed second-order q values all exceed 0.5, the limit by which
// fqbandpass tells the two kinds apart.
constexpr BesselSection besselSections[10][5] = {
    { { 1.0f, 0.0f } },
    { { 1.2736f, 0.5773f } },
    { { 1.4524f, 0.691f }, { 1.327f, 0.0f } },
    { { 1.4192f, 0.5219f }, { 1.5912f, 0.8055f } },
    { { 1.5611f, 0.5635f }, { 1.7607f, 0.9165f }, { 1.5069f, 0.0f } },
    { { 1.606f, 0.5103f }, { 1.6913f, 0.6112f }, { 1.9071f, 1.0234f } },
    { { 1.7174f, 0.5324f }, { 1.8235f, 0.6608f }, { 2.0507f, 1.1262f }, { 1.6853f, 0.0f } },
    { { 1.7837f, 0.506f }, { 1.8376f, 0.5596f }, { 1.9591f, 0.7109f }, { 2.1953f, 1.2258f } },
    { { 1.8794f, 0.5197f }, { 1.9488f, 0.5894f }, { 2.0815f, 0.7606f }, { 2.3235f, 1.322f }, { 1.8575f, 0.0f } },
    { { 1.949f, 0.504f }, { 1.987f, 0.538f }, { 2.068f, 0.62f }, { 2.211f, 0.81f }, { 2.485f, 1.415f } },
};

/** Pre-warped corner: the analogue frequency that the bilinear transform maps onto fc. */
float warped (float fc, float fs)
{
    // With fs of 0 or less the design stays analogue and fc passes through unchanged. For fc =
    // 12000 and fs = 48000 the tangent is 1 and the result is 48000/pi, about 15279. fc has to
    // stay below fs/2, where the tangent has its pole.
    return fs > 0.0f ? std::tan (piF * fc / fs) * fs / piF : fc;
}
} // namespace

//==============================================================================
void SpecialMath::dsbilin (float* a, float* b, float fc, int type, float gain)
{
    const float w = twoPiF * fc;
    // Half the gain in dB as a factor. The shelves use it on both sides of the fraction, so their
    // full gain is g1 * g1: the low shelf reaches w * g1 / (w / g1) at DC, the high shelf g1 * g1
    // at high frequencies.
    const float g1 = std::pow (10.0f, gain / 40.0f);
    switch (type)
    {
        case lowpass:   setSection (a, b, { w, 1.0f }, { w, 0.0f }); break;
        case highpass:  setSection (a, b, { w, 1.0f }, { 0.0f, 1.0f }); break;
        case lowShelf:  setSection (a, b, { w / g1, 1.0f }, { w * g1, 1.0f }); break;
        case highShelf: setSection (a, b, { w * g1, 1.0f }, { w * g1, g1 * g1 }); break;
        case allpass:   setSection (a, b, { w, 1.0f }, { -w, 1.0f }); break;
        default:        setSection (a, b, { 1.0f, 1.0f }, { 1.0f, 1.0f }); break;
    }
}

void SpecialMath::dsbiquad (float* a, float* b, float fc, float q, int type, float gain)
{
    const float w = twoPiF * fc;
    const float w2 = w * w;
    const float m = inverseQ (q);
    const float A = std::pow (10.0f, gain / 40.0f);
    // g is the square root of A, and A * A is the full gain. It places the shelf's damping terms
    // symmetrically between numerator and denominator; peaking instead multiplies and divides the
    // damping by A, so that at fc, where the other terms cancel, the ratio is A * A.
    const float g = std::pow (10.0f, gain / 80.0f);
    switch (type)
    {
        case lowpass:   setSection (a, b, { w2, m * w, 1.0f }, { w2, 0.0f, 0.0f }); break;
        case bandpass:  setSection (a, b, { w2, m * w, 1.0f }, { 0.0f, m * w, 0.0f }); break;
        case highpass:  setSection (a, b, { w2, m * w, 1.0f }, { 0.0f, 0.0f, 1.0f }); break;
        case notch:     setSection (a, b, { w2, m * w, 1.0f }, { w2, 0.0f, 1.0f }); break;
        case lowShelf:  setSection (a, b, { w2 / A, m * w / g, 1.0f }, { A * w2, g * m * w, 1.0f }); break;
        case highShelf: setSection (a, b, { A * w2, g * m * w, 1.0f }, { A * w2, A * g * m * w, A * A }); break;
        case peaking:   setSection (a, b, { w2, m * w / A, 1.0f }, { w2, A * m * w, 1.0f }); break;
        case allpass:   setSection (a, b, { w2, m * w, 1.0f }, { w2, -m * w, 1.0f }); break;
        default:        setSection (a, b, { 1.0f, 1.0f, 1.0f }, { 1.0f, 1.0f, 1.0f }); break;
    }
}

void SpecialMath::dzbilin (float* a, float* b, float fc, int type, float gain)
{
    // fc is a fraction of the sampling rate, so w is half the corner's angle per sample and its
    // tangent is the pre-warped corner.
    const float w = piF * fc;
    const float g1 = std::pow (10.0f, gain / 40.0f);
    const float sw = std::sin (w), cw = std::cos (w);
    a[0] = 1.0f;
    switch (type)
    {
        case lowpass:
        {
            // Dividing sines and cosines instead of forming t keeps k finite at fc = 0.5, where it
            // is 2. At fc = 0.25, t is 1 and k is 1, giving a[1] = 0 and b[0] = b[1] = 0.5.
            const float k = 2.0f * sw / (sw + cw); // 2t / (1 + t), t = tan w
            a[1] = k - 1.0f;
            b[0] = b[1] = k / 2.0f;
            break;
        }
        case highpass:
        {
            const float k = 2.0f * sw / (sw + cw);
            a[1] = k - 1.0f;
            b[0] = 1.0f - k / 2.0f;
            b[1] = -b[0];
            break;
        }
        case lowShelf:
        {
            // Dividing by g1 here, and multiplying by it in the high shelf, moves the pole so that
            // fc sits at half the dB gain. The sums (b[0] + b[1]) / (1 + a[1]) reduce to g1 * g1
            // at DC, and the differences to 1 at Nyquist.
            const float t = std::tan (w) / g1;
            const float d = 1.0f / (t + 1.0f);
            a[1] = (t - 1.0f) * d;
            b[0] = (g1 * g1 * t + 1.0f) * d;
            b[1] = (g1 * g1 * t - 1.0f) * d;
            break;
        }
        case highShelf:
        {
            const float t = g1 * std::tan (w);
            const float d = 1.0f / (t + 1.0f);
            a[1] = (t - 1.0f) * d;
            b[0] = (t + g1 * g1) * d;
            b[1] = (t - g1 * g1) * d;
            break;
        }
        case allpass:
        {
            const float k = 2.0f * sw / (sw + cw) - 1.0f;
            a[1] = k;
            b[0] = k;
            b[1] = 1.0f;
            break;
        }
        default:
            a[1] = 0.0f;
            b[0] = 1.0f;
            b[1] = 0.0f;
            break;
    }
}

void SpecialMath::eqzbiquad (double* a, double* b, float fc, float q, int type, float gain)
{
    // The full angle per sample, unlike the half angle in dzbilin. The band-shaped types need fc
    // above 0, since w / sw below is 0/0 there.
    const double w = 2.0 * piD * double (fc);
    const double sw = std::sin (w), cw = std::cos (w);

    // Bandwidth in octaves, whichever way q was given. A positive q is converted by (2 / ln 2)
    // asinh(1 / (2q)), so q = 1 becomes about 1.39 octaves.
    double bandwidth;
    if (q > 0.0f)
    {
        const float x = 0.5f / q;
        bandwidth = double (2.88539004f * std::log (std::sqrt (x * x + 1.0f) + x));
    }
    else
        bandwidth = double (-q);
    // The bandwidth of the band-shaped types is widened for the compression of the digital
    // frequency scale towards the Nyquist frequency.
    if (type == bandpass || type == notch || type == peaking || type == allpass)
        bandwidth = (w / sw) / (0.03225 * w * w * w + 1.0 / bandwidth);
    // Undoes the conversion from q: for types whose bandwidth was not widened, a positive q gives
    // alpha = sw / (2q).
    const double alpha = sw * std::sinh (0.34657359027997264 * bandwidth);

    const double A = std::pow (10.0, double (gain) / 40.0);
    const double g = std::pow (10.0, double (gain) / 80.0);

    // Takes the numerator first and divides everything by a0, so a[0] is exactly 1 for each type.
    auto set = [a, b] (double b0, double b1, double b2, double a0, double a1, double a2) {
        b[0] = b0 / a0;
        b[1] = b1 / a0;
        b[2] = b2 / a0;
        a[0] = 1.0;
        a[1] = a1 / a0;
        a[2] = a2 / a0;
    };
    switch (type)
    {
        case lowpass:  set ((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha); break;
        case bandpass: set (alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha); break;
        case highpass: set ((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha); break;
        case notch:    set (1, -2 * cw, 1, 1 + alpha, -2 * cw, 1 - alpha); break;
        case lowShelf:
            set (A * ((A + 1) - (A - 1) * cw + 2 * g * alpha), 2 * A * ((A - 1) - (A + 1) * cw),
                 A * ((A + 1) - (A - 1) * cw - 2 * g * alpha), (A + 1) + (A - 1) * cw + 2 * g * alpha,
                 -2 * ((A - 1) + (A + 1) * cw), (A + 1) + (A - 1) * cw - 2 * g * alpha);
            break;
        case highShelf:
            set (A * ((A + 1) + (A - 1) * cw + 2 * g * alpha), -2 * A * ((A - 1) + (A + 1) * cw),
                 A * ((A + 1) + (A - 1) * cw - 2 * g * alpha), (A + 1) - (A - 1) * cw + 2 * g * alpha,
                 2 * ((A - 1) - (A + 1) * cw), (A + 1) - (A - 1) * cw - 2 * g * alpha);
            break;
        case peaking:  set (1 + alpha * A, -2 * cw, 1 - alpha * A, 1 + alpha / A, -2 * cw, 1 - alpha / A); break;
        // The numerator is the denominator in reverse order, which gives magnitude 1 at every
        // frequency and leaves just the phase to vary.
        case allpass:  set (1 - alpha, -2 * cw, 1 + alpha, 1 + alpha, -2 * cw, 1 - alpha); break;
        default:       set (1, 0, 0, 1, 0, 0); break;
    }
}

// Substitutes s = K (z - 1) / (z + 1). All four arrays hold n + 1 values. No pre-warping happens
// here: an analogue corner has to come from a warped frequency to land on its target. With n = 1
// and as = { w, 1 } the result is a = { 1, (w - K) / (w + K) }.
void SpecialMath::stoz (double* a, double* b, const float* as, const float* bs, int n, float fs)
{
    if (! holds (n >= 0))
        return;

    // A(z) = sum as[k] (K (z - 1))^k (z + 1)^(n - k), built up one order at a time in ascending
    // powers of z: multiply by (z + 1), then add the next coefficient times the factor.
    const double K = 2.0 * double (fs);
    // Coefficients of (K (z - 1))^k in ascending powers of z, raised by one order per pass.
    std::vector<double> factor (size_t (n) + 1, 0.0);
    factor[0] = 1.0;
    std::fill (a, a + n + 1, 0.0);
    std::fill (b, b + n + 1, 0.0);
    a[0] = as[0];
    b[0] = bs[0];
    for (int k = 1; k <= n; ++k)
    {
        // Runs downwards because each entry needs its lower neighbour's value from the previous
        // order. For the same reason factor[0] is updated after the loop.
        for (int j = k; j >= 1; --j)
        {
            a[j] += a[j - 1];
            b[j] += b[j - 1];
            factor[size_t (j)] = K * (factor[size_t (j) - 1] - factor[size_t (j)]);
        }
        factor[0] = -K * factor[0];
        for (int j = 0; j <= k; ++j)
        {
            a[j] += double (as[k]) * factor[size_t (j)];
            b[j] += double (bs[k]) * factor[size_t (j)];
        }
    }

    // Ascending powers of z become ascending powers of z^-1; normalise to a[0] = 1.
    std::reverse (a, a + n + 1);
    // Reversal amounts to multiplying both polynomials by z^-n, which leaves their ratio
    // unchanged.
    std::reverse (b, b + n + 1);
    const double scale = 1.0 / a[0];
    for (int j = 0; j <= n; ++j)
    {
        a[j] *= scale;
        b[j] *= scale;
    }
}

//==============================================================================
void SpecialMath::fqbutter (float* f, float* q, int N)
{
    if (! holds (N >= 1))
        return;
    float e = 0.5f;
    if (N % 2 == 1)
    {
        f[(N - 1) / 2] = 1.0f;
        q[(N - 1) / 2] = 0.0f;
        e = 1.0f;
    }
    for (int i = 0; i < N / 2; ++i)
    {
        f[i] = 1.0f;
        // The cosine is of a pole's angle from the negative real axis. Odd orders start one full
        // step away, as the real pole takes angle 0. N = 4 gives q = 0.541 and 1.307; N = 3 gives
        // q = 1.
        q[i] = 0.5f / std::cos (piF * (e + float (i)) / float (N));
    }
}

int SpecialMath::fqbessel (float* f, float* q, int N)
{
    // The table ends at order 10; higher orders give the order-10 sections and nothing more (the
    // caller learns how many from the result), orders below 1 give none.
    if (N < 1)
        return 0;
    const int order = std::min (N, 10);
    const int sections = (order + 1) / 2;
    for (int i = 0; i < sections; ++i)
    {
        f[i] = besselSections[order - 1][i].f;
        q[i] = besselSections[order - 1][i].q;
    }
    return sections;
}

void SpecialMath::fqcheby (float* f, float* q, float dev, int N)
{
    if (! holds (N >= 1))
        return;
    // dev is the passband ripple in dB and its sign is ignored. It must not be 0, which would make
    // the root 0 and its inverse infinite.
    const float inverseEpsilon = 1.0f / std::sqrt (std::exp (0.23025851f * std::fabs (dev)) - 1.0f);
    const float v = std::asinh (inverseEpsilon) / float (N);
    const float ch = std::cosh (v), sh = std::sinh (v);
    float e = 0.5f;
    if (N % 2 == 1)
    {
        f[(N - 1) / 2] = sh;
        q[(N - 1) / 2] = 0.0f;
        e = 1.0f;
    }
    for (int i = 0; i < N / 2; ++i)
    {
        const float t = std::cos (piF * (e + float (i)) / float (N));
        // The poles lie on an ellipse with real part sh * t, and this is their distance from the
        // origin. The prototype's ripple band ends at 1, which is not its -3 dB point. For 1 dB
        // and N = 2, f is 1.050 and q is 0.957.
        f[i] = std::sqrt (ch * ch - t * t);
        q[i] = f[i] / (2.0f * sh * t);
    }
}

void SpecialMath::fqlowpass (float* f, float fc, int ns, float fs)
{
    const float F = warped (fc, fs);
    for (int i = 0; i < ns; ++i)
        f[i] = F * f[i];
}

void SpecialMath::fqhighpass (float* f, float fc, int ns, float fs)
{
    const float F = warped (fc, fs);
    // Lowpass to highpass inverts the frequency axis, so a section above the corner moves below
    // it: f = 1.2736 with F = 1000 becomes 785. q stays valid because inversion keeps a pole
    // pair's angle. The sections must then be built with the highpass type.
    for (int i = 0; i < ns; ++i)
        f[i] = F / f[i];
}

// Turns ns lowpass sections into 2 * ns bandpass entries in place, so f, q and gs all need room
// for 2 * ns values. gs is a gain factor for each entry.
void SpecialMath::fqbandpass (float* f, float* q, float* gs, float fc, float bw, int ns, float fs)
{
    float centre = fc, width = bw;
    if (fs > 0.0f)
    {
        // Warp the two band edges, then take their geometric centre and difference.
        const float m = std::sqrt (bw * bw + 4.0f * fc * fc);
        // (m + bw) / 2 and (m - bw) / 2 are the band edges, whose product is fc * fc and
        // difference bw. For fc = 1000 and bw = 1500, m is 2500 and the edges are 2000 and 500.
        const float r = std::tan ((m + bw) * piF / (2.0f * fs));
        const float t = std::tan ((m - bw) * piF / (2.0f * fs));
        centre = std::sqrt (r * t) * fs / piF;
        width = (r - t) * fs / piF;
    }

    // Each section i becomes the entries 2i and 2i + 1; working downwards keeps the unread
    // sections in place.
    for (int i = ns - 1; i >= 0; --i)
    {
        // Both values are copied first because section 0 is overwritten by its own results.
        const float prototype = f[i];
        const float Q = q[i];
        if (Q < 0.5f)
        {
            // A real pole at -prototype maps to one pole pair at the centre with bandwidth
            // width * prototype; the second entry is a filler without a pole pair.
            f[2 * i] = centre;
            q[2 * i] = centre / (width * prototype);
            gs[2 * i] = 1.0f;
            f[2 * i + 1] = centre;
            // With this q, dsbiquad's bandpass numerator is all zeros, so a caller has to leave
            // the entry out of the cascade.
            q[2 * i + 1] = 0.0f;
            gs[2 * i + 1] = 1.0f;
            continue;
        }
        const float B = width * prototype;
        const float E = 4.0f * centre * centre;
        const float D = E + B * B;
        // Q of at least 0.5 keeps the inner root real and R no smaller than E, so u below is real
        // too.
        const float R = (D + std::sqrt (D * D - B * B * E / (Q * Q))) / 2.0f;
        const float t = std::sqrt (R);
        const float u = std::sqrt (R - E);
        // The two centres multiply to centre squared, mirrored around it on a logarithmic scale.
        // For centre, B and Q all 1, t is 2.189 and the centres are 0.650 and 1.539.
        f[2 * i] = (t - u) / 2.0f;
        f[2 * i + 1] = (t + u) / 2.0f;
        q[2 * i] = q[2 * i + 1] = t * Q / B;
        // Makes up for the loss of two bandpass sections, each with unit gain at its own centre,
        // being tuned apart: together the gains restore the numerator (B s)^2 of the transformed
        // section.
        gs[2 * i] = gs[2 * i + 1] = t * Q / centre;
    }
}
} // namespace sigdsp
