#include "host/QRVHostedPlugin.h"

#include "support/QRVDeadlockGuard.h"
#include "support/QRVLoopbackHttpServer.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVTestWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <random>
#include <thread>
#include <vector>

namespace QRVHostedTeardownStressTest
{
namespace
{

// The built plug-in in JUCE's VST3 and LV2 hosting, as a busy host tears instances down: several
// host threads make instances, prepare them, play them on an audio thread of their own, have them
// saved and restored (on the host's message thread, as JUCE's hosting asks), and free them, while the
// host's message thread opens and closes editors, frees instances whose editor just closed and
// stays busy, and every instance's requests hang on a server that never answers. Nothing may
// crash (or, in the sanitizer builds, be reported) or hang. Run by hand:
//   TIRAVO_CHURN_SECONDS=120 xvfb-run -a build-asan/tests/tiravo_host_tests
//       --gtest_also_run_disabled_tests --gtest_filter='*HostedTeardownStress*'
// (10 s without the variable). Run alone: the plug-in takes its backend address from the
// process's first request. JUCE's VST3 hosting lets go of an instance's module on the thread that
// frees it, while its message thread may be looking the module up for the next instance: a report
// in JUCE's own module cache (VST3ModuleHandle) is the host's, not the plug-in's.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int hostThreads = 4;

    int churnSeconds()
    {
        const char* text = std::getenv ("TIRAVO_CHURN_SECONDS");
        return text != nullptr ? std::max (1, std::atoi (text)) : 10;
    }

    double secondsSince (std::chrono::steady_clock::time_point start)
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    /** A host's audio thread over one instance: blocks of a tone at about real-time pace until
        destroyed; counts the blocks with samples that are not finite. */
    class AudioThread
    {
    public:
        AudioThread (juce::AudioPluginInstance& plugin, std::atomic<int>& nonFinite)
            : mPlugin (plugin), mNonFinite (nonFinite), mThread ([this] { _run(); }) {}

        ~AudioThread()
        {
            mStop = true;
            mThread.join();
        }

    private:
        void _run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            double phase = 0.0;
            while (! mStop)
            {
                for (int i = 0; i < blockSize; ++i, phase += 0.05)
                    for (int channel = 0; channel < 2; ++channel)
                        buffer.setSample (channel, i, 0.25f * (float) std::sin (phase));
                {
                    const juce::ScopedLock lock (mPlugin.getCallbackLock());
                    mPlugin.processBlock (buffer, midi);
                }
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < blockSize; ++i)
                        if (! std::isfinite (buffer.getSample (channel, i)))
                        {
                            ++mNonFinite;
                            channel = 2;
                            break;
                        }
                std::this_thread::sleep_for (std::chrono::milliseconds (3));
            }
        }

        juce::AudioPluginInstance& mPlugin;
        std::atomic<int>& mNonFinite;
        std::atomic<bool> mStop { false };
        std::thread mThread;
    };

    /** Keeps the host's message thread busy: work and a few posted calls at each tick. */
    class BusyMessageThread : private juce::Timer
    {
    public:
        BusyMessageThread() { startTimer (2); }
        ~BusyMessageThread() override { stopTimer(); }

    private:
        void timerCallback() override
        {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (500);
            while (std::chrono::steady_clock::now() < until)
                mSink = std::sin (mSink + 1.0);

            for (int i = 0; i < 3; ++i)
                juce::MessageManager::callAsync ([] { std::this_thread::sleep_for (std::chrono::microseconds (100)); });
        }

        double mSink = 0.0;
    };

    struct Counts
    {
        std::atomic<int> instances { 0 }, editors { 0 }, nonFiniteBlocks { 0 }, failedCreations { 0 };
    };

    class HostedTeardownStress : public ::testing::TestWithParam<const char*>
    {
    protected:
        bool isVst3() const { return juce::String (GetParam()) == "VST3"; }
        QRVHostedPluginFormat format() const { return isVst3() ? qrvVst3Format() : qrvLv2Format(); }
    };

    /** Runs the call on the host's message thread and waits for it, as JUCE's hosting wants the
        state calls of both formats and the preparation of an LV2 (which builds a new plug-in
        instance) made there. */
    void onHostMessageThread (const std::function<void()>& call)
    {
        juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* c) -> void*
        {
            (*static_cast<const std::function<void()>*> (c))();
            return nullptr;
        }, const_cast<std::function<void()>*> (&call));
    }

    /** One host thread: instances made (by the host's message thread, as JUCE's hosting does),
        prepared (a VST3 here, under the host's message manager lock), played on an audio thread,
        saved and restored, then freed here, until stop. */
    void churn (const QRVHostedPluginFormat& format, Counts& counts, const std::atomic<bool>& stop, unsigned seed)
    {
        const bool isVst3 = format.formatName == "VST3";
        std::mt19937 random (seed);
        while (! stop)
        {
            auto plugin = qrvCreateHostedPlugin (format, sampleRate, blockSize);
            if (plugin == nullptr)
            {
                ++counts.failedCreations;
                return;
            }

            const auto prepare = [&plugin] { plugin->prepareToPlay (sampleRate, blockSize); };
            if (isVst3)
                prepare();
            else
                onHostMessageThread (prepare);
            {
                const AudioThread audio (*plugin, counts.nonFiniteBlocks);
                std::this_thread::sleep_for (std::chrono::milliseconds (random() % 60));

                const bool restore = random() % 2 == 0;
                onHostMessageThread ([&plugin, restore]
                {
                    juce::MemoryBlock state;
                    plugin->getStateInformation (state);
                    if (restore)
                        plugin->setStateInformation (state.getData(), (int) state.getSize());
                });
                std::this_thread::sleep_for (std::chrono::milliseconds (random() % 30));
            }

            plugin.reset();
            ++counts.instances;
        }
    }
}

TEST_P (HostedTeardownStress, DISABLED_InstancesMadeAndFreedOnHostThreadsWhileEditorsOpenAndClose)
{
    QRVTestWindow::prepareWindowSystem();

    // Requests that never end: an instance must go without waiting for them.
    QRVLoopbackHttpServer server;
    server.setStalling (true);
    setenv ("TIRAVO_API_HOST", server.getBaseAddress().toRawUTF8(), 1);

    const int seconds = churnSeconds();
    const QRVDeadlockGuard guard ("hosted teardown churn", std::chrono::seconds (seconds + 240));

    // Both of JUCE's hostings share something among their instances that goes with the last one,
    // on the thread that frees it. The VST3 hosting keeps its open modules in a list without a
    // lock: a module goes from it while the message thread makes the next one and the host
    // threads look it up, and its library handles are made on first use from any of them (the
    // process's heap was corrupted now and then, and lookups found no plug-in). The LV2 hosting
    // passes the plug-ins' messages to their views on one timer, which a host thread freeing the
    // last instance deletes while the message thread may be about to call it (AddressSanitizer
    // caught that call on the freed timer). One instance made first, here, and kept to the end
    // keeps the module and the timer, made once, so what the churn meets is the plug-in's.
    const auto hostKeeper = qrvCreateHostedPlugin (format(), sampleRate, blockSize);
    ASSERT_NE (hostKeeper, nullptr);

    Counts counts;
    std::atomic<bool> stop { false };
    std::atomic<int> finished { 0 };
    {
        const BusyMessageThread busy;
        std::vector<std::thread> hosts;
        for (int t = 0; t < hostThreads; ++t)
            hosts.emplace_back ([&, t]
            {
                churn (format(), counts, stop, 77u + (unsigned) t);
                ++finished;
            });

        // The message thread: an editor opened on a playing instance, left to paint a while,
        // closed, and the instance freed at once, here or by a thread of its own.
        std::mt19937 random (5u);
        std::vector<std::thread> freers;
        std::atomic<int> freed { 0 };
        const auto start = std::chrono::steady_clock::now();
        while (secondsSince (start) < seconds)
        {
            auto plugin = qrvCreateHostedPlugin (format(), sampleRate, blockSize);
            if (plugin == nullptr)
            {
                ++counts.failedCreations;
                break;
            }
            plugin->prepareToPlay (sampleRate, blockSize);
            auto audio = std::make_unique<AudioThread> (*plugin, counts.nonFiniteBlocks);

            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
                if (editor == nullptr)
                {
                    ADD_FAILURE() << "the instance gave no editor";
                    break;
                }
                juce::Component frame;
                frame.setSize (editor->getWidth(), editor->getHeight());
                frame.addAndMakeVisible (*editor);
                auto window = std::make_unique<QRVTestWindow> (frame);
                qrvRunMessageLoopFor (50 + (int) (random() % 150));

                // With the editor open: the state restored, or the instance prepared again
                // between two blocks (JUCE's LV2 host then builds a new plug-in instance and
                // frees the old one, whose view it closes first and opens anew on the new one).
                if (random() % 2 == 0)
                {
                    juce::MemoryBlock state;
                    plugin->getStateInformation (state);
                    plugin->setStateInformation (state.getData(), (int) state.getSize());
                }
                else
                {
                    const juce::ScopedLock betweenBlocks (plugin->getCallbackLock());
                    plugin->prepareToPlay (sampleRate, blockSize);
                }
                qrvRunMessageLoopFor ((int) (random() % 150));
                editor.reset();
                window.reset();
                ++counts.editors;
            }

            audio.reset();
            if (random() % 2 == 0)
                plugin.reset();
            else
                freers.emplace_back ([p = std::move (plugin), &freed]() mutable { p.reset(); ++freed; });

            ++counts.instances;
            qrvRunMessageLoopFor ((int) (random() % 20));
        }

        stop = true;
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return finished.load() == hostThreads
                                                          && freed.load() == (int) freers.size(); }, 120000));
        for (auto& host : hosts)
            host.join();
        for (auto& freer : freers)
            freer.join();
    }

    qrvRunMessageLoopFor (500);
    std::cout << "[ churn    ] " << counts.instances.load() << " instances, " << counts.editors.load()
              << " editors" << std::endl;
    EXPECT_EQ (counts.failedCreations.load(), 0);
    EXPECT_EQ (counts.nonFiniteBlocks.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedTeardownStress, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVHostedTeardownStressTest
