#include "processor/TiravoAudioProcessor.h"

#include "support/QRVTestEnvironment.h"

#include "support/QRVOnePeakState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace QRVProcessorRestoreTest
{
namespace
{

// A restore from a host thread holds before the host's next block: the message thread is kept
// busy for longer than a host would wait, and the blocks right after setStateInformation returns,
// offline and in real time, already carry the restored filter (+9 dB at 1 kHz).

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr double filterFrequency = 1000.0;
    constexpr double filterGainDb = 9.0;
    constexpr float inputAmplitude = 0.25f;
    /** How long the message thread stays busy while the host restores. */
    constexpr int busyMilliseconds = 2500;

    /** The processor's state with one peak path at 1 kHz, +9 dB, and a session padded to a few
        megabytes, as a project with much session data stores it. */
    juce::MemoryBlock largeStateWithPeakPath (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());

        qrvPutOnePeakInState (*document, filterFrequency, filterGainDb);

        document->getChildByName ("SessionInfo")->setAttribute ("NOTES", juce::String::repeatedString ("0123456789abcdef", 1 << 17));

        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        return chunk;
    }

    /** A 1 kHz sine that goes on from block to block. */
    struct SineSource
    {
        void fill (juce::AudioBuffer<float>& buffer)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i, ++mPosition)
            {
                const auto x = inputAmplitude * (float) std::sin (2.0 * pi * filterFrequency * (double) mPosition / sampleRate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
        }

        juce::int64 mPosition = 0;
    };

    /** Offline: renders blocks of the sine back to back and returns the left channel. */
    std::vector<float> renderOffline (juce::AudioProcessor& processor, SineSource& source, int numBlocks, int blockSize)
    {
        std::vector<float> output;
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < numBlocks; ++block)
        {
            source.fill (buffer);
            processor.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return output;
    }

    /** The gain in dB of the 1 kHz sine in the signal from `from` on, by a least-squares fit. */
    double gainDbFrom (const std::vector<float>& signal, size_t from)
    {
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
        for (size_t n = from; n < signal.size(); ++n)
        {
            const double s = std::sin (2.0 * pi * filterFrequency * (double) n / sampleRate);
            const double c = std::cos (2.0 * pi * filterFrequency * (double) n / sampleRate);
            ss += s * s; cc += c * c; sc += s * c;
            ys += signal[n] * s; yc += signal[n] * c;
        }
        const double det = ss * cc - sc * sc;
        return 20.0 * std::log10 (std::hypot ((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det) / inputAmplitude);
    }

    /** Keeps the message thread busy, as a host's heavy redraw or a slow editor would, for longer
        than a host thread ever waited for it. */
    void keepMessageThreadBusy()
    {
        juce::MessageManager::callAsync ([] { std::this_thread::sleep_for (std::chrono::milliseconds (busyMilliseconds)); });
    }

    /** A host's real-time audio thread: blocks of 64 samples of the sine under the callback lock,
        silence while the processor is suspended; notes each block's peak once asked to. */
    class RealtimeAudioThread
    {
    public:
        explicit RealtimeAudioThread (juce::AudioProcessor& processor) : mProcessor (processor)
        {
            mThread = std::thread ([this] { _run(); });
        }

        ~RealtimeAudioThread()
        {
            mStop = true;
            mThread.join();
        }

        void record (int numBlocks)
        {
            const std::lock_guard<std::mutex> lock (mLock);
            mPeaks.clear();
            mBlocksToRecord = numBlocks;
        }

        bool isDone() const
        {
            const std::lock_guard<std::mutex> lock (mLock);
            return mBlocksToRecord == 0;
        }

        std::vector<float> getPeaks() const
        {
            const std::lock_guard<std::mutex> lock (mLock);
            return mPeaks;
        }

        static constexpr int blockSize = 64;
        std::atomic<int> mBlocks { 0 };

    private:
        void _run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            SineSource source;

            while (! mStop)
            {
                float peak = 0.0f;
                {
                    const juce::ScopedLock lock (mProcessor.getCallbackLock());
                    source.fill (buffer);
                    if (mProcessor.isSuspended())
                        buffer.clear();
                    else
                        mProcessor.processBlock (buffer, midi);
                    peak = buffer.getMagnitude (0, 0, blockSize);
                }

                {
                    const std::lock_guard<std::mutex> lock (mLock);
                    if (mBlocksToRecord > 0)
                    {
                        mPeaks.push_back (peak);
                        --mBlocksToRecord;
                    }
                }

                ++mBlocks;
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        }

        juce::AudioProcessor& mProcessor;
        std::atomic<bool> mStop { false };
        mutable std::mutex mLock;
        std::vector<float> mPeaks;
        int mBlocksToRecord = 0;
        std::thread mThread;
    };

    class ProcessorRestore : public ::testing::Test
    {
    protected:
        QRVTemporaryDataHome mDataHome;
    };
}

//==============================================================================
TEST_F (ProcessorRestore, AnOfflineRenderRightAfterALargeRestoreHasTheRestoredFiltersFromItsFirstBlock)
{
    constexpr int blockSize = 512;
    constexpr int preRollBlocks = 8, renderBlocks = 64;

    // Two instances render the same pre-roll; the reference is restored on the message thread,
    // the other from a host thread while the message thread is busy. The host renders at once.
    TiravoAudioProcessor reference, hosted;
    for (auto* processor : { &reference, &hosted })
    {
        processor->setNonRealtime (true);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    const auto chunk = largeStateWithPeakPath (hosted);
    ASSERT_GT (chunk.getSize(), (size_t) 2000000);

    SineSource referenceSource, hostedSource;
    const auto referencePreRoll = renderOffline (reference, referenceSource, preRollBlocks, blockSize);
    const auto hostedPreRoll = renderOffline (hosted, hostedSource, preRollBlocks, blockSize);
    ASSERT_EQ (referencePreRoll, hostedPreRoll);

    reference.setStateInformation (chunk.getData(), (int) chunk.getSize());
    const auto expected = renderOffline (reference, referenceSource, renderBlocks, blockSize);

    keepMessageThreadBusy();
    std::vector<float> rendered;
    std::atomic<bool> finished { false };
    std::thread host ([&]
    {
        hosted.setStateInformation (chunk.getData(), (int) chunk.getSize());
        rendered = renderOffline (hosted, hostedSource, renderBlocks, blockSize);
        finished = true;
    });

    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return finished.load(); }, 20000));
    host.join();

    // Not a frame of the old state: the first block is the reference's, sample for sample.
    ASSERT_EQ (rendered.size(), expected.size());
    EXPECT_TRUE (std::equal (rendered.begin(), rendered.begin() + blockSize, expected.begin()));
    EXPECT_EQ (rendered, expected);

    // The filter is there: +9 dB at its own frequency, from the first block on (only the latency's
    // first samples are left out of the fit), against the 0 dB the old state gives.
    EXPECT_NEAR (gainDbFrom (rendered, 256), filterGainDb, 0.2);
    EXPECT_NEAR (gainDbFrom (hostedPreRoll, 256), 0.0, 0.2);
}

TEST_F (ProcessorRestore, InRealTimeTheBlocksAfterALargeRestoreFromAHostThreadOnlyFadeInTheRestoredFilters)
{
    TiravoAudioProcessor processor;
    processor.prepareToPlay (sampleRate, RealtimeAudioThread::blockSize);
    const auto chunk = largeStateWithPeakPath (processor);

    RealtimeAudioThread audio (processor);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 50; }));

    // The host's thread restores while the message thread is busy, and listens from the moment
    // setStateInformation returns.
    constexpr int recordedBlocks = 400;
    keepMessageThreadBusy();
    std::atomic<bool> returned { false };
    std::thread host ([&]
    {
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        audio.record (recordedBlocks);
        returned = true;
    });

    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return returned.load() && audio.isDone(); }, 20000));
    host.join();
    const auto peaks = audio.getPeaks();
    ASSERT_EQ ((int) peaks.size(), recordedBlocks);

    // After the fade-in (its delay, the latency, and 40 ms) every block has the filter's level:
    // the sine at +9 dB, against 0.25 for the old state.
    const float restoredPeak = inputAmplitude * (float) std::pow (10.0, filterGainDb / 20.0);
    const int settledBlock = 4096 / RealtimeAudioThread::blockSize;
    for (int block = settledBlock; block < recordedBlocks; ++block)
        ASSERT_NEAR (peaks[(size_t) block], restoredPeak, 0.03f * restoredPeak) << "block " << block;

    // Before that the output only rises (silence, then the ramp), never above the restored level:
    // the old state neither plays on at full level nor fades out after the return.
    for (int block = 1; block < settledBlock; ++block)
    {
        EXPECT_GE (peaks[(size_t) block], 0.98f * peaks[(size_t) block - 1]) << "block " << block;
        EXPECT_LE (peaks[(size_t) block], 1.03f * restoredPeak) << "block " << block;
    }
}
} // namespace
} // namespace QRVProcessorRestoreTest
