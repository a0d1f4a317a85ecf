/*
 * Checks the transforms of BlockOps: the complex, real, symmetric, cosine and sine pairs in both
 * precisions, and the float-only calls to the Goertzel bin and the Haar transform. A table of
 * forward and inverse functions lets the same loops run over the five pairs. Forward results are
 * compared with direct long double sums, and round trips with the input. The transforms work in
 * place, so each test keeps the original or computes its reference before the call. Sizes that
 * break the contract are tested last, with different expectations for debug and release builds.
 */
#include "dsplib/sigdsp/BlockOps.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace BlockOpsTransformsTest
{
namespace
{

using namespace sigdsp::reference;
using sigdsp::BlockOps;

namespace
{
// Carries no state; it exists so that each typed test is instantiated once for double and once for
// float.
template <typename T>
class BlockOpsTransforms : public ::testing::Test
{
};

using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE (BlockOpsTransforms, Precisions);

// One row of the transform table. The array handed to either direction must hold n *
// valuesPerCount + extraValues elements, for example 2n for the complex transform and n + 1 for
// the symmetric one.
struct Pair
{
    const char* name;
    int extraValues;     // n + 1 values for the symmetric transform
    int valuesPerCount;  // 2 for the complex transform
    int smallestSize;
    std::function<void (double*, int)> forwardD, inverseD;
    std::function<void (float*, int)> forwardF, inverseF;
};

template <typename T>
void forward (const Pair& pair, T* d, int n)
{
    // The branch must be chosen at compile time, because a float pointer cannot be passed to the
    // double function or the reverse. Any type other than double takes the float branch.
    if constexpr (std::is_same_v<T, double>)
        pair.forwardD (d, n);
    else
        pair.forwardF (d, n);
}

template <typename T>
void inverse (const Pair& pair, T* d, int n)
{
    if constexpr (std::is_same_v<T, double>)
        pair.inverseD (d, n);
    else
        pair.inverseF (d, n);
}

// A function name covering two precisions cannot be stored as one value, so each use is wrapped in
// a lambda whose pointer type selects the precision.
#define SIGDSP_PAIR(name, extra, perCount, smallest, fwd, inv)                                                  \
    Pair                                                                                                         \
    {                                                                                                            \
        name, extra, perCount, smallest, [] (double* d, int n) { BlockOps::fwd (d, n); },                       \
            [] (double* d, int n) { BlockOps::inv (d, n); }, [] (float* d, int n) { BlockOps::fwd (d, n); },   \
            [] (float* d, int n) { BlockOps::inv (d, n); }                                                       \
    }

// Built on the first call and shared afterwards, so the returned reference stays valid. The
// complex pair accepts n = 1, the other four start at 2.
const std::vector<Pair>& transformPairs()
{
    static const std::vector<Pair> pairs = {
        SIGDSP_PAIR ("fft/ifft", 0, 2, 1, fft, ifft),
        SIGDSP_PAIR ("realfft/realifft", 0, 1, 2, realfft, realifft),
        SIGDSP_PAIR ("realsymfft/realsymifft", 1, 1, 2, realsymfft, realsymifft),
        SIGDSP_PAIR ("dct/idct", 0, 1, 2, dct, idct),
        SIGDSP_PAIR ("dst/idst", 0, 1, 2, dst, idst),
    };
    return pairs;
}

#undef SIGDSP_PAIR

/** What each forward front-end computes, by direct summation (negative exponent forward). */
template <typename T>
std::vector<Real> forwardDefinition (const std::string& name, const std::vector<T>& x, int n)
{
    std::vector<Real> result (x.size());
    // Complex data is stored as alternating real and imaginary parts, so it is converted before
    // and after the sum.
    if (name == "fft/ifft")
        return interleave (directDft (toComplex (x), -1));

    if (name == "realfft/realifft")
    {
        std::vector<Complex> points (x.begin(), x.end());
        const auto spectrum = directDft (points, -1);
        result[0] = spectrum[0].real();
        // For real input X[0] and X[n/2] have no imaginary part, so they share the first two
        // slots. For n = 8 the layout is X[0], X[4], Re X[1], Im X[1], Re X[2] and so on.
        result[1] = spectrum[std::size_t (n / 2)].real();
        for (int k = 1; k < n / 2; ++k)
        {
            result[std::size_t (2 * k)] = spectrum[std::size_t (k)].real();
            result[std::size_t (2 * k + 1)] = spectrum[std::size_t (k)].imag();
        }
        return result;
    }

    if (name == "realsymfft/realsymifft")
    {
        // The 2n-point DFT of the even extension y[j] = y[2n - j].
        std::vector<Complex> extension (std::size_t (2 * n));
        // For n = 2 the values { a, b, c } extend to { a, b, c, b }. The evenness makes the
        // spectrum real, so n + 1 real parts describe it fully.
        for (int j = 0; j < 2 * n; ++j)
            extension[std::size_t (j)] = Real (x[std::size_t (j <= n ? j : 2 * n - j)]);
        const auto spectrum = directDft (extension, -1);
        for (int k = 0; k <= n; ++k)
            result[std::size_t (k)] = spectrum[std::size_t (k)].real();
        return result;
    }

    // The angle pi (2j + 1) m/(2n) is (2j + 1) m steps of a circle cut into 4n parts, so the angle
    // index stays an exact integer.
    const UnitCircle circle (4 * std::int64_t (n));
    for (int m = 0; m < n; ++m)
    {
        Real total = 0;
        for (int j = 0; j < n; ++j)
        {
            // The sine transform runs over frequencies 1 to n and the cosine over 0 to n - 1,
            // hence m + 1 for the sine. Any name not matched earlier and not the cosine pair is
            // treated as the sine.
            const auto step = std::int64_t (2 * j + 1) * (name == "dct/idct" ? m : m + 1);
            total += Real (x[std::size_t (j)]) * (name == "dct/idct" ? circle.cosAt (step) : circle.sinAt (step));
        }
        result[std::size_t (m)] = total;
    }
    return result;
}

/** Orthonormal Haar analysis in long double: detail = (even - odd)/sqrt 2 at every level. */
std::vector<Real> haarDefinition (const std::vector<float>& x)
{
    std::vector<Real> approximation (x.begin(), x.end());
    std::vector<Real> result (x.size());
    const Real s = std::sqrt (Real (0.5));
    // Each pass writes its details to the upper half of the current range and hands the sums on.
    // For 8 values the details fill slots 4 to 7, then 2 and 3, then 1, and the last sum goes to
    // slot 0. The size must be a power of two.
    for (std::size_t m = x.size(); m >= 2; m /= 2)
    {
        std::vector<Real> next (m / 2);
        for (std::size_t i = 0; i < m / 2; ++i)
        {
            result[m / 2 + i] = (approximation[2 * i] - approximation[2 * i + 1]) * s;
            next[i] = (approximation[2 * i] + approximation[2 * i + 1]) * s;
        }
        approximation = next;
    }
    result[0] = approximation[0];
    return result;
}
} // namespace

//==============================================================================
TYPED_TEST (BlockOpsTransforms, ForwardFrontEndsFollowTheLibraryConvention)
{
    for (const auto& pair : transformPairs())
        for (const int n : { 1, 2, 4, 8, 64, 512 })
        {
            // Smaller sizes would break the transform's contract, which debug builds answer by
            // aborting.
            if (n < pair.smallestSize)
                continue;
            auto data = randomValues<TypeParam> (std::size_t (n * pair.valuesPerCount + pair.extraValues), std::uint32_t (n));
            // This must come before the call below, which replaces the input with its transform.
            const auto expected = forwardDefinition (pair.name, data, n);
            forward (pair, data.data(), n);
            EXPECT_LE (double (compare (data, expected).relative()), 1.5 * tolerance<TypeParam>()) << pair.name << " n " << n;
        }
}

TYPED_TEST (BlockOpsTransforms, ForwardThenInverseRestoresTheInput)
{
    for (const auto& pair : transformPairs())
        for (const int n : { 1, 2, 4, 16, 256, 4096 })
        {
            if (n < pair.smallestSize)
                continue;
            const auto original = randomValues<TypeParam> (std::size_t (n * pair.valuesPerCount + pair.extraValues), std::uint32_t (n + 3));
            auto data = original;
            forward (pair, data.data(), n);
            inverse (pair, data.data(), n);
            const std::vector<Real> expected (original.begin(), original.end());
            // No rescaling is applied here. The forward transforms are plain sums, so the inverse
            // must carry the whole normalisation.
            EXPECT_LE (double (compare (data, expected).relative()), 4 * tolerance<TypeParam>()) << pair.name << " n " << n;
        }
}

TYPED_TEST (BlockOpsTransforms, WorkedExamples)
{
    using T = TypeParam;
    const T eps = 4 * std::numeric_limits<T>::epsilon();
    const T c4 = T (0.7071067811865476);

    // The real impulse at index 1: X[4] = -1, Im X[1] = -sin(pi/4) with the negative exponent.
    T impulse[8] = { 0, 1, 0, 0, 0, 0, 0, 0 };
    BlockOps::realfft (impulse, 8);
    // Slot 1 holds X[4] because of the packed layout; slots 2 and 3 are the real and imaginary
    // parts of X[1].
    EXPECT_NEAR (impulse[1], T (-1), eps);
    EXPECT_NEAR (impulse[2], c4, eps);
    EXPECT_NEAR (impulse[3], -c4, eps);

    // d[n] is not doubled: only d[n] = 1 gives Y[k] = (-1)^k.
    T last[9] = { 0, 0, 0, 0, 0, 0, 0, 0, 1 };
    // In the 16-point even extension index 8 is the fold and occurs once, whereas the values at 1
    // to 7 occur twice.
    BlockOps::realsymfft (last, 8);
    for (int k = 0; k <= 8; ++k)
        EXPECT_NEAR (last[k], k % 2 == 0 ? T (1) : T (-1), eps) << "bin " << k;

    // dst of n = 2 in natural order: (S[1], S[2]) with S[2] = x0 - x1.
    T pair[2] = { T (3), T (1) };
    // S[1] = 3 sin(pi/4) + sin(3 pi/4) = 4/sqrt 2 = 2 sqrt 2, and S[2] = 3 - 1 = 2.
    BlockOps::dst (pair, 2);
    EXPECT_NEAR (pair[0], T (2 * std::sqrt (2.0)), eps * 4);
    EXPECT_NEAR (pair[1], T (2), eps * 4);
}

//==============================================================================
TEST (BlockOpsGoertzel, GivesTheBinOfTheNegativeExponentDft)
{
    const int n = 48;
    const auto x = randomValues<float> (std::size_t (n), 17);
    std::vector<Complex> points (x.begin(), x.end());
    const auto spectrum = directDft (points, -1);
    // The last three bins lie outside 0 to n - 1 and must wrap around modulo n.
    for (const int k : { 0, 1, 5, 23, 24, 47, 48 + 5, -5 })
    {
        const auto bin = BlockOps::goertzel (x.data(), n, k);
        // The remainder keeps the sign of k in C++, so n is added before reducing again: -5 gives
        // -5 + 48 = 43.
        const auto expected = spectrum[std::size_t (((k % n) + n) % n)];
        // Computed in double and rounded once to float.
        const double limit = 1e-6 * (1.0 + double (std::abs (expected)));
        EXPECT_NEAR (bin.re, double (expected.real()), limit) << "k " << k;
        EXPECT_NEAR (bin.im, double (expected.imag()), limit) << "k " << k;
    }
}

TEST (BlockOpsGoertzel, WorkedExamples)
{
    const std::vector<float> values = { 1.5f, -2.0f, 0.25f, 4.0f, 3.0f };
    const auto dc = BlockOps::goertzel (values.data(), 5, 0);
    // Bin 0 is the plain sum of the values.
    EXPECT_FLOAT_EQ (dc.re, 6.75f);
    EXPECT_EQ (dc.im, 0.0f);

    const int n = 16;
    std::vector<float> alternating (n), sine (n);
    for (int j = 0; j < n; ++j)
    {
        alternating[std::size_t (j)] = j % 2 == 0 ? 1.0f : -1.0f;
        sine[std::size_t (j)] = float (std::sin (2.0 * 3.14159265358979323846 * j * 3 / n));
    }
    const auto nyquist = BlockOps::goertzel (alternating.data(), n, n / 2);
    // At bin n/2 the kernel alternates in sign just as the signal does, so all 16 products are +1.
    EXPECT_NEAR (nyquist.re, float (n), 1e-4f);
    EXPECT_NEAR (nyquist.im, 0.0f, 1e-4f);
    const auto tone = BlockOps::goertzel (sine.data(), n, 3);
    EXPECT_NEAR (tone.re, 0.0f, 1e-5f);
    // A sine of amplitude 1 at bin k transforms to -i n/2 under the negative exponent, here -8.
    // The opposite sign convention would give +8.
    EXPECT_NEAR (tone.im, -float (n) / 2, 1e-5f);
}

//==============================================================================
TEST (BlockOpsHaar, MatchesTheOrthonormalDefinitionAndInvertsIt)
{
    for (const int n : { 2, 4, 8, 16, 1024 })
    {
        const auto original = randomValues<float> (std::size_t (n), std::uint32_t (n));
        auto data = original;
        BlockOps::hwt (data.data(), n);
        EXPECT_LE (double (compare (data, haarDefinition (original)).relative()), 1e-6) << "n " << n;

        // The inverse runs on the transformed data, so this checks the round trip.
        BlockOps::ihwt (data.data(), n);
        EXPECT_LE (double (compare (data, std::vector<Real> (original.begin(), original.end())).relative()), 1e-6) << "n " << n;
    }
}

TEST (BlockOpsHaar, WorkedExamples)
{
    const float s = 0.70710677f;
    float two[] = { 3.0f, 1.0f };
    BlockOps::hwt (two, 2);
    // The exact comparisons require a sum or difference followed by a single multiplication in
    // float: (3 + 1)s and (3 - 1)s.
    EXPECT_EQ (two[0], 4.0f * s);
    EXPECT_EQ (two[1], 2.0f * s);

    std::vector<float> ones (8, 1.0f);
    BlockOps::hwt (ones.data(), 8);
    // Each of the three levels multiplies a constant by sqrt 2, giving sqrt 8. The details are
    // differences of equal values, hence exactly 0.
    EXPECT_NEAR (ones[0], 2.828427f, 1e-6f);
    for (std::size_t i = 1; i < ones.size(); ++i)
        EXPECT_EQ (ones[i], 0.0f) << "detail " << i;
}

TEST (BlockOpsHaar, SizesBelowTwoChangeNothing)
{
    // Sizes below 2, negative ones included, return quietly, unlike the sizes that are not powers
    // of two in the contract test further down.
    for (const int n : { 1, 0, -4 })
    {
        float value[] = { 5.0f, 7.0f };
        BlockOps::hwt (value, n);
        BlockOps::ihwt (value, n);
        EXPECT_EQ (value[0], 5.0f) << "n " << n;
        EXPECT_EQ (value[1], 7.0f) << "n " << n;
    }
}

//==============================================================================
TYPED_TEST (BlockOpsTransforms, SizesOutsideTheContractLeaveTheArrayUntouched)
{
    using T = TypeParam;
    // 64 values are enough for the largest demand below, 24 for the complex transform at n = 12.
    const auto original = randomValues<T> (64, 8);
    for (const auto& pair : transformPairs())
        for (const int n : { 0, -2, 3, 12 })
        {
            auto data = original;
            // In debug builds the statement runs in a child process that must die with this
            // message. In release builds it runs here, and the comparison after the two calls then
            // shows that nothing was written.
            EXPECT_DEBUG_DEATH (forward (pair, data.data(), n), "contract") << pair.name << " n " << n;
            EXPECT_DEBUG_DEATH (inverse (pair, data.data(), n), "contract") << pair.name << " n " << n;
            EXPECT_EQ (data, original) << pair.name << " n " << n;
        }

    std::vector<float> values (original.begin(), original.end());
    const auto before = values;
    EXPECT_DEBUG_DEATH (BlockOps::hwt (values.data(), 6), "contract");
    EXPECT_DEBUG_DEATH (BlockOps::ihwt (values.data(), 12), "contract");
    // 1 is a power of two but lies below the smallest size of the real transform.
    EXPECT_DEBUG_DEATH (BlockOps::realfft (values.data(), 1), "contract");
    EXPECT_EQ (values, before);

#if defined(NDEBUG)
    // The returned bin can be inspected only in a build where the call returns, so the two
    // configurations need separate checks.
    const auto bin = BlockOps::goertzel (values.data(), 0, 1);
    EXPECT_EQ (bin.re, 0.0f);
    EXPECT_EQ (bin.im, 0.0f);
#else
    EXPECT_DEATH (BlockOps::goertzel (values.data(), 0, 1), "contract");
#endif
}

} // namespace
} // namespace BlockOpsTransformsTest
