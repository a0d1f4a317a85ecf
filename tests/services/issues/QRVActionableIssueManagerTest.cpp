#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManager.h"
#include "services/issues/QRVActionableIssueManager.h"
#include "services/issues/QRVIssueNotification.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace QRVActionableIssueManagerTest
{
namespace
{

namespace
{
    class ActionableIssueManager : public ::testing::Test
    {
    protected:
        ActionableIssueManager()
        {
            mLocator.setMessageManager (&mBus);
            for (const auto& name : { QRVActionableIssueManager::queueChangedMessage, QRVActionableIssueManager::showPopupMessage })
                mListener.listenToMessage (name);
            mListener.mMessageCallback = [this] (const QRVMessage* message) { mMessages.add (message->mName); };
        }

        std::shared_ptr<QRVIssues::IssueBase> issue (const juce::String& message, const juce::String& subMessage)
        {
            return std::make_shared<QRVIssues::Notification> (&mLocator, QRVIssues::IssueBase::IconData { nullptr, 0 },
                                                              message, subMessage, "Prompt");
        }

        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVMessageManager mBus { &mLocator };
        QRVMessageListener mListener { &mLocator };
        QRVActionableIssueManager mIssues { &mLocator };
        juce::StringArray mMessages;
    };
}

TEST_F (ActionableIssueManager, QueuesAnIssueOnceByMessageAndSubMessage)
{
    mIssues.addActionableIssue (issue ("Update required", "v2"), true, true);
    mIssues.addActionableIssue (issue ("Update required", "v2"), true, true);   // same texts: dropped
    mIssues.addActionableIssue (issue ("Update required", "v3"), true, true);   // other sub-message
    mIssues.addActionableIssue (issue ("Update requiredv", "2"), true, true);   // same headline + sub-message
    mIssues.addActionableIssue (nullptr, true, true);

    const auto queued = mIssues.getQueuedIssues();
    ASSERT_EQ (queued.size(), 2u);
    EXPECT_EQ (queued[0]->getSubMessageToUser(), "v2");
    EXPECT_EQ (queued[1]->getSubMessageToUser(), "v3");
    EXPECT_EQ (queued[0]->mHash, std::hash<std::string>() ("Update requiredv2"));

    // Only issues that were queued are announced, each with both messages.
    const juce::StringArray once { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "SHOW_ACTIONABLE_ISSUE_POPUP" };
    juce::StringArray expected;
    for (int i = 0; i < 2; ++i)
        expected.addArray (once);
    EXPECT_EQ (mMessages, expected);
}

TEST_F (ActionableIssueManager, FlagsChooseTheAnnouncementsAndRemovalAllowsTheIssueAgain)
{
    mIssues.addActionableIssue (issue ("A", "a"), false, false);
    mIssues.addActionableIssue (issue ("B", "b"), false, true);
    EXPECT_EQ (mMessages, juce::StringArray ({ "SHOW_ACTIONABLE_ISSUE_POPUP" }));

    const auto first = mIssues.getQueuedIssues().front();
    mIssues.removeActionableIssue (first.get());
    mIssues.removeActionableIssue (first.get());   // no longer queued: nothing to announce
    EXPECT_EQ (mMessages, juce::StringArray ({ "SHOW_ACTIONABLE_ISSUE_POPUP", "ACTIONABLE_ISSUE_QUEUE_CHANGED" }));

    mIssues.addActionableIssue (issue ("A", "a"), false, false);
    EXPECT_EQ (mIssues.getQueuedIssues().size(), 2u);
}

TEST_F (ActionableIssueManager, ThreadsRacingWithTheSameIssueQueueItOnce)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([this, t]
                              {
                                  for (int i = 0; i < 50; ++i)
                                      mIssues.addActionableIssue (issue ("Same", juce::String (i % 10)), true, true);
                                  juce::ignoreUnused (t);
                              });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (mIssues.getQueuedIssues().size(), 10u);

    // Posts from other threads arrive on the message thread: one pair per queued issue.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return mMessages.size() == 20; }));
    qrvRunMessageLoopFor (20);
    EXPECT_EQ (mMessages.size(), 20);
}

TEST (IssueNotification, OffersOneDismissThatDealsWithIt)
{
    const char icon[] = "<svg/>";
    QRVIssues::Notification notification (nullptr, { icon, 6 }, "M", "S", "P");

    const auto buttons = notification.getButtonDescriptions();
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons[0].label, "Dismiss");
    EXPECT_TRUE (buttons[0].action());

    EXPECT_TRUE (notification.isUnskippable());
    EXPECT_TRUE (notification.shouldShowOnEditorConstruction());
    EXPECT_FALSE (notification.hasChangelog());
    EXPECT_EQ (notification.getPromptToUser(), "P");
    EXPECT_EQ (notification.getUniqueHashableString(), "MS");
    EXPECT_EQ (notification.getPanelIconData(), QRVIssues::IssueBase::IconData (icon, 6));
}

} // namespace
} // namespace QRVActionableIssueManagerTest
