#include "engine/dsp/analysis/QRVFrequencyAnalyzer.h"

#include "engine/dsp/analysis/QRVAnalyzerTestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>

namespace QRVFrequencyAnalyzerThreadTest
{
namespace
{

// The analyser with its real thread, fed from a second thread that plays the audio thread. These
// tests also run under ThreadSanitizer (CTest label "tsan").

using namespace QRVAnalyzerTestSignals;

namespace
{
    const juce::Rectangle<int> area { 0, 0, 600, 200 };

    /** Waits (without the message loop: the analyser's thread needs none) until the predicate
        holds or five seconds pass. */
    template <typename Predicate>
    bool waitUntil (Predicate&& predicate)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (! predicate())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    }

    bool hasPath (QRVFrequencyAnalyzer& analyzer)
    {
        const juce::ScopedLock lock (analyzer.getPathLock());
        return ! analyzer.getSpectrumPath().isEmpty();
    }

    bool takeNewPath (QRVFrequencyAnalyzer& analyzer)
    {
        const juce::ScopedLock lock (analyzer.getPathLock());
        const bool ready = analyzer.isNewPathReady();
        analyzer.clearNewPathReady();
        return ready;
    }

    /** Writes samples from another thread, as the audio thread would, and waits for it. */
    void writeFromAudioThread (QRVFrequencyAnalyzer& analyzer, const std::vector<float>& samples, int count)
    {
        std::thread audio ([&] { analyzer.getFIFO().processBlock (samples.data(), samples.data(), count); });
        audio.join();
    }

    /** The effect node's side: feeds blocks of a bin-centred sine while the analyser is active,
        under a lock that the node's preparation also takes, until told to stop. */
    class FakeNode
    {
    public:
        explicit FakeNode (QRVFrequencyAnalyzer& analyzer) : mAnalyzer (analyzer)
        {
            mAudioThread = std::thread ([this] { _run(); });
        }

        ~FakeNode()
        {
            mShouldStop = true;
            mAudioThread.join();
        }

        /** The node reconfigures its analyser with the audio kept out. */
        void prepare (double sampleRate)
        {
            const std::lock_guard<std::mutex> callbackLock (mCallbackLock);
            mAnalyzer.prepareToPlay (sampleRate);
            mSamplePosition = 0;
        }

        int getBlocksFed() const { return mBlocksFed.load(); }

    private:
        void _run()
        {
            constexpr int blockSize = 512;
            while (! mShouldStop)
            {
                {
                    const std::lock_guard<std::mutex> callbackLock (mCallbackLock);
                    // Faster than real time, so the writer waits while a block would not fit
                    // (a dropped block would break the tone).
                    auto& fifo = mAnalyzer.getFIFO();
                    if (mAnalyzer.isActive() && fifo.getCapacity() - 1 - fifo.getNumReady() >= blockSize)
                    {
                        const auto block = binCentredSine (20, mAnalyzer.getFFTSize(), 0.5, mSamplePosition, blockSize);
                        fifo.processBlock (block.data(), block.data(), blockSize);
                        mSamplePosition += blockSize;
                        ++mBlocksFed;
                    }
                }
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        }

        QRVFrequencyAnalyzer& mAnalyzer;
        std::mutex mCallbackLock;
        long mSamplePosition = 0;
        std::atomic<int> mBlocksFed { 0 };
        std::atomic<bool> mShouldStop { false };
        std::thread mAudioThread;
    };
}

//==============================================================================
// Two views: the thread runs while at least one wishes it; a false wish from a view never seen
// before only records it.
TEST (QRVFrequencyAnalyzerThreads, RunOnlyWhileSomeViewAsks)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    juce::Component first, second;

    analyzer.setProcessActive (&second, area, false);
    EXPECT_FALSE (analyzer.isActive());
    EXPECT_FALSE (analyzer.isThreadRunning());

    analyzer.setProcessActive (&first, area, true);
    EXPECT_TRUE (analyzer.isActive());
    EXPECT_TRUE (analyzer.isThreadRunning());

    analyzer.setProcessActive (&second, area, true);
    analyzer.setProcessActive (&first, area, false);
    EXPECT_TRUE (analyzer.isActive());
    EXPECT_TRUE (analyzer.isThreadRunning());

    analyzer.setProcessActive (&second, area, false);
    EXPECT_FALSE (analyzer.isActive());
    EXPECT_FALSE (analyzer.isThreadRunning());

    // A later wish starts a new run; null views are ignored.
    analyzer.setProcessActive (nullptr, area, true);
    EXPECT_FALSE (analyzer.isActive());
    analyzer.setProcessActive (&first, area, true);
    EXPECT_TRUE (analyzer.isThreadRunning());
}

// The thread sleeps with one sample short of a window; the write that completes it wakes the
// thread, which publishes; a stop empties the published path.
TEST (QRVFrequencyAnalyzerThreads, TheWriteThatCompletesAWindowWakesTheThread)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    juce::Component view;
    analyzer.setProcessActive (&view, area, true);
    ASSERT_TRUE (analyzer.isThreadRunning());

    const int windowLength = analyzer.getWindowLength();
    const auto sine = binCentredSine (30, analyzer.getFFTSize(), 0.5, 0, windowLength);

    writeFromAudioThread (analyzer, sine, windowLength - 1);
    std::this_thread::sleep_for (std::chrono::milliseconds (100));
    EXPECT_FALSE (takeNewPath (analyzer));
    EXPECT_EQ (analyzer.getFIFO().getNumReady(), windowLength - 1);

    std::thread audio ([&] { analyzer.getFIFO().processBlock (sine.data() + windowLength - 1, sine.data(), 1); });
    audio.join();
    EXPECT_TRUE (waitUntil ([&] { return takeNewPath (analyzer); }));
    EXPECT_TRUE (hasPath (analyzer));
    EXPECT_EQ (analyzer.getFIFO().getNumReady(), windowLength - analyzer.getFIFO().getHopSize());

    analyzer.setProcessActive (&view, area, false);
    EXPECT_FALSE (hasPath (analyzer));
}

// The writer keeps the ring just one window full, in small blocks, so that the reader keeps
// reading samples that were published a moment before; every window still shows the tone at
// its level.
TEST (QRVFrequencyAnalyzerThreads, ReaderKeepsUpWithTheWriterAtTheWindowEdge)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    analyzer.setDbRange (-96.0f, 6.0f);
    analyzer.prepareToPlay (48000.0);
    analyzer.setHzRange (10.0f, 22000.0f, 3.0f);
    juce::Component view;
    analyzer.setProcessActive (&view, area, true);

    auto& fifo = analyzer.getFIFO();
    const int windowLength = fifo.getWindowLength();
    constexpr int blockSize = 16;
    const long total = 300L * fifo.getHopSize();
    const auto sine = binCentredSine (20, analyzer.getFFTSize(), 0.5, 0, (int) total);

    std::thread audio ([&]
    {
        for (long position = 0; position + blockSize <= total;)
        {
            if (fifo.getNumReady() < windowLength + blockSize)
            {
                fifo.processBlock (sine.data() + position, sine.data() + position, blockSize);
                position += blockSize;
            }
            else
            {
                std::this_thread::yield();
            }
        }
    });
    audio.join();

    ASSERT_TRUE (waitUntil ([&] { return fifo.getNumReady() < windowLength; }));
    const int point = pointStartingAtBin (analyzer.getBinsPerPoint(), 20);
    ASSERT_GE (point, 0);
    juce::Rectangle<float> bounds;
    {
        const juce::ScopedLock lock (analyzer.getPathLock());
        bounds = analyzer.getBounds();
    }
    EXPECT_NEAR (levelOfY (analyzer.getPointYs()[(size_t) point], bounds, -96.0f, 6.0f), 20.0 * std::log10 (0.25), 0.01);
}

// A start empties the FIFO: what was written while stopped is not analysed.
TEST (QRVFrequencyAnalyzerThreads, AStartForgetsWhatWasWrittenBefore)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    const int windowLength = analyzer.getWindowLength();
    const std::vector<float> samples ((size_t) (2 * windowLength), 0.5f);
    writeFromAudioThread (analyzer, samples, 2 * windowLength);

    juce::Component view;
    analyzer.setProcessActive (&view, area, true);
    EXPECT_EQ (analyzer.getFIFO().getNumReady(), 0);
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_FALSE (takeNewPath (analyzer));
}

// A view destroyed while it asks stops asking at once, and a new view at the same address is a
// new requester, not the old one.
TEST (QRVFrequencyAnalyzerThreads, AViewDestroyedWhileAskingStopsAsking)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    juce::Component other;
    analyzer.setProcessActive (&other, area, false);

    alignas (juce::Component) unsigned char storage[sizeof (juce::Component)];
    auto* view = new (storage) juce::Component();
    analyzer.setProcessActive (view, area, true);
    ASSERT_TRUE (analyzer.isThreadRunning());

    view->~Component();
    EXPECT_FALSE (analyzer.isActive());
    EXPECT_FALSE (analyzer.isThreadRunning());

    auto* successor = new (storage) juce::Component();
    ASSERT_EQ ((void*) successor, (void*) storage);
    analyzer.setProcessActive (successor, area, false);
    EXPECT_FALSE (analyzer.isActive()) << "the old view's wish is not inherited";

    analyzer.setProcessActive (successor, area, true);
    EXPECT_TRUE (analyzer.isActive());
    successor->~Component();
    EXPECT_FALSE (analyzer.isThreadRunning());
}

// Views may outlive the analyser, whether it goes on the message thread or on another one.
TEST (QRVFrequencyAnalyzerThreads, ViewsOutliveTheAnalyser)
{
    auto first = std::make_unique<juce::Component>();
    auto second = std::make_unique<juce::Component>();

    {
        QRVFrequencyAnalyzer analyzer (nullptr);
        analyzer.setProcessActive (first.get(), area, true);
    }

    auto analyzer = std::make_unique<QRVFrequencyAnalyzer> (nullptr);
    analyzer->setProcessActive (second.get(), area, true);
    analyzer->setProcessActive (first.get(), area, false);
    std::thread owner ([&] { analyzer.reset(); });
    owner.join();

    first.reset();
    second.reset();
    SUCCEED();
}

// The full hand-over: an audio thread feeds blocks while the view starts and stops the analyser,
// resizes its area and paints, and the node reconfigures it for other rates while it runs. In
// the end the published spectrum shows the tone at its level.
TEST (QRVFrequencyAnalyzerThreads, HandOverWhileStartingStoppingAndReconfiguring)
{
    QRVFrequencyAnalyzer analyzer (nullptr);
    analyzer.setDbRange (-96.0f, 6.0f);
    analyzer.prepareToPlay (44100.0);
    analyzer.setHzRange (10.0f, 22000.0f, 3.0f);

    FakeNode node (analyzer);
    juce::Component view;

    for (int round = 0; round < 12; ++round)
    {
        analyzer.setProcessActive (&view, { 0, 0, 500 + 25 * (round % 3), 200 }, true);

        const int fedBefore = node.getBlocksFed();
        ASSERT_TRUE (waitUntil ([&] { return node.getBlocksFed() > fedBefore + 20; }));

        {
            // The painter's read.
            const juce::ScopedLock lock (analyzer.getPathLock());
            (void) analyzer.getSpectrumPath().getBounds();
            (void) analyzer.getBounds().getBottom();
            analyzer.clearNewPathReady();
        }

        if (round % 4 == 1)
            node.prepare (round % 8 == 1 ? 96000.0 : 44100.0);

        if (round % 3 == 2)
            analyzer.setProcessActive (&view, area, false);
    }

    node.prepare (48000.0);
    analyzer.setProcessActive (&view, area, true);
    ASSERT_TRUE (waitUntil ([&] { return analyzer.isThreadRunning() && takeNewPath (analyzer); }));

    // Enough windows for the hold to settle on the tone (bin 20, amplitude 0.5: -12.04 dB).
    const int fedBefore = node.getBlocksFed();
    ASSERT_TRUE (waitUntil ([&] { return node.getBlocksFed() > fedBefore + 60; }));

    const int point = pointStartingAtBin (analyzer.getBinsPerPoint(), 20);
    ASSERT_GE (point, 0);
    const float y = analyzer.getPointYs()[(size_t) point];
    juce::Rectangle<float> bounds;
    {
        const juce::ScopedLock lock (analyzer.getPathLock());
        bounds = analyzer.getBounds();
        EXPECT_FALSE (analyzer.getSpectrumPath().isEmpty());
    }
    EXPECT_NEAR (levelOfY (y, bounds, -96.0f, 6.0f), 20.0 * std::log10 (0.25), 0.05);

    analyzer.setProcessActive (&view, area, false);
    EXPECT_FALSE (analyzer.isThreadRunning());
}

} // namespace
} // namespace QRVFrequencyAnalyzerThreadTest
