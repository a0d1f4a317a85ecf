/*
 * Checks a four-lane single-precision FFT, for real and complex signals, against a DFT summed
 * directly in double precision. The typed tests run twice, through the C interface and through the
 * scalar build of the kernels, by way of two engine structs with the same static functions. A test
 * makes a setup for one size and kind, draws seeded noise, transforms it through the fixture or
 * the engine, and compares the result with the direct sum or, where two routes must do the same
 * arithmetic, bit for bit. Spectra come in a canonical order or in a faster internal one, and a
 * spectrum must go back in the order it came out. The plain tests at the end cover setup,
 * allocator and vector primitives through the C functions alone.
 */
#include <gtest/gtest.h>

#include "engine/dsp/analysis/QRVSimdFFT.h"
#include "engine/dsp/analysis/QRVSimdFFTKernels.h"

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace QRVSimdFFTTest
{
namespace
{

namespace
{
using Cplx = std::complex<double>;

//==============================================================================
// The engines under test: the C interface (SSE on x86-64) and the portable build of the same
// passes, run directly.

struct CInterfaceEngine
{
    static void transform (const simdfft_setup* s, const float* in, float* out, float* work, int direction, bool ordered)
    {
        (ordered ? simdfft_transform_ordered : simdfft_transform) (s, in, out, work, direction);
    }
    static void reorder (const simdfft_setup* s, const float* in, float* out, int direction) { simdfft_zreorder (s, in, out, direction); }
    static void convolve (const simdfft_setup* s, const float* a, const float* b, float* ab, float scaling)
    {
        simdfft_zconvolve_accumulate (s, a, b, ab, scaling);
    }
};

// Offers the same three static functions as CInterfaceEngine, so a typed test can call either one
// through TypeParam. The kernels take the setup by reference, hence the dereference: a null setup
// must not get this far.
template <typename Vector>
struct KernelEngine
{
    using Kernels = QRVSimdFFTKernels<Vector>;
    static void transform (const simdfft_setup* s, const float* in, float* out, float* work, int direction, bool ordered)
    {
        Kernels::transform (*s, in, out, work, direction, ordered);
    }
    static void reorder (const simdfft_setup* s, const float* in, float* out, int direction) { Kernels::reorder (*s, in, out, direction); }
    static void convolve (const simdfft_setup* s, const float* a, const float* b, float* ab, float scaling)
    {
        Kernels::convolveAccumulate (*s, a, b, ab, scaling);
    }
};

struct EngineNames
{
    // Tells the engines apart by type and ignores the index. Another engine added to the type list
    // would also be called PortableScalar until it gets a case of its own here.
    template <typename T>
    static std::string GetName (int)
    {
        return std::is_same_v<T, CInterfaceEngine> ? "CInterface" : "PortableScalar";
    }
};

//==============================================================================
using SetupPtr = std::unique_ptr<simdfft_setup, decltype (&simdfft_destroy_setup)>;

// A refused size gives a null pointer, which can be held here as well, since unique_ptr doesn't
// call its deleter on null. Tests of valid sizes dereference the result.
SetupPtr makeSetup (int size, int kind) { return SetupPtr (simdfft_new_setup (size, kind), &simdfft_destroy_setup); }

/** A buffer from the engine's allocator; offsetFloats moves its start off the 64-byte grid. */
class AlignedFloats
{
public:
    // Allocates offsetFloats more than asked for and starts the data that far in: an offset of 4
    // floats begins 16 bytes into the block. The contents start at zero, which the convolution
    // test needs for its accumulator.
    explicit AlignedFloats (size_t size, size_t offsetFloats = 0)
        : mBlock (static_cast<float*> (simdfft_aligned_malloc ((size + offsetFloats) * sizeof (float))), &simdfft_aligned_free),
          mData (mBlock.get() + offsetFloats), mSize (size)
    {
        std::fill (mData, mData + size, 0.0f);
    }

    // Left implicit, so that a vector returned by a transform can become an aligned buffer
    // directly. It copies the values, so an in-place transform leaves the source vector as it was.
    AlignedFloats (const std::vector<float>& values, size_t offsetFloats = 0) : AlignedFloats (values.size(), offsetFloats)
    {
        std::copy (values.begin(), values.end(), mData);
    }

    float* data() { return mData; }
    float& operator[] (size_t i) { return mData[i]; }
    std::vector<float> values() const { return { mData, mData + mSize }; }

private:
    // Owns the block from its true start, which is the address that has to be freed; mData may
    // point further in. It must stay declared before mData, whose initialiser reads it, because
    // members are initialised in declaration order.
    std::unique_ptr<float, decltype (&simdfft_aligned_free)> mBlock;
    float* mData;
    size_t mSize;
};

// The same seed gives the same values within a build, so a failure can be repeated, and tests that
// need two different signals pass two seeds.
std::vector<float> randomFloats (size_t count, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> values (count);
    for (auto& v : values)
        v = uniform (random);
    return values;
}

double norm (const std::vector<float>& values)
{
    double sum = 0.0;
    for (float v : values)
        sum += double (v) * double (v);
    return std::sqrt (sum);
}

//==============================================================================
// Ground truth: the DFT sum_m x[m] e^(sign 2 pi i mk/N) in double precision, evaluated bin by
// bin. Large sizes check a spread of bins (the special ones included) to keep the run short.

std::vector<int> binsToCheck (int count)
{
    std::vector<int> bins;
    // The count is a number of bins, not a transform size. A real transform of 4096 has 2049 bins
    // and is checked in full, while one of 8192 has 4097 and gets the spread, where count - 1 =
    // 4096 is its Nyquist bin.
    if (count <= 4096)
    {
        for (int k = 0; k < count; ++k)
            bins.push_back (k);
        return bins;
    }

    for (int k : { 0, 1, 2, 3, 4, 5, count / 8, count / 4 - 1, count / 4, count / 4 + 1, 3 * count / 8, count / 2 - 1,
                   count / 2, count / 2 + 1, count - 1 })
        bins.push_back (k);
    // The fixed seed picks the same extra bins in each run for a given count. A bin drawn twice is
    // merely checked twice.
    std::mt19937 random (7);
    for (int i = 0; i < 48; ++i)
        bins.push_back (int (random() % unsigned (count)));
    return bins;
}

Cplx naiveBin (const std::vector<Cplx>& x, int k, int sign)
{
    const auto n = int64_t (x.size());
    Cplx sum = 0.0;
    for (int64_t m = 0; m < n; ++m)
    {
        // Reducing m * k modulo n first keeps the angle within one turn, where sine and cosine
        // lose no accuracy to a large argument. With n = 16, m = 5 and k = 7, the product 35
        // becomes 3, which is the same point on the circle.
        const double angle = sign * 2.0 * M_PI * double ((m * k) % n) / double (n);
        sum += x[size_t (m)] * Cplx (std::cos (angle), std::sin (angle));
    }
    return sum;
}

std::vector<Cplx> toComplex (const std::vector<float>& reals)
{
    return { reals.begin(), reals.end() };
}

std::vector<Cplx> interleavedToComplex (const std::vector<float>& values)
{
    std::vector<Cplx> result (values.size() / 2);
    for (size_t k = 0; k < result.size(); ++k)
        result[k] = { values[2 * k], values[2 * k + 1] };
    return result;
}

/** Bin k (0 .. N/2) of a real spectrum in the canonical order. */
Cplx canonicalRealBin (const std::vector<float>& s, int k)
{
    // Bins 0 and N/2 of a real signal have no imaginary part, so the two share the first pair of
    // floats; the bins between them are interleaved. For N = 32, bin 5 is read from s[10] and
    // s[11], and bin 16 from s[1].
    const int n = int (s.size());
    if (k == 0) return s[0];
    if (k == n / 2) return s[1];
    return { s[size_t (2 * k)], s[size_t (2 * k + 1)] };
}

/** The full Hermitian spectrum of a canonical real one. */
std::vector<Cplx> expandCanonicalReal (const std::vector<float>& s)
{
    const int n = int (s.size());
    std::vector<Cplx> spectrum (static_cast<size_t> (n));
    for (int k = 0; k <= n / 2; ++k)
        spectrum[size_t (k)] = canonicalRealBin (s, k);
    // The upper half mirrors the lower one, conjugated, as the spectrum of a real signal must: for
    // N = 32, bin 20 is the conjugate of bin 12. The loop above has to run first, since this one
    // reads its results.
    for (int k = n / 2 + 1; k < n; ++k)
        spectrum[size_t (k)] = std::conj (spectrum[size_t (n - k)]);
    return spectrum;
}

/** Where the internal order keeps bin (pair, lane); imaginary slot of bin 0 of a real spectrum
    aside, which holds X[N/2]. */
int internalBin (int size, bool isReal, int pair, int lane)
{
    // Pairs come in groups of four; t is the place in the group and u counts lanes across groups.
    // Pair 5, lane 2 gives t = 1 and u = 6: for size 96 that is bin 6 + 24 = 30 of a complex
    // spectrum, or bin 24 - 6 = 18 of a real one.
    const int t = pair % 4, u = 4 * (pair / 4) + lane;
    if (! isReal)
        return u + t * size / 4;

    // For a real spectrum u runs from 0 to size / 8 - 1, and the four cases together cover bins 0
    // to size / 2 - 1 once each. Cases 1 and 3 count downwards. At u = 0 case 1 would land on size
    // / 4, which case 2 already holds, so that lane takes the bin its run would otherwise miss,
    // size / 8; case 3 does the same with 3 * size / 8.
    switch (t)
    {
        case 0: return u;
        case 1: return u == 0 ? size / 8 : size / 4 - u;
        case 2: return size / 4 + u;
        default: return u == 0 ? 3 * size / 8 : size / 2 - u;
    }
}

// Single-precision transforms stay within a few float epsilons times log2 N of the signal's
// norm; a wrong twiddle or a misplaced bin costs errors of the order of the norm itself.
double tolerance (int size, double signalNorm)
{
    // For 4096 points log2 is 12, so the limit is 1.2e-5 of the norm.
    return 1.0e-6 * std::log2 (double (size)) * signalNorm;
}

// Real sizes are multiples of 32 and complex ones multiples of 16, and a quarter of each has no
// prime factor above 5. A size that breaks these rules makes the setup null, which several tests
// don't check before using it.
const std::vector<int> realSizes { 32, 64, 96, 128, 160, 192, 480, 1152, 2400, 4000, 4096, 8192, 16384 };
const std::vector<int> complexSizes { 16, 32, 48, 80, 240, 400, 480, 720, 1296, 1024, 2048, 4096, 16384 };

// Floats in a signal or spectrum of this size: a complex point takes two, and a real spectrum fits
// the room of its signal because of the packed first pair.
int numFloats (int size, int kind) { return kind == SIMDFFT_REAL ? size : 2 * size; }

template <typename Engine>
class SimdFFT : public ::testing::Test
{
protected:
    /** The forward transform of values, out of place with a work buffer. */
    std::vector<float> forward (const simdfft_setup* setup, const std::vector<float>& values, bool ordered)
    {
        // The scratch is as long as the data, in floats rather than points. The tests call this
        // through this->, because the fixture is a template and its members are not found by plain
        // name in a typed test.
        AlignedFloats in (values), out (values.size()), work (values.size());
        Engine::transform (setup, in.data(), out.data(), work.data(), SIMDFFT_FORWARD, ordered);
        return out.values();
    }

    std::vector<float> backward (const simdfft_setup* setup, const std::vector<float>& values, bool ordered)
    {
        AlignedFloats in (values), out (values.size()), work (values.size());
        Engine::transform (setup, in.data(), out.data(), work.data(), SIMDFFT_BACKWARD, ordered);
        return out.values();
    }
};

using Engines = ::testing::Types<CInterfaceEngine, KernelEngine<QRVSimdFFTVectorScalar>>;
TYPED_TEST_SUITE (SimdFFT, Engines, EngineNames);

//==============================================================================
TYPED_TEST (SimdFFT, RealForwardOrderedMatchesNaiveDft)
{
    for (int size : realSizes)
    {
        auto setup = makeSetup (size, SIMDFFT_REAL);
        ASSERT_NE (setup, nullptr) << size;
        const auto signal = randomFloats (size_t (size), unsigned (size));
        const auto spectrum = this->forward (setup.get(), signal, true);
        const auto x = toComplex (signal);
        const double limit = tolerance (size, norm (signal));

        // A real signal of N samples has N / 2 + 1 distinct bins; the rest are conjugates of these
        // and the canonical order doesn't store them.
        for (int k : binsToCheck (size / 2 + 1))
            ASSERT_LT (std::abs (canonicalRealBin (spectrum, k) - naiveBin (x, k, -1)), limit) << "size " << size << " bin " << k;
    }
}

TYPED_TEST (SimdFFT, RealBackwardOrderedMatchesNaiveInverseDft)
{
    for (int size : realSizes)
    {
        auto setup = makeSetup (size, SIMDFFT_REAL);
        // Any floats form a valid canonical spectrum, since the two bins that must be real have a
        // single slot each. Noise can therefore be transformed backward without first making it
        // Hermitian.
        const auto spectrum = randomFloats (size_t (size), unsigned (size) + 1);
        const auto signal = this->backward (setup.get(), spectrum, true);
        const auto full = expandCanonicalReal (spectrum);
        // Bins 1 to N/2 - 1 appear twice in the expanded spectrum but once in the stored one, so
        // the full norm is up to sqrt (2) times the norm of the stored floats.
        const double limit = tolerance (size, std::sqrt (2.0) * norm (spectrum));

        for (int m : binsToCheck (size))
            ASSERT_LT (std::abs (double (signal[size_t (m)]) - naiveBin (full, m, +1)), limit) << "size " << size << " sample " << m;
    }
}

TYPED_TEST (SimdFFT, ComplexOrderedMatchesNaiveDftBothWays)
{
    for (int size : complexSizes)
    {
        auto setup = makeSetup (size, SIMDFFT_COMPLEX);
        ASSERT_NE (setup, nullptr) << size;
        const auto values = randomFloats (size_t (2 * size), unsigned (size));
        const auto x = interleavedToComplex (values);
        const double limit = tolerance (size, norm (values));

        for (int direction : { SIMDFFT_FORWARD, SIMDFFT_BACKWARD })
        {
            // Both directions start from the same values, and neither divides by N, so the two
            // differ from each other in the sign of the exponent alone.
            const auto result = interleavedToComplex (direction == SIMDFFT_FORWARD ? this->forward (setup.get(), values, true)
                                                                                   : this->backward (setup.get(), values, true));
            const int sign = direction == SIMDFFT_FORWARD ? -1 : +1;
            for (int k : binsToCheck (size))
                ASSERT_LT (std::abs (result[size_t (k)] - naiveBin (x, k, sign)), limit)
                    << "size " << size << " direction " << direction << " bin " << k;
        }
    }
}

TYPED_TEST (SimdFFT, InternalOrderHoldsEachBinWhereTheLayoutPutsIt)
{
    for (int kind : { SIMDFFT_REAL, SIMDFFT_COMPLEX })
    {
        for (int size : { 32, 96, 480, 4096 })
        {
            auto setup = makeSetup (size, kind);
            const bool isReal = kind == SIMDFFT_REAL;
            const auto values = randomFloats (size_t (numFloats (size, kind)), 11);
            const auto x = isReal ? toComplex (values) : interleavedToComplex (values);
            const auto internal = this->forward (setup.get(), values, false);
            const double limit = tolerance (size, norm (values));

            for (int pair = 0; pair < setup->vector_pairs; ++pair)
            {
                for (int lane = 0; lane < 4; ++lane)
                {
                    // A pair is eight floats, four real parts followed by their four imaginary
                    // parts. Pair 2, lane 1 has its real part at index 17 and its imaginary part
                    // at 21.
                    const size_t re = size_t (8 * pair + lane), im = re + 4;
                    const Cplx expected = naiveBin (x, internalBin (size, isReal, pair, lane), -1);

                    // This slot holds two real values from different bins, X[0] and X[N/2], so it
                    // can't be compared as one complex number.
                    if (isReal && pair == 0 && lane == 0)
                    {
                        EXPECT_NEAR (internal[re], expected.real(), limit);
                        EXPECT_NEAR (internal[im], naiveBin (x, size / 2, -1).real(), limit) << "Nyquist";
                        continue;
                    }

                    ASSERT_LT (std::abs (Cplx (internal[re], internal[im]) - expected), limit)
                        << "kind " << kind << " size " << size << " pair " << pair << " lane " << lane;
                }
            }
        }
    }
}

TYPED_TEST (SimdFFT, ReorderTurnsTheInternalOrderIntoTheCanonicalOneAndBack)
{
    for (int kind : { SIMDFFT_REAL, SIMDFFT_COMPLEX })
    {
        for (int size : { 32, 64, 480, 8192 })
        {
            auto setup = makeSetup (size, kind);
            const auto values = randomFloats (size_t (numFloats (size, kind)), 5);

            // A pure permutation: the ordered transform is the unordered one, reordered, bit for bit.
            AlignedFloats internal (this->forward (setup.get(), values, false)), canonical (values.size());
            TypeParam::reorder (setup.get(), internal.data(), canonical.data(), SIMDFFT_FORWARD);
            EXPECT_EQ (canonical.values(), this->forward (setup.get(), values, true)) << "kind " << kind << " size " << size;

            // The round trip starts from plain noise, since reordering moves floats without regard
            // to what they mean. Equality must be exact here, because no arithmetic takes place.
            AlignedFloats in (values), reordered (values.size()), back (values.size());
            TypeParam::reorder (setup.get(), in.data(), reordered.data(), SIMDFFT_BACKWARD);
            TypeParam::reorder (setup.get(), reordered.data(), back.data(), SIMDFFT_FORWARD);
            EXPECT_EQ (back.values(), values) << "kind " << kind << " size " << size;
        }
    }
}

TYPED_TEST (SimdFFT, ForwardThenBackwardGivesNTimesTheInput)
{
    for (int kind : { SIMDFFT_REAL, SIMDFFT_COMPLEX })
    {
        for (int size : kind == SIMDFFT_REAL ? realSizes : complexSizes)
        {
            auto setup = makeSetup (size, kind);
            const auto values = randomFloats (size_t (numFloats (size, kind)), 3);
            // The result is N times the input, so the permitted error grows by the same factor.
            const double limit = tolerance (size, norm (values)) * size;

            for (bool ordered : { false, true })
            {
                // Both calls take the same ordered flag: the backward transform has to read the
                // order that the forward one wrote.
                const auto result = this->backward (setup.get(), this->forward (setup.get(), values, ordered), ordered);
                for (size_t i = 0; i < values.size(); ++i)
                    ASSERT_NEAR (result[i], float (size) * values[i], limit)
                        << "kind " << kind << " size " << size << " ordered " << ordered << " index " << i;
            }
        }
    }
}

TYPED_TEST (SimdFFT, InPlaceAndStackScratchGiveTheSameResult)
{
    for (int kind : { SIMDFFT_REAL, SIMDFFT_COMPLEX })
    {
        // Odd and even step counts: the result may end in the work buffer of an in-place call.
        for (int size : { 32, 64, 96, 4096, 8192 })
        {
            auto setup = makeSetup (size, kind);
            const auto values = randomFloats (size_t (numFloats (size, kind)), 9);

            for (int direction : { SIMDFFT_FORWARD, SIMDFFT_BACKWARD })
            {
                for (bool ordered : { false, true })
                {
                    AlignedFloats in (values), out (values.size()), work (values.size());
                    TypeParam::transform (setup.get(), in.data(), out.data(), work.data(), direction, ordered);
                    const auto reference = out.values();
                    EXPECT_EQ (in.values(), values) << "an out-of-place transform keeps its input";

                    // A null work pointer makes the transform find its own scratch. The result
                    // must equal the reference exactly, as where the scratch lies may not change
                    // the arithmetic.
                    AlignedFloats noWork (values.size());
                    TypeParam::transform (setup.get(), in.data(), noWork.data(), nullptr, direction, ordered);
                    EXPECT_EQ (noWork.values(), reference) << "stack scratch, size " << size;

                    for (bool withWork : { false, true })
                    {
                        // A fresh copy for each pass, since the call overwrites its input. The
                        // work buffer, by contrast, still holds what earlier calls left in it, so
                        // the result must not depend on its contents.
                        AlignedFloats inPlace (values);
                        TypeParam::transform (setup.get(), inPlace.data(), inPlace.data(), withWork ? work.data() : nullptr,
                                              direction, ordered);
                        EXPECT_EQ (inPlace.values(), reference)
                            << "in place, kind " << kind << " size " << size << " direction " << direction
                            << " ordered " << ordered << " work " << withWork;
                    }
                }
            }
        }
    }
}

TYPED_TEST (SimdFFT, ConvolutionOfInternalSpectraIsTheCircularConvolution)
{
    for (int kind : { SIMDFFT_REAL, SIMDFFT_COMPLEX })
    {
        for (int size : { 32, 96, 480, 1024 })
        {
            auto setup = makeSetup (size, kind);
            const bool isReal = kind == SIMDFFT_REAL;
            const auto a = randomFloats (size_t (numFloats (size, kind)), 21);
            const auto b = randomFloats (size_t (numFloats (size, kind)), 22);
            AlignedFloats spectrumA (this->forward (setup.get(), a, false));
            AlignedFloats spectrumB (this->forward (setup.get(), b, false));

            // Accumulating twice into zeros gives twice the product.
            AlignedFloats product (a.size());
            // The scale 1 / N cancels the factor N that the backward transform leaves in. Both
            // spectra stay in the internal order, which the product and the backward call below
            // expect.
            TypeParam::convolve (setup.get(), spectrumA.data(), spectrumB.data(), product.data(), 1.0f / float (size));
            TypeParam::convolve (setup.get(), spectrumA.data(), spectrumB.data(), product.data(), 1.0f / float (size));
            const auto result = this->backward (setup.get(), product.values(), false);

            const auto xa = isReal ? toComplex (a) : interleavedToComplex (a);
            const auto xb = isReal ? toComplex (b) : interleavedToComplex (b);
            // The product of the norms bounds the size of any sample of the circular convolution
            // (Cauchy-Schwarz). The factor 4 leaves room for three transforms and for the doubled
            // result.
            const double limit = 4.0 * tolerance (size, norm (a) * norm (b));

            for (int m = 0; m < size; ++m)
            {
                Cplx expected = 0.0;
                // Adding size before the remainder keeps the index from going negative: with size
                // 32, m = 1 and j = 3 it is 30, the sample that wraps round from the end. The
                // double loop is quadratic, so the sizes here stay small.
                for (int j = 0; j < size; ++j)
                    expected += xa[size_t (j)] * xb[size_t ((m - j + size) % size)];
                // Matches the two accumulating calls above.
                expected *= 2.0;

                const Cplx actual = isReal ? Cplx (result[size_t (m)]) : Cplx (result[size_t (2 * m)], result[size_t (2 * m + 1)]);
                ASSERT_LT (std::abs (actual - expected), limit) << "kind " << kind << " size " << size << " sample " << m;
            }
        }
    }
}

TYPED_TEST (SimdFFT, ConstantAndImpulseGiveTheirExactSpectra)
{
    for (int size : { 32, 96, 4096 })
    {
        auto setup = makeSetup (size, SIMDFFT_REAL);

        // A constant 1 puts N into X[0] and nothing anywhere else.
        const auto constant = this->forward (setup.get(), std::vector<float> (size_t (size), 1.0f), true);
        EXPECT_NEAR (constant[0], float (size), 1.0e-6f * float (size));
        // Starts at index 1, which is the Nyquist bin and not an imaginary part of bin 0; it must
        // vanish like the others.
        for (int i = 1; i < size; ++i)
            ASSERT_NEAR (constant[size_t (i)], 0.0f, 1.0e-4f) << "size " << size << " index " << i;

        // A unit impulse at sample 0 has the flat spectrum 1 (X[0] = X[N/2] = 1, every other bin 1 + 0i).
        std::vector<float> impulse (size_t (size), 0.0f);
        impulse[0] = 1.0f;
        const auto flat = this->forward (setup.get(), impulse, true);
        EXPECT_FLOAT_EQ (flat[0], 1.0f);
        EXPECT_FLOAT_EQ (flat[1], 1.0f);
        for (int k = 1; k < size / 2; ++k)
        {
            ASSERT_NEAR (flat[size_t (2 * k)], 1.0f, 1.0e-6f) << "size " << size << " bin " << k;
            ASSERT_NEAR (flat[size_t (2 * k + 1)], 0.0f, 1.0e-6f) << "size " << size << " bin " << k;
        }
    }
}

TYPED_TEST (SimdFFT, BuffersOnlySixteenByteAlignedGiveTheSameResult)
{
    for (int kind : { SIMDFFT_REAL, SIMDFFT_COMPLEX })
    {
        // A quarter of 480 is 120, which a complex setup splits into radices 2, 5, 3 and 4, so one
        // size takes the unaligned buffers through four different passes.
        const int size = 480;
        auto setup = makeSetup (size, kind);
        const auto values = randomFloats (size_t (numFloats (size, kind)), 4);

        for (int direction : { SIMDFFT_FORWARD, SIMDFFT_BACKWARD })
        {
            const auto reference = direction == SIMDFFT_FORWARD ? this->forward (setup.get(), values, true)
                                                                : this->backward (setup.get(), values, true);

            // Start 16 bytes past the 64-byte grid: aligned for a vector, not for a cache line.
            AlignedFloats in (values, 4), out (values.size(), 8), work (values.size(), 12);
            // Makes sure the test has the alignment it means to try: four floats are 16 bytes. The
            // output starts 32 bytes and the work buffer 48 bytes past the grid, so the three
            // differ from each other too.
            ASSERT_EQ (reinterpret_cast<std::uintptr_t> (in.data()) % 64, 16u);
            TypeParam::transform (setup.get(), in.data(), out.data(), work.data(), direction, true);
            EXPECT_EQ (out.values(), reference) << "kind " << kind << " direction " << direction;
        }
    }
}

//==============================================================================
TEST (SimdFFTSetup, RefusesSizesOutsideItsRange)
{
    struct Case { int size, kind; const char* why; };
    // The cases from 224 to 24 and the last one each break a single rule. 224 is a multiple of 32,
    // so the factor 7 alone rules it out; 48 has usable factors and is a valid complex size; the
    // last has factors 2 and 3 only, but splits into 2, 4 and twelve threes.
    const Case refused[] {
        { 224, SIMDFFT_REAL, "N/4 = 56 has the factor 7" },
        { 112, SIMDFFT_COMPLEX, "N/4 = 28 has the factor 7" },
        { 48, SIMDFFT_REAL, "not a multiple of 32" },
        { 16, SIMDFFT_REAL, "below one block" },
        { 24, SIMDFFT_COMPLEX, "not a multiple of 16" },
        { 0, SIMDFFT_REAL, "empty" },
        { -32, SIMDFFT_REAL, "negative" },
        { -16, SIMDFFT_COMPLEX, "negative" },
        { 32 * 531441, SIMDFFT_REAL, "N/4 = 8 * 3^12 needs 14 radices" },
    };

    for (const auto& c : refused)
        EXPECT_EQ (makeSetup (c.size, c.kind), nullptr) << c.size << ": " << c.why;
}

TEST (SimdFFTSetup, FactorsPreferRadixFourForRealAndFiveForComplexWithTheTwoInFront)
{
    struct Case { int size, kind; std::vector<int> radices; };
    // The radices multiply to N / 4, in the order the passes are stored. Real 4000 gives 1000 = 2
    // * 4 * 5 * 5 * 5; complex 480 gives 120 = 2 * 5 * 3 * 4.
    const Case cases[] {
        { 96, SIMDFFT_REAL, { 2, 4, 3 } },
        { 4096, SIMDFFT_REAL, { 4, 4, 4, 4, 4 } },
        { 8192, SIMDFFT_REAL, { 2, 4, 4, 4, 4, 4 } },
        { 4000, SIMDFFT_REAL, { 2, 4, 5, 5, 5 } },
        { 80, SIMDFFT_COMPLEX, { 5, 4 } },
        { 480, SIMDFFT_COMPLEX, { 2, 5, 3, 4 } },
        { 1296, SIMDFFT_COMPLEX, { 3, 3, 3, 3, 4 } },
    };

    for (const auto& c : cases)
    {
        auto setup = makeSetup (c.size, c.kind);
        ASSERT_NE (setup, nullptr) << c.size;
        EXPECT_EQ (setup->size, c.size);
        EXPECT_EQ (setup->kind, c.kind);
        // A real transform keeps N / 2 complex values and a complex one N, four to a pair: real 96
        // has 12 pairs, complex 80 has 20.
        EXPECT_EQ (setup->vector_pairs, (c.kind == SIMDFFT_REAL ? c.size / 2 : c.size) / 4);
        EXPECT_EQ (setup->factors[0], c.size / 4);
        // The factors array holds N / 4, then the number of radices, then the radices themselves.
        // For real 96 it begins 24, 3, 2, 4, 3.
        const std::vector<int> radices (setup->factors + 2, setup->factors + 2 + setup->factors[1]);
        EXPECT_EQ (radices, c.radices) << c.size;
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (setup->data) % 64, 0u);
    }

    // Any kind other than real is complex.
    auto other = makeSetup (80, 7);
    // Size 80 shows the difference: it is a multiple of 16 but not of 32, so a setup taken as real
    // would have been refused.
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (other->kind, SIMDFFT_COMPLEX);
}

TEST (SimdFFTSetup, LargeTransformWithoutWorkBufferMatchesOneWithIt)
{
    // 32768 complex points need 256 KiB of scratch, more than the stack gives.
    const int size = 32768;
    auto setup = makeSetup (size, SIMDFFT_COMPLEX);
    const auto values = randomFloats (size_t (2 * size), 8);
    AlignedFloats in (values), withWork (values.size()), withoutWork (values.size()), work (values.size());
    simdfft_transform_ordered (setup.get(), in.data(), withWork.data(), work.data(), SIMDFFT_FORWARD);
    simdfft_transform_ordered (setup.get(), in.data(), withoutWork.data(), nullptr, SIMDFFT_FORWARD);
    EXPECT_EQ (withoutWork.values(), withWork.values());
}

TEST (SimdFFTAllocator, ReturnsBlocksOnSixtyFourByteBoundaries)
{
    // The blocks are held until the end, so the allocator can't pass the test by handing out one
    // well-placed address again and again.
    std::vector<void*> blocks;
    for (size_t bytes : { 1, 3, 4, 63, 64, 65, 1000, 4096, 100000 })
    {
        void* block = simdfft_aligned_malloc (bytes);
        ASSERT_NE (block, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block) % 64, 0u) << bytes;
        // Writes to the whole length asked for, while the earlier blocks are still in use.
        std::memset (block, 0xab, bytes);
        blocks.push_back (block);
    }
    for (void* block : blocks)
        simdfft_aligned_free (block);
    // Freeing null has to be accepted, as with free.
    simdfft_aligned_free (nullptr);
}

TEST (SimdFFTPrimitives, ReportsFourFloatsAndTheirSelfTest)
{
    EXPECT_EQ (simdfft_simd_size(), 4);

    ::testing::internal::CaptureStdout();
    // The report goes to standard output, so capturing must already have begun.
    simdfft_validate_simd();
    // The text must match to the character, padding included. Ranges name the lanes of the inputs,
    // so 4:7 is 4, 5, 6, 7. VMADD multiplies the first two and adds the third: 5 * 9 + 1 = 46 in
    // lane 1. VSWAPHL takes its low half from the second input and its high half from the first.
    EXPECT_EQ (::testing::internal::GetCapturedStdout(),
               "VZERO=[ 0  0  0  0]\n"
               "VADD(4:7,8:11)=[12 14 16 18]\n"
               "VMUL(4:7,8:11)=[32 45 60 77]\n"
               "VMADD(4:7,8:11,0:3)=[32 46 62 80]\n"
               "INTERLEAVE2(4:7,8:11)=[ 4  8  5  9] [ 6 10  7 11]\n"
               "UNINTERLEAVE2(4:7,8:11)=[ 4  6  8 10] [ 5  7  9 11]\n"
               "LD_PS1(15)=[15 15 15 15]\n"
               "VSWAPHL(4:7,8:11)=[ 8  9  6  7]\n"
               "VTRANSPOSE4(0:3,4:7,8:11,12:15)=[ 0  4  8 12] [ 1  5  9 13] [ 2  6 10 14] [ 3  7 11 15]\n");
}
} // namespace

} // namespace
} // namespace QRVSimdFFTTest
