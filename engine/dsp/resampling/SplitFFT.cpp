/*
 * Computes a real transform of n points by treating even and odd samples as the real and imaginary
 * parts of n/2 complex values. Forward, these are bit-reversed, passed through the butterflies and
 * then split into the real signal's spectrum; backward, the split is undone first. All steps work
 * in place on the caller's array. They share the tables in ip and w, which fft_real builds, so
 * bitrev2 and the twiddled passes need tables already filled for the same n.
 */
#include "engine/dsp/resampling/SplitFFT.h"

#include <cmath>
#include <utility>

namespace resamp::splitfft
{
    namespace
    {
        constexpr double TwoPi = 6.283185307179586476925286766559;

        int log2OfPowerOfTwo (int value) noexcept
        {
            int bits = 0;

            while ((1 << bits) < value)
                ++bits;

            return bits;
        }

        // Fills both tables for one length. The reversal table covers only half of the index bits,
        // since bitrev2 assembles an index from two lookups: for n = 64, m is 32, bits is 5 and
        // lowBits is 2, giving the entries 0, 2, 1, 3.
        void makeTables (int n, int* ip, double* w)
        {
            const int m = n / 2; // complex length of the inner FFT
            const int bits = log2OfPowerOfTwo (m);
            const int lowBits = bits / 2;

            ip[1] = lowBits;

            for (int i = 0; i < (1 << lowBits); ++i)
            {
                int reversed = 0;

                for (int b = 0; b < lowBits; ++b)
                    if ((i >> b) & 1)
                        reversed |= 1 << (lowBits - 1 - b);

                ip[2 + i] = reversed;
            }

            // Complex twiddles exp(2πi·j/m) for the first quarter turn.
            for (int j = 0; j < m / 4; ++j)
            {
                const double angle = TwoPi * j / m;
                w[2 * j] = std::cos (angle);
                w[2 * j + 1] = std::sin (angle);
            }

            // cos(2π·i/n) for the first quarter turn; the sine is read from its mirror.
            double* const cosines = w + n / 4;

            for (int i = 0; i < n / 4; ++i)
                cosines[i] = std::cos (TwoPi * i / n);

            ip[0] = n;
        }

        /** cos(2π·k/n) and sin(2π·k/n) for 0 < k < n/4, from the quarter-wave table. */
        inline void realTwiddle (const double* cosines, int quarter, int k, double& c, double& s) noexcept
        {
            c = cosines[k];
            // sin(x) equals cos(π/2 - x), and a quarter turn is n/4 entries. k = 0 would read one
            // past the table, hence the lower bound on k.
            s = cosines[quarter - k];
        }

        // Turns the half-length spectrum Z into the bins of the real signal. E is the spectrum of
        // the even samples, O that of the odd ones, and X[k] = E + T. Bins k and m - k come from
        // the same two inputs, so both are read before either is overwritten.
        void realForwardPost (int n, double* a, const double* cosines) noexcept
        {
            const int m = n / 2;
            const int quarter = n / 4;

            const double z0r = a[0];
            const double z0i = a[1];
            a[0] = z0r + z0i;
            a[1] = z0r - z0i;

            for (int k = 1; k < m / 2; ++k)
            {
                const int kk = m - k;
                double* const p = a + 2 * k;
                double* const q = a + 2 * kk;

                // E = (Z[k] + conj Z[m-k]) / 2, D = (Z[k] - conj Z[m-k]) / 2, O = -i·D.
                const double er = 0.5 * (p[0] + q[0]);
                const double ei = 0.5 * (p[1] - q[1]);
                const double dr = 0.5 * (p[0] - q[0]);
                const double di = 0.5 * (p[1] + q[1]);
                const double orr = di;
                const double oi = -dr;

                double c, s;
                realTwiddle (cosines, quarter, k, c, s);

                // T = exp(-2πi·k/n)·O
                const double tr = c * orr + s * oi;
                const double ti = c * oi - s * orr;

                p[0] = er + tr;
                p[1] = ei + ti;
                q[0] = er - tr;
                q[1] = -(ei - ti);
            }

            // The middle bin k = m/2 is its own partner and reduces to conj Z[k], so a sign flip
            // at index m + 1 is enough. With m = 1 there is no such bin.
            if (m >= 2)
                a[m + 1] = -a[m + 1];
        }

        // Inverse of realForwardPost. The factors of 0.5 already undo its sums, so the n/2 gain of
        // a round trip comes from the unscaled complex passes alone.
        void realBackwardPre (int n, double* a, const double* cosines) noexcept
        {
            const int m = n / 2;
            const int quarter = n / 4;

            const double x0 = a[0];
            const double xm = a[1];
            // For Z[0] = 3 + 2i the forward split stored 5 and 1; half their sum and half their
            // difference give back 3 and 2.
            a[0] = 0.5 * (x0 + xm);
            a[1] = 0.5 * (x0 - xm);

            for (int k = 1; k < m / 2; ++k)
            {
                const int kk = m - k;
                double* const p = a + 2 * k;
                double* const q = a + 2 * kk;

                // E = (X[k] + conj X[m-k]) / 2, D = (X[k] - conj X[m-k]) / 2, O = exp(2πi·k/n)·D.
                const double er = 0.5 * (p[0] + q[0]);
                const double ei = 0.5 * (p[1] - q[1]);
                const double dr = 0.5 * (p[0] - q[0]);
                const double di = 0.5 * (p[1] + q[1]);

                double c, s;
                realTwiddle (cosines, quarter, k, c, s);

                const double orr = c * dr - s * di;
                const double oi = c * di + s * dr;

                // Z[k] = E + i·O, Z[m-k] = conj(E - i·O).
                p[0] = er - oi;
                p[1] = ei + orr;
                q[0] = er + oi;
                q[1] = -(ei - orr);
            }

            if (m >= 2)
                a[m + 1] = -a[m + 1];
        }

        // Does two radix-2 passes at once on blocks of four complex values in bit-reversed order.
        // The only twiddles are 1 and ∓i, so a swap and a sign replace the multiplications, and
        // only that sign depends on the direction.
        template <bool Forward>
        void firstRadix4 (int n, double* a) noexcept
        {
            for (int q = 0; q < n; q += 8)
            {
                double* const x = a + q;

                const double y0r = x[0] + x[2], y0i = x[1] + x[3];
                const double y1r = x[0] - x[2], y1i = x[1] - x[3];
                const double y2r = x[4] + x[6], y2i = x[5] + x[7];
                const double y3r = x[4] - x[6], y3i = x[5] - x[7];

                // ∓i·y3
                const double tr = Forward ? y3i : -y3i;
                const double ti = Forward ? -y3r : y3r;

                x[0] = y0r + y2r; x[1] = y0i + y2i;
                x[4] = y0r - y2r; x[5] = y0i - y2i;
                x[2] = y1r + tr;  x[3] = y1i + ti;
                x[6] = y1r - tr;  x[7] = y1i - ti;
            }
        }

        // The only twiddle is 1, so both directions share this pass. The differences are taken
        // before the sums overwrite x[0] and x[1].
        void firstRadix2 (int n, double* a) noexcept
        {
            for (int q = 0; q < n; q += 4)
            {
                double* const x = a + q;
                const double r = x[0] - x[2];
                const double i = x[1] - x[3];
                x[0] += x[2];
                x[1] += x[3];
                x[2] = r;
                x[3] = i;
            }
        }

        // Merges four finished transforms of l values into one of 4·l. The pairs x0, x1 and x2, x3
        // are joined with w1 first, then the two results with w2.
        template <bool Forward>
        void midRadix4 (int n, int l, double* a, const double* w) noexcept
        {
            const int m = n / 2;
            const int stride = m / (4 * l);
            const int group = 8 * l; // doubles per group of 4·l complex values

            for (int k = 0; k < l; ++k)
            {
                // k * stride stays below m/4, inside the quarter-turn table. For m = 32 and l = 2
                // the stride is 4, so k = 1 reads entry 4, an eighth of a turn.
                const double c = w[2 * k * stride];
                const double s = w[2 * k * stride + 1];
                const double w2r = c;
                const double w2i = Forward ? -s : s;
                // The inner pass joins groups half as long, so its twiddle has twice the angle of
                // w2 and is found by squaring it.
                const double w1r = w2r * w2r - w2i * w2i;
                const double w1i = 2.0 * w2r * w2i;

                for (int base = 2 * k; base < n; base += group)
                {
                    double* const x0 = a + base;
                    double* const x1 = x0 + 2 * l;
                    double* const x2 = x1 + 2 * l;
                    double* const x3 = x2 + 2 * l;

                    const double t1r = w1r * x1[0] - w1i * x1[1];
                    const double t1i = w1r * x1[1] + w1i * x1[0];
                    const double t3r = w1r * x3[0] - w1i * x3[1];
                    const double t3i = w1r * x3[1] + w1i * x3[0];

                    const double y0r = x0[0] + t1r, y0i = x0[1] + t1i;
                    const double y1r = x0[0] - t1r, y1i = x0[1] - t1i;
                    const double y2r = x2[0] + t3r, y2i = x2[1] + t3i;
                    const double y3r = x2[0] - t3r, y3i = x2[1] - t3i;

                    const double u2r = w2r * y2r - w2i * y2i;
                    const double u2i = w2r * y2i + w2i * y2r;

                    // (∓i·w2)·y3
                    const double v3r = w2r * y3r - w2i * y3i;
                    const double v3i = w2r * y3i + w2i * y3r;
                    const double u3r = Forward ? v3i : -v3i;
                    const double u3i = Forward ? -v3r : v3r;

                    x0[0] = y0r + u2r; x0[1] = y0i + u2i;
                    x2[0] = y0r - u2r; x2[1] = y0i - u2i;
                    x1[0] = y1r + u3r; x1[1] = y1i + u3i;
                    x3[0] = y1r - u3r; x3[1] = y1i - u3i;
                }
            }
        }

        template <bool Forward>
        void complexTransform (int n, double* a, const double* w) noexcept
        {
            const int m = n / 2;

            if (m < 2)
                return;

            cplx_first (n, a, Forward);

            const int bits = log2OfPowerOfTwo (m);
            // l is the length of the sub-transforms finished so far. Later passes multiply it by
            // 4, so an odd bit count has to start from 2 to end at m: 32 goes 2, 8, 32, while 16
            // goes 4, 16.
            int l = (bits % 2 == 0) ? 4 : 2;

            for (; 4 * l <= m; l *= 4)
                cplx_mid (n, l, a, w, Forward);
        }
    }

    int getIntTableSize (int n) noexcept
    {
        // Two leading ints plus at most sqrt(n/2) reversal entries; n = 64 gives 8, of which six
        // are used.
        return (int) std::ceil (2.0 + std::sqrt (n / 2.0));
    }

    // Reverses the low and high bits of i by lookup and exchanges their places. For m = 8, lowBits
    // is 1 and highBits is 2, so i = 3 has low 1 and high 1 and gives j = 4 | 2 = 6.
    void bitrev2 (int n, int* ip, double* a)
    {
        const int m = n / 2;

        if (m <= 2)
            return;

        const int bits = log2OfPowerOfTwo (m);
        const int lowBits = ip[1];
        const int highBits = bits - lowBits;
        const int lowMask = (1 << lowBits) - 1;
        const int* const reversed = ip + 2;

        for (int i = 0; i < m; ++i)
        {
            const int low = i & lowMask;
            const int high = i >> lowBits;
            // With an odd bit count the high part is one bit wider than the table covers: its
            // lowest bit becomes its top one, and the table reverses the rest.
            const int highReversed = (highBits == lowBits)
                                       ? reversed[high]
                                       : (reversed[high >> 1] | ((high & 1) << lowBits));
            const int j = (reversed[low] << highBits) | highReversed;

            // Each pair turns up twice, once from either side; swapping only when j > i keeps the
            // second visit from undoing the first.
            if (j > i)
            {
                std::swap (a[2 * i], a[2 * j]);
                std::swap (a[2 * i + 1], a[2 * j + 1]);
            }
        }
    }

    void cplx_first (int n, double* a, bool forward)
    {
        const int m = n / 2;

        if (m < 2)
            return;

        if (log2OfPowerOfTwo (m) % 2 == 0)
        {
            if (forward)
                firstRadix4<true> (n, a);
            else
                firstRadix4<false> (n, a);
        }
        else
        {
            firstRadix2 (n, a);
        }
    }

    void cplx_mid (int n, int l, double* a, const double* w, bool forward)
    {
        if (forward)
            midRadix4<true> (n, l, a, w);
        else
            midRadix4<false> (n, l, a, w);
    }

    void cplx_fwd_sub (int n, double* a, const double* w)
    {
        complexTransform<true> (n, a, w);
    }

    void cplx_bwd_sub (int n, double* a, const double* w)
    {
        complexTransform<false> (n, a, w);
    }

    void fft_real (int n, int sign, double* a, int* ip, double* w)
    {
        // A zero or another length in ip[0] triggers the build, which has to come before any step
        // that reads the tables.
        if (ip[0] != n)
            makeTables (n, ip, w);

        const double* const cosines = w + n / 4;

        if (sign >= 0)
        {
            bitrev2 (n, ip, a);
            cplx_fwd_sub (n, a, w);
            realForwardPost (n, a, cosines);
        }
        else
        {
            realBackwardPre (n, a, cosines);
            bitrev2 (n, ip, a);
            cplx_bwd_sub (n, a, w);
        }
    }
}
