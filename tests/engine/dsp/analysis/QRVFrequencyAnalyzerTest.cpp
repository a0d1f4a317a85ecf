#include "engine/dsp/analysis/QRVFrequencyAnalyzer.h"

#include "engine/dsp/analysis/QRVAnalyzerTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <set>

namespace QRVFrequencyAnalyzerTest
{
namespace
{

using namespace QRVAnalyzerTestSignals;

namespace
{
    constexpr float effectMinHz = 10.0f, effectMaxHz = 22000.0f;
    constexpr float effectMinDb = -96.0f, effectMaxDb = 6.0f;
    constexpr int areaWidth = 1000, areaHeight = 400;

    /** An analyser configured as the effect node configures its two. */
    void configureAsTheEffect (QRVFrequencyAnalyzer& analyzer, double sampleRate)
    {
        analyzer.setDbRange (effectMinDb, effectMaxDb);
        analyzer.prepareToPlay (sampleRate);
        analyzer.setHzRange (effectMinHz, effectMaxHz, 3.0f);
        setDrawingArea (analyzer, areaWidth, areaHeight);
    }

    /** Feeds both channels in blocks and analyses after each block, as the thread would. */
    int feedAndAnalyse (QRVFrequencyAnalyzer& analyzer, const std::vector<float>& left,
                        const std::vector<float>& right, int blockSize = 512)
    {
        int windows = 0;
        for (size_t start = 0; start < left.size(); start += static_cast<size_t> (blockSize))
        {
            const int count = static_cast<int> (std::min (left.size() - start, static_cast<size_t> (blockSize)));
            analyzer.getFIFO().processBlock (left.data() + start, right.data() + start, count);
            windows += analyzer.processPendingWindows();
        }
        return windows;
    }

    double pointLevel (const QRVFrequencyAnalyzer& analyzer, int point)
    {
        return levelOfY (analyzer.getPointYs()[static_cast<size_t> (point)],
                         { 0.0f, 0.0f, (float) areaWidth, (float) areaHeight }, effectMinDb, effectMaxDb);
    }

    /** |X[bin]| / N of the first window of a signal: a naive DFT in long double over a Hann window
        built here from its definition (symmetric, scaled to a mean of 1). */
    double referenceLevel (const std::vector<float>& signal, int windowLength, int fftSize, int bin)
    {
        std::vector<long double> window (static_cast<size_t> (windowLength));
        long double sum = 0;
        for (int i = 0; i < windowLength; ++i)
        {
            window[(size_t) i] = 0.5L - 0.5L * std::cos (2.0L * M_PIl * i / (windowLength - 1));
            sum += window[(size_t) i];
        }

        long double re = 0, im = 0;
        for (int i = 0; i < windowLength; ++i)
        {
            const long double value = signal[(size_t) i] * window[(size_t) i] * windowLength / sum;
            re += value * std::cos (2.0L * M_PIl * bin * i / fftSize);
            im -= value * std::sin (2.0L * M_PIl * bin * i / fftSize);
        }

        return 20.0 * std::log10 ((double) (std::sqrt (re * re + im * im) / fftSize));
    }

    struct SizeRow
    {
        double sampleRate;
        int windowLength, fftSize, hopSize, capacity, displayBins;
    };

    class QRVFrequencyAnalyzerSizes : public testing::TestWithParam<SizeRow> {};
}

//==============================================================================
// The sizes at the five rates the effect meets, with the default window and 22000 Hz at the top.
TEST_P (QRVFrequencyAnalyzerSizes, FollowTheSampleRate)
{
    const auto row = GetParam();

    QRVFrequencyAnalyzer analyzer (nullptr);
    analyzer.prepareToPlay (row.sampleRate);

    EXPECT_EQ (analyzer.getSampleRate(), row.sampleRate);
    EXPECT_EQ (analyzer.getWindowLength(), row.windowLength);
    EXPECT_EQ (analyzer.getFFTSize(), row.fftSize);
    EXPECT_EQ (1 << analyzer.getFFTOrder(), row.fftSize);
    EXPECT_EQ (analyzer.getFFT().getSize(), row.fftSize);
    EXPECT_EQ (analyzer.getNumDisplayBins(), row.displayBins);

    auto& fifo = analyzer.getFIFO();
    EXPECT_EQ (fifo.getWindowLength(), row.windowLength);
    EXPECT_EQ (fifo.getHopSize(), row.hopSize);
    EXPECT_EQ (fifo.getCapacity(), row.capacity);
    EXPECT_EQ (fifo.getFFTBufferSize(), 2 * row.fftSize);
    EXPECT_EQ (fifo.getFFTBuffer().getSize(), 2 * row.fftSize);

    // A new window starts about every 28.44 ms of input at every rate.
    EXPECT_NEAR (1000.0 * row.hopSize / row.sampleRate, 28.44, 0.01);

    const auto bins = analyzer.getBinsPerPoint();
    EXPECT_EQ (std::accumulate (bins.begin(), bins.end(), 0), row.displayBins);
}

INSTANTIATE_TEST_SUITE_P (Rates, QRVFrequencyAnalyzerSizes,
                          testing::Values (SizeRow { 44100.0, 3763, 4096, 1254, 11954, 2044 },
                                           SizeRow { 48000.0, 4096, 4096, 1365, 12287, 1878 },
                                           SizeRow { 88200.0, 7526, 8192, 2508, 23908, 2044 },
                                           SizeRow { 96000.0, 8192, 8192, 2730, 24574, 1878 },
                                           SizeRow { 192000.0, 16384, 16384, 5461, 49151, 1878 }));

TEST (QRVFrequencyAnalyzer, StartsSizedFor48kAndKeepsItsSizingForUnusableRates)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    EXPECT_EQ (analyzer.getSampleRate(), 48000.0);
    EXPECT_EQ (analyzer.getWindowLength(), 4096);
    EXPECT_FALSE (analyzer.isActive());
    EXPECT_FALSE (analyzer.isThreadRunning());
    EXPECT_EQ (analyzer.getThreadName(), "Analyzer");
    {
        const juce::ScopedLock lock (analyzer.getPathLock());
        EXPECT_TRUE (analyzer.getSpectrumPath().isEmpty());
        EXPECT_EQ (analyzer.getBounds(), juce::Rectangle<float>());
    }

    analyzer.prepareToPlay (96000.0);
    for (double rate : { 0.0, -44100.0, std::nan (""), HUGE_VAL })
    {
        analyzer.prepareToPlay (rate);
        EXPECT_EQ (analyzer.getSampleRate(), 96000.0) << rate;
        EXPECT_EQ (analyzer.getFFTSize(), 8192) << rate;
    }

    // Absurd but valid rates stay within the window bounds.
    analyzer.prepareToPlay (10.0);
    EXPECT_EQ (analyzer.getWindowLength(), QRVFrequencyAnalyzer::minimumWindowLength);
    EXPECT_EQ (analyzer.getFFTSize(), 32);
}

//==============================================================================
// The axis: point 0 holds DC and every bin up to the lowest frequency, every other point starts
// at the exact position of its first bin, at most one point per pixel column, and the highest
// frequency lands on the right edge.
TEST (QRVFrequencyAnalyzer, LayoutPutsBinsOnALogarithmicAxis)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        QRVFrequencyAnalyzer analyzer (nullptr);
        analyzer.prepareToPlay (rate);
        analyzer.setHzRange (30.0f, effectMaxHz, 3.0f);
        setDrawingArea (analyzer, 800, 300);

        const int fftSize = analyzer.getFFTSize();
        const auto bins = analyzer.getBinsPerPoint();
        const auto xs = analyzer.getXPositions();
        ASSERT_EQ (bins.size(), xs.size());
        EXPECT_EQ (analyzer.getPointYs().size(), xs.size());

        // Bins at or below 30 Hz: 0 .. floor (30 N / rate).
        EXPECT_EQ (bins[0], (int) std::floor (30.0 * fftSize / rate) + 1) << rate;
        EXPECT_EQ (xs[0], 0.0f);

        std::set<long> columns;
        int firstBin = 0;
        for (size_t point = 0; point < xs.size(); ++point)
        {
            EXPECT_GE (bins[point], 1);
            if (point > 0)
            {
                const double frequency = firstBin * rate / fftSize;
                const double expectedX = 800.0 * std::log10 (999.0 * (frequency - 30.0) / (22000.0 - 30.0) + 1.0) / 3.0;
                EXPECT_NEAR (xs[point], expectedX, 2.0e-3) << "point " << point;
                EXPECT_GT (xs[point], xs[point - 1]);
            }
            EXPECT_TRUE (columns.insert (std::lround (xs[point])).second) << "two points in one column";
            firstBin += bins[point];
        }

        EXPECT_EQ (firstBin, analyzer.getNumDisplayBins());
        EXPECT_LE (xs.back(), 800.0f);
        EXPECT_GT (xs.back(), 799.0f) << "the last bins reach the right edge";
    }
}

TEST (QRVFrequencyAnalyzer, WiderAreaGivesMorePointsAndRangeChangesMoveTheAxis)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    configureAsTheEffect (analyzer, 48000.0);
    const auto wideCount = analyzer.getXPositions().size();

    setDrawingArea (analyzer, 200, areaHeight);
    const auto narrowCount = analyzer.getXPositions().size();
    EXPECT_LT (narrowCount, wideCount);
    EXPECT_LE (narrowCount, 201u);

    // A new lowest frequency with the same top (same bin count) still moves the points.
    const auto before = analyzer.getXPositions();
    analyzer.setHzRange (100.0f, effectMaxHz, 3.0f);
    EXPECT_EQ (analyzer.getNumDisplayBins(), 1878);
    EXPECT_NE (analyzer.getXPositions(), before);

    // Unusable ranges are ignored.
    const auto kept = analyzer.getXPositions();
    analyzer.setHzRange (500.0f, 100.0f, 3.0f);
    analyzer.setHzRange (10.0f, std::nanf (""), 3.0f);
    analyzer.setHzRange (10.0f, 20000.0f, 0.0f);
    analyzer.setHzRange (-20.0f, -10.0f, 3.0f);
    EXPECT_EQ (analyzer.getXPositions(), kept);
    EXPECT_EQ (analyzer.getNumDisplayBins(), 1878);

    // A lower top reaches fewer bins.
    analyzer.setHzRange (10.0f, 11000.0f, 3.0f);
    EXPECT_EQ (analyzer.getNumDisplayBins(), (int) std::ceil (11000.0f / (48000.0f / 4096.0f)));
}

//==============================================================================
// A bin-centred sine of amplitude 1 shows at |X[k]| / N of its Hann-windowed transform: with the
// window's mean of 1 that is L / (2 N), -6.02 dB when the window fills the transform (48 and
// 192 kHz) and 20 log10 (3763 / 8192) at 44.1 kHz.
TEST (QRVFrequencyAnalyzer, BinCentredFullScaleSineShowsAtItsWindowedLevel)
{
    for (double rate : { 44100.0, 48000.0, 192000.0 })
    {
        QRVFrequencyAnalyzer analyzer (nullptr);
        configureAsTheEffect (analyzer, rate);

        const int fftSize = analyzer.getFFTSize();
        const int windowLength = analyzer.getWindowLength();
        const int bin = 12; // about 130 Hz at 44.1 kHz: one bin per point there

        const auto sine = binCentredSine (bin, fftSize, 1.0, 0, 4 * windowLength);
        EXPECT_GT (feedAndAnalyse (analyzer, sine, sine), 6);

        const int point = pointStartingAtBin (analyzer.getBinsPerPoint(), bin);
        ASSERT_GE (point, 0) << rate;
        ASSERT_EQ (analyzer.getBinsPerPoint()[(size_t) point], 1) << rate;

        const double expected = referenceLevel (sine, windowLength, fftSize, bin);
        EXPECT_NEAR (expected, 20.0 * std::log10 (windowLength / (2.0 * fftSize)), 1.0e-3) << rate;
        EXPECT_NEAR (pointLevel (analyzer, point), expected, 0.01) << rate;

        // Far from the tone the level sits 6 dB below the bottom edge.
        const int farPoint = (int) analyzer.getPointYs().size() - 1;
        EXPECT_FLOAT_EQ (analyzer.getPointYs()[(size_t) farPoint], areaHeight + 6.0f * areaHeight / (effectMaxDb - effectMinDb)) << rate;

        // A new path was published in the area's coordinates.
        const juce::ScopedLock lock (analyzer.getPathLock());
        EXPECT_TRUE (analyzer.isNewPathReady());
        EXPECT_FALSE (analyzer.getSpectrumPath().isEmpty());
        analyzer.clearNewPathReady();
        EXPECT_FALSE (analyzer.isNewPathReady());
    }
}

// Each bin holds the louder channel; once the tone is gone the held peak falls by 0.7 per window
// (20 log10 0.7 = -3.098 dB), and silence ends 6 dB below the bottom edge.
TEST (QRVFrequencyAnalyzer, PeaksHoldTheLouderChannelAndFallByAFactorPerWindow)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    configureAsTheEffect (analyzer, 48000.0);

    const int fftSize = analyzer.getFFTSize();
    const int windowLength = analyzer.getWindowLength();
    const int hop = analyzer.getFIFO().getHopSize();
    const int leftBin = 10, rightBin = 40;

    const auto left = binCentredSine (leftBin, fftSize, 1.0, 0, 3 * windowLength);
    const auto right = binCentredSine (rightBin, fftSize, 0.25, 0, 3 * windowLength);
    feedAndAnalyse (analyzer, left, right);

    const int leftPoint = pointStartingAtBin (analyzer.getBinsPerPoint(), leftBin);
    const int rightPoint = pointStartingAtBin (analyzer.getBinsPerPoint(), rightBin);
    ASSERT_GE (leftPoint, 0);
    ASSERT_GE (rightPoint, 0);
    const double fullScale = 20.0 * std::log10 (0.5); // L = N at 48 kHz
    EXPECT_NEAR (pointLevel (analyzer, leftPoint), fullScale, 0.01);
    EXPECT_NEAR (pointLevel (analyzer, rightPoint), fullScale + 20.0 * std::log10 (0.25), 0.01);

    // Silence, one hop at a time: each hop completes one window.
    const std::vector<float> silence ((size_t) hop, 0.0f);
    const int windowsWithTone = (windowLength + hop - 1) / hop;
    std::vector<double> levels;
    for (int window = 0; window < windowsWithTone + 6; ++window)
    {
        EXPECT_EQ (feedAndAnalyse (analyzer, silence, silence, hop), 1);
        levels.push_back (pointLevel (analyzer, leftPoint));
    }

    const double decay = 20.0 * std::log10 (0.7);
    for (size_t window = (size_t) windowsWithTone; window < levels.size(); ++window)
        EXPECT_NEAR (levels[window] - levels[window - 1], decay, 1.0e-3) << "window " << window;

    // Long silence: every point 6 dB under the bottom edge.
    const std::vector<float> longSilence ((size_t) (60 * hop), 0.0f);
    feedAndAnalyse (analyzer, longSilence, longSilence, hop);
    for (float y : analyzer.getPointYs())
        ASSERT_FLOAT_EQ (y, areaHeight + 6.0f * areaHeight / (effectMaxDb - effectMinDb));
}

// A block with NaN and infinite samples counts as silence instead of pinning the held peaks.
TEST (QRVFrequencyAnalyzer, BrokenSamplesDoNotStickInTheHeldPeaks)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    configureAsTheEffect (analyzer, 48000.0);
    const int windowLength = analyzer.getWindowLength();

    std::vector<float> broken ((size_t) windowLength, 0.0f);
    broken[100] = std::numeric_limits<float>::quiet_NaN();
    broken[200] = std::numeric_limits<float>::infinity();
    feedAndAnalyse (analyzer, broken, broken);

    const auto sine = binCentredSine (10, analyzer.getFFTSize(), 1.0, 0, 4 * windowLength);
    feedAndAnalyse (analyzer, sine, sine);

    const int point = pointStartingAtBin (analyzer.getBinsPerPoint(), 10);
    ASSERT_GE (point, 0);
    EXPECT_NEAR (pointLevel (analyzer, point), 20.0 * std::log10 (0.5), 0.01);
    for (float y : analyzer.getPointYs())
        EXPECT_TRUE (std::isfinite (y));
}

// The outline starts with point 1: a loud point 0 (DC and the bins below the lowest frequency)
// does not lift it, and it spans the area widened by twice the corner radius on three sides.
TEST (QRVFrequencyAnalyzer, OutlineLeavesOutPointZeroAndWrapsTheArea)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    analyzer.setDbRange (effectMinDb, effectMaxDb);
    analyzer.prepareToPlay (48000.0);
    analyzer.setHzRange (200.0f, effectMaxHz, 3.0f);
    setDrawingArea (analyzer, areaWidth, areaHeight);

    const std::vector<float> offset ((size_t) (3 * analyzer.getWindowLength()), 0.5f);
    feedAndAnalyse (analyzer, offset, offset);

    const auto ys = analyzer.getPointYs();
    const float drawnTop = *std::min_element (ys.begin() + 1, ys.end());
    EXPECT_LT (ys[0], drawnTop - 50.0f) << "point 0 is loud";

    const float radius = std::ceil (areaWidth / 50.0f);
    const juce::ScopedLock lock (analyzer.getPathLock());
    const auto bounds = analyzer.getSpectrumPath().getBounds();
    EXPECT_GE (bounds.getY(), drawnTop - 1.0e-3f);
    EXPECT_FLOAT_EQ (bounds.getX(), -2.0f * radius);
    EXPECT_FLOAT_EQ (bounds.getRight(), areaWidth + 2.0f * radius);
    EXPECT_FLOAT_EQ (bounds.getBottom(), areaHeight + 2.0f * radius);
}

TEST (QRVFrequencyAnalyzer, NoOutlineWithFewerThanTwoPoints)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    analyzer.prepareToPlay (48000.0);
    ASSERT_EQ (analyzer.getXPositions().size(), 1u) << "no drawing area: all bins in one column";
    EXPECT_EQ (analyzer.getXPositions()[0], 0.0f);
    EXPECT_EQ (analyzer.getBinsPerPoint(), std::vector<int> { analyzer.getNumDisplayBins() });

    const std::vector<float> noise = binCentredSine (100, 4096, 0.5, 0, 2 * analyzer.getWindowLength());
    EXPECT_GT (feedAndAnalyse (analyzer, noise, noise), 0);

    const juce::ScopedLock lock (analyzer.getPathLock());
    EXPECT_TRUE (analyzer.isNewPathReady());
    EXPECT_TRUE (analyzer.getSpectrumPath().isEmpty());
}

//==============================================================================
// The ring: one slot always stays free, a block that does not fit keeps its first samples, a
// window needs windowLength samples and consumes one hop, and the contents survive wrapping.
TEST (QRVFrequencyAnalyzerFIFO, KeepsWhatFitsAndConsumesOneHopPerWindow)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    analyzer.prepareToPlay (44100.0);
    auto& fifo = analyzer.getFIFO();
    const int capacity = fifo.getCapacity(), windowLength = fifo.getWindowLength(), hop = fifo.getHopSize();

    std::vector<float> ramp ((size_t) capacity + 100), negated (ramp.size());
    for (size_t i = 0; i < ramp.size(); ++i)
    {
        ramp[i] = (float) i;
        negated[i] = -(float) i;
    }

    fifo.processBlock (ramp.data(), negated.data(), (int) ramp.size());
    EXPECT_EQ (fifo.getNumReady(), capacity - 1);
    fifo.processBlock (ramp.data(), negated.data(), 10);
    EXPECT_EQ (fifo.getNumReady(), capacity - 1) << "a full ring takes nothing";

    std::vector<float> left ((size_t) windowLength), right ((size_t) windowLength);
    ASSERT_TRUE (fifo.readWindow (left.data(), right.data()));
    EXPECT_EQ (left.front(), 0.0f);
    EXPECT_EQ (left.back(), (float) (windowLength - 1));
    EXPECT_EQ (right.back(), -(float) (windowLength - 1));
    EXPECT_EQ (fifo.getNumReady(), capacity - 1 - hop);

    ASSERT_TRUE (fifo.readWindow (left.data(), right.data()));
    EXPECT_EQ (left.front(), (float) hop) << "windows overlap";

    // Across many wraps, with odd block sizes, every window holds the samples in order.
    analyzer.prepareToPlay (44100.0);
    long written = 0, windowStart = 0;
    for (int block = 0; block < 400; ++block)
    {
        const int count = 97 + (block * 37) % 700;
        std::vector<float> values ((size_t) count);
        for (int i = 0; i < count; ++i)
            values[(size_t) i] = (float) ((written + i) % 65536);
        fifo.processBlock (values.data(), values.data(), count);
        written += count;

        while (fifo.readWindow (left.data(), right.data()))
        {
            for (int i = 0; i < windowLength; i += 181)
                ASSERT_EQ (left[(size_t) i], (float) ((windowStart + i) % 65536)) << "window at " << windowStart;
            ASSERT_EQ (right.back(), (float) ((windowStart + windowLength - 1) % 65536));
            windowStart += hop;
        }
    }
    EXPECT_GT (windowStart, 50L * hop);
}

TEST (QRVFrequencyAnalyzerFIFO, AWindowIsAnalysedOnlyOnceItIsComplete)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    analyzer.prepareToPlay (48000.0);
    auto& fifo = analyzer.getFIFO();
    const int windowLength = fifo.getWindowLength(), hop = fifo.getHopSize();

    const std::vector<float> samples ((size_t) windowLength, 0.25f);
    fifo.processBlock (samples.data(), samples.data(), windowLength - 1);
    EXPECT_EQ (analyzer.processPendingWindows(), 0);

    fifo.processBlock (samples.data(), samples.data(), 1);
    EXPECT_EQ (analyzer.processPendingWindows(), 1);
    EXPECT_EQ (fifo.getNumReady(), windowLength - hop);

    // Null channels and empty blocks are ignored.
    fifo.processBlock (nullptr, samples.data(), 10);
    fifo.processBlock (samples.data(), samples.data(), 0);
    EXPECT_EQ (fifo.getNumReady(), windowLength - hop);

    // Preparing empties the ring.
    analyzer.prepareToPlay (48000.0);
    EXPECT_EQ (fifo.getNumReady(), 0);
}

} // namespace
} // namespace QRVFrequencyAnalyzerTest
