/*
 * Tests how messages travel from a post to the listeners. Listeners built by a test register for
 * names at the bus they find through the locator and write into one shared log, so the order
 * across them is visible. A post made on the message thread is delivered before it returns; one
 * from a worker thread is queued, and the test has to run the message loop to see it arrive.
 * Further tests destroy, remove or add listeners, or end the bus, between a post and its delivery
 * or from inside a listener.
 */
#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManager.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <thread>
#include <vector>

namespace QRVMessageBusTest
{
namespace
{

namespace
{
    /** What one listener saw: "<tag>:<name>" per delivery, in delivery order across listeners. */
    struct Delivery
    {
        juce::String mEntry;
        // Copied, because the checks run after the callback has returned and the bus's own message
        // may be gone.
        QRVMessage mMessage;
        bool mOnMessageThread;
    };

    class RecordingListener : public QRVMessageListener
    {
    public:
        RecordingListener (QRVProcessorInterface* locator, std::vector<Delivery>& log, juce::String tag)
            : QRVMessageListener (locator), mLog (log), mTag (std::move (tag))
        {
        }

        void messageReceived (const QRVMessage* message) override
        {
            // The entry goes in before the reaction runs, so messages that a reaction posts appear
            // after the one that caused them.
            mLog.push_back ({ mTag + ":" + message->mName, *message,
                              juce::MessageManager::getInstance()->isThisTheMessageThread() });
            if (mReaction)
                mReaction (*message);
        }

        std::function<void (const QRVMessage&)> mReaction;

    private:
        std::vector<Delivery>& mLog;
        juce::String mTag;
    };

    std::vector<juce::String> entries (const std::vector<Delivery>& log)
    {
        std::vector<juce::String> result;
        for (const auto& delivery : log)
            result.push_back (delivery.mEntry);
        return result;
    }

    using Entries = std::vector<juce::String>;

    // The locator is given a plain pointer to a bus that the fixture owns. The constructor body
    // passes it on after the bus has been built from that same locator, which is why mLocator is
    // declared before mBus.
    class MessageBus : public ::testing::Test
    {
    protected:
        MessageBus() { mLocator.setMessageManager (mBus.get()); }

        /** The container's order at shutdown: the locator stops handing out the bus, then it goes. */
        void destroyBus()
        {
            mLocator.setMessageManager (nullptr);
            mBus.reset();
        }

        void postFromWorkerThread (const juce::String& name, const juce::var& value1 = {}, const juce::var& value2 = {},
                                   const juce::var& value3 = {}, const juce::var& value4 = {})
        {
            // Joining at once keeps the references captured here valid. It also means that the
            // message is already queued when this returns, while nothing has been delivered yet.
            std::thread worker ([&] { mBus->postMessage (name, value1, value2, value3, value4); });
            worker.join();
        }

        // Lines logged through the locator go to a log file in here.
        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        std::unique_ptr<QRVMessageManager> mBus = std::make_unique<QRVMessageManager> (&mLocator);
        std::vector<Delivery> mLog;
    };
}

TEST_F (MessageBus, PostOnMessageThreadCallsListenersInRegistrationOrderBeforeReturning)
{
    RecordingListener first (&mLocator, mLog, "first"), second (&mLocator, mLog, "second"), third (&mLocator, mLog, "third");
    // The order of registering differs from the order of construction, so the result shows which
    // of the two counts.
    third.listenToMessage ("PRESET_LOAD_FINISHED");
    first.listenToMessage ("PRESET_LOAD_FINISHED");
    second.listenToMessage ("PRESET_LOAD_FINISHED");
    second.listenToMessage ("OTHER");

    mBus->postMessage ("PRESET_LOAD_FINISHED", true);

    // No message loop has run, so these entries were made inside postMessage().
    EXPECT_EQ (entries (mLog), (Entries { "third:PRESET_LOAD_FINISHED", "first:PRESET_LOAD_FINISHED", "second:PRESET_LOAD_FINISHED" }));
    EXPECT_TRUE (mLog[0].mMessage.mValue1.isBool());
    EXPECT_TRUE ((bool) mLog[0].mMessage.mValue1);
    EXPECT_TRUE (mLog[0].mMessage.mValue2.isVoid());
}

TEST_F (MessageBus, NamesMatchExactlyAndUnknownNamesReachNobody)
{
    RecordingListener listener (&mLocator, mLog, "l");
    listener.listenToMessage ("PRESET_LOAD_FINISHED");

    mBus->postMessage ("preset_load_finished");
    mBus->postMessage ("PRESET_LOAD_FINISHED_");
    mBus->postMessage ("NOBODY_LISTENS");
    mBus->postMessage ("");

    EXPECT_TRUE (mLog.empty());
}

TEST_F (MessageBus, IgnoredListenerIsLeftOut)
{
    RecordingListener a (&mLocator, mLog, "a"), b (&mLocator, mLog, "b");
    a.listenToMessage ("M");
    b.listenToMessage ("M");

    // A null listener to ignore excludes nobody, so the first case acts like a plain post.
    const struct { QRVMessageListener* ignored; Entries expected; } cases[] {
        { nullptr, { "a:M", "b:M" } },
        { &a, { "b:M" } },
        { &b, { "a:M" } },
    };

    for (const auto& c : cases)
    {
        mLog.clear();
        mBus->postMessageIgnoringListener (c.ignored, "M");
        EXPECT_EQ (entries (mLog), c.expected);
    }

    // The same holds for a post queued from another thread.
    mLog.clear();
    std::thread worker ([&] { mBus->postMessageIgnoringListener (&a, "M"); });
    worker.join();
    // The wait ends once there is an entry; the extra 20 ms give an unwanted second delivery time
    // to appear.
    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! mLog.empty(); }));
    qrvRunMessageLoopFor (20);
    EXPECT_EQ (entries (mLog), (Entries { "b:M" }));
}

TEST_F (MessageBus, RegisteringTwiceDeliversOnce)
{
    RecordingListener listener (&mLocator, mLog, "l");
    listener.listenToMessage ("M");
    listener.listenToMessage ("M");
    // Goes past the listener straight to the bus, so the bus itself has to notice the repeated
    // registration.
    mBus->addMessageListener ("M", &listener);

    mBus->postMessage ("M");

    EXPECT_EQ (entries (mLog), (Entries { "l:M" }));
}

TEST_F (MessageBus, WorkerThreadPostIsDeliveredLaterOnTheMessageThreadWithItsValues)
{
    RecordingListener listener (&mLocator, mLog, "l");
    listener.listenToMessage ("REQUEST_FINISHED");

    postFromWorkerThread ("REQUEST_FINISHED", "id-42", 3, 2.5, juce::var (juce::Array<juce::var> { 1, 2 }));
    EXPECT_TRUE (mLog.empty()) << "delivered before the message loop ran";

    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! mLog.empty(); }));
    ASSERT_EQ (mLog.size(), 1u);
    const auto& delivered = mLog[0];
    EXPECT_TRUE (delivered.mOnMessageThread);
    EXPECT_EQ (delivered.mMessage.mName, "REQUEST_FINISHED");
    EXPECT_EQ (delivered.mMessage.mValue1.toString(), "id-42");
    EXPECT_EQ ((int) delivered.mMessage.mValue2, 3);
    EXPECT_DOUBLE_EQ ((double) delivered.mMessage.mValue3, 2.5);
    ASSERT_TRUE (delivered.mMessage.mValue4.isArray());
    EXPECT_EQ (delivered.mMessage.mValue4.size(), 2);
}

TEST_F (MessageBus, PostsFromSeveralThreadsArriveInTheOrderEachThreadQueuedThem)
{
    RecordingListener listener (&mLocator, mLog, "l");
    listener.listenToMessage ("M");

    constexpr int numThreads = 4, postsPerThread = 250;
    std::vector<std::thread> workers;
    for (int t = 0; t < numThreads; ++t)
        workers.emplace_back ([this, t] {
            for (int i = 0; i < postsPerThread; ++i)
                mBus->postMessage ("M", t, i);
        });
    for (auto& worker : workers)
        worker.join();

    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return mLog.size() == (size_t) (numThreads * postsPerThread); }));

    // Only the order within a thread is fixed: index 0 of thread 3 may come after index 200 of
    // thread 0, but index 5 of a thread must directly follow its index 4.
    std::vector<int> nextExpected (numThreads, 0);
    for (const auto& delivery : mLog)
    {
        ASSERT_TRUE (delivery.mOnMessageThread);
        const int thread = delivery.mMessage.mValue1, index = delivery.mMessage.mValue2;
        ASSERT_EQ (index, nextExpected[(size_t) thread]) << "thread " << thread;
        ++nextExpected[(size_t) thread];
    }
}

TEST_F (MessageBus, QueuedDeliveryAfterTheBusDiedDoesNothing)
{
    auto listener = std::make_unique<RecordingListener> (&mLocator, mLog, "l");
    listener->listenToMessage ("M");

    postFromWorkerThread ("M");
    // The queued delivery is still pending when the bus goes. Running the loop afterwards gives it
    // the chance to fire, and it must notice that its bus is gone.
    destroyBus();
    qrvRunMessageLoopFor (100);
    EXPECT_TRUE (mLog.empty());

    // With the bus gone the listener's destructor skips unregistering.
    listener.reset();
}

TEST_F (MessageBus, ListenerDestroyedBeforeAQueuedDeliveryIsSkipped)
{
    auto doomed = std::make_unique<RecordingListener> (&mLocator, mLog, "doomed");
    RecordingListener survivor (&mLocator, mLog, "survivor");
    doomed->listenToMessage ("M");
    survivor.listenToMessage ("M");

    postFromWorkerThread ("M");
    // Destroyed after the post and before the loop runs, so the delivery must pass over this
    // listener and carry on with the survivor.
    doomed.reset();

    ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! mLog.empty(); }));
    qrvRunMessageLoopFor (20);
    EXPECT_EQ (entries (mLog), (Entries { "survivor:M" }));
}

TEST_F (MessageBus, ListenerDestroyedDuringADeliveryIsSkipped)
{
    RecordingListener first (&mLocator, mLog, "first");
    auto second = std::make_unique<RecordingListener> (&mLocator, mLog, "second");
    RecordingListener third (&mLocator, mLog, "third");
    for (auto* listener : { (QRVMessageListener*) &first, (QRVMessageListener*) second.get(), (QRVMessageListener*) &third })
        listener->listenToMessage ("M");

    // Runs while the bus is going through its listeners. The bus has to check that a listener is
    // still alive just before calling it, and the one after the gap must still get its turn.
    first.mReaction = [&] (const QRVMessage&) { second.reset(); };
    mBus->postMessage ("M");

    EXPECT_EQ (entries (mLog), (Entries { "first:M", "third:M" }));
}

TEST_F (MessageBus, RegistrationChangesDuringADeliveryTakeEffectWithTheNextMessage)
{
    RecordingListener first (&mLocator, mLog, "first"), second (&mLocator, mLog, "second"), late (&mLocator, mLog, "late");
    first.listenToMessage ("M");
    second.listenToMessage ("M");

    first.mReaction = [&] (const QRVMessage&) {
        mBus->removeMessageListener ("M", &second);
        late.listenToMessage ("M");
    };

    mBus->postMessage ("M");
    // A delivery works from the registrations as they were when it began, so second still hears
    // the message during which it is removed, and late does not. A destroyed listener, by
    // contrast, is skipped at once.
    EXPECT_EQ (entries (mLog), (Entries { "first:M", "second:M" }));

    mLog.clear();
    first.mReaction = nullptr;
    mBus->postMessage ("M");
    EXPECT_EQ (entries (mLog), (Entries { "first:M", "late:M" }));
}

TEST_F (MessageBus, AListenerMayWaitForAnotherThreadThatRegistersMeanwhile)
{
    // A listener that waits for a worker which needs the bus (to register, here) would deadlock if
    // the bus held its own lock while calling listeners.
    RecordingListener waiter (&mLocator, mLog, "waiter"), other (&mLocator, mLog, "other");
    waiter.listenToMessage ("M");

    bool workerFinished = false;
    waiter.mReaction = [&] (const QRVMessage&)
    {
        juce::WaitableEvent done;
        std::thread worker ([&] { mBus->addMessageListener ("M", &other); done.signal(); });
        // Returns true when the worker signals within 5000 ms. The event is declared before the
        // thread and the join comes before the end of the scope, so the worker never signals a
        // destroyed event.
        workerFinished = done.wait (5000);
        worker.join();
    };

    mBus->postMessage ("M");
    EXPECT_TRUE (workerFinished);
    EXPECT_EQ (entries (mLog), (Entries { "waiter:M" }));
}

TEST_F (MessageBus, MessagePostedFromAListenerIsDeliveredCompletelyBeforeTheOuterDeliveryGoesOn)
{
    RecordingListener poster (&mLocator, mLog, "poster"), both (&mLocator, mLog, "both"), second (&mLocator, mLog, "second");
    poster.listenToMessage ("FIRST");
    both.listenToMessage ("FIRST");
    both.listenToMessage ("SECOND");
    second.listenToMessage ("SECOND");

    poster.mReaction = [&] (const QRVMessage&) { mBus->postMessage ("SECOND"); };
    mBus->postMessage ("FIRST");

    // In sequence: poster logs FIRST and posts SECOND, both and second get it, and only then does
    // both get FIRST. A listener can therefore see messages in another order than they were
    // posted.
    EXPECT_EQ (entries (mLog), (Entries { "poster:FIRST", "both:SECOND", "second:SECOND", "both:FIRST" }));
}

TEST_F (MessageBus, RemovingANullListenerDropsOnlyDeadRegistrations)
{
    RecordingListener first (&mLocator, mLog, "first"), last (&mLocator, mLog, "last");
    auto dead = std::make_unique<RecordingListener> (&mLocator, mLog, "dead");
    first.listenToMessage ("M");
    // Registered behind the listener's back, so its destructor cannot unregister it.
    mBus->addMessageListener ("M", dead.get());
    last.listenToMessage ("M");
    dead.reset();

    // Null matches entries whose listener no longer exists: here the middle one of three, while
    // first and last stay. A name that was never registered is accepted as well.
    mBus->removeMessageListener ("M", nullptr);
    mBus->removeMessageListener ("NEVER_USED", nullptr);
    mBus->postMessage ("M");

    EXPECT_EQ (entries (mLog), (Entries { "first:M", "last:M" }));
}

TEST_F (MessageBus, DestroyedListenerUnregistersEveryNameOnceInTheOrderItListened)
{
    // Forwards to the real bus and notes the registration calls that reach it.
    struct NotingBus : QRVMessageManagerInterface
    {
        explicit NotingBus (QRVMessageManagerInterface& bus) : mBus (bus) {}
        void postMessage (const juce::String& n, const juce::var& a, const juce::var& b, const juce::var& c, const juce::var& d) override { mBus.postMessage (n, a, b, c, d); }
        void postMessageIgnoringListener (QRVMessageListener* i, const juce::String& n, const juce::var& a, const juce::var& b, const juce::var& c, const juce::var& d) override { mBus.postMessageIgnoringListener (i, n, a, b, c, d); }
        void addMessageListener (const juce::String& n, QRVMessageListener* l) override { mCalls.push_back ("add:" + n); mBus.addMessageListener (n, l); }
        void removeMessageListener (const juce::String& n, QRVMessageListener* l) override { mCalls.push_back ("remove:" + n); mBus.removeMessageListener (n, l); }

        QRVMessageManagerInterface& mBus;
        Entries mCalls;
    } notingBus (*mBus);
    // Listeners look up the bus through the locator, so from here their calls pass the noting bus
    // first.
    mLocator.setMessageManager (&notingBus);

    RecordingListener other (&mLocator, mLog, "other");
    other.listenToMessage ("B");
    {
        RecordingListener listener (&mLocator, mLog, "l");
        listener.listenToMessage ("B");
        listener.listenToMessage ("A");
        listener.listenToMessage ("B");
    }
    // The first entry is from other. The repeated B reaches the bus a second time but is
    // remembered once, so destruction sends two removals for three calls, in the order B, A.
    EXPECT_EQ (notingBus.mCalls, (Entries { "add:B", "add:B", "add:A", "add:B", "remove:B", "remove:A" }));

    mBus->postMessage ("A");
    mBus->postMessage ("B");
    EXPECT_EQ (entries (mLog), (Entries { "other:B" }));
    // Put back so that other, still alive here, unregisters at the real bus and the locator does
    // not keep the address of a local object.
    mLocator.setMessageManager (mBus.get());
}

TEST_F (MessageBus, PlainListenerUsesItsCallbackWhenOneIsSet)
{
    QRVMessageListener plain (&mLocator);
    plain.listenToMessage ("M");
    // No callback is set yet, so value 1 is dropped and not kept for later; the checks below find
    // just 2 and 3.
    mBus->postMessage ("M", 1);

    std::vector<QRVMessage> received;
    plain.mMessageCallback = [&] (const QRVMessage* message) { received.push_back (*message); };
    mBus->postMessage ("M", 2);
    mBus->postMessage ("M", 3);

    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ ((int) received[0].mValue1, 2);
    EXPECT_EQ ((int) received[1].mValue1, 3);
}

TEST_F (MessageBus, ListeningWithoutABusIsLoggedAndHarmless)
{
    QRVTestLocator noBus;
    QRVTestLogCapture log;
    {
        // Covers both ways of having no bus: a locator without one, and no locator. The inner
        // scope ends the listeners before the counting, so their destructors run too and must add
        // no matching line.
        RecordingListener listener (&noBus, mLog, "l");
        listener.listenToMessage ("M");
        RecordingListener withoutLocator (nullptr, mLog, "n");
        withoutLocator.listenToMessage ("M");
    }
    EXPECT_EQ (log.countLinesContaining ("cannot listen to M: there is no message bus."), 2);
    EXPECT_EQ (log.countLinesContaining ("[ERROR] QRVMessageListener cannot listen to M"), 2);
}

} // namespace
} // namespace QRVMessageBusTest
