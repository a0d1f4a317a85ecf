#include <benchmark/benchmark.h>

#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManager.h"

#include <chrono>
#include <juce_events/juce_events.h>

namespace QRVMessageBusBench
{
namespace
{

// A pool thread posts a batch of bus messages; the message thread (this one) delivers them.
// Times are per batch, reported per message through the item counter.

namespace
{
    using Clock = std::chrono::steady_clock;

    constexpr int batchSize = 256;

    /** Counts deliveries and notes when the expected last one arrived. Message thread only. */
    class CountingListener : public QRVMessageListener
    {
    public:
        CountingListener() : QRVMessageListener (nullptr) {}

        void messageReceived (const QRVMessage* message) override
        {
            benchmark::DoNotOptimize (message->mValue1);
            if (++*mReceived == mExpected)
                mLastDelivery = Clock::now();
        }

        int* mReceived = nullptr;
        int mExpected = 0;
        Clock::time_point mLastDelivery;
    };

    /** A worker that posts one batch per request and reports how long the posting took. */
    class PostingThread : public juce::Thread
    {
    public:
        explicit PostingThread (QRVMessageManager& bus) : juce::Thread ("Bus Bench Poster"), mBus (bus)
        {
            startThread();
        }

        ~PostingThread() override
        {
            signalThreadShouldExit();
            mGo.signal();
            stopThread (2000);
        }

        /** Returns the time the batch started and the time posting took. */
        std::pair<Clock::time_point, Clock::duration> postBatch()
        {
            mGo.signal();
            mPosted.wait (-1);
            return { mStart, mDuration };
        }

        void run() override
        {
            while (! threadShouldExit())
            {
                mGo.wait (-1);
                if (threadShouldExit())
                    return;

                mStart = Clock::now();
                for (int i = 0; i < batchSize; ++i)
                    mBus.postMessage ("REQUEST_FINISHED", i, "request-id");
                mDuration = Clock::now() - mStart;
                mPosted.signal();
            }
        }

    private:
        QRVMessageManager& mBus;
        juce::WaitableEvent mGo, mPosted;
        Clock::time_point mStart;
        Clock::duration mDuration {};
    };

    struct Setup
    {
        explicit Setup (int numListeners) : mListeners ((size_t) numListeners)
        {
            for (auto& listener : mListeners)
            {
                listener.mReceived = &mReceived;
                listener.mExpected = batchSize * numListeners;
                mBus.addMessageListener ("REQUEST_FINISHED", &listener);
            }
        }

        void deliverBatch()
        {
            while (mReceived < mListeners.front().mExpected)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        }

        QRVMessageManager mBus { nullptr };
        std::vector<CountingListener> mListeners;
        int mReceived = 0;
        PostingThread mPoster { mBus };
    };

    double seconds (Clock::duration duration) { return std::chrono::duration<double> (duration).count(); }
}

// The cost on the posting thread alone: copying the message into a queued call.
static void BM_BusPostFromWorkerThread (benchmark::State& state)
{
    Setup setup ((int) state.range (0));
    for (auto _ : state)
    {
        setup.mReceived = 0;
        state.SetIterationTime (seconds (setup.mPoster.postBatch().second));
        setup.deliverBatch();
    }
    state.SetItemsProcessed (state.iterations() * batchSize);
}
BENCHMARK (BM_BusPostFromWorkerThread)->Arg (1)->Arg (8)->UseManualTime();

// Posting on the worker and delivering on the message thread, from the first post to the last
// listener call.
static void BM_BusPostFromWorkerThreadAndDeliver (benchmark::State& state)
{
    Setup setup ((int) state.range (0));
    for (auto _ : state)
    {
        setup.mReceived = 0;
        const auto start = setup.mPoster.postBatch().first;
        setup.deliverBatch();
        // Every listener shares the counter, so the last one called holds the time.
        Clock::time_point last {};
        for (const auto& listener : setup.mListeners)
            last = std::max (last, listener.mLastDelivery);
        state.SetIterationTime (seconds (last - start));
    }
    state.SetItemsProcessed (state.iterations() * batchSize);
}
BENCHMARK (BM_BusPostFromWorkerThreadAndDeliver)->Arg (1)->Arg (8)->UseManualTime();

} // namespace
} // namespace QRVMessageBusBench
