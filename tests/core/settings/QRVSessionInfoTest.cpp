/*
 * Checks how a session keeps its settings in a juce::ValueTree and how the tempo scale in that
 * tree reaches a copy that another thread may read. The tests write to the tree directly or
 * through the session, then read back through the getters or the tree itself. The lock tests look
 * at which properties and children a query or a change leaves behind. The last two count
 * notifications, first those of the tree, then the reports that arrive at the test locator. Each
 * locator is declared before its session and so outlives it.
 */
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVSessionInfoDefines.h"
#include "support/QRVTestLocator.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

namespace QRVSessionInfoTest
{
namespace
{

namespace Keys = QRVSessionInfoDefines;

namespace
{
    /** What the processor does with the saved state: XML text there, a tree copied in, the
        defaults filled again. */
    void restore (QRVSessionInfo& session, const juce::String& savedXml)
    {
        // parseXML gives null for malformed text. A failed ASSERT here returns from this helper
        // only, so the calling test goes on with an unrestored tree.
        const auto xml = juce::parseXML (savedXml);
        ASSERT_NE (xml, nullptr);
        const auto saved = juce::ValueTree::fromXml (*xml);
        ASSERT_TRUE (saved.isValid());
        // The copy replaces everything in the tree: a property that the saved state lacks is gone
        // afterwards, even if the session had a value for it. The defaults must therefore be
        // filled after the copy.
        session.mSessionValueTree.copyPropertiesAndChildrenFrom (saved, nullptr);
        session._setDefaultValues();
    }

    // Counts property changes, which in juce include removals, and added children. Setting a
    // property to the value it already has makes no callback.
    struct ChangeCounter : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++changes; }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++changes; }
        int changes = 0;
    };
}

TEST (SessionInfo, NewSessionHoldsExactlyTheFourDefaults)
{
    QRVTestLocator locator;
    QRVSessionInfo session (&locator);
    const auto& tree = session.mSessionValueTree;

    EXPECT_EQ (tree.getType().toString(), "SessionInfo");
    EXPECT_EQ (tree.getNumProperties(), 4);
    EXPECT_EQ (tree.getNumChildren(), 0);
    EXPECT_TRUE (tree[Keys::GlobalBPMScalar].isDouble());
    EXPECT_EQ ((double) tree[Keys::GlobalBPMScalar], 1.0);
    EXPECT_EQ ((int) tree[Keys::_BROWSER_SORT_TYPE_PROP], 2);
    EXPECT_TRUE (tree[Keys::IsNewSession].isBool());
    EXPECT_TRUE ((bool) tree[Keys::IsNewSession]);

    const auto id = tree[Keys::SessionID].toString();
    EXPECT_EQ (id.length(), 32);
    EXPECT_TRUE (id.containsOnly ("0123456789abcdef")) << id;
    EXPECT_EQ (session.getGlobalBPMScalar(), 1.0);
}

TEST (SessionInfo, SessionIdsDifferAndSurviveASaveAndRestore)
{
    QRVTestLocator locator;
    QRVSessionInfo first (&locator), second (&locator);
    const auto firstID = first.mSessionValueTree[Keys::SessionID].toString();
    EXPECT_NE (firstID, second.mSessionValueTree[Keys::SessionID].toString());

    first.mSessionValueTree.setProperty (Keys::GlobalBPMScalar, 2.0, nullptr);
    const auto saved = first.mSessionValueTree.createXml()->toString();

    QRVSessionInfo restored (&locator);
    restore (restored, saved);

    EXPECT_EQ (restored.mSessionValueTree[Keys::SessionID].toString(), firstID);
    // XML attributes are text, so 2.0 comes back as a string var; the cast here and the getter
    // below both have to convert it.
    EXPECT_EQ ((double) restored.mSessionValueTree[Keys::GlobalBPMScalar], 2.0);
    EXPECT_EQ (restored.getGlobalBPMScalar(), 2.0) << "the audio thread's copy follows the restore";
}

TEST (SessionInfo, RestoreWithMissingAndUnknownKeysFillsDefaultsAndKeepsTheRest)
{
    QRVTestLocator locator;
    QRVSessionInfo session (&locator);
    // The saved text has no tempo scale, so this 4.0 must give way to the default 1.0 and not
    // survive the restore.
    session.mSessionValueTree.setProperty (Keys::GlobalBPMScalar, 4.0, nullptr);

    restore (session, "<SessionInfo SESSION_ID=\"0123456789abcdef0123456789abcdef\" FUTURE_KEY=\"x\">"
                      "<LOCKED_PROPS_3 ParallelMode=\"1\"/><SOMETHING_NEW/></SessionInfo>");

    const auto& tree = session.mSessionValueTree;
    EXPECT_EQ ((double) tree[Keys::GlobalBPMScalar], 1.0);
    EXPECT_EQ (session.getGlobalBPMScalar(), 1.0);
    EXPECT_TRUE ((bool) tree[Keys::IsNewSession]);
    EXPECT_EQ ((int) tree[Keys::_BROWSER_SORT_TYPE_PROP], 2);
    EXPECT_EQ (tree[Keys::SessionID].toString(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ (tree["FUTURE_KEY"].toString(), "x");
    EXPECT_EQ (tree.getNumChildren(), 2);
    EXPECT_TRUE (session.isPropertyLocked (3, "ParallelMode"));
}

// Numbers are taken, and so is text that is wholly a number, with spaces around it allowed. What
// is not finite and above zero falls back to 1.0: " 2 " gives 2.0, while "2x", -2.0 and "inf" give
// 1.0.
TEST (SessionInfo, TempoScaleCopyIsAFinitePositiveNumberWhateverTheTreeHolds)
{
    QRVTestLocator locator;
    QRVSessionInfo session (&locator);

    const struct { juce::var stored; double expected; } cases[] {
        { 2.0, 2.0 },
        { 0.25f, 0.25 },
        { 4, 4.0 },
        { "0.5", 0.5 },
        { " 2 ", 2.0 },
        { 0.0, 1.0 },
        { -2.0, 1.0 },
        { std::numeric_limits<double>::quiet_NaN(), 1.0 },
        { std::numeric_limits<double>::infinity(), 1.0 },
        { "nan", 1.0 },
        { "inf", 1.0 },
        { "2x", 1.0 },
        { "fast", 1.0 },
        { "", 1.0 },
        { true, 1.0 },
    };
    for (const auto& c : cases)
    {
        // 3.0 is not among the expected results, so a change that the session failed to follow
        // shows up and cannot pass on the result of the case before.
        session.mSessionValueTree.setProperty (Keys::GlobalBPMScalar, 3.0, nullptr);
        session.mSessionValueTree.setProperty (Keys::GlobalBPMScalar, c.stored, nullptr);
        EXPECT_EQ (session.getGlobalBPMScalar(), c.expected) << c.stored.toString();
    }

    session.mSessionValueTree.setProperty (Keys::GlobalBPMScalar, 2.0, nullptr);
    session.mSessionValueTree.removeProperty (Keys::GlobalBPMScalar, nullptr);
    EXPECT_EQ (session.getGlobalBPMScalar(), 1.0);

    // A whole new tree assigned to the member is followed as well.
    juce::ValueTree replacement ("SessionInfo");
    replacement.setProperty (Keys::GlobalBPMScalar, 0.5, nullptr);
    // A ValueTree is a handle to shared data: from here on the member and `replacement` refer to
    // the same node, so the later write through `replacement` must reach the session too.
    session.mSessionValueTree = replacement;
    EXPECT_EQ (session.getGlobalBPMScalar(), 0.5);
    replacement.setProperty (Keys::GlobalBPMScalar, 4.0, nullptr);
    EXPECT_EQ (session.getGlobalBPMScalar(), 4.0);
}

TEST (SessionInfo, AudioThreadReadsOnlyScalesThatWereWritten)
{
    QRVTestLocator locator;
    QRVSessionInfo session (&locator);
    std::atomic<bool> done { false };
    std::atomic<int> strayReads { 0 };

    // 1.0 is allowed because the thread may read before the first write; the loop below writes 0.5
    // on even turns and 2.0 on odd ones. Anything else would be a torn or intermediate value.
    std::thread audio ([&] {
        while (! done)
            if (const double scale = session.getGlobalBPMScalar(); scale != 1.0 && scale != 0.5 && scale != 2.0)
                ++strayReads;
    });

    for (int i = 0; i < 20000; ++i)
        session.mSessionValueTree.setProperty (Keys::GlobalBPMScalar, i % 2 == 0 ? 0.5 : 2.0, nullptr);
    // The thread must end before the counter is read and before the session it reads goes out of
    // scope.
    done = true;
    audio.join();

    EXPECT_EQ (strayReads.load(), 0);
}

TEST (SessionInfo, ParameterLocksReadFalseWhenAbsentWithoutTouchingTheTree)
{
    QRVTestLocator locator;
    QRVSessionInfo session (&locator);

    EXPECT_FALSE (session.isParameterLocked ("QRVTiravoNode_Main_Morph"));
    EXPECT_EQ (session.mSessionValueTree.getNumProperties(), 4);

    session.mSessionValueTree.setProperty ("PARAM_LOCK_QRVTiravoNode_Main_Morph", "1", nullptr);
    EXPECT_TRUE (session.isParameterLocked ("QRVTiravoNode_Main_Morph"));
    EXPECT_FALSE (session.isParameterLocked ("QRVTiravoNode_Main_Scale"));

    // An invalid tree has no properties at all; the query has to answer false there as well.
    session.mSessionValueTree = juce::ValueTree();
    EXPECT_FALSE (session.isParameterLocked ("QRVTiravoNode_Main_Morph"));
}

TEST (SessionInfo, PropertyLocksLiveInOneChildPerNode)
{
    QRVTestLocator locator;
    QRVSessionInfo session (&locator);
    const auto& tree = session.mSessionValueTree;

    // Unlike the query for a parameter lock, this one creates the node's child, though without a
    // property in it.
    EXPECT_FALSE (session.isPropertyLocked (3, "ParallelMode"));
    ASSERT_EQ (tree.getNumChildren(), 1) << "a query leaves an empty lock child";
    EXPECT_EQ (tree.getChild (0).getType().toString(), "LOCKED_PROPS_3");
    EXPECT_EQ (tree.getChild (0).getNumProperties(), 0);

    session.setPropertyLocked (3, "ParallelMode", true);
    EXPECT_TRUE (session.isPropertyLocked (3, "ParallelMode"));
    EXPECT_FALSE (session.isPropertyLocked (3, "AdaptiveQMode"));

    // Unlocking removes the property instead of storing false, and leaves the emptied child in
    // place.
    session.setPropertyLocked (3, "ParallelMode", false);
    EXPECT_FALSE (session.isPropertyLocked (3, "ParallelMode"));
    EXPECT_FALSE (tree.getChild (0).hasProperty ("ParallelMode"));
    EXPECT_EQ (tree.getNumChildren(), 1);

    // A negative node number goes into the child's name as it is, and even an unlock creates the
    // child.
    session.setPropertyLocked (-2, "Bypassed", false);
    EXPECT_TRUE (tree.getChildWithName ("LOCKED_PROPS_-2").isValid());
    EXPECT_EQ (tree.getNumChildren(), 2);
}

TEST (SessionInfo, ClearingTheNewSessionFlagNotifiesOnlyWhenItChanges)
{
    QRVTestLocator locator;
    QRVSessionInfo session (&locator);
    ChangeCounter counter;
    session.mSessionValueTree.addListener (&counter);

    session.clearNewSessionFlag();
    EXPECT_FALSE ((bool) session.mSessionValueTree[Keys::IsNewSession]);
    EXPECT_EQ (counter.changes, 1);

    session.clearNewSessionFlag();
    EXPECT_EQ (counter.changes, 1);

    // The flag is present with the value false, so filling the defaults must not turn it back to
    // true.
    session._setDefaultValues();
    EXPECT_EQ (counter.changes, 1) << "defaults fill only absent keys";
    // `counter` was declared after `session` and is destroyed before it, so it has to leave the
    // listener list first.
    session.mSessionValueTree.removeListener (&counter);
}

TEST (SessionInfo, EachChangeOfTheUsersChoicesIsReportedOnceAndNothingElseIs)
{
    QRVTestLocator locator;
    QRVSessionInfo session (&locator);
    auto& tree = session.mSessionValueTree;
    EXPECT_EQ (locator.mUserStateChangeReports.load(), 0) << "a new session";

    struct Case { const char* what; std::function<void()> change; int reports; };
    // The cases run in order on one session and build on each other: locking again reports nothing
    // because the first case already stored true. Locking on node 3 adds a child and a property
    // yet counts as one report, while asking about node 4 adds a child and counts as none. The
    // restore stores the Offset lock as the text "1", so setting it to false afterwards is a
    // change again.
    const Case cases[] {
        { "a parameter locked", [&] { tree.setProperty ("PARAM_LOCK_QRVTiravoNode_Main_Morph", true, nullptr); }, 1 },
        { "locked again", [&] { tree.setProperty ("PARAM_LOCK_QRVTiravoNode_Main_Morph", true, nullptr); }, 0 },
        { "a property locked", [&] { session.setPropertyLocked (3, "ParallelMode", true); }, 1 },
        { "its lock asked for", [&] { session.isPropertyLocked (4, "ParallelMode"); }, 0 },
        { "a property unlocked", [&] { session.setPropertyLocked (3, "ParallelMode", false); }, 1 },
        { "the tempo scale", [&] { tree.setProperty (Keys::GlobalBPMScalar, 2.0, nullptr); }, 1 },
        { "the sort order", [&] { tree.setProperty (Keys::_BROWSER_SORT_TYPE_PROP, 1, nullptr); }, 1 },
        { "the session no longer new", [&] { session.clearNewSessionFlag(); }, 0 },
        { "another session id", [&] { tree.setProperty (Keys::SessionID, "0123", nullptr); }, 0 },
        { "a host's restore", [&] { session.restoreFrom (juce::ValueTree::fromXml (R"(<SessionInfo GLOBAL_BPM_SCALAR="0.5" PARAM_LOCK_QRVTiravoNode_Main_Offset="1"/>)")); }, 0 },
        { "a lock after the restore", [&] { tree.setProperty ("PARAM_LOCK_QRVTiravoNode_Main_Offset", false, nullptr); }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        locator.mUserStateChangeReports = 0;
        c.change();
        EXPECT_EQ (locator.mUserStateChangeReports.load(), c.reports);
    }
}

} // namespace
} // namespace QRVSessionInfoTest
