/*
 * Exercises the modulation manager against a real parameter set and state tree, without a
 * modulator node behind it. The fixture wires bus, parameters and manager into one locator; tests
 * then create or remove assignments through the manager and read the outcome from the tree's
 * properties, the returned removal records, the highlight state and recording listeners. An
 * assignment is a parameter and modulator pair whose amount, bypass, polarity, skew and depth
 * range are separate properties. Adding a depth modulation moves the amount into the range, and
 * removing it merges the range back.
 */
#include "core/parameters/QRVParameterTestSupport.h"

#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/messaging/QRVMessageManager.h"
#include "core/modulation/QRVModulationManager.h"
#include "core/parameters/QRVParameterTable.h"
#include "definitions/QRVInterfaceDefines.h"

#include <gtest/gtest.h>
#include <vector>

namespace QRVModulationManagerTest
{
namespace
{

namespace
{
    // Parameter indices used by the tests. Their property names start with InputGain, Morph and
    // Scale, followed by the setting and the modulator index, as in MorphModAmount1.
    enum { input = 0, morph = 3, scale = 7 };

    // Takes the locator through the inherited constructor and is notified without an explicit add
    // call in the tests, so the manager must already be set in the locator when one is created.
    struct CountingHighlightListener : public QRVModulationHighlightState::Listener
    {
        using QRVModulationHighlightState::Listener::Listener;
        void modulatorsHighlightStateChanged() override { ++mCalls; }
        int mCalls = 0;
    };

    struct BypassListener : public QRVModulationManager::Listener
    {
        using QRVModulationManager::Listener::Listener;
        // Stores the pair in argument order, parameter first, so a swapped pair would fail the
        // comparison.
        void connectionBypassStateChanged (int parameterIndex, int modulatorIndex) override { mCalls.add ({ parameterIndex, modulatorIndex }); }
        juce::Array<std::pair<int, int>> mCalls;
    };

    /** Records the edits reported to the usage analytics. */
    struct RecordingAnalytics : public QRVAnalyticsManagerInterface
    {
        void pushActiveAudioGenerated (float) override {}
        void pushSessionEvent (QRVEventType) override {}
        // Kept as plain integers so that a whole sequence of edits can be compared with a list of
        // numbers.
        void pushEditEvent (QRVCreationEditType kind) override { mKinds.push_back ((int) kind); }
        void completeSessionFunnel (QRVFunnelCompletion) override {}
        bool isSessionFunnelOpen() const override { return true; }
        std::vector<int> mKinds;
    };

    /** An instance with a bus, the eight parameters, the effect node's state tree and the
        modulation manager, all reached through the locator as the views reach them. */
    class ModulationManager : public ::testing::Test
    {
    protected:
        // Order matters: the manager is built from the locator, so the bus and the registered
        // parameters are put in place first. The locator learns of the manager last, once it
        // exists.
        ModulationManager()
        {
            mLocator.setMessageManager (&mBus);
            mLocator.setParameterManager (&mParameters);
            mParameters.registerParameters (mProcessor);
            mManager = std::make_unique<QRVModulationManager> (&mLocator);
            mLocator.setModulationManager (mManager.get());
        }

        ~ModulationManager() override
        {
            // Runs before any member is destroyed, so the locator no longer leads to the manager
            // by the time the manager goes away.
            mLocator.setModulationManager (nullptr);
        }

        QRVParameter& parameter (int index) { return *mParameters.getParameterForID (index); }
        // Reads the tree directly instead of asking the manager, which lets a test check the
        // stored name and type as well as the value.
        juce::var property (const char* name) const { return mParameters.mNodeTree.getProperty (name); }

        /** Writes an assignment's settings as a preset would have left them. */
        void storeSettings (int modulator, double amount, bool bypass, bool bipolar, double skew, double depth)
        {
            // Written past the manager, so no listener is told, no highlight changes and no amount
            // is limited. The settings go to the input parameter, and the null argument means that
            // no undo step is recorded.
            auto& tree = mParameters.mNodeTree;
            const auto& info = parameter (input).getParamInfo();
            tree.setProperty (info.getModIdentifier (QRVParamInfo::ModAmount, modulator), amount, nullptr);
            tree.setProperty (info.getModIdentifier (QRVParamInfo::ModBypass, modulator), bypass, nullptr);
            tree.setProperty (info.getModIdentifier (QRVParamInfo::ModBiPolar, modulator), bipolar, nullptr);
            tree.setProperty (info.getModIdentifier (QRVParamInfo::ModRemapSkew, modulator), skew, nullptr);
            tree.setProperty (info.getModIdentifier (QRVParamInfo::DepthModRange, modulator), depth, nullptr);
        }

        QRVTestLocator mLocator;
        QRVMessageManager mBus { &mLocator };
        QRVBareProcessor mProcessor;
        QRVParameterManagerWithNode mParameters { &mLocator };
        // Declared last and therefore destroyed first, while the bus, the parameters and the
        // locator it was built with still exist.
        std::unique_ptr<QRVModulationManager> mManager;
    };
}

TEST_F (ModulationManager, StartsEmptyWithThePaletteColours)
{
    using namespace QRVInterfaceDefines::Colors;

    EXPECT_FALSE (mManager->mModMatrixEnabled);
    EXPECT_EQ (mManager->mHighlightState->getActiveModulator(), -1);
    EXPECT_EQ (mManager->mConnectionColours[0][0], YELLOW_100);
    EXPECT_EQ (mManager->mConnectionColours[0][1], YELLOW_200);
    EXPECT_EQ (mManager->mConnectionColours[1][0], PURPS_200);
    EXPECT_EQ (mManager->mConnectionColours[1][1], BLUE_300);
    EXPECT_EQ (mManager->mConnectionColours[2][0], MONO_300);
    EXPECT_EQ (mManager->mConnectionColours[2][1], MONO_400);
}

TEST_F (ModulationManager, NewAssignmentsAndDepthModulationsAreReportedAsEdits)
{
    RecordingAnalytics analytics;
    mLocator.setAnalyticsManager (&analytics);

    // Four edits, of which the two creations are reported, as kinds 2 and 3 in that order. The two
    // removals add nothing.
    mManager->createModulationConnection (morph, 1, false);
    mManager->createDepthModulationConnection (morph, 1, 0, false, false);
    mManager->removeDepthModulationConnection (morph, -1, 1, false);
    mManager->removeModulationConnection (morph, 1, false);
    EXPECT_EQ (analytics.mKinds, (std::vector<int> { 2, 3 }));

    // A parameter that takes no modulation reports nothing.
    auto info = QRVParameters::getParameterInfo (input);
    // Changes a copy of the info, so the registered input parameter stays modulatable. The extra
    // parameter gets index 8, the first one after the registered 0 to 7.
    info.isModulatable = false;
    mParameters.mExtraParameter = std::make_unique<QRVParameter> (info, 8, &mLocator);
    mManager->createModulationConnection (8, 0, false);
    EXPECT_EQ (analytics.mKinds.size(), 2u);

    // The recorder is local to this test while the locator belongs to the fixture, so the pointer
    // is cleared before the recorder disappears.
    mLocator.setAnalyticsManager (nullptr);
}

TEST_F (ModulationManager, NewAssignmentsTakeAQuarterOrWhatIsLeftAboveTheValue)
{
    struct Case { float value; float amount; };
    // The amount is the smaller of 0.25 and the distance to 1. At 0.5 there is 0.5 left, so 0.25
    // is taken; at 0.8 only 0.2 remains; at 1.0 nothing does, and the assignment starts at zero.
    const Case cases[] { { 0.5f, 0.25f }, { 0.8f, 0.2f }, { 1.0f, 0.0f }, { 0.0f, 0.25f } };

    for (const auto& c : cases)
    {
        parameter (morph).setValue (c.value);
        // The same slot is used in each round, so creating an assignment again replaces the
        // earlier amount instead of keeping or adding to it.
        mManager->createModulationConnection (morph, 1, false);
        EXPECT_FLOAT_EQ (mManager->getModulationAmount (morph, 1), c.amount) << c.value;
        // The amount is handled as a float but has to be stored as a double; the number comparison
        // above would not notice another type.
        EXPECT_TRUE (property ("MorphModAmount1").isDouble());
    }
}

TEST_F (ModulationManager, ANewAssignmentTellsTheParameterAndSelectsItsModulator)
{
    QRVRecordingParameterListener listener;
    // Created before the assignment, so its count covers the whole creation: selecting the
    // modulator sets both selection and highlight but notifies once.
    CountingHighlightListener highlight (&mLocator);
    parameter (scale).addListener (&listener);

    mManager->createModulationConnection (scale, 2, false);

    EXPECT_EQ (listener.mCalls, juce::StringArray ({ "modulator QRVTiravoNode_Main_Scale 2" }));
    EXPECT_EQ (mManager->mHighlightState->getSelectedModulator(), 2);
    EXPECT_EQ (mManager->mHighlightState->getHighlightedModulator(), 2);
    EXPECT_EQ (highlight.mCalls, 1);
    parameter (scale).removeListener (&listener);
}

TEST_F (ModulationManager, AParameterThatCannotBeModulatedTakesNoAssignment)
{
    auto info = QRVParameters::getParameterInfo (input);
    info.isModulatable = false;
    mParameters.mExtraParameter = std::make_unique<QRVParameter> (info, 8, &mLocator);
    QRVRecordingParameterListener listener;
    mParameters.mExtraParameter->addListener (&listener);
    CountingHighlightListener highlight (&mLocator);

    // Both kinds of creation must be refused before anything is written. An empty tree, a silent
    // parameter listener and an unchanged highlight together show that no partial assignment is
    // left.
    mManager->createModulationConnection (8, 0, false);
    mManager->createDepthModulationConnection (8, 0, 1, false, false);

    EXPECT_EQ (mParameters.mNodeTree.getNumProperties(), 0);
    EXPECT_TRUE (listener.mCalls.isEmpty());
    EXPECT_EQ (highlight.mCalls, 0);
    EXPECT_FALSE (mManager->isNewModConnectionAcceptable (8, 0));
    mParameters.mExtraParameter->removeListener (&listener);
}

TEST_F (ModulationManager, EachSettingOfASlotHasItsOwnAttributeName)
{
    // The amount of 0.5 is set first because creating the depth modulation moves it: afterwards
    // ModAmount3 reads 0 and DepthModRange3 reads 0.5, while the polarity keeps its own value.
    mManager->setModulationAmount (input, 3, 0.5f);
    mManager->setModulationBipolar (input, 3, true);
    mManager->createDepthModulationConnection (input, 3, 0, false, false);

    EXPECT_FLOAT_EQ ((float) property ("InputGainModAmount3"), 0.0f);
    EXPECT_FLOAT_EQ ((float) property ("InputGainDepthModRange3"), 0.5f);
    EXPECT_TRUE ((bool) property ("InputGainModBiPolar3"));
    EXPECT_FALSE (mManager->isModulationBypassed (input, 3));

    // The node's state round-trips through XML with every setting intact.
    const auto restored = juce::ValueTree::fromXml (mParameters.mNodeTree.toXmlString());
    ASSERT_TRUE (restored.isValid());
    EXPECT_TRUE (restored.isEquivalentTo (mParameters.mNodeTree));
}

TEST_F (ModulationManager, RemovingAnAssignmentResetsItAndReturnsItsOldSettings)
{
    // Every setting except the depth range gets a value that differs from the reset state, so a
    // setting that was not recorded or not reset would be noticed.
    storeSettings (0, 0.4, true, true, 0.3, 0.0);

    // The record has to be filled before the reset: it carries 0.4, 0.3 and both flags, while the
    // properties read below are already back to zero and false.
    const auto record = mManager->removeModulationConnection (input, 0, false);

    EXPECT_TRUE (record.mRemoved);
    EXPECT_EQ (record.mParameterIndex, input);
    EXPECT_EQ (record.mModulatorIndex, 0);
    EXPECT_FLOAT_EQ (record.mAmount, 0.4f);
    EXPECT_TRUE (record.mBypassed);
    EXPECT_TRUE (record.mBiPolar);
    EXPECT_FLOAT_EQ (record.mRemapSkew, 0.3f);
    // The stored depth range was zero, which counts as having no depth modulation.
    EXPECT_FALSE (record.mHadDepthModulation);

    EXPECT_EQ ((double) property ("InputGainModAmount0"), 0.0);
    EXPECT_FALSE ((bool) property ("InputGainModBypass0"));
    EXPECT_FALSE ((bool) property ("InputGainModBiPolar0"));
    EXPECT_EQ ((double) property ("InputGainModRemapSkew0"), 0.0);
    EXPECT_EQ ((double) property ("InputGainDepthModRange0"), 0.0);
}

TEST_F (ModulationManager, RemovingAnAssignmentRemovesItsDepthModulationFirst)
{
    // Only a range is stored, with an amount of zero and no depth modulator linked. That is enough
    // to count as a depth modulation, and the record gives its modulator as -1.
    storeSettings (1, 0.0, false, false, 0.0, 0.2);

    const auto record = mManager->removeModulationConnection (input, 1, false);

    EXPECT_TRUE (record.mHadDepthModulation);
    EXPECT_EQ (record.mDepthModulation.mDepthModulatorIndex, -1);
    EXPECT_FLOAT_EQ (record.mDepthModulation.mDepthRange, 0.2f);
    // Nothing of the assignment stays behind.
    EXPECT_EQ (mManager->getModulationAmount (input, 1), 0.0f);
    // Removing the depth modulation puts 0.2 back into the amount, so it has to happen before the
    // amount is reset. The other way round, the 0.2 would remain as an amount.
    EXPECT_EQ (mManager->getDepthModulationRange (input, 1), 0.0f);
}

TEST_F (ModulationManager, DepthModulationMovesTheAmountToTheRangeAndBack)
{
    mManager->setModulationAmount (input, 0, 0.3f);

    // The arguments are the parameter, the modulator whose amount is controlled, and the depth
    // modulator. The removal below takes the last two in the opposite order: 4 first, then 0.
    mManager->createDepthModulationConnection (input, 0, 4, false, false);
    EXPECT_EQ (mManager->getModulationAmount (input, 0), 0.0f);
    EXPECT_FLOAT_EQ (mManager->getDepthModulationRange (input, 0), 0.3f);
    // The assignment's own modulator becomes the selected one, not the depth modulator 4.
    EXPECT_EQ (mManager->mHighlightState->getSelectedModulator(), 0);

    const auto record = mManager->removeDepthModulationConnection (input, 4, 0, false);
    // The amount was zero, so the range comes back unchanged as 0.3.
    EXPECT_FLOAT_EQ (mManager->getModulationAmount (input, 0), 0.3f);
    EXPECT_EQ (mManager->getDepthModulationRange (input, 0), 0.0f);
    EXPECT_EQ (record.mDepthModulatorIndex, 4);
    EXPECT_FLOAT_EQ (record.mDepthRange, 0.3f);
}

TEST_F (ModulationManager, TheRangeReturnsToTheAmountBySign)
{
    struct Case { float amount, range, result; };
    // Sums are limited to the range from -1 to 1: 0.6 + 0.7 = 1.3 becomes 1, and -0.9 - 0.5 = -1.4
    // becomes -1, while -0.3 - 0.5 = -0.8 fits and stays.
    const Case cases[] {
        { 0.6f, 0.7f, 1.0f },     // same sign: added, limited
        { -0.2f, 0.5f, -0.2f },   // opposite signs: the amount stays
        { 0.0f, -0.4f, -0.4f },   // no amount: the range
        { -0.3f, -0.5f, -0.8f },
        { -0.9f, -0.5f, -1.0f },
        { 0.3f, -0.0f, 0.3f },    // a zero range counts by its sign
    };

    for (const auto& c : cases)
    {
        mManager->setModulationAmount (input, 0, c.amount);
        // Set directly in the tree, because creating a depth modulation would zero the amount and
        // these cases need both values at once.
        mParameters.mNodeTree.setProperty ("InputGainDepthModRange0", (double) c.range, nullptr);

        mManager->removeDepthModulationConnection (input, 2, 0, false);
        EXPECT_FLOAT_EQ (mManager->getModulationAmount (input, 0), c.result) << c.amount << " " << c.range;
        // The range is cleared in every case, also where it was not added to the amount.
        EXPECT_EQ (mManager->getDepthModulationRange (input, 0), 0.0f);
    }
}

TEST_F (ModulationManager, RemovalsTellTheParameterAndClearTheRemovedHighlight)
{
    QRVRecordingParameterListener listener;
    parameter (input).addListener (&listener);
    mManager->createModulationConnection (input, 3, false);
    // Drops the call caused by the creation, so that the expected list holds the removal alone.
    listener.mCalls.clear();

    mManager->removeModulationConnection (input, 3, false);

    EXPECT_EQ (listener.mCalls, juce::StringArray ({ "modulator QRVTiravoNode_Main_InputGain 3" }));
    EXPECT_EQ (mManager->mHighlightState->getHighlightedModulator(), -1);
    // Only the highlight is cleared. The selection stays at 3, so the same modulator remains the
    // active one after its assignment is gone.
    EXPECT_EQ (mManager->mHighlightState->getSelectedModulator(), 3);
    // Without a graph link the active modulator shows on no parameter.
    EXPECT_EQ (mManager->mHighlightState->getActiveModulatorForParameter (input), -1);
    parameter (input).removeListener (&listener);
}

TEST_F (ModulationManager, NoPairIsAcceptableWithoutAModulatorNode)
{
    // Covers the valid indices plus one step outside: parameters -1 and 8 around 0 to 7, and
    // modulator -1 below 0.
    for (int p = -1; p <= 8; ++p)
        for (int m = -1; m < 4; ++m)
            EXPECT_FALSE (mManager->isNewModConnectionAcceptable (p, m)) << p << " " << m;
}

TEST_F (ModulationManager, UnknownParametersChangeAndAnswerNothing)
{
    // Indices on both sides of the valid range are tried, and the empty tree shows that no
    // property is created for a parameter that does not exist.
    mManager->createModulationConnection (12, 0, false);
    mManager->setModulationAmount (-1, 0, 0.5f);
    mManager->setModulationBipolar (12, 0, true);

    EXPECT_EQ (mParameters.mNodeTree.getNumProperties(), 0);
    EXPECT_EQ (mManager->getModulationAmount (12, 0), 0.0f);
    EXPECT_FALSE (mManager->isModulationBiPolar (12, 0));
    // Removals still return a record. It is marked as not removed here, and the depth record below
    // repeats the modulator index it was given, 5, even though nothing changed.
    EXPECT_FALSE (mManager->removeModulationConnection (12, 0, false).mRemoved);
    EXPECT_EQ (mManager->removeDepthModulationConnection (12, 5, 0, false).mDepthModulatorIndex, 5);
}

TEST_F (ModulationManager, BypassChangesReachTheListeners)
{
    // Both join through the locator when they are created. The results are read right after the
    // call with no message loop in between, so the delivery has to be immediate.
    BypassListener first (&mLocator), second (&mLocator);

    mManager->sendConnectionBypassChangedMessage (2, 5);

    ASSERT_EQ (first.mCalls.size(), 1);
    EXPECT_EQ (first.mCalls[0], std::make_pair (2, 5));
    EXPECT_EQ (second.mCalls.size(), 1);
}

TEST_F (ModulationManager, APresetLoadResetsTheHighlight)
{
    // Selected before the counting listener exists, so its count starts at zero and covers the two
    // messages alone.
    mManager->mHighlightState->setSelectedModulator (2);
    CountingHighlightListener highlight (&mLocator);

    mBus.postMessage ("PRESET_LOAD_STARTED");
    EXPECT_EQ (highlight.mCalls, 0);
    EXPECT_EQ (mManager->mHighlightState->getHighlightedModulator(), 2);

    mBus.postMessage ("PRESET_LOAD_FINISHED");
    EXPECT_EQ (highlight.mCalls, 1);
    EXPECT_EQ (mManager->mHighlightState->getHighlightedModulator(), -1);
    // The reset removes the highlight and keeps the selection, so modulator 2 is still the active
    // one.
    EXPECT_EQ (mManager->mHighlightState->getActiveModulator(), 2);
}

} // namespace
} // namespace QRVModulationManagerTest
