/*
 * Checks how a failed write access test is turned into a message for the user. The first test
 * builds the issue directly for several paths and compares its texts and buttons; the second goes
 * through checkAccess and looks at the processor's issue queue. Both work below the user preset
 * folder of a temporary data home.
 */
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/settings/QRVFolderManager.h"
#include "processor/TiravoAudioProcessor.h"
#include "services/issues/QRVIssueDiskPermissionsFailed.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

namespace QRVIssueDiskPermissionsFailedTest
{
namespace
{

// The access check before a save and the issue it raises: which place it names and how.

namespace
{
    class DiskPermissionsFailed : public ::testing::Test
    {
    protected:
        QRVActionableIssueManagerInterface::IssueQueue issues()
        {
            return mProcessor.getActionableIssueManager()->getAllIssues();
        }

        // Members are built in this order and destroyed in reverse, so the temporary home is there
        // before the processor starts and outlives it.
        QRVTemporaryDataHome mDataHome;
        TiravoAudioProcessor mProcessor;
        juce::File mFolder { QRVFolderManager::getUserSubPresetsFolder ("Tiravo") };
    };
}

TEST_F (DiskPermissionsFailed, TheIssueNamesTheNearestPlaceThatExistsOrItsFolder)
{
    const auto existing = mFolder.getChildFile ("Existing.xml");
    // Creating the file also creates its parent folders, so mFolder exists for the rows below.
    ASSERT_TRUE (existing.create().wasOk());
    const auto missingFolder = mFolder.getChildFile ("Missing");

    struct Case { juce::File file; juce::String path, kind; };
    // An existing path is named itself. A new file names its folder: New.xml gives mFolder, while
    // Missing/New.xml gives Missing. That folder does not exist either, and the expected word is
    // then "file".
    const Case cases[] {
        { existing, existing.getFullPathName(), "file" },
        { mFolder, mFolder.getFullPathName(), "folder" },
        { mFolder.getChildFile ("New.xml"), mFolder.getFullPathName(), "folder" },
        { missingFolder.getChildFile ("New.xml"), missingFolder.getFullPathName(), "file" },
    };

    for (const auto& c : cases)
    {
        const QRVIssues::DiskPermissionsFailed issue (&mProcessor, c.file);
        EXPECT_EQ (issue.getMessageToUser(), "Incorrect " + c.kind + " permissions") << c.file.getFullPathName();
        EXPECT_EQ (issue.getSubMessageToUser(), "Please create or add write access permissions to:\n" + c.path);

        const auto buttons = issue.getButtonDescriptions();
        ASSERT_EQ (buttons.size(), 2u);
        EXPECT_EQ (buttons[0].label, "Dismiss");
        EXPECT_EQ (buttons[1].label, "Reveal " + c.kind);
        // Only the dismiss action is run; it has to return true.
        EXPECT_TRUE (buttons[0].action());
    }
}

TEST_F (DiskPermissionsFailed, TheCheckPassesWritablePlacesAndQueuesOneIssuePerPlaceOtherwise)
{
    EXPECT_TRUE (QRVIssues::DiskPermissionsFailed::checkAccess (&mProcessor, mFolder.getChildFile ("New.xml")));
    EXPECT_TRUE (issues().empty());

    // The same path passed just above, so the refusal comes from the null processor alone, and
    // without one nothing is queued.
    EXPECT_FALSE (QRVIssues::DiskPermissionsFailed::checkAccess (nullptr, mFolder.getChildFile ("New.xml")));
    EXPECT_TRUE (issues().empty());

    // The parent folder does not exist, which is enough to make the check fail without changing
    // any permissions.
    const auto unreachable = mFolder.getChildFile ("Missing/New.xml");
    EXPECT_FALSE (QRVIssues::DiskPermissionsFailed::checkAccess (&mProcessor, unreachable));
    EXPECT_FALSE (QRVIssues::DiskPermissionsFailed::checkAccess (&mProcessor, unreachable));
    ASSERT_EQ (issues().size(), 1u) << "the same place is one issue";
    EXPECT_EQ (issues().front()->getMessageToUser(), "Incorrect file permissions");
}

} // namespace
} // namespace QRVIssueDiskPermissionsFailedTest
