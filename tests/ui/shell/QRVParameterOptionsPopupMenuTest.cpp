#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/shell/QRVParameterOptionsPopupMenu.h"
#include "ui/support/QRVHostRecord.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVDropdown.h"
#include "ui/widgets/controls/QRVKnobContainer.h"
#include "ui/widgets/controls/QRVValueReadoutSlider.h"

#include <gtest/gtest.h>

#include <functional>

// The parameter options popup opened by a right-click on a knob in a real window of a whole
// instance, its items chosen with the keyboard as a user may: reset inside one gesture, the
// session lock flipped with every listener told, and nothing for a dismissed menu or a control
// without its parameter.

namespace QRVParameterOptionsPopupMenuTest
{
    namespace
    {
        using namespace QRVViewTestSupport;

        const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

        using HostRecord = QRVHostRecord;

        /** Counts the lock notifications of one parameter. */
        class LockListener : public QRVParameter::Listener
        {
        public:
            void parameterChanged (const juce::String&) override {}
            void lockStateChanged (const juce::String& parameterID) override { mIDs.add (parameterID); }
            juce::StringArray mIDs;
        };

        class ParameterOptionsPopup : public ::testing::Test
        {
        protected:
            ParameterOptionsPopup()
            {
                mScene.setSize (400, 300);
                mScene.addAndMakeVisible (mContainer);
                mContainer.setTopLeftPosition (50, 50);
                mContainer.connectToParameter (QRVParameters::MORPH_INDEX);
                mWindow = std::make_unique<QRVTestWindow> (mScene);
                mProcessor.addListener (&mHost);

                // The menu closes as soon as no window of the process has the focus, as it does
                // when the user switches applications. So the focus is taken once the window can
                // have it, and the test goes on only when the process is in front with the scene
                // focused: a menu opened before that would find no focused window and close itself.
                mScene.setWantsKeyboardFocus (true);
                qrvRunMessageLoopUntil ([this]
                {
                    if (! mScene.hasKeyboardFocus (false))
                        mScene.grabKeyboardFocus();
                    return mScene.hasKeyboardFocus (false) && juce::Process::isForegroundProcess();
                }, qrvHangGuardMs);
            }

            ~ParameterOptionsPopup() override
            {
                juce::PopupMenu::dismissAllActiveMenus();
                qrvRunMessageLoopFor (20);
                mProcessor.removeListener (&mHost);
                mWindow.reset();
            }

            QRVParameter& parameter (int index) { return *mProcessor.getParameterManagerInterface()->getParameterForID (index); }

            /** Right-clicks the knob and waits for the menu window; null when none opened. */
            juce::Component* openMenu (juce::Point<int> at = { 55, 40 })
            {
                // The display's pointer away from where the menu opens, so that no item starts
                // highlighted under it.
                juce::Desktop::setMousePosition ({ 1270, 1010 });
                qrvRunMessageLoopUntil ([] { return juce::Desktop::getMousePosition() == juce::Point<int> (1270, 1010); });
                click (mContainer.getParameterKnob(), at, rightButton);
                qrvRunMessageLoopUntil ([] { return menuWindow() != nullptr; });
                return menuWindow();
            }

            static juce::Component* menuWindow()
            {
                auto* modal = juce::Component::getCurrentlyModalComponent();
                return modal != nullptr && modal->isShowing() ? modal : nullptr;
            }

            /** Escape typed into the open menu's window, then time for the menu to close. */
            void dismiss()
            {
                auto* window = menuWindow();
                ASSERT_NE (window, nullptr);
                window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                waitForClose();
            }

            /** Chooses the open menu's item (0 is the first) with the keyboard, as a user may: with
                the pointer away from the menu no item is highlighted, each down arrow highlights
                the next one, return chooses. */
            /** Picks the item by keys, then waits until `chosen` holds: the menu hands its choice
                to its callback asynchronously after it closes, which a busy machine can delay. */
            void choose (int itemIndex, const std::function<bool()>& chosen)
            {
                auto* window = menuWindow();
                ASSERT_NE (window, nullptr);
                qrvRunMessageLoopFor (100);
                ASSERT_EQ (menuWindow(), window) << "the menu closed before any key; in front: " << juce::Process::isForegroundProcess()
                                                 << ", a component focused: " << (juce::Component::getCurrentlyFocusedComponent() != nullptr);
                for (int i = 0; i <= itemIndex; ++i)
                    window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
                window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                waitForClose();
                qrvRunMessageLoopUntil (chosen, qrvHangGuardMs);
            }

            /** The host has heard a whole gesture (begin, value, end). */
            std::function<bool()> aGestureEnded()
            {
                return [this] { return mHost.mEvents.size() >= 3; };
            }

            void waitForClose()
            {
                qrvRunMessageLoopUntil ([] { return menuWindow() == nullptr; });
                qrvRunMessageLoopFor (50);
            }

            /** The labels of the open menu's items, read from the menu the knob would build now. */
            juce::StringArray labels()
            {
                juce::StringArray result;
                QRVParameterOptionsPopupMenu menu (&mContainer, true);
                for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
                    result.add (juce::String (item.getItem().itemID) + " " + item.getItem().text);
                return result;
            }

            bool lockProperty (const juce::String& id)
            {
                return (bool) mProcessor.getSessionInfo()->mSessionValueTree.getProperty ("PARAM_LOCK_" + id, false);
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            HostRecord mHost;
            juce::Component mScene;
            QRVKnobContainer mContainer { &mProcessor };
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        TEST_F (ParameterOptionsPopup, ARightClickOpensTheMenuWhereTheUserClicked)
        {
            EXPECT_EQ (labels(), juce::StringArray ({ "2 Reset", "3 Lock" }));

            const juce::Point<int> at { 30, 20 };
            auto* window = openMenu (at);
            ASSERT_NE (window, nullptr);

            // The menu hangs from the click: its top-left corner lies at the clicked point.
            const auto clicked = mContainer.getParameterKnob().localPointToGlobal (at);
            const auto corner = window->getScreenBounds().getTopLeft();
            EXPECT_LE (std::abs (corner.x - clicked.x), 6) << corner.toString() << " vs " << clicked.toString();
            EXPECT_LE (std::abs (corner.y - clicked.y), 6) << corner.toString() << " vs " << clicked.toString();
            QRVScreenshots::save (window->createComponentSnapshot (window->getLocalBounds()), "ParameterOptionsPopup");

            // Escape dismisses it and changes nothing.
            parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.25f);
            mHost.mEvents.clear();
            dismiss();
            EXPECT_FLOAT_EQ (parameter (QRVParameters::MORPH_INDEX).getValue(), 0.25f);
            EXPECT_TRUE (mHost.mEvents.isEmpty()) << mHost.mEvents.joinIntoString (",");
            EXPECT_FALSE (lockProperty (QRVParameters::StringID[QRVParameters::MORPH_INDEX]));
            // The anchor went with the menu.
            EXPECT_EQ (mContainer.getNumChildComponents(), [this] { QRVKnobContainer fresh (&mProcessor); return fresh.getNumChildComponents(); }());
        }

        TEST_F (ParameterOptionsPopup, ResetReturnsTheParameterToItsDefaultInsideOneGesture)
        {
            auto& morph = parameter (QRVParameters::MORPH_INDEX);
            morph.setValueNotifyingHost (0.8f);
            mHost.mEvents.clear();

            ASSERT_NE (openMenu(), nullptr);
            choose (0, aGestureEnded());

            const auto index = juce::String (QRVParameters::MORPH_INDEX);
            EXPECT_FLOAT_EQ (morph.getValue(), morph.getDefaultValue());
            EXPECT_EQ (mHost.mEvents.joinIntoString (","),
                       "begin " + index + ",value " + index + " " + juce::String (morph.getDefaultValue(), 3) + ",end " + index);
        }

        TEST_F (ParameterOptionsPopup, LockFlipsTheSessionLockAndTellsTheParameterListenersEachTime)
        {
            const auto id = QRVParameters::StringID[QRVParameters::MORPH_INDEX];
            LockListener listener;
            auto& morph = parameter (QRVParameters::MORPH_INDEX);
            morph.addListener (&listener);

            for (const bool expected : { true, false })
            {
                EXPECT_EQ (labels()[1], expected ? "3 Lock" : "3 Unlock");
                ASSERT_NE (openMenu(), nullptr);
                choose (1, [&] { return lockProperty (id) == expected; });
                EXPECT_EQ (lockProperty (id), expected);
                EXPECT_EQ (mProcessor.getSessionInfo()->isParameterLocked (id), expected);
            }
            EXPECT_EQ (listener.mIDs, juce::StringArray (id, id));
            morph.removeListener (&listener);
        }

        TEST_F (ParameterOptionsPopup, TheReadOutOffersTheSameMenuAndResetsInsideOneGesture)
        {
            QRVValueReadoutSlider readout (&mProcessor);
            mScene.addAndMakeVisible (readout);
            readout.setBounds (200, 200, 120, 24);
            readout.connectToParameter (QRVParameters::WET_DRY_INDEX);

            auto& wetDry = parameter (QRVParameters::WET_DRY_INDEX);
            wetDry.setValueNotifyingHost (0.3f);
            mHost.mEvents.clear();

            juce::Desktop::setMousePosition ({ 1270, 1010 });
            click (readout, { 60, 12 }, rightButton);
            qrvRunMessageLoopUntil ([] { return menuWindow() != nullptr; });
            ASSERT_NE (menuWindow(), nullptr);
            EXPECT_FALSE (readout.isEditingText()) << "a right click opens no text field";
            choose (0, aGestureEnded());

            const auto index = juce::String (QRVParameters::WET_DRY_INDEX);
            EXPECT_FLOAT_EQ (wetDry.getValue(), wetDry.getDefaultValue());
            EXPECT_EQ (mHost.mEvents.joinIntoString (","),
                       "begin " + index + ",value " + index + " " + juce::String (wetDry.getDefaultValue(), 3) + ",end " + index);
        }

        TEST_F (ParameterOptionsPopup, TheDropdownOffersTheMenuInPlaceOfItsList)
        {
            QRVDropdown dropdown (&mProcessor);
            mScene.addAndMakeVisible (dropdown);
            dropdown.setBounds (200, 200, 150, 30);
            auto& box = dropdown.getComboBox();
            for (int id = 1; id <= 4; ++id)
                box.addItem ("Item " + juce::String (id), id);
            box.connectToParameter (QRVParameters::INPUT_GAIN_INDEX);

            auto& inputGain = parameter (QRVParameters::INPUT_GAIN_INDEX);
            inputGain.setValueNotifyingHost (0.9f);
            mHost.mEvents.clear();

            juce::Desktop::setMousePosition ({ 1270, 1010 });
            click (box, { 40, 15 }, rightButton);
            qrvRunMessageLoopUntil ([] { return menuWindow() != nullptr; });
            ASSERT_NE (menuWindow(), nullptr);
            EXPECT_FALSE (box.isPopupActive()) << "the right click opens no list";
            choose (0, aGestureEnded());

            const auto index = juce::String (QRVParameters::INPUT_GAIN_INDEX);
            EXPECT_FLOAT_EQ (inputGain.getValue(), inputGain.getDefaultValue());
            EXPECT_EQ (mHost.mEvents.joinIntoString (","),
                       "begin " + index + ",value " + index + " " + juce::String (inputGain.getDefaultValue(), 3) + ",end " + index);
        }

        TEST_F (ParameterOptionsPopup, AControlWithoutItsParameterChangesNothing)
        {
            // Not lockable: "Reset" only.
            mContainer.mIsLockable = false;
            EXPECT_EQ (labels(), juce::StringArray ({ "2 Reset" }));

            // Bound to an index outside the table: nothing to reset, nothing to lock, no stray key.
            QRVKnobContainer stray (&mProcessor);
            stray.connectToParameter (QRVParameters::NUM_PARAMETERS + 3);
            mHost.mEvents.clear();
            QRVParameterOptionsPopupMenu::performChoice (QRVParameterOptionsPopupMenu::resetItemID, stray);
            QRVParameterOptionsPopupMenu::performChoice (QRVParameterOptionsPopupMenu::lockItemID, stray);
            QRVParameterOptionsPopupMenu::performChoice (0, mContainer);
            QRVParameterOptionsPopupMenu::performChoice (7, mContainer);
            EXPECT_TRUE (mHost.mEvents.isEmpty()) << mHost.mEvents.joinIntoString (",");
            EXPECT_FALSE (mProcessor.getSessionInfo()->mSessionValueTree.hasProperty ("PARAM_LOCK_"));
        }
    }
}
