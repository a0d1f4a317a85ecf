/*
 * Sends presses, drags, clicks and wheel turns to a QRVParameterKnob and compares three views of
 * the outcome: the parameter's normalised value, the slider's own value and the messages the host
 * hears. The fixture's mHost listens to the processor and keeps those messages as text in order of
 * arrival, such as "begin 3" when Morph is grabbed or "end 0" when the input gain is let go. Where
 * a test checks that text, it first sets up its parameter and then clears the record, so that the
 * setup doesn't count as part of the gesture.
 */
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVHostRecord.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/skins/QRVParameterKnob.h"

#include <gtest/gtest.h>

// The parameter knob in a real window of a whole instance, driven by mouse events through the
// window's peer: drags over 185 pixels, fine drags with Shift, resets by double-click and
// Alt-click inside one gesture, wheel steps, following the parameter except while held, and what
// an unbound knob does.

namespace QRVParameterKnobTest
{
    namespace
    {
        using namespace QRVViewTestSupport;

        using HostRecord = QRVHostRecord;

        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
        // The button flag stays in the combined sets, because JUCE treats a mouse move without a
        // button flag as a plain move and not as a drag.
        const juce::ModifierKeys leftWithShift { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };
        const juce::ModifierKeys leftWithAlt { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier };

        class ParameterKnob : public ::testing::Test
        {
        protected:
            ParameterKnob()
            {
                mScene.setSize (400, 400);
                // The size puts the knob's centre at (55, 36), the point where the drags start.
                // The low position leaves room above: a drag of 185 pixels up goes from y 236 to y
                // 51 of the scene.
                mKnob.setBounds (100, 200, 110, 72);
                mScene.addAndMakeVisible (mKnob);
                mWindow = std::make_unique<QRVTestWindow> (mScene);
                // Listening starts last, so the record begins with a finished scene.
                mProcessor.addListener (&mHost);
            }

            ~ParameterKnob() override
            {
                // mHost is declared after mProcessor and so is destroyed before it. Without this
                // call the processor would be left holding a pointer to a dead listener.
                mProcessor.removeListener (&mHost);
                mWindow.reset();
            }

            // The result is dereferenced unchecked, so the index must belong to an existing
            // parameter.
            QRVParameter& parameter (int index) { return *mProcessor.getParameterManagerInterface()->getParameterForID (index); }

            /** A drag from the knob's centre by (dx, dy) in steps of `step` pixels. */
            void dragBy (int dx, int dy, juce::ModifierKeys modifiers = leftButton, int step = 5)
            {
                const juce::Point<int> start { 55, 36 };
                press (mKnob, start, modifiers);
                // A drag of 185 pixels in steps of 5 makes 37 moves. A distance shorter than one
                // step gives zero moves: the loop, and with it the division by steps, is skipped,
                // and just the press and the release are sent.
                const int steps = juce::jmax (std::abs (dx), std::abs (dy)) / step;
                // Each point is computed from the start and not from the previous point, so
                // rounding doesn't add up and the last move lands exactly on (dx, dy).
                for (int i = 1; i <= steps; ++i)
                    dragTo (mKnob, start + juce::Point<int> (dx * i / steps, dy * i / steps), modifiers);
                release (mKnob, start + juce::Point<int> (dx, dy));
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            HostRecord mHost;
            juce::Component mScene;
            QRVParameterKnob mKnob { &mProcessor, nullptr };
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        struct DragCase
        {
            const char* name;
            juce::Slider::SliderStyle style;
            // In pixels, with y growing downwards: a negative dy drags up.
            int dx, dy;
            // The normalised value after the drag, which starts from 0.
            float expectedProportion;
        };

        // The expected proportion is the distance along the style's own axis divided by 185 and
        // capped at 1: 90 pixels up give 90 / 185, about 0.486, and 300 pixels stay at 1. Movement
        // across the axis counts for nothing.
        const DragCase dragCases[] {
            { "rotary: 185 up covers the range", juce::Slider::RotaryVerticalDrag, 0, -185, 1.0f },
            { "rotary: further up stays at the top", juce::Slider::RotaryVerticalDrag, 0, -300, 1.0f },
            { "rotary: half the distance is half the range", juce::Slider::RotaryVerticalDrag, 0, -90, 90.0f / 185.0f },
            { "rotary: right does nothing", juce::Slider::RotaryVerticalDrag, 185, 0, 0.0f },
            { "vertical: 185 up covers the range", juce::Slider::LinearVertical, 0, -185, 1.0f },
            { "horizontal: 185 right covers the range", juce::Slider::LinearHorizontal, 185, 0, 1.0f },
            { "horizontal: up does nothing", juce::Slider::LinearHorizontal, 0, -185, 0.0f },
        };

    TEST_F (ParameterKnob, DragsCoverTheRangeIn185PixelsInsideOneGesture)
    {
        mKnob.connectToParameter (QRVParameters::MORPH_INDEX);
        for (const auto& testCase : dragCases)
        {
            SCOPED_TRACE (testCase.name);
            mKnob.setSliderStyle (testCase.style);
            // This call reaches the host as a value outside a gesture, so the record has to be
            // cleared after it, not before.
            parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.0f);
            mHost.mEvents.clear();

            dragBy (testCase.dx, testCase.dy);

            EXPECT_NEAR (parameter (QRVParameters::MORPH_INDEX).getValue(), testCase.expectedProportion, 1.0e-4f);
            // The slider works in the parameter's own units; turning its value back into a
            // proportion shows that knob and parameter agree.
            EXPECT_NEAR (mKnob.valueToProportionOfLength (mKnob.getValue()), testCase.expectedProportion, 1.0e-4f);
            // Indexing a juce::StringArray out of range gives an empty string, so an empty record
            // fails this comparison instead of crashing. The gesture is expected even in the cases
            // where the value doesn't move.
            EXPECT_EQ (mHost.mEvents[0], "begin 3");
            EXPECT_EQ (mHost.mEvents[mHost.mEvents.size() - 1], "end 3");
            EXPECT_TRUE (mHost.everyValueInsideAGesture()) << mHost.mEvents.joinIntoString (",");
        }
    }

    TEST_F (ParameterKnob, AKnobDestroyedMidDragEndsItsGesture)
    {
        // A host may close the editor while the mouse holds a knob: the host still hears the
        // gesture end, or it takes the parameter as held (touch automation keeps writing it).
        auto knob = std::make_unique<QRVParameterKnob> (&mProcessor, nullptr);
        // Well away from the fixture's own knob, which is in the same scene.
        knob->setBounds (250, 20, 110, 72);
        mScene.addAndMakeVisible (*knob);
        knob->connectToParameter (QRVParameters::MORPH_INDEX);
        parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.0f);
        mHost.mEvents.clear();

        press (*knob, { 55, 36 }, leftButton);
        dragTo (*knob, { 55, 0 }, leftButton);
        ASSERT_EQ (mHost.mEvents[0], "begin 3");
        // The button is still down here, so the knob's destruction has to end the gesture itself.
        knob.reset();

        EXPECT_EQ (mHost.mEvents[mHost.mEvents.size() - 1], "end 3") << mHost.joined();
        EXPECT_TRUE (mHost.everyValueInsideAGesture()) << mHost.joined();
        // The spot where the drag stopped, in scene coordinates: 250 + 55 and 20 + 0. The late
        // release now meets no knob and must not add a second end.
        release (mScene, { 305, 20 });
        EXPECT_EQ (mHost.countOf ("end"), 1) << mHost.joined();
    }

    TEST_F (ParameterKnob, ThePressAloneMovesNothing)
    {
        mKnob.connectToParameter (QRVParameters::MORPH_INDEX);
        parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.3f);
        mHost.mEvents.clear();

        // The point lies away from the centre, so a slider that jumps to the mouse would change
        // its value here. The host hears an empty gesture.
        click (mKnob, { 20, 60 }, leftButton);

        EXPECT_FLOAT_EQ (parameter (QRVParameters::MORPH_INDEX).getValue(), 0.3f);
        EXPECT_EQ (mHost.mEvents.joinIntoString (","), "begin 3,end 3");
    }

    TEST_F (ParameterKnob, ShiftMakesAFineDragAndReleasingItMidDragSwitchesBack)
    {
        mKnob.connectToParameter (QRVParameters::MORPH_INDEX);
        dragBy (0, -185, leftWithShift);
        const auto fine = parameter (QRVParameters::MORPH_INDEX).getValue();
        EXPECT_GT (fine, 0.0f);
        EXPECT_LT (fine, 0.1f) << "the same distance without Shift covers the range";

        // Shift for the first half, then plain: the plain half moves by its own distance.
        parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.0f);
        const juce::Point<int> start { 55, 36 };
        press (mKnob, start, leftWithShift);
        for (int y = 5; y <= 50; y += 5)
            dragTo (mKnob, start - juce::Point<int> (0, y), leftWithShift);
        // Read in the middle of the drag: the parameter is written with the moves and doesn't wait
        // for the release.
        const auto afterShift = parameter (QRVParameters::MORPH_INDEX).getValue();
        for (int y = 55; y <= 100; y += 5)
            dragTo (mKnob, start - juce::Point<int> (0, y), leftButton);
        release (mKnob, start - juce::Point<int> (0, 100));
        // The plain half covers 50 pixels, from 50 to 100. Asking for more than 40 / 185 leaves
        // ten pixels of slack for the change of mode.
        EXPECT_GT (parameter (QRVParameters::MORPH_INDEX).getValue() - afterShift, 40.0f / 185.0f);
    }

    TEST_F (ParameterKnob, DoubleClickAndAltClickResetOnceInsideAGesture)
    {
        mKnob.connectToParameter (QRVParameters::INPUT_GAIN_INDEX);
        auto& gain = parameter (QRVParameters::INPUT_GAIN_INDEX);
        const auto defaultValue = gain.getDefaultValue();
        // The record writes values with three decimals, so the expected text has to be rounded in
        // the same way.
        const auto expectedValue = "value 0 " + juce::String (defaultValue, 3);

        // Starts away from the default, so that the reset has something to change.
        gain.setValueNotifyingHost (0.9f);
        mHost.mEvents.clear();
        click (mKnob, { 55, 36 }, leftButton);
        click (mKnob, { 55, 36 }, leftButton, ClickCount::continuesPrevious);
        EXPECT_FLOAT_EQ (gain.getValue(), defaultValue);
        EXPECT_NEAR (mKnob.getValue(), 0.0, 1.0e-4) << "the slider works in decibels";
        // Two presses, yet a single value: the first click writes nothing and the reset is written
        // once.
        EXPECT_EQ (mHost.valuesOnly().joinIntoString (","), expectedValue);
        EXPECT_TRUE (mHost.everyValueInsideAGesture()) << mHost.mEvents.joinIntoString (",");

        gain.setValueNotifyingHost (0.9f);
        mHost.mEvents.clear();
        click (mKnob, { 55, 36 }, leftWithAlt);
        EXPECT_FLOAT_EQ (gain.getValue(), defaultValue);
        EXPECT_EQ (mHost.mEvents.joinIntoString (","), "begin 0," + expectedValue + ",end 0");
    }

    TEST_F (ParameterKnob, AWheelStepMovesInsideAGesture)
    {
        mKnob.connectToParameter (QRVParameters::MORPH_INDEX);
        mHost.mEvents.clear();
        wheel (mKnob, { 55, 36 }, 0.5f);
        // JUCE moves a slider by 0.15 of its length per unit of wheel, so from 0 a turn of 0.5
        // gives 0.5 * 0.15 = 0.075. With no press to open a gesture, the wheel step must bring its
        // own begin and end.
        EXPECT_NEAR (parameter (QRVParameters::MORPH_INDEX).getValue(), 0.075f, 1.0e-4f);
        EXPECT_EQ (mHost.mEvents.joinIntoString (","), "begin 3,value 3 0.075,end 3");
    }

    // An editor closed while the user holds a knob takes the knob with it before any release: the
    // host's gesture still ends, once, after the values of the drag.
    TEST_F (ParameterKnob, TheKnobFollowsItsParameterExceptWhileHeld)
    {
        mKnob.connectToParameter (QRVParameters::MORPH_INDEX);
        auto& morph = parameter (QRVParameters::MORPH_INDEX);
        morph.setValueNotifyingHost (0.25f);
        EXPECT_FLOAT_EQ ((float) mKnob.getValue(), 0.25f);

        const juce::Point<int> start { 55, 36 };
        press (mKnob, start, leftButton);
        // 37 of 185 pixels are 0.2 of the range, so the knob goes from 0.25 to 0.45.
        dragTo (mKnob, start - juce::Point<int> (0, 37), leftButton);
        const auto dragged = mKnob.getValue();
        EXPECT_NEAR (dragged, 0.45, 1.0e-4);

        // A change from outside during the hold. The parameter takes 0.9 at once, while the slider
        // stays under the mouse; after the release the outside value wins over the dragged one.
        morph.setValueNotifyingHost (0.9f);
        EXPECT_DOUBLE_EQ (mKnob.getValue(), dragged) << "no echo while held";

        release (mKnob, start - juce::Point<int> (0, 37));
        EXPECT_FLOAT_EQ ((float) mKnob.getValue(), 0.9f) << "the release re-reads the parameter";
    }

    TEST_F (ParameterKnob, TheSliderTakesTheMappingRangeDefaultAndName)
    {
        mKnob.connectToParameter (QRVParameters::SCALE_INDEX);
        EXPECT_EQ (mKnob.getName(), "Scale");
        EXPECT_DOUBLE_EQ (mKnob.getMinimum(), -2.0);
        EXPECT_DOUBLE_EQ (mKnob.getMaximum(), 2.0);
        // The reset value is in the slider's units, not normalised.
        EXPECT_DOUBLE_EQ (mKnob.getDoubleClickReturnValue(), 1.0);

        // Binding again without unbinding first must replace name, range and default together.
        mKnob.connectToParameter (QRVParameters::OUTPUT_GAIN_INDEX);
        EXPECT_EQ (mKnob.getName(), "Output");
        EXPECT_DOUBLE_EQ (mKnob.getMinimum(), -60.0);
        EXPECT_DOUBLE_EQ (mKnob.getMaximum(), 12.0);
        EXPECT_DOUBLE_EQ (mKnob.getDoubleClickReturnValue(), 0.0);
    }

    TEST_F (ParameterKnob, TheSettingsOfTheSlider)
    {
        // The knob isn't bound here, so these settings must come from its construction and not
        // from connectToParameter.
        EXPECT_EQ (mKnob.getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE (mKnob.getSliderSnapsToMousePosition());
        EXPECT_FALSE (mKnob.getVelocityBasedMode());
        EXPECT_EQ (mKnob.getVelocityModeIsSwappable(), true);
        // The 185 in the drag tests rests on this setting; change both together.
        EXPECT_EQ (mKnob.getMouseDragSensitivity(), 185);
        const auto rotary = mKnob.getRotaryParameters();
        // JUCE measures these angles clockwise from the top: the arc starts at the lower left and
        // turns by 1.5 pi, or 270 degrees, to the lower right.
        EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.25f * juce::MathConstants<float>::pi);
        EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.75f * juce::MathConstants<float>::pi);
        EXPECT_TRUE (rotary.stopAtEnd);
        EXPECT_EQ (mKnob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    }

    TEST_F (ParameterKnob, AnUnboundKnobWritesNothing)
    {
        mHost.mEvents.clear();
        dragBy (0, -100);
        click (mKnob, { 55, 36 }, leftButton);
        click (mKnob, { 55, 36 }, leftButton, ClickCount::continuesPrevious);
        EXPECT_TRUE (mHost.mEvents.isEmpty()) << mHost.mEvents.joinIntoString (",");
        // Shows that the mouse events did arrive, so the empty record above means silence towards
        // the host and not a missed drag.
        EXPECT_GT (mKnob.getValue(), 0.0) << "the slider itself still moves";
    }

    TEST_F (ParameterKnob, ThePaintStateChangesOnlyWithTheValues)
    {
        mKnob.connectToParameter (QRVParameters::MORPH_INDEX);
        // Binding alone doesn't fill the state. The -1 lies outside Morph's range of 0 to 1, so it
        // can't be mistaken for a value already painted.
        EXPECT_FLOAT_EQ (mKnob.getPaintableState().mParameterValue, -1.0f);

        mKnob.repaintAnimatedComponents();
        EXPECT_FLOAT_EQ (mKnob.getPaintableState().mParameterValue, 0.0f);
        EXPECT_FLOAT_EQ (mKnob.getPaintableState().mLiveValue, 0.0f);
        EXPECT_FLOAT_EQ (mKnob.getPaintableState().mLinkedLiveValue, 0.0f);

        parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.6f);
        // The test makes this call itself instead of waiting for a frame; the new value is then
        // expected in the parameter reading and the live reading alike.
        mKnob.repaintAnimatedComponents();
        EXPECT_FLOAT_EQ (mKnob.getPaintableState().mParameterValue, 0.6f);
        EXPECT_FLOAT_EQ (mKnob.getPaintableState().mLiveValue, 0.6f);
    }
    }
}
