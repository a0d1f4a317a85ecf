/*
 * Serves HTTP over loopback from a single thread: it accepts a connection, reads and records the
 * request, picks a reply and sends it before accepting the next. A slow reply therefore holds up
 * later requests, while a stalled one does not, as its connection is set aside. The test's thread
 * changes the replies and reads the recorded requests under mLock, which the serving thread holds
 * only while it records and chooses. Every wait on the serving thread is cut into short steps, so
 * that the destructor can stop it.
 */
#include "support/QRVLoopbackHttpServer.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>

QRVLoopbackHttpServer::QRVLoopbackHttpServer()
    : juce::Thread ("Loopback HTTP server")
{
    // Port 0: the system picks a free one, so parallel test runs never collide.
    if (mListener.createListener (0, "127.0.0.1"))
        mPort = mListener.getBoundPort();

    jassert (mPort > 0);
    // Waits only when the thread did start; otherwise nothing would ever signal mServing.
    if (startThread())
        mServing.wait();
}

QRVLoopbackHttpServer::~QRVLoopbackHttpServer()
{
    // The thread has to end first: it uses the listener and may still add stalled connections.
    stopThread (5000);
    mListener.close();

    const juce::ScopedLock lock (mLock);
    mStalledConnections.clear();
}

juce::String QRVLoopbackHttpServer::getBaseAddress() const
{
    return "http://127.0.0.1:" + juce::String (mPort);
}

QRVLoopbackHttpServer::Reply& QRVLoopbackHttpServer::Reply::operator= (const Reply& other)
{
    // The temporary makes this a move assignment; assigning `other` itself would call this
    // operator again without end.
    if (this != &other)
        *this = Reply (other);
    return *this;
}

QRVLoopbackHttpServer::Reply QRVLoopbackHttpServer::Reply::redirectTo (const juce::String& path)
{
    Reply reply;
    reply.statusCode = 302;
    reply.headers.set ("Location", path);
    return reply;
}

void QRVLoopbackHttpServer::setResponse (int statusCode, const juce::String& body)
{
    // Only these two fields change. A statusLine, bodyBytes or stall set earlier on the default
    // reply stays in force and goes ahead of them.
    const juce::ScopedLock lock (mLock);
    mDefaultReply.statusCode = statusCode;
    mDefaultReply.body = body;
}

void QRVLoopbackHttpServer::setDefaultReply (const Reply& reply)
{
    // Replaces the whole default reply, including what setStalling has set.
    const juce::ScopedLock lock (mLock);
    mDefaultReply = reply;
}

void QRVLoopbackHttpServer::queueReplies (std::vector<Reply> replies)
{
    const juce::ScopedLock lock (mLock);
    for (auto& reply : replies)
        mScript.push_back (std::move (reply));
}

void QRVLoopbackHttpServer::setRoute (const juce::String& path, const Reply& reply)
{
    // A later call for the same path replaces the earlier one. The path must carry no query, as
    // requests are looked up without theirs.
    const juce::ScopedLock lock (mLock);
    mRoutes[path] = reply;
}

int QRVLoopbackHttpServer::countRequestsFor (const juce::String& path) const
{
    const juce::ScopedLock lock (mLock);
    return (int) std::count_if (mRequests.begin(), mRequests.end(), [&path] (const auto& request)
                                { return request.target.upToFirstOccurrenceOf ("?", false, false) == path; });
}

void QRVLoopbackHttpServer::setStalling (bool shouldStall)
{
    // Affects the default reply alone: requests that match a route or take a scripted reply are
    // still answered.
    const juce::ScopedLock lock (mLock);
    mDefaultReply.stall = shouldStall;
}

std::vector<QRVLoopbackHttpServer::ReceivedRequest> QRVLoopbackHttpServer::getRequests() const
{
    const juce::ScopedLock lock (mLock);
    return mRequests;
}

bool QRVLoopbackHttpServer::waitForRequests (size_t count, int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    // The count is checked before the time, so a timeout of 0 still succeeds when the requests are
    // already there. A request is recorded before it is answered, so the client may still be
    // waiting when this returns true.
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
    mServing.signal();

    while (! threadShouldExit())
    {
        // Polling keeps the thread responsive to stopThread; a blocking accept would not be.
        if (mListener.waitUntilReady (true, 50) != 1)
            continue;

        // The caller owns the returned socket. It is null when accepting failed, and the loop then
        // goes on.
        if (auto* connection = mListener.waitForNextConnection())
            _serve (std::unique_ptr<juce::StreamingSocket> (connection));
    }
}

void QRVLoopbackHttpServer::_serve (std::unique_ptr<juce::StreamingSocket> connection)
{
    ReceivedRequest request;
    // A request that is incomplete or too slow is not recorded; its connection closes as the
    // pointer goes out of scope.
    if (! _readRequest (*connection, request, *this))
        return;

    Reply reply;
    {
        const juce::ScopedLock lock (mLock);
        mRequests.push_back (request);

        // A route leaves the script untouched, so queued replies are used up only by requests that
        // match no route.
        if (const auto route = mRoutes.find (request.target.upToFirstOccurrenceOf ("?", false, false)); route != mRoutes.end())
        {
            reply = route->second;
        }
        else if (! mScript.empty())
        {
            reply = mScript.front();
            mScript.erase (mScript.begin());
        }
        else
        {
            reply = mDefaultReply;
        }

        if (reply.stall)
        {
            // Keeping the socket is what holds the connection open; destroying it here would show
            // the client a close instead of a stall.
            mStalledConnections.push_back (std::move (connection));
            return;
        }
    }

    // Sent without the lock, as this may take long and the test must be able to read requests or
    // change replies meanwhile.
    _answer (*connection, reply);
    connection->close();
}

void QRVLoopbackHttpServer::_answer (juce::StreamingSocket& connection, const Reply& reply)
{
    for (int waited = 0; waited < reply.delayMs && ! threadShouldExit(); waited += 10)
        juce::Thread::sleep (10);

    const auto bodyBytes = reply.generatedBodyBytes > 0 ? reply.generatedBodyBytes
                           : reply.bodyBytes.getSize() > 0 ? (juce::int64) reply.bodyBytes.getSize()
                                                           : (juce::int64) reply.body.getNumBytesAsUTF8();
    // Any value from 0 up is sent as given: a body of 10 bytes announced as 100 leaves the client
    // 90 short when the connection closes.
    const auto announced = reply.announcedLength >= 0 ? reply.announcedLength : bodyBytes;

    const auto statusLine = reply.statusLine.isNotEmpty() ? reply.statusLine
                                                          : "HTTP/1.1 " + juce::String (reply.statusCode) + (reply.statusCode == 200 ? " OK" : " Status");
    juce::String head = statusLine + "\r\n"
                        + "Content-Type: text/plain; charset=utf-8\r\n"
                        + "Content-Length: " + juce::String (announced) + "\r\n"
                        + "Connection: close\r\n";
    // These lines are added to the fixed ones above and do not replace them: a Content-Type given
    // here goes out as a second one.
    for (int i = 0; i < reply.headers.size(); ++i)
        head << reply.headers.getAllKeys()[i] << ": " << reply.headers.getAllValues()[i] << "\r\n";
    head << "\r\n";

    if (! _send (connection, head.toRawUTF8(), head.getNumBytesAsUTF8()))
        return;

    // The generated buffer holds one piece at most, so a huge body needs little memory. Without
    // dribbling, 100 000 bytes go out as 65 536 and then 34 464.
    const auto pieceBytes = reply.dribbleBytes > 0 ? (juce::int64) reply.dribbleBytes : (juce::int64) 65536;
    std::vector<char> generated;
    for (juce::int64 sent = 0; sent < bodyBytes && ! threadShouldExit();)
    {
        const auto numBytes = juce::jmin (pieceBytes, bodyBytes - sent);
        // A body that fits in one piece is held back whole, after its header. An empty body never
        // enters the loop, so its gate is not waited for.
        if (reply.lastPieceGate != nullptr && sent + numBytes >= bodyBytes)
            while (! reply.lastPieceGate->wait (10))
                if (threadShouldExit())
                    return;

        const char* data = nullptr;
        if (reply.generatedBodyBytes > 0)
        {
            generated.assign ((size_t) numBytes, 'x');
            data = generated.data();
        }
        else if (reply.bodyBytes.getSize() > 0)
        {
            data = static_cast<const char*> (reply.bodyBytes.getData()) + sent;
        }
        else
        {
            data = reply.body.toRawUTF8() + sent;
        }

        if (! _send (connection, data, (size_t) numBytes))
            return;
        sent += numBytes;

        // The pause follows the last piece too, so it also delays the close.
        if (reply.dribbleBytes > 0)
            for (int waited = 0; waited < reply.dribbleIntervalMs && ! threadShouldExit(); waited += 5)
                juce::Thread::sleep (5);
    }
}

bool QRVLoopbackHttpServer::_send (juce::StreamingSocket& connection, const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);
    while (numBytes > 0)
    {
        // Only an error ends the sending here. A timeout returns 0 and falls through to send,
        // which then reports EAGAIN and loops, checking for a stop each time.
        if (threadShouldExit() || connection.waitUntilReady (false, 100) < 0)
            return false;

        // MSG_DONTWAIT keeps a client that has stopped reading from blocking the thread. A send
        // may take only part of the bytes, hence the advance below.
        const auto sent = ::send (connection.getRawSocketHandle(), bytes, numBytes, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (sent <= 0)
            return false;

        bytes += sent;
        numBytes -= (size_t) sent;
    }
    return true;
}

bool QRVLoopbackHttpServer::_readRequest (juce::StreamingSocket& connection, ReceivedRequest& request, juce::Thread& thread)
{
    juce::MemoryBlock received;
    // One limit of 5 seconds for header and body together.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    int headEnd = -1;
    int contentLength = 0;

    // True means "keep trying", even when nothing arrived within 50 ms; false means that the peer
    // closed or reading failed.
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

        // Searches everything received so far, because the blank line may be split between two
        // reads.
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

        // Without this header the value is 0, and the request is complete at its blank line.
        contentLength = request.headers["Content-Length"].getIntValue();
    }

    // The index counts characters but serves as a byte offset, so the header has to be ASCII. With
    // the mark at 40 and a length of 10, 54 bytes are needed.
    const auto bodyStart = (size_t) headEnd + 4;
    while (received.getSize() < bodyStart + (size_t) contentLength)
        if (thread.threadShouldExit() || juce::Time::getMillisecondCounter() > deadline || ! readMore())
            return false;

    request.body = juce::String::fromUTF8 (static_cast<const char*> (received.getData()) + bodyStart, contentLength);
    return true;
}
