#pragma once

#include <juce_core/juce_core.h>

/** Addresses of the maker's backend: the API host (health check, latest version) and the events
    host (usage events), each with a production and a staging base address, and the paths that
    follow them. QRVBackendHelpers picks the base address that a request uses. */
namespace QRVBackendDefines
{
    inline const juce::String API_HOST_PRODUCTION { "https://api.varnel-audio.com" };
    inline const juce::String API_HOST_STAGING { "https://api.staging.varnel-audio.com" };
    inline const juce::String EVENTS_HOST_PRODUCTION { "https://events.varnel-audio.com" };
    inline const juce::String EVENTS_HOST_STAGING { "https://events.staging.varnel-audio.com" };

    /** The only hosts that installers are downloaded from, over HTTPS. */
    inline const juce::String DOWNLOAD_HOST_PRODUCTION { "downloads.varnel-audio.com" };
    inline const juce::String DOWNLOAD_HOST_STAGING { "downloads.staging.varnel-audio.com" };

    /** The product's name in backend paths. */
    inline const juce::String PRODUCT_SLUG { "tiravo" };

    inline const juce::String HEALTH_PATH { "/api/v1/health" };
    /** Followed by the product slug and LATEST_VERSION_PATH_END. */
    inline const juce::String PRODUCTS_PATH { "/api/v2/products/" };
    inline const juce::String LATEST_VERSION_PATH_END { "/versions/latest" };
    inline const juce::String EVENTS_PATH { "/api/v2/events" };

    /** Environment variable that, when set and not empty, replaces both hosts (production and
        staging alike) with one base address, for example "http://127.0.0.1:8080": a developer's
        local backend, and the test runs, which must never reach the real backend. */
    inline constexpr const char* HOST_OVERRIDE_VARIABLE = "TIRAVO_API_HOST";
}
