#include "host/QRVHostedPlugin.h"

#include "support/QRVTestEnvironment.h"
#include "host/asserting/QRVShownHostedEditor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <iostream>
#include <limits>
#include <mutex>
#include <thread>

namespace QRVHostCallThreadHostTest
{
namespace
{

// What the built VST3 tells JUCE's VST3 host, and on which thread, while the host automates all
// eight parameters before every block on its audio thread, and on its own thread saves, restores
// (new latencies and values), calls for the program and hands the parameters NaN, infinity and
// values outside 0..1: every call into the host comes on the host's message thread, with and
// without a run loop lent through the editor, the gestures balance and the output stays finite.
// This executable's JUCE fails the test on any assertion of its hosting code as well.

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    /** Every call the plug-in makes into the host, with whether it came on the host's thread. */
    struct HostCallRecorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { _heard ("value", index); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { _heard ("begin", index); ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { _heard ("end", index); ++ends; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            _heard ("changed", -1);
            latencyChanges += details.latencyChanged ? 1 : 0;
        }

        void _heard (const char* what, int index)
        {
            ++calls;
            if (juce::MessageManager::getInstance()->isThisTheMessageThread())
                return;

            ++offHostThread;
            const std::lock_guard<std::mutex> lock (mutex);
            if (offThreadCalls.size() < 20)
                offThreadCalls.add (juce::String (what) + " " + juce::String (index));
        }

        std::atomic<int> calls { 0 }, offHostThread { 0 }, begins { 0 }, ends { 0 }, latencyChanges { 0 };
        std::mutex mutex;
        juce::StringArray offThreadCalls;
    };

    /** The plug-in's state with the processor oversampled by `stages` (another latency) and Morph
        at `morph`: a restore of it tells the host a latency and a parameter value. */
    juce::MemoryBlock restoredChunk (juce::AudioPluginInstance& plugin, int stages, double morph)
    {
        auto document = qrvPluginDocumentInHostState (plugin, true);
        if (document == nullptr)
            return {};

        auto* appState = document->getChildByName ("App_State");
        appState->getChildByName ("Global_Properties")->setAttribute ("OversamplingFactor", stages);
        if (auto* parameters = appState->getChildByName ("Parameters"))
            if (auto* morphValue = parameters->getChildByName ("QRVTiravoNode_Main_Morph"))
            {
                morphValue->setAttribute ("mapped_value", morph);
                morphValue->setAttribute ("unmapped_value", morph);
            }

        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        return chunk;
    }

    /** A host's audio thread: writes the automation of all eight parameters before every block,
        as a host that automates on its audio thread does, and runs the block. */
    class AutomatingAudioThread
    {
    public:
        explicit AutomatingAudioThread (juce::AudioPluginInstance& plugin) : mPlugin (plugin)
        {
            mThread = std::thread ([this] { _run(); });
        }

        ~AutomatingAudioThread()
        {
            mStop = true;
            mThread.join();
        }

        std::atomic<int> blocks { 0 };
        std::atomic<bool> outputFinite { true };

    private:
        void _run()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            const auto parameters = mPlugin.getParameters();

            for (int block = 0; ! mStop; ++block)
            {
                for (int index = 0; index < 8 && index < parameters.size(); ++index)
                    parameters[index]->setValue (0.5f + 0.4f * (float) std::sin (0.05 * block + index));

                for (int channel = 0; channel < 2; ++channel)
                    for (int n = 0; n < blockSize; ++n)
                        buffer.setSample (channel, n, 0.25f * (float) std::sin (0.03 * (block * blockSize + n)));

                mPlugin.processBlock (buffer, midi);

                for (int channel = 0; channel < 2; ++channel)
                    for (int n = 0; n < blockSize; ++n)
                        if (! std::isfinite (buffer.getSample (channel, n)))
                            outputFinite = false;

                ++blocks;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }

        juce::AudioPluginInstance& mPlugin;
        std::atomic<bool> mStop { false };
        std::thread mThread;
    };
}

class HostCallThreads : public ::testing::TestWithParam<bool>
{
};

TEST_P (HostCallThreads, EveryCallIntoTheHostComesOnItsThreadWhileItAutomatesSavesAndSetsBadValues)
{
    const bool editorShown = GetParam();
    QRVTestWindow::prepareWindowSystem();
    auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);

    QRVShownHostedEditor shown;
    if (editorShown)
    {
        ASSERT_TRUE (shown.show (*plugin));
    }

    HostCallRecorder recorder;
    plugin->addListener (&recorder);
    const auto parameters = plugin->getParameters();
    ASSERT_GE (parameters.size(), 8);

    {
        AutomatingAudioThread audio (*plugin);
        const float badValues[] { std::numeric_limits<float>::quiet_NaN(), 1.5f, -0.5f,
                                  std::numeric_limits<float>::infinity(), 0.3f };

        for (int round = 0; round < 40; ++round)
        {
            // The host's own writes, saves, restores and program calls while the automation runs.
            parameters[round % 8]->setValue (badValues[round % 5]);
            juce::MemoryBlock state;
            plugin->getStateInformation (state);
            plugin->setCurrentProgram (0);
            if (round % 10 == 5)
                qrvRestorePluginChunk (*plugin, restoredChunk (*plugin, (round / 10) % 2, 0.2 + 0.1 * round / 10), true);
            qrvRunMessageLoopFor (20);
        }

        EXPECT_GT (audio.blocks.load(), 20);
        EXPECT_TRUE (audio.outputFinite.load());
    }

    // Whatever the plug-in still has to tell comes in meanwhile.
    for (int i = 0; i < 10; ++i)
    {
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        qrvRunMessageLoopFor (30);
    }

    plugin->removeListener (&recorder);
    shown.close();

    std::cout << "[ numbers  ] " << (editorShown ? "editor shown" : "no editor") << ": " << recorder.calls.load()
              << " call(s) into the host, " << recorder.latencyChanges.load() << " with a latency, "
              << recorder.offHostThread.load() << " call(s) off the host's thread ("
              << recorder.offThreadCalls.joinIntoString (", ") << "), " << recorder.begins.load() << " begin(s), "
              << recorder.ends.load() << " end(s)" << std::endl;
    EXPECT_EQ (recorder.offHostThread.load(), 0) << recorder.offThreadCalls.joinIntoString (", ");
    EXPECT_EQ (recorder.begins.load(), recorder.ends.load());
    // The restores of rounds 15, 25 and 35 change the stages, and with them the latency.
    EXPECT_EQ (recorder.latencyChanges.load(), 3);
}

INSTANTIATE_TEST_SUITE_P (RunLoop, HostCallThreads, ::testing::Values (false, true),
                          [] (const auto& info) { return info.param ? std::string ("EditorShown") : std::string ("NoEditor"); });

} // namespace
} // namespace QRVHostCallThreadHostTest
