/*
 * Builds a preset bar on a bare panel and a full processor, drives it by clicks and key presses,
 * and reads the outcome from the node's state tree, the recorded messages, the queued issues and
 * the pixels. The fixture owns these parts, and the tests chain its steps: write sub-preset files,
 * build the bar, name the node, show the window, start audio, then act. Files come before the menu
 * or click that reads them, and the bar and window before anything is clicked. Naming the node
 * also empties the message log, so what is recorded afterwards belongs to the action under test.
 * Menus open and close while the message loop runs, so the helpers run it between steps.
 */
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/nodes/QRVNodeInterface.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/tooltips/QRVGlobalTooltips.h"
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"
#include "processor/TiravoAudioProcessor.h"
#include "services/issues/QRVIssueBase.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "ui/shell/QRVEffectPanelBase.h"
#include "ui/shell/QRVEffectPanelPresetBar.h"
#include "ui/shell/QRVGlobalSettingsPopupMenu.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/controls/QRVCPUMeter.h"
#include "ui/widgets/topbar/QRVTopBarNotificationButton.h"
#include "ui/widgets/topbar/QRVTopBarRandomPresetButton.h"
#include "ui/widgets/topbar/QRVTopBarSaveButton.h"
#include "ui/widgets/topbar/QRVTopBarSettingsButton.h"
#include "ui/widgets/topbar/QRVTopBarTooltipButton.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

// The preset bar of a whole instance in a real window: where its children sit and how they are
// set up, the separators read back from its picture, the name following the preset messages,
// previous and next over the sub-preset files on disk, the browse menu built from the disk and
// chosen from with the keyboard while audio runs, and the settings menu opened from the gear.

namespace QRVEffectPanelPresetBarTest
{
    namespace
    {
        namespace Colors = QRVInterfaceDefines::Colors;
        using namespace QRVViewTestSupport;

        // One name serves as the panel's answer, the folder on disk and the value of posted
        // messages, which is why recorded entries end in "(Tiravo)".
        const juce::String group ("Tiravo");
        // The panel and the fixture's node lookups share this id; if they differed, the tests
        // would read a node that the bar does not change.
        constexpr int nodeID = 3;
        const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

        /** The frame with nothing of a product: node 3, group "Tiravo". */
        class TestPanel : public QRVEffectPanelBase
        {
        public:
            explicit TestPanel (QRVProcessorInterface* processorInterface)
                : QRVEffectPanelBase (processorInterface, nullptr, 0)
            {
                // Set in the constructor, so it is in place before a bar is built on the panel;
                // the save and random buttons are expected to carry this id as soon as the bar
                // exists.
                mNodeID = nodeID;
            }

            void resetNode() override {}
            void connectToNode() override {}
            juce::String getSubPresetGroupName() override { return group; }
        };

        /** Stands in for the button's picture cache and counts what asks it to redraw. */
        class RepaintCounter : public juce::CachedComponentImage
        {
        public:
            // Holds a reference to the caller's counter, so the counter has to be taken off the
            // button before that variable goes out of scope.
            explicit RepaintCounter (int& count) : mCount (count) {}
            // While a cache is attached JUCE paints through it instead of through the component,
            // so a button with this counter draws nothing. Only the counting test attaches it, and
            // that test takes no pictures.
            void paint (juce::Graphics&) override {}
            // JUCE asks here for a repaint of the whole component and in invalidate() for a part
            // of it, so both have to count. Returning true lets the repaint travel on to the
            // parent; false would stop it at the button.
            bool invalidateAll() override { ++mCount; return true; }
            bool invalidate (const juce::Rectangle<int>&) override { ++mCount; return true; }
            void releaseResources() override {}

        private:
            int& mCount;
        };

        /** What the bar sits on in the window: a plate of the panel's dark grey. */
        class Plate : public juce::Component
        {
        public:
            // The bar leaves the space between its children transparent, so pictures meant for the
            // eye are taken of this plate with the bar on it.
            void paint (juce::Graphics& g) override { g.fillAll (Colors::MONO_700); }
        };

        /** The windows as they lie on the screen, in one picture. */
        juce::Image pictureOfScreen (std::initializer_list<juce::Component*> windows)
        {
            // Grows to the smallest screen rectangle that holds the windows: (100, 100, 746, 28)
            // and (382, 127, 182, 60) give (100, 100, 746, 87).
            juce::Rectangle<int> area;
            for (auto* window : windows)
                area = area.isEmpty() ? window->getScreenBounds() : area.getUnion (window->getScreenBounds());

            juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
            juce::Graphics g (picture);
            g.fillAll (Colors::MONO_900);
            // Each window is drawn at its screen position less the corner of the area, so a window
            // at (382, 127) in an area starting at (100, 100) lands at (282, 27). Later windows
            // cover earlier ones, so callers list the scene first and the deepest menu last.
            for (auto* window : windows)
                g.drawImageAt (window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f),
                               window->getScreenX() - area.getX(), window->getScreenY() - area.getY());
            return picture;
        }

        /** The item with this text anywhere in the menu; null when there is none. */
        const juce::PopupMenu::Item* find (const juce::PopupMenu& menu, const juce::String& text)
        {
            // The second argument makes the iterator enter sub-menus. Entries that open a sub-menu
            // are passed over, so a folder with the wanted text is not mistaken for an item. The
            // result points into the menu and is good only while that menu lives unchanged.
            for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
                if (iterator.getItem().text == text && iterator.getItem().subMenu == nullptr)
                    return &iterator.getItem();
            return nullptr;
        }

        /** The menu as text: items as text#id (with [x] when ticked), separators as ---, sub-menus
            as name[...] followed by [x] when ticked. */
        juce::String describe (const juce::PopupMenu& menu)
        {
            juce::StringArray parts;
            // This iterator stays on one level; the recursive call below takes the sub-menus,
            // which puts their items inside the brackets. A folder with its second file ticked
            // reads Bass[Pad 2#2|Pad 10#3[x]][x], and a folder without items reads Empty[].
            for (juce::PopupMenu::MenuItemIterator iterator (menu); iterator.next();)
            {
                const auto& item = iterator.getItem();
                if (item.isSeparator)
                    parts.add ("---");
                else if (item.subMenu != nullptr)
                    parts.add (item.text + "[" + describe (*item.subMenu) + "]" + (item.isTicked ? "[x]" : ""));
                else
                    parts.add (item.text + "#" + juce::String (item.itemID) + (item.isTicked ? "[x]" : ""));
            }
            return parts.joinIntoString ("|");
        }

        /** The open menu window that takes the keys: the deepest sub-menu shown. */
        juce::Component* menuWindow()
        {
            // JUCE makes each open menu window modal, the newest on top, so the answer is null
            // with no menu open and changes once a sub-menu is entered. Another kind of modal
            // component would be returned just the same, so the tests have none open while they
            // use this.
            return juce::Component::getCurrentlyModalComponent();
        }

        /** Presses the keys, one after another, in whichever menu window is open at the time. */
        void pressKeys (std::initializer_list<int> keyCodes)
        {
            // The window is looked up again for each key, because a right arrow hands the keys to
            // the sub-menu, and return or escape closes what was open.
            for (const auto code : keyCodes)
            {
                // A fatal assertion leaves only this helper, not the test that called it, so the
                // remaining keys are dropped and the test goes on to its own checks.
                ASSERT_NE (menuWindow(), nullptr) << "no menu open";
                // The key is handed straight to the menu window, so its delivery does not pass
                // through the system's keyboard. Running the loop afterwards gives the menu time
                // to open a sub-menu or to close before the next key looks for a window.
                menuWindow()->keyPressed (juce::KeyPress (code));
                qrvRunMessageLoopFor (20);
            }
        }

        // GoogleTest makes a new fixture for each case, so processor, node and folders start
        // afresh. The bar is not built here but by each test, because it reads the node's name
        // when it is constructed and some tests need to prepare that first.
        class PresetBar : public ::testing::Test
        {
        protected:
            PresetBar()
            {
                // The recorder asks for this one message only, so an empty log means that no
                // sub-preset load was announced, and the number of entries is the number of
                // announcements.
                mRecorder.listenToMessage (QRVEffectPanelPresetBar::subPresetLoadFinishedMessage);
                mRecorder.mMessageCallback = [this] (const QRVMessage* message)
                {
                    // An entry reads SUB_PRESET_LOAD_FINISHED(Tiravo); the part in brackets lets a
                    // test see that the announcement named the right group.
                    mMessages.add (message->mName + "(" + message->mValue1.toString() + ")");
                };
                // Two pixels taller than the bar, which leaves one row of the plate above it and
                // one below.
                mScene.setSize (746, 28);
                // Each case lays out its own group: without the first run's DEFAULT.xml.
                QRVFolderManager::getSubPresetsFolder (group).deleteRecursively();
            }

            ~PresetBar() override
            {
                // The window was built on the scene, and the bar on the panel and processor, so
                // they go while those still exist. The audio thread works on the processor and is
                // dropped before releaseResources(), since a block asked for after that would meet
                // a processor that has let go of its resources. Resetting a pointer that a test
                // never filled does nothing.
                mWindow.reset();
                mBar.reset();
                mAudio.reset();
                mProcessor.releaseResources();
            }

            QRVSubPresetActions& actions() { return *mProcessor.getPresetManagerInterface()->getSubPresetActions(); }
            QRVNodeInterface& node() { return *mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (nodeID); }
            // The name as stored in the node, which can differ from the button's text: "my wide"
            // is stored where the button shows "My Wide".
            juce::String nodeName() { return actions().getSubPresetName (nodeID); }
            // The whole state as text, so comparing two results reveals a change to any property
            // and not just to the name.
            juce::String nodeStateText() { return node().getStateTree().toXmlString(); }
            juce::File groupFolder() { return QRVFolderManager::getSubPresetsFolder (group); }

            /** A sub-preset of the node's present state, named `name` inside the document. */
            juce::File writeSubPreset (const juce::String& relativePath, const juce::String& name)
            {
                // The state is taken at the moment of the call, so a property set on the node
                // beforehand goes into the file. Tests use this to tell files apart: set a value,
                // write, set another value, and the first can return only by a load. The file's
                // name and the name inside are given separately, as with "keys/organ.xml" holding
                // "Organ".
                const auto file = groupFolder().getChildFile (relativePath);
                file.getParentDirectory().createDirectory();
                // A non-fatal check, because GoogleTest's fatal assertions cannot be used in a
                // function that returns a value.
                EXPECT_TRUE (actions().writeSubPresetFile (actions().getStandardSubPreset (nodeID, name), file)) << relativePath;
                return file;
            }

            /** The bar built now, on the 746 x 26 base at (0, 1) of the scene. */
            QRVEffectPanelPresetBar& makeBar()
            {
                mBar = std::make_unique<QRVEffectPanelPresetBar> (&mProcessor, &mPanel, 0);
                mBar->setBounds (0, 1, 746, 26);
                // The scene only shows the bar and does not own it; mBar does, and the destructor
                // relies on that.
                mScene.addAndMakeVisible (*mBar);
                // Notes the folder instead of opening it on the desktop. The path is kept relative
                // to the group's folder, so the user folder is recorded as "User" wherever the
                // temporary home lies.
                mBar->setRevealFunction ([this] (const juce::File& folder) { mRevealed.add (folder.getRelativePathFrom (groupFolder())); });
                return *mBar;
            }

            void showInWindow()
            {
                mWindow = std::make_unique<QRVTestWindow> (mScene);
                // An open menu closes itself while none of the process's windows has the focus.
                mScene.setWantsKeyboardFocus (true);
                // Focus can be taken only by a component that is showing, so the window has to
                // exist by now.
                mScene.grabKeyboardFocus();
                // The pointer away from the bar and from where menus open.
                juce::Desktop::setMousePosition ({ 1270, 1010 });
                // Gives the new window, the focus and the moved pointer time to take effect before
                // a test clicks or takes a picture.
                qrvRunMessageLoopFor (50);
            }

            /** The node takes the name as a load would leave it, and the bar hears of it. */
            void setNodeName (const juce::String& name)
            {
                actions().setSubPresetName (nodeID, name);
                post (QRVEffectPanelPresetBar::subPresetLoadFinishedMessage);
                // The message just posted is recorded like any other. Dropping it here lets tests
                // compare the log exactly, with one entry for one load.
                mMessages.clear();
            }

            void post (const juce::String& name)
            {
                // Tests read the button's text right after this call without running the loop, so
                // they count on the message being delivered before it returns.
                mProcessor.getMessageManagerInterface()->postMessage (name, group);
            }

            void runAudio()
            {
                // The processor is prepared before the thread starts asking it for blocks. At
                // 48000 samples a second a block of 64 is about 1.33 ms of audio.
                mProcessor.prepareToPlay (48000.0, 64);
                mAudio = std::make_unique<QRVTestAudioThread> (mProcessor);
                // Waits until at least 11 blocks have gone through, so the load that a test starts
                // next meets audio that is really running and not a thread still starting up.
                ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mAudio->mBlocks > 10; }));
            }

            void clickOn (juce::Component& component)
            {
                // The point is the centre in the component's own coordinates, so the click finds
                // the button whatever the bar's width. The loop then runs briefly for work that
                // the click left to it.
                click (component, component.getLocalBounds().getCentre(), leftButton);
                qrvRunMessageLoopFor (20);
            }

            /** Clicks the name and waits for the browse menu. */
            void openBrowseMenu()
            {
                clickOn (*mBar->mPresetNameButton);
                // The menu is not expected to be open when the click returns, hence the wait. A
                // timeout ends only this helper; the extra run after it lets the menu settle
                // before keys arrive.
                ASSERT_TRUE (qrvRunMessageLoopUntil ([] { return menuWindow() != nullptr; }, 2000));
                qrvRunMessageLoopFor (50);
            }

            void waitForMenusToClose()
            {
                // Results are read after this, since a chosen item may take effect only once its
                // menu has gone. A menu that stays open is reported here, and the test still goes
                // on.
                EXPECT_TRUE (qrvRunMessageLoopUntil ([] { return menuWindow() == nullptr; }, 2000));
                qrvRunMessageLoopFor (20);
            }

            juce::StringArray issueHeadlines()
            {
                // Reduced to their texts, so that a test can compare the whole queue at once: no
                // issue at all, or exactly one with a given headline.
                juce::StringArray headlines;
                for (const auto& issue : mProcessor.getActionableIssueManager()->getAllIssues())
                    headlines.add (issue->getMessageToUser());
                return headlines;
            }

            // Declared first, so it is built before the processor and destroyed after it; the
            // processor spends its whole life inside the temporary home.
            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            // Recorder and panel take the processor's address, so they are declared after it and
            // therefore destroyed before it.
            QRVMessageListener mRecorder { &mProcessor };
            TestPanel mPanel { &mProcessor };
            Plate mScene;
            std::unique_ptr<QRVEffectPanelPresetBar> mBar;
            std::unique_ptr<QRVTestWindow> mWindow;
            std::unique_ptr<QRVTestAudioThread> mAudio;
            juce::StringArray mMessages, mRevealed;
        };

        //==============================================================================
        TEST_F (PresetBar, ChildrenSitWhereTheLayoutPutsThemAtAnyWidth)
        {
            auto& bar = makeBar();
            struct Case { int width; std::map<juce::String, juce::Rectangle<int>> bounds; };
            // The second case is 154 pixels wider. The name grows by just that, 182 + 154 = 336,
            // and what lies to its right moves by as much: next from 464 to 618, the CPU meter
            // from 588 to 742. In both cases the name ends where next begins, 282 + 182 = 464 and
            // 282 + 336 = 618.
            const Case cases[] {
                { 746, { { "tooltip", { 174, 1, 24, 24 } }, { "bell", { 230, 1, 24, 24 } }, { "previous", { 258, 1, 24, 24 } },
                         { "name", { 282, 1, 182, 24 } }, { "next", { 464, 1, 24, 24 } }, { "save", { 492, 1, 24, 24 } },
                         { "random", { 520, 1, 24, 24 } }, { "settings", { 548, 1, 24, 24 } }, { "cpu", { 588, 6, 64, 16 } } } },
                // The right half keeps its distances from the right edge; the name takes the rest.
                { 900, { { "tooltip", { 174, 1, 24, 24 } }, { "bell", { 230, 1, 24, 24 } }, { "previous", { 258, 1, 24, 24 } },
                         { "name", { 282, 1, 336, 24 } }, { "next", { 618, 1, 24, 24 } }, { "save", { 646, 1, 24, 24 } },
                         { "random", { 674, 1, 24, 24 } }, { "settings", { 702, 1, 24, 24 } }, { "cpu", { 742, 6, 64, 16 } } } },
            };

            for (const auto& c : cases)
            {
                // One bar is resized rather than built anew, so the wider case also shows that the
                // children are laid out again when the size changes.
                bar.setSize (c.width, 26);
                const std::map<juce::String, juce::Component*> children {
                    { "tooltip", bar.mTooltipButton.get() }, { "bell", bar.mNotificationButton.get() },
                    { "previous", bar.mPreviousButton.get() }, { "name", bar.mPresetNameButton.get() },
                    { "next", bar.mNextButton.get() }, { "save", bar.mSaveButton.get() }, { "random", bar.mRandomButton.get() },
                    { "settings", bar.mSettingsButton.get() }, { "cpu", bar.mCPUMeter.get() }
                };

                for (const auto& [name, expected] : c.bounds)
                {
                    EXPECT_EQ (children.at (name)->getBounds(), expected) << name << " at width " << c.width;
                    EXPECT_EQ (children.at (name)->getParentComponent(), &bar) << name;
                    EXPECT_TRUE (children.at (name)->isVisible()) << name;
                }
            }
        }

        TEST_F (PresetBar, ButtonsTakeTheTopBarsStylesColoursTooltipsAndIcons)
        {
            auto& bar = makeBar();
            // A null icon marks a button that shows text, and the icon checks are skipped for it.
            struct Case { const char* what; QRVButton* button; QRVButtonStyle style; const char* icon; juce::String tooltip; };
            const Case cases[] {
                { "save", bar.mSaveButton.get(), QRVButtonStyle::FlatSVG, BinaryData::Save_Effect_Topbar_svg, QRVGlobalTooltips::SavePreset },
                { "name", bar.mPresetNameButton.get(), QRVButtonStyle::TextOne, nullptr, "Current Preset" },
                { "random", bar.mRandomButton.get(), QRVButtonStyle::FlatSVG, BinaryData::Randomize_Effect_Topbar_svg, QRVGlobalTooltips::RandomPreset },
                { "previous", bar.mPreviousButton.get(), QRVButtonStyle::FlatSVG, BinaryData::Arrow_Icon_Left_svg, "Previous Preset" },
                { "next", bar.mNextButton.get(), QRVButtonStyle::FlatSVG, BinaryData::Arrow_Icon_Right_svg, "Next Preset" },
            };

            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.what);
                const auto* style = c.button->getButtonStyle();
                EXPECT_EQ (c.button->mButtonStyleType, c.style);
                EXPECT_EQ (style->mColors.mOffColour, Colors::MONO_300);
                EXPECT_EQ (style->mColors.mOffHoverColour, Colors::MONO_100);
                EXPECT_EQ (style->mColors.mOnColour, Colors::YELLOW_100);
                EXPECT_EQ (style->mColors.mOnHoverColour, Colors::YELLOW_200);
                // These buttons trigger an action and hold no state, so a click must not leave
                // them switched on.
                EXPECT_FALSE (c.button->getClickingTogglesState());
                EXPECT_EQ (c.button->getTooltip(), c.tooltip);
                if (c.icon != nullptr)
                {
                    EXPECT_EQ (style->mIcon.getData(), c.icon);
                    EXPECT_NE (style->mIcon.getDrawable(), nullptr) << "the icon must parse";
                }
            }

            EXPECT_EQ (bar.mPresetNameButton->getButtonStyle()->mFont, QRVInterfaceDefines::Fonts::INTERTEXT_BASE());
            // Save and random carry a node id and a group name of their own. The bar has to pass
            // on the panel's, or they would work on a different node or folder from the rest of
            // the bar.
            EXPECT_EQ (bar.mSaveButton->mNodeID, nodeID);
            EXPECT_EQ (bar.mSaveButton->mSubPresetGroupName, group);
            EXPECT_EQ (bar.mRandomButton->mNodeID, nodeID);
            EXPECT_EQ (bar.mRandomButton->mSubPresetGroupName, group);
        }

        TEST_F (PresetBar, SixSeparatorsOfOnePixelAndNoBackground)
        {
            auto& bar = makeBar();
            setNodeName ("bright morph");
            showInWindow();

            // Taken of the bar alone and not of the scene, so that places the bar does not paint
            // stay transparent. At scale 1 a picture column is exactly one column of the layout.
            const auto picture = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
            ASSERT_EQ (picture.getWidth(), 746);

            // Along the middle row only the separators are MONO_500; nothing behind the children.
            std::vector<int> separatorColumns;
            // Row 13 is the middle of the 26 rows and crosses the separators as well as the
            // buttons, so a stray pixel of the separator colour elsewhere in that row would show
            // up in the list.
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixelAt (x, 13) == Colors::MONO_500)
                    separatorColumns.push_back (x);
            // The columns lie in the gaps between buttons. Previous begins at 258 and the bell
            // ends at 254, so 256 is between them; next ends at 488 and save begins at 492, with
            // 490 between. The wider gap from the tooltip button's end at 198 to the bell at 230
            // holds two, 200 and 228.
            EXPECT_EQ (separatorColumns, (std::vector<int> { 200, 228, 256, 490, 518, 546 }));

            for (const auto x : separatorColumns)
            {
                for (int y = 0; y < picture.getHeight(); ++y)
                {
                    // Rows 5 to 20 are 16 pixels, which leaves five empty rows above and five
                    // below in a bar of 26.
                    const bool onLine = y >= 5 && y < 21;
                    EXPECT_EQ (picture.getPixelAt (x, y), onLine ? Colors::MONO_500 : juce::Colours::transparentBlack)
                        << "x " << x << " y " << y;
                }
                // Empty neighbours prove the width of one pixel. A line placed off the pixel grid
                // would spread over two columns in a weaker colour and fail here or in the exact
                // comparison above.
                EXPECT_EQ (picture.getPixelAt (x - 1, 13).getAlpha(), 0) << "x " << x - 1;
                EXPECT_EQ (picture.getPixelAt (x + 1, 13).getAlpha(), 0) << "x " << x + 1;
            }
            EXPECT_EQ (picture.getPixelAt (100, 13).getAlpha(), 0) << "the bar paints no background";

            // For people: the bar on the plate, twice the size.
            const auto scene = mScene.createComponentSnapshot (mScene.getLocalBounds(), true, 2.0f);
            QRVScreenshots::save (scene, "PresetBar");
        }

        //==============================================================================
        TEST_F (PresetBar, TheNameFollowsThePresetMessagesAndRepaintsOnlyWhenItChanged)
        {
            // Set before the bar exists and without a message, so the constructor is the only
            // place where it can be picked up. The outer spaces are there to show that the button
            // trims the name as well.
            actions().setSubPresetName (nodeID, "  dark room ");
            auto& bar = makeBar();
            EXPECT_EQ (bar.mPresetNameButton->getButtonText(), "Dark Room") << "read at construction, capitalised";

            int repaints = 0;
            // JUCE takes ownership of the counter, so the test does not delete it. The button
            // keeps asking it although no window is open.
            bar.mPresetNameButton->setCachedComponentImage (new RepaintCounter (repaints));

            // Gives each message a name of its own, "wide pad 1" to "wide pad 3". With one name
            // for all, a message that the bar ignores would still find the right text from the
            // round before.
            int round = 0;
            for (const auto& message : { QRVEffectPanelPresetBar::presetLoadFinishedMessage,
                                         QRVEffectPanelPresetBar::subPresetLoadFinishedMessage,
                                         QRVEffectPanelPresetBar::subPresetSavedMessage })
            {
                SCOPED_TRACE (message);
                const auto name = "wide pad " + juce::String (++round);
                actions().setSubPresetName (nodeID, name);
                // The button shows capitals, so its text is lowered before it is compared;
                // otherwise "Wide Pad 1" would differ from "wide pad 1" by case alone and the
                // check would prove nothing.
                EXPECT_NE (bar.mPresetNameButton->getButtonText().toLowerCase(), name) << "nothing before the message";

                repaints = 0;
                post (message);
                EXPECT_EQ (bar.mPresetNameButton->getButtonText(), "Wide Pad " + juce::String (round));
                // One change of text may ask for several repaints, so only a lower limit is set;
                // the repeat below has to be exactly zero.
                EXPECT_GE (repaints, 1);

                repaints = 0;
                post (message);
                EXPECT_EQ (repaints, 0) << "the same name again draws nothing";
            }

            // The node really does hold another name now, so a bar that answered this message
            // would show "Other".
            actions().setSubPresetName (nodeID, "other");
            post ("PRESET_LOAD_STARTED");
            EXPECT_EQ (bar.mPresetNameButton->getButtonText(), "Wide Pad 3") << "other messages are not the bar's";

            node().getStateTree().removeProperty ("SubPresetName", nullptr);
            post (QRVEffectPanelPresetBar::presetLoadFinishedMessage);
            EXPECT_EQ (bar.mPresetNameButton->getButtonText(), "") << "a node without a name shows none";
            // The counter refers to a local variable, while the bar lives on until the fixture is
            // destroyed. Taking it off here keeps the button from counting into a variable that no
            // longer exists.
            bar.mPresetNameButton->setCachedComponentImage (nullptr);
        }

        TEST_F (PresetBar, NamesWithLineBreaksTabsOrOtherControlCharactersAreDrawnOnOneLineWithSpaces)
        {
            auto& bar = makeBar();
            showInWindow();
            // Moves the name's bounds from the bar's coordinates to the scene's: (282, 1) in a bar
            // at (0, 1) becomes (282, 2). Twice the scale makes small differences in the drawn
            // text easier to catch.
            const auto pictureOfName = [this, &bar] (const juce::String& name)
            {
                setNodeName (name);
                return mScene.createComponentSnapshot (bar.mPresetNameButton->getBounds() + bar.getPosition(), true, 2.0f);
            };

            // Each stored name draws as the name with spaces in place of its control characters.
            struct Case { juce::String stored, withSpaces, shown; };
            // One space stands for one character, so the carriage return and line feed give two.
            // The escape case is written as two literals because a 7 directly after \x1b would be
            // read as part of the hex number. 0x85 is a control character beyond ASCII and is
            // built from its code, since that byte alone is not valid UTF-8.
            const Case cases[] {
                { "dark\nroom", "dark room", "Dark Room" },
                { "dark\troom", "dark room", "Dark Room" },
                { "dark\r\nroom", "dark  room", "Dark  Room" },
                { juce::String::fromUTF8 ("dark\x1b" "7"), "dark 7", "Dark 7" },
                { "dark" + juce::String::charToString (0x85) + "7", "dark 7", "Dark 7" },
            };
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.stored.quoted());
                // The plain name is drawn first and the stored one last, so the button and the
                // node still hold the stored name when they are checked below. Both pictures come
                // from the same font and place, so no reference image is needed.
                const auto expected = pictureOfName (c.withSpaces);
                const auto picture = pictureOfName (c.stored);
                QRVScreenshots::save (picture, "preset-bar-name-with-control-characters-" + juce::String (&c - cases));
                EXPECT_TRUE (identical (picture, expected)) << "largest difference " << largestDifference (picture, expected);
                EXPECT_EQ (bar.mPresetNameButton->getButtonText(), c.shown);
                EXPECT_EQ (nodeName(), c.stored) << "the stored name is untouched";
            }
        }

        TEST_F (PresetBar, FileAndFolderNamesWithControlCharactersAreMenuItemsOnOneLineAndStillNavigate)
        {
            // The tab sits in the folder's name as well as the file's, so sub-menu titles are
            // covered too. Such names need a file system that allows control characters.
            writeSubPreset ("pads\tsoft/night\tdrive.xml", "night\tdrive");
            writeSubPreset ("pads\tsoft/rain\ndrops.xml", "rain\ndrops");
            auto& bar = makeBar();
            showInWindow();
            setNodeName ("night\tdrive");

            // Items and sub-menus on one line; the stored name ticks its item.
            EXPECT_EQ (describe (bar.createBrowseMenu().menu), juce::String ("Pads Soft[Night Drive#1[x]|Rain Drops#2][x]"));

            // Previous and next find the current sub-preset by its stored name.
            clickOn (*bar.mNextButton);
            // The name loaded keeps its line feed, although the button and menu show a space;
            // matching by the shown text would lose the file.
            EXPECT_EQ (nodeName(), "rain\ndrops");
            EXPECT_EQ (bar.mPresetNameButton->getButtonText(), "Rain Drops");
            // The list has two entries, so next after the second comes round to the first.
            clickOn (*bar.mNextButton);
            EXPECT_EQ (nodeName(), "night\tdrive");
        }

        //==============================================================================
        TEST_F (PresetBar, PreviousAndNextWalkTheMasterListAndWrapAtBothEnds)
        {
            // Master order: folders by name (Bass, keys), files in natural order; "Loose" lies in
            // the group folder itself and is not in the list.
            writeSubPreset ("Bass/Pad 10.xml", "Pad 10");
            // The higher number is written first, and plain text order would also put 10 before 2,
            // so only natural sorting gives Pad 2, then Pad 10.
            writeSubPreset ("Bass/Pad 2.xml", "Pad 2");
            writeSubPreset ("keys/organ.xml", "Organ");
            writeSubPreset ("Loose.xml", "Loose");
            makeBar();
            showInWindow();
            runAudio();

            struct Case { juce::String current; const char* button; juce::String loaded; };
            const Case cases[] {
                { "Pad 2", "next", "Pad 10" },
                { "Pad 10", "next", "Organ" },
                { "Organ", "next", "Pad 2" },          // after the last, the first
                { "Pad 2", "previous", "Organ" },      // before the first, the last
                { "Organ", "previous", "Pad 10" },     // "Organ" names "organ.xml": case is ignored
                { "Nowhere", "next", "Pad 2" },        // a name of no file: the first, either way
                { "Nowhere", "previous", "Pad 2" },
                { "Loose", "previous", "Pad 2" },
                { "", "next", "Pad 2" },
            };

            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.current + " " + c.button);
                // Each case sets its own starting point, so it does not depend on what the case
                // before it loaded.
                setNodeName (c.current);
                clickOn (juce::String (c.button) == "next" ? *mBar->mNextButton : *mBar->mPreviousButton);

                EXPECT_EQ (nodeName(), c.loaded);
                // Exactly one entry: the click loads one file and announces it once.
                EXPECT_EQ (mMessages, juce::StringArray ("SUB_PRESET_LOAD_FINISHED(Tiravo)"));
                EXPECT_EQ (mBar->mPresetNameButton->getButtonText(), c.loaded) << "the name follows the load";
                EXPECT_FALSE (mBar->mNextButton->getToggleState() || mBar->mPreviousButton->getToggleState());
            }
            EXPECT_TRUE (issueHeadlines().isEmpty());
        }

        TEST_F (PresetBar, ASingleFileIsReloadedEitherWayAndAnEmptyGroupDoesNothing)
        {
            makeBar();
            showInWindow();
            runAudio();
            const juce::Identifier limiting ("LimitingOption");

            // A name that matches no file, in a group that has none; both buttons have to leave
            // the state, the message log and the issues alone.
            setNodeName ("Kept");
            const auto before = nodeStateText();
            clickOn (*mBar->mNextButton);
            clickOn (*mBar->mPreviousButton);
            EXPECT_EQ (nodeStateText(), before);
            EXPECT_TRUE (mMessages.isEmpty());
            EXPECT_TRUE (issueHeadlines().isEmpty()) << "nothing to load is no failure";

            // Written into the file below as a marker. The loop sets 1 before each click, so a 2
            // found afterwards can have come only from the file. The name would not show this for
            // the second click, as the node is already called "Solo" by then.
            node().getStateTree().setProperty (limiting, 2, nullptr);
            writeSubPreset ("Only/Solo.xml", "Solo");
            // In a list of one, the entry after and the entry before are the same file, so either
            // button loads it again.
            for (auto* button : { mBar->mNextButton.get(), mBar->mPreviousButton.get() })
            {
                node().getStateTree().setProperty (limiting, 1, nullptr);
                clickOn (*button);
                EXPECT_EQ (nodeName(), "Solo");
                EXPECT_EQ ((int) node().getStateTree()[limiting], 2) << "the file's state came back";
            }
            EXPECT_EQ (mMessages.size(), 2);
        }

        //==============================================================================
        TEST_F (PresetBar, TheBrowseMenuListsTheGroupsFilesThenOneSubMenuPerFolder)
        {
            writeSubPreset ("Loose.xml", "Loose");
            writeSubPreset ("Bass/Pad 10.xml", "Pad 10");
            writeSubPreset ("Bass/Pad 2.xml", "Pad 2");
            writeSubPreset ("keys/organ.xml", "Organ");
            writeSubPreset ("keys/Soft/airy.xml", "Airy");
            writeSubPreset ("User/DEFAULT.xml", "Default");
            // An empty folder still gets its sub-menu, while a file that is not a preset gets no
            // item and uses up no id.
            groupFolder().getChildFile ("Empty").createDirectory();
            groupFolder().getChildFile ("Bass/notes.txt").replaceWithText ("not a preset");
            auto& bar = makeBar();
            // Lower case on purpose: the tick has to find "Pad 10" without regard to case.
            setNodeName ("pad 10");

            const auto browse = bar.createBrowseMenu();
            // Ids run across the whole menu; a folder holding the current sub-preset is ticked too.
            EXPECT_EQ (describe (browse.menu),
                       "Loose#1|Bass[Pad 2#2|Pad 10#3[x]][x]|Empty[]|Keys[Airy#4|Organ#5]|User[Default#6]|---|Show user folder#7");
            // The six files take ids 1 to 6, so the extra item gets the next one. "airy" lies a
            // level deeper, in keys/Soft, but appears directly under Keys and is numbered before
            // "organ".
            EXPECT_EQ (browse.showUserFolderID, 7);

            juce::StringArray mapped;
            // Checks the other half of the contract: the id of a chosen item has to lead back to
            // the right file, and the folder entry's id 7 must not be among the files.
            for (const auto& [id, file] : browse.files)
                mapped.add (juce::String (id) + "=" + file.getRelativePathFrom (groupFolder()));
            EXPECT_EQ (mapped.joinIntoString (","), "1=Loose.xml,2=Bass/Pad 2.xml,3=Bass/Pad 10.xml,4=keys/Soft/airy.xml,5=keys/organ.xml,6=User/DEFAULT.xml");
        }

        TEST_F (PresetBar, ShowUserFolderOnlyWithAUserFolderAndItRevealsEveryOne)
        {
            writeSubPreset ("Factory/Warm.xml", "Warm");
            auto& bar = makeBar();
            EXPECT_EQ (describe (bar.createBrowseMenu().menu), "Factory[Warm#1]");
            // Zero means that there is no such item. It cannot clash with a choice, because JUCE
            // reports 0 for a menu that was dismissed.
            EXPECT_EQ (bar.createBrowseMenu().showUserFolderID, 0);

            // Two spellings of the user folder and one name that merely starts alike. "User" and
            // "USER" can stand side by side only where the file system tells case apart.
            for (const auto* folder : { "User", "USER", "Users Old" })
                groupFolder().getChildFile (folder).createDirectory();
            EXPECT_EQ (describe (bar.createBrowseMenu().menu), "Factory[Warm#1]|User[]|User[]|Users Old[]|---|Show user folder#2");

            // Chosen from the menu in the window: the last item.
            showInWindow();
            openBrowseMenu();
            // With nothing selected yet, the up key goes round to the last item, which is the
            // folder entry.
            pressKeys ({ juce::KeyPress::upKey, juce::KeyPress::returnKey });
            waitForMenusToClose();

            // The order in which folders are revealed is left open, so the list is sorted first.
            // The sort respects case, which puts "USER" before "User"; "Users Old" must not turn
            // up at all.
            mRevealed.sort (false);
            EXPECT_EQ (mRevealed, juce::StringArray ({ "USER", "User" }));
            EXPECT_TRUE (mMessages.isEmpty());
        }

        TEST_F (PresetBar, AnItemChosenInTheWindowLoadsIntoTheNodeWhileAudioRuns)
        {
            writeSubPreset ("Loose.xml", "Loose");
            writeSubPreset ("Bass/Pad 2.xml", "Pad 2");
            const juce::Identifier limiting ("LimitingOption");
            // Only "Pad 10" is written while this value is set, and the node is moved to 0
            // afterwards, so finding 2 at the end shows that this file's state was loaded and not
            // just its name.
            node().getStateTree().setProperty (limiting, 2, nullptr);
            writeSubPreset ("Bass/Pad 10.xml", "Pad 10");
            node().getStateTree().setProperty (limiting, 0, nullptr);
            makeBar();
            setNodeName ("Loose");
            showInWindow();
            runAudio();

            openBrowseMenu();
            // The assertions inside openBrowseMenu() end only that helper, so the test checks
            // again before it uses the window.
            ASSERT_NE (menuWindow(), nullptr);
            const auto& nameButton = *mBar->mPresetNameButton;
            const auto menuBounds = menuWindow()->getScreenBounds();
            EXPECT_GE (menuBounds.getWidth(), nameButton.getWidth()) << "at least as wide as the name";
            // Two pixels of overlap between the menu and the button are tolerated.
            EXPECT_GE (menuBounds.getY(), nameButton.getScreenBounds().getBottom() - 2) << "opens against the name, below it";

            // Down to "Bass", into it ("Pad 2"), down to "Pad 10".
            const juce::Component::SafePointer<juce::Component> rootMenu (menuWindow());
            pressKeys ({ juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::rightKey, juce::KeyPress::downKey });
            // The root menu has to stay open beneath its sub-menu. The safe pointer turns null if
            // the window is deleted, so this can be checked without touching a dead component.
            ASSERT_NE (rootMenu.getComponent(), nullptr);
            ASSERT_NE (menuWindow(), rootMenu.getComponent()) << "the sub-menu is open";
            QRVScreenshots::save (pictureOfScreen ({ &mScene, rootMenu.getComponent(), menuWindow() }), "PresetBarBrowseMenu");
            // Return is sent separately, so that the picture above is taken while both menus are
            // still open.
            pressKeys ({ juce::KeyPress::returnKey });
            waitForMenusToClose();

            EXPECT_EQ (nodeName(), "Pad 10");
            EXPECT_EQ ((int) node().getStateTree()[limiting], 2);
            EXPECT_EQ (mMessages, juce::StringArray ("SUB_PRESET_LOAD_FINISHED(Tiravo)"));
            EXPECT_EQ (nameButton.getButtonText(), "Pad 10");
            EXPECT_EQ (nameButton.getState(), juce::Button::buttonNormal);
            EXPECT_GT (mAudio->mBlocks.load(), 10);
        }

        TEST_F (PresetBar, TheTickedItemReloadsItsSubPreset)
        {
            const juce::Identifier limiting ("LimitingOption");
            node().getStateTree().setProperty (limiting, 2, nullptr);
            writeSubPreset ("Bass/Pad 2.xml", "Pad 2");
            makeBar();
            setNodeName ("Pad 2");
            // Changed after the file was written, so node and file disagree while the name still
            // matches. Choosing the ticked item must bring the 2 back and not count as nothing to
            // do.
            node().getStateTree().setProperty (limiting, 1, nullptr);
            showInWindow();
            runAudio();

            openBrowseMenu();
            // Down selects "Bass", right enters it on its first item, "Pad 2", and return chooses
            // that.
            pressKeys ({ juce::KeyPress::downKey, juce::KeyPress::rightKey, juce::KeyPress::returnKey });
            waitForMenusToClose();

            EXPECT_EQ ((int) node().getStateTree()[limiting], 2);
            EXPECT_EQ (mMessages, juce::StringArray ("SUB_PRESET_LOAD_FINISHED(Tiravo)"));
        }

        TEST_F (PresetBar, TheNameButtonLooksNormalAgainOnceTheMenuIsDismissed)
        {
            writeSubPreset ("Bass/Pad 2.xml", "Pad 2");
            makeBar();
            showInWindow();
            auto& nameButton = *mBar->mPresetNameButton;
            // This test never names the node, so it compares with whatever name the node started
            // with.
            const auto nameBefore = nodeName();

            // The click that opens the menu leaves the button drawn as under the pointer.
            openBrowseMenu();
            pressKeys ({ juce::KeyPress::escapeKey });
            waitForMenusToClose();
            EXPECT_EQ (nameButton.getState(), juce::Button::buttonNormal);

            EXPECT_EQ (nodeName(), nameBefore);
            EXPECT_TRUE (mMessages.isEmpty()) << "a dismissed menu loads nothing";
        }

        TEST_F (PresetBar, ABrokenFileNeverReachesTheLoadFunction)
        {
            writeSubPreset ("Bass/Pad 2.xml", "Pad 2");
            const auto broken = groupFolder().getChildFile ("Bass/Pad 3.xml");
            // The text stops before the tag is closed, so it cannot be parsed as XML. It already
            // carries a name and a property, so a reader that used the part before the break would
            // show up as a changed state.
            broken.replaceWithText ("<QRVTiravoNode><Node_Properties SubPresetName=\"Cut\" LimitingOption=\"2\"");
            makeBar();
            setNodeName ("Pad 2");
            showInWindow();
            // Taken after the node has been named, so the text still has to match after both
            // failed attempts.
            const auto before = nodeStateText();

            // The load function runs only inside the fade bracket, and without audio running the
            // fade stage keeps the mark of a fade-out: an untouched stage means it never ran.
            const auto& fade = mProcessor.getFadeOutStage();
            const auto fadeUntouched = [&fade] { return ! fade.isFadingOut() && ! fade.isFadedOut(); };

            // From the menu ("Bass", into it, "Pad 3"), and as the file after "Pad 2".
            openBrowseMenu();
            // Down to "Bass", right onto "Pad 2", down to "Pad 3". The broken file is listed like
            // any other, so the refusal comes only when it is chosen.
            pressKeys ({ juce::KeyPress::downKey, juce::KeyPress::rightKey, juce::KeyPress::downKey, juce::KeyPress::returnKey });
            waitForMenusToClose();
            EXPECT_EQ (nodeStateText(), before);
            EXPECT_TRUE (fadeUntouched());

            // The node is still called "Pad 2" after the failed choice, so next reaches for the
            // same broken file by the other route.
            clickOn (*mBar->mNextButton);
            EXPECT_EQ (nodeStateText(), before);
            EXPECT_TRUE (fadeUntouched());

            EXPECT_TRUE (mMessages.isEmpty());
            EXPECT_EQ (mBar->mPresetNameButton->getButtonText(), "Pad 2");
            EXPECT_EQ (issueHeadlines(), juce::StringArray ("Preset failed to load")) << "the same issue is queued once";
            EXPECT_FALSE (mProcessor.isSuspended());

            // The good file beside it does go through the bracket.
            openBrowseMenu();
            // The same keys without the second down choose "Pad 2". This is the counter-check: it
            // shows that the fade stage does change when a load runs, so the untouched stage above
            // means something.
            pressKeys ({ juce::KeyPress::downKey, juce::KeyPress::rightKey, juce::KeyPress::returnKey });
            waitForMenusToClose();
            EXPECT_EQ (mMessages, juce::StringArray ("SUB_PRESET_LOAD_FINISHED(Tiravo)"));
            EXPECT_FALSE (fadeUntouched());
        }

        TEST_F (PresetBar, AFileRemovedWhileTheMenuIsOpenLeavesEverythingAsItWas)
        {
            const auto file = writeSubPreset ("Bass/Pad 2.xml", "Pad 2");
            makeBar();
            showInWindow();
            const auto before = nodeStateText();

            openBrowseMenu();
            // The menu was built while the file still existed, so its item remains and leads to a
            // path with nothing there. Unlike a broken file, a missing one is expected to raise no
            // issue.
            ASSERT_TRUE (file.deleteFile());
            pressKeys ({ juce::KeyPress::downKey, juce::KeyPress::rightKey, juce::KeyPress::returnKey });
            waitForMenusToClose();

            EXPECT_EQ (nodeStateText(), before);
            EXPECT_TRUE (mMessages.isEmpty());
            EXPECT_TRUE (issueHeadlines().isEmpty());
        }

        TEST_F (PresetBar, SaveAndRandomWorkOnThePanelsNodeAndGroupAndTheNameFollows)
        {
            writeSubPreset ("Bass/Deep.xml", "Deep");
            writeSubPreset ("Bass/Wide.xml", "Wide");
            makeBar();
            setNodeName ("Deep");
            showInWindow();
            runAudio();

            // The present sub-preset is never the random pick: "Wide" is the only other one.
            clickOn (*mBar->mRandomButton);
            EXPECT_EQ (nodeName(), "Wide");
            EXPECT_EQ (mBar->mPresetNameButton->getButtonText(), "Wide");

            // A save in the group's "User" folder renames the node, and "SUB_PRESET_SAVED" the bar.
            juce::File startFolder;
            const auto saved = QRVFolderManager::getUserSubPresetsFolder (group).getChildFile ("my wide.xml");
            // Takes the place of the file dialog and answers at once with the chosen file. It
            // captures local variables by reference, which holds because the only save click comes
            // within this test.
            mBar->mSaveButton->setSaveDialog ([&] (const juce::File& start, QRVTopBarSaveButton::ChosenCallback onChosen)
                                              {
                                                  startFolder = start;
                                                  onChosen (saved);
                                              });
            clickOn (*mBar->mSaveButton);
            EXPECT_EQ (startFolder, QRVFolderManager::getUserSubPresetsFolder (group));
            EXPECT_TRUE (saved.existsAsFile());
            // The node's new name is the file's name without its extension, and the button shows
            // it with capitals.
            EXPECT_EQ (nodeName(), "my wide");
            EXPECT_EQ (mBar->mPresetNameButton->getButtonText(), "My Wide");
        }

        //==============================================================================
        TEST_F (PresetBar, TheGearOpensTheSettingsMenuWithFreshTicksBelowIt)
        {
            auto& settings = *mProcessor.getGlobalInfo();
            auto& bar = makeBar();
            showInWindow();
            // Changed after the bar was built and before the gear is clicked, so ticks set once at
            // construction would not show it.
            settings.setSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, 1);

            clickOn (*bar.mSettingsButton);
            ASSERT_TRUE (qrvRunMessageLoopUntil ([] { return menuWindow() != nullptr; }, 2000));
            qrvRunMessageLoopFor (100);

            // The ticks were read as the gear was clicked.
            EXPECT_TRUE (find (*bar.mSettingsMenu, "Medium")->isTicked);
            EXPECT_FALSE (find (*bar.mSettingsMenu, "High")->isTicked);
            EXPECT_GE (menuWindow()->getScreenY(), bar.mSettingsButton->getScreenBounds().getBottom() - 2);
            EXPECT_GT (menuWindow()->getHeight(), 7 * 16);
            QRVScreenshots::save (pictureOfScreen ({ &mScene, menuWindow() }), "PresetBarSettingsMenu");

            pressKeys ({ juce::KeyPress::escapeKey });
            waitForMenusToClose();
            // With the menu gone, the gear must not stay lit as if it were still open.
            EXPECT_FALSE (bar.mSettingsButton->getToggleState());
        }
    }
}
