#include "core/threads/QRVSharedThreadPools.h"

#include "core/threads/QRVThreadPoolStopper.h"

QRVSharedThreadPools::QRVSharedThreadPools()
{
    // The pools' threads ask JUCE which job they run (juce::Thread::getCurrentThread) until they
    // end, at static destruction: JUCE's record of the current thread is made first, so that it
    // is destroyed after this.
    juce::Thread::getCurrentThread();
}

QRVSharedThreadPools& QRVSharedThreadPools::_instance()
{
    static QRVSharedThreadPools pools;
    return pools;
}

QRVSharedThreadPools::~QRVSharedThreadPools()
{
    // No instance is left at unload; what a pool still holds belongs to nobody who waits for it.
    // Its threads end without one being killed by force.
    for (auto type = NUM_POOL_TYPES; --type >= 0;)
    {
        if (auto& pool = mPools[(size_t) type]; pool != nullptr)
            QRVThreadPoolStopper::stopWithoutKilling (*pool);
        mPools[(size_t) type].reset();
    }
}

juce::ThreadPool& QRVSharedThreadPools::getOrCreate (QRVThreadPoolType type, int numThreads)
{
    auto& self = _instance();
    const std::lock_guard<std::mutex> lock (self.mLock);

    auto& pool = self.mPools[(size_t) type];
    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (numThreads);
    return *pool;
}

std::array<juce::ThreadPool*, QRVSharedThreadPools::NUM_POOL_TYPES> QRVSharedThreadPools::getExisting()
{
    auto& self = _instance();
    const std::lock_guard<std::mutex> lock (self.mLock);

    std::array<juce::ThreadPool*, NUM_POOL_TYPES> pools {};
    for (size_t type = 0; type < pools.size(); ++type)
        pools[type] = self.mPools[type].get();
    return pools;
}

void QRVSharedThreadPools::createStorage()
{
    _instance();
}
