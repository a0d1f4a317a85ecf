/*
 * Follows the path from a mouse press to stored state and back: a press flips the toggle, writes
 * the connected parameter or bound property and calls the click functions, while changes from
 * outside flip the toggle without a click. The fixture joins a button, a processor and a host
 * listener, so a test can compare toggle, stored value and host events after one action. Changes
 * made on other threads show only after the message loop has run. The fade tests check order first
 * with a locator that logs operations, then with a processor whose audio is running.
 */
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicText.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicV2.h"
#include "ui/support/QRVHostRecord.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>
#include <thread>

// The button in a real window of a whole instance, driven by mouse events through the window's
// peer: what a click writes to its parameter (inside a gesture) or property, how it follows them,
// the Linux gestures for the popup menu and Command-click, multiple clicks, layout by its style,
// the style factory, and the one fade bracket of a click while audio runs.

namespace ButtonTest
{
    using namespace QRVViewTestSupport;

    using HostRecord = QRVHostRecord;

    using AudioThread = QRVTestAudioThread;

    class Button : public ::testing::Test
    {
    protected:
        // The button sits in a scene and not directly in the window, so a test can disable its
        // parent, count its siblings or add a second button. The window comes last, when its
        // content is complete.
        Button()
        {
            mScene.setSize (300, 120);
            mButton.setBounds (100, 40, 90, 28);
            mScene.addAndMakeVisible (mButton);
            mWindow = std::make_unique<QRVTestWindow> (mScene);
            mProcessor.addListener (&mHost);
        }

        // The listener is removed here because mHost is declared after mProcessor and is therefore
        // destroyed before it. The window is closed while the scene it shows still exists.
        ~Button() override
        {
            mProcessor.removeListener (&mHost);
            mWindow.reset();
        }

        QRVParameter& morph() { return *mProcessor.getParameterManagerInterface()->getParameterForID (QRVParameters::MORPH_INDEX); }
        // Returned by reference, so that tests write to the processor's own tree.
        juce::ValueTree& nodeTree() { return mProcessor.getParameterManagerInterface()->getNodeValueTree (QRVNodeDefines::EFFECT_NODE_ID); }

        // Presses at the centre of the button, whose size is 90 by 28. With continuesPrevious the
        // press counts as the next one of a multiple click instead of a new single click.
        void leftClick (ClickCount count = ClickCount::single)
        {
            click (mButton, { 45, 14 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), count);
        }

        QRVTemporaryDataHome mDataHome;
        TiravoAudioProcessor mProcessor;
        HostRecord mHost { 2 };
        juce::Component mScene;
        QRVButton mButton { &mProcessor };
        std::unique_ptr<QRVTestWindow> mWindow;
    };

    TEST_F (Button, APressTogglesAndWritesItsParameterInsideAGesture)
    {
        // Connecting also sets the text and the toggle from the parameter, which the next two
        // checks read before any click.
        mButton.connectToParameter (QRVParameters::MORPH_INDEX);
        EXPECT_EQ (mButton.getButtonText(), "Morph");
        EXPECT_FALSE (mButton.getToggleState());

        bool buttonHeldDuringClick = false;
        // Asks the mouse source, during the callback, whether its button is still down. That tells
        // a click fired on the press from one fired on the release.
        mButton.onClick = [&buttonHeldDuringClick] { buttonHeldDuringClick = juce::Desktop::getInstance().getMainMouseSource().isDragging(); };

        leftClick();
        EXPECT_TRUE (mButton.getToggleState());
        EXPECT_TRUE (buttonHeldDuringClick) << "the click fires on the press";
        EXPECT_FLOAT_EQ (morph().getValue(), 1.0f);

        leftClick();
        EXPECT_FALSE (mButton.getToggleState());
        EXPECT_FLOAT_EQ (morph().getValue(), 0.0f);

        const auto index = juce::String ((int) QRVParameters::MORPH_INDEX);
        // Two complete gestures, one per click. Each value lies between its own begin and end, so
        // a host can record the click as one change.
        EXPECT_EQ (mHost.mEvents.joinIntoString (","),
                   "begin " + index + ",value " + index + " 1.00,end " + index + ",begin " + index + ",value " + index + " 0.00,end " + index);
    }

    TEST_F (Button, TheButtonFollowsItsParameterWithoutWritingIt)
    {
        int updates = 0;
        // Set before connecting, so the update caused by the connection is counted too.
        mButton.onStateUpdated = [&updates] { ++updates; };
        bool clickedByFollowing = false;
        mButton.onClick = [&clickedByFollowing] { clickedByFollowing = true; };
        mButton.connectToParameter (QRVParameters::MORPH_INDEX);
        // Drops whatever connecting may have logged, so that the final comparison covers only the
        // changes made below.
        mHost.mEvents.clear();

        morph().setValueNotifyingHost (1.0f);
        EXPECT_TRUE (mButton.getToggleState());
        // Changes the parameter on another thread and without telling the host. The toggle follows
        // once the message loop runs.
        std::thread ([this] { morph().setValue (0.0f); }).join();
        ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return ! mButton.getToggleState(); }));

        // At least one update each for connecting, for the change to 1 and for the change to 0.
        // More are allowed, since the number of refreshes is not fixed.
        EXPECT_GE (updates, 3);
        EXPECT_FALSE (clickedByFollowing);
        // No begin or end and no second value: a button that wrote back what it had just followed
        // would show up here.
        EXPECT_EQ (mHost.mEvents.joinIntoString (","), "value 3 1.00") << "only the test's own write reached the host";
    }

    TEST_F (Button, AnInvertedButtonShowsAndWritesTheOppositeState)
    {
        // Set before connecting, because connecting already translates the parameter into a toggle
        // state.
        mButton.mInvertState = true;
        mButton.connectToParameter (QRVParameters::MORPH_INDEX);
        EXPECT_TRUE (mButton.getToggleState()) << "parameter 0 shows on";

        morph().setValueNotifyingHost (1.0f);
        EXPECT_FALSE (mButton.getToggleState());

        // The toggle is off while the parameter is 1. The press turns it on, and on is written as
        // 0.
        leftClick();
        EXPECT_TRUE (mButton.getToggleState());
        EXPECT_FLOAT_EQ (morph().getValue(), 0.0f) << "turning on writes 0";
    }

    TEST_F (Button, TheRightButtonAndCtrlClickReachTheirFunctionsInsteadOfTheClick)
    {
        mButton.connectToParameter (QRVParameters::MORPH_INDEX);
        juce::StringArray calls;
        // Reads the modifiers inside the call, to show that the event passed on still has the
        // right button down.
        mButton.onPopupMenuClick = [&calls] (const juce::MouseEvent& e) { calls.add ("popup " + juce::String (e.mods.isRightButtonDown() ? "right" : "?")); };
        mButton.onCommandClick = [&calls] (const juce::MouseEvent&) { calls.add ("command"); };

        const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
        // Ctrl with the left button is what reaches onCommandClick here; it does not open the
        // popup menu.
        const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
        click (mButton, { 45, 14 }, right);
        click (mButton, { 45, 14 }, ctrlLeft);

        EXPECT_EQ (calls.joinIntoString (","), "popup right,command");
        EXPECT_FALSE (mButton.getToggleState());
        EXPECT_FLOAT_EQ (morph().getValue(), 0.0f);
        // Not even an empty gesture: a press taken by one of these functions never gets as far as
        // the parameter.
        EXPECT_TRUE (mHost.mEvents.isEmpty());

        // Without their functions both are ordinary presses.
        mButton.onPopupMenuClick = nullptr;
        // Unset functions are the switch back to normal behaviour. The right press then turns the
        // toggle on and the ctrl press turns it off again.
        mButton.onCommandClick = nullptr;
        click (mButton, { 45, 14 }, right);
        EXPECT_TRUE (mButton.getToggleState());
        click (mButton, { 45, 14 }, ctrlLeft);
        EXPECT_FALSE (mButton.getToggleState());
        // Two presses with three events each: begin, value and end.
        EXPECT_EQ (mHost.mEvents.size(), 6);
    }

    TEST_F (Button, ADoubleClickTogglesTwiceAndRunsOnClickOnceWhenAsked)
    {
        int clicks = 0, doubleClicks = 0;
        mButton.onClick = [&clicks] { ++clicks; };
        mButton.onDoubleClick = [&doubleClicks] (const juce::MouseEvent&) { ++doubleClicks; };

        leftClick();
        // The second press of a double click still toggles and still runs onClick. The first pair
        // therefore gives 2 clicks and 1 double click, and the toggle is back where it began.
        leftClick (ClickCount::continuesPrevious);
        EXPECT_FALSE (mButton.getToggleState());
        EXPECT_EQ (clicks, 2);
        EXPECT_EQ (doubleClicks, 1);

        // From here on only the first press of a pair runs onClick, so the count goes from 2 to 3
        // and not to 4. The toggle is not affected and still flips twice.
        mButton.mSkipOnClickForMultipleClicks = true;
        leftClick();
        leftClick (ClickCount::continuesPrevious);
        EXPECT_FALSE (mButton.getToggleState()) << "toggled twice";
        EXPECT_EQ (clicks, 3);
        EXPECT_EQ (doubleClicks, 2);
        // Skipping the call must not cost the function itself, or later single clicks would do
        // nothing.
        EXPECT_NE (mButton.onClick, nullptr) << "onClick is back after the press";
    }

    TEST_F (Button, ABoundPropertyIsWrittenAndFollowedAsABoolean)
    {
        const auto& property = QRVTiravoNodeInfo::ParallelModePropertyIdentifier;
        nodeTree().setProperty (property, true, nullptr);
        mButton.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);
        EXPECT_TRUE (mButton.getToggleState());

        struct Case { juce::var value; bool shown; };
        // A value shows as on only if it equals true, not if it merely converts to it: 2 would
        // convert to true and yet shows off, while 1 and the string "1" equal true. The last case
        // leaves the button off, which the click below relies on.
        for (const auto& c : { Case { 2, false }, Case { true, true }, Case { 0, false }, Case { 1, true }, Case { "1", true }, Case { "yes", false } })
        {
            nodeTree().setProperty (property, c.value, nullptr);
            EXPECT_EQ (mButton.getToggleState(), c.shown) << c.value.toString();
        }

        leftClick();
        // The property held the string "yes" before the click. The button replaces it with a real
        // boolean and does not keep the old type.
        EXPECT_TRUE (nodeTree()[property].isBool());
        EXPECT_TRUE ((bool) nodeTree()[property]);
        EXPECT_TRUE (mButton.getToggleState());
        EXPECT_TRUE (mHost.mEvents.isEmpty()) << "no parameter is touched";

        // A change made while a preset loads on another thread shows on the message thread.
        std::thread ([this, &property] { nodeTree().setProperty (property, false, nullptr); }).join();
        ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return ! mButton.getToggleState(); }));
    }

    TEST_F (Button, AnUnboundButtonOnlyTogglesAndADisabledOneDoesNothing)
    {
        int clicks = 0;
        mButton.onClick = [&clicks] { ++clicks; };
        leftClick();
        EXPECT_TRUE (mButton.getToggleState());
        EXPECT_EQ (clicks, 1);
        EXPECT_TRUE (mHost.mEvents.isEmpty());

        // Disables the parent, not the button: the button must react to the state it inherits.
        mScene.setEnabled (false);
        // A component stores its alpha in 8 bits, so 0.75 comes back as 191/255, about 0.749. The
        // tolerance is one such step.
        EXPECT_NEAR (mButton.getAlpha(), 0.75f, 1.0f / 255.0f);
        leftClick();
        // Still on from the click before the scene was disabled, and the count stays at 1: the
        // press changed nothing.
        EXPECT_TRUE (mButton.getToggleState());
        EXPECT_EQ (clicks, 1);
        mScene.setEnabled (true);
        EXPECT_FLOAT_EQ (mButton.getAlpha(), 1.0f);
    }

    TEST_F (Button, TheFirstIconTurnsWithTheState)
    {
        // Two different angles, neither of them 0, so that an icon that was never turned fails
        // both checks.
        mButton.mIconRotationWhenOn = juce::MathConstants<float>::pi;
        mButton.mIconRotationWhenOff = 0.5f;
        // Belongs to the present style object, so the reference holds only as long as the style is
        // not replaced.
        auto& icon = mButton.getButtonStyle()->mIcon;

        leftClick();
        EXPECT_FLOAT_EQ (icon.getRotation(), juce::MathConstants<float>::pi);
        // No click and no notification: the angle follows the toggle state itself, however it was
        // changed.
        mButton.setToggleState (false, juce::dontSendNotification);
        EXPECT_FLOAT_EQ (icon.getRotation(), 0.5f);
    }

    //==============================================================================
    /** A style that decides the button's size, as some styles of the family do. */
    class FixedSizeStyle : public QRVButtonStyleBase
    {
    public:
        using QRVButtonStyleBase::QRVButtonStyleBase;
        void paint (juce::Graphics&, bool, bool) override {}
        void resized() override { ++mResizes; }
        bool hasFixedSize() override { return true; }
        // Only the size counts for the result; the position comes from the bounds the owner sets.
        juce::Rectangle<int> getButtonSize() override { return { 0, 0, 24, 24 }; }
        int mResizes = 0;
    };

    TEST_F (Button, AFixedSizeStyleKeepsTheButtonCentredWhereItsOwnerPutIt)
    {
        auto style = std::make_unique<FixedSizeStyle> (&mButton);
        // Ownership moves to the button on the next line; this pointer keeps the style within
        // reach for the check of its resizes.
        auto* fixed = style.get();
        mButton.mButtonStyle = std::move (style);

        mButton.setBounds (100, 50, 40, 40);
        // The spare room is 40 - 24 = 16, half of it on each side, so the corner moves from 100,
        // 50 to 108, 58.
        EXPECT_EQ (mButton.getBounds(), juce::Rectangle<int> (108, 58, 24, 24));
        EXPECT_GE (fixed->mResizes, 1);

        mButton.setBounds (10, 10, 41, 41);
        // The spare room is 41 - 24 = 17 and its half, 8.5, becomes 8, so the corner lands on 18
        // in both directions.
        EXPECT_EQ (mButton.getBounds(), juce::Rectangle<int> (18, 18, 24, 24)) << "halves truncated";
    }

    TEST_F (Button, TheStyleFactoryReplacesTheStyleOnlyForANewNumber)
    {
        auto* first = mButton.getButtonStyle();
        ASSERT_NE (dynamic_cast<QRVBS_NeumorphicText*> (first), nullptr) << "style 0 by default";
        const auto* firstShadow = first->mShadow.get();
        // The shadow is a child of the scene, a sibling of the button. A change of style therefore
        // has to take it out of the scene as well.
        EXPECT_EQ (firstShadow->getParentComponent(), &mScene);

        mButton.setButtonStyle (QRVButtonStyle::NeumorphicText);
        // The same number again keeps the same object, so pointers and settings of the style
        // survive a repeated call.
        EXPECT_EQ (mButton.getButtonStyle(), first);

        mButton.setButtonStyle (QRVButtonStyle::NeumorphicV2);
        ASSERT_NE (dynamic_cast<QRVBS_NeumorphicV2*> (mButton.getButtonStyle()), nullptr);
        // The search only compares addresses and does not follow the pointer, so it can be asked
        // about a shadow that has already been deleted.
        EXPECT_EQ (mScene.getIndexOfChildComponent (firstShadow), -1) << "the old shadow left at once";
        EXPECT_EQ (mScene.getNumChildComponents(), 2) << "the button and its new shadow";

        // A number without a style: recorded, the style object stays; the next real number builds anew.
        auto* v2 = mButton.getButtonStyle();
        mButton.setButtonStyle ((QRVButtonStyle) 41);
        EXPECT_EQ (mButton.mButtonStyleType, (QRVButtonStyle) 41);
        EXPECT_EQ (mButton.getButtonStyle(), v2);
        mButton.setButtonStyle (QRVButtonStyle::NeumorphicV2);
        // The style is V2 already, but the recorded number was 41. The comparison goes by the
        // number, so V2 counts as new and a fresh object is built.
        EXPECT_NE (mButton.getButtonStyle(), v2);
        EXPECT_NE (dynamic_cast<QRVBS_NeumorphicV2*> (mButton.getButtonStyle()), nullptr);
    }

    //==============================================================================
    TEST_F (Button, AFadingClickWithAFadingPropertyRunsOneBracketAroundEverything)
    {
        // Stands in for the processor so that the fade calls can be logged by name; the session is
        // added to it because the property lives in the session's tree.
        QRVTestLocator locator;
        QRVSessionInfo session { &locator };
        locator.setSessionInfo (&session);
        juce::StringArray order;
        locator.mOnAudioOperation = [&order] (const juce::String& name) { order.add (name); };

        // Declared after the locator, the session and the list, so it is destroyed before them. A
        // JUCE component takes itself out of its parent when destroyed, so the scene keeps no
        // trace of it.
        QRVButton button (&locator);
        button.setBounds (10, 80, 60, 24);
        mScene.addAndMakeVisible (button);
        button.setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, "TestSwitch");
        // Both the property's bracket and the button's are asked for. The button's must enclose
        // the write, and the write must not open its own.
        button.fadeOutBeforeChange = true;
        button.mFadeAroundClick = true;
        button.onFadedClick = [&order, &session] { order.add ("faded click, switch " + session.mSessionValueTree["TestSwitch"].toString()); };

        click (button, { 30, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        // One fade-out and one fade-in. The faded click reads 1, the text of a true var, so the
        // write came before it and the fade-in after it.
        EXPECT_EQ (order.joinIntoString (","), "waitForFadeout,faded click, switch 1,fadeIn");

        // Without the button's own bracket the property brackets its write, and there is no faded click.
        order.clear();
        // With fadeOutBeforeChange still on, the same two operations now come from the write
        // alone, and onFadedClick stays set but is not called.
        button.mFadeAroundClick = false;
        click (button, { 30, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ (order.joinIntoString (","), "waitForFadeout,fadeIn");
    }

    TEST_F (Button, AFadedClickRunsOnSilencedAudioAndTheAudioComesBack)
    {
        mProcessor.prepareToPlay (44100.0, 64);
        AudioThread audio (mProcessor);
        // Waits until blocks are really being processed, so that the click has running audio to
        // fade out.
        ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 10; }));

        const auto& property = QRVTiravoNodeInfo::ParallelModePropertyIdentifier;
        mButton.setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);
        mButton.fadeOutBeforeChange = true;
        mButton.mFadeAroundClick = true;

        // Both start false, so the test also fails if the faded click is never called.
        bool silentDuringFadedClick = false, writtenBeforeFadedClick = false;
        mButton.onFadedClick = [&]
        {
            // Holds the callback lock while the fade stage and the suspension are read, so that
            // the three answers belong to the same moment between two blocks.
            const juce::ScopedLock lock (mProcessor.getCallbackLock());
            const auto& fade = mProcessor.getFadeOutStage();
            // Three conditions together: the fade-out has been asked for, it has reached its end,
            // and the processor is suspended.
            silentDuringFadedClick = fade.isFadedOut() && fade.isFadingOut() && mProcessor.isSuspended();
            writtenBeforeFadedClick = (bool) nodeTree()[property];
        };

        leftClick();
        EXPECT_TRUE (writtenBeforeFadedClick);
        EXPECT_TRUE (silentDuringFadedClick) << "the faded click must not run on live audio";

        // The fade-in follows at once: the audio runs again.
        EXPECT_FALSE (mProcessor.isSuspended());
        // The request for the fade-out is withdrawn as well as the suspension; with either one
        // left in place the audio would stay silent after the click.
        EXPECT_FALSE (mProcessor.getFadeOutStage().isFadingOut());
        mProcessor.releaseResources();
    }
}
