/*
 * Checks the cosine and sine transforms of a fast Fourier transform library against their defining
 * sums, for double and float. An enumeration names each transform together with its direction, and
 * two switches map it to the reference sum and to the library call, so that one loop covers all of
 * them at many sizes. The library works in place, so the expected values are computed before the
 * call. Separate tests cover small hand-worked results, the scaling that makes each transform
 * invertible, the bit reversal of single real values and the refusal of unsupported sizes.
 */
#include "dsplib/sigdsp/FftCore.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace FftCosineSineTest
{
namespace
{

using namespace sigdsp::reference;

namespace
{
// Carries nothing but the element type; data is created inside each test.
template <typename T>
class FftCosineSine : public ::testing::Test
{
};

using Precisions = ::testing::Types<double, float>;
TYPED_TEST_SUITE (FftCosineSine, Precisions);

// A new enumerator also needs a case in nameOf, definingSums and run and an entry in
// allTransforms. The numeric value enters the random seed, so reordering changes the test data.
enum class Transform
{
    dctForward,  // sign >= 0: C[k] = sum a[j] cos(pi j (k + 1/2) / n)
    dctBackward, // sign < 0:  C[k] = sum a[j] cos(pi (j + 1/2) k / n)
    dstForward,  // sign >= 0: S[k] = sum_{j=1..n} A[j] sin(pi j (k + 1/2) / n), A[n] = a[0]
    dstBackward, // sign < 0:  S[k] = sum a[j] sin(pi (j + 1/2) k / n), k = 1..n, S[n] in element 0
    dctEven,     // C[k] = sum_{j=0..n} a[j] cos(pi j k / n), n + 1 values
    dstOdd,      // S[k] = sum_{j=1..n-1} a[j] sin(pi j k / n), element 0 becomes 0
};

const char* nameOf (Transform transform)
{
    switch (transform)
    {
        case Transform::dctForward: return "fft_dct +1";
        case Transform::dctBackward: return "fft_dct -1";
        case Transform::dstForward: return "fft_dst +1";
        case Transform::dstBackward: return "fft_dst -1";
        case Transform::dctEven: return "fft_dct_even";
        case Transform::dstOdd: return "fft_dst_odd";
    }
    // Reached only for a value outside the enumerators. Leaving out a default case lets compilers
    // warn when an enumerator is not handled.
    return "";
}

/** The defining sums, with the angles as exact multiples of 2 pi / 4n. */
template <typename T>
std::vector<Real> definingSums (Transform transform, int n, const std::vector<T>& a)
{
    // One step is pi/(2n), which makes the half-integer angles whole numbers of steps: pi j (k +
    // 1/2)/n is j(2k + 1) steps. For n = 2 and input (3, 1), dctBackward at k = 1 uses steps 1 and
    // 3 of 8, or 45 and 135 degrees, giving (3 - 1) * 0.7071 = sqrt(2).
    const UnitCircle circle (4 * std::int64_t (n));
    const auto x = [&a] (int j) { return Real (a[std::size_t (j)]); };
    std::vector<Real> result (a.size());
    // Runs over the array length and not n, because dctEven has n + 1 outputs.
    for (int k = 0; k < int (a.size()); ++k)
    {
        Real total = 0;
        switch (transform)
        {
            case Transform::dctForward:
                for (int j = 0; j < n; ++j)
                    total += x (j) * circle.cosAt (std::int64_t (j) * (2 * k + 1));
                break;
            case Transform::dctBackward:
                for (int j = 0; j < n; ++j)
                    total += x (j) * circle.cosAt (std::int64_t (2 * j + 1) * k);
                break;
            case Transform::dstForward:
                // The sum runs from 1 to n, but the array has no element n, so A[n] is kept in
                // element 0. For n = 2 and (3, 1), A[1] is 1 and A[2] is 3.
                for (int j = 1; j <= n; ++j)
                    total += x (j < n ? j : 0) * circle.sinAt (std::int64_t (j) * (2 * k + 1));
                break;
            case Transform::dstBackward:
            {
                // Bin 0 of a sine transform would vanish, so element 0 carries bin n instead. For
                // n = 2 and (3, 1) that is 3 sin(90) + sin(270) = 2, with the angles in degrees.
                const int bin = k == 0 ? n : k;
                for (int j = 0; j < n; ++j)
                    total += x (j) * circle.sinAt (std::int64_t (2 * j + 1) * bin);
                break;
            }
            case Transform::dctEven:
                for (int j = 0; j <= n; ++j)
                    total += x (j) * circle.cosAt (std::int64_t (2) * j * k);
                break;
            case Transform::dstOdd:
                // Starting at 1 leaves element 0 out of the sum, and at k = 0 each sine is zero,
                // which gives the zero expected there.
                for (int j = 1; j < n; ++j)
                    total += x (j) * circle.sinAt (std::int64_t (2) * j * k);
                break;
        }
        result[std::size_t (k)] = total;
    }
    return result;
}

// Calls the library routine in place. The array must hold n values, or n + 1 for dctEven.
template <typename T>
void run (Transform transform, int n, T* a)
{
    switch (transform)
    {
        case Transform::dctForward: return sigdsp::fft_dct (n, 1, a);
        case Transform::dctBackward: return sigdsp::fft_dct (n, -1, a);
        case Transform::dstForward: return sigdsp::fft_dst (n, 1, a);
        case Transform::dstBackward: return sigdsp::fft_dst (n, -1, a);
        case Transform::dctEven: return sigdsp::fft_dct_even (n, a);
        case Transform::dstOdd: return sigdsp::fft_dst_odd (n, a);
    }
}

// The list is kept by hand; an enumerator left out here would be skipped by the comparison with
// the defining sums.
constexpr Transform allTransforms[] = { Transform::dctForward, Transform::dctBackward, Transform::dstForward,
                                        Transform::dstBackward, Transform::dctEven,    Transform::dstOdd };

// Takes doubles and converts each one explicitly, so the same literals serve both element types.
template <typename T>
std::vector<T> values (std::initializer_list<double> list)
{
    std::vector<T> result;
    for (const double v : list)
        result.push_back (T (v));
    return result;
}
} // namespace

//==============================================================================
TYPED_TEST (FftCosineSine, TransformsMatchTheirDefiningSums)
{
    // The rotations re-seed their factors from 512 on. Their factor recurrence, run over up to 128
    // positions in the data's precision, adds up to half the FFT's error on top of it.
    const double limit = 1.5 * tolerance<TypeParam>();
    for (const auto transform : allTransforms)
        for (int n = 2; n <= 4096; n *= 2)
        {
            const bool even = transform == Transform::dctEven;
            // dctEven also reads and writes element n, so it needs one value more than the others.
            auto data = randomValues<TypeParam> (std::size_t (even ? n + 1 : n), std::uint32_t (n + int (transform)));
            // An outsized value makes any influence of element 0 on the result stand out. The
            // reference sum skips the element as well.
            if (transform == Transform::dstOdd)
                data[0] = TypeParam (12345); // ignored on input
            const auto expected = definingSums (transform, n, data);
            run (transform, n, data.data());
            EXPECT_LE (double (compare (data, expected).relative()), limit) << nameOf (transform) << " n " << n;
        }
}

TYPED_TEST (FftCosineSine, WorkedExamples)
{
    using T = TypeParam;
    const T c4 = T (0.7071067811865476);
    const T eps = 4 * std::numeric_limits<T>::epsilon();
    // The error bound is relative for expected values above 1 and absolute below, so that expected
    // zeros still have a usable margin. A size mismatch leaves just this lambda, before any
    // element is read out of range; the test itself continues.
    const auto expectNear = [eps] (const std::vector<T>& actual, const std::vector<T>& expected, const char* what)
    {
        ASSERT_EQ (actual.size(), expected.size()) << what;
        for (std::size_t i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], eps * std::max (T (1), std::fabs (expected[i]))) << what << " element " << i;
    };

    auto a = values<T> ({ 3, 1 });
    sigdsp::fft_dct (2, -1, a.data());
    expectNear (a, { T (4), T (std::sqrt (2.0)) }, "dct -1 of (3, 1)");

    a = values<T> ({ 3, 1 });
    sigdsp::fft_dct (2, 1, a.data());
    // By the sum, 3 + cos(45) and 3 + cos(135), with the angles in degrees.
    expectNear (a, { T (3) + c4, T (3) - c4 }, "dct +1 of (3, 1)");

    a = values<T> ({ 3, 1 });
    sigdsp::fft_dst (2, -1, a.data());
    expectNear (a, { T (2), T (2.0 * std::sqrt (2.0)) }, "dst -1 of (3, 1)");

    a = values<T> ({ 3, 1 });
    sigdsp::fft_dst (2, 1, a.data());
    // The 3 in element 0 acts as A[2]: sin(45) + 3 sin(90) = c4 + 3, then sin(135) + 3 sin(270) =
    // c4 - 3, in degrees.
    expectNear (a, { T (3) + c4, c4 - T (3) }, "dst +1 of (3, 1)");

    std::vector<T> ones (8, T (1));
    sigdsp::fft_dct (8, -1, ones.data());
    // A constant input puts its whole sum into bin 0, and the cosines of the other bins cancel.
    expectNear (ones, { 8, 0, 0, 0, 0, 0, 0, 0 }, "dct -1 of eight ones");

    std::vector<T> four (4, T (1));
    sigdsp::fft_dst (4, -1, four.data());
    const double pi8 = 3.14159265358979323846 / 8;
    // Element 0 is bin 4, where the sines alternate 1, -1, 1, -1 and cancel. Bin 2 cancels too,
    // and the odd bins pair up equal sines, hence the factor 2.
    expectNear (four, { 0, T (2 * (std::sin (pi8) + std::sin (3 * pi8))), 0, T (2 * (std::sin (3 * pi8) - std::sin (pi8))) },
                "dst -1 of four ones");

    a = values<T> ({ 3, 1, 2 });
    sigdsp::fft_dct_even (2, a.data());
    // The sums are 3 + 1 + 2 = 6, 3 + 0 - 2 = 1 and 3 - 1 + 2 = 4.
    expectNear (a, { 6, 1, 4 }, "dct_even of (3, 1, 2)");

    a = values<T> ({ 0, 0, 0, 0, 1 });
    sigdsp::fft_dct_even (4, a.data());
    expectNear (a, { 1, -1, 1, -1, 1 }, "dct_even of the impulse at 4");

    a = values<T> ({ 42, 1 });
    sigdsp::fft_dst_odd (2, a.data());
    expectNear (a, { 0, 1 }, "dst_odd of (x, 1)");
}

TYPED_TEST (FftCosineSine, InversePairsRestoreTheInput)
{
    using T = TypeParam;
    for (const int n : { 2, 4, 8, 64, 1024, 4096 })
    {
        // One value more than n, for dct_even; the other transforms use the first n.
        const auto original = randomValues<T> (std::size_t (n + 1), std::uint32_t (7 * n));
        std::vector<Real> expected (original.begin(), original.begin() + n);
        const T scale = T (2) / T (n);

        for (const bool sine : { false, true })
        {
            std::vector<T> data (original.begin(), original.begin() + n);
            sine ? sigdsp::fft_dst (n, -1, data.data()) : sigdsp::fft_dct (n, -1, data.data());
            // Element 0 has to be halved between the two directions, as it would otherwise count
            // twice. For the cosine pair with n = 2, (3, 1) becomes (4, 1.414), halving gives (2,
            // 1.414), and the forward sum returns 2 + 1 = 3 and 2 - 1 = 1, with a scale of 2/2 =
            // 1. In the sine pair the same element holds bin n.
            data[0] *= T (0.5);
            sine ? sigdsp::fft_dst (n, 1, data.data()) : sigdsp::fft_dct (n, 1, data.data());
            for (auto& v : data)
                v *= scale;
            EXPECT_LE (double (compare (data, expected).relative()), 4 * tolerance<T>()) << (sine ? "dst" : "dct") << " n " << n;
        }

        auto even = original;
        // dct_even is its own inverse if both end values are halved before each pass. The factor
        // 2/n is applied once, after the second pass.
        for (int pass = 0; pass < 2; ++pass)
        {
            even[0] *= T (0.5);
            even[std::size_t (n)] *= T (0.5);
            sigdsp::fft_dct_even (n, even.data());
        }
        for (auto& v : even)
            v *= scale;
        EXPECT_LE (double (compare (even, std::vector<Real> (original.begin(), original.end())).relative()), 4 * tolerance<T>())
            << "dct_even n " << n;

        auto odd = std::vector<T> (original.begin(), original.begin() + n);
        sigdsp::fft_dst_odd (n, odd.data());
        sigdsp::fft_dst_odd (n, odd.data());
        std::vector<Real> oddExpected (std::size_t (n), Real (0));
        // Two passes of dst_odd multiply by n/2, and here the expected values carry that factor
        // instead of the result being scaled. Element 0 stays zero because the transform discards
        // it.
        for (int j = 1; j < n; ++j)
            oddExpected[std::size_t (j)] = Real (original[std::size_t (j)]) * Real (n) / 2;
        EXPECT_LE (double (compare (odd, oddExpected).relative()), 4 * tolerance<T>()) << "dst_odd n " << n;
    }
}

TYPED_TEST (FftCosineSine, RealBitReversalMatchesItsDefinition)
{
    using T = TypeParam;
    for (const int n : { 1, 2, 4, 8, 32, 256 })
    {
        // The three extra values act as guards behind the n that bitrev1 may touch.
        const auto original = randomValues<T> (std::size_t (n + 3), std::uint32_t (n));
        auto data = original;
        sigdsp::bitrev1 (n, data.data());
        // Counts the index bits: 0 for n = 1, where nothing moves, and 3 for n = 8, where index 3
        // (011) reads from 6 (110). Unlike bitrev2, single elements move here, not pairs.
        int bits = 0;
        while ((1 << bits) < n)
            ++bits;
        for (int k = 0; k < n; ++k)
        {
            int reversed = 0;
            for (int b = 0; b < bits; ++b)
                reversed |= ((k >> b) & 1) << (bits - 1 - b);
            EXPECT_EQ (data[std::size_t (k)], original[std::size_t (reversed)]) << "n " << n << " index " << k;
        }
        for (int k = n; k < n + 3; ++k)
            EXPECT_EQ (data[std::size_t (k)], original[std::size_t (k)]) << "n " << n << " beyond the array";
    }
}

TYPED_TEST (FftCosineSine, SizesOutsideTheContractLeaveTheArrayUntouched)
{
    using T = TypeParam;
    struct Call
    {
        std::string name;
        std::function<void (T*)> run;
    };
    // Some of these sizes are powers of two that fall outside a routine's range, such as 4 for
    // dct_sub and 8 for dct_sub4. bitrev1 accepts 1, as tested above, but not 0.
    const std::vector<Call> calls = {
        { "fft_dct 1", [] (T* a) { sigdsp::fft_dct (1, 1, a); } },
        { "fft_dct 6", [] (T* a) { sigdsp::fft_dct (6, -1, a); } },
        { "fft_dst 0", [] (T* a) { sigdsp::fft_dst (0, 1, a); } },
        { "fft_dst -4", [] (T* a) { sigdsp::fft_dst (-4, -1, a); } },
        { "fft_dct_even 1", [] (T* a) { sigdsp::fft_dct_even (1, a); } },
        { "fft_dct_even 12", [] (T* a) { sigdsp::fft_dct_even (12, a); } },
        { "fft_dst_odd 1", [] (T* a) { sigdsp::fft_dst_odd (1, a); } },
        { "fft_dst_odd 10", [] (T* a) { sigdsp::fft_dst_odd (10, a); } },
        { "dct_sub 4", [] (T* a) { sigdsp::dct_sub (4, a); } },
        { "dst_sub 24", [] (T* a) { sigdsp::dst_sub (24, a); } },
        { "dct_sub4 8", [] (T* a) { sigdsp::dct_sub4 (8, a); } },
        { "dst_sub4 1", [] (T* a) { sigdsp::dst_sub4 (1, a); } },
        { "bitrev1 0", [] (T* a) { sigdsp::bitrev1 (0, a); } },
        { "bitrev1 6", [] (T* a) { sigdsp::bitrev1 (6, a); } },
    };

    const auto original = randomValues<T> (64, 3);
    for (const auto& call : calls)
    {
        // A fresh copy per call, so that a write by one routine cannot affect the check of the
        // next.
        auto data = original;
        // In builds with NDEBUG the call returns normally, and the comparison that follows tests
        // whether the routine left the array alone. In other builds a child process must stop on
        // the contract message.
        EXPECT_DEBUG_DEATH (call.run (data.data()), "contract") << call.name;
        EXPECT_EQ (data, original) << call.name;
    }
}

} // namespace
} // namespace FftCosineSineTest
