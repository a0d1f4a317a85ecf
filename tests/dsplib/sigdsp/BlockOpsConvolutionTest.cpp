/*
 * Checks the BlockOps convolution and correlation routines, direct and FFT-based, against small
 * integer examples and against sums accumulated in Real. The routines write their result over
 * their first argument, so the tests hand them copies or scratch buffers sized for the result,
 * with 99 behind the data to expose stale elements. The reference helpers evaluate the defining
 * sums directly, which lets the direct and the FFT forms be judged by the same values. With random
 * data the comparison allows for float rounding, while the small direct examples must match
 * exactly.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace BlockOpsConvolutionTest
{
namespace
{

using sigdsp::BlockOps;
using sigdsp::reference::randomValues;
using sigdsp::reference::Real;

namespace
{
// Full linear convolution, one output per possible i + k. At least one input must be non-empty,
// since two empty ones would make the unsigned length 0 + 0 - 1 wrap.
std::vector<Real> directConvolution (const std::vector<float>& d, const std::vector<float>& r)
{
    std::vector<Real> y (d.size() + r.size() - 1, 0);
    for (std::size_t i = 0; i < d.size(); ++i)
        for (std::size_t k = 0; k < r.size(); ++k)
            y[i + k] += Real (d[i]) * Real (r[k]);
    return y;
}

/** Circular correlation of the zero-padded inputs: y[m] = sum_j d[(j + m) mod h] r[j]. */
std::vector<Real> circularCorrelation (const std::vector<float>& d, const std::vector<float>& r, std::size_t h)
{
    std::vector<Real> y (h, 0);
    for (std::size_t m = 0; m < h; ++m)
        for (std::size_t j = 0; j < r.size(); ++j)
        {
            // An index at or past d.size() falls in the zero padding and adds nothing. With h = 8
            // and five samples in d, lag 6 reaches indices 6, 7 and 0, so only d[0] * r[2] counts.
            const std::size_t index = (j + m) % h;
            if (index < d.size())
                y[m] += Real (d[index]) * Real (r[j]);
        }
    return y;
}

// Gives v the room an in-place result needs. size must not be below v.size(), or resize would cut
// off data.
std::vector<float> padded (const std::vector<float>& v, std::size_t size)
{
    std::vector<float> p (v);
    p.resize (size, 99.0f); // garbage beyond the data, which the FFT forms must zero themselves
    return p;
}
} // namespace

//==============================================================================
TEST (BlockOpsConvolution, WorkedExamples)
{
    const std::vector<float> five { 1, 2, 3, 4, 5 }, three { 10, 20, 30 };
    const std::vector<float> expected { 10, 40, 100, 160, 220, 220, 150 };

    auto d = padded (five, 7);
    // The buffer holds 5 + 3 - 1 = 7 elements because the result is longer than the input it
    // replaces. The third output, for example, is 1 * 30 + 2 * 20 + 3 * 10 = 100.
    BlockOps::conv (d.data(), three.data(), 5, 3);
    EXPECT_EQ (d, expected);
    auto swapped = padded (three, 7);
    BlockOps::conv (swapped.data(), five.data(), 3, 5);
    EXPECT_EQ (swapped, expected);

    std::vector<float> lagged { 1, 2, 3, 4, 5, 6, 99, 99 };
    // Lag m sums d[m + j] * r[j] as far as d reaches: lag 0 is 10 + 40 + 90 = 140, lag 4 is 50 +
    // 120 = 170. Lags 6 and 7 lie past the data and must be written as 0 over the 99s.
    BlockOps::ccorr (lagged.data(), three.data(), 6, 3, 8);
    EXPECT_EQ (lagged, (std::vector<float> { 140, 200, 260, 320, 170, 60, 0, 0 }));

    const std::vector<float> six { 1, 2, 3, 4, 5, 6 };
    std::vector<float> unbiased (3, 99.0f);
    // Each lag sums the same number of products, 6 - 3 + 1 = 4, so lag 0 is 1 + 4 + 9 + 16 = 30
    // and stops before 5 and 6.
    BlockOps::uacorr (unbiased.data(), six.data(), 3, 6);
    EXPECT_EQ (unbiased, (std::vector<float> { 30, 40, 50 }));
    std::vector<float> tooManyLags (8, 99.0f);
    // With more lags than samples no full-length sum exists, and the whole output is set to 0.
    BlockOps::uacorr (tooManyLags.data(), six.data(), 8, 6);
    EXPECT_EQ (tooManyLags, std::vector<float> (8, 0.0f));

    std::vector<float> biased (6, 99.0f);
    const std::vector<float> four { 1, 2, 3, 4 };
    // Here the sums shrink as the lag grows: 30 from four products, 20 from three, down to 4 from
    // one, then 0 from lag 4 on.
    BlockOps::bacorr (biased.data(), four.data(), 6, 4);
    EXPECT_EQ (biased, (std::vector<float> { 30, 20, 11, 4, 0, 0 }));

    auto fd = padded (five, 8), fr = padded (three, 8);
    BlockOps::fconv (fd.data(), fr.data(), 5, 3);
    for (std::size_t i = 0; i < 7; ++i)
        EXPECT_NEAR (fd[i], expected[i], 1e-4f) << i;
    EXPECT_NEAR (fd[7], 0.0f, 1e-4f);

    auto cd = padded (five, 8), cr = padded (three, 8);
    // Lags wrap modulo 8, so negative lags land at the end: index 7 is lag -1, 1 * 20 + 2 * 30 =
    // 80, and index 6 is lag -2, 1 * 30.
    BlockOps::fccorr (cd.data(), cr.data(), 5, 3);
    const float circular[] = { 140, 200, 260, 140, 50, 0, 30, 80 };
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR (cd[i], circular[i], 1e-4f) << i;

    auto ad = padded (four, 8);
    // Four samples need a buffer of 8, where lag -k is stored at 8 - k and mirrors lag k.
    BlockOps::facorr (ad.data(), 4);
    const float autocorrelation[] = { 30, 20, 11, 4, 0, 4, 11, 20 };
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_NEAR (ad[i], autocorrelation[i], 1e-5f) << i;

    EXPECT_EQ (BlockOps::nexthipow2 (0), 1);
    EXPECT_EQ (BlockOps::nexthipow2 (1), 1);
    EXPECT_EQ (BlockOps::nexthipow2 (5), 8);
    EXPECT_EQ (BlockOps::nexthipow2 (8), 8);
    EXPECT_EQ (BlockOps::nexthipow2 (1 << 30), 1 << 30);
}

TEST (BlockOpsConvolution, CountsBelowOneLeaveTheArraysUntouched)
{
    std::vector<float> d { 1, 2, 3, 4 }, r { 5, 6, 7, 8 };
    const auto d0 = d, r0 = r;
    // One count is 0 in each call while the others stay valid. A single comparison at the end
    // covers all eight calls, so a failure does not tell which of them wrote.
    BlockOps::conv (d.data(), r.data(), 0, 2);
    BlockOps::conv (d.data(), r.data(), 2, 0);
    BlockOps::ccorr (d.data(), r.data(), 2, 2, 0);
    BlockOps::uacorr (d.data(), r.data(), 0, 2);
    BlockOps::bacorr (d.data(), r.data(), 2, 0);
    BlockOps::fconv (d.data(), r.data(), 0, 3);
    BlockOps::fccorr (d.data(), r.data(), 3, 0);
    BlockOps::facorr (d.data(), 0);
    EXPECT_EQ (d, d0);
    EXPECT_EQ (r, r0);
}

TEST (BlockOpsConvolution, DirectAndFftFormsAgreeWithALongDoubleReference)
{
    // The pairs cover single samples, either input being the longer one, and 4000 + 4192 = 8192,
    // where the FFT size is exactly the sum of the lengths.
    const std::pair<int, int> sizes[] = { { 1, 1 }, { 1, 9 }, { 7, 3 }, { 16, 16 }, { 100, 37 }, { 513, 700 }, { 4000, 4192 } };
    for (const auto& [dn, rn] : sizes)
    {
        const auto d = randomValues<float> (std::size_t (dn), std::uint32_t (dn));
        const auto r = randomValues<float> (std::size_t (rn), std::uint32_t (rn + 1000));
        const auto expected = directConvolution (d, r);
        Real largest = 0;
        for (Real v : expected)
            largest = std::max (largest, std::fabs (v));

        auto direct = padded (d, expected.size());
        BlockOps::conv (direct.data(), r.data(), dn, rn);
        // h is at least dn + rn, one more than the linear result needs, so the circular
        // convolution cannot wrap onto itself and at least one tail element is left to check for
        // 0.
        const int h = BlockOps::nexthipow2 (dn + rn);
        auto viaFft = padded (d, std::size_t (h));
        auto second = padded (r, std::size_t (h));
        BlockOps::fconv (viaFft.data(), second.data(), dn, rn);

        // Float sums of up to min(dn, rn) products; the transform adds a few roundings per stage.
        const double directTolerance = 1.2e-7 * std::sqrt (double (std::min (dn, rn))) * 8 * double (largest) + 1e-7;
        // The error allowance follows the log2(h) stages of the transform and the largest output,
        // since an FFT spreads rounding error over all outputs, small ones included.
        const double fftTolerance = 2e-7 * std::log2 (double (h)) * double (largest) + 1e-6;
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            ASSERT_NEAR (direct[i], double (expected[i]), directTolerance) << dn << "x" << rn << " at " << i;
            ASSERT_NEAR (viaFft[i], double (expected[i]), fftTolerance) << dn << "x" << rn << " at " << i;
        }
        for (std::size_t i = expected.size(); i < std::size_t (h); ++i)
            ASSERT_NEAR (viaFft[i], 0.0, fftTolerance) << dn << "x" << rn << " tail " << i;

        // The circular cross-correlation of the same zero-padded pair.
        auto correlated = padded (d, std::size_t (h));
        auto operand = padded (r, std::size_t (h));
        BlockOps::fccorr (correlated.data(), operand.data(), dn, rn);
        const auto circular = circularCorrelation (d, r, std::size_t (h));
        for (std::size_t m = 0; m < std::size_t (h); ++m)
            ASSERT_NEAR (correlated[m], double (circular[m]), fftTolerance) << dn << "x" << rn << " lag " << m;
    }
}

TEST (BlockOpsConvolution, CorrelationsAgreeWithTheirDefinitions)
{
    const int n = 300;
    const auto r = randomValues<float> (n, 77);
    const auto d = randomValues<float> (n, 78);
    const int lags = 40;

    std::vector<float> biased (lags), unbiased (lags);
    BlockOps::bacorr (biased.data(), r.data(), lags, n);
    BlockOps::uacorr (unbiased.data(), r.data(), lags, n);
    std::vector<float> cross (d);
    BlockOps::ccorr (cross.data(), r.data(), n, 50, lags);
    // Padding to at least 2 * n, here 1024 for 600, keeps positive and negative lags from
    // overlapping.
    const int h = BlockOps::nexthipow2 (2 * n);
    auto automatic = padded (r, std::size_t (h));
    BlockOps::facorr (automatic.data(), n);

    for (int i = 0; i < lags; ++i)
    {
        Real b = 0, u = 0, c = 0;
        for (int j = 0; j + i < n; ++j)
            b += Real (r[std::size_t (i + j)]) * r[std::size_t (j)];
        // The upper limit is the same for every lag: 261 products, with the last index 39 + 260 =
        // 299 still inside r.
        for (int j = 0; j <= n - lags; ++j)
            u += Real (r[std::size_t (i + j)]) * r[std::size_t (j)];
        for (int j = 0; j < 50 && i + j < n; ++j)
            c += Real (d[std::size_t (i + j)]) * r[std::size_t (j)];
        EXPECT_NEAR (biased[std::size_t (i)], double (b), 1e-4) << i;
        EXPECT_NEAR (unbiased[std::size_t (i)], double (u), 1e-4) << i;
        EXPECT_NEAR (cross[std::size_t (i)], double (c), 1e-5) << i;
        EXPECT_NEAR (automatic[std::size_t (i)], double (b), 1e-4) << i;
        // Lag 0 has no mirror image, and h - 0 would index one past the end.
        if (i > 0)
        {
            EXPECT_NEAR (automatic[std::size_t (h - i)], double (b), 1e-4) << i; // mirrored lags
        }
    }
}

} // namespace
} // namespace BlockOpsConvolutionTest
