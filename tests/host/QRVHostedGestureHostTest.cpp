#include "host/QRVHostedEditorPicture.h"
#include "host/QRVHostedEditorScale.h"
#include "host/QRVHostedEditorWindow.h"
#include "host/QRVHostedPlugin.h"
#include "host/QRVHostedToneThread.h"
#include "host/QRVXServerInput.h"

#include "support/QRVOnePeakState.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>

namespace QRVHostedGestureHostTest
{
namespace
{

// A knob of the built plug-in's editor held with the real pointer in JUCE's VST3 and LV2 hosting,
// and the editor closed while the button is still down, as a host closes a plug-in's window: a
// VST3 host hears the gesture begin and end, once each, on its own thread, with the values
// between them, and the editor opened again takes the next drag as the user made it.

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The Shift knob of the main view (the editor's 746 x 431 at scale 1): its container stands at
    (229, 301); its knob is the circle at the container's centre. */
const juce::Point<int> shiftKnob { 229 + 50, 301 + 38 };

/** What the host hears of the parameters, in order, and whether all of it came on its thread. */
struct HostRecord : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { _heard ("value " + juce::String (index)); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { _heard ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { _heard ("end " + juce::String (index)); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void _heard (const juce::String& event)
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            ++offHostThread;
            return;
        }
        events.add (event);
    }

    int countOf (const juce::String& prefix) const
    {
        int count = 0;
        for (const auto& event : events)
            count += event.startsWith (prefix) ? 1 : 0;
        return count;
    }

    juce::StringArray events;
    std::atomic<int> offHostThread { 0 };
};

juce::MemoryBlock chunkWithOnePeak (juce::AudioPluginInstance& plugin, bool isVst3)
{
    auto document = qrvPluginDocumentInHostState (plugin, isVst3);
    if (document == nullptr || ! qrvPutOnePeakInState (*document, 1000.0, 9.0))
        return {};

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*document, chunk);
    return chunk;
}

class HostedGesture : public ::testing::TestWithParam<const char*>
{
protected:
    bool isVst3() const { return juce::String (GetParam()) == "VST3"; }
};

TEST_P (HostedGesture, AnEditorClosedWhileAKnobIsHeldEndsTheHostsGestureAndTheNextEditorTakesItsFirstDrag)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    // Scale 1, where the points above lie (another test of the run may have stored another).
    ASSERT_TRUE (qrvStoreEditorScale (1.0));
    auto plugin = qrvCreateHostedPlugin (isVst3() ? qrvVst3Format() : qrvLv2Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    // One filter, so that the Shift knob takes the pointer.
    qrvRestorePluginChunk (*plugin, chunkWithOnePeak (*plugin, isVst3()), isVst3());
    auto* shift = qrvFindHostedParameter (*plugin, "Shift");
    ASSERT_NE (shift, nullptr);

    // An LV2 host hears values from the blocks, and no gestures.
    QRVHostedToneThread tone (*plugin, sampleRate, blockSize, 1000.0);
    HostRecord host;
    if (isVst3())
        plugin->addListener (&host);

    const float before = shift->getValue();
    {
        auto window = std::make_unique<QRVHostedEditorWindow> (*plugin, *x);
        ASSERT_TRUE (window->isPainted()) << "the plug-in's window does not show its editor";

        const auto knob = window->onScreen (shiftKnob);
        x->press (knob, knob - juce::Point<int> (0, 60));
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return shift->getValue() > before + 0.1f; }, qrvHangGuardMs))
            << "the drag did not move Shift: " << shift->getValue();

        // The host closes the plug-in's window while the button is down; the release reaches no
        // window of the plug-in.
        window.reset();
        x->release();
        qrvRunMessageLoopFor (200);
    }

    if (isVst3())
    {
        const auto heard = host.events.joinIntoString (",");
        EXPECT_EQ (host.offHostThread.load(), 0) << heard;
        EXPECT_EQ (host.countOf ("begin"), 1) << heard;
        EXPECT_EQ (host.countOf ("end"), 1) << heard;
        EXPECT_TRUE (host.events[0].startsWith ("begin")) << heard;
        EXPECT_TRUE (host.events[host.events.size() - 1].startsWith ("end")) << heard;
        host.events.clear();
    }

    // Opened again, the editor takes the user's first drag as a drag.
    const float held = shift->getValue();
    {
        QRVHostedEditorWindow window (*plugin, *x);
        ASSERT_TRUE (window.isPainted()) << "the plug-in's window does not show its editor again";

        const auto knob = window.onScreen (shiftKnob);
        x->drag (knob, knob + juce::Point<int> (0, 60));
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return shift->getValue() < held - 0.1f; }, 3000))
            << "the first drag in the editor opened again moved nothing: " << held << " -> " << shift->getValue();
    }
    plugin->removeListener (&host);

    if (isVst3())
    {
        const auto heard = host.events.joinIntoString (",");
        EXPECT_EQ (host.offHostThread.load(), 0) << heard;
        EXPECT_EQ (host.countOf ("begin"), 1) << heard;
        EXPECT_EQ (host.countOf ("end"), 1) << heard;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedGesture, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVHostedGestureHostTest
