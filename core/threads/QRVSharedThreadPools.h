#pragma once

#include "core/threads/QRVThreadPoolType.h"

#include <array>
#include <juce_core/juce_core.h>
#include <memory>
#include <mutex>

/** The worker pools of the process, one per job type, shared by every instance's thread-pool
    manager: a later instance starts no thread of its own. A pool is created, with its threads, by
    the first job of its type in the process and kept until the library is unloaded (static
    destruction, after QRVThreadPoolRetirement has ended: its constructor creates this first).

    Threads: any thread; the pools do their own locking. */
class QRVSharedThreadPools
{
public:
    static constexpr int NUM_POOL_TYPES = 6;

    /** The pool of the type, created (and its threads started) when there is none yet; the type
        must be valid. */
    static juce::ThreadPool& getOrCreate (QRVThreadPoolType type, int numThreads);

    /** The pools as they are now; null where no job of the type has run in this process. */
    static std::array<juce::ThreadPool*, NUM_POOL_TYPES> getExisting();

    /** Makes sure the pools outlive an object whose construction calls this first. */
    static void createStorage();

    ~QRVSharedThreadPools();

private:
    QRVSharedThreadPools();
    static QRVSharedThreadPools& _instance();

    std::mutex mLock;
    std::array<std::unique_ptr<juce::ThreadPool>, NUM_POOL_TYPES> mPools;
};
