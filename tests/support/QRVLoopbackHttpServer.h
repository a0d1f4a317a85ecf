#pragma once

#include <juce_core/juce_core.h>
#include <memory>
#include <deque>
#include <map>
#include <vector>

/** A tiny HTTP server on 127.0.0.1 for tests of the request layer: it records every request it
    receives and answers from a script. Each request takes the next scripted reply (queueReplies),
    and the default reply once the script is used up. A reply chooses its status, body and header
    lines, and how it misbehaves: a delay before it, a stall (read but never answered), a slow
    dribble of its body, a last piece held back until the test lets it go, a Content-Length that
    promises more than it sends, a huge body made on the fly, or a redirect.

    One connection at a time on its own thread; each answer closes its connection. */
class QRVLoopbackHttpServer : private juce::Thread
{
public:
    struct ReceivedRequest
    {
        juce::String method;
        /** Path and query, as sent. */
        juce::String target;
        /** Header names compared without case. */
        juce::StringPairArray headers { true };
        juce::String body;
    };

    struct Reply
    {
        Reply() = default;
        Reply (const Reply&) = default;
        Reply (Reply&&) = default;
        Reply& operator= (Reply&&) = default;
        /** Copies through the copy constructor: juce::MemoryBlock's own copy assignment hands
            memcpy a null source when the block copied is empty. */
        Reply& operator= (const Reply& other);

        int statusCode = 200;
        /** When not empty, the status line as sent (without its line end), in place of the one
            made from statusCode. */
        juce::String statusLine;
        juce::String body;
        /** Extra header lines, name and value. */
        juce::StringPairArray headers;
        /** Waited before the answer is sent. */
        int delayMs = 0;
        /** Read and recorded, never answered: the connection stays open until the server goes. */
        bool stall = false;
        /** When above 0, the body goes out in pieces of this many bytes, dribbleIntervalMs apart. */
        int dribbleBytes = 0;
        int dribbleIntervalMs = 0;
        /** When set, the body's last piece waits until the test signals this (or the server
            stops): a download that goes on for as long as the test needs it to. */
        std::shared_ptr<juce::WaitableEvent> lastPieceGate;
        /** The Content-Length announced, when not the body's own (a short body announces more). */
        juce::int64 announcedLength = -1;
        /** When above 0, the body is this many bytes of 'x', made while sending. */
        juce::int64 generatedBodyBytes = 0;
        /** When not empty, the body as raw bytes (a file, say), in place of `body`. */
        juce::MemoryBlock bodyBytes;

        /** A 302 to the path on this server. */
        static Reply redirectTo (const juce::String& path);
    };

    /** Listens on a free port and starts serving; returns once the serving thread is in its loop,
        so that a test may fork at once (see mServing). */
    QRVLoopbackHttpServer();
    ~QRVLoopbackHttpServer() override;

    /** "http://127.0.0.1:<port>", without a trailing "/". */
    juce::String getBaseAddress() const;

    /** The default answer; 200 with an empty body until set. */
    void setResponse (int statusCode, const juce::String& body);
    void setDefaultReply (const Reply& reply);
    /** The answers to the next requests, one each, in order, before the default again. */
    void queueReplies (std::vector<Reply> replies);
    /** The answer to every request for this path (compared without the query), ahead of the
        script and the default. */
    void setRoute (const juce::String& path, const Reply& reply);
    /** The number of requests received for this path so far. */
    int countRequestsFor (const juce::String& path) const;
    /** While on, requests are read and recorded but never answered; their connections stay open
        until the server is destroyed. */
    void setStalling (bool shouldStall);

    std::vector<ReceivedRequest> getRequests() const;
    /** Waits until at least `count` requests have been received. */
    bool waitForRequests (size_t count, int timeoutMs = 5000) const;

private:
    void run() override;
    void _serve (std::unique_ptr<juce::StreamingSocket> connection);
    void _answer (juce::StreamingSocket& connection, const Reply& reply);
    /** Sends all bytes unless the peer went away or the server stops; never raises SIGPIPE. */
    bool _send (juce::StreamingSocket& connection, const void* data, size_t numBytes);
    static bool _readRequest (juce::StreamingSocket& connection, ReceivedRequest& request, juce::Thread& thread);

    juce::StreamingSocket mListener;
    int mPort = 0;
    /** Signalled when the thread enters run(). A starting juce::Thread holds JUCE's lock of the
        current-thread record for a moment; a child forked then (qrvRunInChildProcess) finds it
        held for ever and spins at its first juce::Thread::getCurrentThread, which a request
        asks. */
    juce::WaitableEvent mServing;

    mutable juce::CriticalSection mLock;
    Reply mDefaultReply;
    std::vector<Reply> mScript;
    std::map<juce::String, Reply> mRoutes;
    std::vector<ReceivedRequest> mRequests;
    std::vector<std::unique_ptr<juce::StreamingSocket>> mStalledConnections;
};
