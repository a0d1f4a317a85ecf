#include "support/QRVForkCount.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// The settings menu's help pages and the missing-support-folder issue's download page open with
// juce::URL::launchInDefaultBrowser, in the host's process. The shell that runs the desktop's
// opener (xdg-open, here a stand-in that writes what it was given) is spawned, never forked from
// the host, and reaped before the call returns; what it starts is no child of the host's.

namespace QRVDocumentOpeningTest
{
namespace
{

TEST (QRVDocumentOpening, AWebPageOpensThroughASpawnedShellReapedAtOnceWithoutAForkOfTheProcess)
{
    const QRVTemporaryDataHome home;
    const auto folder = home.getRoot().getChildFile ("bin");
    ASSERT_TRUE (folder.createDirectory());
    const auto given = home.getRoot().getChildFile ("xdg-open.args");
    const auto opener = folder.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + given.getFullPathName() + "\"\n", false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    const QRVScopedEnvironmentVariable path ("PATH", folder.getFullPathName());

    const int forksBefore = qrvForksMade();
    EXPECT_TRUE (juce::URL ("https://www.example.com/support").launchInDefaultBrowser());
    EXPECT_EQ (qrvForksMade(), forksBefore) << "the process was forked";

    EXPECT_FALSE (qrvHasChildLeft()) << "a child of the process is left, running or a zombie";

    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return given.loadFileAsString() == "https://www.example.com/support\n"; }, qrvHangGuardMs))
        << "the opener was given: " << given.loadFileAsString();
}

} // namespace
} // namespace QRVDocumentOpeningTest
