/*
 * Clicks a toggle that shows two labelled cells and checks what it writes, how it follows outside
 * changes, and how its style object lays it out and paints it. The fixture binds the switch to a
 * whole processor and listens to that processor as a host would, so parameter tests compare the
 * recorded host events while property tests read the node tree. The fade test uses a bare locator
 * instead, whose operation names go into one list with the tree's writes. Layout tests ask the
 * style for rectangles and need no window, and the picture test samples a window snapshot.
 */
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/support/QRVHostRecord.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVTORB_Vertical.h"
#include "ui/widgets/controls/QRVTwoOptionRadioButton.h"

#include <gtest/gtest.h>

// The two-option radio button in a real window, clicked through the window's peer: its style's
// values, what a click writes (a parameter inside one gesture, or a bool property) inside the
// fade bracket, how it follows its binding, the cells of both layouts, stacked letters, zero
// sizes, and the series/parallel switch in both positions for people to look at, with the
// highlight's colours and place read back from the picture.

namespace QRVTwoOptionRadioButtonTest
{
namespace
{
    namespace Colors = QRVInterfaceDefines::Colors;
    using namespace QRVViewTestSupport;

    using HostRecord = QRVHostRecord;

    /** A linear gradient's colour at a pixel's centre, by projection on its axis. */
    juce::Colour expectedGradient (juce::Colour from, juce::Point<float> start, juce::Colour to, juce::Point<float> end, int x, int y)
    {
        const auto axis = end - start;
        const auto toPixel = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - start;
        // The share of the way along the axis, clamped to 0..1. From (1, 1) to (66, 20), pixel (5,
        // 10) is (4.5, 9.5) from the start, so t = (4.5 * 65 + 9.5 * 19) / 4586 = 0.10. Start and
        // end must differ.
        const auto t = juce::jlimit (0.0f, 1.0f, (toPixel.x * axis.x + toPixel.y * axis.y) / (axis.x * axis.x + axis.y * axis.y));
        return from.interpolatedWith (to, t);
    }

    void leftClick (juce::Component& component, juce::Point<int> at)
    {
        click (component, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    }

    class TwoOptionRadioButton : public ::testing::Test
    {
    protected:
        // The host record is attached last, so nothing that happens while the switch is being set
        // up gets into it.
        TwoOptionRadioButton()
        {
            mScene.setSize (200, 100);
            mSwitch.mFirstOptionText = "Series";
            mSwitch.mSecondOptionText = "Parallel";
            // The height of 43 is odd on purpose for the layout checks: each cell is 21.5 high, so
            // y below 21 is in the first cell and y above 22 in the second.
            mSwitch.setBounds (20, 20, 68, 43);
            mScene.addAndMakeVisible (mSwitch);
            mWindow = std::make_unique<QRVTestWindow> (mScene);
            mProcessor.addListener (&mHost);
        }

        // mHost is declared after mProcessor and is destroyed first, so it has to be taken off the
        // listener list here.
        ~TwoOptionRadioButton() override
        {
            mProcessor.removeListener (&mHost);
            mWindow.reset();
        }

        // Dereferenced without a check, so the processor must offer this parameter.
        QRVParameter& morph() { return *mProcessor.getParameterManagerInterface()->getParameterForID (QRVParameters::MORPH_INDEX); }
        // Returned by reference, so tests work on the processor's own tree, the one the switch is
        // bound to.
        juce::ValueTree& nodeTree() { return mProcessor.getParameterManagerInterface()->getNodeValueTree (QRVNodeDefines::EFFECT_NODE_ID); }

        QRVTemporaryDataHome mDataHome;
        TiravoAudioProcessor mProcessor;
        HostRecord mHost { 2 };
        juce::Component mScene;
        // Declared after the processor it points to, and so destroyed while that still exists.
        QRVTwoOptionRadioButton mSwitch { &mProcessor };
        std::unique_ptr<QRVTestWindow> mWindow;
    };

    //==============================================================================
    TEST_F (TwoOptionRadioButton, ItIsAToggleInTheVerticalStyle)
    {
        EXPECT_EQ (mSwitch.getName(), "Button");
        EXPECT_TRUE (mSwitch.getClickingTogglesState());
        EXPECT_FALSE (mSwitch.getWantsKeyboardFocus());
        EXPECT_FALSE (mSwitch.mFadeAroundClick);
        EXPECT_FALSE (mSwitch.fadeOutBeforeChange);
        EXPECT_EQ (mSwitch.mStyleType, QRVTwoOptionRadioButtonStyle::Vertical);

        // The button returns its style by a general pointer; the cast shows that the concrete
        // style is the vertical one. The assertion below stops the test before a null pointer is
        // read.
        auto* style = dynamic_cast<QRVTORB_Vertical*> (mSwitch.getStyle());
        ASSERT_NE (style, nullptr);
        EXPECT_EQ (style->mOwner, &mSwitch);
        EXPECT_EQ (style->mContainerColour, Colors::MONO_800);
        EXPECT_EQ (style->mOutlineColour, Colors::MONO_400);
        EXPECT_EQ (style->mFillColour, Colors::MONO_600);
        EXPECT_EQ (style->mTextColours[0], Colors::MONO_100);
        EXPECT_EQ (style->mTextColours[1], Colors::MONO_000);
        EXPECT_TRUE (style->mVertical);
        EXPECT_FALSE (style->mStackedLetters);
        EXPECT_FLOAT_EQ (style->mSplitFraction, 0.5f);
        EXPECT_FLOAT_EQ (style->mCornerRadius, 10.0f);
        EXPECT_FLOAT_EQ (style->mInset, 1.0f);
        EXPECT_FLOAT_EQ (style->mOutlineThickness, 0.5f);
        // Converted to int so that the shadow mode is compared as a plain number.
        EXPECT_EQ ((int) style->mHighlightShadowMode, 18);
        EXPECT_EQ ((int) style->mContainerShadowMode, 2);
        EXPECT_EQ (style->mJustification.getFlags(), 36);
        EXPECT_FLOAT_EQ (style->mFont.getHeight(), QRVInterfaceDefines::Fonts::INTERTEXT_SM().getHeight());

        // The gradients are stored as callables that build a gradient on demand from two points,
        // so one has to be made before its end colours can be read.
        const auto fill = style->mFillGradient ({ 0, 0 }, { 10, 10 }, 1.0f, 1.0f, false);
        EXPECT_EQ (fill.getColourAtPosition (0.0), Colors::BLUE_300);
        EXPECT_EQ (fill.getColourAtPosition (1.0), Colors::PURPS_200);
        const auto outline = style->mOutlineGradient ({ 0, 0 }, { 10, 10 }, 1.0f, 1.0f, false);
        EXPECT_EQ (outline.getColourAtPosition (0.0), Colors::PURPS_200);
        EXPECT_EQ (outline.getColourAtPosition (1.0), Colors::PURPS_400);

        // The base alone has no gradients and the base values.
        const QRVTwoOptionRadioButtonStyleBase base (&mSwitch);
        EXPECT_EQ (base.mFillGradient, nullptr);
        EXPECT_EQ (base.mOutlineGradient, nullptr);
        EXPECT_EQ (base.mTextColours[0], Colors::MONO_000);
        EXPECT_FALSE (base.mVertical);

        // A new style object each time.
        mSwitch.setStyle (QRVTwoOptionRadioButtonStyle::Vertical);
        // Compares addresses only; nothing after this reads through the old pointer.
        EXPECT_NE (mSwitch.getStyle(), style);
    }

    TEST_F (TwoOptionRadioButton, AClickFlipsTheChoiceAndWritesItsParameterInsideAGesture)
    {
        mSwitch.connectToParameter (QRVParameters::MORPH_INDEX);
        EXPECT_FALSE (mSwitch.getToggleState());

        // (34, 32) lies in the second cell, as 32 is below the split at 21.5. Clicking the same
        // spot again switches back, so the place of the click does not decide the choice, only the
        // fact that there was one.
        leftClick (mSwitch, { 34, 32 });
        EXPECT_TRUE (mSwitch.getToggleState());
        EXPECT_FLOAT_EQ (morph().getValue(), 1.0f);
        // A click on the chosen cell flips it too.
        leftClick (mSwitch, { 34, 32 });
        EXPECT_FALSE (mSwitch.getToggleState());
        EXPECT_FLOAT_EQ (morph().getValue(), 0.0f);

        const auto index = juce::String ((int) QRVParameters::MORPH_INDEX);
        // The exact list rules out a second value or a gesture left open: each click gives one
        // begin, one value and one end.
        EXPECT_EQ (mHost.mEvents.joinIntoString (","),
                   "begin " + index + ",value " + index + " 1.00,end " + index + ",begin " + index + ",value " + index + " 0.00,end " + index);
    }

    TEST_F (TwoOptionRadioButton, AnyMappedValueOtherThanZeroShowsTheSecondOption)
    {
        mSwitch.connectToParameter (QRVParameters::MORPH_INDEX);
        // Only what the two changes below cause is to be counted.
        mHost.mEvents.clear();
        // Half way between the options. Truncating to an int would give 0 and show the first
        // option, but any value other than zero counts as the second.
        morph().setValueNotifyingHost (0.5f);
        ASSERT_FLOAT_EQ (morph().getMappedValue(), 0.5f);
        EXPECT_TRUE (mSwitch.getToggleState());
        morph().setValueNotifyingHost (0.0f);
        EXPECT_FALSE (mSwitch.getToggleState());
        // The two events are the two calls above. If the switch answered a change by writing it
        // back, there would be more, and gestures among them.
        EXPECT_EQ (mHost.mEvents.size(), 2) << "following writes nothing back";
    }

    TEST_F (TwoOptionRadioButton, ABoundPropertyIsWrittenAsABoolAndFollowed)
    {
        const auto& property = QRVTiravoNodeInfo::ParallelModePropertyIdentifier;
        // Set before binding, so the switch has to take over the existing value when it is bound.
        nodeTree().setProperty (property, true, nullptr);
        mSwitch.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);
        EXPECT_TRUE (mSwitch.getToggleState());

        // Clicks the first cell while the second is chosen, which gives false.
        leftClick (mSwitch, { 34, 10 });
        // Checks the stored type separately, since the cast below would also accept an int.
        EXPECT_TRUE (nodeTree()[property].isBool());
        EXPECT_FALSE ((bool) nodeTree()[property]);

        // An int 1 from elsewhere is read as true, although the switch itself writes a bool.
        nodeTree().setProperty (property, 1, nullptr);
        EXPECT_TRUE (mSwitch.getToggleState());
        // Property changes do not pass through the host's parameter events.
        EXPECT_TRUE (mHost.mEvents.isEmpty());
    }

    TEST_F (TwoOptionRadioButton, TheFadeBracketsTheWriteAndRunsAlsoWhenNothingIsBound)
    {
        // A locator in place of the processor reports each audio operation by name, so the fade
        // can be followed step by step.
        QRVTestLocator locator;
        QRVSessionInfo session { &locator };
        // Has to be in place before the button is bound to the session node further down.
        locator.setSessionInfo (&session);
        juce::StringArray order;
        locator.mOnAudioOperation = [&order] (const juce::String& name) { order.add (name); };

        struct Writes : juce::ValueTree::Listener
        {
            explicit Writes (juce::StringArray& o) : order (o) {}
            // A ValueTree calls its listeners while the property is being set, so the entry falls
            // exactly where the write happens between the fade steps.
            void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id) override
            {
                order.add ("write " + tree[id].toString());
            }
            juce::StringArray& order;
        } writes { order };
        session.mSessionValueTree.addListener (&writes);

        QRVTwoOptionRadioButton button (&locator);
        // Placed to the right of the fixture's switch, which ends at x = 88, so that a click meets
        // only this button.
        button.setBounds (100, 20, 68, 43);
        mScene.addAndMakeVisible (button);

        // Unbound, without the flag: the choice flips and nothing else happens.
        leftClick (button, { 30, 30 });
        EXPECT_TRUE (button.getToggleState());
        EXPECT_TRUE (order.isEmpty());

        // From here on the bracket runs around each click, even with nothing bound. This second
        // click also puts the choice back to off.
        button.mFadeAroundClick = true;
        leftClick (button, { 30, 30 });
        EXPECT_EQ (order.joinIntoString (","), "waitForFadeout,fadeIn");

        order.clear();
        button.setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, "TestSwitch");
        // A binding that also fades on its own is written inside the one bracket.
        button.fadeOutBeforeChange = true;
        // The switch was off, so true is written, which a var turns into the text "1". A second
        // bracket from the binding would add another waitForFadeout and fadeIn to the list.
        leftClick (button, { 30, 30 });
        EXPECT_EQ (order.joinIntoString (","), "waitForFadeout,write 1,fadeIn");

        // The listener is a local object and has to be taken off before it goes.
        session.mSessionValueTree.removeListener (&writes);
        mScene.removeChildComponent (&button);
    }

    TEST_F (TwoOptionRadioButton, ADisabledParentDrawsItFaded)
    {
        mScene.setEnabled (false);
        // JUCE stores alpha in 8 bits, so 0.75 is read back as 191 / 255; one step is allowed for
        // that.
        EXPECT_NEAR (mSwitch.getAlpha(), 0.75f, 1.0f / 255.0f);
        mScene.setEnabled (true);
        EXPECT_FLOAT_EQ (mSwitch.getAlpha(), 1.0f);
    }

    //==============================================================================
    TEST_F (TwoOptionRadioButton, TheCellsOfBothLayouts)
    {
        auto& style = *mSwitch.getStyle();
        // The second argument tells whether the second option is chosen. It moves the selected
        // area and the highlight, not the cells.
        auto layout = style.getLayout ({ 0, 0, 68, 43 }, false);
        EXPECT_EQ (layout.firstCell, juce::Rectangle<float> (0.0f, 0.0f, 68.0f, 21.5f));
        EXPECT_EQ (layout.secondCell, juce::Rectangle<float> (0.0f, 21.5f, 68.0f, 21.5f));
        // The inset of 1 is taken off each side: 68 - 2 = 66 wide and 21.5 - 2 = 19.5 high.
        EXPECT_EQ (layout.firstTextArea, juce::Rectangle<float> (1.0f, 1.0f, 66.0f, 19.5f));
        EXPECT_EQ (layout.selectedArea, layout.firstTextArea);
        // The highlight is inset by 1 once more within the selected area, giving 64 x 17.5 at (2,
        // 2).
        EXPECT_EQ (layout.highlightPath.getBounds(), juce::Rectangle<float> (2.0f, 2.0f, 64.0f, 17.5f));
        // The second cell starts at 21.5, so with the inset its area starts at 22.5.
        EXPECT_EQ (style.getLayout ({ 0, 0, 68, 43 }, true).selectedArea, juce::Rectangle<float> (1.0f, 22.5f, 66.0f, 19.5f));

        // Horizontal with split 0.3: both cells 0.3 w + r/3 wide, the second ending at the right edge.
        style.mVertical = false;
        style.mSplitFraction = 0.3f;
        layout = style.getLayout ({ 10, 5, 100, 30 }, true);
        // 30 + 3.33 = 33.33 with the corner radius still at 10. The first cell covers 10 to 43.33
        // and the second 76.67 to 110, so with this split the cells do not touch.
        const auto width = 0.3f * 100.0f + 10.0f / 3.0f;
        EXPECT_FLOAT_EQ (layout.firstCell.getX(), 10.0f);
        EXPECT_FLOAT_EQ (layout.firstCell.getWidth(), width);
        EXPECT_FLOAT_EQ (layout.secondCell.getWidth(), width);
        EXPECT_FLOAT_EQ (layout.secondCell.getRight(), 110.0f);
        EXPECT_FLOAT_EQ (layout.secondCell.getY(), 5.0f);

        // Zero size: everything clamps at 0 and painting draws nothing and does not fail.
        style.mVertical = true;
        style.mSplitFraction = 0.5f;
        layout = style.getLayout ({ 0, 0, 0, 0 }, false);
        EXPECT_TRUE (layout.firstTextArea.isEmpty());
        // isEmpty is also true for a negative width, so this separate check is what shows the
        // clamping at 0.
        EXPECT_GE (layout.firstTextArea.getWidth(), 0.0f);
        EXPECT_TRUE (layout.highlightPath.getBounds().isEmpty());
        for (const auto size : { 0, 1, 2, 100 })
            for (const bool second : { false, true })
            {
                // Sizes 0, 1 and 2 are square and leave no room after the insets; 100 x 30 is an
                // ordinary size for comparison.
                mSwitch.setSize (size, size == 100 ? 30 : size);
                // Changes the choice without notifying, so painting alone is exercised.
                mSwitch.setToggleState (second, juce::dontSendNotification);
                // At least 1 x 1, since a Graphics needs a real image even when the switch has no
                // size.
                juce::Image image (juce::Image::ARGB, juce::jmax (size, 1), juce::jmax (size, 1), true);
                juce::Graphics g (image);
                mSwitch.paintButton (g, false, false);
            }
    }

    TEST_F (TwoOptionRadioButton, StackedLettersMakeAColumnCentredInTheArea)
    {
        auto& style = *mSwitch.getStyle();
        style.mStackedLetters = true;
        // A fixed height keeps the numbers below independent of the style's usual font size.
        style.mFont = style.mFont.withHeight (14.0f);

        EXPECT_TRUE (style.getStackedLetterAreas ({ 0, 10, 20, 40 }, {}).empty());
        const auto areas = style.getStackedLetterAreas ({ 0, 10, 20, 40 }, "AB");
        ASSERT_EQ (areas.size(), 2u);
        // Two letters of 14 make a column of 28. The area runs from 10 to 50 with its middle at
        // 30, so the column starts at 30 - 14 = 16 and the second letter at 30. Each letter gets
        // the full width of 20.
        EXPECT_EQ (areas[0], juce::Rectangle<float> (0.0f, 16.0f, 20.0f, 14.0f));
        EXPECT_EQ (areas[1], juce::Rectangle<float> (0.0f, 30.0f, 20.0f, 14.0f));

        // Drawn: an empty text leaves no ink.
        juce::Image image (juce::Image::ARGB, 20, 60, true);
        {
            // The Graphics ends with this block, before the pixels are read.
            juce::Graphics g (image);
            style._renderText (g, { 0, 10, 20, 40 }, {}, true);
        }
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
    }

    //==============================================================================
    TEST (TwoOptionRadioButtonPicture, TheSeriesParallelSwitchInBothPositions)
    {
        // As the effect panel builds it: 68 x 43, "Series" over "Parallel", bound to the node's
        // "ParallelMode", fading around each change; once showing Series, once Parallel.
        QRVTemporaryDataHome dataHome;
        TiravoAudioProcessor processor;
        auto& tree = processor.getParameterManagerInterface()->getNodeValueTree (QRVNodeDefines::EFFECT_NODE_ID);
        const auto& property = QRVTiravoNodeInfo::ParallelModePropertyIdentifier;

        class Backdrop : public juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (Colors::MONO_900); }
        } scene;
        scene.setSize (200, 83);

        // Two buttons show both positions in one picture. Only one of them is bound below; bound
        // to the same property, both would show the same option.
        QRVTwoOptionRadioButton series (&processor), parallel (&processor);
        for (auto* button : { &series, &parallel })
        {
            button->setStyle (QRVTwoOptionRadioButtonStyle::Vertical);
            button->mFirstOptionText = "Series";
            button->mSecondOptionText = "Parallel";
            button->setTooltip (QRVTiravoTooltips::SeriesParallel);
            button->mFadeAroundClick = true;
            scene.addAndMakeVisible (*button);
        }
        // With margins of 20 around and a gap of 24 between them, the two switches fill the scene
        // of 200 x 83.
        series.setBounds (20, 20, 68, 43);
        parallel.setBounds (112, 20, 68, 43);

        tree.setProperty (property, false, nullptr);
        series.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);
        EXPECT_FALSE (series.getToggleState());
        // Not bound, so its state is set directly and the shared property stays false for the
        // other button.
        parallel.setToggleState (true, juce::dontSendNotification);

        QRVTestWindow window (scene);
        const auto picture = window.snapshot();
        EXPECT_TRUE (QRVScreenshots::save (picture, "series-parallel-switch").existsAsFile());
        EXPECT_TRUE (QRVScreenshots::save (picture.rescaled (picture.getWidth() * 3, picture.getHeight() * 3, juce::Graphics::lowResamplingQuality),
                                           "series-parallel-switch-x3").existsAsFile());

        // The highlight over the chosen cell: the fill runs from (selected x + t, selected y) to
        // (selected right - t, selected bottom), truncated; here (1, 1) to (66, 20) for Series and
        // (1, 22) to (66, 42) for Parallel, in the button's coordinates.
        const auto at = [&picture] (const juce::Component& b, int x, int y) { return picture.getPixelAt (b.getX() + x, b.getY() + y); };
        // The selected area ends at 1 + 19.5 = 20.5, cut to 20. The samples here and below lie
        // near the two ends, at about 0.10 and 0.93 of the gradient, and to either side of the
        // text.
        EXPECT_LE (channelDistance (at (series, 5, 10), expectedGradient (Colors::BLUE_300, { 1, 1 }, Colors::PURPS_200, { 66, 20 }, 5, 10)), 3);
        EXPECT_LE (channelDistance (at (series, 62, 15), expectedGradient (Colors::BLUE_300, { 1, 1 }, Colors::PURPS_200, { 66, 20 }, 62, 15)), 3);
        // The area of the second cell starts at 22.5, cut to 22, and ends at 42.
        EXPECT_LE (channelDistance (at (parallel, 5, 32), expectedGradient (Colors::BLUE_300, { 1, 22 }, Colors::PURPS_200, { 66, 42 }, 5, 32)), 3);

        // The other cell shows the plate, MONO_800 (its inner shadow darkens only near the rim).
        EXPECT_LE (channelDistance (at (series, 6, 32), Colors::MONO_800), 6);
        EXPECT_LE (channelDistance (at (parallel, 6, 10), Colors::MONO_800), 6);
        // Outside the plate's rounded corner, the backdrop.
        EXPECT_LE (channelDistance (at (series, 0, 0), Colors::MONO_900), 2);

        // The texts: the chosen one in MONO_000 over the highlight, the other in MONO_100 on the plate.
        const auto brightest = [&picture] (const juce::Component& b, juce::Rectangle<int> area)
        {
            // Finds the text colour without knowing where the strokes fall: smoothed edges mix
            // with the darker ground, so the brightest pixel comes closest to the pure colour.
            // This holds only while the text is lighter than what lies behind it.
            juce::Colour best = juce::Colours::black;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto c = picture.getPixelAt (b.getX() + x, b.getY() + y);
                    if (c.getPerceivedBrightness() > best.getPerceivedBrightness())
                        best = c;
                }
            return best;
        };
        // Rows 4 to 17 lie in the first cell and rows 25 to 38 in the second. The tolerance is
        // wider than for the fills because thin strokes may not cover any pixel completely.
        EXPECT_LE (channelDistance (brightest (series, { 14, 4, 40, 14 }), Colors::MONO_000), 12);
        EXPECT_LE (channelDistance (brightest (series, { 14, 25, 40, 14 }), Colors::MONO_100), 12);
        EXPECT_LE (channelDistance (brightest (parallel, { 14, 25, 40, 14 }), Colors::MONO_000), 12);
    }
}
}
