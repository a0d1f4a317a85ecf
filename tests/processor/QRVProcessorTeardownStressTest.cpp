#include "processor/TiravoAudioProcessor.h"

#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/threads/QRVThreadPoolRetirement.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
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
}
}
