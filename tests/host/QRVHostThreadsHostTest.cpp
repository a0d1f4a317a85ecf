#include "host/QRVHostedEditorPicture.h"
#include "host/QRVHostedEditorScale.h"
#include "host/QRVHostedPlugin.h"
#include "host/QRVXServerInput.h"
#include "host/asserting/QRVShownHostedEditor.h"

#include "support/QRVOnePeakState.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace QRVHostThreadsHostTest
{
namespace
{

// A host calls the built plug-in on the threads its format allows while the editor is open, and
// loses nothing of what either side sets. (The data races behind such a loss show under
// ThreadSanitizer, in a build with TIRAVO_TSAN.)

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

bool isVst3 (const juce::String& formatName) { return formatName == "VST3"; }

/** The plug-in's state with the processor oversampled by `stages` and Morph at `morph`. */
juce::MemoryBlock stateWith (const juce::XmlElement& original, int stages, double morph)
{
    juce::XmlElement document (original);
    auto* appState = document.getChildByName ("App_State");
    appState->getChildByName ("Global_Properties")->setAttribute ("OversamplingFactor", stages);
    auto* morphValue = appState->getChildByName ("Parameters")->getChildByName ("QRVTiravoNode_Main_Morph");
    morphValue->setAttribute ("mapped_value", morph);
    morphValue->setAttribute ("unmapped_value", morph);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (document, chunk);
    return chunk;
}

/** The position of the plug-in's own parameter `id` in the state it saves now; NaN without one. */
double savedPosition (juce::AudioPluginInstance& plugin, bool vst3, const juce::String& id)
{
    const auto document = qrvPluginDocumentInHostState (plugin, vst3);
    const auto* appState = document != nullptr ? document->getChildByName ("App_State") : nullptr;
    const auto* parameters = appState != nullptr ? appState->getChildByName ("Parameters") : nullptr;
    const auto* parameter = parameters != nullptr ? parameters->getChildByName (id) : nullptr;
    return parameter != nullptr ? parameter->getDoubleAttribute ("unmapped_value") : std::nan ("");
}

/** A host's audio thread: blocks at about real-time pace under the host's own process lock, with
    every parameter automated before each block while `automate` holds. */
class HostAudioThread
{
public:
    HostAudioThread (juce::AudioPluginInstance& plugin, int length, std::mutex& processLock, bool automating = true)
        : automate (automating), mPlugin (plugin), mLength (length), mProcessLock (processLock)
    {
        mThread = std::thread ([this] { _run(); });
    }

    ~HostAudioThread()
    {
        mStop = true;
        mThread.join();
    }

    std::atomic<bool> automate;
    std::atomic<int> blocks { 0 };
    std::atomic<bool> outputFinite { true };

private:
    void _run()
    {
        juce::AudioBuffer<float> buffer (2, mLength);
        juce::MidiBuffer midi;
        const auto parameters = mPlugin.getParameters();

        for (int block = 0; ! mStop; ++block)
        {
            if (automate)
                for (int index = 0; index < parameters.size(); ++index)
                    parameters[index]->setValue (0.5f + 0.4f * (float) std::sin (0.05 * block + index));

            for (int channel = 0; channel < 2; ++channel)
                for (int n = 0; n < mLength; ++n)
                    buffer.setSample (channel, n, 0.25f * (float) std::sin (0.03 * (block * mLength + n)));

            {
                const std::lock_guard<std::mutex> lock (mProcessLock);
                mPlugin.processBlock (buffer, midi);
            }

            for (int channel = 0; channel < 2; ++channel)
                for (int n = 0; n < mLength; ++n)
                    if (! std::isfinite (buffer.getSample (channel, n)))
                        outputFinite = false;

            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioPluginInstance& mPlugin;
    const int mLength;
    std::mutex& mProcessLock;
    std::atomic<bool> mStop { false };
    std::thread mThread;
};

/** A host's worker thread saving the instance again and again; counts the saves whose chunk is
    not one whole state of the plug-in. */
class HostSavingThread
{
public:
    HostSavingThread (juce::AudioPluginInstance& plugin, bool vst3) : mPlugin (plugin), mVst3 (vst3)
    {
        mThread = std::thread ([this] { _run(); });
    }

    ~HostSavingThread()
    {
        mStop = true;
        mThread.join();
    }

    std::atomic<int> saves { 0 }, broken { 0 };

private:
    void _run()
    {
        while (! mStop)
        {
            juce::MemoryBlock hostState;
            mPlugin.getStateInformation (hostState);
            const auto chunk = qrvPluginChunkInHostState (hostState, mVst3);
            const auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
            const auto* appState = document != nullptr ? document->getChildByName ("App_State") : nullptr;
            if (appState == nullptr || appState->getChildByName ("Parameters") == nullptr)
                ++broken;

            ++saves;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioPluginInstance& mPlugin;
    const bool mVst3;
    std::atomic<bool> mStop { false };
    std::thread mThread;
};

class HostThreads : public ::testing::TestWithParam<const char*>
{
};

// The editor open, a host calls the instance on every thread its format allows at once: the audio
// thread plays and automates every parameter, the UI thread restores states of other Morph values
// and oversampling (an LV2 host keeps its audio out of a restore, as LV2 asks of a plug-in that
// announces no thread-safe restore), and saves: an LV2 host on a worker thread beside the audio, a
// VST3 host on its UI thread (JUCE's VST3 hosting holds its UI thread for a save from elsewhere,
// and with the editor open that is the plug-in's message thread, which a save needs: the plug-in
// then hands over the last state it wrote). Every save is one whole state, the host ends on the
// value of the last restore and the output stays finite. A VST3 host then prepares the instance
// again at other block lengths with the editor still open (setActive and setupProcessing on its UI
// thread), and it plays on.
TEST_P (HostThreads, SavesRestoresAndAutomationAtOnceWithTheEditorOpenLoseNothing)
{
    const juce::String formatName (GetParam());
    const bool vst3 = isVst3 (formatName);
    const bool restoreBesideAudio = vst3;
    QRVTestWindow::prepareWindowSystem();

    auto plugin = qrvCreateHostedPlugin (vst3 ? qrvVst3Format() : qrvLv2Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    auto* morph = qrvFindHostedParameter (*plugin, "Morph");
    ASSERT_NE (morph, nullptr);

    const auto original = qrvPluginDocumentInHostState (*plugin, vst3);
    ASSERT_NE (original, nullptr);

    QRVShownHostedEditor shown;
    ASSERT_TRUE (shown.show (*plugin));

    std::mutex processLock;
    const auto restore = [&] (int stages, double value)
    {
        std::unique_lock<std::mutex> audioKeptOut (processLock, std::defer_lock);
        if (! restoreBesideAudio)
            audioKeptOut.lock();
        qrvRestorePluginChunk (*plugin, stateWith (*original, stages, value), vst3);
    };

    constexpr double lastMorph = 0.35;
    {
        HostAudioThread audio (*plugin, blockSize, processLock);
        {
            std::unique_ptr<HostSavingThread> saver;
            if (! vst3)
                saver = std::make_unique<HostSavingThread> (*plugin, vst3);

            for (int round = 0; round < 12; ++round)
            {
                restore (round % 2, 0.1 + 0.05 * round);
                if (vst3)
                {
                    EXPECT_NE (qrvPluginDocumentInHostState (*plugin, vst3), nullptr);
                }
                qrvRunMessageLoopFor (40);
            }

            if (saver != nullptr)
            {
                EXPECT_GT (saver->saves.load(), 10);
                EXPECT_EQ (saver->broken.load(), 0);
            }
        }

        audio.automate = false;
        qrvRunMessageLoopFor (50);
        restore (1, lastMorph);

        // The host hears the restored value (LV2: from the blocks that follow the restore).
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return std::abs (morph->getValue() - lastMorph) < 1.0e-4; }, 5000))
            << formatName << " host holds Morph at " << morph->getValue();

        EXPECT_GT (audio.blocks.load(), 50);
        EXPECT_TRUE (audio.outputFinite.load());
    }

    EXPECT_NEAR (savedPosition (*plugin, vst3, "QRVTiravoNode_Main_Morph"), lastMorph, 1.0e-6);

    if (vst3)
    {
        // setActive (false), setupProcessing and setActive (true) on the UI thread, the editor open.
        for (const int length : { 128, 1024, 64 })
        {
            plugin->releaseResources();
            plugin->prepareToPlay (sampleRate, length);
            qrvRunMessageLoopFor (50);

            HostAudioThread audio (*plugin, length, processLock, false);
            qrvRunMessageLoopFor (150);
            EXPECT_GT (audio.blocks.load(), 5) << length;
            EXPECT_TRUE (audio.outputFinite.load()) << length;
        }

        EXPECT_TRUE (shown.editor->isShowing());
        EXPECT_NEAR (morph->getValue(), lastMorph, 1.0e-4);
    }

    shown.close();
}

// The user drags the Shift knob of the editor while the host automates Morph at every block on its
// audio thread (an LV2 host as a patch:Set that the plug-in takes in the block): after each drag
// the host holds the value the plug-in ended on. Shift is the parameter "..._Offset".
TEST_P (HostThreads, AKnobDraggedWhileTheHostAutomatesAnotherParameterEndsOnTheSameValueInTheHost)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const juce::String formatName (GetParam());
    const bool vst3 = isVst3 (formatName);
    // Scale 1, where the knob lies; one filter, so that the Shift knob takes the pointer.
    ASSERT_TRUE (qrvStoreEditorScale (1.0));
    auto plugin = qrvCreateHostedPlugin (vst3 ? qrvVst3Format() : qrvLv2Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    {
        auto document = qrvPluginDocumentInHostState (*plugin, vst3);
        ASSERT_NE (document, nullptr);
        ASSERT_TRUE (qrvPutOnePeakInState (*document, 1000.0, 9.0));
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        qrvRestorePluginChunk (*plugin, chunk, vst3);
    }
    auto* shift = qrvFindHostedParameter (*plugin, "Shift");
    auto* morph = qrvFindHostedParameter (*plugin, "Morph");
    ASSERT_NE (shift, nullptr);
    ASSERT_NE (morph, nullptr);

    QRVShownHostedEditor shown;
    ASSERT_TRUE (shown.show (*plugin));
    int step = 0;
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
    {
        x->moveTo (shown.editor->getScreenBounds().getCentre() + juce::Point<int> (step++ % 2, 0));
        return QRVHostedEditorPicture::showsPresetBarSeparators (x->grab (shown.editor->getScreenBounds()));
    }, qrvHangGuardMs)) << "the editor does not show";
    const auto knob = shown.editor->getScreenPosition() + juce::Point<int> (229 + 50, 301 + 38);

    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        // Morph automated at every block, blocks back to back: the host's values arrive all the time.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; ! stop; ++block)
        {
            morph->setValue (0.5f + 0.4f * (float) std::sin (0.05 * block));
            buffer.clear();
            plugin->processBlock (buffer, midi);
            if (block % 8 == 0)
                std::this_thread::yield();
        }
    });

    juce::StringArray mismatches;
    for (int drag = 0; drag < 8; ++drag)
    {
        const int distance = (drag % 2 == 0 ? -1 : 1) * (17 + 3 * drag);
        x->drag (knob, knob + juce::Point<int> (0, distance), 24);

        // Once the plug-in has taken the whole drag, the host holds its value too.
        double inPlugin = 0.0;
        if (! qrvRunMessageLoopUntil ([&]
            {
                inPlugin = savedPosition (*plugin, vst3, "QRVTiravoNode_Main_Offset");
                return std::abs (shift->getValue() - inPlugin) < 1.0e-4;
            }, 5000))
            mismatches.add (juce::String (drag) + ": plug-in " + juce::String (inPlugin) + ", host " + juce::String (shift->getValue()));
    }

    stop = true;
    audio.join();
    shown.close();
    EXPECT_TRUE (mismatches.isEmpty()) << formatName << " " << mismatches.joinIntoString ("; ");
}

INSTANTIATE_TEST_SUITE_P (Formats, HostThreads, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVHostThreadsHostTest
