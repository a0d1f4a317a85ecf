#pragma once

#include <mutex>

#include "engine/dsp/resampling/StdClassAllocator.h"

namespace resamp
{
    /** The lock of one process-wide cache: recursive, so that a cache operation may call another
        operation of the same cache while it holds the lock. */
    class SyncObject : public StdClassAllocator
    {
    public:
        void lock() { mMutex.lock(); }
        void unlock() { mMutex.unlock(); }

    private:
        std::recursive_mutex mMutex;
    };

    /** Holds a SyncObject locked for the duration of a scope. */
    class SyncKeeper
    {
    public:
        explicit SyncKeeper (SyncObject& sync) : mSync (sync) { mSync.lock(); }
        ~SyncKeeper() { mSync.unlock(); }

        SyncKeeper (const SyncKeeper&) = delete;
        SyncKeeper& operator= (const SyncKeeper&) = delete;

    private:
        SyncObject& mSync;
    };
}
