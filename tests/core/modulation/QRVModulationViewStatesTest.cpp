/*
 * Tests the small state objects behind the modulation views: which modulator is highlighted, what
 * is selected in the matrix, and when a panel may open. Most cases build a state with a null
 * locator, change it and compare the notifications and their order with what a recorder noted. A
 * modulator selection and a parameter selection exclude each other, and the dropped side is
 * reported first. The cases that look up assignments use a locator with registered parameters but
 * no graph link, so the expected answer is that nothing is shown or opened.
 */
#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManager.h"
#include "core/modulation/QRVModulationHighlightState.h"
#include "core/modulation/QRVModulationMatrixState.h"
#include "core/modulation/QRVModulationPanelState.h"
#include "core/parameters/QRVParameterTestSupport.h"

#include <gtest/gtest.h>

namespace QRVModulationViewStatesTest
{
namespace
{

namespace
{
    /** A highlight listener that joins the state directly (the views join through the manager). */
    struct HighlightRecorder : public QRVModulationHighlightState::Listener
    {
        // With a null locator the base class has no manager to join, so the recorder adds itself.
        // It removes itself on destruction, which is why a test has to declare the state before
        // the recorder.
        explicit HighlightRecorder (QRVModulationHighlightState& state) : Listener (nullptr), mState (state) { state.addListener (this); }
        ~HighlightRecorder() override { mState.removeListener (this); }
        void modulatorsHighlightStateChanged() override { ++mCalls; }

        QRVModulationHighlightState& mState;
        int mCalls = 0;
    };

    struct MatrixRecorder : public QRVModulationMatrixState::Listener
    {
        // Both callbacks write to one list, so the order between modulator and parameter
        // notifications can be checked, not just their number.
        void selectedModulatorChanged() override { mCalls.add ("modulator"); }
        void selectedParameterChanged() override { mCalls.add ("parameter"); }
        juce::StringArray mCalls;
    };

    // Stands for any area that is not empty; the matrix rules depend on whether an area is empty.
    const juce::Rectangle<float> someBounds { 10.0f, 20.0f, 30.0f, 40.0f };
}

//==============================================================================
TEST (ModulationHighlightState, SelectingTheSameModulatorTwiceNotifiesOnce)
{
    QRVModulationHighlightState state (nullptr);
    HighlightRecorder recorder (state);
    EXPECT_EQ (state.getActiveModulator(), -1);

    state.setSelectedModulator (2);
    state.setSelectedModulator (2);
    // The first call changes -1 to 2 and notifies. The second finds 2 both selected and
    // highlighted, so it does nothing.
    EXPECT_EQ (recorder.mCalls, 1);
    EXPECT_EQ (state.getActiveModulator(), 2);

    // Once the highlight is gone the same selection notifies again.
    state.unhighlightModulator (7);
    state.setSelectedModulator (2);
    // One call from the first selection, one from removing the highlight and one from selecting 2
    // again. The last counts although the selection was 2 all along, because the highlight had to
    // be restored.
    EXPECT_EQ (recorder.mCalls, 3);
}

TEST (ModulationHighlightState, UnhighlightClearsWhicheverModulatorHoldsIt)
{
    QRVModulationHighlightState state (nullptr);
    state.setSelectedModulator (2);
    HighlightRecorder recorder (state);

    // The argument does not have to match: 2 is highlighted, 5 is passed, and the highlight is
    // cleared all the same. The selection is untouched.
    state.unhighlightModulator (5);
    EXPECT_EQ (state.getHighlightedModulator(), -1);
    EXPECT_EQ (state.getActiveModulator(), 2);
    EXPECT_EQ (recorder.mCalls, 1);
}

TEST (ModulationHighlightState, SanitizingClearsOnlyTheRemovedModulatorsHighlightAndAlwaysNotifies)
{
    QRVModulationHighlightState state (nullptr);
    state.setSelectedModulator (3);
    HighlightRecorder recorder (state);

    // Unlike unhighlighting, this compares the index: 1 is not the highlighted 3, so the highlight
    // stays, yet listeners are told so they can refresh.
    state.sanitizeModulationHighlightState (1);
    EXPECT_EQ (state.getHighlightedModulator(), 3);
    EXPECT_EQ (recorder.mCalls, 1);

    state.sanitizeModulationHighlightState (3);
    EXPECT_EQ (state.getHighlightedModulator(), -1);
    EXPECT_EQ (state.getActiveModulator(), 3);
    EXPECT_EQ (recorder.mCalls, 2);

    // The highlight is already -1 at this point, so the third call shows that a reset notifies
    // even without a change.
    state.resetToDefaultHighlight();
    EXPECT_EQ (recorder.mCalls, 3);
}

TEST (ModulationHighlightState, NoParameterShowsAModulatorWithoutItsLink)
{
    QRVTestLocator locator;
    QRVBareProcessor processor;
    QRVParameterManager parameters (&locator);
    parameters.registerParameters (processor);
    locator.setParameterManager (&parameters);

    QRVModulationHighlightState state (&locator);
    // A modulator is active, so the -1 for each parameter comes from the missing link and not from
    // a missing selection. Indices -1 and 8 lie just outside the registered parameters.
    state.setSelectedModulator (0);
    for (int p = -1; p <= 8; ++p)
        EXPECT_EQ (state.getActiveModulatorForParameter (p), -1) << p;
}

//==============================================================================
TEST (ModulationMatrixState, SelectingAParameterDropsTheModulatorFirst)
{
    QRVModulationMatrixState state (nullptr);
    juce::Path outline;
    outline.addEllipse (0.0f, 0.0f, 5.0f, 5.0f);
    state.setSelectedModulator (1, someBounds, outline);
    // Set by hand so that the test can see it being cleared together with the modulator selection
    // and its path.
    state.mSelectOnKnobClick = true;

    MatrixRecorder recorder;
    state.addListener (&recorder);
    // The row given as x 5, y 0, width 200, height 3 is combined with bounds at y 100 and height
    // 8, giving 5, 100, 200, 8.
    state.setSelectedParameter (4, { 0.0f, 100.0f, 50.0f, 8.0f }, { 5.0f, 0.0f, 200.0f, 3.0f });

    EXPECT_EQ (recorder.mCalls, juce::StringArray ({ "modulator", "parameter" }));
    EXPECT_EQ (state.getSelectedModulator(), -1);
    EXPECT_EQ (state.getSelectedParameter(), 4);
    EXPECT_TRUE (state.getSelectedModulatorPath().isEmpty());
    EXPECT_FALSE (state.mSelectOnKnobClick);
    // The row keeps its x and width and takes the vertical extent of the bounds.
    EXPECT_EQ (state.getSelectedParameterRow(), juce::Rectangle<float> (5.0f, 100.0f, 200.0f, 8.0f));
    state.removeListener (&recorder);
}

TEST (ModulationMatrixState, TheSameSelectionWithAnAreaChangesNothing)
{
    QRVModulationMatrixState state (nullptr);
    MatrixRecorder recorder;
    state.addListener (&recorder);

    // Notifies because the index changes from -1 to 2, although both areas are empty.
    state.setSelectedParameter (2, {}, {});
    state.setSelectedParameter (2, someBounds, {});      // stored area empty: taken, notified
    state.setSelectedParameter (2, { 1, 1, 1, 1 }, {});  // same again with an area: nothing
    EXPECT_EQ (recorder.mCalls.size(), 3 - 1);
    // The third call's area was ignored, so the area taken by the second call is still stored. A
    // repeated index is skipped only once an area is present.
    EXPECT_EQ (state.getSelectionBounds(), someBounds);
    state.removeListener (&recorder);
}

TEST (ModulationMatrixState, ANegativeIndexKeepsTheOtherSelection)
{
    QRVModulationMatrixState state (nullptr);
    // Selected with an empty area and before the recorder joins, so the stored area is still empty
    // and this selection is not in the list of calls.
    state.setSelectedModulator (3, {}, {});
    MatrixRecorder recorder;
    state.addListener (&recorder);

    // The index is already -1, but the empty stored area lets the call through, so it takes the
    // new area and notifies. Being negative, it does not drop modulator 3.
    state.setSelectedParameter (-1, { 0, 0, 4, 4 }, {});
    EXPECT_EQ (recorder.mCalls, juce::StringArray ({ "parameter" }));
    EXPECT_EQ (state.getSelectedModulator(), 3);
    EXPECT_EQ (state.getSelectedParameter(), -1);
    EXPECT_EQ (state.getSelectionBounds(), juce::Rectangle<float> (0, 0, 4, 4));

    // -1 again, now with an area stored: nothing.
    state.setSelectedParameter (-1, someBounds, {});
    EXPECT_EQ (recorder.mCalls.size(), 1);

    // A modulator selection drops the parameter one in the same way.
    state.setSelectedParameter (6, someBounds, {});
    // Selecting parameter 6 has just dropped modulator 3 and added calls of its own; clearing them
    // leaves the order of the next switch alone in the list.
    recorder.mCalls.clear();
    state.setSelectedModulator (0, someBounds, {});
    EXPECT_EQ (recorder.mCalls, juce::StringArray ({ "parameter", "modulator" }));
    state.removeListener (&recorder);
}

//==============================================================================
namespace
{
    // Counts the messages that ask for the quick view, which makes an opening visible without any
    // view being present.
    struct QuickViewWatcher : public QRVMessageListener
    {
        explicit QuickViewWatcher (QRVProcessorInterface* locator) : QRVMessageListener (locator)
        {
            listenToMessage ("SHOW_MODULATOR_QUICK_VIEW");
        }

        void messageReceived (const QRVMessage*) override { ++mCalls; }
        int mCalls = 0;
    };
}

TEST (ModulationPanelState, OpensNothingWithoutAnExistingAssignmentOrOpenPanel)
{
    QRVTestLocator locator;
    QRVMessageManager bus (&locator);
    locator.setMessageManager (&bus);
    QRVBareProcessor processor;
    QRVParameterManager parameters (&locator);
    parameters.registerParameters (processor);
    locator.setParameterManager (&parameters);
    // Created after the bus is set in the locator and before the state is used, so that a message
    // sent by any of the calls below would be counted.
    QuickViewWatcher watcher (&locator);

    QRVModulationPanelState state (&locator);
    EXPECT_TRUE (state.mModulatorsWithPanel.empty());
    EXPECT_EQ (state.mOpenPanelModulator, -1);

    // A missing index on either side comes first, then a valid pair that has no assignment behind
    // it.
    state.openModPanelFromConnectionIfPossible (-1, 0);
    state.openModPanelFromConnectionIfPossible (0, -1);
    state.openModPanelFromConnectionIfPossible (0, 0);

    // Even a modulator with a panel while another panel is open: the assignment has no link.
    state.mModulatorsWithPanel = { 1, 2 };
    // With panel 2 open and modulator 1 listed as having a panel, the missing assignment is what
    // must keep the quick view closed.
    state.mOpenPanelModulator = 2;
    state.openModPanelFromConnectionIfPossible (0, 1);

    EXPECT_EQ (watcher.mCalls, 0);
}

} // namespace
} // namespace QRVModulationViewStatesTest
