#include "services/requests/QRVHttpTransfer.h"

#include "services/requests/QRVCurlLibrary.h"

#include <cmath>
#include <memory>
#include <optional>

namespace
{
    /** The longest single wait: the deadline is checked at least this often even if nothing wakes. */
    constexpr int longestWaitMs = 1000;

    /** What the callbacks of one run share with it. */
    struct RunState
    {
        RunState (const QRVHttpTransfer::HeadCallback& head, const QRVHttpTransfer::BodyCallback& body)
            : onHead (head), onBody (body) {}

        const QRVHttpTransfer::HeadCallback& onHead;
        const QRVHttpTransfer::BodyCallback& onBody;
        QRVHttpTransfer::Head head;
        /** The next header line is the status line of a head (the first, or one after an interim
            1xx head); only that line is one, whatever a later header line starts with. */
        bool atHeadStart = true;
        bool headDone = false;
        bool refused = false;
    };

    /** Hands the head over once; false when the caller refuses it. */
    bool handOverHead (RunState& state)
    {
        if (state.headDone)
            return true;

        state.headDone = true;
        if (state.onHead != nullptr && ! state.onHead (state.head))
        {
            state.refused = true;
            return false;
        }
        return true;
    }

    size_t onHeaderLine (char* data, size_t size, size_t count, void* user)
    {
        auto& state = *static_cast<RunState*> (user);
        const auto numBytes = size * count;
        const auto line = juce::String::fromUTF8 (data, (int) numBytes).trimEnd();

        if (state.atHeadStart && line.startsWithIgnoreCase ("HTTP/"))
        {
            // A new head (after an interim 1xx answer) starts over. libcurl, too, reads the
            // protocol's name without case.
            state.atHeadStart = false;
            state.head = {};
            state.head.statusCode = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
            return numBytes;
        }

        if (line.isNotEmpty())
        {
            state.atHeadStart = false;
            const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();
            const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
            if (name.equalsIgnoreCase ("Content-Length") && value.containsOnly ("0123456789") && value.isNotEmpty())
                state.head.contentLength = value.getLargeIntValue();
            else if (name.equalsIgnoreCase ("Location"))
                state.head.location = value;
            return numBytes;
        }

        // The empty line that ends a head; an interim 1xx head is followed by the real one.
        if (state.headDone)
            return numBytes;

        if (state.head.statusCode < 200)
        {
            state.atHeadStart = true;
            return numBytes;
        }

        return handOverHead (state) ? numBytes : 0;
    }

    size_t onBodyData (char* data, size_t size, size_t count, void* user)
    {
        auto& state = *static_cast<RunState*> (user);
        const auto numBytes = size * count;
        // libcurl may take a head for the answer's own that looked interim here (a 101 it did
        // not ask for): the caller gets that head before any of its body.
        if (! handOverHead (state))
            return 0;
        if (state.onBody != nullptr && ! state.onBody (data, numBytes))
        {
            state.refused = true;
            return 0;
        }
        return numBytes;
    }

    using Curl = QRVCurlLibrary::Functions;

    struct EasyDeleter  { const Curl* curl; void operator() (CURL* handle) const { curl->easyCleanup (handle); } };
    struct MultiDeleter { const Curl* curl; void operator() (CURLM* handle) const { curl->multiCleanup (handle); } };
    struct ListDeleter  { const Curl* curl; void operator() (curl_slist* list) const { curl->slistFreeAll (list); } };
}

QRVHttpTransfer::Outcome QRVHttpTransfer::run (const Exchange& exchange, const HeadCallback& onHead, const BodyCallback& onBody)
{
    if (mCancelled.load())
        return Outcome::cancelled;

    // Without libcurl in the system no exchange can run; the caller reports the failure.
    const auto* curl = QRVCurlLibrary::functions();
    if (curl == nullptr)
        return Outcome::failed;

    const std::unique_ptr<CURL, EasyDeleter> easy (curl->easyInit(), EasyDeleter { curl });
    const std::unique_ptr<CURLM, MultiDeleter> multi (curl->multiInit(), MultiDeleter { curl });
    if (easy == nullptr || multi == nullptr)
        return Outcome::failed;

    std::unique_ptr<curl_slist, ListDeleter> headers (nullptr, ListDeleter { curl });
    for (const auto& line : exchange.headerLines)
        if (auto* extended = curl->slistAppend (headers.get(), line.toRawUTF8()))
        {
            headers.release();
            headers.reset (extended);
        }

    RunState state (onHead, onBody);
    auto* handle = easy.get();
    curl->easySetopt (handle, CURLOPT_URL, exchange.address.toRawUTF8());
    curl->easySetopt (handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easySetopt (handle, CURLOPT_FOLLOWLOCATION, 0L);
    // Behind a proxy the tunnel's own "200 Connection established" head is not the answer's.
    curl->easySetopt (handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl->easySetopt (handle, CURLOPT_NOSIGNAL, 1L);
    // A transfer ended (cancelled, past its deadline) while its host name is looked up leaves the
    // lookup's thread to finish alone; otherwise removing the handle joins it, which a silent name
    // server holds for its whole time-out (5 s x attempts). A libcurl before 7.87 does not know
    // the option (an error code, ignored) and still joins.
    curl->easySetopt (handle, CURLOPT_QUICK_EXIT, 1L);
    curl->easySetopt (handle, CURLOPT_CONNECTTIMEOUT_MS, (long) exchange.connectionTimeoutMs);
    curl->easySetopt (handle, CURLOPT_LOW_SPEED_LIMIT, (long) exchange.stallBytesPerSecond);
    curl->easySetopt (handle, CURLOPT_LOW_SPEED_TIME, (long) exchange.stallSeconds);
    curl->easySetopt (handle, CURLOPT_HTTPHEADER, headers.get());
    curl->easySetopt (handle, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl->easySetopt (handle, CURLOPT_HEADERDATA, &state);
    curl->easySetopt (handle, CURLOPT_WRITEFUNCTION, onBodyData);
    curl->easySetopt (handle, CURLOPT_WRITEDATA, &state);
    if (exchange.post)
    {
        curl->easySetopt (handle, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) exchange.postBody.getNumBytesAsUTF8());
        curl->easySetopt (handle, CURLOPT_COPYPOSTFIELDS, exchange.postBody.toRawUTF8());
    }

    if (curl->multiAddHandle (multi.get(), handle) != CURLM_OK)
        return Outcome::failed;

    {
        const std::lock_guard<std::mutex> lock (mLock);
        mMulti = multi.get();
    }

    std::optional<CURLcode> result;
    bool timedOut = false;
    while (! result.has_value() && ! mCancelled.load())
    {
        const auto remainingMs = exchange.deadline - juce::Time::getMillisecondCounterHiRes();
        if (remainingMs <= 0.0)
        {
            timedOut = true;
            break;
        }

        int running = 0;
        if (curl->multiPerform (multi.get(), &running) != CURLM_OK)
            break;

        int queued = 0;
        while (auto* message = curl->multiInfoRead (multi.get(), &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                result = message->data.result;

        if (! result.has_value())
            curl->multiPoll (multi.get(), nullptr, 0, juce::jlimit (1, longestWaitMs, (int) std::ceil (remainingMs)), nullptr);
    }

    {
        const std::lock_guard<std::mutex> lock (mLock);
        mMulti = nullptr;
    }
    curl->multiRemoveHandle (multi.get(), handle);

    if (mCancelled.load())
        return Outcome::cancelled;
    if (timedOut)
        return Outcome::timedOut;
    if (state.refused)
        return Outcome::refused;
    return result == CURLE_OK ? Outcome::complete : Outcome::failed;
}

void QRVHttpTransfer::cancel()
{
    mCancelled.store (true);

    const std::lock_guard<std::mutex> lock (mLock);
    // A multi handle is only ever set by a run that loaded the library.
    if (mMulti != nullptr)
        QRVCurlLibrary::functions()->multiWakeup (static_cast<CURLM*> (mMulti));
}
