#include "services/requests/QRVHttpTransfer.h"

#include <cmath>
#include <curl/curl.h>
#include <memory>
#include <optional>

namespace
{
    /** The longest single wait: the deadline is checked at least this often even if nothing wakes. */
    constexpr int longestWaitMs = 1000;

    void initialiseLibcurlOnce()
    {
        static std::once_flag once;
        std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
    }

    /** What the callbacks of one run share with it. */
    struct RunState
    {
        RunState (const QRVHttpTransfer::HeadCallback& head, const QRVHttpTransfer::BodyCallback& body)
            : onHead (head), onBody (body) {}

        const QRVHttpTransfer::HeadCallback& onHead;
        const QRVHttpTransfer::BodyCallback& onBody;
        QRVHttpTransfer::Head head;
        bool headDone = false;
        bool refused = false;
    };

    size_t onHeaderLine (char* data, size_t size, size_t count, void* user)
    {
        auto& state = *static_cast<RunState*> (user);
        const auto numBytes = size * count;
        const auto line = juce::String::fromUTF8 (data, (int) numBytes).trimEnd();

        if (line.startsWith ("HTTP/"))
        {
            // A new head (after an interim 1xx answer) starts over.
            state.head = {};
            state.head.statusCode = line.fromFirstOccurrenceOf (" ", false, false).getIntValue();
            return numBytes;
        }

        if (line.isNotEmpty())
        {
            const auto name = line.upToFirstOccurrenceOf (":", false, false).trim();
            const auto value = line.fromFirstOccurrenceOf (":", false, false).trim();
            if (name.equalsIgnoreCase ("Content-Length") && value.containsOnly ("0123456789") && value.isNotEmpty())
                state.head.contentLength = value.getLargeIntValue();
            else if (name.equalsIgnoreCase ("Location"))
                state.head.location = value;
            return numBytes;
        }

        // The empty line that ends a head; an interim 1xx head is followed by the real one.
        if (state.headDone || state.head.statusCode < 200)
            return numBytes;

        state.headDone = true;
        if (state.onHead != nullptr && ! state.onHead (state.head))
        {
            state.refused = true;
            return 0;
        }
        return numBytes;
    }

    size_t onBodyData (char* data, size_t size, size_t count, void* user)
    {
        auto& state = *static_cast<RunState*> (user);
        const auto numBytes = size * count;
        if (state.onBody != nullptr && ! state.onBody (data, numBytes))
        {
            state.refused = true;
            return 0;
        }
        return numBytes;
    }

    struct EasyDeleter  { void operator() (CURL* handle) const { curl_easy_cleanup (handle); } };
    struct MultiDeleter { void operator() (CURLM* handle) const { curl_multi_cleanup (handle); } };
    struct ListDeleter  { void operator() (curl_slist* list) const { curl_slist_free_all (list); } };
}

QRVHttpTransfer::Outcome QRVHttpTransfer::run (const Exchange& exchange, const HeadCallback& onHead, const BodyCallback& onBody)
{
    if (mCancelled.load())
        return Outcome::cancelled;

    initialiseLibcurlOnce();
    const std::unique_ptr<CURL, EasyDeleter> easy (curl_easy_init());
    const std::unique_ptr<CURLM, MultiDeleter> multi (curl_multi_init());
    if (easy == nullptr || multi == nullptr)
        return Outcome::failed;

    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const auto& line : exchange.headerLines)
        if (auto* extended = curl_slist_append (headers.get(), line.toRawUTF8()))
        {
            headers.release();
            headers.reset (extended);
        }

    RunState state (onHead, onBody);
    auto* handle = easy.get();
    curl_easy_setopt (handle, CURLOPT_URL, exchange.address.toRawUTF8());
    curl_easy_setopt (handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt (handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt (handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (handle, CURLOPT_CONNECTTIMEOUT_MS, (long) exchange.connectionTimeoutMs);
    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_LIMIT, (long) exchange.stallBytesPerSecond);
    curl_easy_setopt (handle, CURLOPT_LOW_SPEED_TIME, (long) exchange.stallSeconds);
    curl_easy_setopt (handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt (handle, CURLOPT_HEADERFUNCTION, onHeaderLine);
    curl_easy_setopt (handle, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt (handle, CURLOPT_WRITEFUNCTION, onBodyData);
    curl_easy_setopt (handle, CURLOPT_WRITEDATA, &state);
    if (exchange.post)
    {
        curl_easy_setopt (handle, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) exchange.postBody.getNumBytesAsUTF8());
        curl_easy_setopt (handle, CURLOPT_COPYPOSTFIELDS, exchange.postBody.toRawUTF8());
    }

    if (curl_multi_add_handle (multi.get(), handle) != CURLM_OK)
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
        if (curl_multi_perform (multi.get(), &running) != CURLM_OK)
            break;

        int queued = 0;
        while (auto* message = curl_multi_info_read (multi.get(), &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
                result = message->data.result;

        if (! result.has_value())
            curl_multi_poll (multi.get(), nullptr, 0, juce::jlimit (1, longestWaitMs, (int) std::ceil (remainingMs)), nullptr);
    }

    {
        const std::lock_guard<std::mutex> lock (mLock);
        mMulti = nullptr;
    }
    curl_multi_remove_handle (multi.get(), handle);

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
    if (mMulti != nullptr)
        curl_multi_wakeup (static_cast<CURLM*> (mMulti));
}
