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

/** The host's parameter of that name. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (64) == name)
            return parameter;
    return nullptr;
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

class HostThreads : public ::testing::TestWithParam<const char*>
{
};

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
    auto* shift = findParameter (*plugin, "Shift");
    auto* morph = findParameter (*plugin, "Morph");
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
