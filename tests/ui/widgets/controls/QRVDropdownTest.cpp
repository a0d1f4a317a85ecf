/*
 * Drives one dropdown, built on a real processor and shown in a test window, with simulated clicks
 * and key presses, then checks what it selects, writes, locks and draws. A click on an arrow
 * button changes the combo box, whose asynchronous notification writes the bound parameter or node
 * property. Writes made elsewhere come back as a new selection without a notification. The tests
 * therefore run the message loop between acting and checking, and count changes through onChange.
 * Where the order of audio operations matters, a recording locator replaces the processor; where
 * locking matters, a second thread probes the node's lock.
 */
#include "BinaryData.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/nodes/QRVNodeInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/support/QRVHostRecord.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVDropdown.h"
#include "ui/widgets/controls/QRVLabel.h"

#include <gtest/gtest.h>
#include <thread>

// The dropdown in a real window of a whole instance, driven by mouse events through the window's
// peer: stepping with the arrow buttons (excluded and disabled items, ids that are not 1..n),
// following and writing its parameter or property, the node lock and the fade bracket around a
// property write while audio runs, the right-click lock menu with the bracketed text, the ticked
// sub-menu, clearing, and the layout each style gives.

namespace QRVDropdownTest
{
    namespace
    {
        using namespace QRVViewTestSupport;

        using HostRecord = QRVHostRecord;

        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
        const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

        /** The top-level components on the desktop other than the given one: an open menu's window. */
        juce::Component* findMenuWindow (const juce::Component& except)
        {
            // Takes the first showing component found from the end of the desktop's list. The
            // callers pass the scene as the exception, so a null result means that no menu is
            // open; they poll this both for a menu's arrival and for its disappearance.
            auto& desktop = juce::Desktop::getInstance();
            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* c = desktop.getComponent (i); c != &except && c->isShowing())
                    return c;
            return nullptr;
        }

        /** The text box that the dropdown's look-and-feel made. */
        QRVLabel* textBoxOf (QRVDropdownBase& box)
        {
            // Searches direct children only. The pointer holds until the next setStyle, which
            // replaces the text box, so a test that changes the style has to look it up again.
            for (auto* child : box.getChildren())
                if (auto* label = dynamic_cast<QRVLabel*> (child))
                    return label;
            return nullptr;
        }

        // Members are built in the order they are declared: the temporary data home exists before
        // the processor starts, and the scene exists before the dropdown and window that use it.
        // Destruction runs the other way, so the processor outlives the dropdown that refers to
        // it.
        class Dropdown : public ::testing::Test
        {
        protected:
            Dropdown()
            {
                mScene.setSize (320, 120);
                mDropdown.setBounds (20, 40, 200, 28);
                mScene.addAndMakeVisible (mDropdown);
                mWindow = std::make_unique<QRVTestWindow> (mScene);
                // A menu stays open only while a component of ours has the keyboard focus.
                mScene.setWantsKeyboardFocus (true);
                mScene.grabKeyboardFocus();
                mProcessor.addListener (&mHost);
                // Counts notifications, not selections: a selection made with dontSendNotification
                // leaves the count alone. This is how the tests tell a user's choice from a silent
                // update.
                box().onChange = [this] { ++mChanges; };
            }

            // The order matters. Menus are dismissed first and the loop runs briefly so that their
            // closing is handled while the scene still exists. The host record is declared after
            // the processor and so dies before it, which is why it must be unregistered here.
            ~Dropdown() override
            {
                juce::PopupMenu::dismissAllActiveMenus();
                qrvRunMessageLoopFor (20);
                mProcessor.removeListener (&mHost);
                mWindow.reset();
            }

            QRVDropdownBase& box() { return mDropdown.getComboBox(); }
            QRVParameter& inputGain() { return *mProcessor.getParameterManagerInterface()->getParameterForID (QRVParameters::INPUT_GAIN_INDEX); }
            juce::ValueTree& nodeTree() { return mProcessor.getParameterManagerInterface()->getNodeValueTree (QRVNodeDefines::EFFECT_NODE_ID); }
            QRVSessionInfo& session() { return *mProcessor.getSessionInfo(); }

            // The order of the ids sets the item indices, so fill ({ 10, 20, 30 }) puts id 20 at
            // index 1. Tests use ids that differ from the indices to show which of the two a piece
            // of code goes by.
            void fill (std::initializer_list<int> ids)
            {
                for (const auto id : ids)
                    box().addItem ("Item " + juce::String (id), id);
            }

            /** A click on an arrow button, then the message loop until the asynchronous change arrived
                (or a while, when none comes). */
            void step (bool forward)
            {
                auto& button = forward ? *mDropdown.mRightArrowButton : *mDropdown.mLeftArrowButton;
                // Read before the click, so that a change delivered while the click is still being
                // handled also ends the wait. A step that changes nothing runs the full 200 ms,
                // which gives an unwanted late notification time to show up in the count.
                const int before = mChanges;
                click (button, button.getLocalBounds().getCentre(), leftButton);
                qrvRunMessageLoopUntil ([this, before] { return mChanges > before; }, 200);
            }

            /** Opens the lock menu with a right-click on the text, chooses its one item and waits for
                the choice to be carried out. */
            void chooseFromLockMenu (const juce::String& screenshotName)
            {
                // The helper returns void because the ASSERT macros need that, and a failed one
                // leaves only this helper, not the calling test. The menu opens asynchronously,
                // hence the wait; the predicate stores the window it finds in menu for the steps
                // below.
                click (box(), { 30, 14 }, rightButton);
                juce::Component* menu = nullptr;
                ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return (menu = findMenuWindow (mScene)) != nullptr; }, 2000));
                qrvRunMessageLoopFor (50);

                // Only visible children count as menu items. Exactly one is required because the
                // key presses below take the first item without looking at its text; with a second
                // item the helper could choose the wrong one unnoticed.
                juce::Array<juce::Component*> items;
                for (auto* item : menu->getChildren())
                    if (item->isVisible())
                        items.add (item);
                ASSERT_EQ (items.size(), 1) << "one item: Lock or Unlock";
                QRVScreenshots::save (menu->createComponentSnapshot (menu->getLocalBounds()), screenshotName);

                // Chosen by keyboard, as the window system delivers keys: the open menu takes them.
                auto* peer = mScene.getPeer();
                ASSERT_NE (peer, nullptr);
                // The down key highlights the first item and return triggers it. Both go to the
                // scene's peer, since an open menu is modal and takes the keys from there.
                peer->handleKeyPress (juce::KeyPress (juce::KeyPress::downKey));
                peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
                ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return findMenuWindow (mScene) == nullptr; }, 2000));
                // The menu's window can be gone before the result of the choice has been
                // delivered, so the loop runs a little longer before the caller checks the lock.
                qrvRunMessageLoopFor (50);
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            HostRecord mHost { 4 };
            juce::Component mScene;
            QRVDropdown mDropdown { &mProcessor };
            std::unique_ptr<QRVTestWindow> mWindow;
            int mChanges = 0;
        };

        //==============================================================================
        struct StepCase
        {
            const char* name;
            std::vector<int> ids;
            // Excluded ids belong to items that stay enabled and can still be picked from the
            // list; only the arrows pass over them. Disabled ids belong to items that are switched
            // off altogether. A step has to skip both kinds but may only re-enable the first.
            std::set<int> excluded;
            std::vector<int> disabled;
            int startId;    // 0: nothing selected
            bool forward;
            int expectedId;
        };

        TEST_F (Dropdown, TheArrowsStepThroughEnabledItemsWrappingAndSkippingExcludedIds)
        {
            // Order means position in the list, not the size of the id: from 7 in { 7, 3, 12 },
            // "previous" wraps to 12. In "next wraps past excluded and disabled" the step starts
            // at 3, passes over excluded 4, wraps, passes over disabled 1 and lands on 2. In the
            // last case the only enabled item is the selected one, so the search comes back to 20.
            const StepCase cases[] {
                { "next with nothing selected", { 1, 2, 3, 4 }, {}, {}, 0, true, 1 },
                { "previous with nothing selected", { 1, 2, 3, 4 }, {}, {}, 0, false, 4 },
                { "next on the last wraps", { 1, 2, 3, 4 }, {}, {}, 4, true, 1 },
                { "previous on the first wraps", { 1, 2, 3, 4 }, {}, {}, 1, false, 4 },
                { "next skips an excluded id", { 1, 2, 3, 4 }, { 2 }, {}, 1, true, 3 },
                { "previous skips two excluded ids", { 1, 2, 3, 4 }, { 2, 3 }, {}, 4, false, 1 },
                { "next wraps past excluded and disabled", { 1, 2, 3, 4 }, { 4 }, { 1 }, 3, true, 2 },
                { "ids not 1..n: next skips excluded", { 10, 20, 30, 40 }, { 20 }, {}, 10, true, 30 },
                { "ids not 1..n: previous from nothing", { 10, 20, 30, 40 }, {}, {}, 0, false, 40 },
                { "unordered ids: next", { 7, 3, 12 }, { 3 }, {}, 7, true, 12 },
                { "unordered ids: previous wraps", { 7, 3, 12 }, {}, {}, 7, false, 12 },
                { "ids not 1..n, only the selected enabled", { 10, 20 }, {}, { 10 }, 20, true, 20 },
            };

            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.name);
                // Clearing also empties the excluded ids, so nothing carries over from the case
                // before. It has to come before the new items and exclusions are set, or it would
                // wipe them.
                box().clear (juce::dontSendNotification);
                for (const auto id : c.ids)
                    box().addItem ("Item " + juce::String (id), id);
                for (const auto id : c.disabled)
                    box().setItemEnabled (id, false);
                box().mExcludedIds = c.excluded;
                box().setSelectedId (c.startId, juce::dontSendNotification);
                // Reset last, after the silent setup, so that the count covers the step alone. The
                // expected count is 0 when the step ends where it began, as in the case that stays
                // on 20.
                mChanges = 0;

                step (c.forward);

                EXPECT_EQ (box().getSelectedId(), c.expectedId);
                EXPECT_EQ (mChanges, c.expectedId != c.startId ? 1 : 0) << "listeners hear a change once";
                for (const auto id : c.excluded)
                    EXPECT_TRUE (box().isItemEnabled (id)) << "excluded id " << id << " enabled again after the step";
                for (const auto id : c.disabled)
                    EXPECT_FALSE (box().isItemEnabled (id)) << "disabled id " << id << " stays disabled";
            }
        }

        // Item 20 is disabled yet selected, and the other two are excluded, so for the length of a
        // step nothing is enabled. The search must end without finding a target in either
        // direction, and its early end must not skip the re-enabling of 10 and 30.
        TEST_F (Dropdown, WithNoEnabledItemTheArrowsChangeNothingAndStillReEnableTheExcluded)
        {
            fill ({ 10, 20, 30 });
            box().setItemEnabled (20, false);
            box().mExcludedIds = { 10, 30 };
            box().setSelectedId (20, juce::dontSendNotification);

            step (true);
            step (false);

            EXPECT_EQ (box().getSelectedId(), 20);
            EXPECT_EQ (mChanges, 0);
            EXPECT_TRUE (box().isItemEnabled (10));
            EXPECT_TRUE (box().isItemEnabled (30));
            EXPECT_FALSE (box().isItemEnabled (20));

            // An empty list steps nowhere.
            box().clear (juce::dontSendNotification);
            step (true);
            EXPECT_EQ (box().getSelectedId(), 0);
        }

        TEST_F (Dropdown, ClearEmptiesItemsAndExcludedIdsAndDeselectsWithTheGivenNotification)
        {
            fill ({ 1, 2, 3 });
            box().mExcludedIds = { 2 };
            box().setSelectedId (3, juce::dontSendNotification);

            // With an asynchronous notification the list, the exclusions and the selection are
            // empty as soon as the call returns, while onChange waits for the message loop. The
            // count is therefore checked twice, at 0 before the loop runs and at 1 after it.
            box().clear (juce::sendNotificationAsync);
            EXPECT_EQ (box().getNumItems(), 0);
            EXPECT_TRUE (box().mExcludedIds.empty());
            EXPECT_EQ (box().getSelectedId(), 0);
            EXPECT_EQ (mChanges, 0) << "asynchronously";
            EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return mChanges == 1; }, 1000));
        }

        TEST_F (Dropdown, DisablingTheExcludedIdsReportsOnlyThoseItDisabled)
        {
            fill ({ 5, 6, 7, 8 });
            box().setItemEnabled (7, false);
            // Of these four, 7 is already disabled and 99 has no item, so only 5 and 8 are
            // reported, in ascending order although 8 is written first. The arrows rely on this:
            // re-enabling an id that was disabled beforehand would switch on an item that is meant
            // to stay off.
            box().mExcludedIds = { 8, 7, 5, 99 };

            EXPECT_EQ (box()._disableExcludedIds(), std::vector<int> ({ 5, 8 }));
            EXPECT_FALSE (box().isItemEnabled (5));
            EXPECT_TRUE (box().isItemEnabled (6));
        }

        //==============================================================================
        TEST_F (Dropdown, AParameterValueSelectsTheItemAtItsIndexRoundedHalfToEven)
        {
            // Five items give the indices 0 to 4. Halves go to the even neighbour, so 2.5 gives 2
            // but 3.5 gives 4, and 0.5 gives 0. The values -1 and 5 lie outside the list and
            // deselect, which reads as index -1, while NaN ends at index 0.
            fill ({ 11, 12, 13, 14, 15 });

            struct Case { float mapped; int expectedIndex; };
            for (const auto c : { Case { 2.5f, 2 }, Case { 3.5f, 4 }, Case { 1.49f, 1 }, Case { 0.5f, 0 },
                                  Case { -1.0f, -1 }, Case { 5.0f, -1 }, Case { std::numeric_limits<float>::quiet_NaN(), 0 } })
            {
                // Starts each case from index 1, so that a result of 0 or -1 comes from the update
                // itself and not from the case before.
                box().setSelectedId (12, juce::dontSendNotification);
                box().updateFromParameter (0.0f, c.mapped);
                EXPECT_EQ (box().getSelectedItemIndex(), c.expectedIndex) << "mapped " << c.mapped;
            }

            // Bound to the input gain (-60 to 12 dB): the value 3 dB selects the item at index 3.
            box().connectToParameter (QRVParameters::INPUT_GAIN_INDEX);
            // The host's value is normalised: 3 dB lies (3 + 60) / 72 = 0.875 of the way through
            // the range.
            inputGain().setValueNotifyingHost (63.0f / 72.0f);
            EXPECT_EQ (box().getSelectedItemIndex(), 3);
            EXPECT_EQ (mChanges, 0) << "following the parameter notifies nobody";

            // With item ids as values, the value names the id.
            box().mValueIsItemId = true;
            // In this mode 14 is matched against the ids and selects the item at index 3; read as
            // an index it would lie outside the five items and deselect.
            box().updateFromParameter (0.0f, 14.0f);
            EXPECT_EQ (box().getSelectedId(), 14);
            box().updateFromParameter (0.0f, 3.0f);
            EXPECT_EQ (box().getSelectedId(), 0) << "no item has the id 3";
        }

        TEST_F (Dropdown, AChoiceWritesTheNormalisedPositionOfItsIndexOrIdInsideAGesture)
        {
            fill ({ 10, 20, 30, 40, 50 });
            box().connectToParameter (QRVParameters::INPUT_GAIN_INDEX);
            // Starts at index 1, id 20, so that the step leads to index 2, id 30. The events are
            // cleared afterwards so that the record holds only what the click causes.
            box().setSelectedItemIndex (1, juce::dontSendNotification);
            mHost.mEvents.clear();

            step (true);

            // Index 2 in -60..12 dB: (2 + 60) / 72.
            const auto index = juce::String ((int) QRVParameters::INPUT_GAIN_INDEX);
            EXPECT_NEAR (inputGain().getValue(), 62.0f / 72.0f, 1e-6f);
            // The host must see a begin, one value and an end, in that order and with nothing
            // between or after. A second value here would mean that the dropdown answered the
            // parameter's echo with another write. 62 / 72 appears as 0.8611.
            EXPECT_EQ (mHost.mEvents.joinIntoString (","),
                       "begin " + index + ",value " + index + " " + juce::String (62.0f / 72.0f, 4) + ",end " + index);
            EXPECT_EQ (box().getSelectedItemIndex(), 2) << "the echo keeps the choice";

            // With ids as values the id 30 is written, and an id beyond the range goes to its end.
            box().mValueIsItemId = true;
            box().setSelectedId (10, juce::dontSendNotification);
            // This step goes from id 10 to id 20. As a value, 20 would lie at (20 + 60) / 72,
            // about 1.11, so the parameter stops at 1.0, its 12 dB end. The echo then reports 12,
            // no item has that id, and the selection is cleared.
            step (true);
            EXPECT_NEAR (inputGain().getValue(), 1.0f, 1e-6f) << "20 dB limited to 12 dB";
            EXPECT_EQ (box().getSelectedId(), 0) << "the parameter, 12 dB, names no item id";
        }

        //==============================================================================
        TEST_F (Dropdown, AChoiceWritesItsPropertyAndFollowsItFromAnyThread)
        {
            const auto& property = QRVTiravoNodeInfo::ParallelModePropertyIdentifier;
            box().addItem ("Series", 1);
            box().addItem ("Parallel", 2);
            box().setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);
            // Binding alone makes the box follow the property's present value, before anything is
            // chosen. The property holds the item's index and not its id: "Parallel" has id 2 but
            // is stored as 1.
            EXPECT_EQ (box().getSelectedItemIndex(), (int) nodeTree()[property]);

            box().setSelectedItemIndex (0, juce::dontSendNotification);
            step (true);
            EXPECT_EQ ((int) nodeTree()[property], 1);

            // The join means that the write is complete before the loop runs. The box still has to
            // be waited for, because a change made on another thread reaches it through the
            // message loop.
            std::thread ([this, &property] { nodeTree().setProperty (property, 0, nullptr); }).join();
            EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return box().getSelectedItemIndex() == 0; }, 2000));
        }

        TEST_F (Dropdown, TheAfterWriteCallbackRunsUnderTheNodesLockAndATreeWithoutNodeTakesNone)
        {
            auto* node = dynamic_cast<juce::AudioProcessor*> (
                mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            ASSERT_NE (node, nullptr);

            /** Whether another thread finds the node's lock taken. */
            const auto nodeLockTaken = [node]
            {
                // The lock is re-entrant, so the thread that holds it could always enter again and
                // would report it free. Only a different thread can tell, and it must release the
                // lock itself if it got in, since a lock belongs to the thread that entered it.
                bool taken = false;
                std::thread ([node, &taken]
                {
                    taken = ! node->getCallbackLock().tryEnter();
                    if (! taken)
                        node->getCallbackLock().exit();
                }).join();
                return taken;
            };

            struct Case { int nodeID; juce::Identifier property; bool lockExpected; };
            // The effect node has a processor whose callback lock guards the write. The session
            // tree has none, so the same write must go through without a lock and still run the
            // callback.
            for (const auto& c : { Case { QRVNodeDefines::EFFECT_NODE_ID, QRVTiravoNodeInfo::ParallelModePropertyIdentifier, true },
                                   Case { QRVNodeDefines::SESSION_INFO_NODE_ID, "TestChoice", false } })
            {
                SCOPED_TRACE (c.nodeID);
                QRVDropdown dropdown (&mProcessor);
                dropdown.setBounds (20, 80, 200, 28);
                mScene.addAndMakeVisible (dropdown);
                auto& b = dropdown.getComboBox();
                b.addItem ("Off", 1);
                b.addItem ("On", 2);
                b.setNodePropertyID (c.nodeID, c.property);
                b.setSelectedItemIndex (0, juce::dontSendNotification);

                auto* tree = c.nodeID == QRVNodeDefines::EFFECT_NODE_ID ? &nodeTree() : &session().mSessionValueTree;
                int calls = 0;
                bool lockHeld = false;
                juce::var valueInCallback;
                // Everything is sampled inside the callback, because that is the only moment at
                // which the lock is expected to be held. Reading the property there also proves
                // that the write comes before the callback.
                b.onPropertyWritten = [&] { ++calls; lockHeld = nodeLockTaken(); valueInCallback = (*tree)[c.property]; };

                click (*dropdown.mRightArrowButton, dropdown.mRightArrowButton->getLocalBounds().getCentre(), leftButton);
                ASSERT_TRUE (qrvRunMessageLoopUntil ([&calls] { return calls == 1; }, 2000));

                EXPECT_EQ ((int) valueInCallback, 1) << "written before the callback";
                EXPECT_EQ (lockHeld, c.lockExpected);
                EXPECT_FALSE (nodeLockTaken()) << "released afterwards";
            }
        }

        struct FadeCase
        {
            // The first two flags are independent requests for a fade, one made by the dropdown
            // and one by its property binding. With both set there must still be one fade out and
            // one fade in, not two nested pairs.
            bool fadeAroundWrites;
            bool propertyFades;
            bool withCallback;
            // The callback adds the "written" entry, so a case without a callback shows the
            // bracket alone. That the write happened is then checked on the property itself.
            const char* expectedOrder;
        };

        TEST_F (Dropdown, AFadedWriteOpensOneBracketAndNeverWaitsInsideTheNodeLock)
        {
            const FadeCase cases[] {
                { true, false, true, "waitForFadeout,written 1,fadeIn" },
                { false, true, true, "waitForFadeout,written 1,fadeIn" },
                { true, true, true, "waitForFadeout,written 1,fadeIn" },
                { true, true, false, "waitForFadeout,fadeIn" },
                { false, false, true, "written 1" },
            };

            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.expectedOrder);
                QRVTestLocator locator;
                QRVSessionInfo sessionData { &locator };
                locator.setSessionInfo (&sessionData);
                juce::StringArray order;
                // Records from here on, before the dropdown is built. The expected orders
                // therefore also require that building and binding it start no audio operation.
                locator.mOnAudioOperation = [&order] (const juce::String& name) { order.add (name); };

                QRVDropdown dropdown (&locator);
                auto& b = dropdown.getComboBox();
                b.addItem ("A", 1);
                b.addItem ("B", 2);
                b.setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, "TestChoice");
                b.mFadeAroundWrites = c.fadeAroundWrites;
                b.fadeOutBeforeChange = c.propertyFades;
                if (c.withCallback)
                    b.onPropertyWritten = [&order, &sessionData] { order.add ("written " + sessionData.mSessionValueTree["TestChoice"].toString()); };

                // The synchronous notification runs the whole bracket, write and callback before
                // the call returns, so the order can be compared at once without the message loop.
                b.setSelectedItemIndex (1, juce::sendNotificationSync);
                EXPECT_EQ (order.joinIntoString (","), c.expectedOrder);
                EXPECT_EQ ((int) sessionData.mSessionValueTree["TestChoice"], 1);
            }
        }

        TEST_F (Dropdown, WhileAudioRunsTheCallbackSeesFadedAudioUnderTheNodeLock)
        {
            mProcessor.prepareToPlay (44100.0, 64);
            QRVTestAudioThread audio (mProcessor);
            // Waits until blocks are really being processed. The fade is carried out by the audio
            // thread, so a write made earlier would not test the wait against running audio.
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 10; }));

            auto* node = dynamic_cast<juce::AudioProcessor*> (
                mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            ASSERT_NE (node, nullptr);

            const auto& property = QRVTiravoNodeInfo::ParallelModePropertyIdentifier;
            box().addItem ("Series", 1);
            box().addItem ("Parallel", 2);
            box().setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);
            box().setSelectedItemIndex (0, juce::dontSendNotification);

            for (const bool aroundWrites : { false, true })
            {
                SCOPED_TRACE (aroundWrites ? "dropdown's bracket" : "property's bracket");
                // One flag per pass, so that each source of the bracket has to produce the fade on
                // its own.
                box().mFadeAroundWrites = aroundWrites;
                box().fadeOutBeforeChange = ! aroundWrites;

                bool fadedOut = false, lockTakenHere = false;
                box().onPropertyWritten = [&]
                {
                    // Had the fade been waited for under the node's lock, the audio thread would have
                    // stalled on that lock in its first block and the fade never finished.
                    const auto& fade = mProcessor.getFadeOutStage();
                    fadedOut = fade.isFadedOut() && mProcessor.isSuspended();
                    std::thread ([&] { lockTakenHere = ! node->getCallbackLock().tryEnter(); if (! lockTakenHere) node->getCallbackLock().exit(); }).join();
                };

                // Picks the index that is not selected, since choosing the present one would be no
                // change and write nothing. The first pass goes from 0 to 1, the second back from
                // 1 to 0.
                const int target = box().getSelectedItemIndex() == 0 ? 1 : 0;
                box().setSelectedItemIndex (target, juce::sendNotificationSync);

                EXPECT_TRUE (fadedOut);
                EXPECT_TRUE (lockTakenHere);
                EXPECT_EQ ((int) nodeTree()[property], target);
                EXPECT_FALSE (mProcessor.isSuspended()) << "faded in again";

                // Read after the write has returned, so the wait needs at least six further
                // blocks. This shows that neither the lock nor the suspension was left behind.
                const int blocks = audio.mBlocks;
                EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return audio.mBlocks > blocks + 5; })) << "the audio runs on";
            }
            mProcessor.releaseResources();
        }

        //==============================================================================
        TEST_F (Dropdown, RightClickLocksAndUnlocksThePropertyAndTheTextShowsBrackets)
        {
            const auto& property = QRVTiravoNodeInfo::ParallelModePropertyIdentifier;
            box().addItem ("Series", 1);
            box().addItem ("Parallel", 2);
            box().setNodePropertyID (QRVNodeDefines::EFFECT_NODE_ID, property);
            box().setSelectedItemIndex (1, juce::dontSendNotification);
            auto* textBox = textBoxOf (box());
            ASSERT_NE (textBox, nullptr);

            // The text box as a plain label with the given text would draw it.
            const auto drawnAs = [textBox] (const juce::String& text)
            {
                // Whether brackets are drawn is judged pixel by pixel, so the reference copies
                // whatever shapes the text: size, font, justification and colour. A difference in
                // one of these would look like a difference in the text.
                QRVLabel reference (nullptr);
                reference.setSize (textBox->getWidth(), textBox->getHeight());
                reference.setFont (textBox->getFont());
                reference.setJustificationType (textBox->getJustificationType());
                reference.mTextColour = textBox->mTextColour;
                reference.setText (text, juce::dontSendNotification);
                return reference.createComponentSnapshot (reference.getLocalBounds(), false);
            };
            // Through its parent, as the window draws it: from the label's buffered image, so a text
            // box that was not told to redraw shows its old text.
            const auto drawn = [this, textBox] { return box().createComponentSnapshot (textBox->getBounds(), false); };
            const auto sameImage = [] (const juce::Image& a, const juce::Image& b)
            {
                for (int y = 0; y < a.getHeight(); ++y)
                    for (int x = 0; x < a.getWidth(); ++x)
                        if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                            return false;
                return true;
            };

            // These two checks come first to show that the comparison works: it accepts the plain
            // text and can tell it from the bracketed one. The later checks depend on both.
            ASSERT_TRUE (sameImage (drawn(), drawnAs ("Parallel")));
            EXPECT_FALSE (sameImage (drawn(), drawnAs ("[Parallel]")));

            chooseFromLockMenu ("dropdown-lock-menu");
            EXPECT_TRUE (session().isPropertyLocked (QRVNodeDefines::EFFECT_NODE_ID, property));
            EXPECT_TRUE (sameImage (drawn(), drawnAs ("[Parallel]")));
            EXPECT_EQ (box().getSelectedItemIndex(), 1) << "the right-click opened no list";

            // Without locking the right-click does nothing and the text goes without brackets.
            box().mLockingEnabled = false;
            // Setting the flag does not redraw the text box, so the repaint is asked for here;
            // otherwise the buffered image would still show the brackets.
            textBox->repaint();
            EXPECT_TRUE (sameImage (drawn(), drawnAs ("Parallel")));
            box().mLockingEnabled = true;

            // The second menu unlocks.
            chooseFromLockMenu ("dropdown-unlock-menu");
            EXPECT_FALSE (session().isPropertyLocked (QRVNodeDefines::EFFECT_NODE_ID, property));
            EXPECT_TRUE (sameImage (drawn(), drawnAs ("Parallel")));

            // Bound to a parameter instead, the parameter's lock in the session brackets the text as
            // soon as the parameter tells of it.
            box().disconnectFromNodes();
            box().connectToParameter (QRVParameters::INPUT_GAIN_INDEX);
            // (1 + 60) / 72 is the value 1 dB, which selects index 1, so the text is "Parallel"
            // again and only the brackets can differ.
            inputGain().setValueNotifyingHost (61.0f / 72.0f);
            ASSERT_EQ (box().getSelectedItemIndex(), 1);
            // Drawn once for its side effect: the label's buffer now holds the text without
            // brackets. The last check can then pass only if the lock message makes the label
            // redraw.
            drawn();
            session().mSessionValueTree.setProperty ("PARAM_LOCK_" + QRVParameters::StringID[QRVParameters::INPUT_GAIN_INDEX], true, nullptr);
            inputGain().sendLockStateChangedMessage();
            EXPECT_TRUE (sameImage (drawn(), drawnAs ("[Parallel]")));
        }

        TEST_F (Dropdown, RightClickOnAnUnboundOrUnlockableDropdownOpensNothing)
        {
            fill ({ 1, 2 });
            click (box(), { 30, 14 }, rightButton);
            // The loop has to run before the check, because a menu opens asynchronously and its
            // absence right after the click would prove nothing.
            qrvRunMessageLoopFor (200);
            EXPECT_EQ (findMenuWindow (mScene), nullptr) << "unbound";

            box().setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, "TestChoice");
            box().QRVValueTreeControlBase::mIsLockable = false;
            click (box(), { 30, 14 }, rightButton);
            qrvRunMessageLoopFor (200);
            EXPECT_EQ (findMenuWindow (mScene), nullptr) << "not lockable";

            // Put back before the other switch is turned off, so that each of the two has to keep
            // the menu closed by itself.
            box().QRVValueTreeControlBase::mIsLockable = true;
            box().mLockingEnabled = false;
            click (box(), { 30, 14 }, rightButton);
            qrvRunMessageLoopFor (200);
            EXPECT_EQ (findMenuWindow (mScene), nullptr) << "locking switched off: the right button opens no list either";
        }

        TEST_F (Dropdown, TheListTicksTheSubMenuThatHoldsTheSelection)
        {
            // addSubMenu takes its menu by value, so each menu is filled before it is added: "Deep
            // 5" goes into deeper before deeper joins high, and high is complete before it joins
            // the root. An item added later would be missing from the list.
            juce::PopupMenu low, high, deeper;
            low.addItem (1, "Low 1");
            low.addItem (2, "Low 2");
            deeper.addItem (5, "Deep 5");
            high.addItem (3, "High 3");
            high.addSubMenu ("Deeper", deeper);
            box().getRootMenu()->addSubMenu ("Low", low);
            box().getRootMenu()->addSubMenu ("High", high);
            box().getRootMenu()->addItem (9, "Plain 9");

            const auto ticks = [this]
            {
                juce::StringArray ticked;
                // The iterator stays on the top level, so the result names ticked headers and
                // plain items there, not the entries inside the sub-menus.
                for (juce::PopupMenu::MenuItemIterator items (*box().getRootMenu()); items.next();)
                    if (items.getItem().isTicked)
                        ticked.add (items.getItem().text);
                return ticked.joinIntoString (",");
            };

            box().setSelectedId (5, juce::dontSendNotification);
            click (box(), { 30, 14 }, leftButton);
            ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return findMenuWindow (mScene) != nullptr; }, 2000));
            EXPECT_EQ (ticks(), "High") << "found two levels down";
            juce::PopupMenu::dismissAllActiveMenus();
            qrvRunMessageLoopUntil ([this] { return findMenuWindow (mScene) == nullptr; }, 2000);

            box().setSelectedId (2, juce::dontSendNotification);
            box().showPopup();
            // The tick has moved: opening the list ticks "Low" and also removes the tick that the
            // previous opening left on "High".
            EXPECT_EQ (ticks(), "Low");
            juce::PopupMenu::dismissAllActiveMenus();
            qrvRunMessageLoopUntil ([this] { return findMenuWindow (mScene) == nullptr; }, 2000);

            // With the flag off, opening the list neither sets nor clears ticks. Id 3 lies in
            // "High", yet the tick from the previous opening remains on "Low".
            box().mTickSubMenuHeaders = false;
            box().setSelectedId (3, juce::dontSendNotification);
            box().showPopup();
            EXPECT_EQ (ticks(), "Low") << "left as it was";
        }

        TEST_F (Dropdown, APressOutsideTheArrowsRunsOnMouseDown)
        {
            fill ({ 1, 2 });
            juce::Array<juce::Component*> pressed;
            mDropdown.onMouseDown = [&pressed] (const juce::MouseEvent& e) { pressed.add (e.originalComponent); };

            click (*mDropdown.mLeftArrowButton, { 7, 14 }, leftButton);
            click (*mDropdown.mRightArrowButton, { 7, 14 }, leftButton);
            EXPECT_TRUE (pressed.isEmpty());

            // The left button starts at x = 5, so x = 2 hits the margin beside it and the press
            // belongs to the dropdown itself.
            click (mDropdown, { 2, 14 }, leftButton);
            ASSERT_EQ (pressed.size(), 1);
            EXPECT_EQ (pressed[0], &mDropdown);
        }

        //==============================================================================
        TEST_F (Dropdown, EachStyleLaysOutTheBoxTheButtonsAndTheShadow)
        {
            // DarkPrimary: buttons 15 wide after a margin of 5, the text inset by 15 more.
            EXPECT_EQ (mDropdown.mLeftArrowButton->getBounds(), juce::Rectangle<int> (5, 0, 15, 28));
            // The sides mirror each other: 200 - 5 - 15 = 180 for the right button. The box starts
            // at 5 + 15 + 15 = 35 and loses as much on the right, which leaves 200 - 2 * 35 = 130.
            EXPECT_EQ (mDropdown.mRightArrowButton->getBounds(), juce::Rectangle<int> (180, 0, 15, 28));
            EXPECT_TRUE (mDropdown.mLeftArrowButton->isVisible());
            EXPECT_EQ (box().getBounds(), juce::Rectangle<int> (35, 0, 130, 28));
            EXPECT_TRUE (mDropdown.mComponentShadow->isShadowEnabled());
            EXPECT_EQ ((int) mDropdown.mComponentShadow->getMode(), 10);
            EXPECT_EQ (mDropdown.mOutline.getBounds(), juce::Rectangle<float> (0.5f, 0.5f, 199.0f, 27.0f));

            auto* textBox = textBoxOf (box());
            ASSERT_NE (textBox, nullptr);
            EXPECT_EQ (textBox->getBounds(), box().getLocalBounds());
            EXPECT_EQ (textBox->getJustificationType(), juce::Justification (juce::Justification::centredLeft));
            EXPECT_EQ (textBox->mTextColour, QRVInterfaceDefines::Colors::MONO_000);
            EXPECT_FALSE (textBox->mDarkenOnHover) << "the dropdown's default";

            // The arrow buttons: flat icon buttons with the left and right arrows in the style's colours.
            namespace Colors = QRVInterfaceDefines::Colors;
            for (auto* button : { mDropdown.mLeftArrowButton.get(), mDropdown.mRightArrowButton.get() })
            {
                EXPECT_EQ (button->mButtonStyleType, QRVButtonStyle::FlatSVG);
                EXPECT_FALSE (button->getClickingTogglesState());
                const auto& colours = button->getButtonStyle()->mColors;
                EXPECT_EQ (juce::Array<juce::Colour> ({ colours.mOffColour, colours.mOffHoverColour, colours.mOnColour, colours.mOnHoverColour }),
                           juce::Array<juce::Colour> ({ Colors::MONO_100, Colors::MONO_300, Colors::PURPS_200, Colors::PURPS_100 }));
            }
            // Compares addresses, not contents: the icon must point at the embedded resource
            // itself.
            EXPECT_EQ (mDropdown.mLeftArrowButton->getButtonStyle()->mIcon.getData(), (const void*) BinaryData::Arrow_Icon_Left_svg);
            EXPECT_EQ (mDropdown.mRightArrowButton->getButtonStyle()->mIcon.getData(), (const void*) BinaryData::Arrow_Icon_Right_svg);
            EXPECT_EQ (mDropdown.mRightArrowButton->getButtonStyle()->mIcon.getColouringMode(), (int) QRVSvg::strokeOnly);

            mDropdown.setStyle (QRVDropdownStyle::FlatText);
            EXPECT_FALSE (mDropdown.mLeftArrowButton->isVisible());
            EXPECT_FALSE (mDropdown.mRightArrowButton->isVisible());
            EXPECT_EQ (box().getBounds(), juce::Rectangle<int> (0, 0, 200, 28));
            EXPECT_FALSE (mDropdown.mComponentShadow->isShadowEnabled());
            // From here on the old textBox pointer serves only for comparing addresses; the box it
            // named has been replaced and must not be used.
            auto* flatTextBox = textBoxOf (box());
            ASSERT_NE (flatTextBox, nullptr);
            EXPECT_NE (flatTextBox, textBox) << "a new look-and-feel makes a new text box";
            EXPECT_EQ (flatTextBox->getJustificationType(), juce::Justification (juce::Justification::centred));
            EXPECT_TRUE (flatTextBox->mDarkenOnHover);

            // Without arrow buttons the box spans the width less the inset on both sides.
            mDropdown.getStyle().mTextInset = 15;
            // Changing a field of the style does not move anything by itself; this call applies
            // it. The box then starts at 15 and is 200 - 2 * 15 = 170 wide.
            mDropdown.updateFromDropdownStyle();
            EXPECT_EQ (box().getBounds(), juce::Rectangle<int> (15, 0, 170, 28));

            mDropdown.setStyle (QRVDropdownStyle::FlatTextWithLabel);
            // Setting a style starts from fresh values, so the inset of 15 given to the previous
            // one is gone and the box fills the width again.
            EXPECT_EQ (box().getBounds(), juce::Rectangle<int> (0, 0, 200, 28));
            mDropdown.getStyle().mLabelText = "Type";
            mDropdown.getStyle().mLabelColour = QRVInterfaceDefines::Colors::PURPS_200;
            box().mStringsToRemove = { " Filter" };
            mDropdown.updateFromDropdownStyle();
            auto* labelled = textBoxOf (box());
            ASSERT_NE (labelled, nullptr);
            EXPECT_EQ (labelled->mPrefixText, "Type");
            EXPECT_EQ (labelled->mPrefixColour, QRVInterfaceDefines::Colors::PURPS_200);
            EXPECT_EQ (labelled->mStringsToRemove, juce::StringArray ({ " Filter" }));

            // Any number but the labelled one builds the flat style.
            mDropdown.setStyle ((QRVDropdownStyle) 17);
            // These two values together identify the flat style: the dark one shows arrow buttons,
            // and the labelled one draws no down arrow.
            EXPECT_FALSE (mDropdown.getStyle().mShowArrowButtons);
            EXPECT_TRUE (mDropdown.getStyle().mShowDownArrow);
        }
    }
}
