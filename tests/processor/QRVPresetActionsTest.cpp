/*
 * Loads preset documents through QRVPresetActions and checks both the order of the steps and the
 * state they leave. The fixture connects the services through a test locator and builds a graph
 * with one effect node. A typical test writes the current state into a document, changes the live
 * state, loads the document and looks for the saved values. Bus messages, fade calls and node
 * steps share one log, so their relative order can be compared as a single list.
 */
#include "BinaryData.h"
#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManager.h"
#include "core/parameters/QRVParameterTestSupport.h"
#include "core/presets/QRVCurrentPresetInfo.h"
#include "core/presets/QRVPresetActions.h"
#include "core/presets/QRVPresetManager.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVProcessorSettings.h"
#include "core/settings/QRVSessionInfo.h"
#include "engine/graph/QRVAudioGraphManager.h"
#include "engine/graph/QRVGraphTestProcessors.h"
#include "engine/node/QRVProcessorNodeBase.h"
#include "services/analytics/QRVAnalyticsManager.h"
#include "services/issues/QRVActionableIssueManager.h"
#include "services/issues/QRVIssueBase.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <gtest/gtest.h>
#include <thread>

namespace QRVPresetActionsTest
{
namespace
{

namespace
{
    // Ids of the graph's nodes. The effect's id is given both to the node's constructor and to
    // addNode, and the two must agree.
    constexpr int audioIn = 1, midiIn = 2, effect = 3, audioOut = 4, midiOut = 5;
    const juce::Identifier colourProperty { "Colour" };
    // Written only by initUserDefinedProperties, so finding it in the node's tree means that a
    // reset has run.
    const juce::Identifier defaultedProperty { "Defaulted" };

    /** The effect's node, writing what is done to its state into a shared log. */
    class RecordingNode : public QRVProcessorNodeBase
    {
    public:
        // The last base argument is also the type of the node's child in the Node_Properties
        // section, so documents built by hand must use the same text.
        RecordingNode (QRVProcessorInterface* locator, juce::StringArray& log)
            : QRVProcessorNodeBase (locator,
                                    BusesProperties().withInput ("Inputs", juce::AudioChannelSet::stereo(), true)
                                                     .withOutput ("Outputs", juce::AudioChannelSet::stereo(), true),
                                    effect, 0, "QRVTiravoNode_Main"),
              mLog (log)
        {
        }

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        using QRVProcessorNodeBase::processBlock;

        // Belongs to writing a document, not to loading one, so it is logged without the
        // suspension check. The property set here goes into the node's tree before the section is
        // taken from it.
        void prepareStateInformation() override
        {
            mLog.add ("prepareStateInformation");
            getStateTree().setProperty ("Written", "by the node", nullptr);
        }
        void stateInformationAboutToChange() override { _record ("aboutToChange"); }
        // The number in the log is the host flag: 0 for a preset, 1 for a restored host session.
        void stateInformationUpdated (bool fromHostState) override { _record ("updated " + juce::String (int (fromHostState))); }
        void initUserDefinedProperties() override
        {
            _record ("initUserDefinedProperties");
            getStateTree().setProperty (defaultedProperty, true, nullptr);
        }

        void playbackStartSync() override {}
        void playbackEnded() override {}
        void flushAndResync (bool) override {}
        void initMappedParameters() override {}
        void processMappedParameters (const juce::AudioBuffer<float>&) override {}
        void initVoicedParameters (int) override {}
        void processVoicedParameters (int) override {}
        void assertUserPropertiesNotUsingDefault() override {}

    private:
        /** Every state step must run while the node is suspended. */
        void _record (const juce::String& step) { mLog.add (step + (isSuspended() ? "" : " (NOT SUSPENDED)")); }

        juce::StringArray& mLog;
    };

    /** An instance with the real bus, parameters, settings, graph, issue queue, analytics and preset
        service; bus messages, fade calls and node steps go into one log in the order they happen. */
    class PresetActions : public ::testing::Test
    {
    protected:
        PresetActions()
        {
            mLocator.setMessageManager (&mBus);
            mLocator.setSessionInfo (&mSession);
            mLocator.setProcessorSettings (&mSettings);
            mLocator.setParameterManager (&mParameters);
            mLocator.setActionableIssueManager (&mIssues);
            // Created here and not as a plain member, so that the locator already holds the other
            // services set above.
            mAnalytics = std::make_unique<QRVAnalyticsManager> (&mLocator);
            mLocator.setAnalyticsManager (mAnalytics.get());
            mLocator.setPresetManager (&mPresets);
            mLocator.setAudioGraphManager (&mGraph);
            // Brings the locator's "waitForFadeout" and "fadeIn" calls into the same log as the
            // messages and node steps.
            mLocator.mOnAudioOperation = [this] (const juce::String& operation) { mLog.add (operation); };

            mParameters.registerParameters (mProcessor);
            mAnalytics->startSessionFunnel();

            // Only these three names are listened to, so other bus traffic cannot disturb the
            // exact log comparisons.
            for (const auto& name : { "PRESET_LOAD_STARTED", "PERFORM_PRESET_LOAD_STATE_VALIDATIONS", "PRESET_LOAD_FINISHED" })
                mListener.listenToMessage (name);
            mListener.mMessageCallback = [this] (const QRVMessage* message)
            {
                // A message without a value leaves a trailing space, which is why the tests expect
                // "PRESET_LOAD_STARTED " with one.
                mLog.add (message->mName + " " + message->mValue1.toString());
                // The version has to be caught at this moment: during the load the record holds
                // the document's version, and afterwards this build's.
                if (message->mName == "PERFORM_PRESET_LOAD_STATE_VALIDATIONS")
                    mVersionDuringValidations = record().mPresetVersion;
            };

            using namespace QRVGraphTest;
            mGraph.setPlayConfigDetails (2, 2, 44100.0, 512);
            auto node = std::make_unique<RecordingNode> (&mLocator, mLog);
            // Taken before the move below hands the node to the graph; the pointer does not own
            // it.
            mNode = node.get();
            addIONode (mGraph, IOProcessor::audioInputNode, audioIn);
            addIONode (mGraph, IOProcessor::midiInputNode, midiIn);
            mGraph.addNode (std::move (node), effect);
            addIONode (mGraph, IOProcessor::audioOutputNode, audioOut);
            addIONode (mGraph, IOProcessor::midiOutputNode, midiOut);
            // With true as the last argument one call links both channels, 0 to 0 and 1 to 1. The
            // two calls therefore make four connections.
            mGraph.createAndAddConnection (audioIn, 0, effect, 0, true);
            mGraph.createAndAddConnection (effect, 0, audioOut, 0, true);
            // The starting value that documents save; tests change it to another colour and check
            // whether "red" returns.
            mNode->getStateTree().setProperty (colourProperty, "red", nullptr);
        }

        // Lets messages that are still queued be delivered while the bus, the listener and the log
        // exist.
        ~PresetActions() override { qrvRunMessageLoopFor (10); }

        QRVPresetActions& actions() { return *mPresets.getPresetActions(); }
        QRVCurrentPresetInfo& record() { return *mPresets.getCurrentPresetInfo(); }
        QRVParameter& parameter (int index) { return *mParameters.getParameterForID (index); }
        juce::ValueTree& settingsTree() { return mSettings.mSettingsTree; }

        /** The current state as a preset document of the given version. */
        juce::ValueTree document (const juce::String& version)
        {
            juce::ValueTree root ("Tiravo");
            juce::ValueTree meta ("Meta");
            // The version is the part that the tests vary; it decides whether a load is accepted.
            meta.setProperty ("UUID", "uid-1", nullptr).setProperty ("PRODUCT_ID", "tiravo", nullptr).setProperty ("VERSION", version, nullptr);
            root.appendChild (meta, nullptr);

            juce::ValueTree appState ("App_State");
            // The copies are needed twice over: a ValueTree refers to shared data, so later
            // changes to the live state would reach the document, and a tree can have only one
            // parent.
            for (const auto section : { PresetSection::Parameters, PresetSection::NodeProperties, PresetSection::Connections,
                                        PresetSection::ProcessorGroupStates, PresetSection::ProcessorGroupBankStates })
                appState.appendChild (actions()._getPresetSection (section).createCopy(), nullptr);
            appState.appendChild (actions()._getPresetSection (PresetSection::GlobalProperties).createCopy(), nullptr);
            root.appendChild (appState, nullptr);
            // Writing the node section logs a step of its own. Clearing here lets a following load
            // start from an empty log, but also drops whatever was logged before.
            mLog.clear();
            return root;
        }

        void load (const juce::ValueTree& state, bool fromHostState = false)
        {
            // The path is fixed and need not exist, since the state is passed in as a tree; file,
            // name, id and pack are what the record should hold afterwards.
            actions().setCurrentPresetData (state, fromHostState, juce::File ("/presets/Factory/Warm.xml"), "Warm", "uid-1", "Factory");
        }

        void lowerFlags()
        {
            // A raised flag stays up across loads, so a test lowers both before the step whose
            // effect it wants to see.
            mSettings.mOversamplingChanged = false;
            mSettings.mBlockSizeChanged = false;
        }

        // Declaration order matters: the locator and the bus are built before the services that
        // take the locator, and are destroyed after them.
        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVMessageManager mBus { &mLocator };
        QRVSessionInfo mSession { &mLocator };
        QRVProcessorSettings mSettings { &mLocator };
        QRVBareProcessor mProcessor;
        QRVParameterManager mParameters { &mLocator };
        QRVActionableIssueManager mIssues { &mLocator };
        std::unique_ptr<QRVAnalyticsManager> mAnalytics;
        QRVPresetManager mPresets { &mLocator };
        QRVAudioGraphManager mGraph { &mLocator };
        QRVMessageListener mListener { &mLocator };
        // Owned by mGraph; set in the constructor.
        RecordingNode* mNode = nullptr;
        juce::StringArray mLog;
        juce::String mVersionDuringValidations;
    };
}

TEST_F (PresetActions, CompletedLoadRunsTheWholeBracketInOrder)
{
    auto state = document ("1.3.0");
    load (state);

    // Both node steps lie between the fade-out and the fade-in, and no entry carries the
    // suspension suffix. The 0 after the last two messages says that this is not host state.
    EXPECT_EQ (mLog, juce::StringArray ({ "PRESET_LOAD_STARTED ",
                                          "waitForFadeout",
                                          "aboutToChange",
                                          "updated 0",
                                          "PERFORM_PRESET_LOAD_STATE_VALIDATIONS 0",
                                          "PRESET_LOAD_FINISHED 0",
                                          "fadeIn" }));
    EXPECT_EQ (mLocator.mWaitForFadeoutCalls, 1);
    EXPECT_EQ (mLocator.mFadeInCalls, 1);
    // The load suspends the node for its state steps and has to resume it before it returns.
    EXPECT_FALSE (mNode->isSuspended());

    // The validations see the version the document was written with; once the load is done, the
    // record moves on to 1.4.0.
    EXPECT_EQ (mVersionDuringValidations, "1.3.0");
    EXPECT_EQ (record().mPresetVersion, "1.4.0");
    EXPECT_EQ (record().mPresetFile, juce::File ("/presets/Factory/Warm.xml"));
    EXPECT_EQ (record().mPresetName, "Warm");
    EXPECT_EQ (record().mPresetUID, "uid-1");
    EXPECT_EQ (record().mPresetPack, "Factory");
    EXPECT_TRUE (record().mHasLoadedPreset);

    // One counted preset load; restoring a host session counts none.
    EXPECT_EQ (mAnalytics->getPresetsLoadedCount(), 1);
    mLog.clear();
    load (state, true);
    // Entries 4 and 5 are the validation and finish messages, which now carry 1 for host state.
    EXPECT_EQ (mLog[4], "PERFORM_PRESET_LOAD_STATE_VALIDATIONS 1");
    EXPECT_EQ (mLog[5], "PRESET_LOAD_FINISHED 1");
    EXPECT_EQ (mAnalytics->getPresetsLoadedCount(), 1);
}

TEST_F (PresetActions, NewerMajorVersionsAreRefusedWithoutTouchingAnything)
{
    struct Case { const char* version; bool refused; const char* major; };
    for (const auto& c : { Case { "2.0.0", true, "2" }, Case { "10.0.0", true, "10" },
                           Case { "1.9.9", false, "" }, Case { "1.4.1", false, "" }, Case { "0.0.1", false, "" },
                           Case { "10.0", false, "" }, Case { "2.0.0b", false, "" }, Case { "3.0.0.1", false, "" } })
    {
        // The document saves 0.25 while the live value becomes 0.75, so the value after the load
        // tells whether the document was applied.
        parameter (0).setValue (0.25f);
        auto state = document (c.version);
        parameter (0).setValue (0.75f);
        // Cleared for each row, because an accepted row before it has set the flag.
        record().mHasLoadedPreset = false;
        // The rows share one queue, so each compares with the count before its own load.
        const auto issuesBefore = mIssues.getAllIssues().size();

        load (state);

        if (c.refused)
        {
            EXPECT_TRUE (mLog.isEmpty()) << c.version;   // no message, no fade, no node step
            EXPECT_NEAR (parameter (0).getValue(), 0.75f, 1.0e-5f) << c.version;
            EXPECT_FALSE (record().mHasLoadedPreset) << c.version;

            const auto queued = mIssues.getAllIssues();
            ASSERT_EQ (queued.size(), issuesBefore + 1) << c.version;
            EXPECT_EQ (queued.back()->getMessageToUser(), "Update required");
            EXPECT_EQ (queued.back()->getSubMessageToUser(), "This preset requires Tiravo v" + juce::String (c.major) + " or later to load.");
            EXPECT_EQ (queued.back()->getPromptToUser(), "Please update and try again.");
            EXPECT_EQ (queued.back()->getPanelIconData().first, BinaryData::actionable_issue_panel_bell_icon_svg);
            EXPECT_TRUE (queued.back()->isUnskippable());
        }
        else
        {
            // Seven entries are the complete sequence of an accepted load.
            EXPECT_EQ (mLog.size(), 7) << c.version;
            EXPECT_NEAR (parameter (0).getValue(), 0.25f, 1.0e-5f) << c.version;
            EXPECT_TRUE (record().mHasLoadedPreset) << c.version;
            EXPECT_EQ (mIssues.getAllIssues().size(), issuesBefore) << c.version;
        }
    }

    // The same refusal again is not queued twice.
    load (document ("2.0.0"));
    // One issue each for 2.0.0 and 10.0.0; the repeated 2.0.0 adds none.
    EXPECT_EQ (mIssues.getAllIssues().size(), 2u);
    // Six rows of the table were accepted and each faded in once; the three refusals never got
    // that far.
    EXPECT_EQ (mLocator.mFadeInCalls, 6);
}

TEST_F (PresetActions, AppliesParametersNodeStateAndConnections)
{
    parameter (2).setValue (0.125f);
    auto state = document ("1.4.0");

    // Each kind of state is now moved away from what the document holds: the parameter, the node
    // property and the wiring, which leads the input straight to the output.
    parameter (2).setValue (0.875f);
    mNode->getStateTree().setProperty (colourProperty, "blue", nullptr);
    mGraph.findAndRemoveConnection (effect, 0, audioOut, 0, true);
    mGraph.createAndAddConnection (audioIn, 0, audioOut, 0, true);

    load (state);

    EXPECT_NEAR (parameter (2).getValue(), 0.125f, 1.0e-5f);
    EXPECT_EQ (mNode->getStateTree()[colourProperty].toString(), "red");
    EXPECT_EQ (mNode->getStateTree()["Written"].toString(), "by the node");
    // Both channels are checked, since a link is stored as one connection per channel.
    EXPECT_TRUE (mGraph.connectionExists (effect, 0, audioOut, 0));
    EXPECT_TRUE (mGraph.connectionExists (effect, 1, audioOut, 1));
    // The load replaces the wiring and does not add to it, so the direct link made above must be
    // gone.
    EXPECT_FALSE (mGraph.connectionExists (audioIn, 0, audioOut, 0));

    // The document itself is left as it was.
    const auto nodeChild = state.getChildWithName ("App_State").getChildWithName ("Node_Properties").getChildWithName ("QRVTiravoNode_Main");
    EXPECT_EQ (nodeChild[colourProperty].toString(), "red");
}

TEST_F (PresetActions, GlobalPropertiesAreClampedAndRaiseFlagsOnlyOnChange)
{
    struct Case { juce::var oversampling, blockSize; int storedOversampling, storedBlockSize; bool oversamplingChanged, blockSizeChanged; };
    // The rows build on each other, because the settings keep their values between them. The
    // oversampling index is limited to 0 to 2, so 7 becomes 2 and -1 becomes 0, while a block size
    // of 9 is stored unchanged. A flag compares with the row before: 0 after a stored 0 raises
    // nothing, and the text "9" after the number 9 counts as equal.
    for (const auto& c : { Case { 7, 5, 2, 5, true, false },
                           Case { -1, 5, 0, 5, true, false },
                           Case { 0, 5, 0, 5, false, false },
                           Case { 1, 2, 1, 2, true, true },
                           Case { 1, {}, 1, 5, false, true },      // a missing block size reads 5
                           Case { {}, 9, 0, 9, true, true },       // a missing factor reads 0; the index is kept as is
                           Case { "2", "9", 2, 9, true, false } }) // texts, as XML gives them back
    {
        juce::ValueTree section ("Global_Properties");
        // A void value stands for a property that is absent from the section, not for one set to
        // void.
        if (! c.oversampling.isVoid())
            section.setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, c.oversampling, nullptr);
        if (! c.blockSize.isVoid())
            section.setProperty (QRVProcessorSettings::INTERNAL_BLOCK_SIZE, c.blockSize, nullptr);

        // Needed in each row; a flag left up by the previous one would look like a change.
        lowerFlags();
        // Applies the one section directly, without the fades, messages and version check of a
        // full load.
        actions()._setPresetSection (PresetSection::GlobalProperties, section, false);

        EXPECT_EQ (int (settingsTree()[QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY]), c.storedOversampling) << c.oversampling.toString();
        EXPECT_EQ (int (settingsTree()[QRVProcessorSettings::INTERNAL_BLOCK_SIZE]), c.storedBlockSize) << c.blockSize.toString();
        EXPECT_EQ (mSettings.mOversamplingChanged.load(), c.oversamplingChanged) << c.oversampling.toString();
        EXPECT_EQ (mSettings.mBlockSizeChanged.load(), c.blockSizeChanged) << c.blockSize.toString();
    }
}

TEST_F (PresetActions, MissingSectionsAreSkippedAndKeepTheirState)
{
    // Values other than 0 and 5 are chosen because those are what missing properties read as; a
    // section wrongly treated as empty would then show.
    settingsTree().setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, 2, nullptr);
    settingsTree().setProperty (QRVProcessorSettings::INTERNAL_BLOCK_SIZE, 3, nullptr);
    parameter (1).setValue (0.3f);
    // The wiring also differs from the fixture's, so that keeping it can be told from rebuilding
    // it.
    mGraph.findAndRemoveConnection (effect, 0, audioOut, 0, true);
    mGraph.createAndAddConnection (audioIn, 0, audioOut, 0, true);
    lowerFlags();

    juce::ValueTree withoutAppState ("Tiravo");   // no "Meta" either: reads as 0.0.0 and loads
    juce::ValueTree emptyAppState ("Tiravo");
    // The first document has no App_State at all, the second has one without sections; both must
    // behave the same.
    emptyAppState.appendChild (juce::ValueTree ("App_State"), nullptr);

    for (const auto& state : { withoutAppState, emptyAppState })
    {
        mLog.clear();
        load (state);

        // The node steps are missing here because they run only when a Node_Properties section is
        // present.
        EXPECT_EQ (mLog, juce::StringArray ({ "PRESET_LOAD_STARTED ", "waitForFadeout",
                                              "PERFORM_PRESET_LOAD_STATE_VALIDATIONS 0", "PRESET_LOAD_FINISHED 0", "fadeIn" }));
        EXPECT_EQ (mVersionDuringValidations, "0.0.0");
        EXPECT_EQ (record().mPresetVersion, "1.4.0");
        EXPECT_EQ (mNode->getStateTree()[colourProperty].toString(), "red");
        // A missing section is not a reset, so the node's defaults must not have been written.
        EXPECT_FALSE (mNode->getStateTree().hasProperty (defaultedProperty));
        EXPECT_NEAR (parameter (1).getValue(), 0.3f, 1.0e-5f);
        EXPECT_EQ (int (settingsTree()[QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY]), 2);
        EXPECT_EQ (int (settingsTree()[QRVProcessorSettings::INTERNAL_BLOCK_SIZE]), 3);
        EXPECT_FALSE (mSettings.mOversamplingChanged || mSettings.mBlockSizeChanged);
        EXPECT_TRUE (mGraph.connectionExists (audioIn, 1, audioOut, 1));
        EXPECT_FALSE (mGraph.connectionExists (effect, 1, audioOut, 1));
    }
}

TEST_F (PresetActions, WithoutConnectionsTheNodesBypassStillFollowsItsProperty)
{
    // A document without the connections section keeps the wiring, but whether the effect is
    // bypassed is what its node properties say (absent: not bypassed), in the graph as in the tree.
    struct Case { bool bypassedBefore; juce::var stored; bool bypassedAfter; };
    // The state before the load must not matter: 1 gives bypassed, while 0 or nothing gives not
    // bypassed, from either start.
    for (const auto& c : { Case { true, 0, false }, Case { true, {}, false }, Case { false, 1, true }, Case { true, 1, true },
                           Case { false, {}, false } })
    {
        // Set through the graph for each row, since the load of the row before has changed it.
        mGraph.setNodeBypassed (effect, c.bypassedBefore);

        juce::ValueTree nodeState ("QRVTiravoNode_Main");
        if (! c.stored.isVoid())
            nodeState.setProperty ("Bypassed", c.stored, nullptr);
        juce::ValueTree nodeProperties ("Node_Properties");
        nodeProperties.appendChild (nodeState, nullptr);
        juce::ValueTree appState ("App_State");
        appState.appendChild (nodeProperties, nullptr);
        juce::ValueTree state ("Tiravo");
        state.appendChild (appState, nullptr);

        // The document holds Node_Properties alone, so the wiring must survive, as the last check
        // of the loop confirms.
        load (state, true);

        const auto trace = "bypassed before " + juce::String (int (c.bypassedBefore)) + ", stored " + c.stored.toString();
        EXPECT_EQ (mGraph.getNodeForId ((unsigned) effect)->isBypassed(), c.bypassedAfter) << trace;
        EXPECT_EQ (mGraph.getNodeBypassed (effect), c.bypassedAfter) << trace;
        // An absent property is written out as "0" by the load, so the tree always ends with an
        // explicit value here.
        EXPECT_EQ (mNode->getStateTree()["Bypassed"].toString(), c.bypassedAfter ? "1" : "0") << trace;
        EXPECT_TRUE (mGraph.connectionExists (effect, 1, audioOut, 1)) << trace;
    }
}

TEST_F (PresetActions, NodePropertiesWithoutTheNodesChildResetItsUserProperties)
{
    juce::ValueTree state ("Tiravo");
    juce::ValueTree appState ("App_State");
    // The section is present but has no child for the node. Unlike a missing section, this makes
    // the load reset the node's user properties.
    appState.appendChild (juce::ValueTree ("Node_Properties"), nullptr);
    state.appendChild (appState, nullptr);

    load (state, true);

    // The reset falls between the two state notifications and so also runs while the node is
    // suspended.
    EXPECT_EQ (mLog, juce::StringArray ({ "PRESET_LOAD_STARTED ", "waitForFadeout",
                                          "aboutToChange", "initUserDefinedProperties", "updated 1",
                                          "PERFORM_PRESET_LOAD_STATE_VALIDATIONS 1", "PRESET_LOAD_FINISHED 1", "fadeIn" }));
    EXPECT_TRUE (mNode->getStateTree()[defaultedProperty]);
}

TEST_F (PresetActions, LockedNodePropertiesSurvivePresetsButNotHostState)
{
    // The document is written while the colour is still "red"; the lock set below then protects
    // the "blue" that follows.
    auto state = document ("1.4.0");
    mNode->getStateTree().setProperty (colourProperty, "blue", nullptr);
    mSession.setPropertyLocked (effect, colourProperty, true);

    load (state, false);
    EXPECT_EQ (mNode->getStateTree()[colourProperty].toString(), "blue");

    // The lock is still set, but a restored host session takes the stored value all the same.
    load (state, true);
    EXPECT_EQ (mNode->getStateTree()[colourProperty].toString(), "red");
}

TEST_F (PresetActions, WriterSectionsAndReaderOrder)
{
    // Listed in the numeric order of PresetSection, because the loop turns each index into a
    // section; a change to that enum has to be followed here.
    const juce::StringArray names { "Node_Properties", "Processor_Group_States", "Processor_Group_Bank_States",
                                    "Parameters", "Global_Properties", "Connections" };
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (actions()._getPresetSection (PresetSection (i)).getType().toString(), names[i]);

    // Reading all six sections prepares the node once, for its own section. This is checked before
    // the next call, which asks for that section again.
    EXPECT_EQ (mLog, juce::StringArray ({ "prepareStateInformation" }));
    const auto nodeSection = actions()._getPresetSection (PresetSection::NodeProperties);
    ASSERT_EQ (nodeSection.getNumChildren(), 1);
    EXPECT_EQ (nodeSection.getChild (0).getType().toString(), "QRVTiravoNode_Main");
    EXPECT_EQ (nodeSection.getChild (0)[colourProperty].toString(), "red");
    // Two stereo links, input to effect and effect to output, make four entries.
    EXPECT_EQ (actions()._getPresetSection (PresetSection::Connections).getNumChildren(), 4);
    // Comparing two ValueTrees tests for the same underlying object, so this section is the live
    // settings tree itself and callers that keep it must copy it.
    EXPECT_EQ (actions()._getPresetSection (PresetSection::GlobalProperties), settingsTree());
    EXPECT_EQ (actions()._getPresetSection (PresetSection::ProcessorGroupStates).getNumChildren(), 0);

    // Sections listed in reverse are still applied node first and connections last.
    auto state = document ("1.4.0");
    auto appState = state.getChildWithName ("App_State");
    // Moving the first child to an ever lower position reverses the list: a b c becomes b c a,
    // then c b a.
    for (int i = appState.getNumChildren() - 1; i > 0; --i)
        appState.moveChild (0, i, nullptr);
    ASSERT_EQ (appState.getChild (0).getType().toString(), "Global_Properties");

    load (state);
    // After the start message and the fade-out, the node's step is the first to be logged,
    // although its section no longer comes first.
    EXPECT_EQ (mLog[2], "aboutToChange");
    EXPECT_EQ (mLog.size(), 7);
}

TEST_F (PresetActions, LoadsARealPresetFile)
{
    parameter (4).setValue (0.6f);
    settingsTree().setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, 1, nullptr);
    auto state = document ("1.2.3");
    // An additional Meta property must not get in the way of the load.
    state.getChildWithName ("Meta").setProperty ("TAGS", "Warm;Bus", nullptr);

    const auto file = QRVFolderManager::getPresetsFolder().getChildFile ("Factory/Warm.xml");
    file.getParentDirectory().createDirectory();
    // Going through text matters because XML gives each property back as a string, which the load
    // then has to read as a number.
    ASSERT_TRUE (file.replaceWithText (state.toXmlString()));

    parameter (4).setValue (0.1f);
    // The document holds 1, so setting 0 here makes the load a real change that raises the
    // oversampling flag.
    settingsTree().setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, 0, nullptr);
    mNode->getStateTree().setProperty (colourProperty, "green", nullptr);
    lowerFlags();

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    actions().setCurrentPresetData (juce::ValueTree::fromXml (*xml), false, file, "Warm", "uid-1", "Factory");

    EXPECT_NEAR (parameter (4).getValue(), 0.6f, 1.0e-6f);
    EXPECT_EQ (int (settingsTree()[QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY]), 1);
    EXPECT_TRUE (mSettings.mOversamplingChanged.load());
    // The block size was never touched, so the document repeats the live value and no flag is
    // raised.
    EXPECT_FALSE (mSettings.mBlockSizeChanged.load());
    EXPECT_EQ (mNode->getStateTree()[colourProperty].toString(), "red");
    EXPECT_EQ (mVersionDuringValidations, "1.2.3");
    EXPECT_EQ (record().mPresetFile, file);
}

TEST_F (PresetActions, LoadFromAnotherThreadPostsItsMessagesToTheMessageThreadInOrder)
{
    const auto savedValue = parameter (5).getValue();
    auto state = document ("1.1.0");
    // Picks a value at least 0.4 away from the saved one, so that the restored value cannot be
    // mistaken for it.
    parameter (5).setValue (savedValue > 0.5f ? 0.1f : 0.9f);
    // The node's steps are left out of the log here: it is written from both threads.
    mNode->getStateTree().setProperty (colourProperty, "blue", nullptr);
    auto appState = state.getChildWithName ("App_State");
    // Without this section the load runs no node steps; the "blue" set above is not part of what
    // is checked.
    appState.removeChild (appState.getChildWithName ("Node_Properties"), nullptr);

    std::thread worker ([&] { load (state); });
    // The log is not locked, so the worker has to be finished before this thread reads it. The
    // message loop does not run until then, which keeps the posted messages waiting.
    worker.join();

    // Everything but the bus messages already happened on the worker.
    EXPECT_EQ (mLog, juce::StringArray ({ "waitForFadeout", "fadeIn" }));
    // The parameter is already restored although no message has been delivered yet.
    EXPECT_NEAR (parameter (5).getValue(), savedValue, 1.0e-5f);

    // Two fade entries are there already; running the loop delivers the three posted messages.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mLog.size() == 5; }));
    EXPECT_EQ (mLog, juce::StringArray ({ "waitForFadeout", "fadeIn", "PRESET_LOAD_STARTED ",
                                          "PERFORM_PRESET_LOAD_STATE_VALIDATIONS 0", "PRESET_LOAD_FINISHED 0" }));
    // Delivered after the load ended: the record already holds this build's version.
    EXPECT_EQ (mVersionDuringValidations, "1.4.0");
}

} // namespace
} // namespace QRVPresetActionsTest
