#include "dsplib/sigdsp/SignalAnalysis.h"

#include "dsplib/sigdsp/BlockOps.h"
#include "dsplib/sigdsp/SigDspContract.h"
#include "dsplib/sigdsp/SpecialMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Linear prediction: the Levinson-Durbin recursion, the prediction-error filter, direct, lattice and
// line-spectral synthesis (the last two also with coefficients interpolated across a block), and the
// conversion to line spectral frequencies.
namespace sigdsp
{
namespace
{
using contract::holds;

constexpr double twoPi = 6.283185307179586;
/** Outputs below this are flushed to 0, so silence never decays into subnormal numbers. */
constexpr double flushLimit = 1.0000000036274937e-15;

inline double flushed (double y) noexcept
{
    return std::fabs (y) < flushLimit ? 0.0 : y;
}

/** One sample through the all-pole lattice; s[j] is stage j's backward signal of the previous
    sample, s[0] the previous output. */
inline double latticeSample (double x, double* s, const double* k, int p) noexcept
{
    double f = x - k[p - 1] * s[p - 1];
    for (int j = p - 2; j >= 0; --j)
    {
        f -= k[j] * s[j];
        s[j + 1] = k[j] * f + s[j];
    }
    const double y = flushed (f);
    s[0] = y;
    return y;
}

/** One sample through the line-spectral structure: two chains of second-order sections, chain P
    over the even-indexed frequencies and chain Q over the odd ones, both fed with the fed-back
    value -y/2 of the previous output. state: d1, d2 per frequency, then the fed-back value. */
inline double lineSpectralSample (double x, const double* cw, double* state, int p) noexcept
{
    const double fedBack = state[2 * p];
    double chainP = fedBack, chainQ = fedBack, sum = 0.0;
    for (int i = 0; i < p; ++i)
    {
        double& u = (i % 2 == 0) ? chainP : chainQ;
        double* delays = state + 2 * i;
        const double w = cw[i] * u + delays[0];
        const double next = delays[1] + u;
        delays[0] = u;
        delays[1] = w;
        u = next;
        sum += w;
    }
    const double y = flushed (sum + x + chainP - chainQ);
    state[2 * p] = -0.5 * y;
    return y;
}

/** A series sampled at grid points: stored for first..last, continued by its symmetry outside,
    and even about the grid point evenAbout. */
struct GridSeries
{
    const float* values;
    int first; // grid point of values[0]
    int last;  // grid point of the last stored value
    float below, above;
    int evenAbout;

    float at (int point) const
    {
        if (point < first)
            return below;
        if (point > last)
            return above;
        return values[point - first];
    }
};

/** Zero of a grid series in the cell (m, m + 1], refined on the squared values around the grid
    point of smaller magnitude; returns the position in grid points and sets g to that point.

    The parabola through the squares assumes one zero near g. In the cell next to the point the
    series is even about, the mirror image of the zero lies within reach as well; there the series
    is interpolated linearly in the squared distance from that point instead. A vertex outside the
    cell falls back to the linear interpolation of the sign change. */
float refineZero (const GridSeries& series, int m, int& g)
{
    const float here = series.at (m), next = series.at (m + 1);
    g = next * next >= here * here ? m : m + 1;
    if (here == 0.0f)
        return float (m);

    const int centre = series.evenAbout;
    if (m == centre || m + 1 == centre)
    {
        const float d0 = float ((m - centre) * (m - centre)), d1 = float ((m + 1 - centre) * (m + 1 - centre));
        const float squared = d0 + here * (d1 - d0) / (here - next);
        const float distance = std::sqrt (std::max (squared, 0.0f));
        return m == centre ? float (centre) + distance : float (centre) - distance;
    }

    const float before = series.at (g - 1), centreValue = series.at (g), after = series.at (g + 1);
    const cpx vertex = SpecialMath::paraext (before * before, centreValue * centreValue, after * after);
    const float position = float (g) + vertex.re;
    if (position > float (m) && position <= float (m + 1))
        return position;
    return float (m) + here / (here - next);
}
} // namespace

//==============================================================================
cpx SignalAnalysis::lpdurbin (double* a, double* k, const float* r, int p)
{
    a[0] = 1.0;
    const double r0 = r[0];
    auto clear = [a, k, p] {
        for (int j = 1; j <= p; ++j)
            a[j] = 0.0;
        for (int j = 0; j < p; ++j)
            k[j] = 0.0;
    };
    if (r0 < 1.17549435e-38)
    {
        clear();
        return { 0.0f, 1.0f };
    }
    if (p < 1)
        return { 0.0f, 1.0f };

    double error = r0, largest = 0.0;
    for (int i = 1; i <= p; ++i)
    {
        double m = r[i];
        for (int j = 1; j < i; ++j)
            m += a[j] * double (r[i - j]);
        const double ki = -m / (error + 2.2250738585072014e-308);
        k[i - 1] = a[i] = ki;
        if (ki * ki >= 1.0)
        {
            clear();
            return { 1.0f, 1.0f };
        }
        for (int j = 1; j <= (i - 1) / 2; ++j)
        {
            const double low = a[j], high = a[i - j];
            a[j] = low + ki * high;
            a[i - j] = high + ki * low;
        }
        if ((i - 1) % 2 == 1)
            a[i / 2] += ki * a[i / 2];
        error -= ki * ki * error;
        largest = std::max (largest, ki * ki);
    }
    return { float (std::sqrt (largest)), float (error / r0) };
}

void SignalAnalysis::lpanalyze (float* d, float* st, const double* a, int n, int p)
{
    if (! holds (p >= 0))
        return;
    // The filter runs on float coefficients; short orders need no heap.
    constexpr int onStack = 64;
    float local[onStack + 1];
    std::vector<float> heap;
    float* coefficients = local;
    if (p > onStack)
    {
        heap.resize (size_t (p) + 1);
        coefficients = heap.data();
    }
    for (int j = 0; j <= p; ++j)
        coefficients[j] = float (a[j]);
    BlockOps::fir (d, n, coefficients, p, st);
}

void SignalAnalysis::lpdsynth (float* d, double* st, const double* a, int n, int p)
{
    BlockOps::iir (d, n, a, p, st);
}

void SignalAnalysis::lplsynth (float* d, double* s, const double* k, int n, int p)
{
    if (! holds (p >= 1))
        return;
    for (int i = 0; i < n; ++i)
        d[i] = float (latticeSample (d[i], s, k, p));
}

void SignalAnalysis::lplsynth (float* d, double* s, const double* k0, const double* k1, int n, int p)
{
    if (n <= 0 || ! holds (p >= 1))
        return;
    std::vector<double> k (static_cast<size_t> (p)), step (static_cast<size_t> (p));
    if (n == 1)
    {
        for (int j = 0; j < p; ++j)
            k[size_t (j)] = (k0[j] + k1[j]) / 2.0;
        d[0] = float (latticeSample (d[0], s, k.data(), p));
        return;
    }
    for (int j = 0; j < p; ++j)
    {
        k[size_t (j)] = k0[j];
        step[size_t (j)] = (k1[j] - k0[j]) / double (n - 1);
    }
    for (int i = 0; i < n; ++i)
    {
        d[i] = float (latticeSample (d[i], s, k.data(), p));
        for (int j = 0; j < p; ++j)
            k[size_t (j)] += step[size_t (j)];
    }
}

bool SignalAnalysis::lpctolsf (float* lsf, const double* a, int p, int grid)
{
    if (! holds (p >= 2 && p % 2 == 0))
        return false;
    const int half = p / 2;
    const int G = BlockOps::nexthipow2 (std::max (grid, half + 1));
    if (! holds (G >= 2))
        return false;

    // The symmetric P and antisymmetric Q folded to cosine and sine series of half-integer order.
    std::vector<float> pf (static_cast<size_t> (G), 0.0f), qf (static_cast<size_t> (G), 0.0f);
    for (int j = 0; j < half; ++j)
    {
        pf[size_t (j)] = float (a[half - j] + a[half + 1 + j]);
        qf[size_t (j)] = float (a[half + 1 + j] - a[half - j]);
    }
    pf[size_t (half)] = 1.0f;
    qf[size_t (half)] = -1.0f;
    BlockOps::dct (pf.data(), G);
    BlockOps::dst (qf.data(), G);

    // Grid point m is the frequency pi m / G. The cosine series holds points 0..G-1 and is even
    // about 0 and zero at G (P has its fixed zero at z = -1); the sine series holds points 1..G,
    // is zero at 0 (Q's fixed zero at z = 1) and even about G.
    const GridSeries cosine { pf.data(), 0, G - 1, pf[1], 0.0f, 0 };
    const GridSeries sine { qf.data(), 1, G, 0.0f, qf[size_t (G - 2)], G };

    int found = 0;
    int start = 0;
    while (found < p)
    {
        // A zero of P in a cell within the cosine series' points.
        int m = start;
        while (m + 1 <= G - 1 && cosine.at (m) * cosine.at (m + 1) > 0.0f)
            ++m;
        if (m + 1 > G - 1)
            break;
        int g = 0;
        lsf[found++] = refineZero (cosine, m, g) * 0.5f / float (G);

        // The next zero of Q; its fixed zero at 0 is never taken for one.
        m = std::max (g, 1);
        while (m + 1 <= G && sine.at (m) * sine.at (m + 1) > 0.0f)
            ++m;
        if (m + 1 > G)
            break;
        lsf[found++] = refineZero (sine, m, g) * 0.5f / float (G);
        start = m + 1;
    }

    if (found < p)
        return false;
    for (int i = 1; i < p; ++i)
        if (! (lsf[i] > lsf[i - 1]))
            return false;
    return lsf[0] > 0.0f && lsf[p - 1] < 0.5f;
}

void SignalAnalysis::lpssynth (float* d, const float* lsf, double* st, int n, int p)
{
    if (! holds (p >= 0 && p % 2 == 0))
        return;
    std::vector<double> cw (static_cast<size_t> (p));
    for (int i = 0; i < p; ++i)
        cw[size_t (i)] = -2.0 * std::cos (twoPi * double (lsf[i]));
    for (int i = 0; i < n; ++i)
        d[i] = float (lineSpectralSample (d[i], cw.data(), st, p));
}

void SignalAnalysis::lpssynth (float* d, const float* lsf0, const float* lsf1, double* st, int n, int p)
{
    if (n <= 0 || ! holds (p >= 0 && p % 2 == 0))
        return;
    if (n == 1)
    {
        std::vector<float> middle (static_cast<size_t> (p));
        for (int i = 0; i < p; ++i)
            middle[size_t (i)] = (lsf0[i] + lsf1[i]) / 2.0f;
        lpssynth (d, middle.data(), st, 1, p);
        return;
    }

    // Each frequency moves by rotating its phasor a fixed angle per sample.
    std::vector<double> re (static_cast<size_t> (p)), im (static_cast<size_t> (p)), stepRe (static_cast<size_t> (p)),
        stepIm (static_cast<size_t> (p)), cw (static_cast<size_t> (p));
    for (int i = 0; i < p; ++i)
    {
        const double angle = twoPi * double (lsf0[i]);
        const double step = twoPi * (double (lsf1[i]) - double (lsf0[i])) / double (n - 1);
        re[size_t (i)] = std::cos (angle);
        im[size_t (i)] = std::sin (angle);
        stepRe[size_t (i)] = std::cos (step);
        stepIm[size_t (i)] = std::sin (step);
    }
    for (int s = 0; s < n; ++s)
    {
        for (int i = 0; i < p; ++i)
        {
            const size_t k = size_t (i);
            cw[k] = -2.0 * re[k];
            const double next = re[k] * stepRe[k] - im[k] * stepIm[k];
            im[k] = re[k] * stepIm[k] + im[k] * stepRe[k];
            re[k] = next;
        }
        d[s] = float (lineSpectralSample (d[s], cw.data(), st, p));
    }
}
} // namespace sigdsp
