#include "dsplib/sigdsp/SignalAnalysis.h"

#include "dsplib/sigdsp/BlockOps.h"
#include "dsplib/sigdsp/SigDspContract.h"
#include "dsplib/sigdsp/SpecialMath.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Time-domain analysis and tracking: NLMS, the Costas loop, envelopes, fundamental frequency with
// its octave check, harmonics, zero crossings, and sinusoidal partial tracking with resynthesis.
namespace sigdsp
{
namespace
{
using contract::holds;

constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 6.283185307179586;
constexpr float smallestNormal = 1.17549435e-38f;

//==============================================================================
/** The Costas loop's generator of tiny offsets, shared by all calls; a multiplicative congruential
    step taken atomically, so concurrent calls each get a value of their own. */
std::atomic<std::uint32_t> costasGenerator { 1u };

std::uint32_t nextCostasValue() noexcept
{
    std::uint32_t present = costasGenerator.load (std::memory_order_relaxed);
    std::uint32_t next;
    do
        next = present * 663608941u;
    while (! costasGenerator.compare_exchange_weak (present, next, std::memory_order_relaxed));
    return next;
}

/** A float in [2, 4) whose mantissa is the top 23 bits of z. */
float unitOffset (std::uint32_t z) noexcept
{
    const std::uint32_t bits = 0x40000000u | (z >> 9);
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

//==============================================================================
/** Value at the vertex of the parabola through y0, y1, y2 at -1, 0, 1. */
inline float vertexValue (float y0, float y1, float y2) noexcept
{
    const float slope = (y2 - y0) / 4.0f;
    return y1 - slope * slope / ((y0 + y2) / 2.0f - y1);
}

/** Autocorrelation and the energies of the two overlapping parts at each lag, for fundamental.

    The energies are running sums that lose one square per lag. Kept in float, the rounding of the
    total stays while the parts shrink, so their relative error grows with the lag and favours long
    lags; they are kept in double. */
struct LagAnalysis
{
    std::vector<float> r;           // lags 0..n-1
    std::vector<double> head, tail; // E1[k] = sum x[0..n-1-k]^2, E2[k] = sum x[k..n-1]^2

    LagAnalysis (const float* x, int n, int lags)
        : r (static_cast<size_t> (BlockOps::nexthipow2 (2 * n)), 0.0f),
          head (static_cast<size_t> (lags), 0.0),
          tail (static_cast<size_t> (lags), 0.0)
    {
        std::memcpy (r.data(), x, sizeof (float) * size_t (n));
        BlockOps::facorr (r.data(), n);

        double energy = 0.0;
        for (int i = 0; i < n; ++i)
            energy += double (x[i]) * double (x[i]);
        head[0] = tail[0] = energy;
        for (int k = 1; k < lags; ++k)
        {
            head[size_t (k)] = head[size_t (k) - 1] - double (x[n - k]) * double (x[n - k]);
            tail[size_t (k)] = tail[size_t (k) - 1] - double (x[k - 1]) * double (x[k - 1]);
        }
    }

    double energy (int k) const { return head[size_t (k)] + tail[size_t (k)]; }
    double product (int k) const { return head[size_t (k)] * tail[size_t (k)]; }
    /** Squared-difference function sum (x[i] - x[i + k])^2 over the overlap. */
    float difference (int k) const { return float (energy (k) - 2.0 * double (r[size_t (k)])); }
    bool isPeak (int d) const
    {
        const float y = r[size_t (d)];
        return y > 0.0f && y > r[size_t (d) - 1] && y >= r[size_t (d) + 1];
    }
    /** Normalised correlation at lag k: r over the mean energy of the overlap (byMean) or over the
        geometric mean of the two parts' energies. */
    double normalised (int k, bool byMean) const
    {
        const double scale = byMean ? 0.5 * energy (k) : std::sqrt (std::max (product (k), 0.0));
        return scale > 0.0 ? double (r[size_t (k)]) / scale : 0.0;
    }
    /** Height of the peak near lag d read between the lags: the normalised correlation (not r
        itself, whose biased sums tilt downwards with the lag and would rank the multiples of a
        period above the period) is interpolated with a Lanczos kernel over the `reach` lags on
        each side (the correlation of sampled band-limited audio is itself band-limited, and the
        normalisation varies slowly), and its largest value within one lag of d is found by
        golden-section search.

        The parabola through three lags reads a peak that falls between two lags too low, while a
        multiple of the period that falls on a whole lag is read exactly; for the sharp peaks of a
        tone rich in harmonics the shortfall reaches several hundredths, enough to rank a multiple
        of the period above the period. Read between the lags, the multiples of a period score the
        same to within about 1e-3. */
    double peakHeight (int d, bool byMean) const
    {
        double values[2 * reach + 3];
        const int available = int (head.size());
        for (int m = -reach - 1; m <= reach + 1; ++m)
        {
            const int lag = std::min (std::abs (d + m), available - 1); // the correlation is even in the lag
            values[m + reach + 1] = normalised (lag, byMean);
        }
        // Two sines per point: sin(pi (t - m)) = (-1)^m sin(pi t), and the slow sine
        // sin(pi (t - m)/reach) rotates by -pi/reach from one tap to the next.
        auto at = [&values] (double t) // t relative to d, within one lag
        {
            constexpr double pi = 3.14159265358979323846;
            constexpr double stepCos = 0.92387953251128675613, stepSin = 0.38268343236508977173; // pi/8
            static_assert (reach == 8, "the rotation step is pi/8");
            const int base = int (std::floor (t));
            const int first = base - reach + 1;
            const double sinT = std::sin (pi * t);
            double slowSin = std::sin (pi * (t - first) / reach), slowCos = std::cos (pi * (t - first) / reach);
            double sum = 0.0;
            for (int m = first; m <= base + reach; ++m)
            {
                const double u = t - double (m);
                const double value = values[m + reach + 1];
                if (u == 0.0)
                    sum += value;
                else
                    sum += ((m % 2 == 0 ? sinT : -sinT) / (pi * u)) * (slowSin / (pi * u / reach)) * value;
                const double nextSin = slowSin * stepCos - slowCos * stepSin;
                slowCos = slowCos * stepCos + slowSin * stepSin;
                slowSin = nextSin;
            }
            return sum;
        };
        // Golden-section search for the largest value on [-1, 1].
        constexpr double ratio = 0.6180339887498949;
        double lo = -1.0, hi = 1.0;
        double a = hi - ratio * (hi - lo), b = lo + ratio * (hi - lo);
        double fa = at (a), fb = at (b);
        for (int step = 0; step < 28; ++step) // the bracket shrinks to 5e-6 of a lag
        {
            if (fa < fb)
            {
                lo = a;
                a = b;
                fa = fb;
                b = lo + ratio * (hi - lo);
                fb = at (b);
            }
            else
            {
                hi = b;
                b = a;
                fb = fa;
                a = hi - ratio * (hi - lo);
                fa = at (a);
            }
        }
        return std::max ({ fa, fb, values[reach + 1] });
    }

    /** An upper bound on peakHeight from the three lags around d: the largest of them plus what a
        peak of their curvature can hide between two lags (for the peaks of tones with harmonics
        up to 0.45 of the rate under 4 c^2; a cosine peak under 0.6 c^2), and never above the
        largest normalised correlation there is, 1. */
    double peakHeightBound (int d, bool byMean) const
    {
        const double y0 = normalised (d - 1, byMean), y1 = normalised (d, byMean), y2 = normalised (d + 1, byMean);
        const double curvature = y1 - 0.5 * (y0 + y2);
        return std::min (1.0 + 1.0e-3, std::max ({ y0, y1, y2 }) + 5.0 * curvature * curvature + 1.0e-3);
    }

    /** Lags on each side of a peak that its height is read from. */
    static constexpr int reach = 8;
};

/** Whether a later peak of height `later` beats the best one so far. The multiples of a period are
    peaks of the same height: a later peak must be higher by more than their heights can differ as
    read between the lags (and by the rounding of the float correlation), so that the shortest lag,
    the period itself, is kept. */
bool beatsTheBest (double later, double best)
{
    constexpr double margin = 5.0e-3;
    return later > best + margin;
}

/** Bin of a frequency position in bins, truncated after rounding and kept in 0..top (NaN gives 0). */
int boundedBin (float position, int top)
{
    return int (std::fmin (std::fmax (position + 0.5f, 0.0f), float (top)));
}

/** Bin of the largest magnitude in a window of +-5 % around the position p (bins 0..half-1). */
struct WindowPeak
{
    int bin = 0;
    float magnitude = 0.0f;
};

/** Returns false when the window starts at or beyond the last bin; a window starting below bin 1
    gives bin 0 with magnitude 0. */
bool peakAround (const float* mag, int half, float p, WindowPeak& peak)
{
    const float start = 0.95f * p + 0.5f;
    if (! (start < float (half)))
        return false;
    const int lo = boundedBin (0.95f * p, half);
    if (lo < 1)
    {
        peak = {};
        return true;
    }
    const int hi = boundedBin (1.05f * p, half - 1);
    peak.bin = lo + BlockOps::maxi (mag + lo, std::max (hi - lo + 1, 1));
    peak.magnitude = mag[peak.bin];
    return true;
}
/** The period found in a block: lag, offset of the refined minimum of the difference function
    from it, and periodicity. */
struct Period
{
    int lag = 1;
    float offset = 0.0f;
    float periodicity = 0.0f;
};

/** Methods 0 to 2: the best-scoring peak of the normalised autocorrelation after its first
    negative lag, refined on the squared-difference function. */
Period correlationPeriod (const LagAnalysis& lags, int j, int method)
{
    int start = 1;
    while (start < j && ! (lags.r[size_t (start)] < 0.0f))
        ++start;
    int f = start;
    // Heights are compared as interpolated normalised correlations (method 0 against the mean
    // energy, methods 1 and 2 against the product of the two parts' energies); the squared height
    // of methods 1 and 2 ranks the same way for the positive heights a peak has.
    const bool byMean = method == 0;
    double best = 0.0;
    int d = start;
    bool stopped = false;
    for (; d < j; ++d)
    {
        if (! lags.isPeak (d))
            continue;
        const double v = beatsTheBest (lags.peakHeightBound (d, byMean), best) ? lags.peakHeight (d, byMean) : 0.0;
        if (beatsTheBest (v, best))
        {
            best = v;
            f = d;
            if (method == 2 && v * v > 0.25)
            {
                stopped = true;
                break;
            }
        }
        ++d; // the lag after a peak cannot be one
    }

    if (method == 2 && stopped)
    {
        // Later peaks (multiples of the period) compete with a weight that falls with the lag.
        const float decay = 0.1f / float (f);
        const int from = f + 2;
        const int until = std::min (j, from + int (0.5f / decay));
        float weight = 1.0f;
        for (d = from; d < until; ++d)
        {
            if (! lags.isPeak (d))
                continue;
            weight -= decay;
            const double v = beatsTheBest (double (weight) * lags.peakHeightBound (d, false), best)
                                 ? double (weight) * lags.peakHeight (d, false)
                                 : 0.0;
            if (beatsTheBest (v, best))
            {
                best = v;
                f = d;
            }
            ++d;
        }
    }

    // The peak of r sits at a shorter lag than the period when only a few periods fit in the block
    // (its sums lose one term per lag), up to a few lags short; the squared-difference function has
    // its minimum at the period itself. The lag walks down that function to its minimum, so that
    // the parabola below is fitted around it rather than clipped at one lag away.
    const int lastLag = int (lags.head.size()) - 2;
    while (f < lastLag && lags.difference (f + 1) < lags.difference (f))
        ++f;
    while (f > 1 && lags.difference (f - 1) < lags.difference (f))
        --f;
    const cpx vertex = SpecialMath::paraext (lags.difference (f - 1), lags.difference (f), lags.difference (f + 1));
    const double energy = lags.energy (f);
    return { f, vertex.re, energy >= double (smallestNormal) ? float (1.0 - double (vertex.im) / energy) : 0.0f };
}

/** Method 3: the first deep dip of the cumulative-mean-normalised difference. */
Period differencePeriod (const LagAnalysis& lags, int j)
{
    // The squared-difference function weighted for the shrinking overlap, then normalised by its
    // running mean.
    std::vector<float> weighted (static_cast<size_t> (j), 0.0f), normalised (static_cast<size_t> (j), 1.0f);
    weighted[0] = lags.r[0];
    float s = 0.0f, cumulative = 0.0f;
    const float ds = 1.0f / float (j);
    for (int l = 1; l < j; ++l)
    {
        s += ds;
        const float value = lags.difference (l) * (1.0f + s * (0.5528f + s * (-0.0152f + s * 0.4624f)));
        weighted[size_t (l)] = value;
        cumulative += value;
        normalised[size_t (l)] = cumulative > 0.0f ? value * float (l) / cumulative : 1.0f;
    }

    int f = 1;
    float best = 1.0f;
    int limit = j - 1;
    for (int d = 1; d < limit; ++d)
    {
        const float y0 = normalised[size_t (d) - 1], y1 = normalised[size_t (d)], y2 = normalised[size_t (d) + 1];
        if (! (y0 > y1 && y1 <= y2))
            continue;
        const float v = vertexValue (y0, y1, y2);
        if (v < best)
        {
            f = d;
            best = v;
            if (v < 0.1f)
                limit = std::min (limit, d + 1 + d / 5);
        }
        ++d;
    }
    const cpx vertex = SpecialMath::paraext (weighted[size_t (f) - 1], weighted[size_t (f)], weighted[size_t (f) + 1]);
    return { f, vertex.re, 1.0f - best };
}
} // namespace

//==============================================================================
void SignalAnalysis::nlms (float* e, const float* x, const float* d, float* w, float* hist, int n, int order, float mu)
{
    if (! holds (order >= 0) || n < 1)
        return;

    // Tap m of sample i is x[i - order + m], reaching back into hist for negative indices.
    auto tap = [x, hist, order] (int i, int m) { return i + m < order ? hist[i + m] : x[i + m - order]; };

    double energy = 1.0e-30;
    for (int k = 0; k < order; ++k)
        energy += double (hist[k] * hist[k]);

    for (int i = 0; i < n; ++i)
    {
        float y = 0.0f;
        if (i >= order)
        {
            const float* u = x + i - order;
            for (int m = 0; m <= order; ++m)
                y += w[m] * u[m];
        }
        else
            for (int m = 0; m <= order; ++m)
                y += w[m] * tap (i, m);

        e[i] = d[i] - y;
        energy += double (x[i] * x[i]);
        const float g = mu * e[i] / float (energy);
        if (i >= order)
        {
            const float* u = x + i - order;
            for (int m = 0; m <= order; ++m)
                w[m] += g * u[m];
        }
        else
            for (int m = 0; m <= order; ++m)
                w[m] += g * tap (i, m);
        const float oldest = tap (i, 0);
        energy -= double (oldest * oldest);
    }

    if (n >= order)
        std::memcpy (hist, x + n - order, sizeof (float) * size_t (order));
    else
    {
        std::memmove (hist, hist + n, sizeof (float) * size_t (order - n));
        std::memcpy (hist + order - n, x, sizeof (float) * size_t (n));
    }
}

void SignalAnalysis::costas (const float* x, float* y, int n, float bw, float fa, float& f, float& ph, float* st)
{
    // Offsets of the order of 1e-16 keep the arm filters out of subnormal numbers in silence.
    const float r = unitOffset (nextCostasValue());
    const float inputOffset[2] = { (2.0f + r) * 2.5e-16f, r * -1.5e-16f };
    const float offsetI = (r - 2.761f) * 8.0e-17f;
    const float offsetQ = (r - 1.629f) * -1.3e-16f;

    const float proportional = std::min (1.0f, 19.5f * bw);
    const float integral = 0.25f * proportional * proportional;
    const float arm = std::min (1.0f, 6.28f * std::max (2.0f * bw, fa));

    double phaseRe = std::cos (double (ph)), phaseIm = std::sin (double (ph));
    double stepRe = std::cos (twoPi * double (f)), stepIm = std::sin (twoPi * double (f));
    float inPhase = st[0], quadrature = st[1];

    for (int i = 0; i < n; ++i)
    {
        const float v = 2.0f * x[i] + inputOffset[i & 1];
        inPhase += arm * (v * float (phaseRe) - inPhase);
        quadrature += arm * (-v * float (phaseIm) - quadrature);
        y[2 * i] = inPhase + offsetI;
        y[2 * i + 1] = quadrature + offsetQ;

        // Four-quadrant approximation of atan2(Q, I).
        float error = 1.5707964f * (1.0f - inPhase / (std::fabs (inPhase) + std::fabs (quadrature) + smallestNormal));
        if (quadrature < 0.0f)
            error = -error;
        error += 1.0e-8f;

        const double cp = double (proportional * error), bi = double (integral * error);
        // Phase advances by the frequency and the proportional correction; the frequency by the
        // integral correction. Small rotations to second order, then both back onto the unit circle.
        const double advanceRe = stepRe * (1.0 - 0.5 * cp * cp) - stepIm * cp;
        const double advanceIm = stepRe * cp + stepIm * (1.0 - 0.5 * cp * cp);
        double nextRe = phaseRe * advanceRe - phaseIm * advanceIm;
        double nextIm = phaseRe * advanceIm + phaseIm * advanceRe;
        double gain = (3.0 - (nextRe * nextRe + nextIm * nextIm)) * 0.5;
        phaseRe = nextRe * gain;
        phaseIm = nextIm * gain;

        nextRe = stepRe * (1.0 - 0.5 * bi * bi) - stepIm * bi;
        nextIm = stepRe * bi + stepIm * (1.0 - 0.5 * bi * bi);
        gain = (3.0 - (nextRe * nextRe + nextIm * nextIm)) * 0.5;
        stepRe = nextRe * gain;
        stepIm = nextIm * gain;
    }

    st[0] = inPhase;
    st[1] = quadrature;
    ph = float (std::atan2 (phaseIm, phaseRe));
    f = float (std::atan2 (stepIm, stepRe) / twoPi);
}

void SignalAnalysis::envelope (const float* x, float* y, float& s, int n, float att, float rel, int mode)
{
    const float attack = 1.0f / std::max (1.0f, att);
    const float release = 1.0f / std::max (1.0f, rel);
    for (int i = 0; i < n; ++i)
    {
        const float v = mode == 0 ? std::fabs (x[i]) + 1.0e-15f : x[i] * x[i] + (mode == 1 ? 1.0e-15f : 1.0e-30f);
        s += (v > s ? attack : release) * (v - s);
        y[i] = (mode == 0 || mode == 1) ? s : std::sqrt (s);
    }
}

cpx SignalAnalysis::fundamental (const float* x, int n, int method)
{
    if (! holds (n >= 4))
        return { 0.0f, 0.0f };
    const int j = n / 2;
    // The interpolation around a lag f reads f + 1, and f can reach j: energies up to lag j + 1, and
    // the reading of a peak's height `reach` lags further.
    const LagAnalysis lags (x, n, std::min (n, j + 2 + LagAnalysis::reach));
    const Period period = (method >= 0 && method <= 2) ? correlationPeriod (lags, j, method) : differencePeriod (lags, j);
    return { 1.0f / (float (period.lag) + period.offset), std::clamp (period.periodicity, 0.0f, 1.0f) };
}

int SignalAnalysis::fundverify (const float* mag, int n, float f0)
{
    const int half = n / 2;
    WindowPeak peaks[13];
    bool beyond = false;
    for (int q = 1; q <= 12; ++q)
    {
        if (beyond || ! peakAround (mag, half, float (q) * float (n) * f0 * 0.5f, peaks[q]))
        {
            beyond = true;
            peaks[q] = { half - 1, 0.0f };
        }
    }
    auto m = [&peaks] (int q) { return peaks[q].magnitude; };
    const float even = m (2) + m (4) + m (6) + m (8) + m (10) + m (12);
    if (m (1) + even + m (3) + m (5) > 1.1f * even)
        return peaks[1].bin;
    if (m (4) + m (8) + m (12) > 0.9f * even)
        return peaks[4].bin;
    if (m (6) + m (12) > 0.9f * even)
        return peaks[6].bin;
    return peaks[2].bin;
}

float SignalAnalysis::harmonics (int* idx, int cnt, const float* mag, const float* fr, int n, float f0)
{
    const int half = n / 2;
    float b = 0.0f, numerator = 0.0f, denominator = 0.0f;
    for (int h = 1; h <= cnt; ++h)
    {
        const float order = float (h * h - 1);
        WindowPeak peak;
        if (! peakAround (mag, half, float (n) * f0 * float (h) * (1.0f + b * order), peak))
        {
            std::fill (idx + h - 1, idx + cnt, half - 1);
            break;
        }
        idx[h - 1] = peak.bin;
        // Weighted least squares of fr_h / h = f0 (1 + B (h^2 - 1)).
        const float weight = peak.magnitude * order;
        denominator += weight * f0 * order;
        numerator += (fr[peak.bin] / float (h) - f0) * weight;
        if (h >= 6 && denominator >= smallestNormal)
            b = numerator / denominator;
    }
    if (b == 0.0f && denominator >= smallestNormal)
        return numerator / denominator;
    return b;
}

float SignalAnalysis::zerocross (const float* x, float& s, int n)
{
    if (n < 1)
        return 0.0f;
    float first = 0.0f, last = 0.0f;
    int crossings = 0;
    float previous = s;
    for (int i = 0; i < n; ++i)
    {
        if (previous * x[i] < 0.0f)
        {
            last = float (i) + x[i] / (previous - x[i]);
            if (crossings++ == 0)
                first = last;
        }
        previous = x[i];
    }
    s = x[n - 1];
    // Crossings after the first one, over the distance they span.
    return crossings > 1 ? float (crossings - 1) / (last - first) : 0.0f;
}

void SignalAnalysis::mqtracks (int* idx, int* links, int& np, const float* fr, const float* mag, float* st, int n)
{
    const int half = n / 2;
    float* working = st + half + 1;
    std::memcpy (working, mag, sizeof (float) * size_t (half));
    np = std::clamp (np, 0, half);
    st[np] = -1.0f; // no next track after the last one

    // Bin taken by each previous track, -1 for a track that ends.
    std::vector<int> taken (static_cast<size_t> (np), -1);
    for (int j = 0; j < np; ++j)
    {
        const float m = st[j];
        const int lo = boundedBin (0.95f * m * float (n), half - 1);
        const int hi = boundedBin (1.05f * m * float (n), half - 1);
        int best = -1, second = -1;
        float bestDistance = 0.0f;
        for (int k = lo; k <= hi; ++k)
        {
            if (! (working[k] > 0.0f))
                continue;
            const float distance = std::fabs (fr[k] - m);
            if (best < 0 || distance < bestDistance)
            {
                second = best;
                best = k;
                bestDistance = distance;
            }
        }
        if (best < 0)
            continue;
        // A peak closer to the next track's frequency is left to that track.
        const int choice = bestDistance <= std::fabs (fr[best] - st[j + 1]) ? best : second;
        if (choice < 0)
            continue;
        taken[size_t (j)] = choice;
        working[choice] = 0.0f;
    }

    // New tracks in ascending bin order around the continued ones; each bin is output once.
    int count = 0;
    int h = 0;
    auto startTracksBelow = [&] (int end) {
        for (; h < end; ++h)
            if (working[h] > 0.0f)
            {
                working[h] = 0.0f;
                idx[count] = h;
                links[count++] = -1;
            }
    };
    for (int j = 0; j < np; ++j)
    {
        const int b = taken[size_t (j)];
        if (b < 0)
            continue;
        startTracksBelow (b);
        idx[count] = b;
        links[count++] = j;
        h = std::max (h, b + 1);
    }
    startTracksBelow (half);

    np = count;
    for (int i = 0; i < count; ++i)
        st[i] = fr[idx[i]];
}

float SignalAnalysis::mqsyn (float* d, int n, float f0, float f1, float a0, float a1, float ph)
{
    // Phase ph + i (2 pi f0 + delta/2) + delta i (i - 1)/2: a phasor advanced by an increment that
    // itself turns by delta per sample.
    const float delta = float (twoPi) * (f1 - f0) / float (n);
    double re = std::cos (double (ph)), im = std::sin (double (ph));
    const double increment = twoPi * double (f0) + 0.5 * double (delta);
    double incRe = std::cos (increment), incIm = std::sin (increment);
    const double turnRe = std::cos (double (delta)), turnIm = std::sin (double (delta));
    const double amplitudeStep = (double (a1) - double (a0)) / double (n);
    for (int i = 0; i < n; ++i)
    {
        d[i] += float ((double (a0) + double (i) * amplitudeStep) * re);
        const double nextRe = re * incRe - im * incIm;
        im = re * incIm + im * incRe;
        re = nextRe;
        const double nextIncRe = incRe * turnRe - incIm * turnIm;
        incIm = incRe * turnIm + incIm * turnRe;
        incRe = nextIncRe;
    }
    const float cycles = (f0 + f1) * 0.5f * float (n) + ph / float (twoPi) + 0.5f;
    return (cycles - (std::floor (cycles) + 0.5f)) * float (twoPi);
}

void SignalAnalysis::mqsyn (float* d, int n, float f0, float f1, float a0, float a1, float ph0, float ph1)
{
    if (n < 1)
        return;
    // theta_i = ph0 + 2 pi f0 i + beta i^2 + gamma i^3, unwrapped by the whole number of cycles M
    // that keeps the phase path smoothest; three nested phasors with a constant third difference.
    const double nd = double (n);
    const double o = pi * (double (f0) + double (f1)) * nd + double (ph0) - double (ph1);
    const double cycles = std::floor (o / twoPi + 0.5);
    const double rho = (twoPi * cycles - o) / (nd * nd);
    const double beta = pi * (double (f1) - double (f0)) / nd + 3.0 * rho;
    const double gamma = -2.0 * rho / nd;

    const double angles[4] = { double (ph0), twoPi * double (f0) + beta + gamma, 2.0 * beta + 6.0 * gamma, 6.0 * gamma };
    double re[4], im[4];
    for (int k = 0; k < 4; ++k)
    {
        re[k] = std::cos (angles[k]);
        im[k] = std::sin (angles[k]);
    }
    const double amplitudeStep = (double (a1) - double (a0)) / nd;
    for (int i = 0; i < n; ++i)
    {
        d[i] += float ((double (a0) + double (i) * amplitudeStep) * re[0]);
        for (int k = 0; k < 3; ++k)
        {
            const double nextRe = re[k] * re[k + 1] - im[k] * im[k + 1];
            im[k] = re[k] * im[k + 1] + im[k] * re[k + 1];
            re[k] = nextRe;
        }
    }
}
} // namespace sigdsp
