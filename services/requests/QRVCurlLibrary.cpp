#include "services/requests/QRVCurlLibrary.h"

#include "core/threads/QRVThreadPoolRetirement.h"
#include "services/analytics/QRVFinalEventSender.h"

#include <dlfcn.h>

namespace
{
    /** The names the library goes by on the distributions we support, the versioned one first. */
    constexpr const char* libraryNames[] { "libcurl.so.4", "libcurl.so", "libcurl-gnutls.so.4" };

    template <typename Function>
    bool resolve (void* library, const char* name, Function& function)
    {
        function = reinterpret_cast<Function> (::dlsym (library, name));
        return function != nullptr;
    }

    /** glibc's dlopen holds the loader's lock for the whole load, and every thread that the
        process creates meanwhile waits for it. The process-wide threads to which a departing
        instance hands its running jobs and its last event are started first, so that an instance
        that goes while the library loads never waits for the load. */
    void startThreadsThatTeardownNeeds()
    {
        QRVThreadPoolRetirement::startThread();
        QRVFinalEventSender::startThread();
    }

    /** Opens the library (never closed), resolves the functions and initialises it globally;
        null when any of it fails. */
    const QRVCurlLibrary::Functions* load()
    {
        startThreadsThatTeardownNeeds();

        void* library = nullptr;
        for (const auto* name : libraryNames)
            if ((library = ::dlopen (name, RTLD_NOW | RTLD_LOCAL)) != nullptr)
                break;

        if (library == nullptr)
            return nullptr;

        static QRVCurlLibrary::Functions functions;
        auto& f = functions;
        decltype (&::curl_global_init) globalInit = nullptr;

        const bool complete = resolve (library, "curl_global_init", globalInit)
                           && resolve (library, "curl_easy_init", f.easyInit)
                           && resolve (library, "curl_easy_cleanup", f.easyCleanup)
                           && resolve (library, "curl_easy_setopt", f.easySetopt)
                           && resolve (library, "curl_multi_init", f.multiInit)
                           && resolve (library, "curl_multi_cleanup", f.multiCleanup)
                           && resolve (library, "curl_multi_add_handle", f.multiAddHandle)
                           && resolve (library, "curl_multi_remove_handle", f.multiRemoveHandle)
                           && resolve (library, "curl_multi_perform", f.multiPerform)
                           && resolve (library, "curl_multi_info_read", f.multiInfoRead)
                           && resolve (library, "curl_multi_poll", f.multiPoll)
                           && resolve (library, "curl_multi_wakeup", f.multiWakeup)
                           && resolve (library, "curl_slist_append", f.slistAppend)
                           && resolve (library, "curl_slist_free_all", f.slistFreeAll);

        // Not thread-safe: it runs once, under the guard of the static that holds the result,
        // before any transfer can start.
        if (! complete || globalInit (CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return nullptr;

        return &functions;
    }
}

const QRVCurlLibrary::Functions* QRVCurlLibrary::get()
{
    static const Functions* const functions = load();
    return functions;
}
