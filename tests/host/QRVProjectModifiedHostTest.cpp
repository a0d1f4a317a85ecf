#include "host/QRVHostedEditorPicture.h"
#include "host/QRVHostedEditorScale.h"
#include "host/QRVHostedEditorWindow.h"
#include "host/QRVHostedPlugin.h"
#include "host/QRVHostedToneThread.h"
#include "host/QRVXServerInput.h"

#include "core/settings/QRVFolderManager.h"
#include "support/QRVOnePeakState.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>

namespace QRVProjectModifiedHostTest
{
namespace
{

// The built plug-in in JUCE's VST3 and LV2 hosting, its editor worked with the X server's pointer:
// a change of the user's to what the plug-in's state keeps beyond the host's parameters (a filter
// drawn or dragged, a sub-preset loaded, a parameter locked) has the host take its project as
// modified, so that it asks before closing it, once per gesture; a fresh instance, its editor
// opening and the host's own restore do not.

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** Points of the editor's 746 x 431 main view at scale 1: the graph (724 x 238 at (11, 36)), the
    preset bar's next button, and the Shift knob's centre. */
const juce::Point<int> graphTopLeft { 11, 36 };
const juce::Point<int> nextButton { 464 + 12, 2 + 12 };
const juce::Point<int> shiftKnob { 229 + 50, 301 + 38 };

/** An empty place of the graph, far from the restored peak at 1 kHz, +9 dB. */
const juce::Point<int> newFilterSpot { 150, 180 };

/** What the host hears of a changed state: JUCE's VST3 hosting turns the plug-in's setDirty into
    it, its LV2 hosting a state:StateChanged that a block leaves on the notify port (heard on the
    thread that plays the blocks). */
struct ModifiedCount : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }

    std::atomic<int> count { 0 };
};

/** The effect node's element of the plug-in's document in the host's state. */
const juce::XmlElement* effectNodeIn (const juce::XmlElement* document)
{
    auto* appState = document != nullptr ? document->getChildByName ("App_State") : nullptr;
    auto* properties = appState != nullptr ? appState->getChildByName ("Node_Properties") : nullptr;
    return properties != nullptr ? properties->getChildByName ("QRVTiravoNode_Main") : nullptr;
}

int numPathsSaved (juce::AudioPluginInstance& plugin, bool isVst3)
{
    const auto document = qrvPluginDocumentInHostState (plugin, isVst3);
    auto* node = effectNodeIn (document.get());
    auto* tiravo = node != nullptr ? node->getChildByName ("TIRAVO") : nullptr;
    return tiravo != nullptr ? tiravo->getIntAttribute ("NUM_GROUPS") : -1;
}

juce::String subPresetNameSaved (juce::AudioPluginInstance& plugin, bool isVst3)
{
    const auto document = qrvPluginDocumentInHostState (plugin, isVst3);
    auto* node = effectNodeIn (document.get());
    return node != nullptr ? node->getStringAttribute ("SubPresetName") : juce::String();
}

/** The effect's saved paths, as text. */
juce::String pathsSaved (juce::AudioPluginInstance& plugin, bool isVst3)
{
    const auto document = qrvPluginDocumentInHostState (plugin, isVst3);
    auto* node = effectNodeIn (document.get());
    auto* tiravo = node != nullptr ? node->getChildByName ("TIRAVO") : nullptr;
    return tiravo != nullptr ? tiravo->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String();
}

bool savesALockedParameter (juce::AudioPluginInstance& plugin, bool isVst3)
{
    const auto document = qrvPluginDocumentInHostState (plugin, isVst3);
    auto* session = document != nullptr ? document->getChildByName ("SessionInfo") : nullptr;
    for (int i = 0; session != nullptr && i < session->getNumAttributes(); ++i)
        if (session->getAttributeName (i).startsWith ("PARAM_LOCK_") && session->getAttributeValue (i).getIntValue() == 1)
            return true;
    return false;
}

class ProjectModified : public ::testing::TestWithParam<const char*>
{
protected:
    bool isVst3() const { return juce::String (GetParam()) == "VST3"; }

    /** The plug-in's chunk with one peak at 1 kHz, +9 dB, and its document's effect node as a
        sub-preset file of the user's. */
    juce::MemoryBlock chunkWithOnePeak (juce::AudioPluginInstance& plugin, const juce::File& subPresetFile)
    {
        auto document = qrvPluginDocumentInHostState (plugin, isVst3());
        if (document == nullptr || ! qrvPutOnePeakInState (*document, 1000.0, 9.0))
            return {};

        juce::XmlElement subPreset ("QRVTiravoNode");
        subPreset.addChildElement (new juce::XmlElement (*document->getChildByName ("Meta")));
        auto* nodeProperties = new juce::XmlElement (*effectNodeIn (document.get()));
        nodeProperties->setTagName ("Node_Properties");
        nodeProperties->setAttribute ("SubPresetName", subPresetFile.getFileNameWithoutExtension());
        subPreset.addChildElement (nodeProperties);
        subPreset.createNewChildElement ("Parameters");
        subPresetFile.getParentDirectory().createDirectory();
        subPreset.writeTo (subPresetFile);

        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        return chunk;
    }

    /** Runs the message loop for a while, and returns how often the host heard of a change by then. */
    int settledCount (const ModifiedCount& heard)
    {
        qrvRunMessageLoopFor (500);
        return heard.count.load();
    }
};

TEST_P (ProjectModified, TheUsersEditsSubPresetLoadsAndLocksMarkTheProjectModifiedAndNeitherCreationNorARestoreDoes)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const QRVTemporaryDataHome dataHome;
    ASSERT_TRUE (qrvStoreEditorScale (1.0));
    const auto subPresetFile = QRVFolderManager::getUserSubPresetsFolder ("Tiravo").getChildFile ("One Peak.xml");

    ModifiedCount heard;
    auto plugin = qrvCreateHostedPlugin (isVst3() ? qrvVst3Format() : qrvLv2Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->addListener (&heard);
    plugin->prepareToPlay (sampleRate, blockSize);
    const auto chunk = chunkWithOnePeak (*plugin, subPresetFile);
    ASSERT_FALSE (chunk.isEmpty());
    ASSERT_TRUE (subPresetFile.existsAsFile());

    // LV2 hosting hears the change from the blocks.
    QRVHostedToneThread tone (*plugin, sampleRate, blockSize, 1000.0);
    {
        QRVHostedEditorWindow window (*plugin, *x);
        ASSERT_TRUE (window.isPainted()) << "the plug-in's window does not show its editor";
        EXPECT_EQ (settledCount (heard), 0) << "a fresh instance with its editor open";

        // The host restores a project with the editor open: the host's own state is no change.
        qrvRestorePluginChunk (*plugin, chunk, isVst3());
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return numPathsSaved (*plugin, isVst3()) == 1; }, qrvHangGuardMs));
        EXPECT_EQ (settledCount (heard), 0) << "after the host's restore";

        // A double-click on the graph draws a filter.
        x->doubleClick (window.onScreen (graphTopLeft + newFilterSpot));
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return numPathsSaved (*plugin, isVst3()) == 2; }, qrvHangGuardMs))
            << "the double-click drew no filter";
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return heard.count.load() > 0; }, qrvHangGuardMs))
            << "the host did not hear of the filter drawn";
        const int afterEdit = settledCount (heard);

        // Dragging its point, in many steps of the pointer, is one gesture: the host hears of it
        // once, as the filter is let go.
        const auto pathsBeforeDrag = pathsSaved (*plugin, isVst3());
        x->drag (window.onScreen (graphTopLeft + newFilterSpot), window.onScreen (graphTopLeft + newFilterSpot + juce::Point<int> (80, -50)), 24);
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return pathsSaved (*plugin, isVst3()) != pathsBeforeDrag; }, qrvHangGuardMs))
            << "the drag moved no filter";
        EXPECT_EQ (settledCount (heard), afterEdit + 1) << "the drag's steps";
        const int afterDrag = heard.count.load();

        // The preset bar's next button loads a sub-preset.
        x->click (window.onScreen (nextButton));
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return subPresetNameSaved (*plugin, isVst3()).isNotEmpty(); }, qrvHangGuardMs))
            << "the next button loaded no sub-preset";
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return heard.count.load() > afterDrag; }, qrvHangGuardMs))
            << "the host did not hear of the sub-preset loaded";
        const int afterLoad = settledCount (heard);

        // The Shift knob's menu locks its parameter against preset loads: its second item.
        x->rightClick (window.onScreen (shiftKnob));
        unsigned long menu = 0;
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return (menu = x->findWindowNamed ("menu")) != 0; }, 5000)) << "no menu opened";
        qrvRunMessageLoopFor (200);
        const auto menuBounds = x->getScreenBounds (menu);
        x->click ({ menuBounds.getCentreX(), menuBounds.getY() + menuBounds.getHeight() * 3 / 4 });
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return savesALockedParameter (*plugin, isVst3()); }, qrvHangGuardMs))
            << "the menu locked no parameter";
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return heard.count.load() > afterLoad; }, qrvHangGuardMs))
            << "the host did not hear of the lock";
        const int afterLock = settledCount (heard);

        // The host restores again: nothing more.
        qrvRestorePluginChunk (*plugin, chunk, isVst3());
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return numPathsSaved (*plugin, isVst3()) == 1; }, qrvHangGuardMs));
        EXPECT_EQ (settledCount (heard), afterLock) << "after the host's second restore";
    }
    plugin->removeListener (&heard);
}

INSTANTIATE_TEST_SUITE_P (Formats, ProjectModified, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVProjectModifiedHostTest
