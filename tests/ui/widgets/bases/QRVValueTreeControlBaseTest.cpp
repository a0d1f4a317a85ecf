/*
 * Checks how a bound control follows and writes a juce::ValueTree, seen from outside through a
 * shared record. Binding by node id and property name picks a tree and reports its present value
 * through updateFromValueTree; later changes come through the same call, at once when made on the
 * test's own thread, through the message loop when made on another. One fixture uses a whole
 * processor, the other a bare locator that logs fade operations and tree writes into one list, so
 * that their order can be compared as text. Binding can itself add an entry, so tests that count
 * from zero clear the record after it.
 */
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/settings/QRVGlobalInfo.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/widgets/bases/QRVValueTreeControlBase.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

// A control bound to one property of a node's, the session's or the settings' tree: which tree an
// id selects, the hand-over of changes made on other threads, and the fade bracket of a write.

namespace ValueTreeControlBaseTest
{
    /** What a control heard, kept outside it so that it outlives the control. */
    struct Record
    {
        // One entry per call, in order of arrival, so both the number and the sequence of updates
        // can be checked.
        juce::StringArray properties;
        // Stays false once a single call has come from another thread; clearing the properties
        // does not reset it.
        bool allOnMessageThread = true;
    };

    class RecordingControl : public QRVValueTreeControlBase
    {
    public:
        // Keeps a reference to the record, so the record must outlive the control. Several
        // controls may share one, and their entries then mix in the order of the calls.
        RecordingControl (QRVProcessorInterface* processorInterface, Record& record)
            : QRVValueTreeControlBase (processorInterface), mRecord (record)
        {
        }

        // The one hook through which the tests see updates: it notes the property's name and the
        // calling thread, and leaves the value to be read with getCurrentPropertyValue.
        void updateFromValueTree (const juce::Identifier& property) override
        {
            mRecord.properties.add (property.toString());
            mRecord.allOnMessageThread = mRecord.allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }

    private:
        Record& mRecord;
    };

    const juce::Identifier testProperty { "TestProperty" };

    class ValueTreeControlBase : public ::testing::Test
    {
    protected:
        juce::ValueTree& nodeTree() { return mProcessor.getParameterManagerInterface()->getNodeValueTree (QRVNodeDefines::EFFECT_NODE_ID); }
        juce::ValueTree& sessionTree() { return mProcessor.getSessionInfo()->mSessionValueTree; }
        juce::ValueTree& settingsTree() { return mProcessor.getGlobalInfo()->getGlobalValueTree(); }

        // Declared before the processor, so it exists before the processor is built and is
        // destroyed only after it.
        QRVTemporaryDataHome mDataHome;
        TiravoAudioProcessor mProcessor;
        Record mRecord;
    };

    TEST_F (ValueTreeControlBase, TheNodeIdSelectsTheNodesTheSessionsOrTheSettingsTree)
    {
        // Holds a reference to the tree that the processor owns, so the test writes to and reads
        // from the very object the id should select.
        struct Case { int nodeID; juce::ValueTree& tree; };
        const Case cases[] {
            { QRVNodeDefines::EFFECT_NODE_ID, nodeTree() },
            { QRVNodeDefines::SESSION_INFO_NODE_ID, sessionTree() },
            { QRVNodeDefines::GLOBAL_INFO_NODE_ID, settingsTree() },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.nodeID);
            // Set before binding, so that there is a present value to report. The counts below
            // follow from it: 1 after binding, 2 after the control's own write, 3 after the write
            // from outside.
            c.tree.setProperty (testProperty, "before", nullptr);
            mRecord.properties.clear();

            // Lives for one pass only, so the control of one tree is gone before the next tree is
            // tried.
            RecordingControl control (&mProcessor, mRecord);
            control.setNodePropertyID (c.nodeID, testProperty);
            EXPECT_EQ (mRecord.properties.joinIntoString (","), "TestProperty") << "the present value at once";
            EXPECT_EQ (control.getCurrentPropertyValue().toString(), "before");

            control.setCurrentPropertyValue ("written");
            EXPECT_EQ (c.tree[testProperty].toString(), "written");
            EXPECT_EQ (mRecord.properties.size(), 2) << "the control hears its own write";

            c.tree.setProperty (testProperty, "from outside", nullptr);
            EXPECT_EQ (mRecord.properties.size(), 3);
            EXPECT_EQ (control.getCurrentPropertyValue().toString(), "from outside");

            // Other properties of the tree are not the control's.
            c.tree.setProperty ("SomethingElse", 1, nullptr);
            // Still 3: a write to another name in the same tree is filtered out by the bound
            // property.
            EXPECT_EQ (mRecord.properties.size(), 3);
            // Comes after the last count, because the control is still listening here. The next
            // pass clears the record before it counts.
            c.tree.removeProperty (testProperty, nullptr);
        }
        EXPECT_TRUE (mRecord.allOnMessageThread);
    }

    /** How often the instance told its host that the project holds a changed state. */
    struct HostRecord : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Counts only notifications that carry the non-parameter flag, so parameter or latency
        // changes do not disturb the expected numbers.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { modified += details.nonParameterStateChanged ? 1 : 0; }
        int modified = 0;
    };

    // The cases run in order on one processor and build on each other: the first leaves the option
    // true, the second writes false and then true and ends at true, so the third writes a value
    // that is already there and expects no report.
    TEST_F (ValueTreeControlBase, AChangedValueOfANodesTreeMarksTheHostsProjectModifiedOncePerTurnOfTheMessageThread)
    {
        using namespace QRVNodeDefines;
        const auto option = QRVTiravoNodeInfo::ParallelModePropertyIdentifier;
        // The writes are made back to back without running the message loop between them; reports
        // is the number expected after the loop has run.
        struct Case { const char* what; int nodeID; juce::Identifier property; std::vector<juce::var> writes; int reports; };
        const Case cases[] {
            { "a node's option switched", EFFECT_NODE_ID, option, { true }, 1 },
            { "switched back and on again within one turn", EFFECT_NODE_ID, option, { false, true }, 1 },
            { "the value it has", EFFECT_NODE_ID, option, { true }, 0 },
            // The session reports its user's choices itself; this is none.
            { "a session property", SESSION_INFO_NODE_ID, testProperty, { 5 }, 0 },
            { "a machine-wide setting", GLOBAL_INFO_NODE_ID, testProperty, { 5 }, 0 },
        };

        HostRecord host;
        mProcessor.addListener (&host);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            RecordingControl control (&mProcessor, mRecord);
            control.setNodePropertyID (c.nodeID, c.property);
            // Reset after binding, so that only the writes below are counted.
            host.modified = 0;

            for (const auto& value : c.writes)
                control.setCurrentPropertyValue (value);
            // Lets the pending report go out. For the second case two writes are waiting by now,
            // and one report is expected for both.
            qrvRunMessageLoopFor (100);
            EXPECT_EQ (host.modified, c.reports);
        }
        // The host record is a local while the processor belongs to the fixture, so it must be
        // taken off before it goes out of scope.
        mProcessor.removeListener (&host);
    }

    TEST_F (ValueTreeControlBase, AChangeOnAnotherThreadArrivesOnTheMessageThread)
    {
        RecordingControl control (&mProcessor, mRecord);
        control.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, testProperty);
        mRecord.properties.clear();

        // The join makes the write complete before the next line, while this thread has not run
        // its message loop. An entry found now could only have been added on the writing thread.
        std::thread ([this] { nodeTree().setProperty (testProperty, 7, nullptr); }).join();
        EXPECT_TRUE (mRecord.properties.isEmpty()) << "not on the writing thread";

        // An assertion rather than an expectation: if the update never arrives, the checks below
        // would have nothing to look at.
        ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return ! mRecord.properties.isEmpty(); }));
        EXPECT_EQ (mRecord.properties.joinIntoString (","), "TestProperty");
        EXPECT_TRUE (mRecord.allOnMessageThread);
        EXPECT_EQ ((int) control.getCurrentPropertyValue(), 7);
    }

    TEST_F (ValueTreeControlBase, AChangeOnAnotherThreadDoesNothingOnceTheControlIsGone)
    {
        // Held by pointer so that the test can destroy it halfway through, between the write and
        // the run of the message loop.
        auto control = std::make_unique<RecordingControl> (&mProcessor, mRecord);
        control->setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, testProperty);
        mRecord.properties.clear();

        // The update is posted while the control lives and runs after it has gone.
        std::thread ([this] { nodeTree().setProperty (testProperty, 8, nullptr); }).join();
        // No message has been handled since the write, so the update is still waiting when the
        // control goes. Running the loop next shows that it neither reaches the dead control nor
        // adds an entry.
        control.reset();
        qrvRunMessageLoopFor (100);

        EXPECT_TRUE (mRecord.properties.isEmpty());

        // Nor does a later change reach it on either thread.
        nodeTree().setProperty (testProperty, 9, nullptr);
        std::thread ([this] { nodeTree().setProperty (testProperty, 10, nullptr); }).join();
        // Gives an update posted by the second write the chance to run. Without this the empty
        // record would say nothing about that write.
        qrvRunMessageLoopFor (100);
        EXPECT_TRUE (mRecord.properties.isEmpty());
    }

    TEST_F (ValueTreeControlBase, WithoutAPropertyIdEveryChangeOfTheTreeAndItsChildrenIsHeard)
    {
        RecordingControl control (&mProcessor, mRecord);
        // An empty identifier stands for no filter: the names of the changed properties are passed
        // on as they come.
        control.setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, {});
        mRecord.properties.clear();

        sessionTree().setProperty ("One", 1, nullptr);
        sessionTree().setProperty ("Two", 2, nullptr);
        EXPECT_EQ (mRecord.properties.joinIntoString (","), "One,Two");

        // A tree listener also hears its children: a child's property of the bound name counts.
        RecordingControl named (&mProcessor, mRecord);
        // A second control on the same tree, this one filtered by name. Both write to the same
        // record, so a change that both hear gives two entries.
        named.setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, testProperty);
        mRecord.properties.clear();
        juce::ValueTree child ("Child");
        // The child must be in the tree before its property is set, or the session tree's
        // listeners would not hear of it. Appending adds no entry itself: the two expected below
        // both come from the property.
        sessionTree().appendChild (child, nullptr);
        child.setProperty (testProperty, true, nullptr);
        EXPECT_EQ (mRecord.properties.joinIntoString (","), "TestProperty,TestProperty") << "both controls";
    }

    TEST_F (ValueTreeControlBase, APropertyNeverSetReadsAsTheInteger0AndAnUnknownNodeWritesNothing)
    {
        RecordingControl control (&mProcessor, mRecord);
        control.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, "NeverSet");
        // The type is checked as well as the number, because a void var would also convert to 0.
        const auto value = control.getCurrentPropertyValue();
        EXPECT_TRUE (value.isInt());
        EXPECT_EQ ((int) value, 0);

        RecordingControl orphan (&mProcessor, mRecord);
        // No tree belongs to the id 42. Binding, writing and reading must all go through without
        // one, and the read gives the same integer 0 as a property never set.
        orphan.setNodePropertyID (42, testProperty);
        orphan.setCurrentPropertyValue (5);
        EXPECT_TRUE (orphan.getCurrentPropertyValue().isInt());
        EXPECT_EQ ((int) orphan.getCurrentPropertyValue(), 0);
        // The write of 5 was dropped and did not land in the effect node's tree instead.
        EXPECT_FALSE (nodeTree().hasProperty (testProperty));
    }

    TEST_F (ValueTreeControlBase, TheFirstIdKeepsTheTreeUntilDisconnected)
    {
        RecordingControl control (&mProcessor, mRecord);
        control.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, testProperty);
        // The second id does not move the control: the write below reaches the node's tree and
        // leaves the session's without the property.
        control.setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, testProperty);
        mRecord.properties.clear();

        control.setCurrentPropertyValue ("node");
        EXPECT_EQ (nodeTree()[testProperty].toString(), "node");
        EXPECT_FALSE (sessionTree().hasProperty (testProperty));

        // Ends the listening and clears the ids and the property name, which makes the control
        // free to take another tree.
        control.disconnectFromNodes();
        EXPECT_TRUE (control.getNodeIDs().isEmpty());
        EXPECT_TRUE (control.getPropertyID().isNull());
        mRecord.properties.clear();
        nodeTree().setProperty (testProperty, "after", nullptr);
        sessionTree().setProperty (testProperty, "after", nullptr);
        EXPECT_TRUE (mRecord.properties.isEmpty());

        // Binds to the session's tree, which was refused before the disconnect. The value read is
        // the one written while the control was bound to nothing.
        control.setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, testProperty);
        EXPECT_EQ (control.getCurrentPropertyValue().toString(), "after");
    }

    //==============================================================================
    /** The fade operations of the instance, in order among the writes the tree reports. */
    class ValueTreeControlFade : public ::testing::Test,
                        private juce::ValueTree::Listener
    {
    protected:
        // The session needs the locator for its own construction, so it is handed back to the
        // locator here, once both exist. From then on operations and tree writes go into the same
        // list in the order they happen.
        ValueTreeControlFade()
        {
            mLocator.setSessionInfo (&mSession);
            mLocator.mOnAudioOperation = [this] (const juce::String& name) { mOrder.add (name); };
            mSession.mSessionValueTree.addListener (this);
        }

        ~ValueTreeControlFade() override { mSession.mSessionValueTree.removeListener (this); }

        // Called synchronously by the session's tree, and only when a value really changes; a
        // write of an equal value leaves no entry.
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override { mOrder.add ("write " + property.toString()); }

        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        // The order of declaration matters: the session and the control both take the locator's
        // address, so the locator comes first.
        QRVSessionInfo mSession { &mLocator };
        Record mRecord;
        RecordingControl mControl { &mLocator, mRecord };
        juce::StringArray mOrder;
    };

    TEST_F (ValueTreeControlFade, AFadingWriteRunsBetweenFadeOutAndFadeInEvenWhenNothingChanges)
    {
        mControl.fadeOutBeforeChange = true;
        mControl.setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, testProperty);

        mControl.setCurrentPropertyValue (3);
        // The same value again. The tree reports no change, so the second bracket in the expected
        // text has no write between its fade-out and its fade-in.
        mControl.setCurrentPropertyValue (3);

        EXPECT_EQ (mOrder.joinIntoString (","), "waitForFadeout,write TestProperty,fadeIn,waitForFadeout,fadeIn");
    }

    TEST_F (ValueTreeControlFade, AWriteInsideItsCallersBracketAndAPlainWriteDoNotFade)
    {
        mControl.setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, testProperty);
        // The flag is not set yet, so this is the plain write and no fade operation is logged.
        mControl.setCurrentPropertyValue (1);

        mControl.fadeOutBeforeChange = true;
        // The flag is on now, but the argument says that the caller already holds the bracket, so
        // the control must not open a second one. The value differs from the first, which is why a
        // second write is logged.
        mControl.setCurrentPropertyValue (2, QRVValueTreeControlBase::FadeBracket::heldByCaller);

        EXPECT_EQ (mOrder.joinIntoString (","), "write TestProperty,write TestProperty");
    }

    TEST_F (ValueTreeControlFade, AWriteToAMissingTreeStillRunsTheBracket)
    {
        // The test locator has no parameter manager: node ids resolve to no tree at all.
        mControl.fadeOutBeforeChange = true;
        mControl.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, testProperty);
        mControl.setCurrentPropertyValue (4);

        // The bracket is closed although there was nothing to write; a fade-out without its
        // fade-in would leave the audio silent.
        EXPECT_EQ (mOrder.joinIntoString (","), "waitForFadeout,fadeIn");
        EXPECT_EQ ((int) mControl.getCurrentPropertyValue(), 0);
    }
}
