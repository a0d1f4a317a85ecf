/*
 * Checks that a listener list delivers calls on the message thread in registration order,
 * whichever thread asks, and that it survives changes made during delivery. An owner object
 * forwards a number to its list, and three listeners append their tag and that number to one
 * shared log, so a comparison of the log shows who was called, in what order and in which pass.
 * Requests from worker threads, or ones marked as async, stay pending until a test runs the
 * message loop. Reactions attached to a listener let a test remove, add, nest or destroy in the
 * middle of a pass.
 */
#include "core/messaging/QRVSafeListenerList.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace QRVSafeListenerListTest
{
namespace
{

namespace
{
    // Searched for as part of a log line, so it has to match the wording the list logs; otherwise
    // the wait for dropped calls never succeeds.
    const juce::String deletionLine = "QRVSafeListenerList reports an attempted list call after deletion.";

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void valueChanged (int value) = 0;
    };

    /** An object that notifies from any thread, the way parameters and the modulation states do. */
    struct Owner
    {
        // The lambda copies value, because a deferred call runs after this function has returned
        // and its arguments are gone. A null excluded leaves nobody out.
        void notify (int value, bool alwaysAsync = false, Listener* excluded = nullptr)
        {
            mListeners.callExcludingOnMessageThread (excluded, [value] (Listener& l) { l.valueChanged (value); }, alwaysAsync);
        }

        QRVSafeListenerList<Listener> mListeners;
    };

    /** Notes "<tag><value>" per call, and whether it ran on the message thread. */
    struct NotingListener : Listener
    {
        NotingListener (std::vector<juce::String>& log, juce::String tag) : mLog (log), mTag (std::move (tag)) {}

        void valueChanged (int value) override
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
                ++mCallsOffMessageThread;
            // The entry is written before the reaction runs. A call that destroys the owner or
            // starts a nested pass is therefore still on record, and the outer entry precedes the
            // inner ones, as in a1, a2.
            mLog.push_back (mTag + juce::String (value));
            if (mReaction)
                mReaction (value);
        }

        std::vector<juce::String>& mLog;
        juce::String mTag;
        // Optional hook, empty by default; it receives the notified value so that a reaction can
        // tell an outer pass from the nested one it starts.
        std::function<void (int)> mReaction;
        int mCallsOffMessageThread = 0;
    };

    using Entries = std::vector<juce::String>;

    class SafeListenerList : public ::testing::Test
    {
    protected:
        // The members are already built when this body runs, so the list can take the addresses of
        // all three listeners. The order a, b, c set here is the one the expected logs rely on.
        SafeListenerList()
        {
            for (auto* listener : { &mA, &mB, &mC })
                mOwner->mListeners.add (listener);
        }

        // Joining guarantees that the request has been made when this returns. It does not run the
        // message loop, so the delivery itself is still pending.
        void notifyFromWorkerThread (int value)
        {
            std::thread worker ([this, value] { mOwner->notify (value); });
            worker.join();
        }

        std::vector<juce::String> mLog;
        NotingListener mA { mLog, "a" }, mB { mLog, "b" }, mC { mLog, "c" };
        // Declared after the log and the listeners, so it is destroyed before them and the list
        // does not outlive the objects it points to. Held by pointer so that tests can destroy or
        // replace it during a pass.
        std::unique_ptr<Owner> mOwner = std::make_unique<Owner>();
    };
}

TEST_F (SafeListenerList, MessageThreadRequestCallsEveryListenerInRegistrationOrderBeforeReturning)
{
    mOwner->notify (1);
    EXPECT_EQ (mLog, (Entries { "a1", "b1", "c1" }));
}

TEST_F (SafeListenerList, AddingTwiceOrNullAndRemovingAnAbsentListenerChangeNothing)
{
    NotingListener absent (mLog, "x");
    mOwner->mListeners.add (&mA);
    mOwner->mListeners.add (nullptr);
    mOwner->mListeners.remove (&absent);
    mOwner->mListeners.remove (nullptr);
    // The one change that counts: b is registered, so it drops out. A second entry for a would
    // show up as a repeated a1 in the log.
    mOwner->mListeners.remove (&mB);

    mOwner->notify (1);
    EXPECT_EQ (mLog, (Entries { "a1", "c1" }));
}

TEST_F (SafeListenerList, ExcludedListenerIsLeftOut)
{
    // The null case proves that excluding nobody is the default, and the other three cover the
    // first, middle and last position in the list.
    const struct { Listener* excluded; Entries expected; } cases[] {
        { nullptr, { "a1", "b1", "c1" } },
        { &mA, { "b1", "c1" } },
        { &mB, { "a1", "c1" } },
        { &mC, { "a1", "b1" } },
    };

    for (const auto& c : cases)
    {
        mLog.clear();
        mOwner->notify (1, false, c.excluded);
        EXPECT_EQ (mLog, c.expected);
    }
}

TEST_F (SafeListenerList, OtherThreadRequestIsDeliveredLaterOnTheMessageThread)
{
    notifyFromWorkerThread (7);
    // Checked before the loop runs, since only this order shows that the worker neither called the
    // listeners itself nor waited for them.
    EXPECT_TRUE (mLog.empty()) << "called before the message loop ran";

    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return mLog.size() == 3; }));
    EXPECT_EQ (mLog, (Entries { "a7", "b7", "c7" }));
    EXPECT_EQ (mA.mCallsOffMessageThread + mB.mCallsOffMessageThread + mC.mCallsOffMessageThread, 0);
}

TEST_F (SafeListenerList, AlwaysAsyncOnTheMessageThreadIsDeliveredLater)
{
    mOwner->notify (3, true);
    EXPECT_TRUE (mLog.empty());

    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return mLog.size() == 3; }));
    EXPECT_EQ (mLog, (Entries { "a3", "b3", "c3" }));
}

TEST_F (SafeListenerList, RequestsFromSeveralThreadsAreAllDeliveredOnTheMessageThread)
{
    // A fresh list whose first requests all come from other threads at once.
    mOwner = std::make_unique<Owner>();
    // Atomic because it is shared by reference with both listeners and polled by the wait below.
    std::atomic<int> received { 0 };
    struct Counting : Listener
    {
        explicit Counting (std::atomic<int>& count) : mCount (count) {}
        void valueChanged (int) override
        {
            EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
            ++mCount;
        }
        std::atomic<int>& mCount;
    } first (received), second (received);
    mOwner->mListeners.add (&first);
    mOwner->mListeners.add (&second);

    // Each request reaches two listeners, so the wait ends at 2 * 4 * 200 = 1600 calls; a single
    // lost request would leave the count short.
    constexpr int numThreads = 4, requestsPerThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < numThreads; ++t)
        workers.emplace_back ([this] {
            for (int i = 0; i < requestsPerThread; ++i)
                mOwner->notify (i);
        });
    for (auto& worker : workers)
        worker.join();

    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return received.load() == 2 * numThreads * requestsPerThread; }));
}

TEST_F (SafeListenerList, CallThatArrivesAfterTheListDiedIsDroppedWithOneLogLine)
{
    QRVTestLogCapture log;
    // Two pending calls, one from a worker and one forced async on this thread, are queued while
    // the list is alive. The reset then destroys it before the loop has had a chance to deliver
    // either.
    notifyFromWorkerThread (1);
    mOwner->notify (2, true);
    mOwner.reset();

    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return log.countLinesContaining (deletionLine) == 2; }));
    // Keeps the loop running after the second line has appeared, so that a late listener call or a
    // surplus log line would still be caught by the checks below.
    qrvRunMessageLoopFor (20);
    EXPECT_TRUE (mLog.empty());
    EXPECT_EQ (log.countLinesContaining (deletionLine), 2) << "one line per dropped call";
    EXPECT_EQ (log.getLines().size(), 2);
    EXPECT_TRUE (log.getLines()[0].contains ("][ERROR] ")) << log.getLines()[0];
}

TEST_F (SafeListenerList, ListenerThatDestroysTheOwnerEndsThePass)
{
    QRVTestLogCapture log;
    // The list dies inside its own pass, while notify is still on the stack. The pass has to end
    // there without reaching b or c, and without the log line kept for calls that arrive after
    // deletion.
    mA.mReaction = [this] (int) { mOwner.reset(); };

    Owner* owner = mOwner.get();
    owner->notify (1);

    EXPECT_EQ (mLog, (Entries { "a1" }));
    EXPECT_EQ (log.getLines().size(), 0);
}

TEST_F (SafeListenerList, OwnerDestroyedInsideANestedPassEndsBothPasses)
{
    // Trace: a1 starts the inner pass, which logs a2 and b2, and b2 destroys the owner. The inner
    // pass must not go on to c, and the outer one, back from a, must not go on to b.
    mA.mReaction = [this] (int value) { if (value == 1) mOwner->notify (2); };
    mB.mReaction = [this] (int value) { if (value == 2) mOwner.reset(); };

    Owner* owner = mOwner.get();
    owner->notify (1);

    EXPECT_EQ (mLog, (Entries { "a1", "a2", "b2" }));
}

TEST_F (SafeListenerList, ListenerRemovedBeforeItIsReachedIsNotCalled)
{
    // Removing c while a is being called changes the part of the list still ahead, so the pass has
    // to notice the removal instead of working from its starting state.
    mA.mReaction = [this] (int) { mOwner->mListeners.remove (&mC); };
    mOwner->notify (1);
    EXPECT_EQ (mLog, (Entries { "a1", "b1" }));
}

TEST_F (SafeListenerList, ListenerRemovingItselfOrAnEarlierOneLeavesTheRestOfThePassIntact)
{
    const struct { Listener* removedByB; Entries expected; } cases[] {
        { &mA, { "a1", "b1", "c1" } },
        { &mB, { "a1", "b1", "c1" } },
    };

    for (const auto& c : cases)
    {
        mLog.clear();
        // Each case removes a listener, so the next one needs a new list with all three registered
        // again.
        mOwner = std::make_unique<Owner>();
        for (auto* listener : { &mA, &mB, &mC })
            mOwner->mListeners.add (listener);
        // Removing a or b while b is running moves c from position 2 to 1. A pass that simply
        // stepped on to position 2 would miss c, which is why c1 is expected in both cases.
        mB.mReaction = [this, removed = c.removedByB] (int) { mOwner->mListeners.remove (removed); };

        mOwner->notify (1);
        EXPECT_EQ (mLog, c.expected);
    }
}

TEST_F (SafeListenerList, ListenerAddedDuringAPassWaitsForTheNextOne)
{
    NotingListener late (mLog, "late");
    // The new listener lands at the end of the list, ahead of the running pass, yet must not be
    // reached until the next notify.
    mA.mReaction = [&] (int) { mOwner->mListeners.add (&late); };

    mOwner->notify (1);
    EXPECT_EQ (mLog, (Entries { "a1", "b1", "c1" }));

    mLog.clear();
    mA.mReaction = nullptr;
    mOwner->notify (2);
    EXPECT_EQ (mLog, (Entries { "a2", "b2", "c2", "late2" }));
}

TEST_F (SafeListenerList, RemovalInsideANestedPassIsSeenByTheOuterPass)
{
    // a1 starts an inner pass in which b removes c: neither pass may call c afterwards.
    mA.mReaction = [this] (int value) { if (value == 1) mOwner->notify (2); };
    // Acts on value 2 alone, so the outer pass still logs b1 without removing anything a second
    // time.
    mB.mReaction = [this] (int value) { if (value == 2) mOwner->mListeners.remove (&mC); };

    mOwner->notify (1);
    EXPECT_EQ (mLog, (Entries { "a1", "a2", "b2", "b1" }));
}

TEST_F (SafeListenerList, ListWithoutListenersAcceptsRequests)
{
    QRVTestLogCapture log;
    // Stays alive while the loop runs below, so the two pending calls find a living list and log
    // nothing; the request made directly has no one to call either.
    Owner empty;
    empty.notify (1);
    empty.notify (2, true);
    std::thread worker ([&] { empty.notify (3); });
    worker.join();

    qrvRunMessageLoopFor (50);
    EXPECT_TRUE (mLog.empty());
    EXPECT_EQ (log.getLines().size(), 0);
}

} // namespace
} // namespace QRVSafeListenerListTest
