#include "host/QRVHostedEditorPicture.h"
#include "host/QRVHostedPlugin.h"
#include "host/QRVXServerInput.h"

#include "support/QRVOnePeakState.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVScreenshots.h"

#include <gtest/gtest.h>

#include <atomic>

namespace QRVHostedGestureHostTest
{
namespace
{

// A knob of the built VST3's editor held with the real pointer in JUCE's VST3 hosting, and the
// editor closed while the button is still down, as a host closes a plug-in's window: the host
// hears the gesture begin and end, once each, on its own thread, with the values between them.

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

juce::MemoryBlock chunkWithOnePeak (juce::AudioPluginInstance& plugin)
{
    auto document = qrvPluginDocumentInHostState (plugin, true);
    if (document == nullptr || ! qrvPutOnePeakInState (*document, 1000.0, 9.0))
        return {};

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*document, chunk);
    return chunk;
}

TEST (HostedVst3Gesture, AnEditorClosedWhileAKnobIsHeldEndsTheHostsGestureOnItsThread)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    // One filter, so that the Shift knob takes the pointer.
    qrvRestorePluginChunk (*plugin, chunkWithOnePeak (*plugin), true);

    HostRecord host;
    plugin->addListener (&host);

    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto window = std::make_unique<juce::DocumentWindow> ("Tiravo (VST3)", juce::Colours::black, 0);
    window->setUsingNativeTitleBar (false);
    window->setContentNonOwned (editor.get(), true);
    window->setTopLeftPosition (40, 40);
    window->setVisible (true);

    int step = 0;
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
    {
        x->moveTo (editor->getScreenBounds().getCentre() + juce::Point<int> (step++ % 2, 0));
        return QRVHostedEditorPicture::showsPresetBarSeparators (x->grab (editor->getScreenBounds()));
    }, qrvHangGuardMs)) << "the plug-in's window does not show its editor";
    QRVScreenshots::save (x->grab (editor->getScreenBounds()), "hosted_gesture_editor");

    const auto knob = editor->getScreenPosition() + shiftKnob;
    x->press (knob, knob - juce::Point<int> (0, 60));
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return host.countOf ("value") > 0; }, qrvHangGuardMs))
        << "the drag reached no parameter: " << host.events.joinIntoString (",");

    // The host closes the plug-in's window while the button is down.
    window->clearContentComponent();
    editor.reset();
    window.reset();
    x->release();
    qrvRunMessageLoopFor (200);
    plugin->removeListener (&host);

    const auto heard = host.events.joinIntoString (",");
    EXPECT_EQ (host.offHostThread.load(), 0) << heard;
    EXPECT_EQ (host.countOf ("begin"), 1) << heard;
    EXPECT_EQ (host.countOf ("end"), 1) << heard;
    EXPECT_TRUE (host.events[0].startsWith ("begin")) << heard;
    EXPECT_TRUE (host.events[host.events.size() - 1].startsWith ("end")) << heard;
}

} // namespace
} // namespace QRVHostedGestureHostTest
