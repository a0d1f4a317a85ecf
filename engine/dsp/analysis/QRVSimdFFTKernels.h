#pragma once

#include "engine/dsp/analysis/QRVSimdFFT.h"
#include "engine/dsp/analysis/QRVSimdFFTVector.h"

#include <alloca.h>
#include <cstdint>
#include <cstring>
#include <utility>

/** The transforms of the FFT engine, written once over a vector build V (QRVSimdFFTVector.h).
    The C interface runs QRVSimdFFTKernels<QRVSimdFFTVectorNative>; every build can be run
    directly, which is how the portable one is tested on x86.

    Layout of the work: the N values (real samples, or complex values) are N/4 vectors, lane j of
    vector k holding value 4k + j, so each lane carries one decimated sequence x_j[k] = x[4k + j]
    of length n = N/4. The radix passes transform the four lanes at once; a radix-4 step then
    merges the lane spectra Y_j into X[u + t N/4] = sum_j (-i)^(jt) W^(ju) Y_j[u], W = e^(-2 pi i/N).

    Real lane spectra are in half-complex order: Y[0], Re Y[1], Im Y[1], ..., Y[n/2]. */
template <typename V>
class QRVSimdFFTKernels
{
public:
    using Vec = typename V::Vec;

    /** One transform; ordered chooses the canonical order of the spectrum side. Never allocates
        while a work buffer is given or the data fits SIMDFFT_MAX_STACK_SCRATCH_BYTES. */
    static void transform (const simdfft_setup& setup, const float* input, float* output, float* work,
                           int direction, bool ordered)
    {
        const size_t numBytes = _numFloats (setup) * sizeof (float);
        float* heapScratch = nullptr;

        if (work == nullptr)
        {
            if (numBytes <= SIMDFFT_MAX_STACK_SCRATCH_BYTES)
            {
                auto raw = reinterpret_cast<std::uintptr_t> (alloca (numBytes + 64));
                work = reinterpret_cast<float*> ((raw + 63) & ~std::uintptr_t (63));
            }
            else
            {
                heapScratch = static_cast<float*> (simdfft_aligned_malloc (numBytes));
                if (heapScratch == nullptr)
                    return;
                work = heapScratch;
            }
        }

        _run (setup, input, output, work, direction == SIMDFFT_FORWARD, ordered);
        simdfft_aligned_free (heapScratch);
    }

    /** Permutes a spectrum between the internal order and the canonical order. */
    static void reorder (const simdfft_setup& setup, const float* input, float* output, int direction)
    {
        const auto* in = reinterpret_cast<const Vec*> (input);
        auto* out = reinterpret_cast<Vec*> (output);

        if (setup.kind == SIMDFFT_REAL)
        {
            if (direction == SIMDFFT_FORWARD)
                _reorderRealToCanonical (setup, in, out);
            else
                _reorderRealToInternal (setup, in, out);
        }
        else
        {
            if (direction == SIMDFFT_FORWARD)
                _reorderComplexToCanonical (setup, in, out);
            else
                _reorderComplexToInternal (setup, in, out);
        }
    }

    /** ab += a * b * scaling on spectra in the internal order. */
    static void convolveAccumulate (const simdfft_setup& setup, const float* a, const float* b, float* ab,
                                    float scaling)
    {
        // A real spectrum packs the two real bins X[0] and X[N/2] in lane 0 of the first pair;
        // they are multiplied as reals once the complex loop has passed.
        const float ab0 = ab[0], ab4 = ab[4], a0 = a[0], a4 = a[4], b0 = b[0], b4 = b[4];

        const auto* va = reinterpret_cast<const Vec*> (a);
        const auto* vb = reinterpret_cast<const Vec*> (b);
        auto* vab = reinterpret_cast<Vec*> (ab);
        const Vec scale = V::splat (scaling);

        for (int pair = 0; pair < setup.vector_pairs; ++pair)
        {
            const Vec ar = va[2 * pair], ai = va[2 * pair + 1];
            const Vec br = vb[2 * pair], bi = vb[2 * pair + 1];
            vab[2 * pair] = vab[2 * pair] + (ar * br - ai * bi) * scale;
            vab[2 * pair + 1] = vab[2 * pair + 1] + (ai * br + ar * bi) * scale;
        }

        if (setup.kind == SIMDFFT_REAL)
        {
            ab[0] = ab0 + a0 * b0 * scaling;
            ab[4] = ab4 + a4 * b4 * scaling;
        }
    }

private:
    //==============================================================================
    /** Four complex values, one per lane. */
    struct Complex
    {
        Vec re, im;

        friend Complex operator+ (Complex a, Complex b) { return { a.re + b.re, a.im + b.im }; }
        friend Complex operator- (Complex a, Complex b) { return { a.re - b.re, a.im - b.im }; }
        friend Complex operator* (Complex a, Vec scale) { return { a.re * scale, a.im * scale }; }
    };

    static Complex _load (const Vec* p) { return { p[0], p[1] }; }
    static Complex _loadConj (const Vec* p) { return { p[0], -p[1] }; }
    static void _store (Vec* p, Complex c) { p[0] = c.re; p[1] = c.im; }

    static Complex _timesI (Complex a) { return { -a.im, a.re }; }
    static Complex _timesMinusI (Complex a) { return { a.im, -a.re }; }

    /** a (wr + i wi) and a (wr - i wi). */
    static Complex _rotate (Complex a, Vec wr, Vec wi) { return { a.re * wr - a.im * wi, a.im * wr + a.re * wi }; }
    static Complex _rotateBack (Complex a, Vec wr, Vec wi) { return { a.re * wr + a.im * wi, a.im * wr - a.re * wi }; }

    /** The same with a stage twiddle (cos, sin) read from the table. */
    static Complex _rotate (Complex a, const float* w)
    {
        Vec wr, wi;
        V::splatPair (w, wr, wi);
        return _rotate (a, wr, wi);
    }

    static Complex _rotateBack (Complex a, const float* w)
    {
        Vec wr, wi;
        V::splatPair (w, wr, wi);
        return _rotateBack (a, wr, wi);
    }

    /** Backward transforms turn by +i and by the twiddles, forward ones by -i and the conjugates. */
    template <bool Backward> static Complex _twiddle (Complex a, const float* w) { return Backward ? _rotate (a, w) : _rotateBack (a, w); }

    static size_t _numFloats (const simdfft_setup& setup)
    {
        return setup.kind == SIMDFFT_REAL ? size_t (setup.size) : 2 * size_t (setup.size);
    }

    //==============================================================================
    /** Hands out the two buffers a transform alternates between. */
    struct PingPong
    {
        Vec* next;
        Vec* other;

        Vec* take()
        {
            Vec* buffer = next;
            std::swap (next, other);
            return buffer;
        }
    };

    static void _run (const simdfft_setup& setup, const float* input, float* output, float* work, bool forward,
                      bool ordered)
    {
        // One step per radix pass plus the merge (or split) of the lanes, which also does the
        // reorder of ordered transforms; complex passes read and write interleaved values at the
        // ends, so no step of its own splits or joins them.
        const int numSteps = setup.factors[1] + 1;

        auto* out = reinterpret_cast<Vec*> (output);
        auto* scratch = reinterpret_cast<Vec*> (work);

        // Every step reads one buffer and writes the other. Start so that the last step writes the
        // output; an in-place call must start in the scratch and may then end there.
        const bool startInOutput = input != output && numSteps % 2 == 1;
        PingPong buffers { startInOutput ? out : scratch, startInOutput ? scratch : out };

        const auto* src = reinterpret_cast<const Vec*> (input);
        auto step = [&] (void (*stepFunction) (const simdfft_setup&, const Vec*, Vec*))
        {
            Vec* dst = buffers.take();
            stepFunction (setup, src, dst);
            src = dst;
        };

        if (setup.kind == SIMDFFT_REAL && forward)
        {
            src = _realForwardPasses (setup, src, buffers);
            step (ordered ? _realFinalize<true> : _realFinalize<false>);
        }
        else if (setup.kind == SIMDFFT_REAL)
        {
            step (ordered ? _realPreprocess<true> : _realPreprocess<false>);
            src = _realBackwardPasses (setup, src, buffers);
        }
        else if (forward)
        {
            src = _complexPasses<false> (setup, src, buffers);
            step (ordered ? _complexFinalize<true> : _complexFinalize<false>);
        }
        else
        {
            step (ordered ? _complexPreprocess<true> : _complexPreprocess<false>);
            src = _complexPasses<true> (setup, src, buffers);
        }

        if (src != out)
            std::memcpy (out, src, _numFloats (setup) * sizeof (float));
    }

    //==============================================================================
    // Real forward passes. A decimation-in-time stage of radix r builds, for each of l1
    // sequences k, the half-complex spectrum of length r * ido (output block k) from the r
    // half-complex spectra of length ido of its decimated sequences (input blocks k + l1 j):
    // X[s + ido t] = sum_j e^(-2 pi i jt/r) Z_j[s], Z_j[s] = W_L^(js) Y_j[s], L = r * ido.
    // Bins above L/2 are stored as the conjugates of their mirrors.

    template <bool SingleElement>
    static void _realForwardRadix2 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        for (int k = 0; k < l1; ++k)
        {
            const Vec* y0 = cc + ido * k;
            const Vec* y1 = y0 + ido * l1;
            Vec* x0 = ch + 2 * ido * k;
            Vec* x1 = x0 + ido;

            x0[0] = y0[0] + y1[0];
            x1[ido - 1] = y0[0] - y1[0];

            for (int i = 1; i + 1 < ido; i += 2)
            {
                const int ic = ido - i - 2;
                const Complex a = _load (y0 + i);
                const Complex b = _rotateBack (_load (y1 + i), wa1 + i - 1);
                _store (x0 + i, a + b);
                x1[ic] = a.re - b.re;
                x1[ic + 1] = b.im - a.im;
            }

            if ((ido & 1) == 0)
            {
                x0[ido - 1] = y0[ido - 1];
                x1[0] = -y1[ido - 1];
            }
        }
    }

    template <bool SingleElement>
    static void _realForwardRadix3 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1, const float* wa2)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const Vec half = V::splat (0.5f), sin60 = V::splat (0.8660254f);
        const int stride = ido * l1;

        for (int k = 0; k < l1; ++k)
        {
            const Vec* y0 = cc + ido * k;
            const Vec* y1 = y0 + stride;
            const Vec* y2 = y1 + stride;
            Vec* x0 = ch + 3 * ido * k;
            Vec* x1 = x0 + ido;
            Vec* x2 = x1 + ido;

            const Vec sum = y1[0] + y2[0];
            x0[0] = y0[0] + sum;
            x1[ido - 1] = y0[0] - half * sum;
            x2[0] = sin60 * (y2[0] - y1[0]);

            for (int i = 1; i + 1 < ido; i += 2)
            {
                const int ic = ido - i - 2;
                const Complex z0 = _load (y0 + i);
                const Complex z1 = _rotateBack (_load (y1 + i), wa1 + i - 1);
                const Complex z2 = _rotateBack (_load (y2 + i), wa2 + i - 1);
                const Complex s = z1 + z2;
                const Complex c = z0 - s * half;
                const Complex d = (z2 - z1) * sin60;

                // X[s + m] = c - i d', X[s + 2m] = c + i d' (d' = z1 - z2 = -d), the latter stored conjugated.
                _store (x0 + i, z0 + s);
                x2[i] = c.re - d.im;
                x2[i + 1] = c.im + d.re;
                x1[ic] = c.re + d.im;
                x1[ic + 1] = d.re - c.im;
            }
        }
    }

    template <bool SingleElement>
    static void _realForwardRadix4 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1, const float* wa2,
                                    const float* wa3)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const Vec halfSqrt2 = V::splat (0.70710677f);
        const int stride = ido * l1;

        for (int k = 0; k < l1; ++k)
        {
            const Vec* y0 = cc + ido * k;
            const Vec* y1 = y0 + stride;
            const Vec* y2 = y1 + stride;
            const Vec* y3 = y2 + stride;
            Vec* x0 = ch + 4 * ido * k;
            Vec* x1 = x0 + ido;
            Vec* x2 = x1 + ido;
            Vec* x3 = x2 + ido;

            const Vec sum02 = y0[0] + y2[0], sum13 = y1[0] + y3[0];
            x0[0] = sum02 + sum13;
            x3[ido - 1] = sum02 - sum13;
            x1[ido - 1] = y0[0] - y2[0];
            x2[0] = y3[0] - y1[0];

            for (int i = 1; i + 1 < ido; i += 2)
            {
                const int ic = ido - i - 2;
                const Complex z0 = _load (y0 + i);
                const Complex z1 = _rotateBack (_load (y1 + i), wa1 + i - 1);
                const Complex z2 = _rotateBack (_load (y2 + i), wa2 + i - 1);
                const Complex z3 = _rotateBack (_load (y3 + i), wa3 + i - 1);
                const Complex t1 = z0 + z2, t2 = z0 - z2, t3 = z1 + z3;
                const Vec t4im = z1.im - z3.im, minusT4re = z3.re - z1.re;

                // X[s] = t1 + t3, X[s + m] = t2 - i t4, X[s + 2m] = t1 - t3, X[s + 3m] = t2 + i t4,
                // the last two stored conjugated at the mirrored bins.
                _store (x0 + i, t1 + t3);
                x2[i] = t2.re + t4im;
                x2[i + 1] = t2.im + minusT4re;
                x3[ic] = t1.re - t3.re;
                x3[ic + 1] = t3.im - t1.im;
                x1[ic] = t2.re - t4im;
                x1[ic + 1] = minusT4re - t2.im;
            }

            if ((ido & 1) == 0)
            {
                // The middle bin of each input turns by e^(-i pi j/4).
                const int last = ido - 1;
                const Vec p = (y1[last] - y3[last]) * halfSqrt2;
                const Vec q = (y1[last] + y3[last]) * halfSqrt2;
                x0[last] = y0[last] + p;
                x1[0] = -y2[last] - q;
                x2[last] = y0[last] - p;
                x3[0] = y2[last] - q;
            }
        }
    }

    template <bool SingleElement>
    static void _realForwardRadix5 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1, const float* wa2,
                                    const float* wa3, const float* wa4)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const Vec c1 = V::splat (0.309017f), s1 = V::splat (0.95105654f);
        const Vec c2 = V::splat (-0.809017f), s2 = V::splat (0.58778524f);
        const int stride = ido * l1;

        for (int k = 0; k < l1; ++k)
        {
            const Vec* y0 = cc + ido * k;
            const Vec* y1 = y0 + stride;
            const Vec* y2 = y1 + stride;
            const Vec* y3 = y2 + stride;
            const Vec* y4 = y3 + stride;
            Vec* x0 = ch + 5 * ido * k;
            Vec* x1 = x0 + ido;
            Vec* x2 = x1 + ido;
            Vec* x3 = x2 + ido;
            Vec* x4 = x3 + ido;

            {
                const Vec sum1 = y1[0] + y4[0], sum2 = y2[0] + y3[0];
                x0[0] = y0[0] + sum1 + sum2;
                x1[ido - 1] = y0[0] + c1 * sum1 + c2 * sum2;
                x2[0] = s1 * (y4[0] - y1[0]) + s2 * (y3[0] - y2[0]);
                x3[ido - 1] = y0[0] + c2 * sum1 + c1 * sum2;
                x4[0] = s1 * (y2[0] - y3[0]) + s2 * (y4[0] - y1[0]);
            }

            for (int i = 1; i + 1 < ido; i += 2)
            {
                const int ic = ido - i - 2;
                const Complex z0 = _load (y0 + i);
                const Complex z1 = _rotateBack (_load (y1 + i), wa1 + i - 1);
                const Complex z2 = _rotateBack (_load (y2 + i), wa2 + i - 1);
                const Complex z3 = _rotateBack (_load (y3 + i), wa3 + i - 1);
                const Complex z4 = _rotateBack (_load (y4 + i), wa4 + i - 1);
                const Complex sum1 = z1 + z4, minusDiff1 = z4 - z1, sum2 = z2 + z3, diff2 = z2 - z3;
                const Complex ca = z0 + sum1 * c1 + sum2 * c2;
                const Complex cb = z0 + sum1 * c2 + sum2 * c1;

                // X[s + m] = ca - i e, X[s + 4m] = ca + i e with e = s1 d1 + s2 d2;
                // X[s + 2m] = cb - i f, X[s + 3m] = cb + i f with f = s2 d1 - s1 d2. Both kept negated.
                const Complex minusE = minusDiff1 * s1 - diff2 * s2;
                const Complex minusF = minusDiff1 * s2 + diff2 * s1;
                _store (x0 + i, z0 + sum1 + sum2);
                x2[i] = ca.re - minusE.im;
                x2[i + 1] = ca.im + minusE.re;
                x4[i] = cb.re - minusF.im;
                x4[i + 1] = cb.im + minusF.re;
                x3[ic] = cb.re + minusF.im;
                x3[ic + 1] = minusF.re - cb.im;
                x1[ic] = ca.re + minusE.im;
                x1[ic + 1] = minusE.re - ca.im;
            }
        }
    }

    //==============================================================================
    // Real backward passes: the inverse of the stages above without scaling. Each stage splits
    // the half-complex spectrum of length L = r * ido (input block k) into the spectra of its r
    // decimated sequences (output blocks k + l1 j):
    // V_j[s] = conj (W_L^(js)) sum_t e^(2 pi i jt/r) X[s + ido t].

    template <bool SingleElement>
    static void _realBackwardRadix2 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const Vec two = V::splat (2.0f), minusTwo = V::splat (-2.0f);

        for (int k = 0; k < l1; ++k)
        {
            const Vec* x0 = cc + 2 * ido * k;
            const Vec* x1 = x0 + ido;
            Vec* v0 = ch + ido * k;
            Vec* v1 = v0 + ido * l1;

            v0[0] = x0[0] + x1[ido - 1];
            v1[0] = x0[0] - x1[ido - 1];

            for (int i = 1; i + 1 < ido; i += 2)
            {
                const int ic = ido - i - 2;
                const Complex a = _load (x0 + i);
                const Complex b = _loadConj (x1 + ic);
                _store (v0 + i, a + b);
                _store (v1 + i, _rotate (a - b, wa1 + i - 1));
            }

            if ((ido & 1) == 0)
            {
                v0[ido - 1] = two * x0[ido - 1];
                v1[ido - 1] = minusTwo * x1[0];
            }
        }
    }

    template <bool SingleElement>
    static void _realBackwardRadix3 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1, const float* wa2)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const Vec half = V::splat (0.5f), two = V::splat (2.0f);
        const Vec sin60 = V::splat (0.8660254f), sqrt3 = V::splat (1.7320508f);
        const int stride = ido * l1;

        for (int k = 0; k < l1; ++k)
        {
            const Vec* x0 = cc + 3 * ido * k;
            const Vec* x1 = x0 + ido;
            const Vec* x2 = x1 + ido;
            Vec* v0 = ch + ido * k;
            Vec* v1 = v0 + stride;
            Vec* v2 = v1 + stride;

            const Vec dc = x0[0], re1 = x1[ido - 1], im1 = x2[0];
            v0[0] = dc + two * re1;
            v1[0] = dc - re1 - sqrt3 * im1;
            v2[0] = dc - re1 + sqrt3 * im1;

            for (int i = 1; i + 1 < ido; i += 2)
            {
                const int ic = ido - i - 2;
                const Complex a0 = _load (x0 + i);
                const Complex a1 = _load (x2 + i);
                const Complex a2 = _loadConj (x1 + ic);
                const Complex s = a1 + a2;
                const Complex c = a0 - s * half;
                const Complex r = _quarterTurnOfDifference<true> (a1, a2) * sin60;
                _store (v0 + i, a0 + s);
                _store (v1 + i, _rotate (c + r, wa1 + i - 1));
                _store (v2 + i, _rotate (c - r, wa2 + i - 1));
            }
        }
    }

    template <bool SingleElement>
    static void _realBackwardRadix4 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1, const float* wa2,
                                     const float* wa3)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const Vec two = V::splat (2.0f), sqrt2 = V::splat (1.4142135f), minusSqrt2 = V::splat (-1.4142135f);
        const int stride = ido * l1;

        for (int k = 0; k < l1; ++k)
        {
            const Vec* x0 = cc + 4 * ido * k;
            const Vec* x1 = x0 + ido;
            const Vec* x2 = x1 + ido;
            const Vec* x3 = x2 + ido;
            Vec* v0 = ch + ido * k;
            Vec* v1 = v0 + stride;
            Vec* v2 = v1 + stride;
            Vec* v3 = v2 + stride;

            {
                const Vec sum = x0[0] + x3[ido - 1], diff = x0[0] - x3[ido - 1];
                const Vec re1 = two * x1[ido - 1], im1 = two * x2[0];
                v0[0] = sum + re1;
                v2[0] = sum - re1;
                v1[0] = diff - im1;
                v3[0] = diff + im1;
            }

            for (int i = 1; i + 1 < ido; i += 2)
            {
                const int ic = ido - i - 2;
                const Complex a0 = _load (x0 + i);
                const Complex a1 = _load (x2 + i);
                const Complex a2 = _loadConj (x3 + ic);
                const Complex a3 = _loadConj (x1 + ic);
                const Complex t1 = a0 + a2, t2 = a0 - a2, t3 = a1 + a3, t4 = a1 - a3;
                _store (v0 + i, t1 + t3);
                _store (v1 + i, _rotate (t2 + _timesI (t4), wa1 + i - 1));
                _store (v2 + i, _rotate (t1 - t3, wa2 + i - 1));
                _store (v3 + i, _rotate (t2 + _timesMinusI (t4), wa3 + i - 1));
            }

            if ((ido & 1) == 0)
            {
                const int last = ido - 1;
                const Vec re0 = x0[last], im0 = x1[0], re1 = x2[last], im1 = x3[0];
                const Vec d = re0 - re1, e = im0 + im1;
                v0[last] = two * (re0 + re1);
                v1[last] = sqrt2 * (d - e);
                v2[last] = two * (im1 - im0);
                v3[last] = minusSqrt2 * (d + e);
            }
        }
    }

    template <bool SingleElement>
    static void _realBackwardRadix5 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1, const float* wa2,
                                     const float* wa3, const float* wa4)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const Vec c1 = V::splat (0.309017f), s1 = V::splat (0.95105654f);
        const Vec c2 = V::splat (-0.809017f), s2 = V::splat (0.58778524f);
        const Vec two = V::splat (2.0f);
        const int stride = ido * l1;

        for (int k = 0; k < l1; ++k)
        {
            const Vec* x0 = cc + 5 * ido * k;
            const Vec* x1 = x0 + ido;
            const Vec* x2 = x1 + ido;
            const Vec* x3 = x2 + ido;
            const Vec* x4 = x3 + ido;
            Vec* v0 = ch + ido * k;
            Vec* v1 = v0 + stride;
            Vec* v2 = v1 + stride;
            Vec* v3 = v2 + stride;
            Vec* v4 = v3 + stride;

            {
                const Vec dc = x0[0];
                const Vec re1 = two * x1[ido - 1], im1 = two * x2[0];
                const Vec re2 = two * x3[ido - 1], im2 = two * x4[0];
                const Vec ca = dc + c1 * re1 + c2 * re2, cb = dc + c2 * re1 + c1 * re2;
                const Vec ra = s1 * im1 + s2 * im2, rb = s2 * im1 - s1 * im2;
                v0[0] = dc + re1 + re2;
                v1[0] = ca - ra;
                v4[0] = ca + ra;
                v2[0] = cb - rb;
                v3[0] = cb + rb;
            }

            for (int i = 1; i + 1 < ido; i += 2)
            {
                const int ic = ido - i - 2;
                const Complex a0 = _load (x0 + i);
                const Complex a1 = _load (x2 + i);
                const Complex a2 = _load (x4 + i);
                const Complex a3 = _loadConj (x3 + ic);
                const Complex a4 = _loadConj (x1 + ic);
                const Complex sum1 = a1 + a4, sum2 = a2 + a3;
                const Complex turned1 = _quarterTurnOfDifference<true> (a1, a4);
                const Complex turned2 = _quarterTurnOfDifference<true> (a2, a3);
                const Complex ca = a0 + sum1 * c1 + sum2 * c2;
                const Complex cb = a0 + sum1 * c2 + sum2 * c1;
                const Complex ra = turned1 * s1 + turned2 * s2;
                const Complex rb = turned1 * s2 - turned2 * s1;
                _store (v0 + i, a0 + sum1 + sum2);
                _store (v1 + i, _rotate (ca + ra, wa1 + i - 1));
                _store (v2 + i, _rotate (cb + rb, wa2 + i - 1));
                _store (v3 + i, _rotate (cb - rb, wa3 + i - 1));
                _store (v4 + i, _rotate (ca - ra, wa4 + i - 1));
            }
        }
    }

    //==============================================================================
    // Complex passes, both directions (decimation in frequency, self-sorting). A stage of radix
    // r turns input element (i, j, k) at i + ido (j + r k) into output element (i, k, m) at
    // i + ido (k + l1 m): a length-r DFT over j, then output m turned by the twiddle of m * i.
    // Elements are complex: a vector of real parts followed by a vector of imaginary parts.

    /** Where a complex pass finds its elements: split, as the passes keep them, or interleaved
        (re, im, re, im), as the caller's data is; the first forward pass reads the caller's input
        and the last backward pass writes the caller's output directly. */
    enum class Layout { split, interleaved };

    template <Layout L>
    static Complex _loadElement (const Vec* p)
    {
        if constexpr (L == Layout::split)
            return { p[0], p[1] };

        Complex c;
        V::uninterleave2 (p[0], p[1], c.re, c.im);
        return c;
    }

    template <Layout L>
    static void _storeElement (Vec* p, Complex c)
    {
        if constexpr (L == Layout::split)
        {
            p[0] = c.re;
            p[1] = c.im;
        }
        else
        {
            V::interleave2 (c.re, c.im, p[0], p[1]);
        }
    }

    /** (a - b) turned a quarter: by +i backward, by -i forward. */
    template <bool Backward>
    static Complex _quarterTurnOfDifference (Complex a, Complex b)
    {
        if constexpr (Backward)
            return { b.im - a.im, a.re - b.re };
        else
            return { a.im - b.im, b.re - a.re };
    }

    template <bool Backward, Layout In, Layout Out, bool SingleElement>
    static void _complexRadix2 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const int stride = 2 * ido * l1;

        for (int k = 0; k < l1; ++k)
        {
            const Vec* a = cc + 4 * ido * k;
            Vec* x = ch + 2 * ido * k;

            auto butterfly = [&] (int i, bool turn)
            {
                const Complex a0 = _loadElement<In> (a + 2 * i), a1 = _loadElement<In> (a + 2 * (i + ido));
                _storeElement<Out> (x + 2 * i, a0 + a1);
                _storeElement<Out> (x + 2 * i + stride, turn ? _twiddle<Backward> (a0 - a1, wa1 + 2 * i) : a0 - a1);
            };

            butterfly (0, false);
            for (int i = 1; i < ido; ++i)
                butterfly (i, true);
        }
    }

    template <bool Backward, Layout In, Layout Out, bool SingleElement>
    static void _complexRadix3 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1, const float* wa2)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const Vec half = V::splat (0.5f), sin60 = V::splat (0.8660254f);
        const int stride = 2 * ido * l1;

        for (int k = 0; k < l1; ++k)
        {
            const Vec* a = cc + 6 * ido * k;
            Vec* x = ch + 2 * ido * k;

            auto butterfly = [&] (int i, bool turn)
            {
                const Complex a0 = _loadElement<In> (a + 2 * i);
                const Complex a1 = _loadElement<In> (a + 2 * (i + ido));
                const Complex a2 = _loadElement<In> (a + 2 * (i + 2 * ido));
                const Complex s = a1 + a2;
                const Complex c = a0 - s * half;
                const Complex r = _quarterTurnOfDifference<Backward> (a1, a2) * sin60;
                Vec* xi = x + 2 * i;
                _storeElement<Out> (xi, a0 + s);
                _storeElement<Out> (xi + stride, turn ? _twiddle<Backward> (c + r, wa1 + 2 * i) : c + r);
                _storeElement<Out> (xi + 2 * stride, turn ? _twiddle<Backward> (c - r, wa2 + 2 * i) : c - r);
            };

            butterfly (0, false);
            for (int i = 1; i < ido; ++i)
                butterfly (i, true);
        }
    }

    template <bool Backward, Layout In, Layout Out, bool SingleElement>
    static void _complexRadix4 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1, const float* wa2,
                                const float* wa3)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const int stride = 2 * ido * l1;

        for (int k = 0; k < l1; ++k)
        {
            const Vec* a = cc + 8 * ido * k;
            Vec* x = ch + 2 * ido * k;

            auto butterfly = [&] (int i, bool turn)
            {
                const Complex a0 = _loadElement<In> (a + 2 * i);
                const Complex a1 = _loadElement<In> (a + 2 * (i + ido));
                const Complex a2 = _loadElement<In> (a + 2 * (i + 2 * ido));
                const Complex a3 = _loadElement<In> (a + 2 * (i + 3 * ido));
                const Complex t1 = a0 + a2, t2 = a0 - a2, t3 = a1 + a3;
                const Complex t4 = _quarterTurnOfDifference<Backward> (a1, a3);
                Vec* xi = x + 2 * i;
                _storeElement<Out> (xi, t1 + t3);
                _storeElement<Out> (xi + stride, turn ? _twiddle<Backward> (t2 + t4, wa1 + 2 * i) : t2 + t4);
                _storeElement<Out> (xi + 2 * stride, turn ? _twiddle<Backward> (t1 - t3, wa2 + 2 * i) : t1 - t3);
                _storeElement<Out> (xi + 3 * stride, turn ? _twiddle<Backward> (t2 - t4, wa3 + 2 * i) : t2 - t4);
            };

            butterfly (0, false);
            for (int i = 1; i < ido; ++i)
                butterfly (i, true);
        }
    }

    template <bool Backward, Layout In, Layout Out, bool SingleElement>
    static void _complexRadix5 (int anyIdo, int l1, const Vec* cc, Vec* ch, const float* wa1, const float* wa2,
                                const float* wa3, const float* wa4)
    {
        const int ido = SingleElement ? 1 : anyIdo;
        const Vec c1 = V::splat (0.309017f), s1 = V::splat (0.95105654f);
        const Vec c2 = V::splat (-0.809017f), s2 = V::splat (0.58778524f);
        const int stride = 2 * ido * l1;

        for (int k = 0; k < l1; ++k)
        {
            const Vec* a = cc + 10 * ido * k;
            Vec* x = ch + 2 * ido * k;

            auto butterfly = [&] (int i, bool turn)
            {
                const Complex a0 = _loadElement<In> (a + 2 * i);
                const Complex a1 = _loadElement<In> (a + 2 * (i + ido));
                const Complex a2 = _loadElement<In> (a + 2 * (i + 2 * ido));
                const Complex a3 = _loadElement<In> (a + 2 * (i + 3 * ido));
                const Complex a4 = _loadElement<In> (a + 2 * (i + 4 * ido));
                const Complex sum1 = a1 + a4, sum2 = a2 + a3;
                const Complex ca = a0 + sum1 * c1 + sum2 * c2;
                const Complex cb = a0 + sum1 * c2 + sum2 * c1;
                const Complex turned1 = _quarterTurnOfDifference<Backward> (a1, a4);
                const Complex turned2 = _quarterTurnOfDifference<Backward> (a2, a3);
                const Complex ra = turned1 * s1 + turned2 * s2;
                const Complex rb = turned1 * s2 - turned2 * s1;
                Vec* xi = x + 2 * i;
                _storeElement<Out> (xi, a0 + sum1 + sum2);
                _storeElement<Out> (xi + stride, turn ? _twiddle<Backward> (ca + ra, wa1 + 2 * i) : ca + ra);
                _storeElement<Out> (xi + 2 * stride, turn ? _twiddle<Backward> (cb + rb, wa2 + 2 * i) : cb + rb);
                _storeElement<Out> (xi + 3 * stride, turn ? _twiddle<Backward> (cb - rb, wa3 + 2 * i) : cb - rb);
                _storeElement<Out> (xi + 4 * stride, turn ? _twiddle<Backward> (ca - ra, wa4 + 2 * i) : ca - ra);
            };

            butterfly (0, false);
            for (int i = 1; i < ido; ++i)
                butterfly (i, true);
        }
    }

    //==============================================================================
    // Lane transforms: the stages in turn, each from one buffer into the other.

    static const Vec* _realForwardPasses (const simdfft_setup& setup, const Vec* src, PingPong& buffers)
    {
        const int n = setup.factors[0], numRadices = setup.factors[1];
        const int* radices = setup.factors + 2;
        int stageL1[13], stageTwiddles[13];

        for (int stage = 0, l1 = 1, offset = 0; stage < numRadices; ++stage)
        {
            stageL1[stage] = l1;
            stageTwiddles[stage] = offset;
            offset += (radices[stage] - 1) * (n / (l1 * radices[stage]));
            l1 *= radices[stage];
        }

        // Decimation in time: the innermost (last) radix first.
        for (int stage = numRadices - 1; stage >= 0; --stage)
        {
            const int radix = radices[stage], l1 = stageL1[stage], ido = n / (l1 * radix);
            Vec* dst = buffers.take();

            if (ido == 1)
                _realForwardStage<true> (radix, 1, l1, src, dst, nullptr);
            else
                _realForwardStage<false> (radix, ido, l1, src, dst, setup.stage_twiddles + stageTwiddles[stage]);

            src = dst;
        }

        return src;
    }

    /** The last stage of a lane transform (one element per group, no twiddles) gets code of its own. */
    template <bool SingleElement>
    static void _realForwardStage (int radix, int ido, int l1, const Vec* src, Vec* dst, const float* wa)
    {
        switch (radix)
        {
            case 2: _realForwardRadix2<SingleElement> (ido, l1, src, dst, wa); break;
            case 3: _realForwardRadix3<SingleElement> (ido, l1, src, dst, wa, wa + ido); break;
            case 4: _realForwardRadix4<SingleElement> (ido, l1, src, dst, wa, wa + ido, wa + 2 * ido); break;
            default: _realForwardRadix5<SingleElement> (ido, l1, src, dst, wa, wa + ido, wa + 2 * ido, wa + 3 * ido); break;
        }
    }

    static const Vec* _realBackwardPasses (const simdfft_setup& setup, const Vec* src, PingPong& buffers)
    {
        const int n = setup.factors[0], numRadices = setup.factors[1];
        const int* radices = setup.factors + 2;
        const float* wa = setup.stage_twiddles;

        for (int stage = 0, l1 = 1; stage < numRadices; ++stage)
        {
            const int radix = radices[stage], ido = n / (l1 * radix);
            Vec* dst = buffers.take();

            if (ido == 1)
                _realBackwardStage<true> (radix, 1, l1, src, dst, nullptr);
            else
                _realBackwardStage<false> (radix, ido, l1, src, dst, wa);

            src = dst;
            wa += (radix - 1) * ido;
            l1 *= radix;
        }

        return src;
    }

    template <bool SingleElement>
    static void _realBackwardStage (int radix, int ido, int l1, const Vec* src, Vec* dst, const float* wa)
    {
        switch (radix)
        {
            case 2: _realBackwardRadix2<SingleElement> (ido, l1, src, dst, wa); break;
            case 3: _realBackwardRadix3<SingleElement> (ido, l1, src, dst, wa, wa + ido); break;
            case 4: _realBackwardRadix4<SingleElement> (ido, l1, src, dst, wa, wa + ido, wa + 2 * ido); break;
            default: _realBackwardRadix5<SingleElement> (ido, l1, src, dst, wa, wa + ido, wa + 2 * ido, wa + 3 * ido); break;
        }
    }

    template <bool Backward>
    static const Vec* _complexPasses (const simdfft_setup& setup, const Vec* src, PingPong& buffers)
    {
        const int n = setup.factors[0], numRadices = setup.factors[1];
        const int* radices = setup.factors + 2;
        const float* wa = setup.stage_twiddles;

        for (int stage = 0, l1 = 1; stage < numRadices; ++stage)
        {
            const int radix = radices[stage], ido = n / (l1 * radix);
            Vec* dst = buffers.take();

            if (! Backward && stage == 0)
                _complexStage<false, Layout::interleaved, Layout::split> (radix, ido, l1, src, dst, wa);
            else if (Backward && stage == numRadices - 1)
                _complexStage<true, Layout::split, Layout::interleaved> (radix, ido, l1, src, dst, wa);
            else
                _complexStage<Backward, Layout::split, Layout::split> (radix, ido, l1, src, dst, wa);

            src = dst;
            wa += (radix - 1) * 2 * ido;
            l1 *= radix;
        }

        return src;
    }

    template <bool Backward, Layout In, Layout Out>
    static void _complexStage (int radix, int ido, int l1, const Vec* src, Vec* dst, const float* wa)
    {
        // The last stage (one element per group, no twiddles) gets code of its own.
        if (ido == 1)
            _complexStageOf<Backward, In, Out, true> (radix, 1, l1, src, dst, wa);
        else
            _complexStageOf<Backward, In, Out, false> (radix, ido, l1, src, dst, wa);
    }

    template <bool Backward, Layout In, Layout Out, bool SingleElement>
    static void _complexStageOf (int radix, int ido, int l1, const Vec* src, Vec* dst, const float* wa)
    {
        const int block = 2 * ido;

        switch (radix)
        {
            case 2: _complexRadix2<Backward, In, Out, SingleElement> (ido, l1, src, dst, wa); break;
            case 3: _complexRadix3<Backward, In, Out, SingleElement> (ido, l1, src, dst, wa, wa + block); break;
            case 4: _complexRadix4<Backward, In, Out, SingleElement> (ido, l1, src, dst, wa, wa + block, wa + 2 * block); break;
            default: _complexRadix5<Backward, In, Out, SingleElement> (ido, l1, src, dst, wa, wa + block, wa + 2 * block, wa + 3 * block); break;
        }
    }

    //==============================================================================
    // The radix-4 step across lanes. Block b covers the columns u = 4b + l (lane l after a
    // transpose); its six twiddle vectors hold cos and sin of W^(mu), m = 1, 2, 3.

    /** Turns four columns (vector l holding column 4b + l of every lane) into four lanes (vector
        j holding lane j of every column): z_j = Y_j[4b + l] in lane l. */
    static void _transposeColumns (Vec (&re)[4], Vec (&im)[4], Complex (&z)[4])
    {
        V::transpose4 (re[0], re[1], re[2], re[3]);
        V::transpose4 (im[0], im[1], im[2], im[3]);
        for (int j = 0; j < 4; ++j)
            z[j] = { re[j], im[j] };
    }

    /** The twiddled lane values of a block and the sums shared by its four output bins. */
    struct MergeTerms
    {
        Complex t1, t2, t3;
        Vec t4im, minusT4re;

        MergeTerms (const Complex (&z)[4], const Vec* tw)
        {
            const Complex z1 = _rotate (z[1], tw[0], tw[1]);
            const Complex z2 = _rotate (z[2], tw[2], tw[3]);
            const Complex z3 = _rotate (z[3], tw[4], tw[5]);
            t1 = z[0] + z2;
            t2 = z[0] - z2;
            t3 = z1 + z3;
            t4im = z1.im - z3.im;
            minusT4re = z3.re - z1.re;
        }

        Complex bin0() const { return t1 + t3; }                                      // X[u]
        Complex bin1() const { return { t2.re + t4im, t2.im + minusT4re }; }          // X[u + N/4]
        Complex bin2() const { return t1 - t3; }                                      // X[u + N/2]
        Complex bin3() const { return { t2.re - t4im, t2.im - minusT4re }; }          // X[u + 3N/4]
        Complex bin2Conj() const { return { t1.re - t3.re, t3.im - t1.im }; }
        Complex bin3Conj() const { return { t2.re - t4im, minusT4re - t2.im }; }
    };

    /** The inverse of the merge, four times each lane spectrum, from X[u + t N/4], t = 0 .. 3;
        transposed back so that vector l holds column 4b + l of every lane. */
    static void _splitColumns (Complex x0, Complex x1, Complex x2, Complex x3, const Vec* tw, Vec (&re)[4], Vec (&im)[4])
    {
        const Complex t1 = x0 + x2, t2 = x0 - x2, t3 = x1 + x3;
        const Vec t4re = x1.re - x3.re, t4im = x1.im - x3.im;
        const Complex z0 = t1 + t3;
        const Complex z1 = _rotateBack ({ t2.re - t4im, t2.im + t4re }, tw[0], tw[1]);
        const Complex z2 = _rotateBack (t1 - t3, tw[2], tw[3]);
        const Complex z3 = _rotateBack ({ t2.re + t4im, t2.im - t4re }, tw[4], tw[5]);
        re[0] = z0.re; im[0] = z0.im;
        re[1] = z1.re; im[1] = z1.im;
        re[2] = z2.re; im[2] = z2.im;
        re[3] = z3.re; im[3] = z3.im;
        V::transpose4 (re[0], re[1], re[2], re[3]);
        V::transpose4 (im[0], im[1], im[2], im[3]);
    }

    /** The canonical order keeps the falling bins of pairs 1 and 3 of block b, reversed behind the
        lowest bin (lane 0 of the next block), in rising order just below quarter - 2b (pair 1)
        and half - 2b (pair 3), counted in vectors. */
    static void _storeFallingBins (Vec* out, int end, int b, Complex pair, Complex nextPair)
    {
        V::interleave2 (V::reverseBehind (pair.re, nextPair.re), V::reverseBehind (pair.im, nextPair.im),
                        out[end - 2 * b - 2], out[end - 2 * b - 1]);
    }

    static Complex _loadFallingBins (const Vec* in, int end, int b)
    {
        Complex c;
        V::uninterleave2 (in[end - 2 * b - 2], in[end - 2 * b - 1], c.re, c.im);
        return c;
    }

    /** Float positions of the real-valued column 0 (X[0], X[N/2], then X[N/8], X[N/4] and
        X[3N/8] as re, im) in either order. */
    static void _columnZeroPositions (int size, bool ordered, int (&at)[8])
    {
        const int internal[8] { 0, 4, 8, 12, 16, 20, 24, 28 };
        const int canonical[8] { 0, 1, size / 4, size / 4 + 1, size / 2, size / 2 + 1, 3 * size / 4, 3 * size / 4 + 1 };
        std::memcpy (at, ordered ? canonical : internal, sizeof (at));
    }

    /** Real spectra in the internal order: pair t of block b holds, in lane l (u = 4b + l), the
        bins u, N/4 - u, N/4 + u and N/2 - u; column 0 holds X[0] and X[N/2] (as its real and
        imaginary part), X[N/8], X[N/4] and X[3N/8]. Ordered writes the canonical order instead. */
    template <bool Ordered>
    static void _realFinalize (const simdfft_setup& setup, const Vec* in, Vec* out)
    {
        const int numBlocks = setup.size / 32, quarter = setup.size / 8, half = setup.size / 4;
        const auto* tw = reinterpret_cast<const Vec*> (setup.finalize_twiddles);
        Complex firstPair1 {}, firstPair3 {}, previousPair1 {}, previousPair3 {};

        for (int b = 0; b < numBlocks; ++b, tw += 6)
        {
            // Column u of lane j: Re Y_j[u] at vector 2u - 1, Im Y_j[u] at 2u. Column 0 is wrong
            // here and redone below.
            const Vec* p = in + 8 * b;
            Vec re[4] { b == 0 ? p[0] : p[-1], p[1], p[3], p[5] };
            Vec im[4] { b == 0 ? V::zero() : p[0], p[2], p[4], p[6] };
            Complex z[4];
            _transposeColumns (re, im, z);

            const MergeTerms terms (z, tw);
            const Complex pair0 = terms.bin0(), pair1 = terms.bin3Conj(), pair2 = terms.bin1(), pair3 = terms.bin2Conj();

            if constexpr (Ordered)
            {
                V::interleave2 (pair0.re, pair0.im, out[2 * b], out[2 * b + 1]);
                V::interleave2 (pair2.re, pair2.im, out[quarter + 2 * b], out[quarter + 2 * b + 1]);

                if (b == 0)
                {
                    firstPair1 = pair1;
                    firstPair3 = pair3;
                }
                else
                {
                    _storeFallingBins (out, quarter, b - 1, previousPair1, pair1);
                    _storeFallingBins (out, half, b - 1, previousPair3, pair3);
                }

                previousPair1 = pair1;
                previousPair3 = pair3;
            }
            else
            {
                Vec* o = out + 8 * b;
                _store (o, pair0);
                _store (o + 2, pair1);
                _store (o + 4, pair2);
                _store (o + 6, pair3);
            }
        }

        if constexpr (Ordered)
        {
            _storeFallingBins (out, quarter, numBlocks - 1, previousPair1, firstPair1);
            _storeFallingBins (out, half, numBlocks - 1, previousPair3, firstPair3);
        }

        // Column 0 from the lanes' first and middle bins, all real.
        const int n = setup.factors[0];
        const float* y = reinterpret_cast<const float*> (in);
        const float* z = reinterpret_cast<const float*> (in + n - 1);
        auto* o = reinterpret_cast<float*> (out);
        const float s = 0.70710677f;
        int at[8];
        _columnZeroPositions (setup.size, Ordered, at);

        o[at[0]] = y[0] + y[1] + y[2] + y[3];
        o[at[1]] = y[0] - y[1] + y[2] - y[3];
        o[at[2]] = z[0] + s * (z[1] - z[3]);
        o[at[3]] = -z[2] - s * (z[1] + z[3]);
        o[at[4]] = y[0] - y[2];
        o[at[5]] = y[3] - y[1];
        o[at[6]] = z[0] - s * (z[1] - z[3]);
        o[at[7]] = z[2] - s * (z[1] + z[3]);
    }

    template <bool Ordered>
    static void _realPreprocess (const simdfft_setup& setup, const Vec* in, Vec* out)
    {
        const int numBlocks = setup.size / 32, quarter = setup.size / 8, half = setup.size / 4;
        const auto* tw = reinterpret_cast<const Vec*> (setup.finalize_twiddles);
        Complex previousFalling1 {}, previousFalling3 {};

        if constexpr (Ordered)
        {
            previousFalling1 = _loadFallingBins (in, quarter, numBlocks - 1);
            previousFalling3 = _loadFallingBins (in, half, numBlocks - 1);
        }

        for (int b = 0; b < numBlocks; ++b, tw += 6)
        {
            Complex pair0, pair1, pair2, pair3;

            if constexpr (Ordered)
            {
                const Complex falling1 = _loadFallingBins (in, quarter, b), falling3 = _loadFallingBins (in, half, b);
                V::uninterleave2 (in[2 * b], in[2 * b + 1], pair0.re, pair0.im);
                V::uninterleave2 (in[quarter + 2 * b], in[quarter + 2 * b + 1], pair2.re, pair2.im);
                pair1 = { V::reverseBehind (falling1.re, previousFalling1.re), V::reverseBehind (falling1.im, previousFalling1.im) };
                pair3 = { V::reverseBehind (falling3.re, previousFalling3.re), V::reverseBehind (falling3.im, previousFalling3.im) };
                previousFalling1 = falling1;
                previousFalling3 = falling3;
            }
            else
            {
                const Vec* p = in + 8 * b;
                pair0 = _load (p);
                pair1 = _load (p + 2);
                pair2 = _load (p + 4);
                pair3 = _load (p + 6);
            }

            // Pairs 1 and 3 hold the mirrors of X[u + 3N/4] and X[u + N/2].
            Vec re[4], im[4];
            _splitColumns (pair0, pair2, { pair3.re, -pair3.im }, { pair1.re, -pair1.im }, tw, re, im);

            // Column l goes back to vectors 2u - 1 and 2u; column 0 of block 0 is done below.
            Vec* o = out + 8 * b;
            if (b > 0)
            {
                o[-1] = re[0];
                o[0] = im[0];
            }
            o[1] = re[1]; o[2] = im[1];
            o[3] = re[2]; o[4] = im[2];
            o[5] = re[3]; o[6] = im[3];
        }

        const int n = setup.factors[0];
        const auto* x = reinterpret_cast<const float*> (in);
        auto* y = reinterpret_cast<float*> (out);
        auto* z = reinterpret_cast<float*> (out + n - 1);
        int at[8];
        _columnZeroPositions (setup.size, Ordered, at);
        const float dc = x[at[0]], nyquist = x[at[1]];
        const float re8 = x[at[2]], im8 = x[at[3]], re4 = x[at[4]], im4 = x[at[5]], re38 = x[at[6]], im38 = x[at[7]];
        const float sqrt2 = 1.4142135f;

        y[0] = dc + nyquist + 2.0f * re4;
        y[1] = dc - nyquist - 2.0f * im4;
        y[2] = dc + nyquist - 2.0f * re4;
        y[3] = dc - nyquist + 2.0f * im4;
        z[0] = 2.0f * (re8 + re38);
        z[1] = sqrt2 * ((re8 - re38) - (im8 + im38));
        z[2] = 2.0f * (im38 - im8);
        z[3] = -sqrt2 * ((re8 - re38) + (im8 + im38));
    }

    /** Complex spectra in the internal order: pair t of block b holds the bins u + t N/4. */
    template <bool Ordered>
    static void _complexFinalize (const simdfft_setup& setup, const Vec* in, Vec* out)
    {
        const int numBlocks = setup.size / 16, quarter = setup.size / 8;
        const auto* tw = reinterpret_cast<const Vec*> (setup.finalize_twiddles);

        for (int b = 0; b < numBlocks; ++b, tw += 6)
        {
            const Vec* p = in + 8 * b;
            Vec re[4] { p[0], p[2], p[4], p[6] };
            Vec im[4] { p[1], p[3], p[5], p[7] };
            Complex z[4];
            _transposeColumns (re, im, z);

            const MergeTerms terms (z, tw);
            const Complex bins[4] { terms.bin0(), terms.bin1(), terms.bin2(), terms.bin3() };

            for (int t = 0; t < 4; ++t)
            {
                if constexpr (Ordered)
                    V::interleave2 (bins[t].re, bins[t].im, out[t * quarter + 2 * b], out[t * quarter + 2 * b + 1]);
                else
                    _store (out + 8 * b + 2 * t, bins[t]);
            }
        }
    }

    template <bool Ordered>
    static void _complexPreprocess (const simdfft_setup& setup, const Vec* in, Vec* out)
    {
        const int numBlocks = setup.size / 16, quarter = setup.size / 8;
        const auto* tw = reinterpret_cast<const Vec*> (setup.finalize_twiddles);

        for (int b = 0; b < numBlocks; ++b, tw += 6)
        {
            Complex bins[4];
            for (int t = 0; t < 4; ++t)
            {
                if constexpr (Ordered)
                    V::uninterleave2 (in[t * quarter + 2 * b], in[t * quarter + 2 * b + 1], bins[t].re, bins[t].im);
                else
                    bins[t] = _load (in + 8 * b + 2 * t);
            }

            Vec re[4], im[4];
            _splitColumns (bins[0], bins[1], bins[2], bins[3], tw, re, im);

            Vec* o = out + 8 * b;
            for (int l = 0; l < 4; ++l)
            {
                o[2 * l] = re[l];
                o[2 * l + 1] = im[l];
            }
        }
    }

    //==============================================================================
    // Reorder. Real: the pairs t = 0 and 2 of block b fill the first and third quarters in
    // rising order; t = 1 and 3 hold falling bins, so they are reversed, lane 0 of the next block
    // (cyclically) taking the lowest bin, and fill the second and fourth quarters backwards.

    static void _reorderRealToCanonical (const simdfft_setup& setup, const Vec* in, Vec* out)
    {
        const int numBlocks = setup.size / 32, quarter = setup.size / 8, half = setup.size / 4;

        for (int b = 0; b < numBlocks; ++b)
        {
            const Vec* p = in + 8 * b;
            const Vec* next = in + 8 * (b + 1 == numBlocks ? 0 : b + 1);
            V::interleave2 (p[0], p[1], out[2 * b], out[2 * b + 1]);
            V::interleave2 (p[4], p[5], out[quarter + 2 * b], out[quarter + 2 * b + 1]);
            _storeFallingBins (out, quarter, b, _load (p + 2), _load (next + 2));
            _storeFallingBins (out, half, b, _load (p + 6), _load (next + 6));
        }
    }

    static void _reorderRealToInternal (const simdfft_setup& setup, const Vec* in, Vec* out)
    {
        const int numBlocks = setup.size / 32, quarter = setup.size / 8, half = setup.size / 4;

        for (int b = 0; b < numBlocks; ++b)
        {
            const int previous = b == 0 ? numBlocks - 1 : b - 1;
            Vec* p = out + 8 * b;
            V::uninterleave2 (in[2 * b], in[2 * b + 1], p[0], p[1]);
            V::uninterleave2 (in[quarter + 2 * b], in[quarter + 2 * b + 1], p[4], p[5]);

            for (const int end : { quarter, half })
            {
                const Complex falling = _loadFallingBins (in, end, b), previousFalling = _loadFallingBins (in, end, previous);
                Vec* pair = end == quarter ? p + 2 : p + 6;
                pair[0] = V::reverseBehind (falling.re, previousFalling.re);
                pair[1] = V::reverseBehind (falling.im, previousFalling.im);
            }
        }
    }

    static void _reorderComplexToCanonical (const simdfft_setup& setup, const Vec* in, Vec* out)
    {
        const int numBlocks = setup.size / 16, quarter = setup.size / 8;

        for (int b = 0; b < numBlocks; ++b)
            for (int t = 0; t < 4; ++t)
                V::interleave2 (in[8 * b + 2 * t], in[8 * b + 2 * t + 1], out[t * quarter + 2 * b],
                                out[t * quarter + 2 * b + 1]);
    }

    static void _reorderComplexToInternal (const simdfft_setup& setup, const Vec* in, Vec* out)
    {
        const int numBlocks = setup.size / 16, quarter = setup.size / 8;

        for (int b = 0; b < numBlocks; ++b)
            for (int t = 0; t < 4; ++t)
                V::uninterleave2 (in[t * quarter + 2 * b], in[t * quarter + 2 * b + 1], out[8 * b + 2 * t],
                                  out[8 * b + 2 * t + 1]);
    }
};
