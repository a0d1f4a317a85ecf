/*
 * Exercises the parameter manager against a bare processor with eight parameters. Values leave the
 * manager as a tree with one child per parameter and come back through the matching setter, either
 * under full identifiers for the whole state or under short names for one node. On the way in, a
 * child is matched by its type name, checked against the locks in the session tree, limited to the
 * parameter's range and then reported to the host if the value changed. Most tests read the result
 * from the parameters and count the calls that reach the host listeners.
 */
#include "core/parameters/QRVParameterTestSupport.h"

#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVParameters.h"

#include <gtest/gtest.h>

namespace QRVParameterManagerTest
{
namespace
{

namespace
{
    // Fixture with a registered manager, a session that can hold locks and one host listener per
    // parameter, so that a test can tell which parameter was reported.
    class ParameterManager : public ::testing::Test
    {
    protected:
        ParameterManager()
        {
            // The members are built before this body runs, so the manager is constructed while the
            // locator has not yet been given the session here.
            mLocator.setSessionInfo (&mSession);
            mManager.registerParameters (mProcessor);
            // The qualified call reaches the listener list of the JUCE base class, through which a
            // host is told of changes. QRVParameter has an addListener of its own for another
            // listener type, which hides the base one.
            for (int i = 0; i < 8; ++i)
                mManager.getParameterForID (i)->juce::AudioProcessorParameter::addListener (&mHost[i]);
        }

        ~ParameterManager() override
        {
            // This body runs before the members are destroyed. mHost is declared last and so goes
            // first, and without the removal the parameters would be left with pointers to dead
            // listeners.
            for (int i = 0; i < 8; ++i)
                mManager.getParameterForID (i)->juce::AudioProcessorParameter::removeListener (&mHost[i]);
        }

        // Valid for 0 to 7 only, as the manager returns null for other indexes and the result is
        // dereferenced unchecked.
        QRVParameter& parameter (int index) { return *mManager.getParameterForID (index); }

        // Makes a child that holds a mapped value but no unmapped one, so loading has to work from
        // the mapped value alone. A void var leaves the property out altogether, which is how the
        // tests express a missing value.
        static juce::ValueTree child (const juce::String& type, const juce::var& mappedValue)
        {
            juce::ValueTree tree (type);
            if (! mappedValue.isVoid())
                tree.setProperty (QRVParameterManager::mapped_value_identifier, mappedValue, nullptr);
            return tree;
        }

        static juce::ValueTree treeOf (std::initializer_list<juce::ValueTree> children)
        {
            juce::ValueTree tree ("Parameters");
            for (const auto& c : children)
                tree.appendChild (c, nullptr);
            return tree;
        }

        /** Locks a parameter as the parameter options menu does. */
        void lock (const juce::String& parameterID)
        {
            mSession.mSessionValueTree.setProperty ("PARAM_LOCK_" + parameterID, true, nullptr);
        }

        // The locator comes first because the session and the manager take its address. The
        // manager follows the processor, so it is destroyed while the processor still exists.
        QRVTestLocator mLocator;
        QRVSessionInfo mSession { &mLocator };
        QRVBareProcessor mProcessor;
        QRVParameterManager mManager { &mLocator };
        QRVHostListener mHost[8];
    };
}

TEST_F (ParameterManager, FindsParametersByIndexAndIdentifierInHostOrder)
{
    ASSERT_EQ (mProcessor.getParameters().size(), 8);

    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (mManager.getParameterForID (i), mProcessor.getParameters()[i]);
        EXPECT_EQ (mManager.getParameterForID (i)->getParameterID(), QRVParameters::StringID[i]);
        EXPECT_EQ (mManager.getParameterForIdString (QRVParameters::StringID[i]), mManager.getParameterForID (i));
    }

    // Indexes outside the list and unknown names give null rather than an assertion. "InputGain"
    // is a name within the node and not a host identifier, so it finds nothing here.
    EXPECT_EQ (mManager.getParameterForID (8), nullptr);
    EXPECT_EQ (mManager.getParameterForID (-1), nullptr);
    EXPECT_EQ (mManager.getParameterForIdString ("InputGain"), nullptr);
    EXPECT_EQ (mManager.getParameterForIdString (""), nullptr);
}

TEST_F (ParameterManager, LiveValuesAreTheValuesWithoutModulation)
{
    // The gain runs from -60 to 12 dB, so the middle is -60 + 0.5 x 72 = -24 dB. Indexes outside
    // the list read as 0.
    parameter (0).setValue (0.5f);
    EXPECT_FLOAT_EQ (mManager.getLiveParameterValue (0), 0.5f);
    EXPECT_FLOAT_EQ (mManager.getLiveParameterMappedValue (0), -24.0f);
    EXPECT_FLOAT_EQ (mManager.getLiveParameterMappedValue (7), 1.0f);
    EXPECT_EQ (mManager.getLiveParameterValue (8), 0.0f);
    EXPECT_EQ (mManager.getLiveParameterMappedValue (-1), 0.0f);
}

TEST_F (ParameterManager, WritesOneChildPerParameterWithBothValues)
{
    parameter (4).setValue (0.75f);
    const auto tree = mManager.getParameterValueTree();

    EXPECT_EQ (tree.getType().toString(), "Parameters");
    EXPECT_EQ (tree.getNumProperties(), 0);
    ASSERT_EQ (tree.getNumChildren(), 8);

    for (int i = 0; i < 8; ++i)
    {
        const auto c = tree.getChild (i);
        EXPECT_EQ (c.getType().toString(), QRVParameters::StringID[i]);
        // The exact count and order of the properties matter, because they decide the saved text
        // that a later test compares as a whole.
        ASSERT_EQ (c.getNumProperties(), 2);
        EXPECT_EQ (c.getPropertyName (0), QRVParameterManager::unmapped_value_identifier);
        EXPECT_EQ (c.getPropertyName (1), QRVParameterManager::mapped_value_identifier);
        EXPECT_TRUE (c.getProperty ("mapped_value").isDouble());
        EXPECT_EQ ((double) c.getProperty ("unmapped_value"), (double) parameter (i).getValue());
        EXPECT_EQ ((double) c.getProperty ("mapped_value"), (double) parameter (i).getMappedValue());
    }

    // Fresh values are the defaults: Input 0 dB, Dry Wet 100 %; Shift was set to +25 %.
    EXPECT_FLOAT_EQ ((float) tree.getChild (0).getProperty ("unmapped_value"), 60.0f / 72.0f);
    EXPECT_EQ ((double) tree.getChild (0).getProperty ("mapped_value"), 0.0);
    EXPECT_EQ ((double) tree.getChild (2).getProperty ("mapped_value"), 1.0);
    EXPECT_FLOAT_EQ ((float) tree.getChild (4).getProperty ("mapped_value"), 0.25f);
}

TEST_F (ParameterManager, AppliesMappedValuesByIdentifierInAnyOrder)
{
    // The children are out of host order and include an unknown name, so matching by position
    // would fail. -6 dB lies at (-6 + 60) / 72 = 54 / 72.
    const auto tree = treeOf ({ child ("QRVTiravoNode_Main_Scale", -1.0),
                                child ("NoSuchParameter", 0.5),
                                child ("QRVTiravoNode_Main_InputGain", -6.0),
                                child ("QRVTiravoNode_Main_Morph", 0.4) });
    mManager.setParameterValueTree (tree, false);

    EXPECT_FLOAT_EQ (parameter (7).getMappedValue(), -1.0f);
    EXPECT_FLOAT_EQ (parameter (0).getValue(), 54.0f / 72.0f);
    EXPECT_FLOAT_EQ (parameter (3).getValue(), 0.4f);
    // Parameters that no child names keep their values.
    EXPECT_FLOAT_EQ (parameter (2).getValue(), 1.0f);
}

TEST_F (ParameterManager, MissingOutOfRangeAndNonNumericValues)
{
    // Starting away from both the defaults and the expected results shows whether a value was
    // replaced or kept.
    parameter (1).setValue (0.9f);
    parameter (5).setValue (0.9f);
    parameter (6).setValue (0.9f);

    // A child without a mapped value is not skipped: it reads as 0, which is then limited to the
    // range. For the gain that is 60 / 72, for the mix it is the start and for a range of -1 to 1
    // the middle. Only "nan" leaves the old value in place.
    const auto tree = treeOf ({ child ("QRVTiravoNode_Main_InputGain", {}),           // missing: 0 dB
                                child ("QRVTiravoNode_Main_WetDry", {}),              // missing: 0, the start
                                child ("QRVTiravoNode_Main_Scale", 7.5),              // beyond: the end
                                child ("QRVTiravoNode_Main_Offset", "-inf"),          // the start
                                child ("QRVTiravoNode_Main_OutputGain", "nan"),       // refused: kept
                                child ("QRVTiravoNode_Main_Pinch", "abc"),            // reads 0
                                child ("QRVTiravoNode_Main_Spread", juce::var()) });  // missing: 0
    mManager.setParameterValueTree (tree, true);

    EXPECT_FLOAT_EQ (parameter (0).getValue(), 60.0f / 72.0f);
    EXPECT_EQ (parameter (2).getValue(), 0.0f);
    EXPECT_EQ (parameter (7).getValue(), 1.0f);
    EXPECT_EQ (parameter (4).getValue(), 0.0f);
    EXPECT_FLOAT_EQ (parameter (1).getValue(), 0.9f);
    EXPECT_FLOAT_EQ (parameter (5).getValue(), 0.5f);
    EXPECT_FLOAT_EQ (parameter (6).getValue(), 0.5f);
}

TEST_F (ParameterManager, TellsTheHostOfChangesOnlyAlsoWhenTheyComeFromItsOwnState)
{
    parameter (3).setValue (0.4f);

    // Setting the value the parameter already has must be silent, or loading a state would flood
    // the host with changes that are none.
    mManager.setParameterValueTree (treeOf ({ child ("QRVTiravoNode_Main_Morph", 0.4) }), false);
    EXPECT_EQ (mHost[3].mCalls, 0);

    mManager.setParameterValueTree (treeOf ({ child ("QRVTiravoNode_Main_Morph", 0.6) }), false);
    EXPECT_EQ (mHost[3].mCalls, 1);
    EXPECT_FLOAT_EQ (mHost[3].mLastValue, 0.6f);

    // The host's own saved state is reported back as well: an LV2 host learns the restored values
    // no other way (a VST3 wrapper ignores it while its host sets the state). Unchanged values
    // are not.
    mManager.setParameterValueTree (treeOf ({ child ("QRVTiravoNode_Main_Morph", 0.1) }), true);
    EXPECT_EQ (mHost[3].mCalls, 2);
    EXPECT_FLOAT_EQ (mHost[3].mLastValue, 0.1f);
    EXPECT_FLOAT_EQ (parameter (3).getValue(), 0.1f);

    mManager.setParameterValueTree (treeOf ({ child ("QRVTiravoNode_Main_Morph", 0.1) }), true);
    EXPECT_EQ (mHost[3].mCalls, 2);
}

TEST_F (ParameterManager, ApplyingATreeNotifiesTheParameterListeners)
{
    QRVRecordingParameterListener listener;
    // This is the parameter's own listener list, separate from the host's. One entry means a
    // single notification for a single change, also when the host restores its state.
    parameter (3).addListener (&listener);

    mManager.setParameterValueTree (treeOf ({ child ("QRVTiravoNode_Main_Morph", 0.25) }), true);
    EXPECT_EQ (listener.mCalls, juce::StringArray ({ "value QRVTiravoNode_Main_Morph" }));
    parameter (3).removeListener (&listener);
}

TEST_F (ParameterManager, TreesSurviveXmlText)
{
    parameter (0).setValue (0.3f);
    parameter (7).setValue (0.8f);
    const auto text = mManager.getParameterValueTree().toXmlString();

    // The second manager has no locator at all, and both saving and loading must work without one.
    QRVBareProcessor otherProcessor;
    QRVParameterManager other (nullptr);
    other.registerParameters (otherProcessor);
    other.setParameterValueTree (juce::ValueTree::fromXml (text), true);

    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR (other.getParameterForID (i)->getValue(), parameter (i).getValue(), 1e-6) << i;

    // A file whose mapped value reads "nan" leaves that parameter alone.
    other.setParameterValueTree (juce::ValueTree::fromXml (
        "<Parameters><QRVTiravoNode_Main_InputGain unmapped_value=\"0.1\" mapped_value=\"nan\"/></Parameters>"), true);
    EXPECT_NEAR (other.getParameterForID (0)->getValue(), 0.3f, 1e-6);
}

// A saved position is taken with its mapped value where the two stand for the same value, and
// whatever was taken is saved so that it loads again as it was. The third pair (from a mutated
// file) lies within the tolerance in double but beyond it as the floats the parameter keeps:
// taken, it was saved as a pair the next load refused, so each restore of a project moved Morph.
TEST_F (ParameterManager, ASavedPositionIsTakenWhereItMeansTheSameValueAndLoadsAgainAsSaved)
{
    struct Case { const char* position; const char* mapped; bool positionTaken; };
    // The last argument tells which of the two values wins. In the third case the gap is 1.0e-6 as
    // doubles, but floats near 0.3 are about 2.98e-8 apart, so it becomes 34 steps, or about
    // 1.013e-6. In the last case the two values plainly disagree and the mapped one is used.
    const Case cases[] {
        { "0.25", "0.25", true },
        { "0.3000004", "0.300000011920929", true },
        { "0.300001011920929", "0.300000011920929", false },
        { "0.9", "0.3", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.position) + " / " + c.mapped);
        const auto file = juce::String ("<Parameters><QRVTiravoNode_Main_Morph unmapped_value=\"") + c.position + "\" mapped_value=\"" + c.mapped + "\"/></Parameters>";
        mManager.setParameterValueTree (juce::ValueTree::fromXml (file), true);

        const float expected = c.positionTaken ? (float) juce::String (c.position).getDoubleValue() : (float) juce::String (c.mapped).getDoubleValue();
        // Exact equality is intended: a near match would hide the choice between two values that
        // differ by less than a millionth.
        EXPECT_EQ (parameter (3).getValue(), expected);

        const auto saved = mManager.getParameterValueTree().toXmlString();
        QRVBareProcessor otherProcessor;
        QRVParameterManager other (nullptr);
        other.registerParameters (otherProcessor);
        // Loading the saved text into a fresh manager and saving again must give the same text, so
        // repeated saving and loading can't make the value drift.
        other.setParameterValueTree (juce::ValueTree::fromXml (saved), true);
        EXPECT_EQ (other.getParameterValueTree().toXmlString(), saved);
        EXPECT_EQ (other.getParameterForID (3)->getValue(), parameter (3).getValue());
    }
}

TEST_F (ParameterManager, NodeTreesUseTheNamesWithinTheNode)
{
    parameter (1).setValue (0.25f);
    // The argument is the number of the node, not of a parameter.
    const auto tree = mManager.getParameterSubPresetValueTree (3);

    EXPECT_EQ (tree.getType().toString(), "Parameters");
    const char* names[] { "InputGain", "OutputGain", "WetDry", "Morph", "Offset", "Pinch", "Spread", "Scale" };
    ASSERT_EQ (tree.getNumChildren(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (tree.getChild (i).getType().toString(), names[i]);
    // A quarter of the way up the gain range is -60 + 0.25 x 72 = -42 dB.
    EXPECT_FLOAT_EQ ((float) tree.getChild (1).getProperty ("mapped_value"), -42.0f);
    EXPECT_FLOAT_EQ ((float) tree.getChild (1).getProperty ("unmapped_value"), 0.25f);
}

TEST_F (ParameterManager, AppliesNodeTreesByNodeNameAndTellsTheHost)
{
    // The node setter matches short names, the reverse of setParameterValueTree. An offset of 0.5
    // is the end of its -0.5 to 0.5 range, hence position 1.
    mManager.setParameterSubPresetValueTree (treeOf ({ child ("InputGain", -12.0),
                                                       child ("QRVTiravoNode_Main_OutputGain", -12.0),
                                                       child ("Offset", 0.5) }), 3);

    EXPECT_FLOAT_EQ (parameter (0).getMappedValue(), -12.0f);
    EXPECT_FLOAT_EQ (parameter (1).getMappedValue(), 0.0f);   // named by the full identifier: nothing
    EXPECT_EQ (parameter (4).getValue(), 1.0f);
    EXPECT_EQ (mHost[0].mCalls, 1);
    EXPECT_EQ (mHost[1].mCalls, 0);
    EXPECT_EQ (mHost[4].mCalls, 1);
}

TEST_F (ParameterManager, UnknownNodesHaveNothingAndTakeNothing)
{
    // An unknown node gives an empty but valid "Parameters" tree, so a caller can go through its
    // children unchecked. getNodeValueTree differs and returns an invalid tree.
    EXPECT_EQ (mManager.getParameterSubPresetValueTree (9).getNumChildren(), 0);
    EXPECT_EQ (mManager.getParameterSubPresetValueTree (-1).getType().toString(), "Parameters");

    mManager.setParameterSubPresetValueTree (treeOf ({ child ("InputGain", -12.0) }), 9);
    EXPECT_FLOAT_EQ (parameter (0).getMappedValue(), 0.0f);

    EXPECT_FALSE (mManager.getNodeValueTree (9).isValid());
    // The graph holds the node trees; an instance without one hands out none, even after a
    // caller assigned to the last answer.
    mManager.getNodeValueTree (9) = juce::ValueTree ("Stray");
    EXPECT_FALSE (mManager.getNodeValueTree (3).isValid());
}

TEST_F (ParameterManager, LockedParametersKeepTheirValuesUnlessTheHostRestoresItsState)
{
    lock ("QRVTiravoNode_Main_Morph");
    parameter (3).setValue (0.2f);
    const auto tree = treeOf ({ child ("QRVTiravoNode_Main_Morph", 0.9), child ("QRVTiravoNode_Main_Pinch", 0.5) });

    // With false as the second argument a lock holds back its own parameter, and the rest of the
    // tree is still applied. With true, the host's own state overrides the lock.
    mManager.setParameterValueTree (tree, false);
    EXPECT_FLOAT_EQ (parameter (3).getValue(), 0.2f);
    EXPECT_FLOAT_EQ (parameter (5).getValue(), 0.75f);
    EXPECT_EQ (mHost[3].mCalls, 0);

    mManager.setParameterValueTree (tree, true);
    EXPECT_FLOAT_EQ (parameter (3).getValue(), 0.9f);

    // A lock stored as text (as a restored session holds it) counts the same; "false" does not lock.
    mSession.mSessionValueTree.setProperty ("PARAM_LOCK_QRVTiravoNode_Main_Pinch", "false", nullptr);
    mSession.mSessionValueTree.setProperty ("PARAM_LOCK_QRVTiravoNode_Main_Morph", "1", nullptr);
    // Pinch takes its new value because its lock reads "false": the content of the property
    // counts, not its presence.
    mManager.setParameterValueTree (treeOf ({ child ("QRVTiravoNode_Main_Morph", 0.1), child ("QRVTiravoNode_Main_Pinch", -1.0) }), false);
    EXPECT_FLOAT_EQ (parameter (3).getValue(), 0.9f);
    EXPECT_EQ (parameter (5).getValue(), 0.0f);
}

TEST_F (ParameterManager, NodeTreesAlwaysHonourLocks)
{
    lock ("QRVTiravoNode_Main_OutputGain");

    // This setter has no flag for a restore by the host, so a lock can't be bypassed here. The
    // locked gain stays at its default of 0 dB.
    mManager.setParameterSubPresetValueTree (treeOf ({ child ("OutputGain", -30.0), child ("InputGain", -30.0) }), 3);
    EXPECT_FLOAT_EQ (parameter (1).getMappedValue(), 0.0f);
    EXPECT_FLOAT_EQ (parameter (0).getMappedValue(), -30.0f);
    EXPECT_EQ (mHost[1].mCalls, 0);
}

TEST (ParameterManagerWithoutSession, AppliesEverythingAsUnlocked)
{
    // No session is set on this locator, so there is nowhere to look up a lock. That must count as
    // unlocked and not stop the load.
    QRVTestLocator locator;
    QRVBareProcessor processor;
    QRVParameterManager manager (&locator);
    manager.registerParameters (processor);

    juce::ValueTree tree ("Parameters");
    tree.appendChild (juce::ValueTree ("QRVTiravoNode_Main_Morph").setProperty ("mapped_value", 0.7, nullptr), nullptr);
    manager.setParameterValueTree (tree, false);
    EXPECT_FLOAT_EQ (manager.getParameterForID (3)->getValue(), 0.7f);
}

} // namespace
} // namespace QRVParameterManagerTest
