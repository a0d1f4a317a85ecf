/*
 * Drives a real processor's issue queue and reads the popup back three ways: component state such
 * as bounds and texts, pixels of a snapshot, and the effect of clicks sent to the window. Each
 * test calls open() first, since view and window do not exist before it, then adds issues or shows
 * the default card and asks shownCard() which card is up. Pixel positions are card coordinates,
 * because cardImage() cuts the card out of the view's picture. Painting is part of the sequence:
 * the navigator's arrows get their visibility during a paint, so a snapshot comes before they are
 * checked or clicked.
 */
#include "BinaryData.h"
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "core/threads/QRVThreadPoolManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "processor/TiravoAudioProcessor.h"
#include "services/issues/QRVIssueConnectionFailed.h"
#include "services/issues/QRVIssueDiskPermissionsFailed.h"
#include "services/issues/QRVIssueDownloadNewVersion.h"
#include "services/issues/QRVIssueForcedVersionDownloadNotification.h"
#include "services/issues/QRVIssueForcedVersionInstallerPopup.h"
#include "services/issues/QRVIssueInstallNewVersion.h"
#include "services/issues/QRVIssueInstallNewVersionConfirm.h"
#include "services/issues/QRVIssueMaintenanceMode.h"
#include "services/issues/QRVIssueNoDiskAccess.h"
#include "services/issues/QRVIssueNotification.h"
#include "services/issues/QRVIssueYesNo.h"
#include "services/updates/QRVCheckForUpdateJob.h"
#include "services/updates/QRVDownloadUpdateJob.h"
#include "services/updates/QRVUpdateCheckRecord.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_ActionableIssuePanelButton.h"
#include "support/QRVTestEnvironment.h"
#include "ui/shell/QRVActionableIssueView.h"
#include "ui/shell/QRVChangelogViewport.h"
#include "ui/shell/QRVEffectPanelBase.h"
#include "ui/shell/QRVMainView.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>
#include <thread>

// The issue popup of a real instance in a real window, over its main view: the cards follow the
// instance's issue queue, their sizes, texts and buttons read back from the component tree and
// the picture, the navigator pages through the queue, buttons act on the queue through clicks
// delivered to the window, and one picture per kind of card.

namespace QRVActionableIssueViewTest
{
    namespace
    {
        namespace Colors = QRVInterfaceDefines::Colors;
        using Panel = QRVActionableIssueView::Panel;
        using IssuePointer = std::shared_ptr<QRVIssues::IssueBase>;

        // Centred in the 746 x 431 view, halves rounded down: (746 - 332) / 2 = 207 and (431 -
        // 340) / 2 = 45.5, so 45. Another view size in open() moves this rectangle.
        const juce::Rectangle<int> plainCard { 207, 45, 332, 340 };
        // Centred the same way: (746 - 420) / 2 = 163 and (431 - 376) / 2 = 27.5, so 27. This is
        // the short form of the card, for views less than 433 high.
        const juce::Rectangle<int> changelogCard { 163, 27, 420, 376 };

        /** A download job that holds its pool thread until released: the installer download as
            the default card sees it while it runs. */
        class HeldDownload : public QRVDownloadUpdateJob
        {
        public:
            using QRVDownloadUpdateJob::QRVDownloadUpdateJob;

            // Stands in for the real transfer, so nothing is downloaded. The test waits for
            // mStarted, reads the card while this thread is blocked, then signals mRelease to let
            // the job end.
            JobStatus runJob() override
            {
                mStarted.signal();
                // Bounded at ten seconds, so a test that ends early without releasing the job does
                // not hold the pool thread for good.
                mRelease.wait (10000);
                return jobHasFinished;
            }

            // These events latch a signal until a wait consumes it, so a signal sent before the
            // other thread has begun to wait is not lost.
            juce::WaitableEvent mStarted, mRelease;
        };

        /** Rows of a card's picture that hold ink (pixels that differ from the card's own fill
            in that row) between two columns: the backplate is a vertical gradient, so the
            pixel at x 4 of the same row is the fill. */
        std::vector<int> inkRows (const juce::Image& card, int top, int bottom, int left, int right)
        {
            // Both ranges are half-open: the rows stop before bottom and the columns before right.
            // Rows come out in ascending order and once each, which countBands() relies on.
            std::vector<int> rows;
            for (int y = top; y < bottom; ++y)
            {
                // Column 4 has to be free of ink in the scanned rows. If a glyph reached it, the
                // ink colour would be taken for the fill and the blank pixels reported instead.
                const auto fill = card.getPixelAt (4, y);
                // A distance of 40 or less still counts as fill, so a row touched only by the
                // faint edge of a glyph is not reported.
                for (int x = left; x < right; ++x)
                    if (QRVViewTestSupport::channelDistance (card.getPixelAt (x, y), fill) > 40)
                    {
                        rows.push_back (y);
                        // One pixel settles the row. Without the break a row would be pushed again
                        // for each further ink pixel, and countBands() would take every repeat for
                        // a new band.
                        break;
                    }
            }
            return rows;
        }

        /** Runs of consecutive rows: the lines of a text. */
        int countBands (const std::vector<int>& rows)
        {
            // A row opens a band when it does not directly follow the row before it: 172, 173,
            // 174, 186, 187 gives 2, and an empty list gives 0. Two lines of text with no blank
            // row between them count as one.
            int bands = 0;
            for (size_t i = 0; i < rows.size(); ++i)
                if (i == 0 || rows[i] != rows[i - 1] + 1)
                    ++bands;
            return bands;
        }

        // googletest builds a new fixture for each test, so no queue, settings object or window is
        // carried over within the fixture. The view and the window stay null until open().
        class IssuePopup : public ::testing::Test
        {
        protected:
            IssuePopup()
            {
                // The members are already built at this point, but no window is: mWindow is first
                // filled in open(), so the window system is prepared in time.
                QRVTestWindow::prepareWindowSystem();
            }

            ~IssuePopup() override
            {
                // The pointer leaves with the window: later tests' windows open where it was.
                if (mWindow != nullptr)
                    QRVViewTestSupport::moveAway (*mView);
                // The window was built around a reference to the view, so it goes first. The
                // processor the view points to is a member and outlives both.
                mWindow.reset();
                mView.reset();
            }

            QRVActionableIssueManagerInterface& issues() { return *mProcessor.getActionableIssueManager(); }

            /** The main view in a window, 746 x 431, as the editor holds it. */
            void open()
            {
                // The queue has to be empty before the view is built, because the tests compare
                // against exact queue sizes and positions that count only their own issues.
                ASSERT_EQ (issues().getNumIssues(), 0) << "start-up queued nothing";
                mView = std::make_unique<QRVMainView> (&mProcessor);
                // The expected coordinates in the tests rest on this size. At 431 high the view is
                // two pixels below the 433 at which change-log cards turn tall.
                mView->setBounds (0, 0, 746, 431);
                mWindow = std::make_unique<QRVTestWindow> (*mView);
            }

            QRVActionableIssueView& popup() { return mView->getActionableIssueView(); }

            /** The card on top: the active issue's, or the default card. Null when none shows. */
            Panel* shownCard()
            {
                // Issue cards are looked at before the default card, so a visible one wins. Only
                // the cards' own visible flags are read, not the popup's: a card can be returned
                // while the popup itself is hidden.
                for (auto* panel : popup().getPanels())
                    if (panel->isVisible())
                        return panel;
                return popup().getDefaultPanel().isVisible() ? &popup().getDefaultPanel() : nullptr;
            }

            // Tests pass show as false to queue an issue without it taking over from the active
            // card; the default brings it to the front. The returned pointer keeps the issue alive
            // after it has left the queue, so it can still be compared and looked up.
            IssuePointer add (IssuePointer issue, bool show = true, bool notify = true)
            {
                issues().addActionableIssue (issue, show, notify);
                return issue;
            }

            /** Waits until the instance's own update check (against the test runs' closed port)
                has ended, so that what it records no longer changes under the test. */
            void waitForUpdateCheck()
            {
                auto* pools = mProcessor.getThreadPoolManagerInterface();
                // The wait keeps the message loop turning for up to ten seconds, and running out
                // of time is a failure. The extra 20 ms afterwards give messages posted near the
                // end of the job time to arrive.
                ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! pools->anyActiveJobsMatchingType<QRVCheckForUpdateJob>(); }, 10000));
                qrvRunMessageLoopFor (20);
            }

            // Goes through the processor's message route instead of setting the popup visible, so
            // the popup's own reaction is what gets tested. Callers read the popup straight
            // afterwards, without running the message loop in between.
            void showPopup() { mProcessor.getMessageManagerInterface()->postMessage (QRVActionableIssueView::showMessage); }

            /** A click on the middle of a component, delivered to the window. */
            void click (juce::Component& target)
            {
                // The centre is converted from the target's own coordinates to the view's, so the
                // target may sit at any depth below the view.
                mWindow->click (mView->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat());
            }

            QRVButton* button (Panel& card, const juce::String& label)
            {
                for (auto* candidate : card.getButtons())
                    if (candidate->getButtonText() == label)
                        return candidate;
                // Reported with ADD_FAILURE because the ASSERT_ macros can only be used in
                // functions that return void, and this one returns a pointer.
                ADD_FAILURE() << "no button " << label;
                return nullptr;
            }

            juce::Rectangle<int> boundsInView (juce::Component& component)
            {
                return mView->getLocalArea (&component, component.getLocalBounds());
            }

            /** The whole view as it paints now, and the shown card cut from it. */
            juce::Image snapshot() { return mWindow->snapshot(); }
            // Pixel (0, 0) of the result is the card's top-left corner, so the bounds of a card's
            // direct children serve as pixel positions. Each call takes a new snapshot, and some
            // tests call it only for the paint that comes with it.
            juce::Image cardImage (Panel& card) { return snapshot().getClippedImage (boundsInView (card)); }

            juce::StringArray buttonLabels (const Panel& card)
            {
                juce::StringArray labels;
                for (auto* candidate : card.getButtons())
                    labels.add (candidate->getButtonText());
                return labels;
            }

            // The tests write the file before they add the offer that names the same version, so
            // the text is on disk when the card is made.
            static void writeChangelog (const juce::String& version, const juce::String& text)
            {
                const auto file = QRVFolderManager::getUpdateChangelog (version);
                ASSERT_TRUE (file.getParentDirectory().createDirectory());
                // No byte order mark is written, and the null line-ending argument leaves each \n
                // as given, so the file holds exactly the text passed in.
                ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
            }

            // Members are built from top to bottom and destroyed in reverse: the data home is in
            // place before the processor starts and outlasts it, and the processor outlasts the
            // view that points to it.
            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            std::unique_ptr<QRVMainView> mView;
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        //==============================================================================
        TEST_F (IssuePopup, AnEmptyQueueShowsTheDefaultCardWithNameVersionStatusAndOneCloseButton)
        {
            open();
            waitForUpdateCheck();
            // The instance's own check fails in a test run and leaves a failure on record. The
            // success has to be recorded after that check has ended, since the card goes by the
            // later of the two and treats equal times as a failed check.
            QRVUpdateCheckRecord::recordSuccess (&mProcessor);
            EXPECT_FALSE (popup().isVisible());

            showPopup();
            ASSERT_TRUE (popup().isVisible());
            auto* card = shownCard();
            ASSERT_EQ (card, &popup().getDefaultPanel());
            EXPECT_EQ (popup().getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
            EXPECT_EQ (card->getBounds(), plainCard);

            EXPECT_EQ (card->getTitleText(), "Tiravo v1.4.0");
            EXPECT_EQ (card->getSubText(), "You're up to date!");
            EXPECT_EQ (card->getPromptText(), "");
            ASSERT_EQ (card->getButtons().size(), 1);
            EXPECT_EQ (card->getButtons()[0]->getButtonText(), "Close");
            // The single button fills the card inside a one-pixel edge: 332 - 2 = 330 wide, and
            // 300 + 39 = 339 leaves the last of the 340 rows free.
            EXPECT_EQ (card->getButtons()[0]->getBounds(), juce::Rectangle<int> (1, 300, 330, 39));
            EXPECT_EQ (card->getChangelog(), nullptr);

            const auto image = cardImage (*card);
            QRVScreenshots::save (snapshot(), "IssuePopup_Default");

            // The dotted divider: 19 x 4 dots of MONO_900, 2 pixels wide, 4 apart, from
            // x = w / 2 - 38 and y 228. A dot's pixel is mostly covered (a circle of radius 1
            // over a 2 x 2 square covers pi / 4 of each of its pixels); the gap beside it is fill.
            for (int row = 0; row < 4; ++row)
                for (int column = 0; column < 19; ++column)
                {
                    // The first dot sits at x 128, y 228. The last one, column 18 and row 3, is at
                    // x = 128 + 72 = 200 and y = 228 + 12 = 240, so the dots cover x 128 to 201
                    // and y 228 to 241.
                    const int x = 332 / 2 - 38 + 4 * column, y = 228 + 4 * row;
                    // Two pixels to the right of a dot's left edge is the first gap pixel. It
                    // serves as the fill the dot is blended with, and the comparison with column 4
                    // below proves that the gap really is blank.
                    const auto fill = image.getPixelAt (x + 2, y);
                    // pi / 4 is about 0.785, so the expected colour is roughly 78.5 percent
                    // MONO_900 over the fill. The tolerance of 12 leaves room for the way the
                    // renderer rounds partly covered pixels.
                    const auto expected = fill.interpolatedWith (Colors::MONO_900, juce::MathConstants<float>::pi / 4.0f);
                    EXPECT_LE (QRVViewTestSupport::channelDistance (image.getPixelAt (x, y), expected), 12) << column << "," << row;
                    EXPECT_LE (QRVViewTestSupport::channelDistance (fill, image.getPixelAt (4, y)), 2) << "gap " << column << "," << row;
                }
            // Nothing beyond the divider's ends.
            EXPECT_LE (QRVViewTestSupport::channelDistance (image.getPixelAt (332 / 2 - 38 - 3, 228), image.getPixelAt (4, 228)), 2);
            // A twentieth column would start at 128 + 76 = 204, so x 205 would lie inside it. On
            // the other side, x 125 would belong to a dot starting at 124.
            EXPECT_LE (QRVViewTestSupport::channelDistance (image.getPixelAt (332 / 2 - 38 + 4 * 19 + 1, 228), image.getPixelAt (4, 228)), 2);

            // The title's line and the status's line hold ink; the prompt's line holds none.
            EXPECT_FALSE (inkRows (image, 146, 168, 12, 320).empty());
            EXPECT_FALSE (inkRows (image, 172, 220, 24, 308).empty());
            EXPECT_TRUE (inkRows (image, 256, 280, 12, 320).empty());

            // "Close" hides the popup and leaves the queue as it was.
            click (*card->getButtons()[0]);
            EXPECT_FALSE (popup().isVisible());
            EXPECT_EQ (issues().getNumIssues(), 0);
        }

        TEST_F (IssuePopup, TheDefaultCardSaysSoWhileAnUpdateDownloads)
        {
            open();
            auto* pools = mProcessor.getThreadPoolManagerInterface();
            const auto download = std::make_shared<HeldDownload> (&mProcessor);
            pools->processJob (download, {}, {});
            // Being queued is not enough: the job has to be on its pool thread and blocked before
            // the card is read, or the text could depend on timing.
            ASSERT_TRUE (download->mStarted.wait (5000));

            showPopup();
            // The instance's own update check may be running or may have failed by now, and the
            // test does not wait for it here, so the download text has to win in either case.
            EXPECT_EQ (shownCard()->getSubText(), "Downloading update...");
            QRVScreenshots::save (snapshot(), "IssuePopup_DefaultDownloading");

            download->mRelease.signal();
            // Releasing the job only lets runJob() return on the pool thread. The pool lets go of
            // it some time later, so the test polls until it is gone.
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! pools->containsJob (download); }));
            waitForUpdateCheck();
            QRVUpdateCheckRecord::recordSuccess (&mProcessor);
            // The popup is not shown a second time: the text has to follow the state while the
            // same card stays up.
            EXPECT_EQ (shownCard()->getSubText(), "You're up to date!");
        }

        TEST_F (IssuePopup, TheDefaultCardSaysWhenTheUpdateCheckCouldNotBeMadeAndWhenOneLastSucceeded)
        {
            // Offline for real: the instance's own check finds nothing listening and says so.
            open();
            waitForUpdateCheck();
            showPopup();
            ASSERT_EQ (shownCard(), &popup().getDefaultPanel());
            EXPECT_EQ (shownCard()->getSubText(), "Could not check for updates.\nNo check has succeeded yet.");
            shownCard()->repaint();
            QRVScreenshots::save (snapshot(), "IssuePopup_DefaultCheckFailed");

            // juce::Time counts months from 0, so 11 is December: earlier is 1 December 2026,
            // 09:05 and later is 2 December 2026, 18:30.
            const juce::Time earlier (2026, 11, 1, 9, 5), later (2026, 11, 2, 18, 30);
            struct Case
            {
                // An empty optional leaves that record absent altogether, which is not the same as
                // an old time.
                std::optional<juce::Time> success, failure;
                juce::String expected;
            };
            // The second case shows that a failure older than the last success is not mentioned.
            // The third is the tie: with equal times the check counts as failed, and the success
            // is still quoted as the last one.
            const Case cases[] = {
                { earlier, later, "Could not check for updates.\nLast successful check: 01 Dec 2026, 09:05." },
                { later, earlier, "You're up to date!" },
                { later, later, "Could not check for updates.\nLast successful check: 02 Dec 2026, 18:30." },
                { std::nullopt, std::nullopt, "Not checked for updates yet." },
            };

            auto& settings = *mProcessor.getGlobalInfo();
            for (const auto& c : cases)
            {
                // Both records are cleared before each case. Otherwise the last case, which writes
                // neither, would still see the times left behind by the third.
                settings.getGlobalValueTree().removeProperty (QRVUpdateCheckRecord::LAST_SUCCESS, nullptr);
                settings.getGlobalValueTree().removeProperty (QRVUpdateCheckRecord::LAST_FAILURE, nullptr);
                if (c.success.has_value())
                    QRVUpdateCheckRecord::recordSuccess (&mProcessor, *c.success);
                if (c.failure.has_value())
                    QRVUpdateCheckRecord::recordFailure (&mProcessor, *c.failure);
                EXPECT_EQ (shownCard()->getSubText(), c.expected);
            }

            // The loop ends with nothing on record, so the state for the picture is set up again,
            // and the repaint asks for a drawing made after these changes.
            QRVUpdateCheckRecord::recordSuccess (&mProcessor, earlier);
            QRVUpdateCheckRecord::recordFailure (&mProcessor, later);
            shownCard()->repaint();
            QRVScreenshots::save (snapshot(), "IssuePopup_DefaultCheckFailedSinceLastSuccess");
        }

        TEST_F (IssuePopup, TheNavigatorCountsAndWrapsAndHidesWithOneIssue)
        {
            open();
            const auto first = add (std::make_shared<QRVIssues::ConnectionFailed> (&mProcessor));
            ASSERT_TRUE (popup().isVisible());
            auto* card = shownCard();
            ASSERT_NE (card, nullptr);
            ASSERT_EQ (card->getIssue(), first);
            EXPECT_EQ (card->getBounds(), plainCard);

            // One issue: neither arrows nor counter, and the navigator's corner holds no ink.
            auto& navigator = card->getNavigator();
            // Taken before the visibility checks, because the arrows are shown or hidden while the
            // card paints.
            auto image = cardImage (*card);
            EXPECT_EQ (navigator.getBounds(), juce::Rectangle<int> (8, 4, 39, 16));
            EXPECT_TRUE (navigator.isVisible());
            EXPECT_FALSE (navigator.getPreviousButton().isVisible());
            EXPECT_FALSE (navigator.getNextButton().isVisible());
            EXPECT_TRUE (inkRows (image, 6, 20, 8, 47).empty());

            // Three issues, the first active: 1/3 drawn between the arrows.
            const auto second = add (std::make_shared<QRVIssues::MaintenanceMode> (&mProcessor), false, true);
            const auto third = add (std::make_shared<QRVIssues::DiskPermissionsFailed> (&mProcessor, mDataHome.getRoot().getChildFile ("locked")), false, true);
            ASSERT_EQ (issues().getNumIssues(), 3);
            // Kept for its order: the test asks the queue which issue is last and does not assume
            // that the one added last is.
            const auto queue = issues().getAllIssues();
            ASSERT_EQ (issues().getActiveIssue(), first);
            ASSERT_EQ (shownCard(), card);

            image = cardImage (*card);
            EXPECT_EQ (navigator.getCounterText(), "1/3");
            EXPECT_TRUE (navigator.getPreviousButton().isVisible());
            EXPECT_TRUE (navigator.getNextButton().isVisible());
            EXPECT_EQ (navigator.getPreviousButton().getBounds(), juce::Rectangle<int> (0, 3, 7, 11));
            EXPECT_EQ (navigator.getNextButton().getBounds(), juce::Rectangle<int> (31, 3, 7, 11));
            // In card coordinates the previous arrow covers x 8 to 14 and the next one x 39 to 45.
            // The scan of x 16 to 37 therefore sees the counter and no arrow ink.
            EXPECT_FALSE (inkRows (image, 4, 20, 8 + 8, 8 + 30).empty()) << "the counter";
            QRVScreenshots::save (snapshot(), "IssuePopup_ConnectionFailed_1of3");

            // The previous arrow on the first issue goes to the last one in the queue.
            click (navigator.getPreviousButton());
            EXPECT_EQ (issues().getActiveIssue(), queue.back());
            // Positions count from 1, in step with the counter text, so the last of three issues
            // is at 3.
            EXPECT_EQ (issues().getActiveIssuePosition(), 3);
            auto* last = shownCard();
            ASSERT_NE (last, nullptr);
            EXPECT_EQ (last->getIssue(), queue.back());
            EXPECT_FALSE (card->isVisible());
            EXPECT_EQ (last->getNavigator().getCounterText(), "3/3");
            // Passing false asks about the card itself and leaves its children out, so focus
            // resting on one of its buttons would not satisfy this.
            EXPECT_TRUE (last->hasKeyboardFocus (false));

            // And the next arrow on the last one wraps to the first.
            cardImage (*last);
            // The picture taken just above is thrown away. It is there for its paint, which gives
            // this card its visible arrows before one of them is clicked.
            click (last->getNavigator().getNextButton());
            EXPECT_EQ (issues().getActiveIssue(), first);
            EXPECT_EQ (shownCard(), card);
            EXPECT_TRUE (card->hasKeyboardFocus (false));
            juce::ignoreUnused (second, third);
        }

        TEST_F (IssuePopup, AnUnskippableCardHasNeitherCrossNorNavigator)
        {
            open();
            add (std::make_shared<QRVIssues::ConnectionFailed> (&mProcessor));
            // Added with the default show flag, so the notice takes over from the connection card,
            // which stays in the queue behind it.
            const auto notice = add (std::make_shared<QRVIssues::Notification> (
                &mProcessor, QRVIssues::IssueBase::IconData { BinaryData::actionable_issue_panel_urgent_icon_svg, BinaryData::actionable_issue_panel_urgent_icon_svgSize },
                "Preset Not Found", "The preset file could not be found.", ""));
            auto* card = shownCard();
            ASSERT_NE (card, nullptr);
            ASSERT_EQ (card->getIssue(), notice);
            ASSERT_EQ (issues().getNumIssues(), 2);

            const auto image = cardImage (*card);
            EXPECT_FALSE (card->getCloseButton().isVisible());
            EXPECT_FALSE (card->getNavigator().isVisible());
            EXPECT_TRUE (inkRows (image, 4, 30, 8, 47).empty()) << "no counter";
            EXPECT_TRUE (inkRows (image, 10, 30, 302, 322).empty()) << "no cross";
            QRVScreenshots::save (snapshot(), "IssuePopup_Notification");

            // A skippable card shows both, the cross drawn in its corner.
            issues().incrementActiveIssue (false);
            // With two issues queued, a step in either direction lands on the other one, so the
            // test needs no assumption about their order.
            auto* skippable = shownCard();
            ASSERT_NE (skippable, card);
            const auto other = cardImage (*skippable);
            EXPECT_TRUE (skippable->getCloseButton().isVisible());
            // The cross ends at x 322, ten pixels from the card's right edge and as far from the
            // edge as it is from the top. The ink scans cover exactly this box.
            EXPECT_EQ (skippable->getCloseButton().getBounds(), juce::Rectangle<int> (302, 10, 20, 20));
            EXPECT_FALSE (inkRows (other, 10, 30, 302, 322).empty());

            // The cross hides the popup; the issue stays.
            click (skippable->getCloseButton());
            EXPECT_FALSE (popup().isVisible());
            EXPECT_EQ (issues().getNumIssues(), 2);
        }

        TEST_F (IssuePopup, AButtonAnsweringTruePopsItsIssueAndShowsTheNextOrHides)
        {
            open();
            const auto first = add (std::make_shared<QRVIssues::ConnectionFailed> (&mProcessor));
            const auto second = add (std::make_shared<QRVIssues::MaintenanceMode> (&mProcessor), false, true);
            auto* card = shownCard();
            ASSERT_EQ (card->getIssue(), first);
            ASSERT_EQ (buttonLabels (*card), juce::StringArray ("Dismiss"));

            click (*button (*card, "Dismiss"));
            EXPECT_FALSE (issues().containsIssue (first));
            EXPECT_EQ (issues().getActiveIssue(), second);
            ASSERT_TRUE (popup().isVisible());
            auto* next = shownCard();
            ASSERT_NE (next, nullptr);
            EXPECT_EQ (next->getIssue(), second);
            EXPECT_TRUE (next->hasKeyboardFocus (false));

            // The card whose click popped its issue went at the next update, not inside its click.
            EXPECT_EQ (popup().findPanel (first), card);
            // This click brings on another update of the popup. By then the first card is no
            // longer inside its own click, so it can be dropped.
            click (*button (*next, "Dismiss"));
            EXPECT_EQ (popup().findPanel (first), nullptr);
            EXPECT_EQ (issues().getNumIssues(), 0);
            EXPECT_FALSE (popup().isVisible());

            // Whatever left the queue has no card after the next update.
            popup().update();
            EXPECT_TRUE (popup().getPanels().isEmpty());
        }

        TEST_F (IssuePopup, ACardSurvivesAnActionThatChangesTheQueue)
        {
            open();
            // Filled in after add(), because the callback has to name the very issue it is passed
            // to. The variable question keeps that issue alive, so lock() still yields it after
            // the pop.
            std::weak_ptr<QRVIssues::IssueBase> self;
            bool cardKeptDuringAction = false;
            const auto question = add (std::make_shared<QRVIssues::YesNo> (
                &mProcessor, "Resave all subpresets?", "Every sub-preset is written again.", "Continue?",
                [&]
                {
                    // The action takes its own issue out of the queue and adds a follow-up.
                    issues().popActionableIssue (self.lock());
                    add (std::make_shared<QRVIssues::MaintenanceMode> (&mProcessor), false, true);
                    // Looked up while the callback is still running and its issue has already left
                    // the queue. If the card were deleted at this point, the click would return
                    // into a destroyed component.
                    cardKeptDuringAction = popup().findPanel (self.lock()) != nullptr;
                },
                nullptr, "Yes", "No", QRVIssues::IssueBase::IconData { BinaryData::actionable_issue_panel_bell_icon_svg, BinaryData::actionable_issue_panel_bell_icon_svgSize }));
            self = question;
            auto* card = shownCard();
            ASSERT_EQ (card->getIssue(), question);
            ASSERT_EQ (buttonLabels (*card), juce::StringArray ({ "Yes", "No" }));
            // Two buttons share the 330 pixels inside the edge with a gap of 2: the first covers x
            // 1 to 164, the second x 167 to 330.
            EXPECT_EQ (card->getButtons()[0]->getBounds(), juce::Rectangle<int> (1, 300, 164, 39));
            EXPECT_EQ (card->getButtons()[1]->getBounds(), juce::Rectangle<int> (167, 300, 164, 39));
            QRVScreenshots::save (snapshot(), "IssuePopup_YesNo");

            // The row follows the card's rounded bottom: the first button rounds its bottom-left
            // corner only, the last its bottom-right one; the corner pixel shows the card.
            const auto styleOf = [] (QRVButton& b) { return dynamic_cast<QRVBS_ActionableIssuePanelButton*> (b.getButtonStyle()); };
            ASSERT_NE (styleOf (*card->getButtons()[0]), nullptr);
            EXPECT_TRUE (styleOf (*card->getButtons()[0])->mRoundBottomLeftCorner);
            EXPECT_FALSE (styleOf (*card->getButtons()[0])->mRoundBottomRightCorner);
            EXPECT_FALSE (styleOf (*card->getButtons()[1])->mRoundBottomLeftCorner);
            EXPECT_TRUE (styleOf (*card->getButtons()[1])->mRoundBottomRightCorner);
            const auto image = cardImage (*card);
            // x 164 is the last column of the first button, x 167 the first of the second, and y
            // 338 the last row of both (300 + 39 - 1), so these pixels are the inner bottom
            // corners.
            EXPECT_LE (QRVViewTestSupport::channelDistance (image.getPixelAt (164, 338), Colors::MONO_900), 2) << "square inner corners";
            EXPECT_LE (QRVViewTestSupport::channelDistance (image.getPixelAt (167, 338), Colors::MONO_900), 2);
            EXPECT_LE (QRVViewTestSupport::channelDistance (image.getPixelAt (330, 300), Colors::MONO_900), 2) << "square top corners";
            for (int i = 0; i < 2; ++i)
            {
                // Each button alone: its rounded corner lets the card through, its square ones not.
                auto& b = *card->getButtons()[i];
                // Drawn without the card behind it, a button leaves the pixels it does not paint
                // transparent, so the alpha value tells a rounded corner from a square one.
                const auto alone = b.createComponentSnapshot (b.getLocalBounds(), true, 1.0f);
                // For the first button outer is x 0 and inner is x 163; for the second they change
                // places.
                const int outer = i == 0 ? 0 : b.getWidth() - 1, inner = i == 0 ? b.getWidth() - 1 : 0;
                EXPECT_LT (alone.getPixelAt (outer, b.getHeight() - 1).getAlpha(), 128) << i;
                EXPECT_GT (alone.getPixelAt (inner, b.getHeight() - 1).getAlpha(), 240) << i;
                EXPECT_GT (alone.getPixelAt (outer, 0).getAlpha(), 240) << i;
            }

            click (*card->getButtons()[0]);
            EXPECT_TRUE (cardKeptDuringAction);
            EXPECT_FALSE (card->isHandlingClick());
            // The count goes from 1 to 0 when the action pops its own issue and back to 1 with the
            // follow-up. Answering "Yes" must not take the follow-up out as well.
            ASSERT_EQ (issues().getNumIssues(), 1);
            EXPECT_EQ (shownCard()->getIssue()->getMessageToUser(), "Maintenance Mode");
        }

        TEST_F (IssuePopup, AButtonAnsweringFalseKeepsItsIssueAndCard)
        {
            open();
            writeChangelog ("1.5.0", "1.5.0\nFaster loading.");
            const auto offer = add (std::make_shared<QRVIssues::DownloadNewVersion> (&mProcessor, "1.5.0", false));
            auto* card = shownCard();
            ASSERT_EQ (card->getIssue(), offer);
            ASSERT_EQ (buttonLabels (*card), juce::StringArray ({ "Ignore", "Download" }));

            // "Ignore" hides the popup itself and answers false.
            click (*button (*card, "Ignore"));
            // Gives a pending update the chance to run. A card dropped by mistake would be missing
            // from the lookup below.
            qrvRunMessageLoopFor (20);
            EXPECT_FALSE (popup().isVisible());
            EXPECT_TRUE (issues().containsIssue (offer));
            EXPECT_EQ (popup().findPanel (offer), card);
        }

        TEST_F (IssuePopup, AClickOnACardWhoseIssueLeftOnAnotherThreadDoesNotDeleteIt)
        {
            open();
            const auto first = add (std::make_shared<QRVIssues::ConnectionFailed> (&mProcessor));
            add (std::make_shared<QRVIssues::MaintenanceMode> (&mProcessor), false, true);
            // With a third issue queued, two are left to step between once the first has gone.
            add (std::make_shared<QRVIssues::DiskPermissionsFailed> (&mProcessor, mDataHome.getRoot().getChildFile ("locked")), false, true);
            auto* card = shownCard();
            ASSERT_EQ (card->getIssue(), first);
            cardImage (*card);   // the paint that shows the arrows
            ASSERT_TRUE (card->getNavigator().getNextButton().isVisible());

            // The request manager drops the issue on a pool thread; its change message is still
            // on the way when the user steps on.
            std::thread ([&] { issues().popActionableIssue (first); }).join();
            // join() has returned, so the pop is complete, but the message loop has not run since.
            // The popup therefore still holds the card of an issue the queue no longer knows when
            // this click arrives.
            click (card->getNavigator().getNextButton());
            EXPECT_EQ (popup().findPanel (first), card) << "kept through its own click";

            // Now the waiting change message is delivered, and since the click is over, the update
            // may delete the card.
            qrvRunMessageLoopFor (50);
            EXPECT_EQ (popup().findPanel (first), nullptr);
            EXPECT_EQ (shownCard()->getIssue(), issues().getActiveIssue());
        }

        TEST_F (IssuePopup, AnUpdateOfferShowsItsChangeLogInTheLargerCard)
        {
            open();
            writeChangelog ("1.5.0", "1.5.0\nFaster loading.\nA new preset browser.\n\n1.4.1\nFixed a crash when the window closed.\n"
                                     "1.4.0\nAdaptive Q.\nMid and side routing.\n1.3.9\nNew presets.");
            const auto offer = add (std::make_shared<QRVIssues::DownloadNewVersion> (&mProcessor, "1.5.0", false));
            auto* card = shownCard();
            ASSERT_EQ (card->getIssue(), offer);
            EXPECT_EQ (card->getBounds(), changelogCard);
            ASSERT_NE (card->getChangelog(), nullptr);
            EXPECT_EQ (card->getChangelog()->getBounds(), juce::Rectangle<int> (8, 164, 404, 165));
            // The log above ends at 164 + 165 = 329, seven pixels before this row. The buttons
            // again leave a one-pixel edge and a gap of 2: 1 + 208 = 209, then 211 + 208 = 419.
            EXPECT_EQ (card->getButtons()[0]->getBounds(), juce::Rectangle<int> (1, 336, 208, 39));
            EXPECT_EQ (card->getButtons()[1]->getBounds(), juce::Rectangle<int> (211, 336, 208, 39));

            const auto image = cardImage (*card);
            QRVScreenshots::save (snapshot(), "IssuePopup_DownloadOffer");
            EXPECT_GT (card->getChangelog()->getContent().mLayout.getNumLines(), 0);

            // The message on its line from y 79, the sub-message from 113, and the divider, a
            // MONO_400 line across the card at y 154.
            const auto messageRows = inkRows (image, 70, 110, 12, 408);
            ASSERT_FALSE (messageRows.empty());
            // The scan covers rows 70 to 109, more than the line's own 79 to 100, so ink that
            // strays above or below is caught instead of being cut off.
            EXPECT_GE (messageRows.front(), 79);
            EXPECT_LT (messageRows.back(), 101);
            const auto subRows = inkRows (image, 104, 150, 24, 396);
            ASSERT_FALSE (subRows.empty());
            EXPECT_GE (subRows.front(), 113);
            EXPECT_LT (subRows.back(), 135);
            // Columns 1 and 418 lie one pixel in from the sides of the 420-pixel card, so the line
            // is sampled from end to end. The colour has to match exactly here, with no tolerance.
            for (const int x : { 1, 100, 210, 418 })
                EXPECT_EQ (image.getPixelAt (x, 154), Colors::MONO_400) << x;

            // A view 433 or more high gives change-log cards their tall size.
            mView->setBounds (0, 0, 746, 500);
            // (500 - 440) / 2 = 30. The card grows by 64 pixels, of which the log gets 49, from
            // 165 to 214.
            EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (163, 30, 420, 440));
            EXPECT_EQ (card->getChangelog()->getBounds(), juce::Rectangle<int> (8, 170, 404, 214));
            // The plain card keeps its size and is only centred again: (500 - 340) / 2 = 80. Its
            // bounds follow the view even though an issue card is showing.
            EXPECT_EQ (popup().getDefaultPanel().getBounds(), juce::Rectangle<int> (207, 80, 332, 340));
        }

        TEST_F (IssuePopup, ALongSubMessageStepsItsFontDownAndWrapsWithinItsBox)
        {
            open();
            const juce::String longText ("The preset could not be loaded because it was saved by a newer version of the plug-in. "
                                         "Please update to the latest version to open it, or choose another preset from the browser.");
            add (std::make_shared<QRVIssues::Notification> (
                &mProcessor, QRVIssues::IssueBase::IconData { BinaryData::actionable_issue_panel_urgent_icon_svg, BinaryData::actionable_issue_panel_urgent_icon_svgSize },
                "Preset Needs Newer Version", longText, "Please update the plug-in to the newest version to use this preset."));
            auto* card = shownCard();
            ASSERT_NE (card, nullptr);

            // The font steps down from 12 pt: the text is far wider than the 284 pixels of one line.
            const auto chosen = Panel::chooseFittingFont (longText, 332 - 48);
            // The width of 284 is the card's 332 less a margin of 24 on each side. The short text
            // below keeps the base height at that same width, so the step down comes from the
            // length of the text.
            EXPECT_LT (chosen.getHeight(), QRVInterfaceDefines::Fonts::INTERTEXT_BASE().getHeight());
            EXPECT_FLOAT_EQ (Panel::chooseFittingFont ("Short.", 284).getHeight(), QRVInterfaceDefines::Fonts::INTERTEXT_BASE().getHeight());

            // Its lines: two to four of them, all inside the 48 pixels from y 172, none outside
            // the box's 24-pixel margins; nothing between the box and the divider.
            const auto image = cardImage (*card);
            QRVScreenshots::save (snapshot(), "IssuePopup_LongSubMessage");
            // The scan begins four rows above the box and stops just before row 228, where the
            // divider's dots start, so they are not mistaken for text.
            const auto rows = inkRows (image, 168, 228, 24, 308);
            ASSERT_FALSE (rows.empty());
            EXPECT_GE (rows.front(), 172);
            EXPECT_LT (rows.back(), 220);
            EXPECT_GE (countBands (rows), 2);
            EXPECT_LE (countBands (rows), 4);
            // The left scan starts at column 5 because column 4 is the fill reference. Both scans
            // stay one pixel clear of the text box, leaving out column 23 here and column 308
            // below.
            EXPECT_TRUE (inkRows (image, 172, 220, 5, 23).empty());
            EXPECT_TRUE (inkRows (image, 172, 220, 309, 327).empty());

            // The prompt stays on its one line from y 256.
            const auto promptRows = inkRows (image, 250, 290, 12, 320);
            ASSERT_FALSE (promptRows.empty());
            EXPECT_GE (promptRows.front(), 256);
            EXPECT_LT (promptRows.back(), 280);
            EXPECT_EQ (countBands (promptRows), 1);
        }

        //==============================================================================
        struct CardKind
        {
            const char* name;
            // A factory and not a finished issue, so each one is created only when its turn in the
            // loop comes. It is given the processor and the installer's path, and kinds that need
            // no file ignore the second.
            std::function<IssuePointer (QRVProcessorInterface*, const juce::File&)> make;
            // The expected labels in the order of the card's buttons; the comparison depends on
            // that order.
            juce::StringArray buttons;
            // Selects both the expected size, changelogCard or plainCard, and whether the card
            // must have a change-log viewport.
            bool changelog;
        };

        TEST_F (IssuePopup, EveryKindOfCardOverTheDimmedMainView)
        {
            open();
            // The offers in the table all name version 1.5.0, so this one file serves them all.
            writeChangelog ("1.5.0", "1.5.0\nFaster loading.\nA new preset browser.\n\n1.4.1\nFixed a crash when the window closed.");
            // Only a path: the test creates no such file and clicks no button, so no installation
            // is started.
            const auto installer = mDataHome.getRoot().getChildFile ("Tiravo v1.5.0.pkg");
            const auto icon = QRVIssues::IssueBase::IconData { BinaryData::actionable_issue_panel_bell_icon_svg, BinaryData::actionable_issue_panel_bell_icon_svgSize };

            // Each lambda returns a pointer to its concrete issue type, which std::function
            // converts to IssuePointer. The install confirmations also name a version but expect
            // the plain card: in this table only the download and install offers carry a change
            // log.
            const std::vector<CardKind> kinds {
                { "ConnectionFailed", [] (auto* p, auto&) { return std::make_shared<QRVIssues::ConnectionFailed> (p); }, { "Dismiss" }, false },
                { "MaintenanceMode", [] (auto* p, auto&) { return std::make_shared<QRVIssues::MaintenanceMode> (p); }, { "Dismiss" }, false },
                { "DiskPermissionsFailed", [folder = mDataHome.getRoot()] (auto* p, auto&) { return std::make_shared<QRVIssues::DiskPermissionsFailed> (p, folder); },
                  { "Dismiss", "Reveal folder" }, false },
                { "NoDiskAccess", [] (auto* p, auto&) { return std::make_shared<QRVIssues::NoDiskAccess> (p); }, { "Download installer" }, false },
                { "YesNoOneCallback", [icon] (auto* p, auto&) { return std::make_shared<QRVIssues::YesNo> (p, "Preset Not Readable", "The preset file could not be read.", "Show it in the file manager?", [] {}, nullptr, "Reveal", "Cancel", icon); },
                  { "Reveal", "Cancel" }, false },
                { "DownloadOffer", [] (auto* p, auto&) { return std::make_shared<QRVIssues::DownloadNewVersion> (p, "1.5.0", false); }, { "Ignore", "Download" }, true },
                { "ForcedDownloadOffer", [] (auto* p, auto&) { return std::make_shared<QRVIssues::DownloadNewVersion> (p, "1.5.0", true); }, { "Not Now", "Download" }, true },
                { "ForcedInstallOffer", [] (auto* p, auto& file) { return std::make_shared<QRVIssues::InstallNewVersion> (p, file, "1.5.0", true); }, { "Not Now", "Install" }, true },
                { "InstallOffer", [] (auto* p, auto& file) { return std::make_shared<QRVIssues::InstallNewVersion> (p, file, "1.5.0", false); }, { "Ignore", "Install" }, true },
                { "InstallConfirm", [] (auto* p, auto& file) { return std::make_shared<QRVIssues::InstallNewVersionConfirm> (p, file, "1.5.0", false); }, { "Cancel", "Continue" }, false },
                { "ForcedDownloadNotice", [] (auto* p, auto&) { return std::make_shared<QRVIssues::ForcedVersionDownloadNotification> (p); }, { "Dismiss" }, false },
                { "ForcedInstallerPopup", [] (auto* p, auto&) { return std::make_shared<QRVIssues::ForcedVersionInstallerPopup> (p, true); }, { "Dismiss" }, false },
                { "ForcedInstallConfirm", [] (auto* p, auto& file) { return std::make_shared<QRVIssues::InstallNewVersionConfirm> (p, file, "1.5.0", true); }, { "Cancel", "Continue" }, false },
                { "InstallerPopup", [] (auto* p, auto&) { return std::make_shared<QRVIssues::ForcedVersionInstallerPopup> (p, false); }, { "Dismiss" }, false },
            };

            for (const auto& kind : kinds)
            {
                // Adds the kind's name to failures in this pass, as the same expectations run for
                // each row of the table.
                SCOPED_TRACE (kind.name);
                // The queue is empty at the start of each pass, so the card that shows can only
                // belong to this issue.
                const auto issue = add (kind.make (&mProcessor, installer));
                auto* card = shownCard();
                ASSERT_NE (card, nullptr);
                ASSERT_EQ (card->getIssue(), issue);
                // Joined into one string, so that a mismatch prints as readable text such as
                // Ignore|Download.
                EXPECT_EQ (buttonLabels (*card).joinIntoString ("|"), kind.buttons.joinIntoString ("|"));
                EXPECT_EQ (card->getBounds(), kind.changelog ? changelogCard : plainCard);
                EXPECT_EQ (card->getChangelog() != nullptr, kind.changelog);

                const auto image = snapshot();
                QRVScreenshots::save (image, "IssuePopup_" + juce::String (kind.name));
                EXPECT_EQ (card->getCloseButton().isVisible(), ! issue->isUnskippable());

                // Beside the card only the dim layer over the main view.
                const auto dimmed = image.getPixelAt (20, 20);
                // x 20 lies left of both card sizes, which start at 207 and 163. The effect panel
                // is drawn without the popup, and laying the dim colour over that pixel by
                // calculation has to give what the window shows, within 2 for rounding.
                const auto beneath = mView->getEffectPanel().createComponentSnapshot ({ 20, 20, 1, 1 }, true, 1.0f).getPixelAt (0, 0);
                EXPECT_LE (QRVViewTestSupport::channelDistance (dimmed, beneath.overlaidWith (QRVFloatingPanelBase::getDimColour())), 2);

                // Empties the queue for the next kind, so no picture shows a counter or a card
                // left over from the one before.
                issues().popActionableIssue (issue);
            }
        }
    }
}
