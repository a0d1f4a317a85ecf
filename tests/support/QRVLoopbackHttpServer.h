#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <memory>
#include <vector>

/** A tiny HTTP server on 127.0.0.1 for tests of the request layer: it answers every request with
    the response that the test set, records what it received, and can stall (accept and read a
    request but never answer) to show how a request behaves when it is asked to stop.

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

    /** Listens on a free port and starts serving. */
    QRVLoopbackHttpServer();
    ~QRVLoopbackHttpServer() override;

    /** "http://127.0.0.1:<port>", without a trailing "/". */
    juce::String getBaseAddress() const;

    /** The answer to every following request whose path has no route; 200 with an empty body
        until set. */
    void setResponse (int statusCode, const juce::String& body);

    /** The answer to requests for this path (compared without the query). With chunkBytes > 0 the
        body goes out in pieces of that size, chunkDelayMs apart: a slow download. */
    void setRoute (const juce::String& path, int statusCode, const juce::MemoryBlock& body,
                   int chunkBytes = 0, int chunkDelayMs = 0);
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
    static bool _readRequest (juce::StreamingSocket& connection, ReceivedRequest& request, juce::Thread& thread);

    juce::StreamingSocket mListener;
    int mPort = 0;

    struct Route
    {
        int statusCode = 200;
        juce::MemoryBlock body;
        int chunkBytes = 0, chunkDelayMs = 0;
    };

    void _answer (juce::StreamingSocket& connection, const Route& route);
    static juce::String _pathOf (const juce::String& target) { return target.upToFirstOccurrenceOf ("?", false, false); }

    mutable juce::CriticalSection mLock;
    std::map<juce::String, Route> mRoutes;
    int mStatusCode = 200;
    juce::String mBody;
    bool mStalling = false;
    std::vector<ReceivedRequest> mRequests;
    std::vector<std::unique_ptr<juce::StreamingSocket>> mStalledConnections;
};
