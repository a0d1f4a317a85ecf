/*
 * Drives a complete processor instance through its settings menu and checks what each choice
 * leaves behind in the settings, the logger, the message bus, the issue queue, the preset files
 * and the Morph parameter. Most tests find an item by its text and call its action directly, while
 * recorders in the fixture take the place of the browser, the file manager and the desktop folder.
 * Ticks are a snapshot, so refreshTicks() has to come between a change and a look at them.
 * Resaving has two stages: the item queues a question, and the work happens in the action of its
 * first button. The last two tests go through a real menu window and the message loop instead,
 * since closing the menu and running the action are separate steps there.
 */
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/logging/QRVLogger.h"
#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "services/issues/QRVIssueBase.h"
#include "support/QRVScopedFileSizeLimit.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"
#include "ui/lookandfeel/QRVLookAndFeel.h"
#include "ui/shell/QRVGlobalSettingsPopupMenu.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/support/QRVWindowPixels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

// The settings menu of a whole instance: its items, ids and sub-menus with and without developer
// mode, ticks read from the settings at each showing, each item's action on settings, logger,
// bus, issue queue and node, and the menu shown in a real window, chosen from with the keyboard
// and pictured.

namespace QRVGlobalSettingsPopupMenuTest
{
    namespace
    {
        // Given both to the menu and to the folder lookups of the tests, which have to agree for a
        // test to look where the menu works. Some expected texts spell the same name out, such as
        // "Resaved SubPresets - Tiravo".
        const juce::String group ("Tiravo");
        constexpr int nodeID = QRVNodeDefines::EFFECT_NODE_ID;

        /** The menu as text: items as text#id (with [x] when ticked), separators as ---, sub-menus
            as name[...]. */
        juce::String describe (const juce::PopupMenu& menu)
        {
            // Separators are tested first, then sub-menus, so the id and tick of an entry that
            // opens a sub-menu never show up in the text. A ticked item reads "Info#9[x]", and a
            // sub-menu with two items reads "Name[First#1|Second#2]".
            juce::StringArray parts;
            // The iterator stays on this level: sub-menus are entered by the recursive call below,
            // and an iterator that descended too would list their items twice.
            for (juce::PopupMenu::MenuItemIterator iterator (menu); iterator.next();)
            {
                const auto& item = iterator.getItem();
                if (item.isSeparator)
                    parts.add ("---");
                else if (item.subMenu != nullptr)
                    parts.add (item.text + "[" + describe (*item.subMenu) + "]");
                else
                    parts.add (item.text + "#" + juce::String (item.itemID) + (item.isTicked ? "[x]" : ""));
            }
            return parts.joinIntoString ("|");
        }

        /** The item with this text anywhere in the menu; null when there is none. */
        const juce::PopupMenu::Item* find (const juce::PopupMenu& menu, const juce::String& text)
        {
            // Here the iterator does descend into sub-menus. Entries that open a sub-menu are
            // passed over, so "Support" gives null although it is in the menu, and of several
            // items with the same text the first wins. The pointer is into the menu's own items,
            // so it must not be kept once the menu changes or goes.
            for (juce::PopupMenu::MenuItemIterator iterator (menu, true); iterator.next();)
                if (iterator.getItem().text == text && iterator.getItem().subMenu == nullptr)
                    return &iterator.getItem();
            return nullptr;
        }

        /** A window with the gear button at its top right, as the editor's header places it. */
        struct GearScene
        {
            // The button ends at x = 290 in a scene 300 wide, so a menu attached to it has to find
            // its place close to the right edge.
            GearScene()
            {
                scene.setSize (300, 200);
                gear.setBounds (250, 10, 40, 24);
                scene.addAndMakeVisible (gear);
            }

            // The scene shows the button without owning it. As the later member the scene is
            // destroyed first and lets go of the button while that still exists.
            juce::TextButton gear { "Settings" };
            juce::Component scene;
        };

        /** Runs a step when built and another when destroyed: a fixture member between the data
            home and the instance changes the environment before the instance (and its pool
            threads, which read it) exists, and restores it once the instance is gone. The first
            step gets the data home's root. */
        struct EnvironmentSteps
        {
            // The first step is used up here and not stored. The second is kept for the
            // destructor, and either may be null, which skips it.
            EnvironmentSteps (const juce::File& root, std::function<void (const juce::File&)> atStart, std::function<void()> atEnd)
                : mAtEnd (std::move (atEnd))
            {
                if (atStart != nullptr)
                    atStart (root);
            }

            // Waits for the jobs before the second step: putting the environment back while a pool
            // thread still reads it would be a race, as setenv() and getenv() are not synchronized
            // with each other.
            ~EnvironmentSteps()
            {
                // The instance's jobs that were still running when it went read the environment.
                qrvWaitForDepartedInstancesJobs();
                if (mAtEnd != nullptr)
                    mAtEnd();
            }

            std::function<void()> mAtEnd;
        };

        // Holds one fresh instance per test in a data home of its own. Everything a test observes
        // is collected in mMessages (bus messages) and mOpened (pages and places handed to the
        // outside), in the order it happened.
        class SettingsMenu : public ::testing::Test
        {
        protected:
            // Without steps mEnvironment still waits for the departed instance's jobs, so the data
            // home is not removed under them.
            SettingsMenu() : SettingsMenu (nullptr, nullptr) {}

            /** atStart runs once the data home is set and before the instance is built; atEnd once
                the instance is gone. */
            SettingsMenu (std::function<void (const juce::File&)> atStart, std::function<void()> atEnd)
                : mEnvironment (mDataHome.getRoot(), std::move (atStart), std::move (atEnd))
            {
                // Messages with other names never reach mMessages. A test that expects an exact
                // list, or an empty one, therefore speaks about these five names and no others.
                for (const auto* name : { "EDITOR_SCALE_FACTOR_CHANGED", "ENABLE_OPEN_GL_CHANGED", "TAKE_UI_SCREENSHOT",
                                          "PROCESSOR_PROFILING_CHANGED", "SUB_PRESET_LOAD_FINISHED" })
                    mRecorder.listenToMessage (name);
                mRecorder.mMessageCallback = [this] (const QRVMessage* message)
                {
                    // A message without a value is recorded by its bare name,
                    // "TAKE_UI_SCREENSHOT", and one with a value gets it after a space,
                    // "PROCESSOR_PROFILING_CHANGED 1". The tests read the list straight after an
                    // action without running the message loop, so they rely on delivery within the
                    // call.
                    mMessages.add (message->mName + (message->mValue1.isVoid() ? juce::String() : " " + message->mValue1.toString()));
                };
            }

            QRVGlobalInfoInterface& settings() { return *mProcessor.getGlobalInfo(); }
            QRVSubPresetActions& actions() { return *mProcessor.getPresetManagerInterface()->getSubPresetActions(); }
            // Morph serves as the fingerprint of the node's state: the tests save sub-presets at
            // different values of it and tell by the value which one was loaded.
            QRVParameter& morph() { return *mProcessor.getParameterManagerInterface()->getParameterForID (QRVParameters::MORPH_INDEX); }

            void setDeveloperMode()
            {
                // Has to come before makeMenu(): the developer items are already there, or
                // missing, when the menu has just been built. The check after loadFromDisk() shows
                // that the mode survives a reload instead of living in memory alone.
                settings().setSetting (QRVGlobalInfoDefines::DEV_FEATURES_MODE, true);
                settings().loadFromDisk();
                ASSERT_TRUE (settings().isDevFeaturesModeOn());
            }

            void writeSubPreset (const juce::File& file, const juce::String& name)
            {
                // Saves the state the node has at this moment, so callers set Morph first. The
                // folder is created on the way, because the tests also write to folders that do
                // not exist yet. A failed assertion ends this helper, not the test that called it.
                ASSERT_TRUE (file.getParentDirectory().createDirectory());
                ASSERT_TRUE (actions().writeSubPresetFile (actions().getStandardSubPreset (nodeID, name), file));
            }

            std::unique_ptr<QRVGlobalSettingsPopupMenu> makeMenu (const juce::String& version = {})
            {
                // An empty version keeps "View manual" in the menu, while "0.9.0" takes it out and
                // moves the ids after it down by one.
                auto menu = std::make_unique<QRVGlobalSettingsPopupMenu> (&mProcessor, group, nodeID, 0, version);
                // The replacements capture the fixture, so the menu must not outlive the test
                // body. With getDesktop pointing into the data home, resaved files stay out of the
                // desktop of whoever runs the tests.
                auto& outside = menu->getOutside();
                outside.openPage = [this] (const juce::URL& page) { mOpened.add ("page " + page.toString (false)); };
                outside.reveal = [this] (const juce::File& place) { mOpened.add ("reveal " + place.getFullPathName()); };
                outside.getDesktop = [this] { return mDesktop; };
                return menu;
            }

            void run (const QRVGlobalSettingsPopupMenu& menu, const juce::String& text)
            {
                // Calls the action as it hangs on the item, with no window and no message loop in
                // between, so its effects can be checked on the next line. The two assertions tell
                // a missing item from one that has no action, and both name the text looked for.
                const auto* item = find (menu, text);
                ASSERT_NE (item, nullptr) << text;
                ASSERT_TRUE (item->action != nullptr) << text;
                item->action();
            }

            juce::StringArray queuedHeadlines()
            {
                // Reads the queue without taking anything off it, so headlines of earlier steps in
                // the same test are still listed, oldest first.
                juce::StringArray headlines;
                for (const auto& issue : mProcessor.getActionableIssueManager()->getAllIssues())
                    headlines.add (issue->getMessageToUser());
                return headlines;
            }

            // The order of these members matters. The data home comes first, since the environment
            // step needs its root, and the processor is built after that step has run. Destruction
            // goes the other way: the recorder leaves before the processor it listens to, then
            // mEnvironment waits for the jobs and restores, and the data home goes last.
            QRVTemporaryDataHome mDataHome;
            EnvironmentSteps mEnvironment;
            TiravoAudioProcessor mProcessor;
            QRVMessageListener mRecorder { &mProcessor };
            juce::StringArray mMessages, mOpened;
            // Just a path at first: nothing here creates the folder, so the resaving code has to
            // make what it needs below it.
            const juce::File mDesktop { mDataHome.getDataHome().getChildFile ("Desktop") };
        };

        // Ids 6 to 12 and 13 to 23 hold for the menu that has "View manual" and nothing else in
        // front. Info is ticked from the start, while no window size is, as no scale factor has
        // been stored yet.
        const juce::String levels ("Log crash reports#6|---|Trace#7|Debug#8|Info#9[x]|Warning#10|Error#11|Focus#12");
        const juce::String sizes ("50%#13|60%#14|70%#15|80%#16|90%#17|100%#18|110%#19|125%#20|150%#21|175%#22|200%#23");

        // Ids run through the items in the order they are shown, going into sub-menus on the way.
        // Separators and the entries that open a sub-menu take none: "View manual" is 3 and the
        // next id, 4, belongs to "Get help" inside Support.
        TEST_F (SettingsMenu, ItemsAndIdsWithoutDeveloperMode)
        {
            const auto menu = makeMenu();
            menu->refreshTicks();
            EXPECT_EQ (describe (*menu),
                       "Initialize preset#1|Show user presets#2|---|View manual#3|Support[Get help#4|---|View logs#5|Log settings["
                       + levels + "]]|---|Window size[" + sizes + "]|Frame rate[Low#24|Medium#25|High#26[x]]|Enable OpenGL#27|---");
            // The profiling switch comes into being with its menu item, so building a menu without
            // developer mode must not have registered it.
            EXPECT_FALSE (settings().hasDevFeature ("PROCESSOR_PROFILING"));
        }

        // Without "View manual" each later id is one lower, so "Get help" is 3 instead of 4 and
        // "Enable OpenGL" 26 instead of 27. The developer tools follow the last separator as 27 to
        // 29.
        TEST_F (SettingsMenu, DeveloperModeAddsItsToolsAndAVersionZeroHasNoManual)
        {
            setDeveloperMode();
            const auto menu = makeMenu ("0.9.0");
            const auto text = describe (*menu);
            EXPECT_TRUE (text.startsWith ("Initialize preset#1|Show user presets#2|---|Support[Get help#3|")) << text;
            EXPECT_TRUE (text.endsWith ("Enable OpenGL#26|---|Dev | Processor profiling#27|Dev | Take screenshot#28|Dev | Resave all subpresets#29")) << text;

            // The switch exists now, off.
            EXPECT_TRUE (settings().hasDevFeature ("PROCESSOR_PROFILING"));
            EXPECT_FALSE (settings().getDevFeatureValue ("PROCESSOR_PROFILING"));

            // Running the item flips the switch from off to on, and the message carries the new
            // state, hence the 1 at the end of its recorded text.
            run (*menu, "Dev | Processor profiling");
            run (*menu, "Dev | Take screenshot");
            EXPECT_TRUE (settings().getDevFeatureValue ("PROCESSOR_PROFILING"));
            EXPECT_EQ (mMessages, juce::StringArray ({ "PROCESSOR_PROFILING_CHANGED 1", "TAKE_UI_SCREENSHOT" }));
            // The tick shown by the item is the one from the last refresh, so the new state of the
            // switch needs another one before it can be seen.
            menu->refreshTicks();
            EXPECT_TRUE (find (*menu, "Dev | Processor profiling")->isTicked);

            // Only well-formed feature names become switches.
            QRVGlobalSettingsPopupMenuBase base (&mProcessor);
            // The first two names are refused without using up an id, which is why the third
            // becomes 1. Its label is made from the name: the underscore turns into a space and
            // the letters after the first become small, so "SHOW_GRID" reads "Show grid".
            base.addDevFeatureItem ("lower_case", {});
            base.addDevFeatureItem ("TWO WORDS", {});
            base.addDevFeatureItem ("SHOW_GRID", {});
            EXPECT_EQ (describe (base), "Dev | Show grid#1");
        }

        // One menu is kept through the whole test while the settings change behind it, so a tick
        // that was worked out once at construction would be caught.
        TEST_F (SettingsMenu, TicksFollowTheSettingsAtEachShowing)
        {
            const auto menu = makeMenu();
            // Refreshes before looking and reports just three neighbouring sizes, as a comma list:
            // more than one ticked at a time would show up as "100%,110%".
            const auto tickedSizes = [&menu]
            {
                menu->refreshTicks();
                juce::StringArray ticked;
                for (const auto* size : { "100%", "110%", "125%" })
                    if (find (*menu, size)->isTicked)
                        ticked.add (size);
                return ticked.joinIntoString (",");
            };

            EXPECT_EQ (tickedSizes(), "");
            // A size is ticked when the stored factor is near it, not only when it is equal: 820 /
            // 746 is about 1.0992, less than 0.001 away from 1.10.
            settings().setSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 820.0 / 746.0);
            EXPECT_EQ (tickedSizes(), "110%");
            settings().setSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.0);
            EXPECT_EQ (tickedSizes(), "100%");
            // Being the nearest size is not enough either. At 1.19 the closest is 125%, and the
            // gap of 0.06 is already too wide for a tick.
            settings().setSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.19);
            EXPECT_EQ (tickedSizes(), "") << "0.06 from 125%, 0.09 from 110%";

            settings().setSetting (QRVGlobalInfoDefines::ENABLE_OPEN_GL, true);
            settings().setSetting (QRVGlobalInfoDefines::CRASH_LOG, true);
            settings().setSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, 1);
            // This goes to the logger and not to the settings, so the ticked level has to be the
            // one the logger really uses.
            mProcessor.getLogger()->setLogLevel (QRVLogLevel::Error);
            menu->refreshTicks();
            for (const auto* text : { "Enable OpenGL", "Log crash reports", "Medium", "Error" })
                EXPECT_TRUE (find (*menu, text)->isTicked) << text;
            for (const auto* text : { "High", "Info", "Initialize preset" })
                EXPECT_FALSE (find (*menu, text)->isTicked) << text;
            // The ids are "Log crash reports" 6, "Error" 11, "Medium" 25 and "Enable OpenGL" 27.
            // The factor is still 1.19, so no window size adds one, and the earlier ticks of
            // "Info" (9) and "High" (26) are gone.
            EXPECT_EQ (menu->getTickedIDs(), (std::vector<int> { 6, 11, 25, 27 }));
        }

        // Follows a choice in both directions: into the stored setting, and out as a message or a
        // change in the logger.
        TEST_F (SettingsMenu, SettingsItemsWriteTheSettingsAndTellTheEditor)
        {
            const auto menu = makeMenu();

            run (*menu, "110%");
            run (*menu, "110%");   // the same factor again: stored as it was, and announced again
            EXPECT_DOUBLE_EQ ((double) settings().getSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, {}), 1.1);
            // The frame rate is stored as its place in the sub-menu, 0 for "Low" and 1 for
            // "Medium". The recorder listens to no message about it, so the list checked below
            // says nothing on that point.
            run (*menu, "Low");
            EXPECT_EQ ((int) settings().getSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, {}), 0);
            run (*menu, "Enable OpenGL");
            EXPECT_TRUE ((bool) settings().getSetting (QRVGlobalInfoDefines::ENABLE_OPEN_GL, false));
            EXPECT_EQ (mMessages, juce::StringArray ({ "EDITOR_SCALE_FACTOR_CHANGED", "EDITOR_SCALE_FACTOR_CHANGED", "ENABLE_OPEN_GL_CHANGED" }));

            // Written to the settings file at once.
            const auto stored = juce::XmlDocument::parse (QRVFolderManager::getAppFolder().getChildFile ("global.settings"));
            // Parsed from the file itself and not asked of the settings object, whose answer could
            // come from memory. Attributes are text, so the switch that is on reads "1".
            ASSERT_NE (stored, nullptr);
            EXPECT_EQ (stored->getStringAttribute ("ENABLE_OPEN_GL"), "1");
            // An attribute that is absent reads as empty text, so "0" also proves that the frame
            // rate was written at all.
            EXPECT_EQ (stored->getStringAttribute ("FRAME_RATE_INDEX"), "0");

            run (*menu, "Warning");
            EXPECT_EQ (mProcessor.getLogger()->getLogLevel(), QRVLogLevel::Warn);
            // The setting holds the level's place in the sub-menu, counted from zero: Trace 0,
            // Debug 1, Info 2, Warning 3. The logger has to have taken the new level in the same
            // step.
            EXPECT_EQ ((int) settings().getSetting (QRVGlobalInfoDefines::LOG_LEVEL, {}), 3);
            run (*menu, "Focus");
            EXPECT_EQ (mProcessor.getLogger()->getLogLevel(), QRVLogLevel::Focus);
            // Brings the level back to the one that was ticked when the test began.
            run (*menu, "Info");

            // Whether a handler is there already depends on what happened earlier, so turning the
            // item off is compared with the state found here and not with a fixed false.
            const bool handlerBefore = mProcessor.getLogger()->isCrashHandlerInstalled();
            run (*menu, "Log crash reports");
            // The fallback passed to getSetting() is the opposite of what is expected, false here
            // and true after the second run. A setting that was never stored would fail either
            // check.
            EXPECT_TRUE ((bool) settings().getSetting (QRVGlobalInfoDefines::CRASH_LOG, false));
            EXPECT_TRUE (mProcessor.getLogger()->isCrashHandlerInstalled());
            run (*menu, "Log crash reports");
            EXPECT_FALSE ((bool) settings().getSetting (QRVGlobalInfoDefines::CRASH_LOG, true));
            EXPECT_EQ (mProcessor.getLogger()->isCrashHandlerInstalled(), handlerBefore);

            run (*menu, "View manual");
            run (*menu, "Get help");
            run (*menu, "View logs");
            run (*menu, "Show user presets");
            // Pages and places share one list, so the order of the four choices is checked too.
            // "View logs" hands over the log file itself, while "Show user presets" hands over a
            // folder.
            EXPECT_EQ (mOpened.joinIntoString ("\n"), "page https://www.varnel-audio.com/tiravo-manual\npage https://www.varnel-audio.com/support\nreveal "
                                                         + QRVLogger::getLogFile().getFullPathName() + "\nreveal "
                                                         + QRVFolderManager::getUserSubPresetsFolder (group).getFullPathName());
        }

        /** A data home whose name holds shell syntax, and PATH naming only a folder with a stand-in
            xdg-open that writes its arguments, one a line, to "received": both set before the
            instance exists, since its pool threads read the environment. */
        class SettingsMenuInAHostileHome : public SettingsMenu
        {
        protected:
            // The shared text is made here, before the base exists, because a member of this class
            // would be built too late for the first step and be gone before the second.
            SettingsMenuInAHostileHome() : SettingsMenuInAHostileHome (std::make_shared<std::string>()) {}

            // Static, since it is called while the base is still being built and there is no
            // object of this class yet. If a shell expanded the name, the command in $( ) or the
            // one in backticks would create an empty marker file, and the quotes, the backslash
            // and $HOME would come out changed or split the argument.
            static juce::File hostileIn (const juce::File& root) { return root.getChildFile ("a $(: >marker1) `: >marker2` 'q' \"d\" \\b $HOME"); }
            juce::File hostile() const { return hostileIn (mDataHome.getRoot()); }
            juce::File bin() const { return mDataHome.getRoot().getChildFile ("bin"); }
            juce::File received() const { return mDataHome.getRoot().getChildFile ("received"); }

        private:
            // The steps run while the base is built or destroyed, before and after this class
            // lives: what they share lives in their captures.
            explicit SettingsMenuInAHostileHome (std::shared_ptr<std::string> oldPath)
                : SettingsMenu ([oldPath] (const juce::File& root) { _enter (root, *oldPath); }, [oldPath] { setenv ("PATH", oldPath->c_str(), 1); })
            {
            }

            // Runs as the first step, with the data home set and no instance yet. What it saves in
            // oldPath is read by the second step, after the instance has gone.
            static void _enter (const juce::File& root, std::string& oldPath)
            {
                // Run through a shell, the data home's name would write "marker" files.
                const auto hostile = hostileIn (root);
                hostile.createDirectory();
                setenv ("XDG_DATA_HOME", hostile.getFullPathName().toRawUTF8(), 1);

                const auto bin = root.getChildFile ("bin");
                const auto launcher = bin.getChildFile ("xdg-open");
                bin.createDirectory();
                // "$@" in quotes keeps each argument whole and printf repeats its format per
                // argument, so a path broken at its spaces would give several lines instead of
                // one. The line end is set to "\n" because the default "\r\n" would make the
                // carriage return part of the interpreter's name. The script needs nothing from
                // PATH beyond the absolute /bin/sh and the shell's own printf.
                launcher.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + root.getChildFile ("received").getFullPathName() + "'\n", false,
                                          false, "\n");
                // A file written as text is not executable, and without this permission the
                // launcher could not be started by name.
                launcher.setExecutePermission (true);
                // Copied into a string before PATH is replaced, as the pointer from getenv() need
                // not stay valid after a setenv() on the same variable.
                oldPath = std::getenv ("PATH");
                setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
            }
        };

        // Uses the real way to reveal a place, through xdg-open, and reads back exactly what that
        // program was given.
        TEST_F (SettingsMenuInAHostileHome, ViewLogsAndShowUserPresetsHandTheFolderOverAsOneArgumentWithoutAShell)
        {
            ASSERT_TRUE (bin().getChildFile ("xdg-open").existsAsFile());
            ASSERT_TRUE (QRVLogger::getLogFile().create());
            ASSERT_TRUE (QRVFolderManager::getUserSubPresetsFolder (group).createDirectory());
            // Shows that the odd folder name is really part of the paths in use. Without it the
            // test could pass on ordinary paths and prove nothing about quoting.
            ASSERT_TRUE (QRVLogger::getLogFile().isAChildOf (hostile()));

            // Built directly and not with makeMenu(), which would put recorders in place of the
            // launching code under test.
            const auto menu = std::make_unique<QRVGlobalSettingsPopupMenu> (&mProcessor, group, nodeID, 0);
            // For "View logs" the folder around the log file is expected, although the menu hands
            // over the file: xdg-open would open the file itself instead of showing where it is.
            const struct { const char* item; juce::File folder; } cases[] {
                { "View logs", QRVLogger::getLogFile().getParentDirectory() },
                { "Show user presets", QRVFolderManager::getUserSubPresetsFolder (group) },
            };
            for (const auto& [item, folder] : cases)
            {
                // Removed before each case, so the answer of the previous one cannot pass for this
                // one. The file is read as soon as the action returns, which relies on the
                // launcher having finished by then.
                received().deleteFile();
                run (*menu, item);
                EXPECT_EQ (received().loadFileAsString(), folder.getFullPathName() + "\n") << item;
            }

            // The markers are relative names, so a shell would have put them into whatever folder
            // it was started in. These are the candidates: the odd home, the working folder, the
            // data home's root and the launcher's folder.
            for (const auto& marker : { "marker1", "marker2" })
                for (const auto& folder : { hostile(), juce::File::getCurrentWorkingDirectory(), mDataHome.getRoot(), bin() })
                    EXPECT_FALSE (folder.getChildFile (marker).exists()) << folder.getFullPathName();
        }

        // Goes through the states the default file can be in: missing, good, unreadable in three
        // ways, and replaced by a folder. Morph is moved before each load that is checked by its
        // value, so either result, loaded or untouched, can be told from it.
        TEST_F (SettingsMenu, InitializePresetLoadsTheDefaultOrExplainsWhyNot)
        {
            const auto menu = makeMenu();
            const auto file = QRVFolderManager::getUserSubPresetsFolder (group).getChildFile ("DEFAULT.xml");

            // The first run made one; once the user deletes it, it is missing: a notification,
            // and the node as it was.
            ASSERT_TRUE (file.existsAsFile());
            // The deletion is asserted because a file left in place would load and turn this case
            // into the next one.
            ASSERT_TRUE (file.deleteFile());
            morph().setValueNotifyingHost (0.1f);
            run (*menu, "Initialize preset");
            EXPECT_EQ (queuedHeadlines(), juce::StringArray ("Default Preset Not Found"));
            const auto notice = mProcessor.getActionableIssueManager()->getActiveIssue();
            EXPECT_EQ (notice->getSubMessageToUser(), "Missing \"DEFAULT\" preset in the User folder.");
            EXPECT_EQ (notice->getPromptToUser(), "Please save a \"DEFAULT\" preset and try again.");
            EXPECT_FLOAT_EQ (morph().getValue(), 0.1f);
            // No message that a load has finished, since nothing was loaded.
            EXPECT_TRUE (mMessages.isEmpty());

            // Saved with Morph at 0.7: initializing brings it back and tells the preset bar.
            morph().setValueNotifyingHost (0.7f);
            ASSERT_TRUE (actions().writeSubPresetFile (actions().getStandardSubPreset (nodeID, "DEFAULT"), file));
            // Moved away from the saved 0.7 first, so that finding 0.7 afterwards can only come
            // from the file.
            morph().setValueNotifyingHost (0.1f);
            run (*menu, "Initialize preset");
            EXPECT_NEAR (morph().getValue(), 0.7f, 1e-6f);
            EXPECT_EQ (mMessages, juce::StringArray ("SUB_PRESET_LOAD_FINISHED Tiravo"));

            // Unreadable: a notification of its own, and nothing applied.
            for (const auto* broken : { "<QRVTiravoNode><Node_Properties", "not xml at all", "<Other/>" })
            {
                // The three texts fail at different points: XML cut off in the middle of a tag,
                // text that is no XML, and well-formed XML with a root that is not a sub-preset.
                file.replaceWithText (broken);
                morph().setValueNotifyingHost (0.2f);
                // The successful load above left its message in the list, which has to be empty
                // for the check that follows.
                mMessages.clear();
                run (*menu, "Initialize preset");
                EXPECT_FLOAT_EQ (morph().getValue(), 0.2f) << broken;
                EXPECT_TRUE (mMessages.isEmpty()) << broken;
            }
            // Three failed loads give a single "Default Preset Not Readable": a notice that is
            // already queued is not added again. The first headline is still there because nothing
            // took it off the queue.
            EXPECT_EQ (queuedHeadlines().joinIntoString (","), "Default Preset Not Found,Default Preset Not Readable");

            // A folder of that name counts as missing.
            file.deleteFile();
            // The path now exists but is no file, so a check for mere existence would go on and
            // try to load it.
            file.createDirectory();
            mMessages.clear();
            run (*menu, "Initialize preset");
            EXPECT_TRUE (mMessages.isEmpty());
        }

        // Follows one resave from the question to the files, then loads the results to see that
        // none holds the state of another. Resaving takes each sub-preset through the node itself,
        // which is why the node's own value and name have to be put back afterwards.
        TEST_F (SettingsMenu, ResavingAsksFirstAndGivesTheNodeBackItsState)
        {
            setDeveloperMode();
            const auto menu = makeMenu();

            // Two factory sub-presets (Morph 0.3 and 0.6) and a user one that is left alone.
            const auto groupFolder = QRVFolderManager::getSubPresetsFolder (group);
            for (const auto& [folder, name, value] : { std::tuple<const char*, const char*, float> { "Factory", "Bright", 0.3f },
                                                       { "Factory", "Dark", 0.6f }, { "User", "Mine", 0.9f } })
            {
                // Has to precede the write, which saves the node as it is at that moment. The
                // result is Factory/Bright.xml at 0.3, Factory/Dark.xml at 0.6 and User/Mine.xml
                // at 0.9 below the group's folder.
                morph().setValueNotifyingHost (value);
                writeSubPreset (groupFolder.getChildFile (folder).getChildFile (juce::String (name) + ".xml"), name);
            }
            // A value that is in none of the three files, together with a name of its own, so
            // state left over from any of them would be noticed.
            morph().setValueNotifyingHost (0.45f);
            actions().setSubPresetName (nodeID, "Current");

            // This merely queues the question. The files are written by the action of the "Yes"
            // button further down.
            run (*menu, "Dev | Resave all subpresets");
            const auto question = mProcessor.getActionableIssueManager()->getActiveIssue();
            ASSERT_NE (question, nullptr);
            EXPECT_EQ (question->getMessageToUser(), "Resave all subpresets");
            EXPECT_EQ (question->getSubMessageToUser(), "This will resave all non-User subpresets to the desktop.");
            EXPECT_EQ (question->getPromptToUser(), "Are you sure you wish to continue?");
            EXPECT_TRUE (question->isUnskippable());
            const auto buttons = question->getButtonDescriptions();
            // Asserted, not just expected, because the two entries are indexed right after it.
            ASSERT_EQ (buttons.size(), 2u);
            EXPECT_EQ (buttons[0].label, "Yes");
            EXPECT_EQ (buttons[1].label, "No");

            EXPECT_TRUE (buttons[0].action());

            const auto out = mDesktop.getChildFile ("Resaved SubPresets - Tiravo");
            // The whole list is compared: the output folder is revealed once for the run, not once
            // per file.
            EXPECT_EQ (mOpened, juce::StringArray ("reveal " + out.getFullPathName()));
            EXPECT_FALSE (out.getChildFile ("User").exists());
            // The node has its own state back.
            EXPECT_NEAR (morph().getValue(), 0.45f, 1e-6f);
            EXPECT_EQ (actions().getSubPresetName (nodeID), "Current");

            // Each file holds its own sub-preset: loaded back, it gives its Morph.
            const auto load = actions().getStandardSubPresetLoadFunction (nodeID);
            // The user sub-preset is missing here on purpose, as its folder must not have been
            // written at all.
            for (const auto& [name, value] : { std::pair<const char*, float> { "Bright", 0.3f }, { "Dark", 0.6f } })
            {
                const auto file = out.getChildFile ("Factory").getChildFile (juce::String (name) + ".xml");
                const auto xml = juce::XmlDocument::parse (file);
                ASSERT_NE (xml, nullptr) << name;
                const auto* meta = xml->getChildByName ("Meta");
                ASSERT_NE (meta, nullptr) << name;
                EXPECT_EQ (meta->getStringAttribute ("PRODUCT_ID"), "tiravo");
                EXPECT_EQ (meta->getStringAttribute ("VERSION"), "1.4.0");
                // Looked for in the raw text, since an XML parser normalizes line ends and the
                // parsed document could not show them.
                EXPECT_TRUE (file.loadFileAsString().contains ("\r\n")) << "line ends";

                auto document = juce::ValueTree::fromXml (*xml);
                // Set to a value that neither file holds, so a load that reports success without
                // applying anything would fail the check on Morph.
                morph().setValueNotifyingHost (0.0f);
                ASSERT_TRUE (load (document)) << name;
                EXPECT_NEAR (morph().getValue(), value, 1e-6f) << name;
            }

        }

        // A sub-preset that does not load leaves the node as the previous file left it: resaved
        // under its own name, it would be a copy of that other sub-preset. It is left out (and
        // said so); the others are resaved as they are.
        TEST_F (SettingsMenu, ResavingLeavesOutASubPresetThatDoesNotLoad)
        {
            // Developer mode comes first, or the menu would be built without the resave item.
            setDeveloperMode();
            const auto menu = makeMenu();
            const auto factory = QRVFolderManager::getSubPresetsFolder (group).getChildFile ("Factory");

            morph().setValueNotifyingHost (0.3f);
            writeSubPreset (factory.getChildFile ("Bright.xml"), "Bright");
            ASSERT_TRUE (factory.getChildFile ("Broken.xml").replaceWithText ("<Tiravo><Meta PRODUCT_ID=\"tiravo\"/><Node_Prop"));
            // Unlike the cut-off file before it, this one is well-formed and has the right
            // product, but holds no node data. Parsing alone would not turn it away; the load has
            // to report the failure.
            ASSERT_TRUE (factory.getChildFile ("Clipped.xml").replaceWithText ("<Tiravo><Meta PRODUCT_ID=\"tiravo\"/></Tiravo>"));
            morph().setValueNotifyingHost (0.6f);
            writeSubPreset (factory.getChildFile ("Dark.xml"), "Dark");
            morph().setValueNotifyingHost (0.45f);

            // Created before the action, as the lines it is asked about are written while the
            // resave runs.
            const QRVTestLogCapture log;
            run (*menu, "Dev | Resave all subpresets");
            const auto question = mProcessor.getActionableIssueManager()->getActiveIssue();
            ASSERT_NE (question, nullptr);
            EXPECT_TRUE (question->getButtonDescriptions().at (0).action());

            const auto out = mDesktop.getChildFile ("Resaved SubPresets - Tiravo").getChildFile ("Factory");
            for (const auto* name : { "Broken", "Clipped" })
            {
                EXPECT_FALSE (out.getChildFile (juce::String (name) + ".xml").exists()) << name;
                // Exactly one line per file left out, with its full path: none would hide the gap
                // in the output, and two would mean that the file was tried or reported twice.
                EXPECT_EQ (log.countLinesContaining ("not resaved: " + factory.getChildFile (juce::String (name) + ".xml").getFullPathName()), 1)
                    << name;
            }

            const auto load = actions().getStandardSubPresetLoadFunction (nodeID);
            for (const auto& [name, value] : { std::pair<const char*, float> { "Bright", 0.3f }, { "Dark", 0.6f } })
            {
                const auto xml = juce::XmlDocument::parse (out.getChildFile (juce::String (name) + ".xml"));
                ASSERT_NE (xml, nullptr) << name;
                auto document = juce::ValueTree::fromXml (*xml);
                // Reset before each load, otherwise the 0.3 of "Bright" could still stand when
                // "Dark" is checked and blur which file gave what.
                morph().setValueNotifyingHost (0.0f);
                ASSERT_TRUE (load (document)) << name;
                EXPECT_NEAR (morph().getValue(), value, 1e-6f) << name;
            }
        }

        // Resaves twice into the same place, the second time with too little room, and compares
        // the files byte for byte in text with those of the first run.
        TEST_F (SettingsMenu, ResavingThatTheDiskCutsShortKeepsTheEarlierCopiesAndSaysSo)
        {
            setDeveloperMode();
            const auto menu = makeMenu();
            const auto factory = QRVFolderManager::getSubPresetsFolder (group).getChildFile ("Factory");
            morph().setValueNotifyingHost (0.3f);
            writeSubPreset (factory.getChildFile ("Bright.xml"), "Bright");
            morph().setValueNotifyingHost (0.6f);
            writeSubPreset (factory.getChildFile ("Dark.xml"), "Dark");
            morph().setValueNotifyingHost (0.45f);

            // Asks, answers "Yes" and takes the question off the queue. Left there, it would still
            // be the active issue at the second call and would be counted among the issues at the
            // end.
            const auto resave = [&]
            {
                run (*menu, "Dev | Resave all subpresets");
                const auto question = mProcessor.getActionableIssueManager()->getActiveIssue();
                ASSERT_NE (question, nullptr);
                EXPECT_TRUE (question->getButtonDescriptions().at (0).action());
                mProcessor.getActionableIssueManager()->popActionableIssue (question);
            };

            // Copies of an earlier resave, then a resave on a disk that takes half of a copy.
            const auto out = mDesktop.getChildFile ("Resaved SubPresets - Tiravo");
            resave();
            EXPECT_EQ (queuedHeadlines().joinIntoString ("|"), "");
            juce::StringArray earlier;
            for (const auto* name : { "Bright.xml", "Dark.xml" })
                earlier.add (out.getChildFile ("Factory").getChildFile (name).loadFileAsString());
            // Makes sure the first run gave two real and different files; comparing empty texts
            // later would pass without showing anything.
            ASSERT_TRUE (earlier[0].contains ("Bright") && earlier[1].contains ("Dark"));

            {
                // Half of the first copy's size: with a file of 1000 bytes, writing would fail
                // after 500. The limit ends with the braces, so reading and reporting afterwards
                // run under normal conditions.
                const QRVScopedFileSizeLimit fullDisk (earlier[0].getNumBytesAsUTF8() / 2);
                resave();
            }

            EXPECT_EQ (out.getChildFile ("Factory").getChildFile ("Bright.xml").loadFileAsString(), earlier[0]);
            EXPECT_EQ (out.getChildFile ("Factory").getChildFile ("Dark.xml").loadFileAsString(), earlier[1]);
            // The first count leaves hidden files out and the second includes them. Both being 2
            // means that no half-written temporary file stayed behind, whether hidden or not.
            EXPECT_EQ (out.getChildFile ("Factory").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles), 2);
            EXPECT_EQ (out.getChildFile ("Factory").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "nothing hidden left beside them";
            // The node gets its state back even when writing fails.
            EXPECT_NEAR (morph().getValue(), 0.45f, 1e-6f);

            const auto issues = mProcessor.getActionableIssueManager()->getAllIssues();
            // Two files failed, yet there is one issue that gives the number. One per file would
            // fill the queue on a full disk.
            ASSERT_EQ (issues.size(), 1u) << queuedHeadlines().joinIntoString ("|");
            EXPECT_EQ (issues[0]->getMessageToUser(), "Resave Incomplete");
            EXPECT_EQ (issues[0]->getSubMessageToUser(), "2 sub-presets could not be written to:\n" + out.getFullPathName());
        }

        // In JUCE a path that starts with "~" is resolved against the home folder, so a careless
        // join would drop the output folder and write somewhere else.
        TEST_F (SettingsMenu, ResavedFilesKeepTheirFolderAndNameWhateverTheyStartWith)
        {
            // Paths made by hand: a name starting with "~" is a home folder to getChildFile.
            const auto inFolder = [] (const juce::File& folder, const juce::String& name)
            {
                return juce::File (folder.getFullPathName() + "/" + name);
            };

            setDeveloperMode();
            const auto menu = makeMenu();
            const auto groupFolder = QRVFolderManager::getSubPresetsFolder (group);
            // Covers the tilde in the folder's name, in the file's name and in both. The last
            // gives "~/~.xml" below the group's folder.
            const struct { const char* folder; const char* name; } presets[] { { "~", "Bright" }, { "Factory", "~Dark" }, { "~", "~" } };
            for (const auto& preset : presets)
                writeSubPreset (inFolder (inFolder (groupFolder, preset.folder), juce::String (preset.name) + ".xml"), preset.name);

            const auto home = mDataHome.getRoot();
            // Taken after the sub-presets were written and before the resave, so a difference can
            // only come from the resave. It lists the direct children, which is where a misplaced
            // file or folder would appear.
            const auto homeBefore = home.findChildFiles (juce::File::findFilesAndDirectories, false);

            run (*menu, "Dev | Resave all subpresets");
            const auto question = mProcessor.getActionableIssueManager()->getActiveIssue();
            ASSERT_NE (question, nullptr);
            EXPECT_TRUE (question->getButtonDescriptions().at (0).action());

            const auto out = mDesktop.getChildFile ("Resaved SubPresets - Tiravo");
            for (const auto& preset : presets)
            {
                const auto file = inFolder (inFolder (out, preset.folder), juce::String (preset.name) + ".xml");
                const auto xml = juce::XmlDocument::parse (file);
                ASSERT_NE (xml, nullptr) << file.getFullPathName();
                // The name inside the file is compared as well, so a file in the right place with
                // the content of another preset would not pass.
                EXPECT_EQ (juce::ValueTree::fromXml (*xml).getChildWithName ("Node_Properties")["SubPresetName"].toString(), preset.name);
            }

            // Nothing went to the home folder, nor to a path relative to the working folder.
            EXPECT_EQ (home.findChildFiles (juce::File::findFilesAndDirectories, false), homeBefore);
            for (const auto* name : { "./~Dark.xml", "./~.xml" })
                EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile (name).exists()) << name;
        }

        // Shows the menu through the real window system and chooses with key presses, which covers
        // placement, painting and the delayed running of the action.
        TEST_F (SettingsMenu, ShownInAWindowAndChosenFromWithTheKeyboard)
        {
            namespace Colors = QRVInterfaceDefines::Colors;
            // The house look, as the editor makes it the default for every window it opens.
            juce::SharedResourcePointer<QRVLookAndFeel> look;
            juce::LookAndFeel::setDefaultLookAndFeel (&look.get());
            // Passing null returns to JUCE's own default look. The guard is declared after the
            // shared look and so runs before that is released, leaving no default that points to a
            // destroyed object.
            const juce::ScopeGuard restoreLook { [] { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); } };

            const auto menu = makeMenu();
            settings().setSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 1.0);

            GearScene gearScene;
            auto& gear = gearScene.gear;
            auto& scene = gearScene.scene;
            QRVTestWindow window (scene);
            scene.setWantsKeyboardFocus (true);
            scene.grabKeyboardFocus();
            // Far from the scene and the menu. A pointer over an item would highlight it, and the
            // key presses below would then start from there.
            juce::Desktop::setMousePosition ({ 1270, 1010 });

            menu->showAttachedTo (&gear);
            // Showing the menu does not block, so the loop has to run until its window has become
            // modal. The wait is limited, and running out of it fails the test instead of hanging
            // it.
            ASSERT_TRUE (qrvRunMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 2000));
            // The message loop runs again before this is used, and the menu could close meanwhile.
            // The safe pointer then turns null, which the assertion below reports.
            const juce::Component::SafePointer<juce::Component> menuWindow (juce::Component::getCurrentlyModalComponent());
            // Gives the window time to be painted on screen before its pixels are read.
            qrvRunMessageLoopFor (100);
            ASSERT_NE (menuWindow.getComponent(), nullptr);

            // Below the gear button, and with the items one under another.
            EXPECT_GE (menuWindow->getScreenY(), gear.getScreenBounds().getBottom() - 2);
            // The top level has seven entries besides the separators, taken here at 16 pixels at
            // least, so the window must be higher than 112.
            EXPECT_GT (menuWindow->getHeight(), 7 * 16);
            // The menu as the X server shows it, not a snapshot of the component: where the
            // desktop cannot show see-through windows its plate covers every pixel, the corners
            // too (no white or stale squares there), framed by the outline's grey.
            const auto picture = qrvReadWindowPixels (menuWindow->getWindowHandle());
            ASSERT_TRUE (picture.isValid());
            EXPECT_EQ (picture.getBounds(), menuWindow->getLocalBounds());
            QRVScreenshots::save (picture, "SettingsMenu");
            // With see-through windows the corners show whatever lies behind them, so there are no
            // fixed colours to compare.
            if (! QRVLookAndFeel::popupsCanBeSeeThrough())
            {
                const int w = picture.getWidth(), h = picture.getHeight();
                for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (w - 1, 0), juce::Point<int> (0, h - 1), juce::Point<int> (w - 1, h - 1) })
                    for (int dy = -3; dy <= 3; ++dy)
                        for (int dx = -3; dx <= 3; ++dx)
                        {
                            const auto p = corner + juce::Point<int> (dx, dy);
                            // Of the 7 by 7 square around a corner pixel just 4 by 4 lie inside
                            // the picture; the rest is skipped.
                            if (! picture.getBounds().contains (p))
                                continue;
                            const auto pixel = picture.getPixelAt (p.x, p.y);
                            // The outermost pixels belong to the outline and those inside to the
                            // plate, and the two have different gradients.
                            const auto edge = p.x == 0 || p.y == 0 || p.x == w - 1 || p.y == h - 1;
                            // The outline's gradient runs MONO_400 to MONO_600, the plate's MONO_500 to MONO_700.
                            const auto expected = (edge ? Colors::MONO_400 : Colors::MONO_500)
                                                      .interpolatedWith (edge ? Colors::MONO_600 : Colors::MONO_700, (float) p.y / (float) (h - 1));
                            // Both gradients run from top to bottom by y / (h - 1), so the top row
                            // is compared with MONO_400 itself and the bottom row with MONO_600.
                            // The margin of 12 per channel allows for rounding and smoothing.
                            EXPECT_LE (QRVViewTestSupport::channelDistance (pixel, expected), 12) << p.toString();
                        }
            }

            // With the pointer away from the menu no item is highlighted: the first step down
            // highlights "Initialize preset", the second "Show user presets".
            menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            // Two waits, as two things happen one after the other: the menu closes first, and the
            // chosen action runs from the message loop later. Checking right after the first could
            // find the list still empty.
            qrvRunMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000);
            qrvRunMessageLoopUntil ([this] { return ! mOpened.isEmpty(); }, 2000);

            EXPECT_EQ (mOpened, juce::StringArray ("reveal " + QRVFolderManager::getUserSubPresetsFolder (group).getFullPathName()));
        }

        // Does without the fixture, because the instance has to be destroyed in the middle of the
        // test and not at its end.
        TEST (SettingsMenuOfAGoneInstance, AChoiceThatArrivesAfterTheInstanceHasGoneDoesNothing)
        {
            // The menu runs a chosen item's action from the message loop, after the menu has
            // closed. The instance may go in between (a host thread takes the message thread
            // between two messages to destroy it): the action then finds nothing to act on and
            // does nothing. "Initialize preset" (one step down) reaches the instance's presets
            // and issues, "Show user presets" (two steps) only what is outside the plug-in.
            QRVTemporaryDataHome dataHome;
            QRVTestWindow::prepareWindowSystem();
            for (const int steps : { 1, 2 })
            {
                // Declared before the menu, whose recorders hold a reference to it, so the list
                // outlives them and can still be read after both the menu and the instance have
                // gone.
                juce::StringArray opened;
                auto processor = std::make_unique<TiravoAudioProcessor>();
                auto menu = std::make_unique<QRVGlobalSettingsPopupMenu> (processor.get(), group, nodeID);
                menu->getOutside().reveal = [&opened] (const juce::File& place) { opened.add ("reveal " + place.getFullPathName()); };
                menu->getOutside().openPage = [&opened] (const juce::URL& page) { opened.add ("page " + page.toString (false)); };

                GearScene gearScene;
                auto& gear = gearScene.gear;
                QRVTestWindow window (gearScene.scene);
                juce::Desktop::setMousePosition ({ 1270, 1010 });

                menu->showAttachedTo (&gear);
                ASSERT_TRUE (qrvRunMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, 2000));
                // A plain pointer is enough here: the message loop does not run between this line
                // and the last key press.
                auto* menuWindow = juce::Component::getCurrentlyModalComponent();
                for (int step = 0; step < steps; ++step)
                    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
                // The choice is made, but its action has yet to arrive through the message loop.
                menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

                // Both go without the loop running in between, so the pending action arrives when
                // neither the menu nor the processor exists. The menu goes first because it was
                // built on the processor.
                menu.reset();
                processor.reset();
                EXPECT_TRUE (qrvRunMessageLoopUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000));
                // The window being gone does not mean that the action has had its turn, so the
                // loop runs a little longer before the list is judged.
                qrvRunMessageLoopFor (50);
                // For two steps an entry would mean that the action ran after all. "Initialize
                // preset" opens nothing in any case, so with one step the point is that the late
                // action gets through without touching the destroyed instance.
                EXPECT_TRUE (opened.isEmpty()) << steps << ": " << opened.joinIntoString (", ");
            }
        }
    }
}
