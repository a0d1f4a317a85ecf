#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "ui/shell/TiravoAudioProcessorEditor.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The editor on screens of other sizes: each case starts an X server of that size (Xvfb) and runs
// itself again in a child process on it, which opens the editor with the instance playing and
// writes what it measured; the parent asserts on that. First use snaps 1.0 to the screen, a stored
// 2.0 shrinks to the largest factor that fits, and on a large screen every defined scale opens at
// its size (pictured in the build folder).

namespace TiravoAudioProcessorEditorScreenTest
{
    namespace
    {
        /** Set in the child: the file its measurements go to. */
        const char* const resultsVariable = "TIRAVO_EDITOR_SCREEN_RESULTS";

        struct Screen
        {
            int width, height;
            /** Stored on first use, and the window then. */
            double firstUseFactor;
            int firstWidth, firstHeight;
            /** A stored 2.0 opens at this factor and size. */
            double fromTwoFactor;
            int fromTwoWidth, fromTwoHeight;
        };

        void PrintTo (const Screen& screen, std::ostream* out)
        {
            *out << screen.width << "x" << screen.height;
        }

        //==============================================================================
        /** An X server of its own size, on a display number it picks itself; stopped with the
            object. */
        class OwnXServer
        {
        public:
            OwnXServer (int width, int height)
            {
                int pipeEnds[2];
                if (pipe (pipeEnds) != 0)
                    return;

                const auto fd = std::to_string (pipeEnds[1]);
                const auto geometry = std::to_string (width) + "x" + std::to_string (height) + "x24";
                const char* arguments[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", geometry.c_str(),
                                            "-nolisten", "tcp", nullptr };

                posix_spawn_file_actions_t actions;
                posix_spawn_file_actions_init (&actions);
                posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
                const auto spawned = posix_spawnp (&mPid, "Xvfb", &actions, nullptr, const_cast<char**> (arguments), environ);
                posix_spawn_file_actions_destroy (&actions);
                close (pipeEnds[1]);

                if (spawned != 0)
                    mPid = -1;
                else
                    mDisplay = _readDisplayNumber (pipeEnds[0]);

                close (pipeEnds[0]);
            }

            ~OwnXServer()
            {
                if (mPid > 0)
                {
                    kill (mPid, SIGTERM);
                    waitpid (mPid, nullptr, 0);
                }
            }

            /** ":N", or empty when the server did not start. */
            std::string getDisplay() const { return mDisplay < 0 ? std::string() : ":" + std::to_string (mDisplay); }

        private:
            /** Xvfb writes its display number once it accepts clients. */
            static int _readDisplayNumber (int fd)
            {
                std::string text;
                pollfd readable { fd, POLLIN, 0 };
                while (poll (&readable, 1, 10000) > 0)
                {
                    char c = 0;
                    if (read (fd, &c, 1) != 1 || c == '\n')
                        break;
                    text += c;
                }
                return text.empty() ? -1 : std::stoi (text);
            }

            pid_t mPid = -1;
            int mDisplay = -1;
        };

        /** This test executable again, running only `testName`, on `display`, writing its
            measurements to `results` and its output to `log`. Returns its exit status. */
        int runSelfOnDisplay (const std::string& testName, const std::string& display, const juce::File& results, const juce::File& log)
        {
            std::vector<std::string> variables;
            for (auto** entry = environ; *entry != nullptr; ++entry)
            {
                const std::string variable (*entry);
                if (variable.rfind ("DISPLAY=", 0) != 0 && variable.rfind (resultsVariable, 0) != 0)
                    variables.push_back (variable);
            }
            variables.push_back ("DISPLAY=" + display);
            variables.push_back (std::string (resultsVariable) + "=" + results.getFullPathName().toStdString());

            std::vector<char*> environment;
            for (auto& variable : variables)
                environment.push_back (variable.data());
            environment.push_back (nullptr);

            const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
            const auto filter = "--gtest_filter=" + testName;
            const char* arguments[] = { self.c_str(), filter.c_str(), nullptr };

            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init (&actions);
            const auto logPath = log.getFullPathName().toStdString();
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

            pid_t child = -1;
            const auto spawned = posix_spawn (&child, self.c_str(), &actions, nullptr, const_cast<char**> (arguments), environment.data());
            posix_spawn_file_actions_destroy (&actions);
            if (spawned != 0)
                return -1;

            int status = 0;
            waitpid (child, &status, 0);
            return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        }

        std::string currentTestName()
        {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            return std::string (info->test_suite_name()) + "." + info->name();
        }

        //==============================================================================
        /** The child's side: a whole instance playing, editors opened on this screen. */
        class ChildRun
        {
        public:
            ChildRun()
            {
                QRVTestWindow::prepareWindowSystem();
                mProcessor.prepareToPlay (48000.0, 64);
                mAudio = std::make_unique<QRVTestAudioThread> (mProcessor);
            }

            ~ChildRun() { mAudio.reset(); }

            /** Opens an editor in a window and records its size and the stored factor under `name`. */
            void openAndRecord (const juce::String& name, const juce::String& pictureName = {})
            {
                TiravoAudioProcessorEditor editor (mProcessor);
                QRVTestWindow window (editor);
                qrvRunMessageLoopFor (100);
                mResults.set (name + ".width", juce::String (editor.getWidth()));
                mResults.set (name + ".height", juce::String (editor.getHeight()));
                mResults.set (name + ".stored", juce::String (storedFactor(), 6));
                mResults.set (name + ".viewWidth", juce::String (editor.getMainView().getBoundsInParent().getWidth()));

                if (pictureName.isNotEmpty())
                    mResults.set (name + ".picture", QRVScreenshots::save (window.snapshot(), pictureName).getFullPathName());
            }

            void store (const juce::var& factor) { settings().setSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, factor); }
            /** As on a machine that never opened the editor: the file holds no factor either. */
            void forget()
            {
                settings().getGlobalValueTree().removeProperty (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, nullptr);
                settings().saveToDisk();
            }
            double storedFactor() { return (double) settings().getSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 0.0); }

            void recordScreen()
            {
                const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
                mResults.set ("screen", display == nullptr ? juce::String ("none")
                                                           : juce::String (display->userArea.getWidth()) + "x"
                                                                 + juce::String (display->userArea.getHeight()));
            }

            void write (const juce::File& file) const
            {
                juce::StringArray lines;
                for (const auto& key : mResults.getAllKeys())
                    lines.add (key + "=" + mResults[key]);
                file.replaceWithText (lines.joinIntoString ("\n"));
            }

        private:
            QRVGlobalInfoInterface& settings() { return *mProcessor.getGlobalInfo(); }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            std::unique_ptr<QRVTestAudioThread> mAudio;
            juce::StringPairArray mResults;
        };

        /** Runs the current test in a child on its own screen; returns what it measured, or fails. */
        juce::StringPairArray measureOnOwnScreen (int width, int height)
        {
            juce::StringPairArray results;
            OwnXServer server (width, height);
            if (server.getDisplay().empty())
            {
                ADD_FAILURE() << "Xvfb did not start";
                return results;
            }

            const juce::TemporaryFile resultsFile ("results.txt"), logFile ("child.log");
            const auto status = runSelfOnDisplay (currentTestName(), server.getDisplay(), resultsFile.getFile(), logFile.getFile());
            EXPECT_EQ (status, 0) << logFile.getFile().loadFileAsString();

            juce::StringArray lines;
            resultsFile.getFile().readLines (lines);
            for (const auto& line : lines)
                if (line.contains ("="))
                    results.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));
            return results;
        }

        bool isChild()
        {
            return std::getenv (resultsVariable) != nullptr;
        }

        juce::File childResultsFile()
        {
            return juce::File (juce::String (std::getenv (resultsVariable)));
        }

        //==============================================================================
        class EditorOnItsOwnScreen : public ::testing::TestWithParam<Screen>
        {
        };

        TEST_P (EditorOnItsOwnScreen, SnapsTheStoredFactorToTheScreen)
        {
            const auto& screen = GetParam();
            if (isChild())
            {
                ChildRun run;
                run.recordScreen();
                run.forget();
                run.openAndRecord ("firstUse");
                run.store (2.0);
                run.openAndRecord ("fromTwo");
                run.write (childResultsFile());
                return;
            }

            const auto results = measureOnOwnScreen (screen.width, screen.height);
            EXPECT_EQ (results["screen"], juce::String (screen.width) + "x" + juce::String (screen.height));

            EXPECT_EQ (results["firstUse.width"].getIntValue(), screen.firstWidth);
            EXPECT_EQ (results["firstUse.height"].getIntValue(), screen.firstHeight);
            // Stored as the window's width / 746 once open: the snapped factor to a pixel.
            EXPECT_NEAR (results["firstUse.stored"].getDoubleValue(), screen.firstUseFactor, 0.5 / 746.0);

            EXPECT_EQ (results["fromTwo.width"].getIntValue(), screen.fromTwoWidth);
            EXPECT_EQ (results["fromTwo.height"].getIntValue(), screen.fromTwoHeight);
            EXPECT_NEAR (results["fromTwo.stored"].getDoubleValue(), screen.fromTwoFactor, 0.5 / 746.0);
            EXPECT_EQ (results["fromTwo.viewWidth"].getIntValue(), screen.fromTwoWidth);
        }

        // 1920 x 1080: everything fits. 1280 x 800: 1.0 fits (limits 1.698 and 1.763), 2.0 does not,
        // 1.5 is the nearest that does. 700 x 400: limits 0.929 and 0.882, so 0.8 either way.
        INSTANTIATE_TEST_SUITE_P (Screens, EditorOnItsOwnScreen,
                                  ::testing::Values (Screen { 1920, 1080, 1.0, 746, 431, 2.0, 1492, 862 },
                                                     Screen { 1280, 800, 1.0, 746, 431, 1.5, 1119, 647 },
                                                     Screen { 700, 400, 0.8, 597, 345, 0.8, 597, 345 }));

        //==============================================================================
        TEST (EditorScales, OpenAtTheirSizesOnALargeScreenAndArePictured)
        {
            struct Scale { double factor; int width, height; };
            // 746 and 431 times the factor, halves up.
            const Scale scales[] { { 0.5, 373, 216 }, { 1.0, 746, 431 }, { 1.1, 821, 474 }, { 2.0, 1492, 862 } };

            if (isChild())
            {
                ChildRun run;
                for (const auto& scale : scales)
                {
                    const auto name = "editor_scale_" + juce::String (scale.factor, 1);
                    run.store (scale.factor);
                    run.openAndRecord (name, name);
                }
                run.write (childResultsFile());
                return;
            }

            const auto results = measureOnOwnScreen (1920, 1080);
            for (const auto& scale : scales)
            {
                const auto name = "editor_scale_" + juce::String (scale.factor, 1);
                EXPECT_EQ (results[name + ".width"].getIntValue(), scale.width) << name;
                EXPECT_EQ (results[name + ".height"].getIntValue(), scale.height) << name;
                EXPECT_NEAR (results[name + ".stored"].getDoubleValue(), scale.factor, 0.5 / 746.0) << name;

                const juce::File picture (results[name + ".picture"]);
                const auto image = juce::ImageFileFormat::loadFrom (picture);
                ASSERT_TRUE (image.isValid()) << name;
                EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (scale.width, scale.height)) << name;
            }
        }
    }
}
