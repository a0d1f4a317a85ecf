/*
 * Checks a logger by writing messages and reading the shared log file back line by line. The first
 * tests call the formatting function directly and need no file. The fixture's tests work in a
 * temporary data home: they set a level, make a logger, write, and read the file, using the
 * instance id in a line's prefix to tell one logger's lines from another's. Later tests cover the
 * cut of a large file, writing from several threads and processes, and a log path that vanishes or
 * cannot be written.
 */
#include "core/logging/QRVLogFileTestHelpers.h"
#include "core/logging/QRVLogger.h"
#include "core/settings/QRVGlobalInfo.h"
#include "platform/QRVFileAccessHelpers.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace QRVLoggerTest
{
namespace
{

namespace
{
    // Members are built in the order of need: the data home first, then the locator, then the
    // settings that take its address. The constructor body registers the settings once all of them
    // exist. Loggers are locals of the tests and so go before these members.
    class Logger : public ::testing::Test
    {
    protected:
        Logger() { mLocator.setGlobalInfo (&mSettings); }

        // Has to come before makeLogger() in a test, as a new logger takes its level from this
        // setting. It is stored as a plain number, for example 4 for Error.
        void configureLevel (QRVLogLevel level) { mSettings.setSetting (QRVGlobalInfoDefines::LOG_LEVEL, (int) level); }

        std::unique_ptr<QRVLogger> makeLogger() { return std::make_unique<QRVLogger> (&mLocator); }

        /** The texts of the lines that a logger tagged with its id. */
        static juce::StringArray textsTagged (const juce::String& tag)
        {
            // The level keeps its padding, so an Info line comes out as "INFO |works". Lines
            // without a tag, such as static writes, are left out, and the order is that of the
            // file.
            juce::StringArray texts;
            for (const auto& line : qrvReadLogLines())
                if (const auto parsed = qrvParseLogLine (line); parsed.valid && parsed.tag == tag)
                    texts.add (parsed.level + "|" + parsed.text);
            return texts;
        }

        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVGlobalInfo mSettings { &mLocator };
    };

    /** Bytes in which every position is told by its value, so the kept tail can be checked. */
    juce::MemoryBlock numberedBytes (size_t size)
    {
        // Each byte is bits 24 to 31 of its index times the constant: index 0 gives 0, index 1
        // gives 158, index 2 gives 60 and index 3 gives 218. Single values recur, as a byte has
        // 256 of them; it is the long run compared at once that shows a shifted tail.
        juce::MemoryBlock block (size);
        auto* bytes = static_cast<uint8_t*> (block.getData());
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (uint8_t) ((i * 2654435761u) >> 24);
        return block;
    }
}

//==============================================================================
TEST (LoggerFormat, LineIsUtcTimeTagLevelAndText)
{
    // Taken on both sides of the call to bound the logged time without a fixed clock; equal values
    // are allowed because all of it may happen within one millisecond.
    const auto before = juce::Time::getCurrentTime().toMilliseconds();
    const auto text = QRVLogger::_getFormattedLogMessage ("hello", QRVLogLevel::Info, juce::String ("0a1b2c3d"));
    const auto after = juce::Time::getCurrentTime().toMilliseconds();

    const auto line = qrvParseLogLine (text);
    ASSERT_TRUE (line.valid) << text;
    EXPECT_EQ (line.tag, "0a1b2c3d");
    EXPECT_EQ (line.level, "INFO ");
    EXPECT_EQ (line.text, "hello");
    EXPECT_EQ (text, "[" + line.time + "][0a1b2c3d][INFO ] hello");

    // The time is UTC with whole milliseconds, within the call.
    const auto logged = juce::Time::fromISO8601 (line.time).toMilliseconds();
    EXPECT_GE (logged, before);
    EXPECT_LE (logged, after);
}

TEST (LoggerFormat, EveryTextLineGetsTheFullPrefix)
{
    // Both kinds of line break count as one break, and the one at the end adds no third line.
    // Without an id argument the prefix has no tag field.
    const auto text = QRVLogger::_getFormattedLogMessage ("a\r\nb\n", QRVLogLevel::Warn);
    const auto lines = juce::StringArray::fromLines (text);

    ASSERT_EQ (lines.size(), 2) << text;
    const auto first = qrvParseLogLine (lines[0]), second = qrvParseLogLine (lines[1]);
    EXPECT_EQ (lines[0], "[" + first.time + "][WARN ] a");
    EXPECT_EQ (lines[1], "[" + second.time + "][WARN ] b");

    // An empty line inside keeps its blank; the end of the whole text is trimmed.
    const auto inner = QRVLogger::_getFormattedLogMessage ("x\n\ny  ", QRVLogLevel::Error);
    const auto innerLines = juce::StringArray::fromLines (inner);
    ASSERT_EQ (innerLines.size(), 3);
    EXPECT_TRUE (innerLines[1].endsWith ("[ERROR] "));
    EXPECT_TRUE (innerLines[2].endsWith ("[ERROR] y"));
}

TEST (LoggerFormat, EmptyTextGivesThePrefixAloneAndUnknownLevelsPrintInvalid)
{
    const auto empty = QRVLogger::_getFormattedLogMessage ("", QRVLogLevel::Debug, juce::String ("abcdef01"));
    EXPECT_TRUE (empty.endsWith ("][abcdef01][DEBUG]")) << empty;
    EXPECT_EQ (QRVLogger::_getFormattedLogMessage ("\n", QRVLogLevel::Debug).getLastCharacters (7), "[DEBUG]");

    const struct { int level; const char* text; } levels[] {
        { 0, "TRACE" }, { 1, "DEBUG" }, { 2, "INFO " }, { 3, "WARN " }, { 4, "ERROR" }, { 5, "FOCUS" }, { 7, "INVLD" }, { -1, "INVLD" },
    };
    for (const auto& row : levels)
        EXPECT_EQ (QRVLogger::getLevelText (static_cast<QRVLogLevel> (row.level)), row.text);
    EXPECT_TRUE (QRVLogger::_getFormattedLogMessage ("x", static_cast<QRVLogLevel> (7)).endsWith ("[INVLD] x"));
}

TEST (LoggerFormat, ATextOfHundredsOfThousandsOfLinesGivesEachItsPrefix)
{
    // Log lines quote stored values (a setting, a state's property), which may hold a line break
    // in every few bytes: each line was added by copying all those before it, and the text
    // searched again from its start, so that 25 000 breaks held the logging thread for minutes.
    constexpr int numLines = 200000;
    juce::String text;
    {
        juce::MemoryOutputStream out;
        for (int i = 0; i < numLines; ++i)
            out << "line " << i << (i % 2 == 0 ? "\r\n" : "\n");
        text = out.toUTF8();
    }

    const auto formatted = QRVLogger::_getFormattedLogMessage (text, QRVLogLevel::Warn, juce::String ("0a1b2c3d"));

    // Every line is the prefix of the first and its own text.
    const auto prefix = formatted.upToFirstOccurrenceOf ("] ", true, false);
    // The first closing bracket followed by a blank ends the prefix, as the fields before it touch
    // each other. Using this one prefix for all lines also demands that they carry the same time.
    EXPECT_TRUE (prefix.endsWith ("][0a1b2c3d][WARN ] ")) << prefix;
    std::string expected;
    for (int i = 0; i < numLines; ++i)
        expected += (i > 0 ? "\n" : "") + prefix.toStdString() + "line " + std::to_string (i);
    // Compared inside EXPECT_TRUE so that a failure prints two lengths instead of two texts of
    // several megabytes.
    EXPECT_TRUE (formatted.toStdString() == expected) << formatted.length() << " characters against " << expected.size();
}

//==============================================================================
TEST_F (Logger, LevelFilterPassesAtLeastTheConfiguredLevelAndFocusOnlyAlone)
{
    // The digits list the levels expected in the file. With Info set, 2, 3 and 4 pass but 5 does
    // not, although its number is higher; Focus lines appear only when the configured level is
    // Focus.
    const struct { QRVLogLevel configured; const char* written; } cases[] {
        { QRVLogLevel::Info, "234" },
        { QRVLogLevel::Trace, "01234" },
        { QRVLogLevel::Error, "4" },
        { QRVLogLevel::Focus, "5" },
    };
    for (const auto& c : cases)
    {
        configureLevel (c.configured);
        auto logger = makeLogger();
        for (int level = 0; level <= 5; ++level)
            logger->writeToLog ("level " + juce::String (level), static_cast<QRVLogLevel> (level));
        logger->writeToLog ("level 7", static_cast<QRVLogLevel> (7));

        juce::String written;
        for (const auto& text : textsTagged (logger->getInstanceID()))
            if (text.contains ("|level "))
                written << text.getLastCharacters (1);

        // A number without a level name gets through except under Focus: for Info the expected
        // string becomes "2347", for Focus it stays "5".
        const bool invalidPasses = c.configured != QRVLogLevel::Focus;
        EXPECT_EQ (written, juce::String (c.written) + (invalidPasses ? "7" : "")) << "configured " << (int) c.configured;
    }
}

TEST_F (Logger, HeaderAndFooterFrameEachLoggerWhenInfoPasses)
{
    // The footer is written when the logger is destroyed, so it is reset before the file is read,
    // and its id is copied out while it still exists.
    auto logger = makeLogger();
    const auto id = logger->getInstanceID();
    logger->writeToLog ("between", QRVLogLevel::Warn);
    logger.reset();

    const auto texts = textsTagged (id);
    const auto memoryGB = juce::SystemStats::getMemorySizeInMegabytes() / 1024;
    const juce::StringArray expectedStart {
        "INFO |" + juce::String::repeatedString ("=", 61),
        "INFO |====================      BEGIN LOG      ====================",
        "INFO |" + juce::String::repeatedString ("=", 61),
        "INFO |Tiravo 1.4.0r14 Undefined",
        "INFO |Instance ID: " + id,
        "INFO |" + juce::SystemStats::getOperatingSystemName().trim(),
        "INFO |" + (juce::SystemStats::getCpuVendor() + " " + juce::SystemStats::getCpuModel()).trim(),
        "INFO |Memory: " + juce::String (memoryGB) + " GB",
        "INFO |" + juce::SystemStats::getDeviceDescription().trim(),
        "INFO |" + juce::SystemStats::getJUCEVersion(),
        "INFO |",
        "INFO |Host App: " + juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName(),
        "INFO |Executable: " + juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
        "INFO |",
        "INFO |Log Level: INFO ",
        "INFO |Log Crash Reports: false",
        "INFO |",
        "INFO |" + juce::String::repeatedString ("=", 61),
        "WARN |between",
        "INFO |" + juce::String::repeatedString ("=", 61),
        "INFO |====================       END LOG       ====================",
        "INFO |" + juce::String::repeatedString ("=", 61),
    };
    EXPECT_EQ (texts, expectedStart);
    // Index 9 is the library version line. The comparison above would follow whatever version is
    // linked; this one pins the major version.
    EXPECT_TRUE (texts[9].contains ("JUCE v7"));
}

TEST_F (Logger, HeaderAndFooterAreDroppedWhenTheLevelIsAboveInfo)
{
    for (const auto level : { QRVLogLevel::Error, QRVLogLevel::Focus })
    {
        // Header and footer are Info lines, so the filter drops them here, and a logger that is
        // only made and destroyed leaves no tagged line.
        configureLevel (level);
        auto logger = makeLogger();
        const auto id = logger->getInstanceID();
        logger.reset();
        EXPECT_TRUE (textsTagged (id).isEmpty()) << (int) level;
    }
}

TEST_F (Logger, InstanceIdsAreEightLowerCaseHexDigitsAndDiffer)
{
    auto first = makeLogger();
    auto second = makeLogger();
    for (const auto* logger : { first.get(), second.get() })
    {
        // The length needs its own check, since containsOnly() is true for an empty string.
        EXPECT_EQ (logger->getInstanceID().length(), 8);
        EXPECT_TRUE (logger->getInstanceID().containsOnly ("0123456789abcdef")) << logger->getInstanceID();
    }
    EXPECT_NE (first->getInstanceID(), second->getInstanceID());
}

TEST_F (Logger, ConfiguredLevelIsReadAndStoredBackInTheSettingsFile)
{
    ASSERT_FALSE (mSettings.getGlobalValueTree().hasProperty (QRVGlobalInfoDefines::LOG_LEVEL));
    auto logger = makeLogger();

    const auto settingsFile = mSettings.getGlobalSettingsFile();
    EXPECT_EQ (juce::parseXML (settingsFile)->getStringAttribute ("LOG_LEVEL"), "2");

    // A change applies to the running logger and is saved at once: the file is read right after
    // the call, and a Debug line then passes.
    logger->setLogLevel (QRVLogLevel::Debug);
    EXPECT_EQ (logger->getLogLevel(), QRVLogLevel::Debug);
    EXPECT_EQ (juce::parseXML (settingsFile)->getStringAttribute ("LOG_LEVEL"), "1");
    logger->writeToLog ("now debug", QRVLogLevel::Debug);
    EXPECT_TRUE (textsTagged (logger->getInstanceID()).contains ("DEBUG|now debug"));
}

TEST_F (Logger, LevelThatIsNotZeroToFiveReadsAsInfoAndIsStoredAsSuch)
{
    // Covers numbers outside the range and text that is no number. A plain conversion to int would
    // read "3x" as 3 and "abc" as 0, both valid levels, so falling back to Info needs a stricter
    // look at the text.
    for (const juce::var& stored : { juce::var (9), juce::var (-1), juce::var ("abc"), juce::var ("3x"), juce::var ("") })
    {
        mSettings.setSetting (QRVGlobalInfoDefines::LOG_LEVEL, stored);
        auto logger = makeLogger();
        EXPECT_EQ (logger->getLogLevel(), QRVLogLevel::Info) << stored.toString();
        EXPECT_EQ ((int) mSettings.getSetting (QRVGlobalInfoDefines::LOG_LEVEL, -1), 2);
    }

    mSettings.setSetting (QRVGlobalInfoDefines::LOG_LEVEL, "3");
    EXPECT_EQ (makeLogger()->getLogLevel(), QRVLogLevel::Warn) << "a level read back from the file is text";
}

TEST_F (Logger, LoggerWithoutSettingsUsesTheDefaults)
{
    QRVTestLocator bare;
    QRVLogger logger (&bare);
    EXPECT_EQ (logger.getLogLevel(), QRVLogLevel::Info);
    EXPECT_FALSE (logger.isCrashHandlerInstalled());
    logger.writeToLog ("works", QRVLogLevel::Info);

    QRVLogger orphan (nullptr);
    orphan.writeToLog ("works too", QRVLogLevel::Info);

    EXPECT_TRUE (textsTagged (logger.getInstanceID()).contains ("INFO |works"));
    EXPECT_TRUE (textsTagged (orphan.getInstanceID()).contains ("INFO |works too"));
}

TEST_F (Logger, StaticWritesHaveNoTagAndNoFilter)
{
    // Focus is the strictest filter and Trace the lowest level, so the pair shows that the static
    // function asks no logger's level.
    configureLevel (QRVLogLevel::Focus);
    auto logger = makeLogger();
    QRVLogger::writeToLogStatic ("static trace", QRVLogLevel::Trace);

    const auto lines = qrvLogLinesContaining ("static trace");
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (lines[0], "[" + qrvParseLogLine (lines[0]).time + "][TRACE] static trace");
}

//==============================================================================
TEST_F (Logger, FileAbove10MiBIsCutToItsLast1MiBWhenALoggerIsMade)
{
    configureLevel (QRVLogLevel::Error);  // no header, so the size after the cut is exact
    const auto logFile = QRVLogger::getLogFile();
    ASSERT_TRUE (logFile.create());

    // The limit itself is still allowed: 10485760 bytes, ten times 1048576, stay whole, while a
    // single byte more brings the file down to 1048576.
    const struct { juce::int64 size; juce::int64 expected; } cases[] {
        { 10485760, 10485760 },
        { 10485761, 1048576 },
        { 12000000, 1048576 },
    };
    for (const auto& c : cases)
    {
        const auto content = numberedBytes ((size_t) c.size);
        ASSERT_TRUE (logFile.replaceWithData (content.getData(), content.getSize()));

        auto logger = makeLogger();

        ASSERT_EQ (logFile.getSize(), c.expected) << c.size;
        juce::MemoryBlock kept;
        ASSERT_TRUE (logFile.loadFileAsData (kept));
        // The kept part starts at size minus expected: offset 0 for the uncut file, 9437185 for
        // the second case and 10951424 for the third.
        EXPECT_EQ (std::memcmp (kept.getData(), static_cast<const char*> (content.getData()) + (c.size - c.expected), (size_t) c.expected), 0)
            << "the last bytes are kept, in order";
    }
    EXPECT_EQ (logFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "no temporary file is left";
}

TEST_F (Logger, LoggersOfManyThreadsShareTheFileWithoutMixingLines)
{
    constexpr int numLoggers = 4, linesPerThread = 300;
    std::vector<std::unique_ptr<QRVLogger>> loggers;
    for (int i = 0; i < numLoggers; ++i)
        loggers.push_back (makeLogger());

    // All loggers are made before the first thread starts, so the threads only read the vector.
    // Each lambda copies its number, because the loop variable goes on changing.
    std::vector<std::thread> threads;
    for (int i = 0; i < numLoggers; ++i)
        threads.emplace_back ([&, i] {
            for (int n = 0; n < linesPerThread; ++n)
                loggers[(size_t) i]->writeToLog ("thread " + juce::String (i) + " line " + juce::String (n) + " "
                                                     + juce::String::repeatedString ("x", 700),
                                                 QRVLogLevel::Warn);
        });
    for (auto& thread : threads)
        thread.join();

    for (int i = 0; i < numLoggers; ++i)
    {
        // Demands the numbers 0 to 299 in sequence for every logger, so a lost, repeated or
        // swapped line fails. How lines of different loggers interleave is left open.
        int next = 0;
        for (const auto& text : textsTagged (loggers[(size_t) i]->getInstanceID()))
            if (text.startsWith ("WARN |thread "))
            {
                EXPECT_EQ (text, "WARN |thread " + juce::String (i) + " line " + juce::String (next) + " "
                                     + juce::String::repeatedString ("x", 700));
                ++next;
            }
        EXPECT_EQ (next, linesPerThread) << "logger " << i;
    }

    for (const auto& line : qrvReadLogLines())
        EXPECT_TRUE (qrvParseLogLine (line).valid) << line;
}

TEST_F (Logger, ProcessesSharingTheFileLoseNoLineAndMixNone)
{
    // Two hosts, or a host and its plug-in scanner: processes that the in-process lock does not
    // order. Each line must land after every line already in the file.
    constexpr int numProcesses = 2, linesPerProcess = 2000;
    QRVLogger::writeToLogStatic ("before", QRVLogLevel::Warn);
    const auto lineText = [] (int process, int n)
    {
        return "process " + juce::String (process) + " line " + juce::String (n) + " " + juce::String::repeatedString ("x", 100 + 50 * process);
    };

    // fork() copies the stdio buffers, so they are emptied first; otherwise output still waiting
    // in them would exist in every process.
    std::fflush (nullptr);
    std::vector<pid_t> children;
    for (int p = 0; p < numProcesses; ++p)
    {
        const pid_t child = fork();
        if (child == 0)
        {
            for (int n = 0; n < linesPerProcess; ++n)
                QRVLogger::writeToLogStatic (lineText (p, n), QRVLogLevel::Warn);
            // Ends the child without running exit handlers or the destructors of the fixture,
            // which belong to the parent.
            _exit (0);
        }
        ASSERT_GT (child, 0);
        children.push_back (child);
    }
    for (const auto child : children)
    {
        int status = 0;
        ASSERT_EQ (waitpid (child, &status, 0), child);
        ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);
    }

    std::vector<int> next (numProcesses, 0);
    int others = 0;
    for (const auto& line : qrvReadLogLines())
    {
        const auto parsed = qrvParseLogLine (line);
        ASSERT_TRUE (parsed.valid) << line;
        const int p = parsed.text.fromFirstOccurrenceOf ("process ", false, false).getIntValue();
        if (parsed.text.startsWith ("process ") && juce::isPositiveAndBelow (p, numProcesses))
            EXPECT_EQ (parsed.text, lineText (p, next[(size_t) p]++));
        else
            ++others;
    }
    EXPECT_EQ (next, std::vector<int> (numProcesses, linesPerProcess));
    EXPECT_GE (others, 1) << "the line before is kept";
}

TEST_F (Logger, ACutWhileAnotherProcessLogsLosesNoneOfItsLinesAfterTheKeptStart)
{
    // A host starting an instance cuts the file while another host's instance keeps logging: the
    // cut may drop what lies before its last MiB, never a line written while it cuts.
    configureLevel (QRVLogLevel::Error);
    const auto logFile = QRVLogger::getLogFile();
    ASSERT_TRUE (logFile.create());
    const auto stop = mDataHome.getRoot().getChildFile ("stop");

    const int other = qrvStartChildProcess ([&stop]
    {
        // The upper bound ends the child on its own if the test leaves early and never makes the
        // stop file.
        for (int n = 0; n < 10000000 && ! stop.exists(); ++n)
            QRVLogger::writeToLogStatic ("other line " + juce::String (n) + " end", QRVLogLevel::Warn);
        return 0;
    });
    ASSERT_GT (other, 0);

    // More than the limit of whole lines, so that the cut keeps their end and what came after.
    const std::string filler = juce::String::repeatedString (juce::String::repeatedString ("f", 1023) + "\n", 10500).toStdString();
    int gaps = 0;
    // One filler is 10500 lines of 1024 bytes, 10752000 in all, which exceeds the limit of
    // 10485760 by itself, so a cut is due in every round. The first round with a gap is the last.
    for (int round = 0; round < 20 && gaps == 0; ++round)
    {
        std::string error;
        EXPECT_TRUE (QRVFileAccessHelpers::appendToFile (logFile.getFullPathName().toStdString(), filler.data(), filler.size(), error)) << error;
        makeLogger();
        EXPECT_LT (logFile.getSize(), QRVLogger::maximumLogFileBytes) << "round " << round << ": cut";

        // -1 means that no line of the child was seen yet in this round. The first one kept may
        // have any number, as the cut drops older lines.
        int previous = -1;
        for (const auto& line : juce::StringArray::fromLines (logFile.loadFileAsString()))
        {
            // Skips the filler, a line halved by the cut and a last line not yet complete, since a
            // line counts only with both its start and its end.
            if (! line.contains ("other line ") || ! line.endsWith (" end"))
                continue;
            const int n = line.fromFirstOccurrenceOf ("other line ", false, false).getIntValue();
            if (previous >= 0 && n != previous + 1)
                ADD_FAILURE() << "round " << round << ": after line " << previous << " came line " << n << " (gap " << ++gaps << ")";
            previous = n;
        }
    }

    // The signal has to come before the child is collected, as it would otherwise write on to its
    // upper bound.
    EXPECT_TRUE (stop.create());
    EXPECT_EQ (qrvFinishChildProcess (other), 0);
}

TEST_F (Logger, LogFolderThatDisappearsIsMadeAgainOnTheNextLine)
{
    // The folder exists while this logger is made, so making it again must happen on the write and
    // not just in the constructor.
    auto logger = makeLogger();
    ASSERT_TRUE (QRVLogger::getLogFile().getParentDirectory().deleteRecursively());

    logger->writeToLog ("after the folder went", QRVLogLevel::Error);
    EXPECT_EQ (qrvLogLinesContaining ("after the folder went").size(), 1);
}

TEST_F (Logger, UnwritableLogLosesLinesQuietly)
{
    // A folder where the log file should be: it can be opened by nobody.
    ASSERT_TRUE (QRVLogger::getLogFile().createDirectory());
    // The constructor meets the same obstacle as the two writes: none of them may throw, and the
    // folder must still be there afterwards.
    auto logger = makeLogger();
    logger->writeToLog ("lost", QRVLogLevel::Error);
    QRVLogger::writeToLogStatic ("lost too", QRVLogLevel::Error);
    EXPECT_TRUE (QRVLogger::getLogFile().isDirectory());
}

} // namespace
} // namespace QRVLoggerTest
