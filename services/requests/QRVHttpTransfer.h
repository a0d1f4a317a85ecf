#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>

/** One HTTP exchange over libcurl, driven on the calling thread, with a hard end: it ends when its
    deadline passes (connection and transfer together) and, at once, when another thread cancels it.

    JUCE's WebInputStream waits inside select for up to a second between its checks, so a cancel
    there takes up to that long to be seen; here the wait is woken (curl_multi_wakeup), which is
    what lets an instance or the library go without waiting for a stalled backend.

    No redirect is followed: a 3xx is an answer like any other, its "Location" in the head, so that
    the caller decides where it may go. One object runs one exchange at a time. */
class QRVHttpTransfer
{
public:
    struct Exchange
    {
        juce::String address;
        bool post = false;
        juce::String postBody;
        /** Complete header lines, "Name: value". */
        juce::StringArray headerLines;
        int connectionTimeoutMs = 5000;
        /** The end of the whole exchange, on the juce::Time::getMillisecondCounterHiRes clock. */
        double deadline = 0.0;
        /** An answer slower than this many bytes a second for stallSeconds fails before the deadline. */
        int stallBytesPerSecond = 100;
        int stallSeconds = 5;
    };

    struct Head
    {
        int statusCode = 0;
        /** The announced length; -1 when none was announced. */
        juce::int64 contentLength = -1;
        /** The "Location" header, as sent; empty when there is none. */
        juce::String location;
    };

    enum class Outcome
    {
        complete,   ///< the whole answer arrived
        cancelled,  ///< cancel() was called
        timedOut,   ///< the deadline passed first
        refused,    ///< a callback asked to stop
        failed      ///< no connection, a broken or short answer
    };

    /** Called once with the answer's head, before any of its body; false stops the exchange
        (refused). */
    using HeadCallback = std::function<bool (const Head&)>;
    /** Called with each piece of the body as it arrives; false stops the exchange (refused). */
    using BodyCallback = std::function<bool (const char* data, size_t numBytes)>;

    QRVHttpTransfer() = default;
    ~QRVHttpTransfer() = default;

    /** Runs the exchange on the calling thread until it ends. Never throws. */
    Outcome run (const Exchange& exchange, const HeadCallback& onHead, const BodyCallback& onBody);

    /** Any thread: ends the exchange under way at once, and makes a later run end before it starts. */
    void cancel();

private:
    /** The multi handle of the run under way, guarded so that cancel() never wakes a freed one. */
    std::mutex mLock;
    void* mMulti = nullptr;
    std::atomic<bool> mCancelled { false };

    JUCE_DECLARE_NON_COPYABLE (QRVHttpTransfer)
};
