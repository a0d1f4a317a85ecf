/*
 * Binds a recording control to parameters of a real processor and compares the hooks it hears, in
 * order, with an expected list. Writes come either from the message thread, where the tests expect
 * the hooks to have run by the time the call returns, or from a second thread, where the message
 * loop must run before they arrive. Binding itself calls hooks, so tests that care only for what
 * follows clear the record after it.
 */
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"
#include "ui/widgets/bases/QRVParameterControlBase.h"

#include <gtest/gtest.h>
#include <thread>

// A control bound to a host parameter of a whole instance: what it hears, on which thread, from
// which parameter, and that nothing reaches it once it is gone.

namespace ParameterControlBaseTest
{
    /** What the hooks of a control heard, kept outside the control so that it outlives it. */
    struct Record
    {
        // Hook names in the order heard; `values` grows with the updates alone and holds the value
        // and its mapped value.
        juce::StringArray events;
        std::vector<std::pair<float, float>> values;
        bool allOnMessageThread = true;
    };

    class RecordingControl : public QRVParameterControlBase
    {
    public:
        RecordingControl (QRVProcessorInterface* processorInterface, Record& record)
            : QRVParameterControlBase (processorInterface), mRecord (record)
        {
        }

        void updateFromParameter (float value, float mappedValue) override
        {
            _note ("update");
            mRecord.values.emplace_back (value, mappedValue);
        }
        void connectedParameterChanged() override { _note ("connected"); }
        void updateParameterMapping() override { _note ("mapping"); }
        void updateDisplayedModulators() override { _note ("modulators"); }
        void updateLockedParameterDisplay() override { _note ("lock"); }

    private:
        void _note (const juce::String& event)
        {
            mRecord.events.add (event);
            // Once false it stays false, so one hook on a wrong thread still shows at the end of
            // the test.
            mRecord.allOnMessageThread = mRecord.allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }

        // A reference to the fixture's record; each control is local to a test body and so is
        // destroyed first.
        Record& mRecord;
    };

    class ParameterControlBase : public ::testing::Test
    {
    protected:
        QRVParameter& parameter (int index) { return *mProcessor.getParameterManagerInterface()->getParameterForID (index); }

        /** A host write on a thread of its own, as an automation thread makes it. */
        static void setOnAnotherThread (QRVParameter& target, float value)
        {
            // Joining before returning means the write is complete and the captured reference and
            // value are no longer in use; what may still be pending is its delivery.
            std::thread ([&target, value] { target.setValue (value); }).join();
        }

        QRVTemporaryDataHome mDataHome;
        TiravoAudioProcessor mProcessor;
        Record mRecord;
    };

    TEST_F (ParameterControlBase, BindingShowsThePresentValueAtOnceThenFollowsOnlyItsOwnParameter)
    {
        // Written before the control exists, so that it can learn of 0.25 only by binding.
        parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.25f);
        RecordingControl control (&mProcessor, mRecord);

        control.connectToParameter (QRVParameters::MORPH_INDEX);

        // No message loop has run since the binding, so connectToParameter must have called both
        // hooks itself.
        EXPECT_EQ (mRecord.events.joinIntoString (","), "connected,update");
        ASSERT_EQ (mRecord.values.size(), 1u);
        EXPECT_FLOAT_EQ (mRecord.values[0].first, 0.25f);
        EXPECT_FLOAT_EQ (mRecord.values[0].second, parameter (QRVParameters::MORPH_INDEX).getMappedValue());
        EXPECT_EQ (control.getParameter(), &parameter (QRVParameters::MORPH_INDEX));

        // Another parameter's change, lock or connection is not this control's business.
        parameter (QRVParameters::SCALE_INDEX).setValueNotifyingHost (0.5f);
        parameter (QRVParameters::SCALE_INDEX).sendLockStateChangedMessage();
        parameter (QRVParameters::SCALE_INDEX).sendModulatorConnectionChangedMessage (0);
        EXPECT_EQ (mRecord.events.size(), 2);

        parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.75f);
        parameter (QRVParameters::MORPH_INDEX).sendLockStateChangedMessage();
        parameter (QRVParameters::MORPH_INDEX).sendModulatorConnectionChangedMessage (2);
        // One event for each of the three calls: a second update for the same write would fail
        // here too.
        EXPECT_EQ (mRecord.events.joinIntoString (","), "connected,update,update,lock,modulators");
        EXPECT_FLOAT_EQ (mRecord.values.back().first, 0.75f);
        EXPECT_TRUE (mRecord.allOnMessageThread);
    }

    TEST_F (ParameterControlBase, AHostWriteOnAnotherThreadReachesTheControlOnTheMessageThread)
    {
        RecordingControl control (&mProcessor, mRecord);
        control.connectToParameter (QRVParameters::PINCH_INDEX);
        // Binding has already recorded an update; left in place, it would end the wait below
        // before the write arrived.
        mRecord.events.clear();
        mRecord.values.clear();

        setOnAnotherThread (parameter (QRVParameters::PINCH_INDEX), 0.6f);
        ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return ! mRecord.values.empty(); }));

        EXPECT_FLOAT_EQ (mRecord.values.back().first, 0.6f);
        EXPECT_FLOAT_EQ (mRecord.values.back().second, parameter (QRVParameters::PINCH_INDEX).getMappedValue());
        EXPECT_TRUE (mRecord.allOnMessageThread);
    }

    TEST_F (ParameterControlBase, BindingAgainMovesTheRegistrationToTheNewParameter)
    {
        RecordingControl control (&mProcessor, mRecord);
        control.connectToParameter (QRVParameters::MORPH_INDEX);
        // No disconnect in between: the second call has to drop the first registration itself.
        control.connectToParameter (QRVParameters::SPREAD_INDEX);
        mRecord.events.clear();

        parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.9f);
        EXPECT_TRUE (mRecord.events.isEmpty());

        parameter (QRVParameters::SPREAD_INDEX).setValueNotifyingHost (0.1f);
        EXPECT_EQ (mRecord.events.joinIntoString (","), "update");
        EXPECT_EQ (control.getParameterIndex(), (int) QRVParameters::SPREAD_INDEX);
    }

    TEST_F (ParameterControlBase, NothingReachesAControlThatIsGone)
    {
        auto control = std::make_unique<RecordingControl> (&mProcessor, mRecord);
        control->connectToParameter (QRVParameters::OFFSET_INDEX);
        control.reset();
        // Drops what the binding recorded, so that the list holds only calls made after the
        // control's end.
        mRecord.events.clear();

        // A write on the message thread, and one whose listener calls are still on their way.
        parameter (QRVParameters::OFFSET_INDEX).setValueNotifyingHost (0.3f);
        setOnAnotherThread (parameter (QRVParameters::OFFSET_INDEX), 0.8f);
        // An absence gives no condition to wait for, hence a fixed 200 ms for late deliveries to
        // turn up.
        qrvRunMessageLoopFor (200);

        EXPECT_TRUE (mRecord.events.isEmpty());
    }

    TEST_F (ParameterControlBase, AnIndexThatNamesNoParameterLeavesTheControlUnboundAndSaysSo)
    {
        const QRVTestLogCapture log;
        RecordingControl control (&mProcessor, mRecord);
        control.connectToParameter (QRVParameters::MORPH_INDEX);
        mRecord.events.clear();

        // Just below the range, just past its end, and far outside. The first unbinds MORPH_INDEX;
        // the other two meet a control that is already unbound.
        for (const int index : { -1, (int) QRVParameters::NUM_PARAMETERS, 1000 })
        {
            control.connectToParameter (index);
            EXPECT_EQ (control.getParameterIndex(), -1);
            EXPECT_EQ (control.getParameter(), nullptr);
            EXPECT_FALSE (control.isListeningToParameter());
        }

        // The parameter it was bound to before is no longer heard either.
        parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.4f);
        EXPECT_TRUE (mRecord.events.isEmpty());
        // One line for each of the three indices, so the message must come even when nothing was
        // bound.
        EXPECT_EQ (log.countLinesContaining ("stays unbound"), 3);
    }
}
