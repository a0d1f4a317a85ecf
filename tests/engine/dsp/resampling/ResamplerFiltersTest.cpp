// Filters, kernels, filter banks, the real FFT and the process-wide caches of the resampler,
// checked against figures computed independently in long double.

#include "engine/dsp/resampling/BitOccupancy.h"
#include "engine/dsp/resampling/CacheList.h"
#include "engine/dsp/resampling/FIRFilterCache.h"
#include "engine/dsp/resampling/FracDelayFilterBankCache.h"
#include "engine/dsp/resampling/FracInterpolator.h"
#include "engine/dsp/resampling/HalfbandUpsampler.h"
#include "engine/dsp/resampling/RealFFTKeeper.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace ResamplerFiltersTest
{
namespace
{

using namespace resamp;

namespace
{
    constexpr long double kPi = 3.141592653589793238462643383279502884L;

    /** The zero-phase response of a symmetric kernel (taps h[-M..M], centre at index M) at ω. */
    long double symmetricResponse (const std::vector<double>& taps, long double omega)
    {
        // The kernel length must be odd for this to be the centre: 1417 taps give index 708, with
        // 708 taps on either side.
        const int m = (int) taps.size() / 2;
        long double sum = taps[(size_t) m];
        // cos(kω) by rotation, in long double so that the recurrence stays far below the figures checked.
        const std::complex<long double> step (std::cos (omega), std::sin (omega));
        // The rotor is e^(ikω) after the k-th multiplication, starting from k = 0, so it has to be
        // advanced before it is used. Each tap above the centre stands for its mirror image too,
        // hence the factor 2. The lower half of the array is never read, so the result is the true
        // response only for a kernel whose halves match.
        std::complex<long double> rotor (1.0L, 0.0L);

        for (int k = 1; k <= m; ++k)
        {
            rotor *= step;
            sum += 2.0L * taps[(size_t) (m + k)] * rotor.real();
        }

        return sum;
    }

    // Returns the taps and also hands the design back through the reference. The design has to
    // come first, because its kernelLen sizes the buffer and buildTaps writes through a bare
    // pointer that carries no length.
    std::vector<double> designTaps (double normFreq, double transBand, double gain, LPFilterDesign& design)
    {
        design = FIRFilter::getDesign (normFreq, transBand);
        std::vector<double> taps ((size_t) design.kernelLen);
        FIRFilter::buildTaps (design, gain, taps.data());
        return taps;
    }

    /** The attenuation every designed filter must reach, as an amplitude. */
    const double kStopBandLimit = std::pow (10.0, -180.15 / 20.0);
    // As amplitudes these are about 3.2e-9 for -170 dB and 7.1e-9 for -163 dB; the stop-band limit
    // above is about 9.8e-10. They compare directly with errors of sines of amplitude 1.
    const double kMinus170dB = std::pow (10.0, -170.0 / 20.0);
    const double kMinus163dB = std::pow (10.0, -163.0 / 20.0);

    // Counts upwards until the shift leaves nothing. 256 >> 8 is still 1, so bits goes on to 9,
    // where the shift gives 0. Starting at 1 makes the result for 0 one bit, and the test against
    // 32 comes first because shifting a 32-bit value by 32 is undefined.
    int naiveBitOccupancy (unsigned int value)
    {
        int bits = 1;

        while (bits < 32 && (value >> bits) != 0)
            ++bits;

        return bits;
    }

    /** A band-limited test signal and its exact value between samples. */
    struct TestSine
    {
        // In radians per sample, so that π is the Nyquist frequency and positions are counted in
        // samples.
        double omega;
        double phase;

        double at (double position) const { return std::sin (omega * position + phase); }
    };

    /** The largest error of a fractional-delay filter at `position` between samples 0 and 1,
        applied to sines of several frequencies up to `maxOmega`. Tap m weights sample 1 - L/2 + m. */
    double interpolationError (const std::vector<double>& filter, double position, double maxOmega)
    {
        // The length is taken to be even, which puts the interval from 0 to 1 in the middle of the
        // filter: with 24 taps, tap 0 weights sample -11, taps 11 and 12 weight samples 0 and 1,
        // and tap 23 weights sample 12.
        const int l = (int) filter.size();
        double worst = 0.0;

        for (int i = 1; i <= 8; ++i)
        {
            // The frequencies run from an eighth of maxOmega up to maxOmega itself, and the phase
            // moves by 0.3 with each, so the sines do not all cross zero at the same position,
            // where an amplitude error would not show.
            const TestSine sine { maxOmega * i / 8.0, 0.3 * i };
            long double sum = 0.0L;

            for (int m = 0; m < l; ++m)
                sum += (long double) filter[(size_t) m] * sine.at (1 - l / 2 + m);

            worst = std::max (worst, (double) std::fabs (sum - sine.at (position)));
        }

        return worst;
    }

    // Walks the cache's linked list and counts the filters that somebody still holds. The keeper
    // lives until the function returns, so the links and the reference counts are read under
    // StateSync throughout.
    int countFiltersInUse()
    {
        SyncKeeper keeper (FIRFilterCache::StateSync);
        int inUse = 0;

        for (const FIRFilter* f = FIRFilterCache::Objects.get(); f != nullptr; f = f->Next)
            inUse += f->RefCount > 0 ? 1 : 0;

        return inUse;
    }

    // Counts the objects by walking the list itself. The eviction test sets this against
    // getObjCount(), so a counter that drifts from the real list is noticed.
    int countCachedFilters()
    {
        SyncKeeper keeper (FIRFilterCache::StateSync);
        return CacheList::count (FIRFilterCache::Objects);
    }
}

//==============================================================================
TEST (ResamplerBitOccupancy, CountsTheBitsOfEveryByteCombination)
{
    // Zero counts as one bit. The pairs 255 and 256, and 65535 and 65536, lie on either side of a
    // byte boundary, where the count must go up by exactly one.
    EXPECT_EQ (getBitOccupancy (0), 1);
    EXPECT_EQ (getBitOccupancy (1), 1);
    EXPECT_EQ (getBitOccupancy (255), 8);
    EXPECT_EQ (getBitOccupancy (256), 9);
    EXPECT_EQ (getBitOccupancy (1416), 11);
    EXPECT_EQ (getBitOccupancy (65535), 16);
    EXPECT_EQ (getBitOccupancy (65536), 17);
    EXPECT_EQ (getBitOccupancy (1 << 24), 25);
    EXPECT_EQ (getBitOccupancy (0x7fffffff), 31);

    std::mt19937 rng (7);

    for (int i = 0; i < 10000; ++i)
    {
        // The random shift spreads the values over all bit lengths, where unshifted numbers would
        // nearly all be large. The mask clears the sign bit, so the value handed over as an int is
        // never negative.
        const auto value = (int) (rng() >> (rng() % 32)) & 0x7fffffff;
        ASSERT_EQ (getBitOccupancy (value), naiveBitOccupancy ((unsigned int) value)) << value;
    }
}

//==============================================================================
TEST (ResamplerRealFFT, MatchesTheDirectTransformAndRoundTripsWithHalfTheLength)
{
    std::mt19937 rng (1);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);

    for (int bits = 1; bits <= 12; ++bits)
    {
        // The lengths run from 2 to 4096. At length 2 the spectrum consists of the two real bins
        // alone, and the packed array has no complex pairs.
        const int n = 1 << bits;
        RealFFTKeeper fft (bits);
        ASSERT_EQ (fft->getLen(), n);
        // A forward and an inverse transform together multiply the signal by n / 2, and this
        // constant undoes it: for n = 8 the factor is 4 and the constant 0.25. The round trip
        // below applies it by hand.
        ASSERT_DOUBLE_EQ (fft->getInvMulConst(), 2.0 / n);

        std::vector<double> signal ((size_t) n);

        for (auto& v : signal)
            v = uniform (rng);

        // The transforms work in place, so they get a copy. The untouched signal is still needed
        // for the direct sum and for the comparison after the inverse.
        std::vector<double> a = signal;
        fft->forward (a.data());

        // The table holds one turn of e^(-2πij/n). Since the exponential repeats every n steps,
        // the direct sum can look up j·k modulo n, and no rounding error builds up as it would
        // with a running product.
        std::vector<std::complex<long double>> roots ((size_t) n);

        for (int j = 0; j < n; ++j)
            roots[(size_t) j] = std::polar (1.0L, -2.0L * kPi * j / n);

        double worst = 0.0;

        for (int k = 0; k <= n / 2; ++k)
        {
            std::complex<long double> expected = 0.0L;

            for (int j = 0; j < n; ++j)
                expected += (long double) signal[(size_t) j] * roots[(size_t) ((long long) j * k % n)];

            // The spectrum is packed into n doubles: a[0] is bin 0, a[1] is bin n/2, and a[2k],
            // a[2k+1] are the real and imaginary parts of bin k between them. For n = 8, bins 1 to
            // 3 fill a[2] to a[7]. The two outer bins of a real signal have no imaginary part,
            // which is why they can share the first pair.
            const double re = k == 0 ? a[0] : (k == n / 2 ? a[1] : a[(size_t) (2 * k)]);
            const double im = (k == 0 || k == n / 2) ? 0.0 : a[(size_t) (2 * k + 1)];
            worst = std::max (worst, (double) std::abs (std::complex<long double> (re, im) - expected));
        }

        // The allowed error grows with the length and the number of passes: at n = 4096 it is
        // 1e-14 · 4096 · 12, about 4.9e-10.
        EXPECT_LT (worst, 1e-14 * n * bits) << "n = " << n;

        fft->inverse (a.data());
        double roundTrip = 0.0;

        for (int j = 0; j < n; ++j)
            roundTrip = std::max (roundTrip, std::fabs (a[(size_t) j] * fft->getInvMulConst() - signal[(size_t) j]));

        EXPECT_LT (roundTrip, 1e-14 * bits) << "n = " << n;
    }
}

TEST (ResamplerRealFFT, PoolLendsEachObjectToOneHolderAndKeepsItAfterwards)
{
    // Outlives the keepers of the inner block and serves only for comparing addresses; it does not
    // own the object.
    RealFFT* first = nullptr;

    {
        // Both keepers are alive at once and ask for the same size, so the pool cannot lend them
        // one object: the transform's working state would then be shared.
        RealFFTKeeper a (9);
        RealFFTKeeper b (9);
        EXPECT_NE (a.get(), b.get());
        first = a.get(); // destroyed last, so given back last
    }

    // The object given back last is lent first, tables and all.
    RealFFTKeeper again (9);
    EXPECT_EQ (again.get(), first);
}

//==============================================================================
TEST (ResamplerFilterDesign, KernelLengthsAndBlockSizesOfTheWorkedExamples)
{
    struct Case { double normFreq, transBand; int kernelLen, blockLen; };

    for (const Case c : { Case { 0.5, 2.0, 1417, 4096 }, Case { 0.5, 45.0, 63, 128 } })
    {
        const LPFilterDesign design = FIRFilter::getDesign (c.normFreq, c.transBand);
        EXPECT_EQ (design.kernelLen, c.kernelLen) << c.transBand;
        // blockLenBits is one less than the exponent of the block length: 11 stands for 4096 and 6
        // for 128. In both cases the block holds at least twice the kernel, 2 · 1417 = 2834 and 2
        // · 63 = 126.
        EXPECT_EQ (1 << (design.blockLenBits + 1), c.blockLen) << c.transBand;
    }

    const LPFilterDesign narrow = FIRFilter::getDesign (0.5, 2.0);
    // This offset v sets the pass-band edge (1 - 2v)·f. With 0.0178 that is 0.9644·f, the figure
    // on which the pass-band test of the whole resampler rests.
    EXPECT_NEAR (narrow.cutoffOffset, 0.0178, 5e-4);
    EXPECT_NEAR (narrow.windowPower, 0.158, 1e-3);
    EXPECT_DOUBLE_EQ (narrow.correctedAtten, -180.61);
}

TEST (ResamplerFilterDesign, KernelIsSymmetricWithTheRequestedDcGain)
{
    LPFilterDesign design;
    // A gain other than 1 shows that the taps are scaled by it and not merely normalised.
    const std::vector<double> taps = designTaps (0.5, 2.0, 3.0, design);
    ASSERT_EQ (taps.size(), 1417u);

    long double sum = 0.0L;

    for (size_t i = 0; i < taps.size(); ++i)
    {
        // The comparison is exact on purpose of the helper above: symmetricResponse() reads one
        // half of the taps and would give a wrong response for halves that differ even slightly.
        ASSERT_EQ (taps[i], taps[taps.size() - 1 - i]) << i;
        sum += taps[i];
    }

    EXPECT_NEAR ((double) sum, 3.0, 1e-12);
}

TEST (ResamplerFilterDesign, PassBandIsFlatAndStopBandMeetsTheAttenuation)
{
    // Measured: the response stays within 1e-9 of the gain up to (1 - 2v)·f, is 3 dB down at
    // (1 - t/100)·f and at least 180.15 dB down from f to the Nyquist frequency; the sinc's own
    // cut-off (1 - v)·f is the middle of the transition band.
    struct Case { double normFreq, transBand; };

    // The last two designs occur in real stage plans: 0.459375 is 88200 / 192000, and the
    // transition band of 4.642857 belongs to the second convolver from 44,100 to 192,000 Hz.
    for (const Case c : { Case { 0.5, 2.0 }, Case { 1.0 / 3.0, 2.0 }, Case { 0.459375, 2.0 },
                          Case { 0.5, 4.642857142857143 } })
    {
        LPFilterDesign design;
        const std::vector<double> taps = designTaps (c.normFreq, c.transBand, 1.0, design);
        // normFreq is a fraction of the Nyquist frequency, so 0.5 becomes π/2 radians per sample.
        const long double cutoff = kPi * c.normFreq;
        const long double passEdge = cutoff * (1.0L - 2.0L * design.cutoffOffset);

        double passDeviation = 0.0;

        for (int i = 0; i <= 2000; ++i)
            passDeviation = std::max (passDeviation,
                                      (double) std::fabs (symmetricResponse (taps, passEdge * i / 2000) - 1.0L));

        double stopPeak = 0.0;
        // The stop band of a kernel of L taps ripples with lobes about 2π/L wide. For f = 0.5 the
        // 40·L points are π/(80·L) apart, some 160 to a lobe, so a peak cannot slip through
        // between two of them.
        const int stopPoints = 40 * design.kernelLen;

        for (int i = 0; i <= stopPoints; ++i)
        {
            const long double omega = cutoff + (kPi - cutoff) * i / stopPoints;
            stopPeak = std::max (stopPeak, (double) std::fabs (symmetricResponse (taps, omega)));
        }

        const double minus3dB = 20.0 * std::log10 ((double) symmetricResponse (taps, cutoff * (1.0L - c.transBand / 100.0L)));

        EXPECT_LT (passDeviation, 2e-9) << c.normFreq << " / " << c.transBand;
        EXPECT_LT (stopPeak, kStopBandLimit) << c.normFreq << " / " << c.transBand
                                             << ": " << 20.0 * std::log10 (stopPeak) << " dB";
        EXPECT_NEAR (minus3dB, -3.0, 0.25) << c.normFreq << " / " << c.transBand;
    }
}

TEST (ResamplerFilterDesign, StoredSpectrumIsTheKernelResponseScaledForTheInverseTransform)
{
    // The request names the same frequency, band and gain as the design below, so the taps rebuilt
    // there are those behind the cached spectrum.
    FIRFilter* filter = FIRFilterCache::getLPFilter (0.5, 45.0, 2.0);
    LPFilterDesign design;
    const std::vector<double> taps = designTaps (0.5, 45.0, 2.0, design);

    const int n = 1 << (filter->getBlockLenBits() + 1);
    const double* block = filter->getKernelBlock();
    // The factor cancels the n/2 that a forward and inverse transform bring in. With it stored in
    // the spectrum, here 2/128 = 0.015625, a convolution needs no scaling of its own afterwards.
    const long double scale = 2.0L / n;

    // A symmetric kernel delays by half its length less one: 63 taps give 31 samples.
    EXPECT_EQ (filter->getLatency(), (filter->getKernelLen() - 1) / 2);
    EXPECT_TRUE (filter->isZeroPhase());
    EXPECT_NEAR (block[0], (double) (symmetricResponse (taps, 0.0L) * scale), 1e-15);
    EXPECT_NEAR (block[1], (double) (symmetricResponse (taps, kPi) * scale), 1e-15);

    for (int k = 1; k < n / 2; ++k)
    {
        const double expected = (double) (symmetricResponse (taps, 2.0L * kPi * k / n) * scale);
        ASSERT_NEAR (block[2 * k], expected, 1e-15) << k;
        // The spectrum of a zero-phase kernel is real, and its value stands in both places of the
        // pair. A packed signal spectrum can therefore be multiplied by it element by element,
        // without complex arithmetic.
        ASSERT_EQ (block[2 * k + 1], block[2 * k]) << k;
    }

    // Gives back the reference taken at the top; a filter with a count above zero is not evicted
    // from the cache.
    FIRFilterCache::releaseLPFilter (filter);
}

//==============================================================================
TEST (ResamplerHalfbandKernels, EveryKernelSumsToOneHalf)
{
    // Indexed by steepness, the first row for the plain kernels and the second for the third kind.
    // Kernels get shorter, or stay equal, as the index rises.
    const int plainCounts[] = { 11, 6, 5, 4, 3, 3, 2, 2 };
    const int thirdCounts[] = { 8, 5, 4, 3, 3, 3, 2, 2 };

    for (int steepness = 0; steepness < 8; ++steepness)
    {
        for (const bool third : { false, true })
        {
            const HalfbandKernel kernel = third ? HalfbandUpsampler::getHBFilterThird (steepness)
                                                : HalfbandUpsampler::getHBFilter (steepness);
            EXPECT_EQ (kernel.count, third ? thirdCounts[steepness] : plainCounts[steepness]) << steepness;

            // A sum of one half is what makes the gain 1 when each coefficient is applied on both
            // sides of the centre.
            long double sum = 0.0L;

            for (int k = 0; k < kernel.count; ++k)
                sum += kernel.coeffs[k];

            EXPECT_NEAR ((double) sum, 0.5, 1e-9) << kernel.name;
        }
    }

    EXPECT_STREQ (HalfbandUpsampler::getHBFilter (0).name, "HalfbandKernel_11A");
    EXPECT_STREQ (HalfbandUpsampler::getHBFilterThird (0).name, "HalfbandKernel_8A");
}

//==============================================================================
TEST (ResamplerFilterBank, WindowRowsOfTheTwoKinds)
{
    const auto plain = FracDelayFilterBank::getWinParams (FracDelayFilterBank::PlainAtten, false);
    EXPECT_EQ (plain.filterLen, 24);
    EXPECT_DOUBLE_EQ (plain.alpha, 9.594501788410177);
    EXPECT_DOUBLE_EQ (plain.power, 1.9718456992078597);

    const auto third = FracDelayFilterBank::getWinParams (FracDelayFilterBank::ThirdAtten, true);
    EXPECT_EQ (third.filterLen, 18);
    EXPECT_DOUBLE_EQ (third.alpha, 8.746997022628882);
    EXPECT_DOUBLE_EQ (third.power, 2.1640279784268355);
}

TEST (ResamplerFilterBank, WholeSteppingBankInterpolatesEveryPhase)
{
    // Whole stepping from 88,200 to 48,000 Hz: 80 phases plus 2 extra entries of 24 taps.
    FracInterpolator interpolator (88200.0, 48000.0, 0.0, false);
    ASSERT_TRUE (interpolator.isWholeStepping());
    // The steps are the two rates divided by their greatest common divisor, 600: 88200 / 600 = 147
    // and 48000 / 600 = 80. The position between input samples can thus take just 80 values, and
    // the bank needs one filter for each.
    EXPECT_EQ (interpolator.getInStep(), 147);
    EXPECT_EQ (interpolator.getOutStep(), 80);

    const FracDelayFilterBank& bank = interpolator.getFilterBank();
    EXPECT_EQ (bank.getFracCount(), 80);
    EXPECT_EQ (bank.getEntryCount(), 82);
    EXPECT_EQ (bank.getFilterLen(), 24);

    // Entries are addressed by phase and not by their place in memory, so the loop has to start
    // from getFirstEntry().
    for (int j = bank.getFirstEntry(); j < bank.getFirstEntry() + bank.getEntryCount(); ++j)
    {
        const std::vector<double> filter (bank.getFilter (j), bank.getFilter (j) + 24);
        long double sum = 0.0L;

        for (const double tap : filter)
            sum += tap;

        // The taps of each entry must add up to 1, the extra ones included; otherwise a constant
        // signal would change level from phase to phase.
        ASSERT_NEAR ((double) sum, 1.0, 1e-13) << j;

        // Sines below half the Nyquist frequency (what the stage before leaves) are interpolated
        // with errors below -170 dB of their amplitude at every phase (measured: -171.3 dB).
        if (j < bank.getFracCount())
        {
            // Entry j belongs to position j / 80, so entry 40 is held against the sine halfway
            // between samples 0 and 1.
            ASSERT_LT (interpolationError (filter, double (j) / 80.0, 0.5 * kPi), kMinus170dB) << j;
        }
    }
}

TEST (ResamplerFilterBank, PolynomialBankInterpolatesBetweenItsEntries)
{
    // Measured worst errors: -171.0 dB (plain kind, sines up to half the Nyquist frequency) and
    // -163.7 dB (third kind, sines up to a third of it).
    struct Case { bool third; int fracCount; int filterLen; double maxOmega; double maxError; };

    for (const Case c : { Case { false, 864, 24, 0.5 * kPi, kMinus170dB }, Case { true, 831, 18, kPi / 3.0, kMinus163dB } })
    {
        // With -1 in place of a fraction count the bank comes with a count of its own, 864 or 831
        // by kind. The 8 reappears below as the number of entries beyond that count.
        FracDelayFilterBank* bank = FracDelayFilterBankCache::getFilterBank (-1, 3, 8, c.third, true);
        EXPECT_EQ (bank->getFracCount(), c.fracCount);
        EXPECT_EQ (bank->getFilterLen(), c.filterLen);
        EXPECT_EQ (bank->getEntryCount(), c.fracCount + 8);
        EXPECT_EQ (FracDelayFilterBankCache::getFilterBank (-1, 3, 8, c.third, true), bank);

        const int l = c.filterLen;
        std::mt19937 rng (3);
        std::uniform_real_distribution<double> unit (0.0, 1.0);

        for (int trial = 0; trial < 200; ++trial)
        {
            const double position = unit (rng);
            // The position splits into an entry and a remainder: 0.3 · 864 = 259.2 gives entry 259
            // and t = 0.2. As position stays below 1, the entry stays below fracCount.
            const double scaled = position * c.fracCount;
            const int j = (int) scaled;
            const double t = scaled - j;
            const double* coeffs = bank->getFilter (j);

            std::vector<double> filter ((size_t) l);
            long double sum = 0.0L;

            for (int m = 0; m < l; ++m)
            {
                // Each entry holds three runs of l numbers: the constant, linear and quadratic
                // coefficients of all taps. With 24 taps, tap 5 uses coeffs[5], coeffs[29] and
                // coeffs[53].
                filter[(size_t) m] = coeffs[m] + t * (coeffs[l + m] + t * coeffs[2 * l + m]);
                sum += filter[(size_t) m];
            }

            ASSERT_NEAR ((double) sum, 1.0, 1e-12) << position;
            ASSERT_LT (interpolationError (filter, position, c.maxOmega), c.maxError) << position << (c.third ? " third" : "");
        }
    }
}

//==============================================================================
TEST (ResamplerFilterCache, TheSameRequestSharesOneFilter)
{
    FIRFilter* a = FIRFilterCache::getLPFilter (0.4375, 45.0, 1.0);
    FIRFilter* b = FIRFilterCache::getLPFilter (0.4375, 45.0, 1.0);
    // Differs from the first two requests in its gain alone, which is enough to need a filter of
    // its own.
    FIRFilter* other = FIRFilterCache::getLPFilter (0.4375, 45.0, 0.5);

    EXPECT_EQ (a, b);
    EXPECT_EQ (a->RefCount, 2);
    EXPECT_NE (a, other);
    // The latest request stands at the head of the list; the eviction of the least recently used
    // filter depends on this order.
    EXPECT_EQ (FIRFilterCache::Objects.get(), other);

    FIRFilterCache::releaseLPFilter (a);
    FIRFilterCache::releaseLPFilter (b);
    FIRFilterCache::releaseLPFilter (other);
    // Releasing only lowers the count. The filter stays in the cache, so the pointer can still be
    // read here.
    EXPECT_EQ (a->RefCount, 0);
}

TEST (ResamplerFilterCache, FiltersInUseAreNeverEvictedButUnusedOnesAre)
{
    std::vector<FIRFilter*> held;
    double freq = 0.30;

    // Every call asks for a frequency 0.0007 higher than the last, so no request repeats an
    // earlier one of this test and each brings a new filter into use.
    auto takeNew = [&]
    {
        freq += 0.0007;
        held.push_back (FIRFilterCache::getLPFilter (freq, 45.0, 1.0));
    };

    // Fill the cache with filters in use.
    while (FIRFilterCache::getObjCount() < FIRFilterCache::MaxObjCount
           || countFiltersInUse() < FIRFilterCache::getObjCount())
        takeNew();

    // All cached filters are in use from here on. The loop above can only end because requests
    // push out unused filters left in a full cache, until the count of those in use catches up.
    const int full = FIRFilterCache::getObjCount();
    EXPECT_GE (full, FIRFilterCache::MaxObjCount);

    // Every filter is in use: a new request still gets a filter, and the list grows.
    takeNew();
    EXPECT_EQ (FIRFilterCache::getObjCount(), full + 1);
    EXPECT_EQ (countCachedFilters(), full + 1);
    EXPECT_EQ (FIRFilterCache::Objects.get(), held.back());

    // Once unused, the least recently used filter makes room for the next one.
    for (FIRFilter* filter : held)
        FIRFilterCache::releaseLPFilter (filter);

    // The frequency lies below all those held, so this is a new filter: one goes and one comes,
    // and the count stays at full + 1. The pointers in held must not be used any more, since the
    // evicted filter may be one of them.
    FIRFilter* fresh = FIRFilterCache::getLPFilter (0.2001, 45.0, 1.0);
    EXPECT_EQ (FIRFilterCache::getObjCount(), full + 1);
    EXPECT_EQ (countCachedFilters(), full + 1);
    FIRFilterCache::releaseLPFilter (fresh);
}

TEST (ResamplerFilterBankCache, WholeSteppingBanksAreSharedWhileInUse)
{
    {
        // The first two ask for the same rates and kind and so share a bank with a count of 2; the
        // third differs in kind alone. All three end with this block and give their banks back
        // before the list is filled.
        FracInterpolator a (88200.0, 48000.0, 0.0, false);
        FracInterpolator b (88200.0, 48000.0, 0.0, false);
        FracInterpolator third (88200.0, 48000.0, 0.0, true);

        EXPECT_EQ (&a.getFilterBank(), &b.getFilterBank());
        EXPECT_EQ (a.getFilterBank().RefCount, 2);
        EXPECT_NE (&a.getFilterBank(), &third.getFilterBank());
        EXPECT_EQ (third.getFilterBank().getFilterLen(), 18);
    }

    // Held banks keep the list growing past its limit; released ones are evicted.
    std::vector<FracDelayFilterBank*> held;
    // Raised before each request, giving 1001, 1002 and so on, so each request needs a new bank.
    int fractions = 1000;

    // The loop ends only because held banks are not evicted. If they were, the count would stop at
    // MaxObjCount and never reach the two beyond it.
    while (FracDelayFilterBankCache::getObjCount() < FracDelayFilterBankCache::MaxObjCount + 2)
        held.push_back (FracDelayFilterBankCache::getFilterBank (++fractions, 1, 2, false, false));

    const int grown = FracDelayFilterBankCache::getObjCount();

    for (FracDelayFilterBank* bank : held)
        FracDelayFilterBankCache::releaseFilterBank (bank);

    FracDelayFilterBank* next = FracDelayFilterBankCache::getFilterBank (++fractions, 1, 2, false, false);
    EXPECT_EQ (FracDelayFilterBankCache::getObjCount(), grown);
    FracDelayFilterBankCache::releaseFilterBank (next);
}

} // namespace
} // namespace ResamplerFiltersTest
