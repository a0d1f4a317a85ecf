/*
 * Drives a depth knob with synthetic mouse events in a window and checks the outcome in the
 * processor's modulation manager rather than in the widget alone. The slider is tied to one pair
 * of parameter and modulator, and the fixture reads the amount of that same pair back. Gesture
 * tests set a starting amount through the manager, act on the slider, then ask the manager again.
 * The slider's own value means something only while a drag lasts, so it has to be read before the
 * release. The drawing tests compare pixels of images, for the ring and for the arrow beside it.
 */
#include "core/modulation/QRVModulationManager.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/tooltips/QRVSharedModTooltips.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/modulation/QRVModulationAssignmentDropdown.h"
#include "ui/widgets/modulation/QRVModulationSlider.h"

#include <gtest/gtest.h>

// The modulation depth knob and the assignment arrow in a real window of a whole instance: drags
// that edit the amount within -1 to 1 from a slider that always returns to 0, double-clicks that
// zero or remove, Shift+Alt toggling bipolar, drops it declines, and how both paint.

namespace QRVModulationSliderTest
{
    namespace
    {
        using namespace QRVViewTestSupport;
        using namespace QRVInterfaceDefines;

        // The modifier combinations below add their flags to this one, because Shift or Alt alone
        // would describe an event with no button down.
        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

        class ModulationSlider : public ::testing::Test
        {
        protected:
            ModulationSlider()
            {
                // The scene gets its size and children before the window takes it.
                // addAndMakeVisible does not take ownership, so both widgets stay plain members of
                // the fixture.
                mScene.setSize (300, 300);
                mSlider.setBounds (100, 100, 15, 15);
                mDropdown.setBounds (150, 100, 15, 15);
                mScene.addAndMakeVisible (mSlider);
                mScene.addAndMakeVisible (mDropdown);
                // This pair has to stay the one that amount() reads, or the tests would watch a
                // connection the slider does not edit.
                mSlider.mParameterIndex = QRVParameters::MORPH_INDEX;
                mSlider.mModulatorIndex = 0;
                mWindow = std::make_unique<QRVTestWindow> (mScene);
            }

            // The window goes before the scene and the widgets it shows. Member order gives the
            // same result, as mWindow is declared last.
            ~ModulationSlider() override { mWindow.reset(); }

            QRVModulationManager& manager() { return *mProcessor.getModulationManager(); }
            float amount() { return manager().getModulationAmount (QRVParameters::MORPH_INDEX, 0); }

            // Drags from near the middle of the 15 x 15 knob in 20 steps; a negative dy moves up.
            // Multiplying before dividing keeps short drags alive: with dy 5, step 4 gives 1,
            // while 5 / 20 would be 0 at each step. Step 20 lands exactly on dy, where the button
            // is released.
            void dragVertically (int dy)
            {
                press (mSlider, { 7, 7 }, leftButton);
                for (int step = 1; step <= 20; ++step)
                    dragTo (mSlider, { 7, 7 + dy * step / 20 }, leftButton);
                release (mSlider, { 7, 7 + dy });
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            juce::Component mScene;
            QRVModulationSlider mSlider { &mProcessor, &mScene };
            QRVModulationAssignmentDropdown mDropdown { &mProcessor };
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        TEST_F (ModulationSlider, ADragEditsTheAmountWithinMinusOneToOneAndTheKnobReturnsToZero)
        {
            // The 400 pixels have to be worth at least 1.9, the way from 0.9 down to -1. From 0.9
            // upwards only 0.1 is left, so there the limit does the work.
            struct Case { float start; int dy; float expected; };
            for (const auto& testCase : { Case { 0.9f, -400, 1.0f }, Case { 0.9f, 400, -1.0f }, Case { -0.2f, -400, 1.0f } })
            {
                // Overwrites the limit the previous case ended on. The slider needs no such reset,
                // since it went back to 0 on release.
                manager().setModulationAmount (QRVParameters::MORPH_INDEX, 0, testCase.start);
                dragVertically (testCase.dy);
                EXPECT_FLOAT_EQ (amount(), testCase.expected) << testCase.start << " " << testCase.dy;
                EXPECT_DOUBLE_EQ (mSlider.getValue(), 0.0) << "the knob never shows a position";
                EXPECT_FALSE (mSlider.mIsDragging);
            }
        }

        TEST_F (ModulationSlider, ASmallDragMovesTheAmountByTheSlidersTravel)
        {
            manager().setModulationAmount (QRVParameters::MORPH_INDEX, 0, 0.0f);
            press (mSlider, { 7, 7 }, leftButton);
            dragTo (mSlider, { 7, 2 }, leftButton);
            // Both values are taken while the button is still down, as the release sends the
            // slider back to 0. They are equal only because the drag starts from amount 0; from
            // 0.3 they would lie 0.3 apart.
            const auto during = amount();
            const auto sliderValue = (float) mSlider.getValue();
            release (mSlider, { 7, 2 });
            EXPECT_GT (during, 0.0f);
            EXPECT_FLOAT_EQ (during, sliderValue) << "amount = start + (value - 0)";
        }

        TEST_F (ModulationSlider, DoubleClicksZeroOrRemoveAndShiftDoesNothing)
        {
            manager().setModulationAmount (QRVParameters::MORPH_INDEX, 0, 0.5f);
            click (mSlider, { 7, 7 }, leftButton);
            // continuesPrevious makes this the second click of a double-click. Shift is held on
            // this click only, and that is enough to leave the amount alone.
            click (mSlider, { 7, 7 }, juce::ModifierKeys (leftButton.getRawFlags() | juce::ModifierKeys::shiftModifier), ClickCount::continuesPrevious);
            EXPECT_FLOAT_EQ (amount(), 0.5f) << "Shift: nothing";

            click (mSlider, { 7, 7 }, leftButton);
            click (mSlider, { 7, 7 }, leftButton, ClickCount::continuesPrevious);
            EXPECT_FLOAT_EQ (amount(), 0.0f) << "plain: zeroed";

            // The plain double-click left 0, so the amount is raised again, and the bipolar flag
            // is set to have a setting that removal can clear.
            manager().setModulationAmount (QRVParameters::MORPH_INDEX, 0, 0.5f);
            manager().setModulationBipolar (QRVParameters::MORPH_INDEX, 0, true);
            const juce::ModifierKeys leftWithAlt (leftButton.getRawFlags() | juce::ModifierKeys::altModifier);
            click (mSlider, { 7, 7 }, leftWithAlt);
            click (mSlider, { 7, 7 }, leftWithAlt, ClickCount::continuesPrevious);
            EXPECT_FLOAT_EQ (amount(), 0.0f) << "Alt: the connection is removed with its settings";
            // The amount alone could not tell removal from zeroing, since both end at 0; the
            // cleared flag does.
            EXPECT_FALSE (manager().isModulationBiPolar (QRVParameters::MORPH_INDEX, 0));
        }

        TEST_F (ModulationSlider, ShiftAltClickTogglesBipolarWithoutADrag)
        {
            manager().setModulationAmount (QRVParameters::MORPH_INDEX, 0, 0.3f);
            const juce::ModifierKeys shiftAlt (leftButton.getRawFlags() | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
            click (mSlider, { 7, 7 }, shiftAlt);
            EXPECT_TRUE (manager().isModulationBiPolar (QRVParameters::MORPH_INDEX, 0));
            EXPECT_FALSE (mSlider.mIsDragging);
            // The same click again takes the flag back, and the amount of 0.3 has survived both
            // toggles.
            click (mSlider, { 7, 7 }, shiftAlt);
            EXPECT_FALSE (manager().isModulationBiPolar (QRVParameters::MORPH_INDEX, 0));
            EXPECT_FLOAT_EQ (amount(), 0.3f);
        }

        TEST_F (ModulationSlider, DropsThatAreNoModulationSourceOrTheOwnModulatorAreDeclined)
        {
            juce::Component source;
            // A source is described by an array of a tag and a modulator index. The four cases
            // below fail in turn on a bare string, a wrong tag, the slider's own modulator 0, and
            // modulator 1.
            const auto details = [&source] (juce::var description) { return juce::DragAndDropTarget::SourceDetails (description, &source, {}); };
            EXPECT_FALSE (mSlider.isInterestedInDragSource (details ("modulation source")));
            EXPECT_FALSE (mSlider.isInterestedInDragSource (details (juce::Array<juce::var> { "preset", 1 })));
            EXPECT_FALSE (mSlider.isInterestedInDragSource (details (juce::Array<juce::var> { "modulation source", 0 })));
            EXPECT_FALSE (mSlider.isInterestedInDragSource (details (juce::Array<juce::var> { "modulation source", 1 })))
                << "the effect has no modulation source node";
        }

        TEST_F (ModulationSlider, TheRingShowsTheAmountInTheConnectionsColours)
        {
            // The full amount makes the value arc as long as it gets, so one sample on the right
            // tells the whole reach from the track on the left.
            manager().setModulationAmount (QRVParameters::MORPH_INDEX, 0, 1.0f);
            mSlider.setSize (60, 60);
            juce::Image image (juce::Image::ARGB, 60, 60, true);
            juce::Graphics g (image);
            mSlider.paint (g);
            // T = 18; ring radius 21 about (30, 30). The value arc runs from twelve o'clock to 150
            // degrees; the rest of the track from 210 degrees to twelve o'clock.
            EXPECT_LE (channelDistance (image.getPixelAt (30 + 21, 30), Colors::PURPS_200), 10) << "amount at three o'clock";
            // Clockwise from the top, three o'clock is 90 degrees and inside 0 to 150, nine
            // o'clock is 270 and inside 210 to 360, and six o'clock is 180, in the gap between
            // them.
            EXPECT_LE (channelDistance (image.getPixelAt (30 - 21, 30), Colors::BLUE_300), 10) << "track at nine o'clock";
            EXPECT_EQ (image.getPixelAt (30, 56).getAlpha(), 0) << "the gap at six o'clock";
        }

        TEST_F (ModulationSlider, TheArrowIsATriangleThatDarkensUnderTheMouse)
        {
            EXPECT_EQ (mDropdown.getTooltip(), QRVSharedModTooltips::ModConnectionDropdown);
            // From 2.5 to 12.5 the arrow is 10 wide and centred in the 15 pixels of the component.
            const auto bounds = mDropdown.mArrowPath.getBounds();
            EXPECT_NEAR (bounds.getX(), 2.5f, 0.6f);
            EXPECT_NEAR (bounds.getRight(), 12.5f, 0.6f);

            // Taken before the pointer is moved onto the arrow. At scale 1 the snapshot's pixels
            // are the component's own coordinates, so (7, 5) is the same place here and in the
            // mouse calls below.
            auto still = mDropdown.createComponentSnapshot (mDropdown.getLocalBounds(), true, 1.0f);
            EXPECT_LE (channelDistance (still.getPixelAt (7, 5), Colors::MONO_300), 10);
            // A component reads "under the mouse" from the display's real pointer: put it there too.
            juce::Desktop::setMousePosition (mDropdown.localPointToGlobal (juce::Point<int> (7, 5)));
            // Setting the pointer's position does not stand in for the event: this delivers the
            // mouse move to the component itself.
            moveTo (mDropdown, { 7, 5 });
            auto hovered = mDropdown.createComponentSnapshot (mDropdown.getLocalBounds(), true, 1.0f);
            EXPECT_LE (channelDistance (hovered.getPixelAt (7, 5), Colors::MONO_500), 10);
        }
    }
}
