#pragma once

#include <curl/curl.h>

namespace juce { class DynamicLibrary; }

/** libcurl, loaded the first time a transfer needs it rather than with the plug-in. Linked, it
    and the two dozen libraries it needs (TLS, Kerberos, LDAP, SASL, ..) were mapped and relocated
    on the host's thread whenever a host loaded the plug-in's library (about 15 ms of the 33 ms
    that loading took, measured), and a system without one of them could not load the plug-in at
    all. Loaded here, they load on the pool thread of the first request, and without them the
    requests fail (and say so) while the plug-in works.

    Loaded once per process and never unloaded: TLS libraries register handlers for the end of
    the process, and a transfer of another instance may be running. For the same reason OpenSSL,
    where libcurl uses it, does not clean up at the end of the process. The functions are called
    as libcurl's own, through the table. Thread-safe. */
class QRVCurlLibrary
{
public:
    /** The functions of libcurl that the transfers call. */
    struct Functions
    {
        CURL* (*easyInit) ();
        CURLcode (*easySetopt) (CURL* handle, CURLoption option, ...);
        void (*easyCleanup) (CURL* handle);
        CURLM* (*multiInit) ();
        CURLMcode (*multiAddHandle) (CURLM* multi, CURL* handle);
        CURLMcode (*multiRemoveHandle) (CURLM* multi, CURL* handle);
        CURLMcode (*multiPerform) (CURLM* multi, int* running);
        CURLMsg* (*multiInfoRead) (CURLM* multi, int* queued);
        CURLMcode (*multiPoll) (CURLM* multi, struct curl_waitfd* extra, unsigned int numExtra, int timeoutMs, int* numFds);
        CURLMcode (*multiWakeup) (CURLM* multi);
        CURLMcode (*multiCleanup) (CURLM* multi);
        curl_slist* (*slistAppend) (curl_slist* list, const char* line);
        void (*slistFreeAll) (curl_slist* list);
    };

    /** The functions, loaded with the library (and curl_global_init run) at the first call; null
        when libcurl or one of them cannot be found, and at every later call. */
    static const Functions* functions();

private:
    static const Functions* _load();
    /** Keeps OpenSSL, where libcurl uses it, from cleaning up at the end of the process. */
    static void _keepTlsUntilTheProcessEnds (juce::DynamicLibrary& library);
};
