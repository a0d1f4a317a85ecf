#include "processor/TiravoAudioProcessor.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/presets/QRVPresetActions.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/settings/QRVProcessorSettings.h"
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/QRVProcessorOversampling.h"

#include "support/QRVAllocationCounter.h"
#include "support/QRVImpulseLatency.h"
#include "support/QRVDeadlockGuard.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace QRVProcessorBaseTest
{
namespace
{

// The processor's audio frame driven directly: bus mapping, block sizes, the output clamp, the
// play head, the fade bracket with a real audio thread, bypass and changes of the processing
// settings.

namespace
{
    constexpr double sampleRate = 44100.0;
    constexpr int blockSize = 256;

    /** A host's play head whose position the test sets. */
    class TestPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override { return mPosition; }
        PositionInfo mPosition;
    };

    class ProcessorFrame : public ::testing::Test
    {
    protected:
        void prepare (double rate = sampleRate, int maximumBlock = blockSize)
        {
            mProcessor.prepareToPlay (rate, maximumBlock);
        }

        /** Runs the signal (left) and its negation (right) through in blocks; returns both outputs. */
        std::pair<std::vector<float>, std::vector<float>> run (const std::vector<float>& signal, int block = blockSize)
        {
            std::vector<float> left (signal), right (signal.size());
            for (size_t i = 0; i < signal.size(); ++i)
                right[i] = -signal[i];

            juce::MidiBuffer midi;
            for (size_t start = 0; start < signal.size(); start += (size_t) block)
            {
                const int n = (int) std::min ((size_t) block, signal.size() - start);
                float* channels[2] { left.data() + start, right.data() + start };
                juce::AudioBuffer<float> buffer (channels, 2, n);
                mProcessor.processBlock (buffer, midi);
            }
            return { left, right };
        }

        static std::vector<float> sine (int numSamples, double frequency = 440.0, float amplitude = 0.5f)
        {
            std::vector<float> signal ((size_t) numSamples);
            for (int n = 0; n < numSamples; ++n)
                signal[(size_t) n] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * n / sampleRate);
            return signal;
        }

        QRVAudioGraphManagerInterface& graph() { return *mProcessor.getAudioGraphManagerInterface(); }
        QRVProcessorNodeBase& effectNode() { return *dynamic_cast<QRVProcessorNodeBase*> (graph().getNodeProcessor (3)); }

        /** The suspended flag belongs to the callback lock while an audio thread runs. */
        bool isSuspended()
        {
            const juce::ScopedLock lock (mProcessor.getCallbackLock());
            return mProcessor.isSuspended();
        }

        QRVTemporaryDataHome mDataHome;
        TiravoAudioProcessor mProcessor;
    };
}

//==============================================================================
TEST (QRVProcessorGraphBlockSize, FollowsTheTableScaledAboveTheBaseRate)
{
    struct Case { int index; double rate; int oversampledBlock; int expected; };
    const Case cases[] {
        { 5, 192000.0, 2048, 1114 },   // 48 kHz, two stages, 512 host samples
        { 5, 96000.0, 1024, 557 },
        { 5, 44100.0, 512, 256 },
        { 0, 44100.0, 512, 8 },
        { 3, 22050.0, 512, 64 },       // below the base rate the table value stands unscaled
        { 7, 44100.0, 512, 256 },      // outside the table: the largest block
        { -1, 44100.0, 512, 256 },
        { 5, 44100.0, 100, 100 },      // never above the oversampled block
    };

    for (const auto& c : cases)
        EXPECT_EQ (QRVProcessorBase::getGraphBlockSize (c.index, c.rate, c.oversampledBlock), c.expected)
            << c.index << " at " << c.rate;
}

TEST_F (ProcessorFrame, BuildsTheFiveNodesWiredInStereoWithTheEightParameters)
{
    for (int id = 1; id <= 5; ++id)
        EXPECT_EQ (graph().getNodeProcessor (id) != nullptr, id == 3) << id;

    for (const auto& [source, destination] : { std::pair { 1, 3 }, std::pair { 3, 4 } })
        for (int channel = 0; channel < 2; ++channel)
            EXPECT_TRUE (graph().connectionExists (source, channel, destination, channel)) << source << " " << channel;
    EXPECT_FALSE (graph().sourceHasConnectionToDestination (2, 3));
    EXPECT_FALSE (graph().sourceHasConnectionToDestination (3, 5));

    ASSERT_EQ (mProcessor.getParameters().size(), 8);
    auto& handler = effectNode().getParameterHandler();
    for (int index = 0; index < 8; ++index)
        EXPECT_EQ ((void*) handler.getParameter (index), (void*) mProcessor.getParameters()[index]) << index;
}

TEST_F (ProcessorFrame, AMonoInputFeedsBothChannelsAndSurplusOutputsStartSilent)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (mProcessor.setBusesLayout (layout));
    prepare();

    const auto input = sine (8192);
    std::vector<float> left (input), right (input.size(), 123.0f);   // garbage in the surplus output
    juce::MidiBuffer midi;
    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        float* channels[2] { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, blockSize);
        mProcessor.processBlock (buffer, midi);
    }

    const int latency = mProcessor.getLatencySamples();
    ASSERT_GT (latency, 0);
    for (size_t n = 4096; n < input.size(); ++n)
    {
        ASSERT_NEAR (left[n], input[n - (size_t) latency], 0.01f) << n;
        ASSERT_EQ (right[n], left[n]) << n;
    }
}

TEST_F (ProcessorFrame, BlocksLongerThanAnnouncedAreRunInPieces)
{
    prepare (sampleRate, 64);
    const auto input = sine (8192);
    const auto [left, right] = run (input, 1000);

    const int latency = mProcessor.getLatencySamples();
    for (size_t n = 4096; n < input.size(); ++n)
        ASSERT_NEAR (left[n], input[n - (size_t) latency], 0.01f) << n;
}

TEST_F (ProcessorFrame, TheOutputClampActsWheneverItIsOnAlsoWithoutOversampling)
{
    prepare();
    ASSERT_EQ (mProcessor.getOversampling().getFactor(), 1);

    const auto loud = sine (4096, 440.0, 2.0f);
    auto [unclamped, unused] = run (loud);
    EXPECT_GT (*std::max_element (unclamped.begin(), unclamped.end()), 1.5f);

    mProcessor.setIsLimiterOn (true);
    auto [clamped, clampedRight] = run (loud);
    EXPECT_LE (*std::max_element (clamped.begin(), clamped.end()), 0.999f);
    EXPECT_GE (*std::min_element (clampedRight.begin(), clampedRight.end()), -0.999f);
}

TEST_F (ProcessorFrame, MeasuresTheLoadOnlyWhileProfiling)
{
    prepare();
    run (sine (4096));
    EXPECT_EQ (mProcessor.getCurrentCPUUsage(), 0.0f);

    mProcessor.setCPUProfilingActive (true);
    run (sine (8192));
    const float load = mProcessor.getCurrentCPUUsage();
    EXPECT_GT (load, 0.0f);
    EXPECT_LE (load, 1.0f);

    mProcessor.setCPUProfilingActive (false);
    EXPECT_EQ (mProcessor.getCurrentCPUUsage(), 0.0f);
}

TEST_F (ProcessorFrame, FollowsTheHostTempoAndFlagsAJumpOfThePlayingTimeline)
{
    TestPlayHead playHead;
    mProcessor.setPlayHead (&playHead);
    prepare();

    auto block = [this, &playHead] (juce::int64 start, bool playing)
    {
        playHead.mPosition.setIsPlaying (playing);
        playHead.mPosition.setTimeInSamples (start);
        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        juce::MidiBuffer midi;
        mProcessor.processBlock (buffer, midi);
        return mProcessor.didTimelineJustSkip();
    };

    EXPECT_EQ (mProcessor.getLastBPM(), 120.0f);
    playHead.mPosition.setBpm (93.5);

    EXPECT_TRUE (block (872, true));     // the first playing block starts away from 0
    EXPECT_FALSE (block (1000, true));   // within one block of where the last one ended
    EXPECT_FALSE (block (1100, true));
    EXPECT_TRUE (block (2000, true));
    EXPECT_FALSE (block (2128, true));
    EXPECT_FALSE (block (50000, false)); // a stopped transport never jumps
    EXPECT_EQ (mProcessor.getLastBPM(), 93.5f);

    mProcessor.setPlayHead (nullptr);
}

TEST_F (ProcessorFrame, BypassDelaysTheMonoInputOnBothOutputsStartingFromSilence)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (mProcessor.setBusesLayout (layout));
    prepare();
    run (sine (2048));

    const int latency = mProcessor.getLatencySamples();
    ASSERT_GT (latency, 0);
    const auto input = sine (2048, 1000.0);
    std::vector<float> left (input), right (input.size(), 7.0f);
    juce::MidiBuffer midi;
    for (size_t start = 0; start < input.size(); start += blockSize)
    {
        float* channels[2] { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, blockSize);
        mProcessor.processBlockBypassed (buffer, midi);
    }

    for (size_t n = 0; n < input.size(); ++n)
    {
        const float expected = n < (size_t) latency ? 0.0f : input[n - (size_t) latency];
        ASSERT_EQ (left[n], expected) << n;
        ASSERT_EQ (right[n], expected) << n;
    }
}

TEST_F (ProcessorFrame, BlocksAllocateNothingWhileTheSettingsChangeAndThePreparationFollowsOnTheMessageThread)
{
    if (! QRVAllocationCounter::isCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    prepare();
    run (sine (4096));
    const int latencyBefore = mProcessor.getLatencySamples();

    // A preset asks for two-times oversampling and a smaller graph block.
    juce::ValueTree settings ("Global_Properties");
    settings.setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, 1, nullptr);
    settings.setProperty (QRVProcessorSettings::INTERNAL_BLOCK_SIZE, 2, nullptr);
    mProcessor.getPresetManagerInterface()->getPresetActions()->_setPresetSection (PresetSection::GlobalProperties, settings, false);

    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer midi;
        const QRVAllocationCounter::Scope allocations;
        for (int i = 0; i < 8; ++i)
            mProcessor.processBlock (buffer, midi);
        EXPECT_EQ (allocations.getCount(), 0);
    }

    ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mProcessor.getOversampling().getFactor() == 2; }));
    EXPECT_TRUE (mProcessor.isPreparedForCurrentSettings());
    EXPECT_NE (mProcessor.getLatencySamples(), latencyBefore);

    // And the audio comes back, delayed by the new latency.
    const auto input = sine (16384);
    const auto [left, right] = run (input);
    const int latency = mProcessor.getLatencySamples();
    for (size_t n = 12000; n < input.size(); ++n)
        ASSERT_NEAR (left[n], input[n - (size_t) latency], 0.02f) << n;
}

//==============================================================================
namespace
{
    using AudioThread = QRVTestAudioThread;

    double millisecondsOf (const std::function<void()>& action)
    {
        const auto start = std::chrono::steady_clock::now();
        action();
        return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
    }
}

TEST_F (ProcessorFrame, BeforeAnyBlockTheFadeOutWaitReturnsAtOnceAndTheFadeInStartsFromSilence)
{
    prepare();
    EXPECT_LT (millisecondsOf ([this] { mProcessor.waitForFadeout(); }), 50.0);
    mProcessor.fadeIn();

    const auto [left, right] = run (sine (4096, 441.0));
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (mProcessor.getFadeOutStage().getFadeLengthSamples(), 1764);
    // Rising over the fade: well below the input's level a quarter of the way in.
    EXPECT_LT (std::abs (left[200]), 0.2f);
}

TEST_F (ProcessorFrame, TheFadeOutWaitEndsWhenTheAudioThreadHasFadedOutWithoutHoldingTheCallbackLock)
{
    prepare (sampleRate, 64);
    AudioThread audio (mProcessor);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 10; }));

    const int blocksBefore = audio.mBlocks;
    const double waited = millisecondsOf ([this] { mProcessor.waitForFadeout(); });

    // 1764 samples of fade end in the 28th block of 64: the audio thread ran while the wait went on.
    EXPECT_GE (audio.mBlocks - blocksBefore, 27);
    EXPECT_LT (waited, (double) QRVProcessorBase::fadeOutWaitMilliseconds);
    EXPECT_TRUE (isSuspended());

    mProcessor.fadeIn();
    EXPECT_FALSE (isSuspended());
}

TEST_F (ProcessorFrame, AFadeCompletedEarlierNeverEndsALaterWaitAndATimeoutIsLogged)
{
    prepare (sampleRate, 64);
    {
        AudioThread audio (mProcessor);
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 10; }));

        // A bracket begun off the message thread does not wait: its completion is left behind.
        std::thread ([this] { mProcessor.waitForFadeout(); }).join();
        ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return isSuspended(); }));
        mProcessor.fadeIn();
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 100; }));
    }

    // The host bypasses now: blocks run, but the new fade cannot complete, and the old completion
    // must not count.
    AudioThread bypassed (mProcessor, true);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&bypassed] { return bypassed.mBlocks > 10; }));

    // A wait also ends when the host looks stopped (no block for the idle limit); a loaded machine
    // can hold the test's audio thread up that long, so only a wait with blocks running throughout
    // counts.
    const double idleLimit = QRVProcessorBase::blockGapMilliseconds + 3000.0 * 64 / sampleRate;
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        bypassed.resetLongestGap();
        const QRVTestLogCapture log;
        const double waited = millisecondsOf ([this] { mProcessor.waitForFadeout(); });
        const int timeouts = log.countLinesContaining ("did not fade out");
        mProcessor.fadeIn();

        // A stall still under way when the wait ended shows at the thread's next block.
        const int blocksAfterWait = bypassed.mBlocks.load();
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return bypassed.mBlocks.load() > blocksAfterWait + 1; }));
        if (bypassed.getLongestGapMilliseconds() >= idleLimit)
            continue;

        EXPECT_GE (waited, 0.9 * QRVProcessorBase::fadeOutWaitMilliseconds);
        EXPECT_EQ (timeouts, 1);
        return;
    }
    GTEST_SKIP() << "the audio thread never ran without a stall through a whole wait";
}

TEST_F (ProcessorFrame, AHostThatRunsItsBlocksOnTheMessageThreadIsNeverWaitedFor)
{
    // Some hosts (a validator, an offline renderer) process on the thread that restores: no block
    // can run while that thread waits.
    prepare (sampleRate, 64);
    run (sine (1024), 64);

    const QRVTestLogCapture log;
    mProcessor.waitForFadeout();
    EXPECT_EQ (log.countLinesContaining ("did not fade out"), 0);
    mProcessor.fadeIn();
}

TEST_F (ProcessorFrame, WithNoBlockRunningTheFadeOutWaitGoesOnAtOnceAndTheAudioFadesInWhenItResumes)
{
    prepare (sampleRate, 64);
    {
        AudioThread audio (mProcessor);
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 10; }));
    }

    // The audio stopped (transport idle, device closed): a state change has nothing to fade, and
    // neither waits nor logs a fade that did not happen.
    qrvRunMessageLoopFor (100);
    const QRVTestLogCapture log;
    mProcessor.waitForFadeout();
    EXPECT_EQ (log.countLinesContaining ("did not fade out"), 0);
    mProcessor.fadeIn();
    EXPECT_FALSE (isSuspended());

    // When blocks come again they fade in from silence.
    const auto [left, right] = run (sine (512, 441.0), 64);
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_GT (std::abs (left[125]), 0.0f);
    EXPECT_LT (std::abs (left[125]), 0.05f);
}

//==============================================================================
namespace
{
    /** A host's audio thread that keeps what it heard: blocks of a constant 0.5 under the callback
        lock, silence while processing is suspended (as the wrappers do), the peak of each block
        recorded once recording is on. Paced like a real-time host, or as fast as it goes offline. */
    class RecordingAudioThread
    {
    public:
        RecordingAudioThread (juce::AudioProcessor& processor, int blockSize, int pauseMicroseconds)
            : mProcessor (processor), mBlockSize (blockSize), mPause (pauseMicroseconds)
        {
            mThread = std::thread ([this] { _run(); });
        }

        ~RecordingAudioThread() { stop(); }

        void stop()
        {
            mStop = true;
            if (mThread.joinable())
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

        /** Recorded blocks whose peak stays below the level. */
        int countQuieterThan (float level) const
        {
            const std::lock_guard<std::mutex> lock (mLock);
            return (int) std::count_if (mPeaks.begin(), mPeaks.end(), [level] (float peak) { return peak < level; });
        }

        std::atomic<int> mBlocks { 0 };

    private:
        void _run()
        {
            // Paced like a real-time host, it runs at real-time priority as a host's audio thread
            // does; an offline render runs flat out at the priority it has.
            if (mPause > 0)
                qrvRunThisThreadAtRealtimePriority();

            juce::AudioBuffer<float> buffer (2, mBlockSize);
            juce::MidiBuffer midi;

            while (! mStop)
            {
                float peak = 0.0f;
                {
                    const juce::ScopedLock lock (mProcessor.getCallbackLock());
                    for (int channel = 0; channel < 2; ++channel)
                        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, mBlockSize);

                    if (mProcessor.isSuspended())
                        buffer.clear();
                    else
                        mProcessor.processBlock (buffer, midi);

                    peak = buffer.getMagnitude (0, mBlockSize);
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
                if (mPause > 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (mPause));
            }
        }

        juce::AudioProcessor& mProcessor;
        const int mBlockSize, mPause;
        std::atomic<bool> mStop { false };
        mutable std::mutex mLock;
        std::vector<float> mPeaks;
        int mBlocksToRecord = 0;
        std::thread mThread;
    };

    juce::MemoryBlock stateWithOversampling (juce::AudioProcessor& processor, int stages)
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        document->getChildByName ("App_State")->getChildByName ("Global_Properties")->setAttribute ("OversamplingFactor", stages);
        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        return chunk;
    }
}

TEST_F (ProcessorFrame, ARestoreThatChangesTheOversamplingInRealTimeFadesBackInPreparedAndThenNeverFallsSilent)
{
    prepare (sampleRate, 64);
    RecordingAudioThread audio (mProcessor, 64, 300);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 20; }));

    // The restore fades out, applies the state, prepares for two-times oversampling while silent,
    // and fades in; from then on the blocks run with the new preparation without another gap.
    const auto chunk = stateWithOversampling (mProcessor, 1);
    mProcessor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (mProcessor.getOversampling().getFactor(), 2);

    audio.record (400);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.isDone(); }));
    audio.stop();

    // The first block or two after the restore lie in the fade-in's delay and its first steps.
    EXPECT_LE (audio.countQuieterThan (0.01f), 2);
    EXPECT_TRUE (mProcessor.isPreparedForCurrentSettings());
}

TEST_F (ProcessorFrame, AnOfflineRenderRightAfterARestoreThatChangesTheOversamplingIsNeverSilenced)
{
    prepare (sampleRate, 512);
    mProcessor.setNonRealtime (true);
    run (sine (4096));

    const auto chunk = stateWithOversampling (mProcessor, 2);
    mProcessor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    // A freewheeling render of two seconds starts at once, while the message thread runs.
    RecordingAudioThread render (mProcessor, 512, 0);
    render.record (172);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&render] { return render.isDone(); }));
    render.stop();

    EXPECT_EQ (mProcessor.getOversampling().getFactor(), 4);
    EXPECT_LE (render.countQuieterThan (0.01f), 1) << "only the fade-in's delay may be silent";
}

//==============================================================================
namespace
{
    /** A host that takes a new latency on as some VST3 hosts do: from within the call that told
        it, it prepares the processor again, on that thread or on another that it waits for. */
    struct RepreparingHost : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
        {
            if (! details.latencyChanged || mInside)
                return;

            latenciesHeard.push_back (processor->getLatencySamples());
            const juce::ScopedValueSetter<bool> inside (mInside, true);
            const auto prepareAgain = [this, processor]
            {
                processor->releaseResources();
                processor->prepareToPlay (rate, blockSize);
            };

            if (onAnotherThread)
                std::thread (prepareAgain).join();
            else
                prepareAgain();

            ++preparations;
        }

        double rate = sampleRate;
        bool onAnotherThread = false;
        std::vector<int> latenciesHeard;
        int preparations = 0;

    private:
        bool mInside = false;
    };
}

// The host hears a new latency with no lock of the processor held, so it can prepare it again from
// within that call, whether the preparation or a changed setting raised it, on the message thread
// or on a host thread, and whether the host prepares on the calling thread or another.
TEST (ProcessorLatencyReportTsan, AHostThatPreparesAgainWhenItHearsANewLatencyDoesSoWithinTheCallAndHoldsTheLatestLatency)
{
    struct Case
    {
        const char* name;
        bool byPreparation, onHostThread, hostPreparesOnAnotherThread;
    };
    const Case cases[] {
        { "a preparation for a new rate on the message thread", true, false, false },
        { "a preparation for a new rate on a host thread", true, true, false },
        { "a preparation for a new rate, prepared again on a thread the host waits for", true, false, true },
        { "a changed oversampling on the message thread", false, false, false },
        { "a changed oversampling, prepared again on a thread the host waits for", false, false, true },
    };

    QRVTemporaryDataHome dataHome;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TiravoAudioProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        const int latencyBefore = processor.getLatencySamples();

        RepreparingHost host;
        host.onAnotherThread = c.hostPreparesOnAnotherThread;
        processor.addListener (&host);
        {
            const QRVDeadlockGuard guard (c.name);
            if (c.byPreparation)
            {
                host.rate = 96000.0;
                const auto prepare = [&processor] { processor.prepareToPlay (96000.0, blockSize); };
                if (c.onHostThread)
                    std::thread (prepare).join();
                else
                    prepare();
            }
            else
            {
                processor.getProcessorSettings()->mSettingsTree.setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, 1, nullptr);
                EXPECT_TRUE (qrvRunMessageLoopUntil ([&processor] { return processor.getOversampling().getFactor() == 2; }));
            }
        }
        processor.removeListener (&host);

        // The latency the host holds is the one the audio comes out with.
        const int measured = qrvMeasureImpulseLatency (processor, blockSize);
        EXPECT_NE (measured, latencyBefore);
        EXPECT_EQ (processor.getLatencySamples(), measured);
        EXPECT_EQ (host.preparations, 1);
        ASSERT_FALSE (host.latenciesHeard.empty());
        EXPECT_EQ (host.latenciesHeard.back(), measured);
    }
}

//==============================================================================
// JUCE's LV2 wrapper reads the latency on its audio thread after every block, outside any lock.
// An instance made for LV2 changes it only from its block, so a change of the oversampling made on
// the message thread meets that read without a race (a ThreadSanitizer build checks it).
TEST (ProcessorLatencyTsan, AnLv2WrapperReadsANewLatencyOnTheAudioThreadWithoutARace)
{
    QRVTemporaryDataHome dataHome;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_LV2);
    TiravoAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_LV2);
    processor.prepareToPlay (44100.0, 64);

    std::atomic<bool> stop { false };
    std::atomic<int> latencySeen { -1 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        while (! stop)
        {
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                buffer.clear();
                if (! processor.isSuspended())
                    processor.processBlock (buffer, midi);
            }
            latencySeen = processor.getLatencySamples();
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });

    // At 44.1 kHz the effect's node oversamples itself; with two stages of the processor's it
    // runs at 176.4 kHz without, and the latency is the processor's stages' alone.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return latencySeen.load() >= 0; }));
    const int latencyBefore = latencySeen.load();
    EXPECT_GT (latencyBefore, 0);

    const auto chunk = stateWithOversampling (processor, 2);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    const bool seen = qrvRunMessageLoopUntil ([&] { return latencySeen.load() != latencyBefore; });
    stop = true;
    audio.join();
    EXPECT_TRUE (seen);
    EXPECT_EQ (latencySeen.load(), (int) std::round (processor.getOversampling().getLatencyInSamples()));
}
//==============================================================================
// A host may prepare the instance on a thread of its own while the message thread rebuilds the
// graph (the effect switched off and on, a state restored): each side takes on the graph's latency
// after its rebuild. Under ThreadSanitizer a latency read while the other side's rebuild writes it
// is a reported race.
TEST (ProcessorLatencyTsan, AHostThatPreparesOnItsOwnThreadWhileTheGraphIsRebuiltTakesOnItsLatencyWithoutARace)
{
    QRVTemporaryDataHome dataHome;
    TiravoAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    const auto plain = stateWithOversampling (processor, 0);
    const auto oversampled = stateWithOversampling (processor, 1);
    auto& graph = *processor.getAudioGraphManagerInterface();
    constexpr int effectNodeID = 3;

    std::atomic<bool> stop { false };
    std::atomic<int> preparations { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! stop; ++i, ++preparations)
            processor.prepareToPlay (i % 2 == 0 ? 44100.0 : 48000.0, blockSize);
    });

    // The message thread's work starts once the host has prepared once, so that the two overlap
    // (a host thread that starts late could otherwise find it all done).
    while (preparations.load() == 0)
        std::this_thread::yield();

    for (int i = 0; i < 200; ++i)
        graph.setNodeBypassed (effectNodeID, i % 2 == 0);

    for (int i = 0; i < 20; ++i)
    {
        const auto& chunk = i % 2 == 0 ? oversampled : plain;
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    }

    stop = true;
    host.join();
    EXPECT_GT (preparations.load(), 0);

    // The last state has no stages of the processor's and the effect on; the latency the host
    // holds is the one the audio comes out with.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&processor] { return processor.isPreparedForCurrentSettings(); }));
    EXPECT_FALSE (graph.getNodeBypassed (effectNodeID));
    EXPECT_EQ (processor.getOversampling().getFactor(), 1);
    EXPECT_EQ (processor.getLatencySamples(), qrvMeasureImpulseLatency (processor, blockSize));
}

//==============================================================================
// A block that finds the effect's node unprepared (as when switching the effect on meets a
// host's rebuild that unprepares it after the check) asks the message thread to prepare it, while
// a host may prepare the instance again on its own thread. The node takes the graph's rate and
// block size as the host's preparation leaves them; under ThreadSanitizer a read of them that the
// host's preparation writes meanwhile is a reported race.
TEST (NodePrepareRequestTsan, ANodePreparedOnRequestWhileAHostPreparesOnItsOwnThreadTakesTheGraphSettingsWithoutARace)
{
    QRVTemporaryDataHome dataHome;
    TiravoAudioProcessor processor;
    processor.prepareToPlay (48000.0, blockSize);
    auto& graph = *processor.getAudioGraphManagerInterface();
    constexpr int effectNodeID = 3;
    auto* node = dynamic_cast<QRVProcessorNodeBase*> (graph.getNodeProcessor (effectNodeID));
    ASSERT_NE (node, nullptr);

    std::atomic<bool> stop { false };
    std::atomic<int> preparations { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        while (! stop)
        {
            {
                const juce::ScopedLock lock (processor.getCallbackLock());
                buffer.clear();
                processor.processBlock (buffer, midi);
            }
            std::this_thread::sleep_for (std::chrono::microseconds (300));
        }
    });
    std::thread host ([&]
    {
        while (! stop)
        {
            processor.prepareToPlay (48000.0, blockSize);
            ++preparations;
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    // The message thread's work starts once the host has prepared once, so that the two overlap
    // (a host thread that starts late could otherwise find it all done).
    while (preparations.load() == 0)
        std::this_thread::yield();

    int preparedAgain = 0;
    for (int i = 0; i < 40; ++i)
    {
        graph.releaseNode (effectNodeID);
        if (qrvRunMessageLoopUntil ([node] { return node->isPrepared(); }))
            ++preparedAgain;
    }

    stop = true;
    host.join();
    audio.join();
    EXPECT_GT (preparations.load(), 0);
    EXPECT_EQ (preparedAgain, 40);

    // The node runs at the graph's settings: the processor's rate with its own stages.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&processor] { return processor.isPreparedForCurrentSettings(); }));
    EXPECT_TRUE (node->isPrepared());
    auto* graphProcessor = dynamic_cast<juce::AudioProcessor*> (&graph);
    ASSERT_NE (graphProcessor, nullptr);
    EXPECT_EQ (node->getSampleRate(), graphProcessor->getSampleRate());
    EXPECT_EQ (node->getBlockSize(), graphProcessor->getBlockSize());
    EXPECT_EQ (processor.getLatencySamples(), qrvMeasureImpulseLatency (processor, blockSize));
}
} // namespace
} // namespace QRVProcessorBaseTest
