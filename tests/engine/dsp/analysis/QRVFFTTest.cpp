/*
 * Tests the real FFT, the process-wide pool of setups it draws on, and the aligned buffer it
 * transforms in place. The transform is compared with a directly summed DFT, sharing is shown by
 * comparing setup pointers obtained from the pool, from a transform and from analysers, and the
 * buffer is checked for alignment, spacing and clearing.
 */
#include "engine/dsp/analysis/QRVFFT.h"
#include "engine/dsp/analysis/QRVFFTBuffer.h"
#include "engine/dsp/analysis/QRVFrequencyAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace QRVFFTTest
{
namespace
{

namespace
{
    bool isAligned (const void* pointer, std::uintptr_t alignment)
    {
        return reinterpret_cast<std::uintptr_t> (pointer) % alignment == 0;
    }
}

// Forward transforms in place, small (stack scratch) and large (own work buffer), against a naive
// DFT in long double at a spread of bins, in the canonical packing.
TEST (QRVFFT, ForwardTransformInPlaceMatchesANaiveDFT)
{
    for (int order : { 5, 12, 14 })
    {
        QRVFFT fft (order);
        const int size = fft.getSize();
        ASSERT_EQ (size, 1 << order);

        QRVFFTBuffer buffer (1, size);
        std::mt19937 random (order);
        std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
        std::vector<float> input ((size_t) size);
        // The transform overwrites the buffer, so a copy of the input is kept for the direct sum.
        for (int i = 0; i < size; ++i)
            buffer.getChannel (0)[i] = input[(size_t) i] = uniform (random);

        fft.performRealForwardInPlace (buffer.getChannel (0));
        const float* spectrum = buffer.getChannel (0);

        for (int bin : { 0, 1, 3, size / 4 + 1, size / 2 - 1, size / 2 })
        {
            long double re = 0, im = 0;
            for (int i = 0; i < size; ++i)
            {
                re += input[(size_t) i] * std::cos (2.0L * M_PIl * bin * i / size);
                im -= input[(size_t) i] * std::sin (2.0L * M_PIl * bin * i / size);
            }

            // The allowed error grows with the length because the spectrum is unscaled: about
            // 0.00064 for 32 points and 0.33 for 16384.
            const double tolerance = 2.0e-5 * size;
            // Bin 0 and the Nyquist bin of a real signal have no imaginary part, so their real
            // parts share the first two floats. Every other bin has its real part at 2 x bin and
            // its imaginary part right after it.
            if (bin == 0 || bin == size / 2)
            {
                EXPECT_NEAR (spectrum[bin == 0 ? 0 : 1], (double) re, tolerance) << "order " << order << " bin " << bin;
            }
            else
            {
                EXPECT_NEAR (spectrum[2 * bin], (double) re, tolerance) << "order " << order << " bin " << bin;
                EXPECT_NEAR (spectrum[2 * bin + 1], (double) im, tolerance) << "order " << order << " bin " << bin;
            }
        }
    }
}

// One setup per size for the whole process: transforms and analysers of one size share it, also
// across plug-in instances; orders out of range are clamped.
TEST (QRVFFT, SetupsAreSharedPerSizeThroughThePool)
{
    auto& pool = QRVFFT::QRVGlobalFFTSetupPool::getInstance();
    EXPECT_EQ (&pool, &QRVFFT::QRVGlobalFFTSetupPool::getInstance());

    const auto setup = pool.getSetup (4096);
    ASSERT_NE (setup, nullptr);
    EXPECT_EQ (setup->getSize(), 4096);
    EXPECT_EQ (setup->getEngineSetup()->size, 4096);
    EXPECT_EQ (setup->getEngineSetup()->kind, SIMDFFT_REAL);
    EXPECT_EQ (pool.getSetup (4096), setup);
    EXPECT_NE (pool.getSetup (8192), setup);

    QRVFFT fft (12);
    EXPECT_EQ (fft.getSetup(), setup);

    QRVFrequencyAnalyzer first (nullptr), second (nullptr), third (nullptr);
    first.prepareToPlay (44100.0);
    second.prepareToPlay (48000.0);
    third.prepareToPlay (96000.0);
    EXPECT_EQ (first.getFFT().getSetup(), setup);
    EXPECT_EQ (second.getFFT().getSetup(), setup);
    // At 96 kHz the analyser moves to the 8192-point setup, while 44.1 and 48 kHz share the
    // 4096-point one.
    EXPECT_EQ (third.getFFT().getSetup(), pool.getSetup (8192));

    // Sizes the engine cannot transform are refused without being stored.
    EXPECT_THROW (pool.getSetup (100), std::bad_alloc);
    // The repeated request must throw again; an entry left behind by the first failure could be
    // returned instead.
    EXPECT_THROW (pool.getSetup (100), std::bad_alloc);

    EXPECT_EQ (QRVFFT (2).getSize(), 1 << QRVFFT::minimumOrder);
}

TEST (QRVFFTBuffer, ChannelsStartOn64ByteBoundariesAndTheViewRefersToThem)
{
    // An odd length forces padding: 8193 floats are 32772 bytes, 4 past a multiple of 64, so
    // channels packed end to end would leave the second one misaligned.
    QRVFFTBuffer buffer (2, 8193);
    EXPECT_EQ (buffer.getSize(), 8193);
    EXPECT_EQ (buffer.getNumChannels(), 2);
    EXPECT_TRUE (isAligned (buffer.getChannel (0), 64));
    EXPECT_TRUE (isAligned (buffer.getChannel (1), 64));
    EXPECT_GE (buffer.getChannel (1) - buffer.getChannel (0), 8193);

    auto& audio = buffer.getAudio();
    EXPECT_EQ (audio.getNumChannels(), 2);
    EXPECT_EQ (audio.getNumSamples(), 8193);
    EXPECT_EQ (audio.getReadPointer (1), buffer.getChannel (1));
    EXPECT_EQ (buffer.getChannel (1)[8192], 0.0f);

    // The sample is already zero after construction, so it is set first to show that clear()
    // reaches the last one.
    buffer.getChannel (1)[8192] = 3.0f;
    buffer.clear();
    EXPECT_EQ (buffer.getChannel (1)[8192], 0.0f);
}

} // namespace
} // namespace QRVFFTTest
