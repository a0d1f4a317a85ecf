#pragma once

#include <curl/curl.h>

/** libcurl, loaded by the first request of the process rather than with the plug-in.

    Linked directly, libcurl and the libraries it needs (TLS, Kerberos, LDAP, SSH, IDN: some forty)
    are loaded and initialised with the bundle, which makes a host's first instance tens of
    milliseconds slower although no request has been sent yet. Here they are loaded once, on the
    pool thread of the first request, and stay until the process ends (a library with TLS state is
    never unloaded while another thread may still be inside it). */
class QRVCurlLibrary
{
public:
    /** The functions the transfers use, resolved from the loaded library. */
    struct Functions
    {
        decltype (&::curl_easy_init) easyInit = nullptr;
        decltype (&::curl_easy_cleanup) easyCleanup = nullptr;
        decltype (&::curl_easy_setopt) easySetopt = nullptr;
        decltype (&::curl_multi_init) multiInit = nullptr;
        decltype (&::curl_multi_cleanup) multiCleanup = nullptr;
        decltype (&::curl_multi_add_handle) multiAddHandle = nullptr;
        decltype (&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
        decltype (&::curl_multi_perform) multiPerform = nullptr;
        decltype (&::curl_multi_info_read) multiInfoRead = nullptr;
        decltype (&::curl_multi_poll) multiPoll = nullptr;
        decltype (&::curl_multi_wakeup) multiWakeup = nullptr;
        decltype (&::curl_slist_append) slistAppend = nullptr;
        decltype (&::curl_slist_free_all) slistFreeAll = nullptr;
    };

    /** The library, loaded and globally initialised by the first call in the process (which
        waits for the load, as does any call meanwhile); nullptr when it cannot be loaded or lacks
        a function. Any thread but the message and the audio thread. */
    static const Functions* get();

private:
    QRVCurlLibrary() = delete;
};
