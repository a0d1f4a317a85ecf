/*
 * Drives the issue queue through adds, removals, paging and activation, and compares its order,
 * its active issue and the messages it sends. The fixture puts a message bus, a listener and a
 * manager behind one test locator; the listener's callback logs message names, describe() turns
 * the queue into text and takeMessages() empties the log between steps. Calls made on the message
 * thread deliver before they return, so those tests compare the log at once. Where other threads
 * make the changes, the message loop has to run before deliveries can be counted. The last test
 * builds its own objects and lets pool threads and the message thread contend for one queue.
 */
#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManager.h"
#include "services/issues/QRVActionableIssueManager.h"
#include "services/issues/QRVIssueConnectionFailed.h"
#include "services/issues/QRVIssueNoDiskAccess.h"
#include "services/issues/QRVIssueNotification.h"
#include "services/issues/QRVIssueYesNo.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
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
    const juce::String changed ("ACTIONABLE_ISSUE_QUEUE_CHANGED");
    const juce::String show ("SHOW_ACTIONABLE_ISSUE_POPUP");

    // StringArray::add keeps repeats, so { changed, changed } gives two entries and a comparison
    // checks how often a message came as well as the order.
    juce::StringArray messagesOf (std::initializer_list<juce::String> names)
    {
        juce::StringArray messages;
        for (const auto& name : names)
            messages.add (name);
        return messages;
    }

    /** An issue whose flags a test chooses; its headline names it. */
    class TestIssue : public QRVIssues::IssueBase
    {
    public:
        TestIssue (QRVProcessorInterface* locator, juce::String headline, bool unskippable, bool showOnConstruction = false)
            : IssueBase (locator), mHeadline (std::move (headline)), mUnskippable (unskippable), mShowOnConstruction (showOnConstruction)
        {
        }

        std::vector<ButtonDescription> getButtonDescriptions() const override { return {}; }
        // The headline is what tells two test issues apart in the queue: the four-thread test adds
        // 200 objects with ten headlines and expects ten to be queued.
        juce::String getMessageToUser() const override { return mHeadline; }
        bool isUnskippable() const override { return mUnskippable; }
        bool shouldShowOnEditorConstruction() const override { return mShowOnConstruction; }

    private:
        const juce::String mHeadline;
        // Const, so an issue's answers cannot change while several threads hold the same object.
        const bool mUnskippable, mShowOnConstruction;
    };

    // GoogleTest builds a fresh fixture for each TEST_F, so neither the queue nor the message log
    // carries over from one test to the next.
    class ActionableIssueManager : public ::testing::Test
    {
    protected:
        ActionableIssueManager()
        {
            // The members are built before this body runs, with the address of a locator that does
            // not know them yet. These setters close the loop before a test uses the queue.
            mLocator.setMessageManager (&mBus);
            mLocator.setActionableIssueManager (&mIssues);
            for (const auto& name : { changed, show })
                mListener.listenToMessage (name);
            mListener.mMessageCallback = [this] (const QRVMessage* message)
            {
                mMessages.add (message->mName);
                // The hook is empty unless a test sets it, and calling an empty std::function
                // throws.
                if (mOnMessage != nullptr)
                    mOnMessage();
            };
        }

        std::shared_ptr<QRVIssues::IssueBase> skippable (const juce::String& headline)
        {
            // Each call makes a new object. Two calls with one headline therefore give twins: a
            // duplicate when added, but a different issue for containsIssue and setActiveIssue.
            return std::make_shared<TestIssue> (&mLocator, headline, false);
        }

        std::shared_ptr<QRVIssues::IssueBase> unskippable (const juce::String& headline)
        {
            return std::make_shared<TestIssue> (&mLocator, headline, true);
        }

        /** The queue as its headlines, the active one in brackets. */
        juce::String describe()
        {
            // The active issue and the list come from two separate calls, so the text is one
            // consistent picture only while no other thread changes the queue. The match is by
            // pointer, and an empty queue gives an empty string.
            const auto active = mIssues.getActiveIssue();
            juce::StringArray names;
            for (const auto& issue : mIssues.getAllIssues())
                names.add (issue == active ? "[" + issue->getMessageToUser() + "]" : issue->getMessageToUser());
            return names.joinIntoString (" ");
        }

        /** The messages since the last call. */
        juce::StringArray takeMessages()
        {
            // Tests also call this and ignore the result, to drop the messages of their setup
            // before the step under test.
            auto messages = mMessages;
            mMessages.clear();
            return messages;
        }

        // Declaration order matters: the data home comes first, and the locator comes before the
        // three members that take its address. Destruction runs backwards, so those three are gone
        // before the locator is.
        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVMessageManager mBus { &mLocator };
        QRVMessageListener mListener { &mLocator };
        QRVActionableIssueManager mIssues { &mLocator };
        juce::StringArray mMessages;
        // Runs inside the delivery of each message, after the name has been logged.
        std::function<void()> mOnMessage;
    };
}

TEST_F (ActionableIssueManager, AnEmptyQueueHasNoActiveIssueAndIgnoresEveryChange)
{
    EXPECT_EQ (mIssues.getActiveIssue(), nullptr);
    // Positions count from 1, which leaves 0 for a queue without an active issue.
    EXPECT_EQ (mIssues.getActiveIssuePosition(), 0);
    EXPECT_EQ (mIssues.getNumIssues(), 0);
    EXPECT_FALSE (mIssues.hasIssuesInQueue());
    EXPECT_FALSE (mIssues.shouldShowOnEditorConstruction());
    EXPECT_FALSE (mIssues.hasAnyUnskippableIssues());

    const auto stranger = skippable ("Stranger");
    // Both flags are set, so a null issue that was let in would also show up as messages in the
    // check at the end.
    mIssues.addActionableIssue (nullptr, true, true);
    mIssues.popActionableIssue (stranger);
    mIssues.popActionableIssue (nullptr);
    mIssues.setActiveIssue (stranger);
    mIssues.incrementActiveIssue (false);
    mIssues.incrementActiveIssue (true);
    mIssues.editorDestroyed();

    EXPECT_EQ (describe(), "");
    EXPECT_TRUE (mMessages.isEmpty());
}

TEST_F (ActionableIssueManager, TheFirstIssueBecomesActiveWhateverItsFlags)
{
    struct Case { bool show, notify; juce::StringArray messages; };
    // All four flag combinations. Without notify nothing is sent, even with show; with both, the
    // change is announced before the popup is asked for.
    for (const auto& c : { Case { false, false, {} },
                           Case { false, true, { changed } },
                           Case { true, false, {} },
                           Case { true, true, { changed, show } } })
    {
        // A manager of its own gives each case an empty queue. It shares the fixture's locator, so
        // its messages still reach the fixture's log, which is why the log is cleared as well.
        QRVActionableIssueManager issues (&mLocator);
        mMessages.clear();
        issues.addActionableIssue (skippable ("A"), c.show, c.notify);

        ASSERT_NE (issues.getActiveIssue(), nullptr);
        EXPECT_EQ (issues.getActiveIssue()->getMessageToUser(), "A");
        EXPECT_EQ (issues.getActiveIssuePosition(), 1);
        EXPECT_EQ (mMessages, c.messages) << c.show << c.notify;
    }
}

TEST_F (ActionableIssueManager, ADuplicateIsDroppedAndOnlyAsksForThePopupAgain)
{
    const auto first = std::make_shared<QRVIssues::ConnectionFailed> (&mLocator);
    mIssues.addActionableIssue (first, true, true);
    mIssues.addActionableIssue (skippable ("B"), false, false);
    // Steps from the connection issue on to B. A duplicate that wrongly became active would then
    // move the brackets in the description below.
    mIssues.incrementActiveIssue (false);
    takeMessages();

    // Two objects alike are one issue; with show the user is reminded, and nothing else changes.
    mIssues.addActionableIssue (std::make_shared<QRVIssues::ConnectionFailed> (&mLocator), true, true);
    EXPECT_EQ (takeMessages(), juce::StringArray (show));
    mIssues.addActionableIssue (std::make_shared<QRVIssues::ConnectionFailed> (&mLocator), false, true);
    EXPECT_TRUE (takeMessages().isEmpty());

    EXPECT_EQ (describe(), "Connection failed [B]");
    // The object queued first stays; the later twin does not replace it.
    EXPECT_EQ (mIssues.getAllIssues().front(), first);
    // The hash is there because the issue was added: a fresh connection issue has an mHash of 0.
    EXPECT_EQ (first->mHash, std::hash<std::string>() ("Connection failedPlease check your internet connection."));

    // Headline and sub-message are joined without a separator: these two are alike too.
    mIssues.addActionableIssue (std::make_shared<QRVIssues::Notification> (&mLocator, QRVIssues::IssueBase::IconData {}, "Update required", "v2", "P1"), false, false);
    mIssues.addActionableIssue (std::make_shared<QRVIssues::Notification> (&mLocator, QRVIssues::IssueBase::IconData {}, "Update requiredv", "2", "P2"), false, false);
    // The three are the connection issue, B and the first notification. "Update required" + "v2"
    // and "Update requiredv" + "2" both give "Update requiredv2", and the differing prompts P1 and
    // P2 do not count.
    EXPECT_EQ (mIssues.getNumIssues(), 3);
}

// A new issue goes directly behind the active one, so adding C to "[A] B" puts it before B. With
// show it also becomes active, unless it is skippable and an unskippable issue is queued.
TEST_F (ActionableIssueManager, NewIssuesGoBehindTheActiveOneWhichTheUnskippableRulesMayMove)
{
    // Each step: the issue added, its flags, then the queue with the active issue in brackets.
    struct Step { const char* headline; bool isUnskippable, show, notify; const char* queue; juce::StringArray messages; };
    // The queue carries over from row to row, so the rows cannot be reordered or dropped singly.
    // In row D the popup is asked for although U stays active: the message follows the flags, not
    // whether the newcomer took over.
    const Step steps[] = {
        { "A", false, false, false, "[A]", {} },
        { "B", false, false, true, "[A] B", { changed } },              // show clear: the active stays
        { "C", false, true, true, "A [C] B", { changed, show } },        // behind the active, and shown
        { "U", true, true, true, "A C [U] B", { changed, show } },       // unskippable and shown
        { "D", false, true, true, "A C [U] D B", { changed, show } },    // skippable while U is queued
        { "V", true, false, true, "A C [U] V D B", { changed } },        // unskippable without show
        { "W", true, true, false, "A C U [W] V D B", {} },               // unskippable and shown, silently
    };

    for (const auto& step : steps)
    {
        mIssues.addActionableIssue (step.isUnskippable ? unskippable (step.headline) : skippable (step.headline), step.show, step.notify);
        EXPECT_EQ (describe(), step.queue) << "after " << step.headline;
        EXPECT_EQ (takeMessages(), step.messages) << "after " << step.headline;
    }
    // W is fourth in A C U W V D B, counted from 1.
    EXPECT_EQ (mIssues.getActiveIssuePosition(), 4);
    EXPECT_TRUE (mIssues.hasAnyUnskippableIssues());
}

TEST_F (ActionableIssueManager, AMissingSupportFolderTakesPrecedenceOverEveryShownIssue)
{
    mIssues.addActionableIssue (skippable ("A"), true, true);
    mIssues.addActionableIssue (std::make_shared<QRVIssues::NoDiskAccess> (&mLocator), true, true);
    EXPECT_EQ (describe(), "A [Missing support directory]");

    // The missing folder is active and last, so the step forward wraps to A. Paging may leave an
    // unskippable issue; the precedence only takes hold again at the next shown add.
    mIssues.incrementActiveIssue (false);
    EXPECT_EQ (describe(), "[A] Missing support directory");

    // An unskippable issue shown now makes the missing folder active, not itself.
    mIssues.addActionableIssue (unskippable ("U"), true, true);
    EXPECT_EQ (describe(), "A U [Missing support directory]");

    // A skippable one shown keeps the active issue, since the missing folder is unskippable.
    mIssues.addActionableIssue (skippable ("S"), true, true);
    EXPECT_EQ (describe(), "A U [Missing support directory] S");
}

TEST_F (ActionableIssueManager, PoppingStepsForwardUnlessAnUnskippableIssueRemains)
{
    for (const auto* name : { "A", "B", "C" })
        mIssues.addActionableIssue (skippable (name), false, false);
    // Each lands behind the active A.
    EXPECT_EQ (describe(), "[A] C B");
    takeMessages();

    // A copy in the order A, C, B. Its indexes stay valid while the queue shrinks, and it keeps
    // removed issues alive, so all[0] can be added again further down.
    auto all = mIssues.getAllIssues();
    mIssues.popActionableIssue (all[2]);   // not the active one: one change message
    EXPECT_EQ (describe(), "[A] C");
    EXPECT_EQ (takeMessages(), juce::StringArray (changed));

    mIssues.incrementActiveIssue (false);
    takeMessages();
    mIssues.popActionableIssue (all[1]);   // the active and last: the first follows
    EXPECT_EQ (describe(), "[A]");
    // The step forward is announced, then the removal.
    EXPECT_EQ (takeMessages(), messagesOf ({ changed, changed }));

    mIssues.popActionableIssue (all[0]);
    EXPECT_EQ (describe(), "");
    EXPECT_EQ (mIssues.getActiveIssue(), nullptr);
    EXPECT_EQ (mIssues.getActiveIssuePosition(), 0);

    // Once gone, the same issue may come again.
    mIssues.addActionableIssue (all[0], false, false);
    EXPECT_EQ (describe(), "[A]");

    // With unskippable issues queued, the one nearest the end wins after any removal.
    mIssues.addActionableIssue (unskippable ("U1"), false, false);
    mIssues.addActionableIssue (skippable ("S"), false, false);
    // A is active and first, so the step back wraps to U1 at the end.
    mIssues.incrementActiveIssue (true);
    mIssues.addActionableIssue (unskippable ("U2"), false, false);
    EXPECT_EQ (describe(), "A S [U1] U2");
    mIssues.setActiveIssue (mIssues.getAllIssues()[1]);
    EXPECT_EQ (describe(), "A [S] U1 U2");
    // A is neither active nor unskippable, yet removing it moves the active place from S to U2,
    // the last unskippable issue.
    mIssues.popActionableIssue (mIssues.getAllIssues()[0]);
    EXPECT_EQ (describe(), "S U1 [U2]");
}

TEST_F (ActionableIssueManager, PagingWrapsAroundAndAnnouncesEachStep)
{
    // With show each newcomer becomes active and the next one lands behind it, which gives A B C.
    // Without show, as in the popping test, the same adds give A C B.
    for (const auto* name : { "A", "B", "C" })
        mIssues.addActionableIssue (skippable (name), true, false);
    EXPECT_EQ (describe(), "A B [C]");
    takeMessages();

    mIssues.incrementActiveIssue (false);
    EXPECT_EQ (describe(), "[A] B C");
    // True steps back and false steps forward. From A the step back wraps to C, and the next one
    // reaches B at position 2.
    mIssues.incrementActiveIssue (true);
    EXPECT_EQ (describe(), "A B [C]");
    mIssues.incrementActiveIssue (true);
    EXPECT_EQ (mIssues.getActiveIssuePosition(), 2);
    EXPECT_EQ (takeMessages(), messagesOf ({ changed, changed, changed }));

    // Activating is by identity in the queue: a twin that was never queued changes nothing.
    mIssues.setActiveIssue (skippable ("A"));
    EXPECT_TRUE (takeMessages().isEmpty());
    mIssues.setActiveIssue (mIssues.getAllIssues()[0]);
    EXPECT_EQ (describe(), "[A] B C");
    // Activating announces a change but does not ask for the popup.
    EXPECT_EQ (takeMessages(), juce::StringArray (changed));
}

TEST_F (ActionableIssueManager, QueriesSeeEachIssueAndItsFlags)
{
    const auto quiet = std::make_shared<TestIssue> (&mLocator, "Quiet", false, false);
    mIssues.addActionableIssue (quiet, false, false);
    EXPECT_TRUE (mIssues.containsIssue (quiet));
    // The twin has the same headline and flags but was never queued, so this lookup goes by
    // object, unlike the duplicate check.
    EXPECT_FALSE (mIssues.containsIssue (std::make_shared<TestIssue> (&mLocator, "Quiet", false, false)));
    EXPECT_FALSE (mIssues.shouldShowOnEditorConstruction());
    EXPECT_FALSE (mIssues.hasAnyUnskippableIssues());

    mIssues.addActionableIssue (std::make_shared<TestIssue> (&mLocator, "Loud", false, true), false, false);
    EXPECT_TRUE (mIssues.shouldShowOnEditorConstruction());

    // A second manager is needed because Loud already makes the first one answer true.
    QRVActionableIssueManager other (&mLocator);
    other.addActionableIssue (std::make_shared<TestIssue> (&mLocator, "Demanding", true, false), false, false);
    // The issue does not ask to be shown on construction; being unskippable is enough.
    EXPECT_TRUE (other.shouldShowOnEditorConstruction());
    EXPECT_TRUE (other.hasAnyUnskippableIssues());
}

TEST_F (ActionableIssueManager, ClosingAnEditorRemovesItsQuestionsOnly)
{
    const auto question = [this] (const juce::String& headline)
    {
        // The sub-message is empty, so the headline alone identifies a question. Q1 and Q2 must
        // differ there, or the second would be dropped as a duplicate.
        return std::make_shared<QRVIssues::YesNo> (&mLocator, headline, "", "", [] {}, nullptr, "Yes", "No", QRVIssues::IssueBase::IconData {});
    };

    mIssues.addActionableIssue (skippable ("A"), false, false);
    mIssues.addActionableIssue (question ("Q1"), true, true);
    mIssues.addActionableIssue (std::make_shared<QRVIssues::ConnectionFailed> (&mLocator), false, false);
    mIssues.addActionableIssue (question ("Q2"), false, false);
    takeMessages();

    // The queue is "A [Q1] Q2 Connection failed" at this point. Removing Q1 makes Q2 active, and
    // removing Q2 makes the connection issue active.
    mIssues.editorDestroyed();

    EXPECT_EQ (describe(), "A [Connection failed]");
    // Each question was active when it went: a step forward and a removal each.
    EXPECT_EQ (takeMessages(), messagesOf ({ changed, changed, changed, changed }));
}

TEST_F (ActionableIssueManager, ListenersMayReadTheQueueAndSeeTheChangeDone)
{
    // A popup reads the queue as each message arrives, on the message thread.
    juce::StringArray seen;
    // The hook calls back into the manager while an add or a pop is still running, so the queries
    // have to work from inside a delivery.
    mOnMessage = [this, &seen] { seen.add (describe() + " #" + juce::String (mIssues.getNumIssues())); };

    mIssues.addActionableIssue (skippable ("A"), true, true);
    mIssues.addActionableIssue (skippable ("B"), true, true);
    mIssues.popActionableIssue (mIssues.getActiveIssue());

    // Popping B first steps to A and then removes B, yet both messages already find a single
    // issue. A message sent between the two steps would have read "[A] B #2".
    EXPECT_EQ (seen, juce::StringArray ({ "[A] #1", "[A] #1", "A [B] #2", "A [B] #2", "[A] #1", "[A] #1" }));
}

TEST_F (ActionableIssueManager, ChangesFromOtherThreadsArriveOnTheMessageThread)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([this]
                              {
                                  // Four threads with 50 adds each make 200 adds over ten
                                  // headlines. Whichever thread brings a headline first gets it
                                  // queued, and the later ones are duplicates that only ask for
                                  // the popup: 10 changes + 200 requests = 210 messages.
                                  for (int i = 0; i < 50; ++i)
                                      mIssues.addActionableIssue (skippable ("Same " + juce::String (i % 10)), true, true);
                              });
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (mIssues.getNumIssues(), 10);

    // One change message per queued issue; every add asks for the popup.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return mMessages.size() == 210; }));
    // The wait above ends as soon as the count is reached. Running the loop a little longer lets a
    // surplus message arrive and fail the next check.
    qrvRunMessageLoopFor (20);
    EXPECT_EQ (mMessages.size(), 210);
}

//==============================================================================
/** Eight pool threads add, pop and activate issues while the message thread pages through the
    queue and delivers the change messages; under ThreadSanitizer this shows the queue's lock
    covering every query. After every step the queue must hold: a non-empty queue has an active
    issue inside it, and its position lies within the queue. */
TEST (QRVActionableIssueManagerTsan, PoolThreadsChangeTheQueueWhileTheMessageThreadPages)
{
    QRVTemporaryDataHome dataHome;
    QRVTestLocator locator;
    QRVMessageManager bus (&locator);
    QRVActionableIssueManager issues (&locator);
    locator.setMessageManager (&bus);
    locator.setActionableIssueManager (&issues);

    std::atomic<int> messagesSeen { 0 };
    QRVMessageListener listener (&locator);
    listener.listenToMessage (QRVActionableIssueManager::queueChangedMessage);
    listener.mMessageCallback = [&] (const QRVMessage*)
    {
        // A popup's reads, inside the delivery.
        const auto all = issues.getAllIssues();
        const auto active = issues.getActiveIssue();
        juce::ignoreUnused (all, active);
        ++messagesSeen;
    };

    constexpr int numThreads = 8, stepsPerThread = 400;
    std::atomic<int> threadsDone { 0 };
    juce::ThreadPool pool (numThreads);

    // t is captured by value because the loop moves on before a job may start. Everything else is
    // captured by reference, so these locals have to outlive the jobs.
    for (int t = 0; t < numThreads; ++t)
        pool.addJob ([&, t]
        {
            // Fixed seeds give each job its own repeatable stream of numbers; how the jobs
            // interleave, and so what queue each step meets, still varies.
            juce::Random random (t + 1);
            for (int step = 0; step < stepsPerThread; ++step)
            {
                // Twelve names keep the queue at twelve issues or fewer, so the threads keep
                // hitting duplicates and often remove or activate the same issue.
                const auto name = "Issue " + juce::String (random.nextInt (12));
                switch (random.nextInt (4))
                {
                    case 0:
                        issues.addActionableIssue (std::make_shared<TestIssue> (&locator, name, random.nextInt (5) == 0), random.nextBool(), true);
                        break;
                    case 1:
                        // The list is a snapshot, so another thread may have removed the chosen
                        // issue by now. The shared pointer keeps it alive, and popping an issue
                        // that is not queued does nothing.
                        if (const auto all = issues.getAllIssues(); ! all.empty())
                            issues.popActionableIssue (all[(size_t) random.nextInt ((int) all.size())]);
                        break;
                    case 2:
                        if (const auto all = issues.getAllIssues(); ! all.empty())
                            issues.setActiveIssue (all[(size_t) random.nextInt ((int) all.size())]);
                        break;
                    default:
                        issues.incrementActiveIssue (random.nextBool());
                        break;
                }
            }
            ++threadsDone;
        });

    int violations = 0;
    while (threadsDone.load() < numThreads)
    {
        issues.incrementActiveIssue (false);
        // The upper bound below is 8 * 400 = 3200, the total number of steps. Each step adds one
        // issue at most, so no position can pass it.
        const auto position = issues.getActiveIssuePosition();
        const auto count = issues.getNumIssues();
        const auto active = issues.getActiveIssue();

        // Each answer is consistent with the queue at its own moment; the queue may change between
        // them, so only bounds that hold at every moment are checked here.
        if (position < 0 || position > numThreads * stepsPerThread || count < 0)
            ++violations;
        // A fresh issue has a hash of 0 until it is added, so a zero here would mean that an issue
        // became visible before its hash was set.
        if (active != nullptr && active->mHash == 0)
            ++violations;
        // Messages from the pool threads are delivered here, which makes the callback's reads
        // overlap with the pool's changes.
        qrvRunMessageLoopFor (1);
    }
    // False lets running jobs finish instead of interrupting them, with a wait of up to ten
    // seconds. With the pool idle nothing changes the queue, so the separate queries below can be
    // compared with each other.
    pool.removeAllJobs (false, 10000);

    // At rest: the active issue is queued and the position names it.
    const auto all = issues.getAllIssues();
    if (! all.empty())
    {
        const auto active = issues.getActiveIssue();
        ASSERT_NE (active, nullptr);
        const auto position = issues.getActiveIssuePosition();
        // Both bounds are asserted, not just expected, because the position is used as an index
        // right after.
        ASSERT_GE (position, 1);
        ASSERT_LE (position, (int) all.size());
        EXPECT_EQ (all[(size_t) position - 1], active);
    }
    else
    {
        EXPECT_EQ (issues.getActiveIssuePosition(), 0);
    }

    // No two queued issues share an identity.
    std::vector<size_t> hashes;
    for (const auto& issue : all)
        hashes.push_back (issue->mHash);
    // adjacent_find only compares neighbours, so equal hashes have to be brought together first.
    std::sort (hashes.begin(), hashes.end());
    EXPECT_EQ (std::adjacent_find (hashes.begin(), hashes.end()), hashes.end());

    EXPECT_EQ (violations, 0);
    qrvRunMessageLoopFor (50);
    EXPECT_GT (messagesSeen.load(), 0);
}

} // namespace
} // namespace QRVActionableIssueManagerTest
