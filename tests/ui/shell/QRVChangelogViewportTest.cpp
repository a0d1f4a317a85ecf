/*
 * Tests a change-log viewer on two levels. The static helpers that split lines, recognise headings
 * and build the styled text are called directly, without a window. The rest write a file where the
 * viewer looks for its log, show the viewer inside a card in a window, and then check the laid-out
 * lines and the content's height. The fixture holds the card, window and picture, while each test
 * owns the viewer it gets back. A snapshot is what makes the viewer paint, so a test that changes
 * the file asks for a repaint and another snapshot before it looks again.
 */
#include "core/messaging/QRVMessageManager.h"
#include "core/settings/QRVFolderManager.h"
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVHostileStoredContent.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/shell/QRVChangelogViewport.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// The change-log viewer in a real window: the text read once from the version's file, headings
// in the larger font, line ends of every kind alike, the sizes that a card 420 wide gives it, and
// a picture.

namespace QRVChangelogViewportTest
{
    namespace
    {
        const juce::String version ("1.5.0");

        /** One laid-out line: its text and the height of its first run's font. */
        struct Line
        {
            juce::String text;
            float fontHeight;
        };

        // Lays the text out as a view of that width would, and returns what stands on each visual
        // line. The default of 365 is the layout width the card test expects. A line without runs
        // gets height 0, which no real font has, so it can't pass for either font.
        std::vector<Line> linesOf (const juce::AttributedString& text, float width = 365.0f)
        {
            juce::TextLayout layout;
            layout.createLayout (text, width);
            std::vector<Line> lines;
            for (int i = 0; i < layout.getNumLines(); ++i)
            {
                const auto& line = layout.getLine (i);
                const auto range = line.stringRange;
                const auto runHeight = line.runs.isEmpty() ? 0.0f : line.runs.getFirst()->font.getHeight();
                // A line's range can take in its own line end, which is cut off here. Leading
                // spaces stay, so that indentation can be compared.
                lines.push_back ({ text.getText().substring (range.getStart(), range.getEnd()).trimCharactersAtEnd ("\n"), runHeight });
            }
            return lines;
        }

        /** An update card's background, as the popup draws it. */
        class Card : public juce::Component
        {
        public:
            void paint (juce::Graphics& g) override
            {
                QRVGraphicHelpers::paintPopupPanelBackplate (g, getLocalBounds(), 8.0f);
            }
        };

        class ChangelogViewport : public ::testing::Test
        {
        protected:
            ChangelogViewport()
            {
                mLocator.setMessageManager (&mBus);
            }

            juce::File changelog() { return QRVFolderManager::getUpdateChangelog (version); }

            void write (const juce::String& text)
            {
                changelog().getParentDirectory().createDirectory();
                // The null line ending makes JUCE write the text as it stands. Its default would
                // turn every line end into CR LF, and the tests of other line ends would no longer
                // test them.
                changelog().replaceWithText (text, false, false, nullptr);
            }

            /** The viewer as an update card holds it: 404 wide inside a card 420 wide. */
            std::unique_ptr<QRVChangelogViewport> show()
            {
                // The card only refers to the viewer, so the caller must keep the returned pointer
                // for as long as it takes snapshots. The sizes leave a margin of 8 on each side: 8
                // + 404 + 8 = 420 and 8 + 150 + 8 = 166.
                auto viewer = std::make_unique<QRVChangelogViewport> (&mLocator, version);
                viewer->setBounds (8, 8, 404, 150);
                mCard.setSize (420, 166);
                mCard.addAndMakeVisible (*viewer);
                mWindow = std::make_unique<QRVTestWindow> (mCard);
                mSnapshot = mWindow->snapshot();
                return viewer;
            }

            // Members are built in this order and destroyed in reverse: the data home is there
            // before anything else and goes last, and the window goes before the card it shows.
            QRVTemporaryDataHome mDataHome;
            QRVTestLocator mLocator;
            QRVMessageManager mBus { &mLocator };
            Card mCard;
            std::unique_ptr<QRVTestWindow> mWindow;
            juce::Image mSnapshot;
        };

        TEST (ChangelogText, HeadingsAreTrimmedDottedNumbersInTheLargerFont)
        {
            // Once trimmed, a heading holds nothing but digits and dots, with at least one dot. So
            // "140" is no heading, yet a lone "." is one.
            for (const auto* heading : { "1.4.0", "2.1", " 1.3.9 ", "." })
                EXPECT_TRUE (QRVChangelogViewport::isVersionHeading (heading)) << heading;
            for (const auto* line : { "Version 1.4.0", "140", "", "1.4.0 beta", "v1.4" })
                EXPECT_FALSE (QRVChangelogViewport::isVersionHeading (line)) << line;

            const auto small = QRVInterfaceDefines::Fonts::INTERTEXT_SM().getHeight();
            const auto large = QRVInterfaceDefines::Fonts::INTERTEXT_LG().getHeight();
            // Were the two fonts equally high, the heights below could not tell a heading from a
            // plain line.
            ASSERT_GT (large, small);

            const auto text = QRVChangelogViewport::buildText ({ "1.4.0", "  Fixed a crash.", "1.3.9", "New presets." });
            // An empty line goes before each heading except the first, and each line ends in a
            // line feed. The last line feed adds no line to the layout: two lines, one empty and
            // two more make five.
            EXPECT_EQ (text.getText(), "1.4.0\n  Fixed a crash.\n\n1.3.9\nNew presets.\n");

            const auto lines = linesOf (text);
            ASSERT_EQ (lines.size(), 5u);
            const std::vector<std::pair<juce::String, float>> expected { { "1.4.0", large }, { "  Fixed a crash.", small }, { "", small },
                                                                          { "1.3.9", large }, { "New presets.", small } };
            for (size_t i = 0; i < expected.size(); ++i)
            {
                EXPECT_EQ (lines[i].text, expected[i].first) << "line " << i;
                EXPECT_FLOAT_EQ (lines[i].fontHeight, expected[i].second) << "line " << i;
            }

            for (int i = 0; i < text.getNumAttributes(); ++i)
                EXPECT_EQ (text.getAttribute (i).colour, QRVInterfaceDefines::Colors::MONO_100);
        }

        TEST (ChangelogText, EveryKindOfLineEndIsOneLineEnd)
        {
            // Two line ends in a row give exactly one empty string. If CR and LF counted
            // separately, the CR LF text would give extra empty strings.
            const juce::StringArray expected { "1.4.0", "Fixed a crash.", "", "1.3.9" };
            for (const auto* text : { "1.4.0\nFixed a crash.\n\n1.3.9", "1.4.0\r\nFixed a crash.\r\n\r\n1.3.9", "1.4.0\rFixed a crash.\r\r1.3.9" })
                EXPECT_EQ (QRVChangelogViewport::splitLines (text), expected) << juce::String (text).replace ("\r", "\\r").replace ("\n", "\\n");
        }

        TEST_F (ChangelogViewport, ACardGivesTheTextItsWidthsAndTheLogIsReadOnce)
        {
            write ("1.5.0\r\nFaster loading.\r\nA long line that has to wrap because it does not fit into the width of the card at all, not even nearly.\r\n"
                   "1.4.0\r\nFixed a crash.\r\n1.3.9\r\nNew presets.\r\n1.3.8\r\nSmaller window sizes.\r\n1.3.0\r\nFirst release.\r\n");
            const auto viewer = show();

            const auto& content = viewer->getContent();
            EXPECT_EQ (viewer->getViewport().getBounds(), juce::Rectangle<int> (0, 0, 404, 150));
            EXPECT_EQ (viewer->getViewport().getScrollBarThickness(), 4);
            // The scroll bar takes 4 of the 404. Of the remaining 400 the text gets 365: 14 are
            // left free before it and 21 after it.
            EXPECT_EQ (content.getWidth(), 400);
            EXPECT_EQ (content.mLayoutWidth, 365);
            EXPECT_LE (content.mLayout.getWidth(), 365.0f);
            EXPECT_EQ (content.getHeight(), juce::roundToInt (content.mLayout.getHeight()) + 16);
            EXPECT_TRUE (content.isVisible());

            // The heading, a line, the long line wrapped onto two, then three times an empty line,
            // a heading and a line: CR LF made no extra lines.
            ASSERT_EQ (content.mLayout.getNumLines(), 16);
            EXPECT_GT (content.getHeight(), viewer->getHeight()) << "scrolls";

            // Read once: a later change of the file shows nothing new.
            const auto height = content.getHeight();
            write ("9.9.9\nA completely different change log.\n");
            viewer->repaint();
            mSnapshot = mWindow->snapshot();
            EXPECT_EQ (content.getHeight(), height);
            EXPECT_EQ (content.mLayout.getNumLines(), 16);

            // The first text pixels start 14 pixels into the content (x 22 in the card).
            int firstInk = -1;
            // Columns are the outer loop, so the first bright pixel found lies in the leftmost
            // column with ink. The upper bound of 24 leaves room for the blank edge of the first
            // glyph.
            for (int x = 8; x < 60 && firstInk < 0; ++x)
                for (int y = 8; y < 30 && firstInk < 0; ++y)
                    if (mSnapshot.getPixelAt (x, y).getBrightness() > 0.5f)
                        firstInk = x;
            EXPECT_GE (firstInk, 22);
            EXPECT_LE (firstInk, 24);

            QRVScreenshots::save (mSnapshot, "ChangelogViewport");
        }

        TEST_F (ChangelogViewport, AMissingLogShowsNothingUntilItAppears)
        {
            const auto viewer = show();
            EXPECT_EQ (viewer->getContent().mLayout.getNumLines(), 0);
            // Without text the 16 pixels of padding are not added either, so the content has no
            // height at all.
            EXPECT_EQ (viewer->getContent().getHeight(), 0);

            write ("1.5.0\nNew.\n");
            // The first paint found no file. That result must not be kept as the log, or this
            // second paint would still show nothing.
            viewer->repaint();
            mWindow->snapshot();
            EXPECT_EQ (viewer->getContent().mLayout.getNumLines(), 2);
        }

        TEST_F (ChangelogViewport, ALogThatNoStringCanHoldShowsNothing)
        {
            // An overlong zero: a juce::String holding it would write past each copy of itself.
            const std::string bytes = "1.5.0\nNew \xc0\x80" + std::string (64, 'x') + "\n";
            changelog().getParentDirectory().createDirectory();
            // Written as raw bytes, because write() would need a juce::String of them. The first
            // line alone is well formed, so zero lines below means that the whole file is turned
            // down, not just the bad line.
            ASSERT_TRUE (changelog().replaceWithData (bytes.data(), bytes.size()));

            const auto viewer = show();
            EXPECT_EQ (viewer->getContent().mLayout.getNumLines(), 0);
            EXPECT_EQ (viewer->getContent().getHeight(), 0);
        }

        TEST_F (ChangelogViewport, APipeOrADeviceAtTheLogsPathShowsNothingAndHoldsNothingUp)
        {
            // A pipe with no writer would hold the message thread in its opening for ever.
            changelog().getParentDirectory().createDirectory();
            const auto path = changelog().getFullPathName();
            for (const bool isPipe : { true, false })
            {
                // Clears away the pipe of the first round, since symlink fails where the path
                // already exists.
                changelog().deleteFile();
                // The two cases fail differently: opening the pipe to read would block, while
                // /dev/zero opens at once but never comes to an end.
                ASSERT_EQ (isPipe ? mkfifo (path.toRawUTF8(), 0644) : symlink ("/dev/zero", path.toRawUTF8()), 0);

                const auto viewer = show();
                EXPECT_EQ (viewer->getContent().mLayout.getNumLines(), 0) << isPipe;
                EXPECT_EQ (viewer->getContent().getHeight(), 0) << isPipe;
                // The viewer must also leave what it found in place, neither deleting nor
                // replacing it.
                EXPECT_EQ (qrvDescribePath (changelog()), isPipe ? "pipe" : "link to /dev/zero");
                // Closed before the next round, because show() would otherwise build a second
                // window on the card while the first still held it.
                mWindow.reset();
            }
        }

        TEST_F (ChangelogViewport, AHugeLogIsCutAtTheCapOnAWholeCharacter)
        {
            // Three-byte characters, so that the cap falls inside one.
            const auto line = juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x82\xac"), 40) + "\n";
            juce::String text;
            while (text.getNumBytesAsUTF8() < (size_t) QRVChangelogViewport::MAX_CHANGELOG_BYTES * 2)
                text << line;
            write (text);

            const auto viewer = show();
            const auto& layout = viewer->getContent().mLayout;
            // If the cap were 1000 bytes, 8 whole lines would take 968 and leave 32: ten whole
            // characters and two bytes of an eleventh, which has to be dropped. The layout would
            // then have 9 lines, within the bounds of 8 and 10.
            EXPECT_GE (layout.getNumLines(), QRVChangelogViewport::MAX_CHANGELOG_BYTES / 121);
            // 121 bytes a line: the cap keeps the whole lines below it and part of one more.
            EXPECT_LE (layout.getNumLines(), QRVChangelogViewport::MAX_CHANGELOG_BYTES / 121 + 2);
        }
    }
}
