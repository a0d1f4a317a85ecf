#include "services/requests/QRVCurlLibrary.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <new>
#include <type_traits>

namespace
{
    /** The names the library goes by: the ABI the transfers are built against first. */
    constexpr const char* libraryNames[] { "libcurl.so.4", "libcurl.so" };

    /** OPENSSL_INIT_NO_ATEXIT (OpenSSL 1.1.1b and later). */
    constexpr std::uint64_t openSslInitNoAtExit = 0x00080000;
}

const QRVCurlLibrary::Functions* QRVCurlLibrary::functions()
{
    static const Functions* const loaded = _load();
    return loaded;
}

const QRVCurlLibrary::Functions* QRVCurlLibrary::_load()
{
    // Never closed (see the class), so never destroyed. Made in this library's own storage rather
    // than on the heap: a host that unloads the plug-in's library and loads it again runs this
    // again with each load, and the heap kept every earlier one.
    alignas (juce::DynamicLibrary) static unsigned char storage[sizeof (juce::DynamicLibrary)];
    static juce::DynamicLibrary* const library = new (storage) juce::DynamicLibrary();

    for (const auto* name : libraryNames)
        if (library->open (name))
            break;

    if (library->getNativeHandle() == nullptr)
        return nullptr;

    static Functions table;
    bool complete = true;

    const auto find = [&] (auto& function, const char* name)
    {
        function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (library->getFunction (name));
        complete = complete && function != nullptr;
    };

    CURLcode (*globalInit) (long flags) = nullptr;
    find (globalInit, "curl_global_init");
    find (table.easyInit, "curl_easy_init");
    find (table.easySetopt, "curl_easy_setopt");
    find (table.easyCleanup, "curl_easy_cleanup");
    find (table.multiInit, "curl_multi_init");
    find (table.multiAddHandle, "curl_multi_add_handle");
    find (table.multiRemoveHandle, "curl_multi_remove_handle");
    find (table.multiPerform, "curl_multi_perform");
    find (table.multiInfoRead, "curl_multi_info_read");
    find (table.multiPoll, "curl_multi_poll");
    find (table.multiWakeup, "curl_multi_wakeup");
    find (table.multiCleanup, "curl_multi_cleanup");
    find (table.slistAppend, "curl_slist_append");
    find (table.slistFreeAll, "curl_slist_free_all");

    if (! complete)
        return nullptr;

    _keepTlsUntilTheProcessEnds (*library);

    // Not thread-safe in libcurl: run once, inside the guarded start of this function's static.
    if (globalInit (CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;

    return &table;
}

void QRVCurlLibrary::_keepTlsUntilTheProcessEnds (juce::DynamicLibrary& library)
{
    // OpenSSL, initialised by curl_global_init, would register its clean-up for the end of the
    // process then: after the process-wide pools, whose threads stop at the end of the process,
    // so it would run first, under a pool thread still in a transfer. Initialised here without
    // it, OpenSSL stays until the process is gone. A libcurl built on another TLS library has no
    // such function.
    using InitCrypto = int (*) (std::uint64_t options, const void* settings);
    if (auto* initCrypto = reinterpret_cast<InitCrypto> (library.getFunction ("OPENSSL_init_crypto")))
        initCrypto (openSslInitNoAtExit, nullptr);
}
