#include "processor/TiravoAudioProcessor.h"

#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/threads/QRVThreadPoolRetirement.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

namespace QRVProcessorTeardownStressTest
{
namespace
{

// Instances made, played and destroyed on host threads while the message thread runs their
// timers (and is kept busy), as JUCE's LV2 wrapper does it: a destroyed instance must never be
// reached by one of its own callbacks. A callback into freed memory crashes the test, or, in the
// AddressSanitizer build, is reported as a use after free.

namespace
{
    constexpr double sampleRate = 48000.0;
   #if defined (__SANITIZE_ADDRESS__)
    /** AddressSanitizer sees the first access to freed memory: fewer cycles find the race. */
    constexpr int cycleTarget = 800;
   #else
    constexpr int cycleTarget = 2000;
   #endif
    constexpr int blockSize = 256;

    /** Keeps the message thread busy: at each tick it works a while and posts a few messages, so
        that the instances' callbacks queue up behind others and run late. */
    class BusyMessageThread : private juce::Timer
    {
    public:
        BusyMessageThread() { startTimer (1); }
        ~BusyMessageThread() override { stopTimer(); }

    private:
        void timerCallback() override
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (400);
            while (std::chrono::steady_clock::now() < until)
                mSink = std::sin (mSink + 1.0);

            for (int i = 0; i < 3; ++i)
                juce::MessageManager::callAsync ([] { std::this_thread::sleep_for (std::chrono::microseconds (50)); });
        }

        double mSink = 0.0;
    };

    /** Threads that keep the processor cores busy until destroyed. */
    class CpuLoad
    {
    public:
        explicit CpuLoad (int threads)
        {
            for (int i = 0; i < threads; ++i)
                mThreads.emplace_back ([this]
                {
                    double sink = 0.0;
                    while (! mStop.load())
                        for (int k = 0; k < 10000; ++k)
                            sink = std::sin (sink + 1.0);
                    mSink = sink;
                });
        }

        ~CpuLoad()
        {
            mStop = true;
            for (auto& thread : mThreads)
                thread.join();
        }

    private:
        std::atomic<bool> mStop { false };
        std::atomic<double> mSink { 0.0 };
        std::vector<std::thread> mThreads;
    };

    struct ChurnCounts
    {
        std::atomic<int> cycles { 0 };
        /** Instances that went while their usage session was open: the session funnel, made on
            the message thread, was ended by the destroying thread. */
        std::atomic<int> openSessionsAtTeardown { 0 };
        /** Time spent making and destroying instances, summed over the host threads. */
        std::atomic<double> constructionSeconds { 0.0 }, destructionSeconds { 0.0 };
    };

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    void add (std::atomic<double>& sum, double value)
    {
        for (double old = sum.load(); ! sum.compare_exchange_weak (old, old + value);) {}
    }

    /** Plays a tone through the instance on this thread, as a host's audio thread would, for
        about the given time. */
    void play (TiravoAudioProcessor& processor, int milliseconds)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
        double phase = 0.0;
        do
        {
            for (int i = 0; i < blockSize; ++i, phase += 0.05)
                buffer.setSample (0, i, 0.25f * (float) std::sin (phase));
            buffer.copyFrom (1, 0, buffer, 0, 0, blockSize);
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        while (std::chrono::steady_clock::now() < until);
    }

    /** One host thread: instances one after the other, each played for a while (most briefly,
        some past the analytics' first tick), then destroyed here. */
    void churn (ChurnCounts& counts, int target, unsigned seed)
    {
        std::mt19937 random (seed);
        while (counts.cycles.load() < target)
        {
            auto start = std::chrono::steady_clock::now();
            auto processor = std::make_unique<TiravoAudioProcessor>();
            add (counts.constructionSeconds, secondsSince (start));
            processor->prepareToPlay (sampleRate, blockSize);

            const bool longLived = random() % 4 == 0;
            play (*processor, longLived ? 90 + int (random() % 80) : int (random() % 25));

            if (processor->getAnalyticsManagerInterface()->isSessionFunnelOpen())
                ++counts.openSessionsAtTeardown;

            start = std::chrono::steady_clock::now();
            processor.reset();
            add (counts.destructionSeconds, secondsSince (start));
            ++counts.cycles;
        }
    }
}

TEST (QRVProcessorTeardownStress, InstancesDestroyedOnHostThreadsAreNeverReachedByTheirCallbacks)
{
    const QRVTemporaryDataHome dataHome;
    constexpr int hostThreads = 8;

    ChurnCounts counts;
    {
        const BusyMessageThread busy;
        const CpuLoad load (2);

        std::atomic<int> finished { 0 };
        std::vector<std::thread> hosts;
        for (int i = 0; i < hostThreads; ++i)
            hosts.emplace_back ([&counts, &finished, i]
            {
                churn (counts, cycleTarget, 1234u + (unsigned) i);
                ++finished;
            });

        // The message thread runs (busily) until every host thread is through.
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&finished] { return finished.load() == hostThreads; }, 280000))
            << "the instances did not all go: " << counts.cycles.load() << " cycles";

        for (auto& host : hosts)
            host.join();
    }

    std::cout << counts.cycles.load() << " instances, " << counts.openSessionsAtTeardown.load()
              << " with an open session at teardown; construction " << counts.constructionSeconds.load()
              << " s, destruction " << counts.destructionSeconds.load() << " s (summed over the host threads)\n";
    EXPECT_GE (counts.cycles.load(), cycleTarget);
    // The test reaches the race it is about: sessions made on the message thread and ended by
    // the destroying thread.
    EXPECT_GT (counts.openSessionsAtTeardown.load(), cycleTarget / 20);

    qrvRunMessageLoopFor (50);
    QRVThreadPoolRetirement::waitUntilIdle();
}

//==============================================================================
// A long churn, run by hand: 16 instances play in real time on 4 host audio threads (4 each),
// and every 50 ms one of them is replaced, in turn by its own audio thread (made, prepared and
// destroyed there, as JUCE's LV2 wrapper does) and by the message thread (made and prepared
// there, swapped in by the audio thread between two blocks, the old one handed back and
// destroyed on the message thread). No output is ever non-finite and nothing hangs.
//   TIRAVO_CHURN_SECONDS=600 build/tests/tiravo_processor_tests --gtest_also_run_disabled_tests
//       --gtest_filter='QRVProcessorTeardownStress.DISABLED_*'
// (10 s without the variable.)

namespace
{
    constexpr int churnAudioThreads = 4;
    constexpr int instancesPerThread = 4;
    constexpr int churnInstances = churnAudioThreads * instancesPerThread;

    std::unique_ptr<TiravoAudioProcessor> preparedInstance()
    {
        auto processor = std::make_unique<TiravoAudioProcessor>();
        processor->prepareToPlay (sampleRate, blockSize);
        return processor;
    }

    /** One playing instance and the hand-over of its replacement. */
    struct Slot
    {
        std::unique_ptr<TiravoAudioProcessor> processor;      // used by its audio thread only
        std::atomic<TiravoAudioProcessor*> incoming { nullptr }; // made by the message thread
        std::atomic<TiravoAudioProcessor*> outgoing { nullptr }; // for the message thread to destroy
        std::atomic<bool> replaceOnAudioThread { false };
        double phase = 0.0;
    };

    struct PlayCounts
    {
        std::atomic<long> blocks { 0 }, nonFiniteBlocks { 0 }, lateBlocks { 0 };
        std::atomic<int> replacedOnAudioThreads { 0 }, replacedOnMessageThread { 0 };
        std::atomic<double> worstAudioThreadReplacement { 0.0 }, worstBlock { 0.0 };
    };

    void raise (std::atomic<double>& worst, double value)
    {
        for (double old = worst.load(); value > old && ! worst.compare_exchange_weak (old, value);) {}
    }

    /** One block of a tone through the slot's instance; whether every sample came out finite. */
    bool playBlock (Slot& slot, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
    {
        for (int i = 0; i < blockSize; ++i, slot.phase += 0.05)
            buffer.setSample (0, i, 0.25f * (float) std::sin (slot.phase));
        buffer.copyFrom (1, 0, buffer, 0, 0, blockSize);
        slot.processor->processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;
        return true;
    }

    /** A host audio thread: its slots' blocks in real time until stop, taking and making the
        replacements asked of it. */
    void playSlots (Slot* slots, PlayCounts& counts, const std::atomic<bool>& stop)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();

        while (! stop.load())
        {
            for (int k = 0; k < instancesPerThread; ++k)
            {
                auto& slot = slots[k];

                if (auto* replacement = slot.incoming.exchange (nullptr))
                {
                    slot.outgoing.store (slot.processor.release());
                    slot.processor.reset (replacement);
                    ++counts.replacedOnMessageThread;
                }

                if (slot.replaceOnAudioThread.exchange (false))
                {
                    const auto start = std::chrono::steady_clock::now();
                    slot.processor.reset();
                    slot.processor = preparedInstance();
                    raise (counts.worstAudioThreadReplacement, secondsSince (start));
                    ++counts.replacedOnAudioThreads;
                }

                const auto start = std::chrono::steady_clock::now();
                if (! playBlock (slot, buffer, midi))
                    ++counts.nonFiniteBlocks;
                raise (counts.worstBlock, secondsSince (start));
                ++counts.blocks;
            }

            next += period;
            const auto now = std::chrono::steady_clock::now();
            if (next < now)
            {
                ++counts.lateBlocks;
                next = now;
            }
            std::this_thread::sleep_until (next);
        }
    }

    int churnSeconds()
    {
        const char* text = std::getenv ("TIRAVO_CHURN_SECONDS");
        return text != nullptr ? std::max (1, std::atoi (text)) : 10;
    }
}

TEST (QRVProcessorTeardownStress, DISABLED_SixteenPlayingInstancesReplacedOneEvery50MsOnFourAudioThreads)
{
    const QRVTemporaryDataHome dataHome;
    const int seconds = churnSeconds();

    std::vector<Slot> slots (churnInstances);
    for (auto& slot : slots)
        slot.processor = preparedInstance();

    PlayCounts counts;
    std::atomic<bool> stop { false };
    std::atomic<int> finished { 0 };
    std::vector<std::thread> audioThreads;
    for (int t = 0; t < churnAudioThreads; ++t)
        audioThreads.emplace_back ([&, t]
        {
            playSlots (slots.data() + t * instancesPerThread, counts, stop);
            ++finished;
        });

    const auto destroyOutgoing = [&slots]
    {
        for (auto& slot : slots)
            delete slot.outgoing.exchange (nullptr);
    };

    const auto start = std::chrono::steady_clock::now();
    double worstMessageThreadReplacement = 0.0;
    int asked = 0, skipped = 0;

    while (secondsSince (start) < seconds)
    {
        qrvRunMessageLoopFor (50);
        destroyOutgoing();

        auto& slot = slots[(size_t) (asked % churnInstances)];
        if (asked % 2 == 0)
        {
            slot.replaceOnAudioThread.store (true);
        }
        else if (slot.incoming.load() == nullptr)
        {
            const auto made = std::chrono::steady_clock::now();
            slot.incoming.store (preparedInstance().release());
            worstMessageThreadReplacement = std::max (worstMessageThreadReplacement, secondsSince (made));
        }
        else
        {
            ++skipped;   // its audio thread has not yet taken the last one
        }
        ++asked;
    }

    stop = true;
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&finished] { return finished.load() == churnAudioThreads; }, 120000))
        << "an audio thread did not finish";
    for (auto& thread : audioThreads)
        thread.join();

    destroyOutgoing();
    for (auto& slot : slots)
    {
        delete slot.incoming.exchange (nullptr);
        slot.processor.reset();
    }

    std::cout << "[ churn    ] " << secondsSince (start) << " s: " << asked << " replacements asked, "
              << counts.replacedOnAudioThreads.load() << " made on the audio threads (worst "
              << counts.worstAudioThreadReplacement.load() * 1000.0 << " ms), " << counts.replacedOnMessageThread.load()
              << " on the message thread (worst " << worstMessageThreadReplacement * 1000.0 << " ms), " << skipped
              << " skipped; " << counts.blocks.load() << " blocks (worst " << counts.worstBlock.load() * 1000.0 << " ms, "
              << counts.lateBlocks.load() << " rounds late), " << counts.nonFiniteBlocks.load() << " with non-finite samples"
              << std::endl;

    EXPECT_EQ (counts.nonFiniteBlocks.load(), 0);
    EXPECT_GE (counts.replacedOnAudioThreads.load() + counts.replacedOnMessageThread.load() + skipped, asked - churnInstances);

    qrvRunMessageLoopFor (50);
    QRVThreadPoolRetirement::waitUntilIdle();
}
}
}
