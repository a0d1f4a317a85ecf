#include "core/threads/QRVThreadPoolStopper.h"

#include <condition_variable>
#include <mutex>
#include <vector>

/** One per worker thread: it waits until every worker holds one, so that each thread takes
    exactly one, then tells its own thread to leave its loop once the job returns. */
class QRVThreadPoolStopper::ExitJob : public juce::ThreadPoolJob
{
public:
    struct Meeting
    {
        std::mutex lock;
        std::condition_variable arrived;
        std::vector<juce::Thread*> threads;
        size_t expected = 0;
    };

    explicit ExitJob (Meeting& meeting) : juce::ThreadPoolJob ("Pool exit"), mMeeting (meeting) {}

    JobStatus runJob() override
    {
        auto* thread = juce::Thread::getCurrentThread();
        {
            std::unique_lock<std::mutex> lock (mMeeting.lock);
            mMeeting.threads.push_back (thread);
            mMeeting.arrived.notify_all();
            mMeeting.arrived.wait (lock, [this] { return mMeeting.threads.size() >= mMeeting.expected; });
        }

        if (thread != nullptr)
            thread->signalThreadShouldExit();

        return jobHasFinished;
    }

private:
    Meeting& mMeeting;
};

void QRVThreadPoolStopper::stopWithoutKilling (juce::ThreadPool& pool)
{
    // The jobs still in the pool were asked to stop when it was handed over; wait for them.
    pool.removeAllJobs (true, -1);

    const int numThreads = pool.getNumThreads();
    if (numThreads <= 0)
        return;

    ExitJob::Meeting meeting;
    meeting.expected = (size_t) numThreads;

    std::vector<std::unique_ptr<ExitJob>> jobs;
    for (int i = 0; i < numThreads; ++i)
    {
        jobs.push_back (std::make_unique<ExitJob> (meeting));
        pool.addJob (jobs.back().get(), false);
    }

    {
        std::unique_lock<std::mutex> lock (meeting.lock);
        meeting.arrived.wait (lock, [&meeting] { return meeting.threads.size() >= meeting.expected; });
    }

    for (auto* thread : meeting.threads)
        if (thread != nullptr)
            thread->waitForThreadToExit (-1);

    // Every job has returned (its thread ended after it): the pool holds none of them any more.
    jobs.clear();
}
