#pragma once

#include <condition_variable>
#include <mutex>

/** A gate around the work that an object hands to the message thread, for an object that may be
    destroyed on another thread: once closed, no work starts any more, and closing returns only
    when the work under way has ended. So the object can go while the message thread would still
    be restoring into it, and without waiting for anything when it is destroyed on the message
    thread itself (where no work can be under way).

    run on the message thread; close on any thread. */
class QRVWorkGate
{
public:
    QRVWorkGate() = default;

    /** Runs the work unless the gate is closed; returns whether it ran. Work on the message thread
        may close its own gate (close does not wait there); work elsewhere must not. */
    template <typename Work>
    bool run (Work&& work)
    {
        {
            const std::lock_guard<std::mutex> lock (mLock);
            if (mClosed)
                return false;
            ++mRunning;
        }

        const Leave leave { *this };
        work();
        return true;
    }

    /** Lets no work start from now on and waits until the work under way (on another thread)
        has ended. */
    void close();

    bool isClosed() const;

private:
    struct Leave
    {
        QRVWorkGate& gate;
        ~Leave() { gate._leave(); }
    };

    void _leave();

    mutable std::mutex mLock;
    std::condition_variable mIdle;
    bool mClosed = false;
    int mRunning = 0;

    QRVWorkGate (const QRVWorkGate&) = delete;
    QRVWorkGate& operator= (const QRVWorkGate&) = delete;
};
