/*
 * Checks the texts, flags and single button of the issue for a missing support directory, then
 * adds two such issues to a queue and expects one to remain. The locator is given the bus before
 * the first add, because both adds ask for messages to be sent.
 */
#include "core/messaging/QRVMessageManager.h"
#include "services/issues/QRVActionableIssueManager.h"
#include "services/issues/QRVIssueNoDiskAccess.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <gtest/gtest.h>

namespace QRVIssueNoDiskAccessTest
{
namespace
{

TEST (QRVIssueNoDiskAccess, AsksForAReinstallAndIsQueuedOnlyOnce)
{
    QRVTemporaryDataHome dataHome;
    QRVTestLocator locator;
    QRVMessageManager bus (&locator);
    locator.setMessageManager (&bus);
    QRVActionableIssueManager issues (&locator);

    const auto issue = std::make_shared<QRVIssues::NoDiskAccess> (&locator);
    EXPECT_EQ (issue->getMessageToUser(), "Missing support directory");
    EXPECT_EQ (issue->getSubMessageToUser(), "The required support directory is unavailable.");
    EXPECT_EQ (issue->getPromptToUser(), "Please quit and re-install the plugin to resolve the issue.");
    // A fixed key instead of the joined headline and sub-message that other issues use, so the
    // wording can change without affecting the duplicate check.
    EXPECT_EQ (issue->getUniqueHashableString(), "NO_DISK_ACCESS");
    EXPECT_TRUE (issue->isUnskippable());
    EXPECT_TRUE (issue->shouldShowOnEditorConstruction());
    EXPECT_FALSE (issue->hasChangelog());

    // The action opens a browser, so it is not run here.
    const auto buttons = issue->getButtonDescriptions();
    ASSERT_EQ (buttons.size(), 1u);
    EXPECT_EQ (buttons[0].label, "Download installer");
    EXPECT_TRUE (buttons[0].action != nullptr);

    issues.addActionableIssue (issue, true, true);
    // A different object with the same key, so it is dropped as a duplicate.
    issues.addActionableIssue (std::make_shared<QRVIssues::NoDiskAccess> (&locator), true, true);
    EXPECT_EQ (issues.getAllIssues().size(), 1u);
}

} // namespace
} // namespace QRVIssueNoDiskAccessTest
