#include "services/requests/QRVCurlLibrary.h"

#include <juce_core/juce_core.h>

#include <type_traits>

namespace
{
    /** The names the library goes by: the ABI the transfers are built against first. */
    constexpr const char* libraryNames[] { "libcurl.so.4", "libcurl.so" };
}

const QRVCurlLibrary::Functions* QRVCurlLibrary::functions()
{
    static const Functions* const loaded = _load();
    return loaded;
}

const QRVCurlLibrary::Functions* QRVCurlLibrary::_load()
{
    // Never closed (see the class): reachable from here until the process ends.
    static juce::DynamicLibrary* const library = new juce::DynamicLibrary();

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

    // Not thread-safe in libcurl: run once, inside the guarded start of this function's static.
    if (globalInit (CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;

    return &table;
}
