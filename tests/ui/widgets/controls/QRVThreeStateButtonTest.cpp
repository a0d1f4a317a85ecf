/*
 * Drives a button that steps through three states with simulated clicks, and checks what reaches
 * its binding, its own state and its pixels. The fixture puts the button on a stub parameter
 * manager and a locator, and one string list collects both the parameter callbacks and the
 * locator's audio operations, so a test can compare the order of unlike events as one joined
 * string. Tests that check this order clear the list before the press they measure. Colour tests
 * set the local state directly, paint into a transparent image and compare with a gradient
 * computed here. The last two tests do without the fixture: one presses while an audio thread runs
 * a whole processor, the other builds its buttons without a locator.
 */
#include "BinaryData.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/parameters/QRVParameterTable.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "definitions/tooltips/QRVSharedEffectTooltips.h"
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVThreeStateButton.h"

#include <gtest/gtest.h>

// The three-state button in a real window, pressed through the window's peer: the states it steps
// through and writes (a parameter once per press inside one gesture, a property, or its own
// state), the order of fade, gesture, value, message and callback, a fading press while audio
// runs, the disc and icon colours of every state read back from pixels, and the limiter button's
// three states for people to look at.

namespace QRVThreeStateButtonTest
{
namespace
{
    namespace Colors = QRVInterfaceDefines::Colors;
    using namespace QRVViewTestSupport;

    /** One parameter with the range 0..2 and one node tree, behind the parameter-manager face. */
    class TestParameters : public QRVParameterManagerInterface
    {
    public:
        // The parameter keeps the MORPH_INDEX identity although its range is replaced, so a
        // control that binds by that index finds it.
        explicit TestParameters (QRVProcessorInterface* locator)
            : mParameter (makeInfo(), QRVParameters::MORPH_INDEX, locator)
        {
        }

        // Static because it runs in the constructor's initialiser list, before mParameter exists.
        // With the range 0..2 the normalised values 0, 0.5 and 1 map to the states 0, 1 and 2.
        static QRVParamInfo makeInfo()
        {
            // Held by value, so widening the ranges below leaves the shared parameter table as it
            // is for other tests.
            auto info = QRVParameters::getParameterInfo (QRVParameters::MORPH_INDEX);
            for (auto& mapping : info.mappings)
            {
                // The double and the float range describe the same mapping and have to be changed
                // together.
                mapping.mRange = { 0.0, 2.0 };
                mapping.mFloatRange = { 0.0f, 2.0f };
                mapping.mDefaultValue = 0.0f;
            }
            return info;
        }

        // The manager keeps ownership. A bound control holds this pointer, so it has to go before
        // the manager does.
        QRVParameter* getParameterForID (int index) override { return index == QRVParameters::MORPH_INDEX ? &mParameter : nullptr; }
        float getLiveParameterValue (int) override { return mParameter.getValue(); }
        float getLiveParameterMappedValue (int) override { return mParameter.getMappedValue(); }
        QRVParameter* getParameterForIdString (juce::String) override { return nullptr; }
        juce::ValueTree getParameterValueTree() override { return {}; }
        juce::ValueTree getParameterSubPresetValueTree (int) override { return {}; }
        void setParameterValueTree (juce::ValueTree, bool) override {}
        void setParameterSubPresetValueTree (juce::ValueTree, int) override {}
        // Hands out the same tree for whatever node is asked for, so a test can bind by a real
        // node ID and read the result straight from mNodeTree.
        juce::ValueTree& getNodeValueTree (int) override { return mNodeTree; }

        QRVParameter mParameter;
        juce::ValueTree mNodeTree { "Node" };
    };

    /** Everything the host side hears, and the fade calls, in one list. */
    class Journal : public juce::AudioProcessorParameter::Listener,
                    public QRVParameter::Listener
    {
    public:
        // Records what the host would be told. The value is normalised, so state 1 of 0..2 appears
        // as "message 0.50".
        void parameterValueChanged (int, float value) override { mEvents.add ("message " + juce::String (value, 2)); }
        void parameterGestureChanged (int, bool starting) override { mEvents.add (starting ? "begin" : "end"); }
        // This callback carries only a name, so the value is read from the parameter at that
        // moment. mParameter must therefore be set before the journal is registered as a listener.
        void parameterChanged (const juce::String&) override { mEvents.add ("value " + juce::String (mParameter->getValue(), 2)); }

        // Not owned; the fixture points it at its own parameter.
        QRVParameter* mParameter = nullptr;
        juce::StringArray mEvents;
    };

    class ThreeStateButton : public ::testing::Test
    {
    protected:
        // mButton is a member and already built when this body runs, so the locator gets its
        // manager and session after the button has seen it. That is early enough because the tests
        // bind the button later.
        ThreeStateButton()
        {
            mLocator.setParameterManager (&mParameters);
            mLocator.setSessionInfo (&mSession);
            // Fade calls go into the same list as the parameter events, which is what makes their
            // relative order testable.
            mLocator.mOnAudioOperation = [this] (const juce::String& name) { mJournal.mEvents.add (name); };
            mJournal.mParameter = &mParameters.mParameter;
            // The parameter has two listener lists, JUCE's own and that of QRVParameter, and
            // Journal derives from both listener types. The qualified call and the cast below
            // select which list is meant.
            mParameters.mParameter.juce::AudioProcessorParameter::addListener (&mJournal);
            mParameters.mParameter.addListener (static_cast<QRVParameter::Listener*> (&mJournal));

            mScene.setSize (200, 100);
            // Only the position is set, since the button brings its own size. Pixel checks on the
            // window snapshot use this same offset of (80, 38).
            mButton.setTopLeftPosition (80, 38);
            mScene.addAndMakeVisible (mButton);
            mWindow = std::make_unique<QRVTestWindow> (mScene);
        }

        // The journal is declared after the parameters and so is destroyed before them. Without
        // the two removals the parameter would still hold pointers to it. The window goes first
        // because it shows mScene.
        ~ThreeStateButton() override
        {
            mWindow.reset();
            mParameters.mParameter.juce::AudioProcessorParameter::removeListener (&mJournal);
            mParameters.mParameter.removeListener (static_cast<QRVParameter::Listener*> (&mJournal));
        }

        // (12, 12) is the centre of the 24 x 24 disc. The tests read the outcome directly after
        // this returns.
        void press() { click (mButton, { 12, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)); }

        /** The display's pointer and the window's events both over the button, or away from it. */
        void hover (bool over)
        {
            // (5, 5) in the scene is clear of the button, which starts at (80, 38).
            const auto target = over ? mButton.localPointToGlobal (juce::Point<int> (12, 12)) : mScene.localPointToGlobal (juce::Point<int> (5, 5));
            juce::Desktop::setMousePosition (target);
            if (over)
                moveTo (mButton, { 12, 12 });
            else
                moveTo (mScene, { 5, 5 });
        }

        /** The button alone, as it paints now. */
        juce::Image paintButton()
        {
            // Starts fully transparent, so an alpha of 0 in the result means that nothing was
            // painted there.
            juce::Image image (juce::Image::ARGB, mButton.getWidth(), mButton.getHeight(), true);
            juce::Graphics g (image);
            // Calling paint directly leaves out the component's own alpha, its parents and
            // whatever the window adds, so the colours can be compared as drawn.
            mButton.paint (g);
            return image;
        }

        // The declaration order matters. The data home comes first and outlives the rest, and the
        // button follows the locator, parameters and session it uses, so it is destroyed before
        // them.
        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        TestParameters mParameters { &mLocator };
        QRVSessionInfo mSession { &mLocator };
        Journal mJournal;
        juce::Component mScene;
        QRVThreeStateButton mButton { &mLocator };
        std::unique_ptr<QRVTestWindow> mWindow;
    };

    /** A linear gradient's colour at a pixel's centre, by projection on its axis. */
    juce::Colour expectedGradient (juce::Colour from, juce::Point<float> start, juce::Colour to, juce::Point<float> end, int x, int y)
    {
        const auto axis = end - start;
        const auto toPixel = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - start;
        // The share of the way along the axis, held at the end colours beyond it. From (1, 1) to
        // (22, 22), pixel (4, 12) has its centre (3.5, 11.5) from the start, so t = 21 * 15 / 882
        // = 0.357. The two points must differ, or this divides by zero.
        const auto t = juce::jlimit (0.0f, 1.0f, (toPixel.x * axis.x + toPixel.y * axis.y) / (axis.x * axis.x + axis.y * axis.y));
        return from.interpolatedWith (to, t);
    }

    //==============================================================================
    TEST_F (ThreeStateButton, ItIsA24PixelDiscWithAShadowThatStaysWhenDisabled)
    {
        // The fixture sets no size, so 24 x 24 is what the button gives itself.
        EXPECT_EQ (mButton.getBounds(), juce::Rectangle<int> (80, 38, 24, 24));
        EXPECT_EQ (mButton.mDisplayMode, 0);
        EXPECT_FALSE (mButton.isOpaque());
        EXPECT_EQ ((int) mButton.mComponentShadow->getMode(), 20);
        EXPECT_TRUE (mButton.mComponentShadow->isShadowEnabled());

        juce::Path ellipse;
        // Half a pixel is left free on each side, so the outline runs from 0.5 to 23.5 within the
        // 24 pixels.
        ellipse.addEllipse (0.5f, 0.5f, 23.0f, 23.0f);
        EXPECT_EQ (mButton.mShape, ellipse);

        // Taking one pixel off a size of 0 in the same way would give a width of -1; the shape has
        // to be empty instead.
        mButton.setSize (0, 0);
        EXPECT_TRUE (mButton.mShape.getBounds().isEmpty());
        mButton.setSize (24, 24);
    }

    TEST_F (ThreeStateButton, APressWritesTheNextStateToItsParameterOnceInsideOneGesture)
    {
        mButton.connectToParameter (QRVParameters::MORPH_INDEX);
        ASSERT_EQ (mButton.getParameter(), &mParameters.mParameter);
        EXPECT_EQ (mButton.getCurrentState(), 0);

        int cycles = 0;
        mButton.onStateCycled = [&cycles] { ++cycles; };

        // From state 0 the presses lead to 1, 2 and back to 0, which are 0.5, 1 and 0 after
        // normalising by the range 0..2.
        for (const auto expected : { 0.5f, 1.0f, 0.0f })
        {
            mJournal.mEvents.clear();
            press();
            const auto v = juce::String (expected, 2);
            // The parameter already holds the new value when the host is told, and both steps lie
            // inside the gesture. A second write would appear here as an extra pair.
            EXPECT_EQ (mJournal.mEvents.joinIntoString (","), "begin,value " + v + ",message " + v + ",end");
            EXPECT_FLOAT_EQ (mParameters.mParameter.getValue(), expected);
        }
        EXPECT_EQ (cycles, 3);
        EXPECT_EQ (mButton.getCurrentState(), 0);
    }

    TEST_F (ThreeStateButton, AMappedValueIsTruncatedToItsState)
    {
        mButton.connectToParameter (QRVParameters::MORPH_INDEX);
        // 0.95 maps to 1.9, which rounding would turn into 2 and truncation into 1. The press then
        // has to write 2, not wrap to 0.
        mParameters.mParameter.setValue (0.95f);
        ASSERT_NEAR (mParameters.mParameter.getMappedValue(), 1.9f, 1.0e-5f);
        EXPECT_EQ (mButton.getCurrentState(), 1);

        press();
        EXPECT_FLOAT_EQ (mParameters.mParameter.getValue(), 1.0f) << "state 2";
        EXPECT_EQ (mButton.getCurrentState(), 2);
    }

    TEST_F (ThreeStateButton, AFadingPressRunsFadeGestureValueMessageFadeInThenTheCallback)
    {
        mButton.connectToParameter (QRVParameters::MORPH_INDEX);
        mButton.mFadeAroundClick = true;
        // The callback logs itself, so its place after the fade-in can be checked in the same
        // list.
        mButton.onStateCycled = [this] { mJournal.mEvents.add ("cycled"); };
        mJournal.mEvents.clear();

        press();
        EXPECT_EQ (mJournal.mEvents.joinIntoString (","), "waitForFadeout,begin,value 0.50,message 0.50,end,fadeIn,cycled");

        // Unbound, the bracket is still there.
        mButton.connectToParameter (-1);
        // Cleared after the binding has changed, so that only the press itself is compared.
        mJournal.mEvents.clear();
        press();
        // No gesture, value or message appears, as there is no parameter to write.
        EXPECT_EQ (mJournal.mEvents.joinIntoString (","), "waitForFadeout,fadeIn,cycled");

        // Without the flag there is no fade.
        mButton.mFadeAroundClick = false;
        mJournal.mEvents.clear();
        press();
        EXPECT_EQ (mJournal.mEvents.joinIntoString (","), "cycled");
    }

    TEST_F (ThreeStateButton, ABoundPropertyIsWrittenAsAnIntAndAnUnknownStateGoesToZero)
    {
        const juce::Identifier property ("LimitingOption");
        mButton.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);
        auto& tree = mParameters.mNodeTree;

        press();
        // Checks the stored type too, because the cast in the next check would also accept a bool
        // or a double holding the same number.
        EXPECT_TRUE (tree[property].isInt());
        EXPECT_EQ ((int) tree[property], 1);
        press();
        EXPECT_EQ ((int) tree[property], 2);
        press();
        EXPECT_EQ ((int) tree[property], 0);

        // A value of 5: no disc, the icon keeps its colour, and the next press writes 0.
        mButton.mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
        // A colour that none of the three states gives the icon in these tests, so finding it
        // after painting shows that paint left it alone.
        mButton.mIcon.setColour (Colors::RED_200);
        tree.setProperty (property, 5, nullptr);
        EXPECT_EQ (mButton.getCurrentState(), 5);
        const auto image = paintButton();
        // This pixel lies on the top edge of the disc, which the three known states would cover.
        EXPECT_EQ (image.getPixelAt (12, 1).getAlpha(), 0) << "no disc";
        EXPECT_EQ (mButton.mIcon.getColour(), Colors::RED_200);
        press();
        EXPECT_EQ ((int) tree[property], 0);

        // A fading press writes inside its one bracket even when the binding fades on its own.
        mButton.fadeOutBeforeChange = true;
        mButton.mFadeAroundClick = true;
        mJournal.mEvents.clear();
        press();
        // A property has no host gesture, so the list holds the bracket alone, and the write is
        // checked on the tree.
        EXPECT_EQ (mJournal.mEvents.joinIntoString (","), "waitForFadeout,fadeIn");
        EXPECT_EQ ((int) tree[property], 1);
    }

    TEST_F (ThreeStateButton, UnboundItCyclesItsOwnStateAndRepaints)
    {
        std::vector<int> states;
        mButton.onStateCycled = [this, &states] { states.push_back (mButton.getCurrentState()); };
        // Three presses complete the cycle; the fourth shows that it starts again and leaves state
        // 1 for the picture below.
        for (int i = 0; i < 4; ++i)
            press();
        EXPECT_EQ (states, (std::vector<int> { 1, 2, 0, 1 }));
        EXPECT_TRUE (mJournal.mEvents.isEmpty()) << "nothing written, no fade";

        // What the window shows follows: state 1 is blue to purple.
        const auto shown = mWindow->snapshot();
        // The gradient ends at 22, the size less 2. The fill does not change with hovering, so it
        // does not matter that the press left the pointer on the button.
        EXPECT_LE (channelDistance (shown.getPixelAt (80 + 4, 38 + 12), expectedGradient (Colors::BLUE_300, { 1, 1 }, Colors::PURPS_200, { 22, 22 }, 4, 12)), 3);
    }

    TEST_F (ThreeStateButton, ADisabledButtonIgnoresPressesAndIsDrawnFaded)
    {
        mButton.setEnabled (false);
        // JUCE keeps a component's alpha in 8 bits, so 0.75 comes back as 191 / 255, about 0.749.
        // The tolerance is one such step.
        EXPECT_NEAR (mButton.getAlpha(), 0.75f, 1.0f / 255.0f);
        press();
        EXPECT_EQ (mButton.getCurrentState(), 0);

        mButton.setEnabled (true);
        // The button's own flag is on again here, but JUCE counts a component as enabled only if
        // its parents are too.
        mScene.setEnabled (false);
        EXPECT_NEAR (mButton.getAlpha(), 0.75f, 1.0f / 255.0f);
        // Calls the handler itself, so that the button's own check is tested and not merely what
        // the window passes on.
        mButton.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                             &mButton, &mButton, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false));
        EXPECT_EQ (mButton.getCurrentState(), 0) << "a disabled parent counts too";
        EXPECT_TRUE (mButton.mComponentShadow->isVisible()) << "the shadow keeps drawing";

        mScene.setEnabled (true);
        EXPECT_FLOAT_EQ (mButton.getAlpha(), 1.0f);
    }

    //==============================================================================
    TEST_F (ThreeStateButton, TheDiscOfEachStateInItsColours)
    {
        // The larger disc gives sample points well inside the fill. The gradient's end moves along
        // with the size, to 40 - 2 = 38.
        mButton.setSize (40, 40);
        const juce::Point<float> start { 1.0f, 1.0f }, end { 38.0f, 38.0f };

        struct Case { int state; bool over; juce::Colour fillFrom, fillTo, rimFrom, rimTo; };
        // Hovering leaves the fill alone and gives the rim a single colour, hence the equal rim
        // ends in the hovered rows.
        const Case cases[] {
            { 0, false, Colors::MONO_700, Colors::MONO_800, Colors::MONO_900, Colors::MONO_900 },
            { 0, true, Colors::MONO_700, Colors::MONO_800, Colors::PURPS_200, Colors::PURPS_200 },
            { 1, false, Colors::BLUE_300, Colors::PURPS_200, Colors::PURPS_200, Colors::PURPS_400 },
            { 1, true, Colors::BLUE_300, Colors::PURPS_200, Colors::PURPS_100, Colors::PURPS_100 },
            { 2, false, Colors::RED_100, Colors::ORANGE_100, Colors::ORANGE_100, Colors::RED_100 },
            { 2, true, Colors::RED_100, Colors::ORANGE_100, Colors::RED_100, Colors::RED_100 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.state) + (c.over ? " hovered" : ""));
            // Set directly, which works because the button is not bound in this test.
            mButton.mLocalState = c.state;
            hover (c.over);
            // Stops here if the pointer did not arrive, since the rim colours would then be
            // compared with the wrong row.
            ASSERT_EQ (mButton.isMouseOver(), c.over);
            const auto image = paintButton();

            // The points lie at different shares of the gradient, about 0.39, 0.36 and 0.74, so a
            // flat fill or swapped ends would not pass.
            for (const auto p : { juce::Point<int> (10, 20), juce::Point<int> (20, 8), juce::Point<int> (28, 28) })
                EXPECT_LE (channelDistance (image.getPixelAt (p.x, p.y), expectedGradient (c.fillFrom, start, c.fillTo, end, p.x, p.y)), 3) << p.toString();
            // The rim only partly covers the topmost pixel row, so the alpha is set to 255 to
            // compare colour alone. The mixing with the fill is why this tolerance is wider.
            EXPECT_LE (channelDistance (image.getPixelAt (20, 0).withAlpha ((juce::uint8) 255), expectedGradient (c.rimFrom, start, c.rimTo, end, 20, 0)), 8) << "rim, blended a little with the fill";
            // (1, 1) is about 26 pixels from the centre, outside the radius of about 20.
            EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0) << "round";
            EXPECT_EQ (mButton.mIcon.getColour(), Colors::MONO_000);
        }
        // The pointer belongs to the whole desktop, so it is moved off the button and not left
        // there for later tests.
        hover (false);
    }

    TEST_F (ThreeStateButton, TheIconAloneTakesTheStateColour)
    {
        mButton.mDisplayMode = 1;
        mButton.mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);

        struct Case { int state; bool over; juce::Colour expected; };
        // Each channel is divided by 1.4 and cut off, not rounded: 0xE1 is 225, 225 / 1.4 = 160.7,
        // giving 160. State 0 does without this and takes a palette colour when hovered.
        const auto darkBlue = juce::Colour ((juce::uint8) (0x57 / 1.4), (juce::uint8) (0xA7 / 1.4), (juce::uint8) (0xE1 / 1.4), (juce::uint8) 255);
        const auto darkOrange = juce::Colour ((juce::uint8) (0xFF / 1.4), (juce::uint8) (0xA4 / 1.4), (juce::uint8) (0x2E / 1.4), (juce::uint8) 255);
        for (const auto& c : { Case { 0, false, Colors::MONO_000 }, Case { 0, true, Colors::MONO_200 },
                               Case { 1, false, Colors::BLUE_100 }, Case { 1, true, darkBlue },
                               Case { 2, false, Colors::ORANGE_100 }, Case { 2, true, darkOrange } })
        {
            mButton.mLocalState = c.state;
            hover (c.over);
            // Painting is what sets the icon's colour, so it has to happen before the colour is
            // read.
            const auto image = paintButton();
            EXPECT_EQ (mButton.mIcon.getColour(), c.expected) << c.state << (c.over ? " hovered" : "");
            EXPECT_EQ (image.getPixelAt (1, 12).getAlpha(), 0) << "no disc";
        }
        EXPECT_EQ (QRVThreeStateButton::darkenedForHover (Colors::BLUE_100), darkBlue);

        // Any other state keeps the colour.
        mButton.mLocalState = 3;
        // The last case above was state 2 hovered, so its dark orange is the colour that must
        // survive. Reordering the cases would change the value expected here.
        paintButton();
        EXPECT_EQ (mButton.mIcon.getColour(), darkOrange);
        hover (false);
    }

    TEST_F (ThreeStateButton, PaintsAtEverySizeInEveryStateWithoutFault)
    {
        mButton.mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
        // Sizes 0 to 2 leave little or nothing of the shape once it is inset, and states -1 and 7
        // lie on either side of the known ones.
        for (const auto mode : { 0, 1 })
            for (const auto size : { 0, 1, 2, 3, 30 })
                for (const auto state : { -1, 0, 1, 2, 7 })
                {
                    mButton.mDisplayMode = mode;
                    mButton.setSize (size, size);
                    mButton.mLocalState = state;
                    // The image is at least 1 x 1 even for a button of size 0, since a Graphics
                    // needs a real image to draw on.
                    juce::Image image (juce::Image::ARGB, juce::jmax (size, 1), juce::jmax (size, 1), true);
                    juce::Graphics g (image);
                    mButton.paint (g);
                }
        // Reaching this point is the result; no pixels are compared.
        SUCCEED();
    }

    //==============================================================================
    TEST (ThreeStateButtonWithAudio, AFadingPressWritesTheLimiterOptionOnFadedAudioAndTheAudioComesBack)
    {
        // Declared before the processor so that it is in place when the processor is built and
        // still there when it is destroyed.
        QRVTemporaryDataHome dataHome;
        TiravoAudioProcessor processor;
        processor.prepareToPlay (44100.0, 64);
        juce::Component scene;
        scene.setSize (100, 60);
        QRVThreeStateButton button (&processor);
        button.setTopLeftPosition (38, 18);
        scene.addAndMakeVisible (button);
        QRVTestWindow window (scene);

        const auto& property = QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier;
        auto& tree = processor.getParameterManagerInterface()->getNodeValueTree (QRVNodeDefines::EFFECT_NODE_ID);
        // Sets a known start before binding, so that the press must lead to 1.
        tree.setProperty (property, 0, nullptr);
        button.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);
        button.mFadeAroundClick = true;

        {
            // The inner block ends the audio thread's object before releaseResources is called.
            QRVTestAudioThread audio (processor);
            // Waits until blocks are really being processed, so the press has running audio to
            // fade.
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 10; }));

            bool audioBackBeforeCallback = false;
            // Sampled inside the callback, because after the click has returned it could no longer
            // be told which came first. The lambda refers to a local of this block, so no press
            // may follow once the block has ended.
            button.onStateCycled = [&] { audioBackBeforeCallback = ! processor.isSuspended() && ! processor.getFadeOutStage().isFadingOut(); };

            const auto started = juce::Time::getMillisecondCounterHiRes();
            click (button, { 12, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
            // The click returns only after the fade bracket has run, so its duration shows that
            // waiting for the audio thread comes to an end.
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0) << "the fade is bounded";
            EXPECT_EQ ((int) tree[property], 1);
            EXPECT_TRUE (audioBackBeforeCallback);

            // The audio thread goes on counting, so one reading is taken and progress is measured
            // from it.
            const auto blocks = audio.mBlocks.load();
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&audio, blocks] { return audio.mBlocks > blocks + 10; })) << "the audio runs again";
        }
        processor.releaseResources();
    }

    //==============================================================================
    TEST (ThreeStateButtonPicture, TheLimiterButtonsThreeStates)
    {
        // As the editor shell builds it: the clip icon, the limiter tooltip, shadow mode 18, placed
        // 20 x 20; here three of them side by side in states 0, 1 and 2, on the editor's dark backdrop.
        class Backdrop : public juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (Colors::MONO_800); }
        } scene;
        scene.setSize (180, 60);

        std::vector<std::unique_ptr<QRVThreeStateButton>> buttons;
        for (int state = 0; state < 3; ++state)
        {
            // No locator is needed here, as an unbound button shows its local state.
            auto button = std::make_unique<QRVThreeStateButton> (nullptr);
            button->mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
            button->setTooltip (QRVSharedEffectTooltips::SoftClipLimiterButton);
            button->mComponentShadow->setMode (QRVNewShadowsMode_18);
            button->mLocalState = state;
            button->setBounds (30 + state * 50, 18, 20, 20);
            scene.addAndMakeVisible (*button);
            buttons.push_back (std::move (button));
        }

        QRVTestWindow window (scene);
        const auto picture = window.snapshot();
        EXPECT_TRUE (QRVScreenshots::save (picture, "limiter-button-three-states").existsAsFile());
        EXPECT_TRUE (QRVScreenshots::save (picture.rescaled (picture.getWidth() * 4, picture.getHeight() * 4, juce::Graphics::lowResamplingQuality),
                                           "limiter-button-three-states-x4").existsAsFile());

        // Each disc where it was put, in its state's fill from (1, 1) to (18, 18), left of the icon.
        const auto at = [&picture] (int state, int x, int y) { return picture.getPixelAt (30 + state * 50 + x, 18 + y); };
        const juce::Point<float> start { 1.0f, 1.0f }, end { 18.0f, 18.0f };
        EXPECT_EQ (buttons[1]->getBounds(), juce::Rectangle<int> (80, 18, 20, 20));
        // Pixel (3, 10) lies at t = (2.5 + 9.5) / 34 = 0.35 of the gradient. The extra sample at
        // (15, 5) lies at 19 / 34 = 0.56.
        EXPECT_LE (channelDistance (at (0, 3, 10), expectedGradient (Colors::MONO_700, start, Colors::MONO_800, end, 3, 10)), 3);
        EXPECT_LE (channelDistance (at (1, 3, 10), expectedGradient (Colors::BLUE_300, start, Colors::PURPS_200, end, 3, 10)), 3);
        EXPECT_LE (channelDistance (at (2, 3, 10), expectedGradient (Colors::RED_100, start, Colors::ORANGE_100, end, 3, 10)), 3);
        EXPECT_LE (channelDistance (at (2, 15, 5), expectedGradient (Colors::RED_100, start, Colors::ORANGE_100, end, 15, 5)), 3);
        // Outside each disc the backdrop, darkened at most by the shadow.
        EXPECT_LE (channelDistance (at (1, -12, -12), Colors::MONO_800), 2);
    }
}
}
