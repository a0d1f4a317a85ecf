#include "dsplib/sigdsp/BlockOps.h"

#include "dsplib/sigdsp/SigDspContract.h"

#include <algorithm>

// Direct and FFT-based convolution and correlation. The direct forms work in place in d, ordering
// their outputs so that every output overwrites a position no later output reads; the FFT forms
// use the caller's two arrays as the whole work space.
namespace sigdsp
{
namespace
{
using contract::holds;

constexpr int largestPowerOfTwo = 1 << 30;

/** Transform length of the FFT forms, 0 when the inputs are too long for one. */
int transformLength (long long count) noexcept
{
    return holds (count <= largestPowerOfTwo) ? BlockOps::nexthipow2 (int (count)) : 0;
}

/** Zero-pads both operands to h and takes their packed real spectra. */
void forwardPair (float* d, float* r, int dn, int rn, int h)
{
    std::fill (d + dn, d + h, 0.0f);
    std::fill (r + rn, r + h, 0.0f);
    BlockOps::realfft (d, h);
    BlockOps::realfft (r, h);
}

/** d[k] <- d[k] * r[k] (conjugated r when asked) over a packed real spectrum of h values: elements
    0 and 1 are the real bins 0 and h/2. */
void multiplySpectra (float* d, const float* r, int h, bool conjugate)
{
    d[0] *= r[0];
    d[1] *= r[1];
    const float sign = conjugate ? -1.0f : 1.0f;
    for (int k = 2; k < h; k += 2)
    {
        const float re = d[k], im = d[k + 1];
        const float rr = r[k], ri = sign * r[k + 1];
        d[k] = re * rr - im * ri;
        d[k + 1] = re * ri + im * rr;
    }
}
} // namespace

//==============================================================================
void BlockOps::conv (float* d, const float* r, int dn, int rn)
{
    if (dn < 1 || rn < 1)
        return;
    // From the top down: output j reads d[j - k] for k >= 0 only, inputs not yet overwritten.
    for (int j = dn + rn - 2; j >= 0; --j)
    {
        const int first = std::max (0, j - dn + 1);
        const int last = std::min (rn - 1, j);
        float sum = 0.0f;
        for (int k = first; k <= last; ++k)
            sum += d[j - k] * r[k];
        d[j] = sum;
    }
}

void BlockOps::ccorr (float* d, const float* r, int dn, int rn, int lags)
{
    if (dn < 1 || rn < 1 || lags < 1)
        return;
    // Ascending lags: lag i reads positions i and above only.
    for (int i = 0; i < lags; ++i)
    {
        const int count = std::min (rn, dn - i);
        float sum = 0.0f;
        for (int j = 0; j < count; ++j)
            sum += d[i + j] * r[j];
        d[i] = sum;
    }
}

void BlockOps::uacorr (float* d, const float* r, int lags, int rn)
{
    if (lags < 1 || rn < 1)
        return;
    const int terms = rn - lags + 1;
    for (int i = 0; i < lags; ++i)
    {
        float sum = 0.0f;
        for (int j = 0; j < terms; ++j)
            sum += r[i + j] * r[j];
        d[i] = sum;
    }
}

void BlockOps::bacorr (float* d, const float* r, int lags, int rn)
{
    if (lags < 1 || rn < 1)
        return;
    for (int i = 0; i < lags; ++i)
    {
        float sum = 0.0f;
        for (int j = 0; j < rn - i; ++j)
            sum += r[i + j] * r[j];
        d[i] = sum;
    }
}

//==============================================================================
void BlockOps::fconv (float* d, float* r, int dn, int rn)
{
    if (dn < 1 || rn < 1)
        return;
    const int h = transformLength (static_cast<long long> (dn) + rn);
    if (h == 0)
        return;
    forwardPair (d, r, dn, rn, h);
    multiplySpectra (d, r, h, false);
    realifft (d, h);
}

void BlockOps::fccorr (float* d, float* r, int dn, int rn)
{
    if (dn < 1 || rn < 1)
        return;
    const int h = transformLength (static_cast<long long> (dn) + rn);
    if (h == 0)
        return;
    forwardPair (d, r, dn, rn, h);
    multiplySpectra (d, r, h, true);
    realifft (d, h);
}

void BlockOps::facorr (float* d, int n)
{
    if (n < 1)
        return;
    const int h = transformLength (2LL * n);
    if (h == 0)
        return;
    std::fill (d + n, d + h, 0.0f);
    realfft (d, h);
    d[0] *= d[0];
    d[1] *= d[1];
    for (int k = 2; k < h; k += 2)
    {
        d[k] = d[k] * d[k] + d[k + 1] * d[k + 1];
        d[k + 1] = 0.0f;
    }
    realifft (d, h);
}

int BlockOps::nexthipow2 (int n)
{
    if (! contract::holds (n <= largestPowerOfTwo))
        return 0;
    int h = 1;
    while (h < n)
        h <<= 1;
    return h;
}
} // namespace sigdsp
