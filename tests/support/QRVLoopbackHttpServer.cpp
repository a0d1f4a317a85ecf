#include "support/QRVLoopbackHttpServer.h"

#include <algorithm>

QRVLoopbackHttpServer::QRVLoopbackHttpServer()
    : juce::Thread ("Loopback HTTP server")
{
    // Port 0: the system picks a free one, so parallel test runs never collide.
    if (mListener.createListener (0, "127.0.0.1"))
        mPort = mListener.getBoundPort();

    jassert (mPort > 0);
    startThread();
}

QRVLoopbackHttpServer::~QRVLoopbackHttpServer()
{
    stopThread (5000);
    mListener.close();

    const juce::ScopedLock lock (mLock);
    mStalledConnections.clear();
}

juce::String QRVLoopbackHttpServer::getBaseAddress() const
{
    return "http://127.0.0.1:" + juce::String (mPort);
}

void QRVLoopbackHttpServer::setResponse (int statusCode, const juce::String& body)
{
    const juce::ScopedLock lock (mLock);
    mStatusCode = statusCode;
    mBody = body;
}

void QRVLoopbackHttpServer::setStalling (bool shouldStall)
{
    const juce::ScopedLock lock (mLock);
    mStalling = shouldStall;
}

void QRVLoopbackHttpServer::setRoute (const juce::String& path, int statusCode, const juce::MemoryBlock& body,
                                      int chunkBytes, int chunkDelayMs)
{
    const juce::ScopedLock lock (mLock);
    mRoutes[path] = { statusCode, body, chunkBytes, chunkDelayMs };
}

int QRVLoopbackHttpServer::countRequestsFor (const juce::String& path) const
{
    const juce::ScopedLock lock (mLock);
    return (int) std::count_if (mRequests.begin(), mRequests.end(), [&path] (const auto& request)
                                { return _pathOf (request.target) == path; });
}

std::vector<QRVLoopbackHttpServer::ReceivedRequest> QRVLoopbackHttpServer::getRequests() const
{
    const juce::ScopedLock lock (mLock);
    return mRequests;
}

bool QRVLoopbackHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (getRequests().size() < count)
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

//==============================================================================
void QRVLoopbackHttpServer::run()
{
    while (! threadShouldExit())
    {
        // Polling keeps the thread responsive to stopThread; a blocking accept would not be.
        if (mListener.waitUntilReady (true, 50) != 1)
            continue;

        if (auto* connection = mListener.waitForNextConnection())
            _serve (std::unique_ptr<juce::StreamingSocket> (connection));
    }
}

void QRVLoopbackHttpServer::_serve (std::unique_ptr<juce::StreamingSocket> connection)
{
    ReceivedRequest request;
    if (! _readRequest (*connection, request, *this))
        return;

    Route route;
    {
        const juce::ScopedLock lock (mLock);
        mRequests.push_back (request);

        if (mStalling)
        {
            mStalledConnections.push_back (std::move (connection));
            return;
        }

        if (const auto found = mRoutes.find (_pathOf (request.target)); found != mRoutes.end())
            route = found->second;
        else
            route = { mStatusCode, juce::MemoryBlock (mBody.toRawUTF8(), mBody.getNumBytesAsUTF8()) };
    }

    _answer (*connection, route);
    connection->close();
}

void QRVLoopbackHttpServer::_answer (juce::StreamingSocket& connection, const Route& route)
{
    const juce::String reason = route.statusCode == 200 ? "OK" : "Status";
    const auto bodyBytes = (int) route.body.getSize();
    const auto head = "HTTP/1.1 " + juce::String (route.statusCode) + " " + reason + "\r\n"
                      + "Content-Type: text/plain; charset=utf-8\r\n"
                      + "Content-Length: " + juce::String (bodyBytes) + "\r\n"
                      + "Connection: close\r\n\r\n";

    connection.write (head.toRawUTF8(), (int) head.getNumBytesAsUTF8());

    const auto chunk = route.chunkBytes > 0 ? route.chunkBytes : juce::jmax (1, bodyBytes);
    for (int sent = 0; sent < bodyBytes && ! threadShouldExit();)
    {
        const auto size = juce::jmin (chunk, bodyBytes - sent);
        if (connection.write (static_cast<const char*> (route.body.getData()) + sent, size) != size)
            return;
        sent += size;

        if (route.chunkDelayMs > 0 && sent < bodyBytes)
            juce::Thread::sleep (route.chunkDelayMs);
    }
}

bool QRVLoopbackHttpServer::_readRequest (juce::StreamingSocket& connection, ReceivedRequest& request, juce::Thread& thread)
{
    juce::MemoryBlock received;
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    int headEnd = -1;
    int contentLength = 0;

    const auto readMore = [&]
    {
        char buffer[4096];
        if (connection.waitUntilReady (true, 50) != 1)
            return true;
        const auto numRead = connection.read (buffer, (int) sizeof (buffer), false);
        if (numRead <= 0)
            return false;
        received.append (buffer, (size_t) numRead);
        return true;
    };

    while (headEnd < 0)
    {
        if (thread.threadShouldExit() || juce::Time::getMillisecondCounter() > deadline || ! readMore())
            return false;

        const auto text = received.toString();
        headEnd = text.indexOf ("\r\n\r\n");
        if (headEnd < 0)
            continue;

        const auto lines = juce::StringArray::fromLines (text.substring (0, headEnd));
        const auto requestLine = juce::StringArray::fromTokens (lines[0], " ", {});
        request.method = requestLine[0];
        request.target = requestLine[1];

        for (int i = 1; i < lines.size(); ++i)
            if (const auto colon = lines[i].indexOfChar (':'); colon > 0)
                request.headers.set (lines[i].substring (0, colon).trim(), lines[i].substring (colon + 1).trim());

        contentLength = request.headers["Content-Length"].getIntValue();
    }

    const auto bodyStart = (size_t) headEnd + 4;
    while (received.getSize() < bodyStart + (size_t) contentLength)
        if (thread.threadShouldExit() || juce::Time::getMillisecondCounter() > deadline || ! readMore())
            return false;

    request.body = juce::String::fromUTF8 (static_cast<const char*> (received.getData()) + bodyStart, contentLength);
    return true;
}
