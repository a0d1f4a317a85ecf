/*
 * Drives a QRVTopBarRandomPresetButton against sub-preset files written below the fixture's group
 * folder. A test writes files, sets the node's present name, then either reads the button's
 * candidate list or presses the button and checks the name, node state, fade, messages and issues.
 * A successful press changes the present name, and with it the next press's candidates, so tests
 * that load repeatedly set the name again before each press. Where the pick must be known, a
 * lambda replaces the button's random source.
 */
#include "processor/QRVSubPresetTestFixture.h"

#include "ui/widgets/topbar/QRVTopBarRandomPresetButton.h"

#include <map>

namespace QRVTopBarRandomPresetButtonTest
{
namespace
{

// The random button: which files a press may pick, that the pick is uniform over them, and that
// a press without candidates or with a damaged pick leaves the sound as it was.

namespace
{
    class TopBarRandomPresetButton : public QRVSubPresetFixture
    {
    protected:
        TopBarRandomPresetButton()
        {
            mButton.mNodeID = effectNodeID;
            mButton.mSubPresetGroupName = group;
        }

        /** Sub-presets below the group folder, each storing its file name as its name. */
        void makeSubPresets (std::initializer_list<const char*> paths)
        {
            // The paths are relative, which juce::File's ordinary constructor asserts against in
            // debug builds. Only the name part is used: "User/Sub/default.xml" is stored as
            // "default".
            for (const auto* path : paths)
                saveSubPreset (path, juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension());
        }

        // Keeps the button's own order instead of sorting, so the joined expectations also pin
        // that order, "Factory" before "User".
        juce::StringArray candidates()
        {
            juce::StringArray paths;
            for (const auto& file : mButton.getCandidateFiles())
                paths.add (file.getRelativePathFrom (groupFolder()));
            return paths;
        }

        QRVTopBarRandomPresetButton mButton { &mProcessor };
    };
}

TEST_F (TopBarRandomPresetButton, TheCandidatesLeaveOutTheUsersDefaultAndThePresentName)
{
    struct Case { std::initializer_list<const char*> files; const char* presentName; int nodeID; const char* expected; };
    const Case cases[] {
        { { "User/DEFAULT.xml", "User/Warm.xml", "Factory/Air.xml" }, "Warm", effectNodeID, "Factory/Air.xml" },
        { { "User/DEFAULT.xml", "User/Warm.xml", "Factory/Air.xml" }, "", effectNodeID, "Factory/Air.xml,User/Warm.xml" },
        { { "User/DEFAULT.xml", "User/Warm.xml", "Factory/Air.xml" }, "wARM", effectNodeID, "Factory/Air.xml" },
        // Only the "User" folder's own default is left out.
        { { "User/DEFAULT.xml", "User/Sub/default.xml", "Factory/Default.xml" }, "", effectNodeID,
          "Factory/Default.xml,User/Sub/default.xml" },
        // The present name is left out in every folder.
        { { "Factory/Air.xml", "User/Air.xml", "User/Warm.xml" }, "Air", effectNodeID, "User/Warm.xml" },
        { { "Factory/Air.xml", "User/Warm.xml" }, "Nothing like it", effectNodeID, "Factory/Air.xml,User/Warm.xml" },
        // Without the node there is no present name to leave out.
        { { "Factory/Air.xml", "User/Warm.xml" }, "Air", 42, "Factory/Air.xml,User/Warm.xml" },
        { { "Factory/Air.xml", "User/Warm.xml" }, "Air", -1, "Factory/Air.xml,User/Warm.xml" },
        { { "User/DEFAULT.xml", "User/Warm.xml" }, "Warm", effectNodeID, "" },
        { {}, "", effectNodeID, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        // Files of the previous row would otherwise still count as candidates.
        groupFolder().deleteRecursively();
        makeSubPresets (c.files);
        // The name always goes to the effect node, even in the rows that point the button at node
        // 42 or -1; there "Air" is set but must not be left out.
        actions().setSubPresetName (effectNodeID, c.presentName);
        mButton.mNodeID = c.nodeID;

        EXPECT_EQ (candidates().joinIntoString (","), c.expected);
    }
}

TEST_F (TopBarRandomPresetButton, APressLoadsTheCandidateThatTheRandomSourcePicks)
{
    makeSubPresets ({ "User/DEFAULT.xml", "User/Warm.xml", "Factory/Air.xml", "Factory/Glass.xml" });

    for (int index = 0; index < 3; ++index)
    {
        // Without this the second press would start from "Air", leaving "Glass" and "Warm" to
        // choose from, and the expected names would no longer hold.
        actions().setSubPresetName (effectNodeID, "Warm");
        int offered = 0;
        // The lambda refers to this iteration's counter, so each round installs a new source
        // before pressing.
        mButton.setRandomIndexSource ([&offered, index] (int numCandidates) { offered = numCandidates; return index % 2; });

        press (mButton);

        // Four files less the user's default and "Warm" leave two; indices 0, 1, 0 load Air,
        // Glass, Air.
        EXPECT_EQ (offered, 2);
        EXPECT_EQ (subPresetName(), index % 2 == 0 ? "Air" : "Glass");
    }
    EXPECT_EQ (mMessages.size(), 3);
    EXPECT_FALSE (fade().isFadingOut());
}

TEST_F (TopBarRandomPresetButton, TheDefaultSourcePicksEveryCandidateAboutEquallyOften)
{
    makeSubPresets ({ "User/DEFAULT.xml", "Factory/A.xml", "Factory/B.xml", "Factory/C.xml" });
    std::map<juce::String, int> counts;
    constexpr int presses = 300;

    for (int i = 0; i < presses; ++i)
    {
        // An empty name leaves nothing out, so all three files compete in each press; otherwise
        // the last pick could never repeat.
        actions().setSubPresetName (effectNodeID, {});
        press (mButton);
        ++counts[subPresetName()];
    }

    // A name that was never picked has no entry, so the loop below could not notice it.
    ASSERT_EQ (counts.size(), 3u);
    // Each count must lie within 60 to 140. The standard deviation is about 8, so a uniform source
    // practically never fails this.
    for (const auto& [name, count] : counts)
        EXPECT_NEAR (count, presses / 3, 40) << name;
}

TEST_F (TopBarRandomPresetButton, APressWithoutCandidatesDoesNothing)
{
    makeSubPresets ({ "User/DEFAULT.xml", "User/Warm.xml" });
    actions().setSubPresetName (effectNodeID, "Warm");
    const auto stateBefore = nodeStateText();
    bool asked = false;
    // Records whether the source is consulted at all, since no index is valid for an empty list.
    mButton.setRandomIndexSource ([&asked] (int) { asked = true; return 0; });

    press (mButton);

    EXPECT_FALSE (asked);
    EXPECT_EQ (nodeStateText(), stateBefore);
    EXPECT_TRUE (fadeUntouched());
    EXPECT_TRUE (mMessages.isEmpty());
    EXPECT_TRUE (issueMessages().isEmpty());
}

TEST_F (TopBarRandomPresetButton, ADamagedPickIsReportedAndLeavesTheNodeAndTheSoundAlone)
{
    // One file is cut off in the middle of a tag, the other is well-formed XML with a different
    // root element, so parsing and content are both covered.
    writeText ("Factory/Broken.xml", "<QRVTiravoNode><Node_Properties");
    writeText ("Factory/Foreign.xml", "<SomethingElse><Parameters/></SomethingElse>");
    const auto stateBefore = nodeStateText();

    // A failed press leaves the present name alone, so both presses choose from the same two files
    // and each is tried once.
    for (int index : { 0, 1 })
    {
        mButton.setRandomIndexSource ([index] (int) { return index; });
        press (mButton);
    }

    EXPECT_EQ (nodeStateText(), stateBefore);
    EXPECT_TRUE (fadeUntouched());
    EXPECT_TRUE (mMessages.isEmpty());
    EXPECT_EQ (issueMessages().joinIntoString (","), "Preset failed to load,Preset failed to load");
}

} // namespace
} // namespace QRVTopBarRandomPresetButtonTest
