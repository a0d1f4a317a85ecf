#include "core/logging/QRVLoggerStream.h"
#include "core/settings/QRVGlobalInfo.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVInterfaceDefines.h"
#include "services/issues/QRVActionableIssueManager.h"
#include "services/issues/QRVIssueNotification.h"
#include "services/requests/QRVNetworkTestFixture.h"
#include "services/updates/QRVCheckForUpdateJob.h"
#include "services/updates/QRVDownloadUpdateJob.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/topbar/QRVTopBarNotificationButton.h"
#include "ui/widgets/topbar/QRVTopBarSettingsButton.h"
#include "ui/widgets/topbar/QRVTopBarTooltipButton.h"

#include "BinaryData.h"

namespace QRVTopBarButtonsTest
{
namespace
{

namespace
{
    using namespace QRVInterfaceDefines::Colors;

    /** The top-bar buttons of one instance on real parts: settings, issue queue, bus, pools and
        request manager, the backend served on loopback; each button 24 x 24 in a real window. */
    class TopBarButtons : public QRVNetworkTest
    {
    protected:
        TopBarButtons()
        {
            mLocator.setGlobalInfo (&mSettings);
            mLocator.setActionableIssueManager (&mIssues);
            mLocator.getLogStream();

            for (const auto* name : { "CLOSE_MOD_MATRIX", "SHOW_ACTIONABLE_ISSUE_POPUP", "TOOLTIP_STATE_CHANGED" })
                mButtonRecorder.listenToMessage (name);
            mButtonRecorder.mMessageCallback = [this] (const QRVMessage* message) { mPosted.add (message->mName); };
        }

        ~TopBarButtons() override { mPools.stopAllJobs(); }

        juce::String savedSetting (const juce::Identifier& key)
        {
            const auto xml = juce::parseXML (mSettings.getGlobalSettingsFile());
            return xml != nullptr ? xml->getStringAttribute (key.toString(), "<absent>") : juce::String ("<no file>");
        }

        static juce::Colour pixel (juce::Component& component, int x, int y)
        {
            return component.createComponentSnapshot (component.getLocalBounds()).getPixelAt (x, y);
        }

        QRVGlobalInfo mSettings { &mLocator };
        QRVActionableIssueManager mIssues { &mLocator };
        QRVMessageListener mButtonRecorder { &mLocator };
        juce::StringArray mPosted;
    };
}

TEST_F (TopBarButtons, BellSpinsWhileARealSlowDownloadRunsAndShowsTheBadgeAfter)
{
    // An installer of 48 pieces, 25 ms apart: a download of over a second, whose last piece the
    // server holds back until the test has seen the bell spin, however slowly this machine runs.
    const auto json = "{\"version\":\"1.5.0\",\"changelog\":\"notes\",\"download_url_mac\":\"" + mServer.getBaseAddress() + "/files/Tiravo.pkg\"}";
    QRVLoopbackHttpServer::Reply version, installer;
    version.body = json;
    installer.bodyBytes = juce::MemoryBlock (4800, true);
    installer.dribbleBytes = 100;
    installer.dribbleIntervalMs = 25;
    installer.lastPieceGate = std::make_shared<juce::WaitableEvent> (true);
    mServer.setRoute ("/api/v2/products/tiravo/versions/latest", version);
    mServer.setRoute ("/files/Tiravo.pkg", installer);

    QRVTopBarNotificationButton bell (&mLocator);
    bell.setSize (24, 24);
    QRVTestWindow window (bell);
    qrvRunMessageLoopFor (150);
    EXPECT_FALSE (bell.isAnimating());
    EXPECT_FALSE (bell.getSpinner().isVisible());
    const auto idle = window.snapshot();
    QRVScreenshots::save (idle.rescaled (96, 96, juce::Graphics::lowResamplingQuality), "TopBarBell_Idle");
    // The bell's body, in the top bar's normal icon colour.
    EXPECT_LE (QRVViewTestSupport::channelDistance (idle.getPixelAt (12, 12), MONO_300), 24);

    auto job = std::make_shared<QRVDownloadUpdateJob> (&mLocator, "1.5.0", false);
    mPools.processJob (job, {}, {});

    // At a tick once the job runs, the spinner turns in place of the icon.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return bell.isAnimating(); }, qrvHangGuardMs));
    auto& spinner = bell.getSpinner();
    EXPECT_TRUE (spinner.isVisible());
    EXPECT_TRUE (spinner.isCallingVBlankCallback());
    EXPECT_EQ (spinner.getBounds(), juce::Rectangle<int> (5, 5, 14, 14));
    EXPECT_EQ (spinner.mDotSize, 2.5f);
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return spinner.mPhaseMs > 0.0f; }, qrvHangGuardMs)) << "the frame clock turns it";
    EXPECT_GT (spinner.mPhaseMs, 0.0f);
    EXPECT_TRUE (bell.isAnimating()) << "still downloading";
    const auto spinning = window.snapshot();
    QRVScreenshots::save (spinning.rescaled (96, 96, juce::Graphics::lowResamplingQuality), "TopBarBell_Spinning");

    // The head dot is bright, the dot ahead of it dim; nothing of the bell's icon at its centre.
    const auto head = (int) (spinner.mPhaseMs / 1000.0f * 8.0f);
    const auto headCentre = spinner.getDotBounds (head).getCentre() + spinner.getPosition().toFloat();
    EXPECT_LE (QRVViewTestSupport::channelDistance (spinning.getPixelAt ((int) headCentre.x, (int) headCentre.y), MONO_100), 80);
    EXPECT_GT (QRVViewTestSupport::channelDistance (spinning.getPixelAt (12, 12), MONO_300), 60) << "no bell while it spins";

    // At a tick once the job has ended, the spinner stops and the install offer's badge shows.
    installer.lastPieceGate->signal();
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! mPools.containsJob (job); }, qrvHangGuardMs));
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! bell.isAnimating(); }, qrvHangGuardMs));
    EXPECT_FALSE (spinner.isVisible());
    EXPECT_FALSE (spinner.isCallingVBlankCallback());
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return mIssues.getNumIssues() > 0; }, qrvHangGuardMs));
    EXPECT_EQ (mIssues.getNumIssues(), 1);
    const auto after = window.snapshot();
    QRVScreenshots::save (after.rescaled (96, 96, juce::Graphics::lowResamplingQuality), "TopBarBell_Badge");
    EXPECT_EQ (after.getPixelAt (19, 5), RED_100);
}

TEST_F (TopBarButtons, ADownloadThatWaitsInItsPoolDoesNotSpin)
{
    QRVTopBarNotificationButton bell (&mLocator);
    bell.setSize (24, 24);
    QRVTestWindow window (bell);

    // Every worker of pool type 0 busy with a check that the stalled backend never answers.
    mServer.setStalling (true);
    std::vector<std::shared_ptr<QRVThreadPoolJobBase>> checks;
    for (int i = 0; i < QRVThreadPoolManager::getNumThreadsForPoolType (0, juce::SystemStats::getNumCpus()); ++i)
    {
        checks.push_back (std::make_shared<QRVCheckForUpdateJob> (&mLocator));
        mPools.processJob (checks.back(), {}, {});
    }
    ASSERT_TRUE (mServer.waitForRequests (1));

    auto download = std::make_shared<QRVDownloadUpdateJob> (&mLocator);
    mPools.processJob (download, {}, {});
    qrvRunMessageLoopFor (300);
    EXPECT_FALSE (download->isRunning());
    EXPECT_FALSE (bell.isAnimating()) << "queued, not running";

    // Its turn comes: it runs (waiting for the backend), and the bell spins.
    mPools.removeJobs (0, checks, 5000);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return bell.isAnimating(); }, 2000));
    mPools.removeJobs (0, { download }, 5000);
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! bell.isAnimating(); }, 1000));
}

TEST_F (TopBarButtons, BadgeFollowsTheQueueAndEveryPressOpensThePopup)
{
    QRVTopBarNotificationButton bell (&mLocator);
    bell.setSize (24, 24);
    QRVTestWindow window (bell);
    EXPECT_EQ (bell.getBadgeBounds(), juce::Rectangle<float> (16.0f, 2.0f, 6.0f, 6.0f));
    EXPECT_EQ (bell.getTooltip(), "Notifications");
    EXPECT_NE (pixel (bell, 19, 5), RED_100);

    mIssues.addNotification (QRVNotificationIcon::bell, "News", "", "");
    qrvRunMessageLoopFor (50);
    EXPECT_EQ (pixel (bell, 19, 5), RED_100);
    // The badge is the 6 x 6 circle only.
    EXPECT_NE (pixel (bell, 15, 5), RED_100);
    EXPECT_NE (pixel (bell, 19, 9), RED_100);

    for (const auto& buttons : { juce::ModifierKeys::leftButtonModifier, juce::ModifierKeys::rightButtonModifier })
    {
        mPosted.clear();
        QRVViewTestSupport::click (bell, { 12, 12 }, juce::ModifierKeys (buttons));
        qrvRunMessageLoopFor (30);
        EXPECT_EQ (mPosted.joinIntoString ("|"), "CLOSE_MOD_MATRIX|SHOW_ACTIONABLE_ISSUE_POPUP");
    }
}

TEST_F (TopBarButtons, TooltipSwitchFlipsTheSettingOnEveryPress)
{
    mSettings.setSetting (QRVGlobalInfoDefines::TOOLTIP_STATE, true);
    QRVTopBarTooltipButton toggle (&mLocator);
    toggle.setSize (24, 24);
    QRVTestWindow window (toggle);
    EXPECT_TRUE (toggle.getToggleState());
    // The ring of the question mark, in the on colour while tooltips are on.
    const auto on = window.snapshot();
    QRVScreenshots::save (on.rescaled (96, 96, juce::Graphics::lowResamplingQuality), "TopBarTooltip_On");
    EXPECT_LE (QRVViewTestSupport::channelDistance (on.getPixelAt (12, 5), YELLOW_100), 40);

    QRVViewTestSupport::click (toggle, { 12, 12 }, juce::ModifierKeys::leftButtonModifier);
    qrvRunMessageLoopFor (30);
    EXPECT_EQ (savedSetting (QRVGlobalInfoDefines::TOOLTIP_STATE), "0");
    EXPECT_FALSE (toggle.getToggleState());
    QRVViewTestSupport::moveAway (toggle);
    const auto off = window.snapshot();
    QRVScreenshots::save (off.rescaled (96, 96, juce::Graphics::lowResamplingQuality), "TopBarTooltip_Off");
    EXPECT_LE (QRVViewTestSupport::channelDistance (off.getPixelAt (12, 5), MONO_300), 40);

    // A right press flips it too; two presses in all leave it as it was, announced twice.
    QRVViewTestSupport::click (toggle, { 12, 12 }, juce::ModifierKeys::rightButtonModifier);
    qrvRunMessageLoopFor (30);
    EXPECT_EQ (savedSetting (QRVGlobalInfoDefines::TOOLTIP_STATE), "1");
    EXPECT_TRUE (toggle.getToggleState());
    EXPECT_EQ (mPosted.joinIntoString ("|"), "TOOLTIP_STATE_CHANGED|TOOLTIP_STATE_CHANGED");

    // Another part of the instance changing the setting: the switch follows the message.
    mSettings.setSetting (QRVGlobalInfoDefines::TOOLTIP_STATE, false);
    mBus.postMessage ("TOOLTIP_STATE_CHANGED");
    EXPECT_FALSE (toggle.getToggleState());
}

TEST_F (TopBarButtons, SettingsButtonRunsItsOwnersHandlerOnAClick)
{
    QRVTopBarSettingsButton gear (&mLocator);
    gear.setSize (24, 24);
    QRVTestWindow window (gear);
    EXPECT_EQ (gear.getTooltip(), "Settings");
    EXPECT_FALSE (gear.getClickingTogglesState());

    int clicks = 0;
    gear.onClick = [&clicks] { ++clicks; };
    QRVViewTestSupport::click (gear, { 12, 12 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (clicks, 1);
    EXPECT_FALSE (gear.getToggleState());
    QRVScreenshots::save (window.snapshot().rescaled (96, 96, juce::Graphics::lowResamplingQuality), "TopBarSettings");
}

} // namespace
} // namespace QRVTopBarButtonsTest
