/*
 * Checks a fast Fourier transform library, routine by routine, against slower reference sums
 * evaluated in the type Real. A typical test fills an array with seeded random values, computes
 * the expected spectrum from it, runs the library in place and bounds the relative deviation by a
 * tolerance chosen for the element type. The expected values must be computed first, because the
 * library overwrites its input. Sizes passed to the library count array elements, so a complex
 * transform of n elements covers n/2 points. Hand-worked examples compare small results with
 * literal numbers, and a last test passes sizes the routines refuse.
 */
#include "dsplib/sigdsp/FftCore.h"

#include "SigDspReference.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>

namespace FftCoreTest
{
namespace
{

using namespace sigdsp::reference;

namespace
{
// Empty on purpose: typed tests need a class template to carry the element type, and each test
// builds its own data, so no state passes between them.
template <typename T>
class FftCore : public ::testing::Test
{
};

using Precisions = ::testing::Types<double, float>;
// Instantiates each TYPED_TEST twice, with TypeParam as double and then as float.
TYPED_TEST_SUITE (FftCore, Precisions);

// Moves bit b to position bits - 1 - b. With 3 bits, 1 (001) becomes 4 (100) and 6 (110) becomes 3
// (011). Applying it twice returns the index, and with 0 bits the result is 0.
int reverseBits (int index, int bits)
{
    int reversed = 0;
    for (int b = 0; b < bits; ++b)
        reversed |= ((index >> b) & 1) << (bits - 1 - b);
    return reversed;
}

// Gives the smallest exponent whose power of two reaches n: 8 gives 3, 1 gives 0. Callers pass
// powers of two, for which this is the exact logarithm.
int log2Of (int n)
{
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}

/** The complex transform of n interleaved values of random data against ground truth. */
template <typename T>
Deviation complexDeviation (int n, int sign, std::uint32_t seed)
{
    auto data = randomValues<T> (std::size_t (n), seed);
    // Taken before the transform runs, since fft_cplx replaces the contents of data.
    const auto points = toComplex (data);
    // The direct sum costs the square of the point count, about 4.2 million products for the 2048
    // points of n = 4096. Larger sizes switch to the radix-2 reference, which FftCoreReference
    // checks against the direct sum.
    const auto expected = n <= 4096 ? directDft (points, sign) : radix2Dft (points, sign);
    sigdsp::fft_cplx (n, sign, data.data());
    return compare (data, interleave (expected));
}

/** Packed cosine/sine spectrum of real values: R[0], R[n/2], then R[k], I[k] with plus-sign sines. */
template <typename T>
std::vector<Real> packedCosineSineSpectrum (const std::vector<T>& x)
{
    const int n = int (x.size());
    std::vector<Complex> points (x.size());
    for (std::size_t j = 0; j < x.size(); ++j)
        points[j] = Real (x[j]);
    // Here n counts points, not interleaved elements, because each real value becomes one complex
    // point with a zero imaginary part.
    const auto spectrum = n <= 4096 ? directDft (points, 1) : radix2Dft (points, 1);
    std::vector<Real> packed (x.size());
    // For real input the sums at k = 0 and k = n/2 have no imaginary part, so these two real
    // values share the first pair and the spectrum fits in n elements. With n = 2 that pair is the
    // whole result and the loop below does not run.
    packed[0] = spectrum[0].real();
    if (n > 1)
        packed[1] = spectrum[std::size_t (n / 2)].real();
    for (int k = 1; k < n / 2; ++k)
    {
        packed[std::size_t (2 * k)] = spectrum[std::size_t (k)].real();
        packed[std::size_t (2 * k + 1)] = spectrum[std::size_t (k)].imag();
    }
    return packed;
}

/** Transform of a type-1 (plain DFT) or type-2 (odd bins of the doubled DFT) block of N points in
    bit-reversed order, as a finished block holds it. */
template <typename T>
std::vector<Real> finishedBlock (const std::vector<T>& data, bool typeOne)
{
    const auto points = toComplex (data);
    const int count = int (points.size());
    const int bits = log2Of (count);
    // Twice as many steps as points, so that the half-bin angles of type 2 fall on whole steps.
    const UnitCircle circle (2 * count);
    std::vector<Complex> expected (points.size());
    for (int r = 0; r < count; ++r)
    {
        // Slot r holds the bin with the reversed index. For 8 points, slot 1 holds k = 4: type 1
        // then advances 8 of the 16 steps per point, and type 2 advances 2 * 4 + 1 = 9.
        const int k = reverseBits (r, bits);
        Complex total = 0;
        for (int s = 0; s < count; ++s)
            total += points[std::size_t (s)] * circle.at (typeOne ? 2 * std::int64_t (s) * k : std::int64_t (s) * (2 * k + 1));
        expected[std::size_t (r)] = total;
    }
    return interleave (expected);
}

/** Finishes a block by way of the library's own routines: kernels at 16 and 32 elements, the
    natural-order transform plus a bit reversal for type 1, a type-2 stage and its quarters
    (types 1, 2, 1, 2) for type 2. */
template <typename T>
void finishBlock (bool typeOne, int n, T* a)
{
    // The two kernel sizes end the recursion. Repeated division by 4 takes any larger power of two
    // to 16 or 32, for example 512 to 128 to 32.
    if (n == 16)
        return typeOne ? sigdsp::cplx_fwd081 (a) : sigdsp::cplx_fwd082 (a);
    if (n == 32)
        return typeOne ? sigdsp::cplx_fwd161 (a) : sigdsp::cplx_fwd162 (a);
    if (typeOne)
    {
        sigdsp::cplx_fwd_sub (n, a);
        // cplx_fwd_sub leaves its bins in natural order, while finishedBlock expects bit-reversed
        // order, so the permutation has to follow the transform.
        sigdsp::bitrev2 (n, a);
        return;
    }
    sigdsp::cplx_mid2 (n, a);
    // The stage must come first, as it prepares the four quarters that are then finished
    // independently. For n = 64 they start at elements 0, 16, 32 and 48 and go to the 16-element
    // kernels as types 1, 2, 1, 2.
    for (int quarter = 0; quarter < 4; ++quarter)
        finishBlock (quarter % 2 == 0, n / 4, a + quarter * n / 4);
}
} // namespace

//==============================================================================
TYPED_TEST (FftCore, ComplexTransformMatchesDirectSumsOnEveryDispatchPath)
{
    // 4 .. 32 take the small kernels, 64/128 the block finisher, 256/512 one leaf, from 1024 the
    // depth-first walk; the stage twiddles re-seed from 2048 on.
    for (int n = 2; n <= 4096; n *= 2)
        for (const int sign : { 1, -1 })
        {
            // The seed depends on both size and sign, so the two directions of one size are given
            // different seeds.
            const auto deviation = complexDeviation<TypeParam> (n, sign, std::uint32_t (n + sign));
            EXPECT_LE (double (deviation.relative()), tolerance<TypeParam>()) << "n " << n << " sign " << sign;
        }
}

TYPED_TEST (FftCore, ComplexTransformOfLargeSizesMatchesTheReference)
{
    // From 4096 elements the leaf counts reach multiples of 4, from 16384 multiples of 16, so every
    // enclosing block's stages are applied from the tree walk, of both types.
    for (int n = 8192; n <= 65536; n *= 2)
        for (const int sign : { 1, -1 })
        {
            const auto deviation = complexDeviation<TypeParam> (n, sign, std::uint32_t (n - sign));
            EXPECT_LE (double (deviation.relative()), tolerance<TypeParam>()) << "n " << n << " sign " << sign;
        }
}

TEST (FftCoreReference, Radix2ReferenceAgreesWithDirectSums)
{
    // 1024 interleaved values make 512 points, small enough for the direct sum.
    const auto points = toComplex (randomValues<double> (1024, 7));
    const auto direct = interleave (directDft (points, -1));
    const auto radix2 = interleave (radix2Dft (points, -1));
    // This limit lies below the double epsilon of about 2.2e-16, so the references are held to a
    // closer agreement than rounding in double would normally give. The library's own error can
    // then be measured against either one.
    EXPECT_LE (double (compare (radix2, direct).relative()), 1.0e-17);
}

TYPED_TEST (FftCore, ComplexWorkedExamples)
{
    using T = TypeParam;
    for (const int sign : { 1, -1 })
    {
        // Two elements are a single point, and a one-point transform returns its input for either
        // sign.
        T one[] = { T (3), T (-2) };
        sigdsp::fft_cplx (2, sign, one);
        EXPECT_EQ (one[0], T (3));
        EXPECT_EQ (one[1], T (-2));

        // Two points give their sum and difference: (1 + 5, 2 - 7) = (6, -5) and (1 - 5, 2 + 7) =
        // (-4, 9). The sign has no influence, because e^(+-pi i) is -1 both ways. Small integers
        // keep this exact, so equality can be demanded.
        T two[] = { T (1), T (2), T (5), T (-7) };
        sigdsp::fft_cplx (4, sign, two);
        EXPECT_EQ (std::vector<T> (two, two + 4), (std::vector<T> { T (6), T (-5), T (-4), T (9) }));
    }

    // The unit impulse at point 1 turns into e^(+-2 pi i k/4).
    T forward[8] = { 0, 0, 1, 0, 0, 0, 0, 0 };
    // With the plus sign the four bins are 1, i, -1, -i. The minus sign below swaps i and -i,
    // which changes just the imaginary parts at elements 3 and 7.
    sigdsp::fft_cplx (8, 1, forward);
    EXPECT_EQ (std::vector<T> (forward, forward + 8), (std::vector<T> { 1, 0, 0, 1, -1, 0, 0, -1 }));

    T backward[8] = { 0, 0, 1, 0, 0, 0, 0, 0 };
    sigdsp::fft_cplx (8, -1, backward);
    EXPECT_EQ (std::vector<T> (backward, backward + 8), (std::vector<T> { 1, 0, 0, -1, -1, 0, 0, 1 }));
}

TYPED_TEST (FftCore, RoundTripsScaleByThePointCount)
{
    using T = TypeParam;
    for (const int n : { 4, 16, 64, 512, 2048, 16384 })
    {
        const auto original = randomValues<T> (std::size_t (n), std::uint32_t (3 * n));

        auto complexData = original;
        sigdsp::fft_cplx (n, 1, complexData.data());
        sigdsp::fft_cplx (n, -1, complexData.data());

        auto realData = original;
        sigdsp::fft_real (n, 1, realData.data());
        sigdsp::fft_real (n, -1, realData.data());

        // Neither direction normalises, so a forward and backward pass multiply the data by n/2.
        // For the complex case that is the point count. The real case gets the same factor because
        // its inverse halves R[0] and R[n/2]: (3, 1) becomes (4, 2) and then ((4 + 2)/2, (4 -
        // 2)/2) = (3, 1), a factor of 1 for n = 2.
        std::vector<Real> expected (original.size());
        for (std::size_t i = 0; i < original.size(); ++i)
            expected[i] = Real (original[i]) * Real (n / 2);
        // Two transforms in a row accumulate more rounding error than one, hence the wider limit.
        EXPECT_LE (double (compare (complexData, expected).relative()), 4.0 * tolerance<T>()) << "complex n " << n;
        EXPECT_LE (double (compare (realData, expected).relative()), 4.0 * tolerance<T>()) << "real n " << n;
    }
}

//==============================================================================
TYPED_TEST (FftCore, RealTransformMatchesDirectSums)
{
    // The post-processing re-seeds its factors from 1024 on.
    for (int n = 2; n <= 65536; n *= 2)
    {
        auto data = randomValues<TypeParam> (std::size_t (n), std::uint32_t (5 * n));
        // Must precede fft_real, which overwrites data with the packed spectrum in the same
        // layout.
        const auto expected = packedCosineSineSpectrum (data);
        sigdsp::fft_real (n, 1, data.data());
        EXPECT_LE (double (compare (data, expected).relative()), tolerance<TypeParam>()) << "n " << n;
    }
}

TYPED_TEST (FftCore, InverseRealTransformMatchesItsDefinition)
{
    // a[j] = (R[0] + R[n/2] cos(pi j))/2 + sum_k (R[k] cos(2 pi jk/n) + I[k] sin(2 pi jk/n))
    for (int n = 2; n <= 2048; n *= 2)
    {
        // Random numbers serve directly as a packed spectrum: any n values are valid input, since
        // the layout has no redundant elements.
        auto packed = randomValues<TypeParam> (std::size_t (n), std::uint32_t (11 * n));
        const UnitCircle circle (n);
        std::vector<Real> expected (packed.size());
        for (int j = 0; j < n; ++j)
        {
            // The parity of j supplies cos(pi j) as exactly 1 or -1. Both end bins are halved
            // because each occurs once in the full spectrum, whereas the bins between them stand
            // for a conjugate pair.
            Real total = (Real (packed[0]) + Real (packed[1]) * (j % 2 == 0 ? 1 : -1)) / 2;
            // The products j * k are whole steps on a circle of n steps. They are widened before
            // multiplying, and for n = 2 the loop is empty.
            for (int k = 1; k < n / 2; ++k)
                total += Real (packed[std::size_t (2 * k)]) * circle.cosAt (std::int64_t (j) * k)
                         + Real (packed[std::size_t (2 * k + 1)]) * circle.sinAt (std::int64_t (j) * k);
            expected[std::size_t (j)] = total;
        }
        sigdsp::fft_real (n, -1, packed.data());
        EXPECT_LE (double (compare (packed, expected).relative()), tolerance<TypeParam>()) << "n " << n;
    }
}

TYPED_TEST (FftCore, RealWorkedExamples)
{
    using T = TypeParam;
    const T c4 = T (0.7071067811865476);

    // The impulse at index 1: R[4] = -1 in element 1, sine terms with a plus sign.
    T impulse[8] = { 0, 1, 0, 0, 0, 0, 0, 0 };
    sigdsp::fft_real (8, 1, impulse);
    // Bin k is e^(2 pi i k/8), stored as a cosine and sine pair: k = 1 gives (c4, c4), k = 2 gives
    // (0, 1) and k = 3 gives (-c4, c4). R[0] = 1 and R[4] = cos(pi) = -1 fill the first pair.
    const T expected[8] = { 1, -1, c4, c4, 0, 1, -c4, c4 };
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (impulse[i], expected[i], 4 * std::numeric_limits<T>::epsilon()) << "element " << i;

    // For two values the packed spectrum is the sum and the difference, 3 + 1 = 4 and 3 - 1 = 2.
    T forward[] = { T (3), T (1) };
    sigdsp::fft_real (2, 1, forward);
    EXPECT_EQ (forward[0], T (4));
    EXPECT_EQ (forward[1], T (2));

    // The inverse halves both terms: (3 + 1)/2 = 2 and (3 - 1)/2 = 1.
    T backward[] = { T (3), T (1) };
    sigdsp::fft_real (2, -1, backward);
    EXPECT_EQ (backward[0], T (2));
    EXPECT_EQ (backward[1], T (1));
}

//==============================================================================
TYPED_TEST (FftCore, KernelsFinishTheirBlocksInBitReversedOrder)
{
    using T = TypeParam;
    struct Kernel
    {
        const char* name;
        // The pointer type selects the version of the routine for T when the table below takes its
        // address.
        void (*run) (T*);
        int elements;
        bool typeOne;
    };
    const Kernel kernels[] = {
        { "cplx_fwd161", &sigdsp::cplx_fwd161, 32, true },
        { "cplx_fwd162", &sigdsp::cplx_fwd162, 32, false },
        { "cplx_fwd081", &sigdsp::cplx_fwd081, 16, true },
        { "cplx_fwd082", &sigdsp::cplx_fwd082, 16, false },
    };
    for (const auto& kernel : kernels)
    {
        // The elements field counts interleaved values, so 32 elements are 16 points and 16
        // elements are 8 points.
        auto data = randomValues<T> (std::size_t (kernel.elements), 21);
        const auto expected = finishedBlock (data, kernel.typeOne);
        kernel.run (data.data());
        EXPECT_LE (double (compare (data, expected).relative()), tolerance<T>()) << kernel.name;
    }
}

TYPED_TEST (FftCore, SmallTransformsGiveNaturalOrder)
{
    using T = TypeParam;
    for (const int sign : { 1, -1 })
    {
        auto data = randomValues<T> (8, 31);
        const auto expected = interleave (directDft (toComplex (data), sign));
        // Each direction has its own routine here instead of a sign argument. The expected values
        // come from directDft without a permutation, so a result left in bit-reversed order would
        // fail.
        sign > 0 ? sigdsp::cplx_fwd040 (data.data()) : sigdsp::cplx_bwd040 (data.data());
        EXPECT_LE (double (compare (data, expected).relative()), tolerance<T>()) << "sign " << sign;
    }
    // The points 1+2i and 3+5i become their sum 4+7i and difference -2-3i. No sign is needed for
    // two points.
    T pair[] = { T (1), T (2), T (3), T (5) };
    sigdsp::cplx_x020 (pair);
    EXPECT_EQ (std::vector<T> (pair, pair + 4), (std::vector<T> { 4, 7, -2, -3 }));
}

TYPED_TEST (FftCore, TypeTwoStagesFinishAsTheOddBinsOfTheDoubledTransform)
{
    // The type-2 stage in isolation, at sizes below and above its twiddle re-seeding (2048).
    for (const int n : { 64, 128, 512, 2048, 4096 })
    {
        auto data = randomValues<TypeParam> (std::size_t (n), std::uint32_t (n + 1));
        const auto expected = finishedBlock (data, false);
        // Besides cplx_mid2 this runs the kernels, cplx_fwd_sub and bitrev2 on the quarters. When
        // it fails, look first at the tests for the kernels and bit reversals, as an error there
        // shows up here too.
        finishBlock (false, n, data.data());
        EXPECT_LE (double (compare (data, expected).relative()), tolerance<TypeParam>()) << "n " << n;
    }
}

TYPED_TEST (FftCore, TreeReportsTheTypeOfEachLeaf)
{
    // Leaves counted from the end: k mod 4 = 1, 3 are type 1 and 2 is type 2; a multiple of 4 takes
    // the type of the largest enclosing block it is the last leaf of.
    const std::pair<int, int> expectations[] = { { 1, 1 }, { 2, 0 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 0 },
                                                 { 8, 0 }, { 12, 1 }, { 16, 1 }, { 32, 0 }, { 48, 1 } };
    const int m = 256;
    // Zeros suffice because only the returned type is checked. The length of 65536 elements leaves
    // room for the largest k, as 48 * 256 = 12288.
    std::vector<TypeParam> zeros (std::size_t (m * 64 * 4), TypeParam (0));
    for (const auto& [k, type] : expectations)
    {
        // Turns the count from the end into an element offset, for example 65536 - 256 = 65280 for
        // k = 1.
        const int j = int (zeros.size()) - k * m;
        EXPECT_EQ (sigdsp::cplx_tree (m, j, k, zeros.data()), type) << "k " << k;
    }
}

TYPED_TEST (FftCore, BitReversalsMatchTheirDefinitionAndUndoThemselves)
{
    using T = TypeParam;
    for (const int n : { 2, 4, 8, 16, 64, 1024 })
    {
        const auto original = randomValues<T> (std::size_t (n), std::uint32_t (n));
        // Only the n/2 points are permuted, so the index width comes from the point count. For n =
        // 2 it is 0: nothing moves, yet bitrev2_conj still negates the imaginary part.
        const int bits = log2Of (n / 2);

        auto permuted = original;
        sigdsp::bitrev2 (n, permuted.data());
        auto conjugated = original;
        sigdsp::bitrev2_conj (n, conjugated.data());
        for (int k = 0; k < n / 2; ++k)
        {
            // Points move as pairs, hence the factor 2. For n = 16, slot 1 takes point 4, which
            // starts at element 8.
            const auto source = std::size_t (2 * reverseBits (k, bits));
            EXPECT_EQ (permuted[std::size_t (2 * k)], original[source]) << "n " << n << " point " << k;
            EXPECT_EQ (permuted[std::size_t (2 * k + 1)], original[source + 1]) << "n " << n << " point " << k;
            EXPECT_EQ (conjugated[std::size_t (2 * k)], original[source]) << "n " << n << " point " << k;
            EXPECT_EQ (conjugated[std::size_t (2 * k + 1)], -original[source + 1]) << "n " << n << " point " << k;
        }

        // A second pass swaps the points back and negates the imaginary parts again. No arithmetic
        // rounds, so the original must return exactly.
        sigdsp::bitrev2 (n, permuted.data());
        sigdsp::bitrev2_conj (n, conjugated.data());
        EXPECT_EQ (permuted, original) << "n " << n;
        EXPECT_EQ (conjugated, original) << "n " << n;
    }

    struct Fixed
    {
        void (*run) (T*);
        int points;
        bool negated;
    };
    const Fixed fixed[] = { { &sigdsp::bitrev208, 8, false }, { &sigdsp::bitrev216, 16, false },
                            { &sigdsp::bitrev208_neg, 8, true }, { &sigdsp::bitrev216_neg, 16, true } };
    for (const auto& permutation : fixed)
    {
        const auto original = randomValues<T> (std::size_t (2 * permutation.points), 5);
        auto data = original;
        permutation.run (data.data());
        const int bits = log2Of (permutation.points);
        for (int k = 0; k < permutation.points; ++k)
        {
            // The negated variants deliver bin -k of the points in slot k, which turns a plus-sign
            // spectrum into a minus-sign one. For 8 points, slot 1 reads the reversal of 7, which
            // is point 7, and slot 2 reads the reversal of 6, which is point 3. The modulo keeps
            // slot 0 at point 0 instead of running past the end.
            const int from = permutation.negated ? (permutation.points - k) % permutation.points : k;
            const auto source = std::size_t (2 * reverseBits (from, bits));
            EXPECT_EQ (data[std::size_t (2 * k)], original[source]) << permutation.points << " point " << k;
            EXPECT_EQ (data[std::size_t (2 * k + 1)], original[source + 1]) << permutation.points << " point " << k;
        }
    }
}

//==============================================================================
TYPED_TEST (FftCore, SizesOutsideTheContractLeaveTheArrayUntouched)
{
    using T = TypeParam;
    struct Call
    {
        std::string name;
        std::function<void (T*)> run;
    };
    // The limits differ per routine, so being a power of two is not enough: cplx_leaf refuses 128
    // and cplx_rec4 refuses 512. The cplx_tree entries also expect -1 as the returned type.
    const std::vector<Call> calls = {
        { "fft_cplx 0", [] (T* a) { sigdsp::fft_cplx (0, 1, a); } },
        { "fft_cplx -8", [] (T* a) { sigdsp::fft_cplx (-8, -1, a); } },
        { "fft_cplx 24", [] (T* a) { sigdsp::fft_cplx (24, 1, a); } },
        { "fft_real 1", [] (T* a) { sigdsp::fft_real (1, 1, a); } },
        { "fft_real 12", [] (T* a) { sigdsp::fft_real (12, -1, a); } },
        { "cplx_fwd_sub 96", [] (T* a) { sigdsp::cplx_fwd_sub (96, a); } },
        { "cplx_bwd_sub 3", [] (T* a) { sigdsp::cplx_bwd_sub (3, a); } },
        { "real_fwd_sub 0", [] (T* a) { sigdsp::real_fwd_sub (0, a); } },
        { "cplx_mid1 32", [] (T* a) { sigdsp::cplx_mid1 (32, a); } },
        { "cplx_mid2 100", [] (T* a) { sigdsp::cplx_mid2 (100, a); } },
        { "cplx_bwd_first 16", [] (T* a) { sigdsp::cplx_bwd_first (16, a); } },
        { "cplx_rec4 512", [] (T* a) { sigdsp::cplx_rec4 (512, a); } },
        { "cplx_leaf 128", [] (T* a) { sigdsp::cplx_leaf (128, 1, a); } },
        { "cplx_fwdx41 256", [] (T* a) { sigdsp::cplx_fwdx41 (256, a); } },
        { "cplx_tree block before the array", [] (T* a) { EXPECT_EQ (sigdsp::cplx_tree (256, 512, 4, a), -1); } },
        { "cplx_tree k 0", [] (T* a) { EXPECT_EQ (sigdsp::cplx_tree (256, 512, 0, a), -1); } },
        { "bitrev2 12", [] (T* a) { sigdsp::bitrev2 (12, a); } },
        { "bitrev2_conj 0", [] (T* a) { sigdsp::bitrev2_conj (0, a); } },
    };

    // Longer than the largest size or offset passed above, which is 512.
    const auto original = randomValues<T> (4096, 99);
    for (const auto& call : calls)
    {
        auto data = original;
        // Without NDEBUG the call runs in a child process that must die with a message containing
        // "contract", so this copy of data is not touched. With NDEBUG the call runs in this
        // process and must return, and the comparison below then shows whether it wrote anything.
        EXPECT_DEBUG_DEATH (call.run (data.data()), "contract") << call.name;
        EXPECT_EQ (data, original) << call.name;
    }
}

} // namespace
} // namespace FftCoreTest
