#pragma once

#include "core/locator/QRVAnalyticsTypes.h"

/** The face of the instance's usage analytics. */
class QRVAnalyticsManagerInterface
{
public:
    virtual ~QRVAnalyticsManagerInterface() = default;

    /** Audio thread: adds the duration of one non-silent output block to the open session's
        totals. Lock-free and allocation-free; nothing happens without an open session. */
    virtual void pushActiveAudioGenerated (float seconds) = 0;

    /** Stamps the open session's last activity and counts searches, saved and loaded presets.
        Message thread. */
    virtual void pushSessionEvent (QRVEventType type) = 0;

    /** Stamps the open session's last edit and counts the edit by kind. Message thread. */
    virtual void pushEditEvent (QRVCreationEditType kind) = 0;

    /** When a session funnel is open: records how it ended, finishes it and drops it; otherwise
        nothing. The instance calls it with ProductExit before it stops its pool jobs. */
    virtual void completeSessionFunnel (QRVFunnelCompletion how) = 0;
    virtual bool isSessionFunnelOpen() const = 0;
};
