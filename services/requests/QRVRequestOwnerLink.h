#pragma once

#include <memory>
#include <mutex>

class QRVProcessorInterface;

/** A request's way back to the instance that started it, which the instance can cut.

    A request in flight reaches its instance (log, callbacks, connectivity report) only through
    use(), which runs the given work while the link is attached and holds the link's lock while it
    does. An instance that goes away detaches the link first: from then on the requests still in
    flight finish on their pool without touching it, and the instance never waits for them, only
    for a use that is already running (a few log lines and a callback).

    Shared by the request manager and every request it started (std::shared_ptr), so the link
    outlives whichever lets go last. Any thread. */
class QRVRequestOwnerLink
{
public:
    explicit QRVRequestOwnerLink (QRVProcessorInterface* instance) noexcept : mInstance (instance) {}

    /** Runs work (QRVProcessorInterface&) while attached; false, without running it, once
        detached or when the link has no instance. */
    template <typename Work>
    bool use (Work&& work)
    {
        const std::lock_guard<std::mutex> lock (mLock);

        if (mInstance == nullptr)
            return false;

        work (*mInstance);
        return true;
    }

    /** Cuts the link; waits only for a use already running. */
    void detach()
    {
        const std::lock_guard<std::mutex> lock (mLock);
        mInstance = nullptr;
    }

    bool isAttached()
    {
        const std::lock_guard<std::mutex> lock (mLock);
        return mInstance != nullptr;
    }

private:
    std::mutex mLock;
    QRVProcessorInterface* mInstance;
};
