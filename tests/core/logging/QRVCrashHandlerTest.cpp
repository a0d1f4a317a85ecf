#include "core/logging/QRVCrashHandler.h"
#include "core/logging/QRVLogFileTestHelpers.h"
#include "core/logging/QRVLogger.h"
#include "core/settings/QRVGlobalInfo.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "support/QRVAllocationCounter.h"
#include "support/QRVHostileStoredContent.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace QRVCrashHandlerTest
{
namespace
{

namespace
{
    //==============================================================================
    // Real crashes, each ending in the named signal.
    void writeThroughABadPointer()
    {
        volatile std::uintptr_t address = 8;
        *reinterpret_cast<volatile int*> (address) = 1;
    }

    void divideByZero()
    {
        // Not 1 / x, which compilers turn into a comparison.
        volatile int dividend = 7, zero = 0;
        volatile int result = dividend / zero;
        (void) result;
    }

    void readBeyondAShrunkenMapping()
    {
        const auto path = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tiravo-bus", "").getFullPathName();
        const int fd = open (path.toRawUTF8(), O_RDWR | O_CREAT, 0600);
        unlink (path.toRawUTF8());
        if (fd < 0 || ftruncate (fd, 4096) != 0)
            return;
        auto* mapped = static_cast<volatile char*> (mmap (nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
        if (mapped == MAP_FAILED || ftruncate (fd, 0) != 0)
            return;
        volatile char value = mapped[0];
        (void) value;
    }

    void crashOnAnotherThread()
    {
        std::thread worker (writeThroughABadPointer);
        worker.join();
    }

    /** Runs the body in a child process that must die of a signal; returns its wait status, or -1
        when it had to be killed after the timeout. */
    int runInChild (const std::function<void()>& body)
    {
        std::fflush (nullptr);
        const pid_t child = fork();
        if (child == 0)
        {
            const rlimit noCoreFile { 0, 0 };
            setrlimit (RLIMIT_CORE, &noCoreFile);
            body();
            _exit (99);
        }

        int status = 0;
        for (int waited = 0; waited < 30000; waited += 10)
        {
            if (waitpid (child, &status, WNOHANG) == child)
                return status;
            usleep (10000);
        }
        kill (child, SIGKILL);
        waitpid (child, &status, 0);
        return -1;
    }

    class CrashHandler : public ::testing::Test
    {
    protected:
        /** In the child: settings with crash reports as asked, then a logger built on them. */
        void runLoggerInChild (bool crashReports, const std::function<void (QRVLogger&)>& crash)
        {
            mStatus = runInChild ([&] {
                QRVTestLocator locator;
                QRVGlobalInfo settings (&locator);
                locator.setGlobalInfo (&settings);
                settings.setSetting (QRVGlobalInfoDefines::CRASH_LOG, crashReports);
                QRVLogger logger (&locator);
                crash (logger);
            });
        }

        bool diedOf (int signalNumber) const { return mStatus != -1 && WIFSIGNALED (mStatus) && WTERMSIG (mStatus) == signalNumber; }

        /** A child with the handler installed for the log that crashes once the go file exists;
            its process id. Started before this process opens the log: a descriptor it inherits
            would share this process's lock. */
        int startCrashingChild() const
        {
            return qrvStartChildProcess ([go = goFile()] {
                QRVCrashHandler::install (QRVLogger::getLogFile());
                for (int waited = 0; ! go.exists() && waited < qrvHangGuardMs; waited += 1)
                    usleep (1000);
                writeThroughABadPointer();
                return 0;
            });
        }

        juce::File goFile() const { return mDataHome.getRoot().getChildFile ("go"); }

        QRVTemporaryDataHome mDataHome;
        int mStatus = 0;
    };
}

//==============================================================================
TEST (CrashHandlerNames, SignalsAreNamedByTheirMacros)
{
    const struct { int signalNumber; const char* name; } cases[] {
        { SIGILL, "SIGILL" }, { SIGABRT, "SIGABRT" }, { SIGFPE, "SIGFPE" }, { SIGBUS, "SIGBUS" },
        { SIGSEGV, "SIGSEGV" }, { SIGSYS, "SIGSYS" }, { SIGUSR1, "Unknown" }, { SIGUSR2, "Unknown" },
        { SIGTRAP, "Unknown" }, { SIGKILL, "Unknown" }, { 0, "Unknown" }, { 99, "Unknown" },
    };
    for (const auto& c : cases)
        EXPECT_STREQ (QRVCrashHandler::getSignalName (c.signalNumber), c.name) << c.signalNumber;

    EXPECT_EQ (QRVCrashHandler::handledSignals, (std::array<int, 6> { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS }));
}

TEST_F (CrashHandler, RealCrashAppendsAReportWithBacktraceAndDiesOfItsSignal)
{
    const struct { const char* name; int signalNumber; void (*crash)(); } cases[] {
        { "bad pointer", SIGSEGV, writeThroughABadPointer },
        { "division by zero", SIGFPE, divideByZero },
        { "abort", SIGABRT, [] { std::abort(); } },
        { "trap instruction", SIGILL, [] { __builtin_trap(); } },
        { "mapping shrunk under a read", SIGBUS, readBeyondAShrunkenMapping },
        { "bad system call", SIGSYS, [] { raise (SIGSYS); } },
        { "bad pointer on another thread", SIGSEGV, crashOnAnotherThread },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto logFile = QRVLogger::getLogFile();
        logFile.deleteFile();

        const auto before = juce::Time::getCurrentTime();
        runLoggerInChild (true, [&] (QRVLogger&) { c.crash(); });
        const auto after = juce::Time::getCurrentTime();

        EXPECT_TRUE (diedOf (c.signalNumber)) << "the system's own handling follows the report; status " << mStatus;

        const auto lines = qrvReadLogLines();
        EXPECT_EQ (qrvLogLinesContaining ("Log Crash Reports: true").size(), 1);

        const auto typeText = juce::String ("Exception Type: ") + QRVCrashHandler::getSignalName (c.signalNumber)
                              + " (" + juce::String (c.signalNumber) + ")";
        int typeLine = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (qrvParseLogLine (lines[i]).text == typeText)
                typeLine = i;
        ASSERT_GT (typeLine, 0) << lines.joinIntoString ("\n");

        // "Crash: " and the local time as juce::Time::toString (true, true) writes it.
        const auto crashLine = qrvParseLogLine (lines[typeLine - 1]);
        EXPECT_EQ (crashLine.level, "ERROR");
        EXPECT_EQ (crashLine.tag, "");
        juce::StringArray possibleTimes;
        for (auto t = before.toMilliseconds() / 1000 * 1000; t <= after.toMilliseconds(); t += 1000)
            possibleTimes.add ("Crash: " + juce::Time (t).toString (true, true));
        EXPECT_TRUE (possibleTimes.contains (crashLine.text)) << crashLine.text << " not in " << possibleTimes.joinIntoString (", ");

        const auto utc = juce::Time::fromISO8601 (crashLine.time).toMilliseconds();
        EXPECT_GE (utc, before.toMilliseconds());
        EXPECT_LE (utc, after.toMilliseconds());

        // Then one line per frame, each with the same prefix, naming the code it ran in.
        int frames = 0;
        bool namesTheTestBinary = false;
        for (int i = typeLine + 1; i < lines.size(); ++i)
        {
            const auto frame = qrvParseLogLine (lines[i]);
            ASSERT_TRUE (frame.valid) << lines[i];
            EXPECT_EQ (frame.level, "ERROR");
            EXPECT_EQ (frame.time, crashLine.time);
            EXPECT_TRUE (frame.text.isNotEmpty());
            namesTheTestBinary = namesTheTestBinary || frame.text.contains ("tiravo_core_tests");
            ++frames;
        }
        EXPECT_GE (frames, 3);
        EXPECT_LE (frames, 128);
        EXPECT_TRUE (namesTheTestBinary);
    }
}

TEST_F (CrashHandler, AReportDuringACutOfTheLogInAnotherProcessIsKept)
{
    // Another host's instance cuts the log as keepFileTail does: under the exclusive lock, it
    // copies the file's tail as far as its size was when it locked and renames the copy over it.
    // A report written meanwhile into the file being replaced was gone with it.
    const auto logFile = QRVLogger::getLogFile();
    const auto path = logFile.getFullPathName().toStdString();
    ASSERT_TRUE (logFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (logFile.replaceWithText ("dropped by the cut\nkept by the cut\n"));
    const int child = startCrashingChild();
    ASSERT_GT (child, 0);

    const int cut = open (path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE (cut, 0);
    ASSERT_EQ (flock (cut, LOCK_EX), 0);
    const auto sizeWhenLocked = logFile.getSize();
    ASSERT_TRUE (goFile().create());

    // Until the report lands in the locked file, or long enough for it to have landed.
    for (int waited = 0; logFile.getSize() == sizeWhenLocked && waited < 1000; waited += 10)
        usleep (10000);

    const auto tail = logFile.loadFileAsString().substring (0, (int) sizeWhenLocked).fromFirstOccurrenceOf ("\n", false, false);
    const auto copy = logFile.getSiblingFile (".cut");
    ASSERT_TRUE (copy.replaceWithText (tail));
    ASSERT_EQ (std::rename (copy.getFullPathName().toRawUTF8(), path.c_str()), 0);
    close (cut);

    EXPECT_EQ (qrvFinishChildProcess (child), -1) << "died of its signal";
    EXPECT_EQ (qrvLogLinesContaining ("dropped by the cut").size(), 0);
    EXPECT_EQ (qrvLogLinesContaining ("kept by the cut").size(), 1);
    EXPECT_EQ (qrvLogLinesContaining ("Exception Type: SIGSEGV (" + juce::String (SIGSEGV) + ")").size(), 1);
    EXPECT_EQ (logFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no side file";
}

TEST_F (CrashHandler, AReportWhileTheLogStaysLockedGoesToASideFileAndLeavesTheLogAlone)
{
    // A holder that never lets go (a cutting process stopped in a debugger, or the crashing
    // thread's own cut) neither holds the crashing process for ever nor loses its report.
    const auto logFile = QRVLogger::getLogFile();
    ASSERT_TRUE (logFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (logFile.replaceWithText ("before\n"));
    const auto before = logFile.loadFileAsString();
    const int child = startCrashingChild();
    ASSERT_GT (child, 0);

    const int holder = open (logFile.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
    ASSERT_GE (holder, 0);
    ASSERT_EQ (flock (holder, LOCK_EX), 0);
    ASSERT_TRUE (goFile().create());
    EXPECT_EQ (qrvFinishChildProcess (child), -1) << "died of its signal";
    close (holder);

    EXPECT_EQ (logFile.loadFileAsString(), before);
    const auto side = logFile.getSiblingFile ("Tiravo crash " + juce::String (child) + ".log");
    ASSERT_TRUE (side.existsAsFile());
    juce::StringArray lines;
    lines.addLines (side.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_GE (lines.size(), 5);
    EXPECT_TRUE (qrvParseLogLine (lines[0]).text.startsWith ("Crash: ")) << lines[0];
    EXPECT_EQ (qrvParseLogLine (lines[1]).text, "Exception Type: SIGSEGV (" + juce::String (SIGSEGV) + ")");
    for (const auto& line : lines)
        EXPECT_EQ (qrvParseLogLine (line).level, "ERROR") << line;
}

TEST_F (CrashHandler, WhatIsNotARegularFileAtTheLogsPathGetsNoReportAndTheProcessStillDies)
{
    // A pipe without a reader held the crashing host in the handler's open for ever; a folder or
    // a device gets nothing either. The child's hang guard turns a hang into a failed status.
    for (const auto& hostile : qrvHostilePaths())
    {
        const juce::String name (hostile.name);
        if (name != "a named pipe" && name != "a folder" && name != "a link to /dev/zero")
            continue;

        SCOPED_TRACE (hostile.name);
        const auto logFile = QRVLogger::getLogFile();
        ASSERT_TRUE (logFile.getParentDirectory().createDirectory());
        hostile.make (logFile);
        const auto before = qrvDescribePath (logFile);

        runLoggerInChild (true, [] (QRVLogger&) { writeThroughABadPointer(); });

        EXPECT_TRUE (diedOf (SIGSEGV)) << "status " << mStatus;
        EXPECT_EQ (qrvDescribePath (logFile), before);
        ASSERT_TRUE (logFile.isDirectory() ? logFile.deleteRecursively() : logFile.deleteFile());
    }
}

TEST_F (CrashHandler, WithoutCrashReportsTheProcessDiesWithoutAReport)
{
    runLoggerInChild (false, [] (QRVLogger&) { writeThroughABadPointer(); });
    EXPECT_TRUE (diedOf (SIGSEGV)) << mStatus;
    EXPECT_EQ (qrvLogLinesContaining ("Log Crash Reports: false").size(), 1);
    EXPECT_TRUE (qrvLogLinesContaining ("Exception Type").isEmpty());
}

TEST_F (CrashHandler, SwitchingReportsOffRestoresTheDefaultAction)
{
    runLoggerInChild (true, [] (QRVLogger& logger) {
        logger.setCrashReportsEnabled (false);
        std::abort();
    });
    EXPECT_TRUE (diedOf (SIGABRT)) << mStatus;
    EXPECT_EQ (qrvLogLinesContaining ("Log Crash Reports: true").size(), 1);
    EXPECT_TRUE (qrvLogLinesContaining ("Exception Type").isEmpty());
}

TEST_F (CrashHandler, HandlerOutlivesTheLoggerThatInstalledIt)
{
    mStatus = runInChild ([] {
        QRVTestLocator locator;
        QRVGlobalInfo settings (&locator);
        locator.setGlobalInfo (&settings);
        settings.setSetting (QRVGlobalInfoDefines::CRASH_LOG, true);
        std::make_unique<QRVLogger> (&locator).reset();
        divideByZero();
    });

    EXPECT_TRUE (diedOf (SIGFPE)) << mStatus;
    const auto endLine = qrvLogLinesContaining ("END LOG");
    const auto report = qrvLogLinesContaining ("Exception Type: SIGFPE");
    ASSERT_EQ (endLine.size(), 1);
    ASSERT_EQ (report.size(), 1);
    EXPECT_LT (qrvReadLogLines().indexOf (endLine[0]), qrvReadLogLines().indexOf (report[0]));
}

TEST_F (CrashHandler, InstallingAgainForTheSameLogFileLeavesNothingBehind)
{
    // Every instance made with crash reports on installs the handler: a host that makes and
    // frees instances all session long must not keep one report target per instance.
    const int allocations = qrvRunInChildProcess ([] {
        const auto logFile = QRVLogger::getLogFile();
        QRVCrashHandler::install (logFile);

        const QRVAllocationCounter::Scope scope;
        for (int i = 0; i < 3; ++i)
            QRVCrashHandler::install (logFile);
        const long count = scope.getCount();
        QRVCrashHandler::uninstall();
        return (int) std::min (count, 255L);
    });

    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());
    EXPECT_EQ (allocations, 0);
}

TEST_F (CrashHandler, TheLastInstanceToSwitchReportsDecidesForTheProcess)
{
    // Two instances' loggers in one process: the first switches reports as the case says, then
    // the second; the handler, which the process has once, follows the second switch.
    struct Case { const char* name; bool firstStored, secondStored, firstSwitch, secondSwitch; };
    for (const auto& c : { Case { "off in one instance, then on in another", true, true, false, true },
                           Case { "on in one instance, then off in another", true, false, true, false } })
    {
        mStatus = runInChild ([&c] {
            QRVTestLocator firstLocator, secondLocator;
            QRVGlobalInfo firstSettings (&firstLocator);
            firstLocator.setGlobalInfo (&firstSettings);
            firstSettings.setSetting (QRVGlobalInfoDefines::CRASH_LOG, c.firstStored);
            QRVLogger first (&firstLocator);

            QRVGlobalInfo secondSettings (&secondLocator);
            secondLocator.setGlobalInfo (&secondSettings);
            secondSettings.setSetting (QRVGlobalInfoDefines::CRASH_LOG, c.secondStored);
            QRVLogger second (&secondLocator);

            first.setCrashReportsEnabled (c.firstSwitch);
            second.setCrashReportsEnabled (c.secondSwitch);
            std::abort();
        });

        EXPECT_TRUE (diedOf (SIGABRT)) << c.name << ": " << mStatus;
        EXPECT_EQ (qrvLogLinesContaining ("Exception Type: SIGABRT").size(), c.secondSwitch ? 1 : 0) << c.name;
        ASSERT_TRUE (QRVLogger::getLogFile().deleteFile()) << c.name;
    }
}

TEST_F (CrashHandler, SwitchingReportsOffWhileNoneAreOnLeavesTheHostsHandler)
{
    constexpr int hostHandlerExitCode = 42;
    mStatus = runInChild ([] {
        std::signal (SIGABRT, [] (int) { _exit (hostHandlerExitCode); });
        QRVTestLocator locator;
        QRVGlobalInfo settings (&locator);
        locator.setGlobalInfo (&settings);
        QRVLogger logger (&locator);
        logger.setCrashReportsEnabled (false);
        std::abort();
    });

    EXPECT_TRUE (mStatus != -1 && WIFEXITED (mStatus) && WEXITSTATUS (mStatus) == hostHandlerExitCode) << mStatus;
}

} // namespace
} // namespace QRVCrashHandlerTest
