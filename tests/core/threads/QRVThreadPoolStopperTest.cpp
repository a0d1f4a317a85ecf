#include "core/threads/QRVThreadPoolStopper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace QRVThreadPoolStopperTest
{
namespace
{
    int threadCount()
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    /** An ended thread leaves the task list a moment after it stops running our code. */
    int threadCountOnceSettledAt (int expected)
    {
        for (int i = 0; i < 200 && threadCount() != expected; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return threadCount();
    }

    /** Runs past any time-out juce::Thread::stopThread gives (500 ms), ignoring requests to stop. */
    class StubbornJob : public juce::ThreadPoolJob
    {
    public:
        explicit StubbornJob (std::atomic<bool>& finished) : juce::ThreadPoolJob ("Stubborn"), mFinished (finished) {}

        JobStatus runJob() override
        {
            mStarted = true;
            std::this_thread::sleep_for (std::chrono::milliseconds (800));
            mFinished = true;
            return jobHasFinished;
        }

        std::atomic<bool> mStarted { false };

    private:
        std::atomic<bool>& mFinished;
    };

    TEST (QRVThreadPoolStopper, WaitsForARunningJobAndEndsEveryThreadSoTheDeletionKillsNone)
    {
        const int before = threadCount();
        auto pool = std::make_unique<juce::ThreadPool> (3);
        EXPECT_EQ (threadCount(), before + 3);

        std::atomic<bool> finished { false };
        StubbornJob job (finished);
        pool->addJob (&job, false);
        while (! job.mStarted)
            std::this_thread::yield();

        QRVThreadPoolStopper::stopWithoutKilling (*pool);

        // The job ran to its end, however long it took, and no thread of the pool is left.
        EXPECT_TRUE (finished);
        EXPECT_FALSE (pool->contains (&job));
        EXPECT_EQ (threadCountOnceSettledAt (before), before);

        pool.reset();
        EXPECT_EQ (threadCount(), before);
    }

    TEST (QRVThreadPoolStopper, AnIdlePoolEndsItsThreadsToo)
    {
        const int before = threadCount();
        juce::ThreadPool pool (4);
        QRVThreadPoolStopper::stopWithoutKilling (pool);
        EXPECT_EQ (threadCountOnceSettledAt (before), before);
    }
}
}
