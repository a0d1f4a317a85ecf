#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

/** Ends the test run as a failure, rather than letting it hang, when the scenario in its scope has
    not finished within a generous time: it deadlocked. A guard of the test, not of the code under
    test; it measures nothing. Standard library only, so every test executable can use it. */
class QRVDeadlockGuard
{
public:
    explicit QRVDeadlockGuard (std::string scenario, std::chrono::seconds limit = std::chrono::seconds (20))
        : mThread ([this, scenario = std::move (scenario), limit]
          {
              std::unique_lock<std::mutex> lock (mLock);
              if (! mFinishedChanged.wait_for (lock, limit, [this] { return mFinished; }))
              {
                  std::cerr << "[  FAILED  ] " << scenario << ": not finished within " << limit.count()
                            << " s, deadlocked" << std::endl;
                  std::_Exit (EXIT_FAILURE);
              }
          })
    {
    }

    ~QRVDeadlockGuard()
    {
        {
            const std::lock_guard<std::mutex> lock (mLock);
            mFinished = true;
        }
        mFinishedChanged.notify_one();
        mThread.join();
    }

    QRVDeadlockGuard (const QRVDeadlockGuard&) = delete;
    QRVDeadlockGuard& operator= (const QRVDeadlockGuard&) = delete;

private:
    std::mutex mLock;
    std::condition_variable mFinishedChanged;
    bool mFinished = false;
    std::thread mThread;
};
