#include "processor/QRVSubPresetTestFixture.h"

#include "core/presets/QRVRandomSubPresetAction.h"

namespace QRVRandomSubPresetActionTest
{
namespace
{

// The random load without a button: which files a pick may choose, which one it loads, and what
// it answers, on real files of a whole instance.

namespace
{
    class RandomSubPresetAction : public QRVSubPresetFixture
    {
    protected:
        /** Sub-presets below the group folder, each storing its file name as its name. */
        void makeSubPresets (std::initializer_list<const char*> paths)
        {
            for (const auto* path : paths)
                saveSubPreset (path, juce::File::createFileWithoutCheckingPath (path).getFileNameWithoutExtension());
        }

        juce::String candidates()
        {
            juce::StringArray paths;
            for (const auto& file : mAction.getCandidateFiles (effectNodeID, group))
                paths.add (file.getRelativePathFrom (groupFolder()).replaceCharacter ('\\', '/'));
            return paths.joinIntoString (",");
        }

        QRVRandomSubPresetAction mAction { &mProcessor };
    };
}

TEST_F (RandomSubPresetAction, TheCandidatesLeaveOutTheUsersDefaultAndEveryFileNamedLikeThePresentOne)
{
    makeSubPresets ({ "User/DEFAULT.xml", "User/Warm.xml", "Factory/Air.xml", "Factory/default.xml", "Factory/WARM.xml" });

    struct Case { juce::String present; juce::String expected; };
    const Case cases[] {
        // Only the "User" folder's default is left out; the factory's may be picked.
        { "", "Factory/Air.xml,Factory/default.xml,Factory/WARM.xml,User/Warm.xml" },
        { "warm", "Factory/Air.xml,Factory/default.xml" },
        { "Air", "Factory/default.xml,Factory/WARM.xml,User/Warm.xml" },
    };
    for (const auto& c : cases)
    {
        actions().setSubPresetName (effectNodeID, c.present);
        EXPECT_EQ (candidates(), c.expected) << c.present;
    }

    EXPECT_TRUE (mAction.getCandidateFiles (effectNodeID, {}).isEmpty()) << "an empty group has no files";
}

TEST_F (RandomSubPresetAction, ALoadAppliesThePickedCandidateAndAnAnswerOutOfRangeIsClamped)
{
    makeSubPresets ({ "User/DEFAULT.xml", "Factory/Air.xml", "Factory/Glass.xml" });

    struct Case { int answer; juce::String loaded; };
    for (const auto& c : { Case { 0, "Air" }, Case { 1, "Glass" }, Case { -5, "Air" }, Case { 9, "Glass" } })
    {
        actions().setSubPresetName (effectNodeID, {});
        int offered = 0;
        EXPECT_TRUE (mAction.loadRandomSubPreset (effectNodeID, group, [&offered, &c] (int numCandidates)
        {
            offered = numCandidates;
            return c.answer;
        }));
        EXPECT_EQ (offered, 2);
        EXPECT_EQ (subPresetName(), c.loaded) << c.answer;
    }
    EXPECT_EQ (mMessages.size(), 4);
    EXPECT_FALSE (fade().isFadingOut());

    // Nothing left to pick: nothing loads, the source is not asked.
    actions().setSubPresetName (effectNodeID, "Glass");
    ASSERT_TRUE (groupFolder().getChildFile ("Factory/Air.xml").deleteFile());
    const auto stateBefore = nodeStateText();
    bool asked = false;
    EXPECT_FALSE (mAction.loadRandomSubPreset (effectNodeID, group, [&asked] (int) { asked = true; return 0; }));
    EXPECT_FALSE (asked);
    EXPECT_EQ (nodeStateText(), stateBefore);
    EXPECT_FALSE (fade().isFadingOut());
    EXPECT_EQ (mMessages.size(), 4);
}

} // namespace
} // namespace QRVRandomSubPresetActionTest
