#pragma once

#include <juce_core/juce_core.h>

class QRVProcessorInterface;
class QRVRequestOwnerLink;

/** The base addresses that requests are built with. Any thread.

    Precedence: the host override, then staging when the machine-wide setting "POINT_TO_STAGING"
    is on, then production. Without machine-wide settings the production address is used. */
namespace QRVBackendHelpers
{
    juce::String getApiBaseAddress (QRVProcessorInterface* processorInterface);
    juce::String getEventsBaseAddress (QRVProcessorInterface* processorInterface);

    /** The base address that replaces every backend host; empty when there is none. Taken from the
        environment variable QRVBackendDefines::HOST_OVERRIDE_VARIABLE at the first call (so a
        process sees one value for its whole run) unless setHostOverride was called before. */
    juce::String getHostOverride();

    /** Replaces the override for the rest of the run; an empty text restores the real hosts.
        A trailing "/" is dropped, here and from the environment, since every path starts with one.
        For test runs that serve the backend on loopback. */
    void setHostOverride (const juce::String& baseAddress);

    /** Whether a download may fetch this address: HTTPS on the download host (staging or production
        by "POINT_TO_STAGING") on its standard port, without user information in the address. While
        an override on 127.0.0.1 is set, also that origin itself (plain HTTP included), so that
        tests can serve files on loopback. */
    bool isAllowedDownloadAddress (const juce::String& address, QRVProcessorInterface* processorInterface);

    /** The same for a pool thread, which reaches its instance only through the owner link: the
        instance's setting is read while the link holds it; once detached (the instance may be
        gone), as without machine-wide settings. */
    bool isAllowedDownloadAddress (const juce::String& address, QRVRequestOwnerLink& ownerLink);

    /** Whether both addresses have one origin: scheme, host and port, compared without case (a
        missing port is the scheme's own). False when either has none, or user information in it. */
    bool isSameOrigin (const juce::String& address, const juce::String& other);
}
