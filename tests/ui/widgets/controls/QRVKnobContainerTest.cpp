/*
 * Drives one knob container through synthetic mouse input, parameter writes and hand-called
 * frames, then checks what it shows, where it lies and what the host hears. Each test gets a fresh
 * processor, a scene component in a test window and a host listener that records gesture and value
 * events as text. Input reaches the container from two sides: pointer helpers act on its child
 * components, and the parameter accessor writes to the processor the container is bound to. Frames
 * advance when a test calls the vertical blank callback itself, so tests about animation count
 * those calls. Painting tests render the scene into images and compare pixels.
 */
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVHostRecord.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVKnobContainer.h"

#include <gtest/gtest.h>

// The knob container in a real window of a whole instance: its size and layout per skin, the
// label's name and value on hover and on frames, the reset on a double-click of the knob (once,
// inside a gesture), right-clicks that move nothing, drops it declines, the hidden modulation
// controls, buffering while still, and pictures of the effect's three controls.

namespace QRVKnobContainerTest
{
    namespace
    {
        using namespace QRVViewTestSupport;

        using HostRecord = QRVHostRecord;

        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
        const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

        // Members are destroyed in reverse order of declaration, so the container and the listener
        // go before the processor they refer to, and the data home, declared ahead of the
        // processor, outlasts it.
        class KnobContainer : public ::testing::Test
        {
        protected:
            KnobContainer()
            {
                // The scene is sized and the container placed before the window is built around
                // them. With the corner at (50, 50), a container of 110 by 89 covers x 50 to 160
                // and y 50 to 139, which leaves free scene on every side for moving the pointer
                // off it.
                mScene.setSize (400, 300);
                mScene.addAndMakeVisible (mContainer);
                mContainer.setTopLeftPosition (50, 50);
                mWindow = std::make_unique<QRVTestWindow> (mScene);
                mProcessor.addListener (&mHost);
            }

            ~KnobContainer() override
            {
                // A right-click opens the parameter's menu, which would outlive the test and hold
                // the pointer from the next one's windows.
                juce::PopupMenu::dismissAllActiveMenus();
                // The listener is a member declared after the processor and so dies first; it has
                // to be unregistered here, or the processor would keep a pointer to a destroyed
                // object.
                mProcessor.removeListener (&mHost);
                mWindow.reset();
            }

            // Writes made through this reference come from outside the knob, as automation does.
            // The result of the lookup is dereferenced unchecked, so the index must be one the
            // manager knows.
            QRVParameter& parameter (int index) { return *mProcessor.getParameterManagerInterface()->getParameterForID (index); }
            juce::String labelText() { return mContainer.getParameterLabel().getText(); }

            /** The display's pointer and the window's events both over a point of a component. */
            void hover (juce::Component& component, juce::Point<int> position)
            {
                juce::Desktop::setMousePosition (component.localPointToGlobal (position));
                moveTo (component, position);
            }

            void leave()
            {
                // (390, 290) lies near the bottom right corner of the 400 by 300 scene, clear of
                // the container at its default size.
                juce::Desktop::setMousePosition (mScene.localPointToGlobal (juce::Point<int> (390, 290)));
                moveTo (mScene, { 390, 290 });
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            HostRecord mHost;
            juce::Component mScene;
            QRVKnobContainer mContainer { &mProcessor };
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        TEST_F (KnobContainer, TheSkinSetsTheSizeKeepingTheCornerAndCentresInGivenBounds)
        {
            EXPECT_EQ (mContainer.getBounds(), juce::Rectangle<int> (50, 50, 110, 89));
            // A new style changes the size from 110 by 89 to 130 by 22 and leaves the top left
            // corner at (50, 50).
            mContainer.setKnobStyle (SliderHorizontalTiny);
            EXPECT_EQ (mContainer.getBounds(), juce::Rectangle<int> (50, 50, 130, 22));
            // The skin's size wins over the bounds given: 130 by 22 is centred in 200 by 100, so x
            // is (200 - 130) / 2 = 35 and y is (100 - 22) / 2 = 39.
            mContainer.setBounds (0, 0, 200, 100);
            EXPECT_EQ (mContainer.getBounds(), juce::Rectangle<int> (35, 39, 130, 22));

            // The cast makes a style value that has no skin. The outer bounds and the label must
            // both keep the layout of the last valid style, here the tiny horizontal slider's.
            mContainer.setKnobStyle ((QRVParameterKnobStyle) 15);
            EXPECT_EQ (mContainer.getBounds(), juce::Rectangle<int> (35, 39, 130, 22)) << "a style without a skin changes nothing";
            EXPECT_EQ (mContainer.getParameterLabel().getBounds(), juce::Rectangle<int> (38, 10, 91, 14));
        }

        // One skin's expected layout. The rectangles are relative to the container, and the
        // justification holds JUCE's flag bits.
        struct LayoutCase
        {
            QRVParameterKnobStyle style;
            int parameterIndex;
            juce::Rectangle<int> knob, label;
            int justification;
            const char* name;
        };

        // The justification numbers are sums of JUCE flags: 20 is horizontally centred (4) plus
        // bottom (16), 36 is horizontally centred (4) plus vertically centred (32), and 33 is left
        // (1) plus vertically centred (32). On the two rotary styles the label is centred under
        // the knob: for the gear both centres are at x = 55, for the mini one both are at x = 44.
        const LayoutCase layoutCases[] {
            { RotaryGear, QRVParameters::MORPH_INDEX, { 0, 0, 110, 72 }, { 11, 69, 88, 16 }, 20, "Morph" },
            { RotaryLightSteelMini, QRVParameters::MORPH_INDEX, { 21, 7, 46, 46 }, { 7, 50, 74, 13 }, 20, "Morph" },
            { SliderHorizontalTiny, QRVParameters::INPUT_GAIN_INDEX, { 37, 0, 93, 10 }, { 38, 10, 91, 14 }, 36, "Input" },
            { SliderHorizontalDryWet, QRVParameters::WET_DRY_INDEX, { 38, 0, 239, 20 }, { 258, 2, 35, 14 }, 33, "Wet" },
        };

        TEST_F (KnobContainer, TheKnobAndTheLabelArePlacedBySkin)
        {
            // One container runs through all the cases, so each case also checks that a change of
            // style and parameter leaves nothing of the previous layout or name behind.
            for (const auto& testCase : layoutCases)
            {
                SCOPED_TRACE ((int) testCase.style);
                mContainer.setKnobStyle (testCase.style);
                // The style is set before the parameter is connected, so the expected name belongs
                // to the pair in this case and not to the parameter of the case before.
                mContainer.connectToParameter (testCase.parameterIndex);
                EXPECT_EQ (mContainer.getParameterKnob().getBounds(), testCase.knob);
                EXPECT_EQ (mContainer.getParameterLabel().getBounds(), testCase.label);
                EXPECT_EQ (mContainer.getParameterLabel().getJustificationType().getFlags(), testCase.justification);
                EXPECT_TRUE (mContainer.getParameterLabel().isVisible());
                EXPECT_EQ (labelText(), testCase.name);
                EXPECT_EQ (mContainer.getParameterLabel().mTextColour, QRVInterfaceDefines::Colors::MONO_100);
                EXPECT_FALSE (mContainer.getModulationSlider().isVisible());
                EXPECT_FALSE (mContainer.getModulationAssignmentDropdown().isVisible());
            }
        }

        TEST_F (KnobContainer, HoverShowsTheValueAndLeavingShowsTheName)
        {
            mContainer.connectToParameter (QRVParameters::MORPH_INDEX);
            // The write happens while the pointer is elsewhere, so the label must stay on the
            // name; 0.25 then appears as "25%" on hover without a frame being called in between.
            parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.25f);
            EXPECT_EQ (labelText(), "Morph");

            hover (mContainer.getParameterKnob(), { 55, 40 });
            EXPECT_EQ (labelText(), "25%");

            leave();
            EXPECT_EQ (labelText(), "Morph");
        }

        TEST_F (KnobContainer, AutomationShowsTheNameUnlessHoveredWhereFramesFollowTheValue)
        {
            mContainer.connectToParameter (QRVParameters::MORPH_INDEX);
            parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.4f);
            EXPECT_EQ (labelText(), "Morph");

            hover (mContainer.getParameterKnob(), { 55, 40 });
            // The value changes while the pointer rests on the knob, so no new mouse event can
            // refresh the label. The frame called next has to bring in the new text.
            parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.6f);
            mContainer.onVBlankCallback();
            EXPECT_EQ (labelText(), "60%");
            // Setting the desktop's pointer outlasts the test, so it is moved off the container
            // before the next one starts.
            leave();
        }

        TEST_F (KnobContainer, DraggingOutOfTheControlKeepsTheValueUntilTheRelease)
        {
            mContainer.connectToParameter (QRVParameters::MORPH_INDEX);
            auto& knob = mContainer.getParameterKnob();
            hover (knob, { 55, 40 });
            // The button goes down inside the knob and stays down until the release below; the
            // whole path is one drag, although the pointer ends outside the container.
            press (knob, { 55, 40 }, leftButton);
            // Up and out of the control, above it.
            const auto outside = knob.getLocalPoint (&mScene, juce::Point<int> (105, 3));
            // The display's pointer jumps to its final place before the drag events are sent, so
            // the frame called later finds it outside the container while the button is still
            // held. With the knob at the container's corner, as the gear style places it, scene
            // point (105, 3) is (55, -47) in the knob.
            juce::Desktop::setMousePosition (mScene.localPointToGlobal (juce::Point<int> (105, 3)));
            for (int y = 35; y >= outside.y; y -= 5)
                dragTo (knob, { 55, y }, leftButton);
            dragTo (knob, outside, leftButton);
            mContainer.onVBlankCallback();
            EXPECT_EQ (labelText(), "47%") << "the frame shows the dragged value";
            release (knob, outside);
            // The release alone is not the last step: a move over the scene follows it, and after
            // both the label must be back to the name.
            moveTo (mScene, { 105, 3 });
            EXPECT_EQ (labelText(), "Morph");
        }

        TEST_F (KnobContainer, ADoubleClickOnTheKnobResetsOnceInsideAGestureAndOnTheLabelNothing)
        {
            mContainer.connectToParameter (QRVParameters::SCALE_INDEX);
            auto& scale = parameter (QRVParameters::SCALE_INDEX);
            scale.setValueNotifyingHost (0.1f);
            // The setup write above is itself reported to the host listener, so the record is
            // emptied to leave just what the clicks cause.
            mHost.mEvents.clear();

            auto& knob = mContainer.getParameterKnob();
            click (knob, { 55, 40 }, leftButton);
            // The second click is marked as continuing the first, which makes the pair a
            // double-click instead of two single ones.
            click (knob, { 55, 40 }, leftButton, ClickCount::continuesPrevious);
            EXPECT_FLOAT_EQ (scale.getMappedValue(), 1.0f);
            EXPECT_EQ (mHost.countOf ("value"), 1) << mHost.mEvents.joinIntoString (",");
            // The record is cut after its last "begin 7,", so what remains is the content of the
            // final gesture: one value and then its end. The value is the normalised position
            // 0.750, which maps to the 1.0 checked above.
            EXPECT_EQ (mHost.mEvents.joinIntoString (",").fromLastOccurrenceOf ("begin 7,", false, false), "value 7 0.750,end 7");

            // The parameter is moved off its default again; otherwise a reset through the label
            // would leave the value as it was and go unnoticed.
            scale.setValueNotifyingHost (0.1f);
            mHost.mEvents.clear();
            auto& label = mContainer.getParameterLabel();
            click (label, { 2, 2 }, rightButton);
            click (label, { 2, 2 }, rightButton, ClickCount::continuesPrevious);
            EXPECT_FLOAT_EQ (scale.getValue(), 0.1f);
            EXPECT_TRUE (mHost.mEvents.isEmpty()) << mHost.mEvents.joinIntoString (",");
        }

        // Each parameter's default, as the knob stores it, is a position whose mapped value may
        // come back off the default by a rounding (the gains' 0 dB as -1.4e-6 dB): the reset is
        // still the one write, inside the knob's gesture, and so is a second double-click's at
        // the default.
        TEST_F (KnobContainer, ADoubleClickOnTheKnobOfEveryParameterResetsOnceInsideAGesture)
        {
            auto& knob = mContainer.getParameterKnob();
            for (int index = 0; index < QRVParameters::NUM_PARAMETERS; ++index)
            {
                SCOPED_TRACE (QRVParameters::StringID[index]);
                mContainer.connectToParameter (index);
                auto& target = parameter (index);
                const auto& mapping = target.getCurrentMapping();
                // The expected position is computed from the mapping, in the same float precision
                // as the parameter's value, because the checks below compare for exact equality.
                const auto defaultPosition = (float) mapping.mRange.convertTo0to1 (mapping.mDefaultValue);
                // The start is at least 0.4 away from the default, so the reset is a real change:
                // a default of 0.25 starts from 0.9, and one of 0.75 or exactly 0.5 starts from
                // 0.1.
                target.setValueNotifyingHost (defaultPosition < 0.5f ? 0.9f : 0.1f);

                mHost.mEvents.clear();
                click (knob, { 55, 40 }, leftButton);
                click (knob, { 55, 40 }, leftButton, ClickCount::continuesPrevious);
                EXPECT_EQ (target.getValue(), defaultPosition);
                // The host's text carries three decimals, so the expected string is formatted
                // likewise. Comparing the whole list of values also rules out a second write, even
                // one of the same value.
                EXPECT_EQ (mHost.valuesOnly().joinIntoString (","), "value " + juce::String (index) + " " + juce::String (defaultPosition, 3))
                    << mHost.joined();
                EXPECT_TRUE (mHost.everyValueInsideAGesture()) << mHost.joined();

                mHost.mEvents.clear();
                click (knob, { 55, 40 }, leftButton);
                click (knob, { 55, 40 }, leftButton, ClickCount::continuesPrevious);
                EXPECT_EQ (target.getValue(), defaultPosition);
                // The value already sits at the default here, so no write at all is as acceptable
                // as one; two would fail.
                EXPECT_LE (mHost.countOf ("value"), 1) << mHost.joined();
                EXPECT_TRUE (mHost.everyValueInsideAGesture()) << mHost.joined();
            }
        }

        TEST_F (KnobContainer, ARightClickOnTheKnobMovesNothing)
        {
            mContainer.connectToParameter (QRVParameters::MORPH_INDEX);
            mHost.mEvents.clear();
            auto& knob = mContainer.getParameterKnob();
            press (knob, { 55, 40 }, rightButton);
            // The pointer travels 40 pixels upwards, so a knob that took the right button for a
            // drag would have distance to act on. Both the value, still 0, and the empty host
            // record show that no gesture was begun.
            dragTo (knob, { 55, 0 }, rightButton);
            release (knob, { 55, 0 });
            EXPECT_FLOAT_EQ (parameter (QRVParameters::MORPH_INDEX).getValue(), 0.0f);
            EXPECT_TRUE (mHost.mEvents.isEmpty()) << mHost.mEvents.joinIntoString (",");
        }

        TEST_F (KnobContainer, DropsAreDeclinedAndTheModulationControlsStayHidden)
        {
            mContainer.connectToParameter (QRVParameters::MORPH_INDEX);
            // The drag details refer to this component as their source, so it is declared first
            // and outlives them.
            juce::Component source;
            const auto details = [&source] (juce::var description) { return juce::DragAndDropTarget::SourceDetails (description, &source, {}); };
            // Three descriptions are tried: a bare string, an array with another tag, and an array
            // whose tag and shape fit a modulation source. The last shows that the refusal does
            // not hang on a malformed description.
            EXPECT_FALSE (mContainer.isInterestedInDragSource (details ("modulation source")));
            EXPECT_FALSE (mContainer.isInterestedInDragSource (details (juce::Array<juce::var> { "preset", 0 })));
            EXPECT_FALSE (mContainer.isInterestedInDragSource (details (juce::Array<juce::var> { "modulation source", 0 })))
                << "the effect has no modulation source";

            // The message announces a finished preset load, after which the modulation controls
            // must still be hidden and the shown modulator still -1.
            mProcessor.getMessageManagerInterface()->postMessage ("PRESET_LOAD_FINISHED", {}, {}, {}, {});
            EXPECT_FALSE (mContainer.getModulationSlider().isVisible());
            EXPECT_FALSE (mContainer.getModulationAssignmentDropdown().isVisible());
            EXPECT_EQ (mContainer.getShownModulator(), -1);
        }

        TEST_F (KnobContainer, AMovingValueIsDrawnLiveAndAStillOneFromACachedImage)
        {
            mContainer.connectToParameter (QRVParameters::MORPH_INDEX);
            // Two frames let the container settle after it was connected, so that the next change
            // of value is the sole cause of animation.
            mContainer.onVBlankCallback();
            mContainer.onVBlankCallback();
            EXPECT_FALSE (mContainer.isAnimating());

            parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.5f);
            // The first frame after the write finds a moved value: the container counts as
            // animating, gives up its cached image and hands the knob the live value.
            mContainer.onVBlankCallback();
            EXPECT_TRUE (mContainer.isAnimating());
            EXPECT_EQ (mContainer.getCachedComponentImage(), nullptr);
            EXPECT_FLOAT_EQ (mContainer.getParameterKnob().getPaintableState().mLiveValue, 0.5f);

            // No write happened since the previous frame, so a single unchanged frame is enough to
            // end the animation and bring the cached image back.
            mContainer.onVBlankCallback();
            EXPECT_FALSE (mContainer.isAnimating());
            EXPECT_NE (mContainer.getCachedComponentImage(), nullptr);
        }

        /** The scene as a window at the scale paints it, the container over a gradient backdrop. */
        juce::Image paintScene (juce::Component& scene, int scale)
        {
            // The image has scale times the scene's width and height, for example 800 by 600 for a
            // 400 by 300 scene at scale 2, and starts out transparent.
            juce::Image image (juce::Image::ARGB, scene.getWidth() * scale, scene.getHeight() * scale, true);
            juce::Graphics g (image);
            // The backdrop is filled before the scaling transform is added, so its gradient is
            // measured in image pixels and runs from corner to corner at either scale.
            g.setGradientFill (juce::ColourGradient (QRVInterfaceDefines::Colors::MONO_800, 0.0f, 0.0f, QRVInterfaceDefines::Colors::MONO_300,
                                                     (float) image.getWidth(), (float) image.getHeight(), false));
            g.fillAll();
            g.addTransform (juce::AffineTransform::scale ((float) scale));
            // The scene paints its children the way a window does, through their cached images.
            scene.paintEntireComponent (g, false);
            return image;
        }

        TEST_F (KnobContainer, AStillControlIsCachedFromTheStartAndTheCachePaintsWhatALivePaintDoes)
        {
            mContainer.connectToParameter (QRVParameters::MORPH_INDEX);
            EXPECT_NE (mContainer.getCachedComponentImage(), nullptr) << "cached before any move";

            // Each change, made after the cache holds the previous picture, must reach the cached
            // picture: compared with the same container painted live, at scale 1 and 2. The layers
            // are blended into the transparent cache and the cache onto the backdrop, where a live
            // paint blends each layer onto the backdrop: soft edges round up to three channel steps
            // apart (a disabled control, painted live through a layer of its own, matches exactly).
            // A stale picture differs by far more.
            constexpr int compositingTolerance = 3;
            // The entries depend on their order, since each starts from the state the one before
            // it left: "leave" needs the hover, "enabled" needs the disabling, and the last value
            // is drawn in the mini style.
            const std::pair<const char*, std::function<void()>> changes[] = {
                { "value", [this] { parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.8f); } },
                { "hover", [this] { hover (mContainer.getParameterKnob(), { 55, 40 }); } },
                { "leave", [this] { leave(); } },
                { "disabled", [this] { mContainer.setEnabled (false); } },
                { "enabled", [this] { mContainer.setEnabled (true); } },
                { "style and size", [this] { mContainer.setKnobStyle (RotaryLightSteelMini); } },
                { "value again", [this] { parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.3f); } },
            };

            for (const int scale : { 1, 2 })
            {
                // The pointer starts away from the control, whatever ran before.
                leave();
                // The second pass begins where the first ended, in the mini style at 0.3. Without
                // going back to the gear and 0.2, the "style and size" entry would change nothing
                // at scale 2.
                mContainer.setKnobStyle (RotaryGear);
                parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.2f);
                for (const auto& [what, change] : changes)
                {
                    SCOPED_TRACE (juce::String (what) + " at scale " + juce::String (scale));
                    // This paint also fills the cache with the old picture, so that a change which
                    // fails to invalidate it shows up as a stale image in the next paint.
                    const auto before = paintScene (mScene, scale);
                    change();
                    const auto cached = paintScene (mScene, scale);
                    // Without a cached image both paints below would be live and agree trivially,
                    // so the test stops here instead of going on.
                    ASSERT_NE (mContainer.getCachedComponentImage(), nullptr);
                    // A change that alters no pixels would make the comparison below pass even
                    // with a stale cache. The threshold of 10 lies well above the tolerance of 3,
                    // so blending differences cannot pass for a change.
                    EXPECT_GT (largestDifference (cached, before), 10) << "the change shows";

                    // Turning buffering off drops the cache, so the same scene now paints the
                    // container live; it is turned on again for the next entry.
                    mContainer.setBufferedToImage (false);
                    EXPECT_LE (largestDifference (cached, paintScene (mScene, scale)), compositingTolerance);
                    mContainer.setBufferedToImage (true);
                }
            }
        }

        TEST_F (KnobContainer, AnUnboundContainerAnimatesAndResetsNothing)
        {
            // No parameter has been connected, so the frame and the double-click below must both
            // cope with having nothing to read or reset.
            mContainer.onVBlankCallback();
            EXPECT_FALSE (mContainer.isAnimating());
            auto& knob = mContainer.getParameterKnob();
            click (knob, { 55, 40 }, leftButton);
            click (knob, { 55, 40 }, leftButton, ClickCount::continuesPrevious);
            EXPECT_TRUE (mHost.mEvents.isEmpty());
        }

        TEST_F (KnobContainer, HoveringTheRandomisationControlShowsTheRandomAmountRoundedHalfUp)
        {
            mContainer.connectToParameter (QRVParameters::MORPH_INDEX);
            QRVParameterKnob randomAmount (&mProcessor, nullptr);
            // The extra knob is bound to a different parameter from the container's, so the
            // percentage in the label can be told apart from the container's own value.
            randomAmount.connectToParameter (QRVParameters::PINCH_INDEX);
            randomAmount.setBounds (0, 0, 10, 10);
            // Added last, the small knob lies in front of the container's other children, and its
            // centre at (5, 5) can be hovered.
            mContainer.addAndMakeVisible (randomAmount);
            mContainer.mRandomisationControl = &randomAmount;
            mContainer.getParameterLabel().mRandomAmountSource = &randomAmount;

            // 0.125 is exact in binary, so 12.5% is a true tie: rounding half up gives 13, where
            // rounding half to even would give 12. Zero must still be written out as "0% Random"
            // and not fall back to the name.
            for (const auto& [value, text] : { std::pair<float, const char*> { 0.125f, "13% Random" }, { 0.0f, "0% Random" } })
            {
                parameter (QRVParameters::PINCH_INDEX).setValueNotifyingHost (value);
                hover (randomAmount, { 5, 5 });
                EXPECT_EQ (labelText(), text);
                leave();
                EXPECT_EQ (labelText(), "Morph");
            }
            // The extra knob is local to this test while the container belongs to the fixture and
            // lives longer, so both pointers to it are cleared before it is destroyed.
            mContainer.mRandomisationControl = nullptr;
            mContainer.getParameterLabel().mRandomAmountSource = nullptr;
        }

        TEST_F (KnobContainer, PicturesOfTheEffectsControls)
        {
            mScene.setSize (420, 120);
            mContainer.connectToParameter (QRVParameters::MORPH_INDEX);
            for (const auto value : { 0.0f, 0.5f, 1.0f })
            {
                parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (value);
                hover (mContainer.getParameterKnob(), { 55, 40 });
                juce::Image image (juce::Image::ARGB, mContainer.getWidth(), mContainer.getHeight(), true);
                {
                    // The inner block ends the graphics context before the image is saved, so that
                    // all drawing into it is complete.
                    juce::Graphics g (image);
                    g.fillAll (QRVInterfaceDefines::Colors::MONO_700);
                    // Calling this on the container itself draws its content directly; its own
                    // cached image comes into play when a parent paints it.
                    mContainer.paintEntireComponent (g, true);
                }
                // The value is part of the file name with its point replaced, so 0.5 gives a name
                // ending in "0_5" and the three pictures do not overwrite each other.
                EXPECT_TRUE (QRVScreenshots::save (image, "knob_container_gear_hover_" + juce::String (value, 1).replace (".", "_")).existsAsFile());
                leave();
            }

            QRVKnobContainer input (&mProcessor), output (&mProcessor), dryWet (&mProcessor);
            juce::Component panel;
            panel.setSize (330, 80);
            for (auto* control : { &input, &output, &dryWet })
                panel.addAndMakeVisible (control);
            // The styles come first because they set the sizes. The 130 pixel wide input then
            // covers x 5 to 135 and the output x 165 to 295, side by side above the dry/wet slider
            // at y = 45.
            input.setKnobStyle (SliderHorizontalTiny);
            output.setKnobStyle (SliderHorizontalTiny);
            dryWet.setKnobStyle (SliderHorizontalDryWet);
            input.setTopLeftPosition (5, 5);
            output.setTopLeftPosition (165, 5);
            dryWet.setTopLeftPosition (5, 45);
            input.connectToParameter (QRVParameters::INPUT_GAIN_INDEX);
            output.connectToParameter (QRVParameters::OUTPUT_GAIN_INDEX);
            dryWet.connectToParameter (QRVParameters::WET_DRY_INDEX);
            // Input and dry/wet are moved to chosen positions; the output gain is not written in
            // this test and is drawn at the value it already has.
            parameter (QRVParameters::INPUT_GAIN_INDEX).setValueNotifyingHost (0.3f);
            parameter (QRVParameters::WET_DRY_INDEX).setValueNotifyingHost (0.6f);

            juce::Image image (juce::Image::ARGB, 330, 80, true);
            {
                juce::Graphics g (image);
                g.fillAll (QRVInterfaceDefines::Colors::MONO_700);
                panel.paintEntireComponent (g, true);
            }
            EXPECT_TRUE (QRVScreenshots::save (image, "knob_container_sliders").existsAsFile());
        }
    }
}
