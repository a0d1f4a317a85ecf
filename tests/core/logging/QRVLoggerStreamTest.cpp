/*
 * Checks the log stream by writing through it and reading the lines back from the log file.
 * Streams come from a locator, which passes text on to its logger; an entry ends at the next
 * level, at a flush or when the stream is destroyed. The fixture picks out its own logger's lines
 * by instance ID and strips the header. Further tests cover a stream without a logger, a locator
 * that has to make one, and the seam that takes levels as plain integers.
 */
#include "core/logging/QRVCoreLogSeam.h"
#include "core/logging/QRVLogFileTestHelpers.h"
#include "core/logging/QRVLogger.h"
#include "core/logging/QRVLoggerStream.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

namespace QRVLoggerStreamTest
{
namespace
{

namespace
{
    class LoggerStream : public ::testing::Test
    {
    protected:
        LoggerStream()
        {
            // The lowest level, so that no entry is filtered unless a test raises it.
            mLogger.setLogLevel (QRVLogLevel::Trace);
            mLocator.setLogger (&mLogger);
        }

        /** "LEVEL|text" of each line the test's logger wrote after its header. */
        juce::StringArray written() const
        {
            juce::StringArray texts;
            bool headerDone = false;
            for (const auto& line : qrvReadLogLines())
            {
                const auto parsed = qrvParseLogLine (line);
                // Lines of other loggers are skipped, as are lines that do not parse, whose tag is
                // empty.
                if (parsed.tag != mLogger.getInstanceID())
                    continue;
                if (headerDone)
                    texts.add (parsed.level + "|" + parsed.text);
                // Set after the add above, so the marker line itself stays out. The marker ends in
                // "false": with crash reports on it would not match and no line would be returned.
                headerDone = headerDone || parsed.text == "Log Crash Reports: false";
            }
            texts.removeRange (0, 2);  // the blank line and the rule that close the header
            return texts;
        }

        // The order of these members matters: the data home must exist before the logger opens its
        // file there, and the logger is built on the locator. They are destroyed in reverse.
        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVLogger mLogger { &mLocator };
    };
}

TEST_F (LoggerStream, TextWithoutALevelIsAnError)
{
    // The temporary stream ends with the statement, which writes the entry. The cast makes the
    // shift 64 bits wide, giving 1099511627776.
    mLocator.getLogStream() << "no level " << 42 << " " << ((juce::int64) 1 << 40);
    EXPECT_EQ (written(), juce::StringArray ({ "ERROR|no level 42 1099511627776" }));
}

TEST_F (LoggerStream, EntriesAreWrittenInOrderAndTheLastLevelStaysCurrent)
{
    {
        auto stream = mLocator.getLogStream();
        stream << QRVLog::warn << "first" << QRVLog::info << "second " << juce::String ("part") << QRVLog::flush;
        // The stream is still alive here, so it was the flush that wrote the second entry.
        EXPECT_EQ (written().size(), 2) << "a flush writes at once";

        // No level is given after the flush, so this entry takes INFO from the one before.
        stream << "third";
        // The first debug ends "third"; the second finds no text to end and adds no empty line.
        stream << QRVLog::debug << QRVLog::debug << "fourth";
    }

    EXPECT_EQ (written(), juce::StringArray ({ "WARN |first", "INFO |second part", "INFO |third", "DEBUG|fourth" }));
}

TEST_F (LoggerStream, ALevelWithoutTextWritesTheBarePrefix)
{
    // Focus is replaced before it gets text and leaves no line; trace is still current when the
    // stream ends, so its bare prefix is written.
    mLocator.getLogStream() << QRVLog::focus << QRVLog::trace;
    mLogger.setLogLevel (QRVLogLevel::Focus);
    mLocator.getLogStream() << QRVLog::focus << "only focus" << QRVLog::error << "dropped";

    EXPECT_EQ (written(), juce::StringArray ({ "TRACE|", "FOCUS|only focus" }));
}

TEST_F (LoggerStream, MovedStreamWritesOnce)
{
    {
        auto first = mLocator.getLogStream();
        first << QRVLog::warn << "once";
        // Both streams are destroyed at the end of the block, and the one moved from must write
        // nothing.
        QRVLoggerStream second (std::move (first));
    }
    EXPECT_EQ (written(), juce::StringArray ({ "WARN |once" }));
}

TEST_F (LoggerStream, StreamWithoutALoggerWritesStaticLines)
{
    QRVLoggerStream (nullptr) << QRVLog::info << "untagged";

    // Searched by text because written() would skip a line without the logger's tag.
    const auto lines = qrvLogLinesContaining ("untagged");
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (lines[0], "[" + qrvParseLogLine (lines[0]).time + "][INFO ] untagged");
}

TEST (LoggerStreamEarly, LocatorWithoutALoggerMakesOneThatNeedsNoSettings)
{
    QRVTemporaryDataHome dataHome;
    QRVTestLocator locator;
    // The precondition: the logger found below can only have been made by asking for the stream.
    ASSERT_EQ (locator.getLogger(), nullptr);

    locator.getLogStream() << QRVLog::warn << "early line";

    ASSERT_NE (locator.getLogger(), nullptr);
    const auto id = locator.getLogger()->getInstanceID();
    EXPECT_EQ (qrvLogLinesContaining ("[" + id + "][INFO ] Instance ID: " + id).size(), 1) << "the header came first";
    EXPECT_EQ (qrvLogLinesContaining ("[" + id + "][WARN ] early line").size(), 1);
}

//==============================================================================
TEST_F (LoggerStream, SeamWritesThroughTheLocatorsLoggerWithItsFilter)
{
    mLogger.setLogLevel (QRVLogLevel::Warn);
    QRVCoreLogSeam::write (&mLocator, 4, "bus error");
    QRVCoreLogSeam::write (&mLocator, 0, "bus trace");
    // A number outside the known levels is written as an error, so it passes the Warn filter that
    // stops level 0.
    QRVCoreLogSeam::write (&mLocator, 9, "odd level");

    EXPECT_EQ (written(), juce::StringArray ({ "ERROR|bus error", "ERROR|odd level" }));
}

TEST (CoreLogSeam, WithoutALocatorTheLineGoesToTheLogFileUnfiltered)
{
    QRVTemporaryDataHome dataHome;
    QRVTestLogCapture capture;
    QRVCoreLogSeam::write (nullptr, 0, "no locator");

    ASSERT_EQ (capture.getLines().size(), 1);
    // Only the end is compared, since the line starts with a time that varies.
    EXPECT_TRUE (capture.getLines()[0].endsWith ("][TRACE] no locator")) << capture.getLines()[0];
    EXPECT_TRUE (QRVLogger::getLogFile().existsAsFile());
}

} // namespace
} // namespace QRVLoggerStreamTest
