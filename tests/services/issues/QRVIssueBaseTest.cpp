/*
 * Checks the texts, flags, icons and buttons of the notification, connection, maintenance and
 * yes/no issues without a queue. The issues get a null locator, so whatever is called here has to
 * work without one. Button actions are really run, and each one run must return true.
 */
#include "services/issues/QRVIssueConnectionFailed.h"
#include "services/issues/QRVIssueMaintenanceMode.h"
#include "services/issues/QRVIssueNotification.h"
#include "services/issues/QRVIssueYesNo.h"

#include "BinaryData.h"

#include <gtest/gtest.h>
#include <memory>

namespace QRVIssueBaseTest
{
namespace
{

namespace
{
    // Labels keep the order of the buttons, so a comparison also checks that Yes comes before No.
    juce::StringArray labelsOf (const QRVIssues::IssueBase& issue)
    {
        juce::StringArray labels;
        for (const auto& button : issue.getButtonDescriptions())
            labels.add (button.label);
        return labels;
    }

    const QRVIssues::IssueBase::IconData urgentIcon { BinaryData::actionable_issue_panel_urgent_icon_svg,
                                                      BinaryData::actionable_issue_panel_urgent_icon_svgSize };
}

TEST (IssueNotification, OffersOneDismissThatDealsWithIt)
{
    // The array has seven bytes with its terminating zero; the size passed along is the six
    // characters of the text.
    const char icon[] = "<svg/>";
    QRVIssues::Notification notification (nullptr, { icon, 6 }, "M", "S", "P");

    const auto buttons = notification.getButtonDescriptions();
    // Asserted, because the next lines index the first button.
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons[0].label, "Dismiss");
    EXPECT_TRUE (buttons[0].action());

    EXPECT_TRUE (notification.isUnskippable());
    EXPECT_TRUE (notification.shouldShowOnEditorConstruction());
    EXPECT_FALSE (notification.hasChangelog());
    EXPECT_EQ (notification.getPromptToUser(), "P");
    // Headline and sub-message joined; the prompt "P" is left out, so it does not help to tell
    // issues apart.
    EXPECT_EQ (notification.getUniqueHashableString(), "MS");
    EXPECT_EQ (notification.getPanelIconData(), QRVIssues::IssueBase::IconData (icon, 6));
}

TEST (IssueConnectivity, LostConnectionAndMaintenanceAreDismissableNoticesWithoutPrompt)
{
    // Holding the issue by its base type lets two different classes go through the same checks.
    struct Case { std::shared_ptr<QRVIssues::IssueBase> issue; const char* headline; const char* subMessage; };
    for (const auto& c : { Case { std::make_shared<QRVIssues::ConnectionFailed> (nullptr), "Connection failed", "Please check your internet connection." },
                           Case { std::make_shared<QRVIssues::MaintenanceMode> (nullptr), "Maintenance Mode", "We're in maintenance mode, please try again later." } })
    {
        const auto& issue = *c.issue;
        EXPECT_EQ (issue.getMessageToUser(), c.headline);
        EXPECT_EQ (issue.getSubMessageToUser(), c.subMessage);
        EXPECT_EQ (issue.getPromptToUser(), "");
        EXPECT_EQ (issue.getUniqueHashableString(), std::string (c.headline) + c.subMessage);
        EXPECT_EQ (issue.getPanelIconData(), urgentIcon);
        EXPECT_FALSE (issue.isUnskippable());
        EXPECT_TRUE (issue.shouldShowOnEditorConstruction());
        EXPECT_FALSE (issue.hasChangelog());
        // Building an issue does not set its hash. It stays 0 until the issue is added to a queue,
        // which these never are.
        EXPECT_EQ (issue.mHash, 0u);

        const auto buttons = issue.getButtonDescriptions();
        ASSERT_EQ (buttons.size(), 1u);
        EXPECT_EQ (buttons[0].label, "Dismiss");
        EXPECT_TRUE (buttons[0].action());
    }
}

TEST (IssueYesNo, BothButtonsCloseTheIssueAndRunTheirCallbackWhenThereIsOne)
{
    juce::StringArray calls;
    const char icon[] = "<svg/>";
    const QRVIssues::YesNo withBoth (nullptr, "Resave all subpresets", "Sub", "Sure?",
                                     [&calls] { calls.add ("first"); }, [&calls] { calls.add ("second"); },
                                     "Yes", "No", { icon, 6 });
    const QRVIssues::YesNo withoutSecond (nullptr, "H", "S", "P", [&calls] { calls.add ("only"); }, nullptr, "Yes", "No", { icon, 6 });

    EXPECT_EQ (labelsOf (withBoth), juce::StringArray ("Yes", "No"));
    // A missing second callback does not remove the No button.
    EXPECT_EQ (labelsOf (withoutSecond), juce::StringArray ("Yes", "No"));

    for (const auto& button : withBoth.getButtonDescriptions())
        EXPECT_TRUE (button.action());
    // The second button without a callback is a plain dismissal.
    EXPECT_TRUE (withoutSecond.getButtonDescriptions()[1].action());
    // The actions ran in button order. "only" is absent because the first button of withoutSecond
    // was never pressed, and its second has nothing to call.
    EXPECT_EQ (calls, juce::StringArray ("first", "second"));

    // Like the notification, a question is unskippable, while the connection and maintenance
    // notices are not.
    EXPECT_TRUE (withBoth.isUnskippable());
    EXPECT_EQ (withBoth.getPromptToUser(), "Sure?");
    EXPECT_EQ (withBoth.getUniqueHashableString(), "Resave all subpresetsSub");
    EXPECT_EQ (withBoth.getPanelIconData(), QRVIssues::IssueBase::IconData (icon, 6));
}

} // namespace
} // namespace QRVIssueBaseTest
