/*
 * Decides which host requests go to and which addresses a download may fetch. The base address
 * getters share one choice: the process-wide override first, then staging or production by the
 * instance's settings. The override sits in one mutex-guarded state, filled by the setter or by
 * the first lookup of the environment, whichever comes first. The address checks go through one
 * parser, which returns an empty host for what it does not accept, and they answer false for that.
 */
#include "services/requests/QRVBackendHelpers.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVBackendDefines.h"
#include "services/requests/QRVRequestOwnerLink.h"

#include <cstdlib>
#include <mutex>

namespace
{
    struct HostOverride
    {
        std::mutex lock;
        // Tells "not looked up yet" from "looked up and empty"; without it an unset variable would
        // be looked up again at each call.
        bool taken = false;
        juce::String address;
    };

    HostOverride& hostOverride()
    {
        // Built at the first call, which C++ makes thread-safe, so the mutex exists before anyone
        // locks it.
        static HostOverride instance;
        return instance;
    }

    bool isPointingToStaging (QRVProcessorInterface* processorInterface)
    {
        auto* globalInfo = processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr;
        // A missing instance or missing settings count as production.
        return globalInfo != nullptr && globalInfo->isPointingToStaging();
    }

    juce::String chooseBaseAddress (QRVProcessorInterface* processorInterface,
                                    const juce::String& production,
                                    const juce::String& staging)
    {
        // The same override replaces the API and the events host alike, so one local server
        // receives both.
        if (auto overridden = QRVBackendHelpers::getHostOverride(); overridden.isNotEmpty())
            return overridden;

        return isPointingToStaging (processorInterface) ? staging : production;
    }

    /** Scheme, host and port of an address, lower-cased; empty fields when it has none or when
        its authority carries user information (which could hide the real host). */
    struct Origin
    {
        juce::String scheme, host, port;
    };

    Origin parseOrigin (const juce::String& address)
    {
        const auto schemeEnd = address.indexOf ("://");
        // Refuses both a missing separator (-1) and an empty scheme (0, as in "://host").
        if (schemeEnd <= 0)
            return {};

        const auto rest = address.substring (schemeEnd + 3);
        // The authority ends at the first path, query or fragment sign: "host:8443/a?b" gives
        // "host:8443". Without such a sign it is the whole rest.
        auto authorityEnd = rest.indexOfAnyOf ("/?#");
        if (authorityEnd < 0)
            authorityEnd = rest.length();
        const auto authority = rest.substring (0, authorityEnd);
        // A backslash or space is refused too, since URL parsers disagree on where the host ends
        // at one.
        if (authority.isEmpty() || authority.containsAnyOf ("@\\ "))
            return {};

        Origin origin;
        origin.scheme = address.substring (0, schemeEnd).toLowerCase();
        // "Host:8443" splits into "host" and "8443"; without a colon the port stays empty. The
        // port is kept as text and not checked to be a number.
        const auto colon = authority.lastIndexOfChar (':');
        origin.host = (colon >= 0 ? authority.substring (0, colon) : authority).toLowerCase();
        origin.port = colon >= 0 ? authority.substring (colon + 1) : juce::String();
        return origin;
    }
}

namespace QRVBackendHelpers
{
    juce::String getApiBaseAddress (QRVProcessorInterface* processorInterface)
    {
        return chooseBaseAddress (processorInterface, QRVBackendDefines::API_HOST_PRODUCTION, QRVBackendDefines::API_HOST_STAGING);
    }

    juce::String getEventsBaseAddress (QRVProcessorInterface* processorInterface)
    {
        return chooseBaseAddress (processorInterface, QRVBackendDefines::EVENTS_HOST_PRODUCTION, QRVBackendDefines::EVENTS_HOST_STAGING);
    }

    juce::String getHostOverride()
    {
        auto& state = hostOverride();
        const std::lock_guard<std::mutex> lock (state.lock);

        if (! state.taken)
        {
            // getenv is read once, under the lock: nothing here writes the environment later.
            if (const auto* value = std::getenv (QRVBackendDefines::HOST_OVERRIDE_VARIABLE))
                state.address = juce::String (juce::CharPointer_UTF8 (value)).trim().trimCharactersAtEnd ("/");
            state.taken = true;
        }

        return state.address;
    }

    bool isAllowedDownloadAddress (const juce::String& address, QRVProcessorInterface* processorInterface)
    {
        const auto origin = parseOrigin (address.trim());
        if (origin.host.isEmpty())
            return false;

        if (const auto overridden = parseOrigin (getHostOverride()); overridden.host == "127.0.0.1")
            if (origin.scheme == overridden.scheme && origin.host == overridden.host && origin.port == overridden.port)
                return true;

        const auto& expectedHost = isPointingToStaging (processorInterface) ? QRVBackendDefines::DOWNLOAD_HOST_STAGING
                                                                           : QRVBackendDefines::DOWNLOAD_HOST_PRODUCTION;
        // The whole host must match, so a subdomain or a longer name that merely contains it is
        // refused.
        return origin.scheme == "https" && origin.host == expectedHost && (origin.port.isEmpty() || origin.port == "443");
    }

    bool isAllowedDownloadAddress (const juce::String& address, QRVRequestOwnerLink& ownerLink)
    {
        bool allowed = false;
        // The lambda writes a local by reference, so it has to run before use() returns; when
        // use() reports false, the check is made without an instance.
        if (! ownerLink.use ([&] (QRVProcessorInterface& instance) { allowed = isAllowedDownloadAddress (address, &instance); }))
            allowed = isAllowedDownloadAddress (address, nullptr);
        return allowed;
    }

    bool isSameOrigin (const juce::String& address, const juce::String& other)
    {
        const auto portOf = [] (const Origin& origin)
        {
            // Fills in the default port, so https without a port equals https with 443. For other
            // schemes a missing port matches only another missing one.
            if (origin.port.isNotEmpty())
                return origin.port;
            return origin.scheme == "https" ? juce::String ("443") : origin.scheme == "http" ? juce::String ("80") : juce::String();
        };

        const auto first = parseOrigin (address.trim());
        const auto second = parseOrigin (other.trim());
        // Testing one host for emptiness is enough: if only the second failed to parse, the hosts
        // differ.
        return first.host.isNotEmpty() && first.scheme == second.scheme && first.host == second.host && portOf (first) == portOf (second);
    }

    void setHostOverride (const juce::String& baseAddress)
    {
        auto& state = hostOverride();
        const std::lock_guard<std::mutex> lock (state.lock);
        state.address = baseAddress.trim().trimCharactersAtEnd ("/");
        // Set even for an empty text, so that a later getHostOverride does not bring the
        // environment's value back.
        state.taken = true;
    }
}
