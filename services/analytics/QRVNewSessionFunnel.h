#pragma once

#include "services/analytics/QRVFunnelBase.h"
#include "services/analytics/QRVJsonWrap.h"

#include <juce_events/juce_events.h>

class QRVAnalyticsManager;

/** Follows one new working session of an instance: sends "v3_session_start" when it starts and
    "v3_session_end" when it ends, after a period without activity (5 minutes with the editor open,
    2 with it closed) or when the instance goes. Both events carry the session's counters, how long
    the editor was open and closed, how much audio was made, three engagement scores, a success
    flag and a session type.

    The counters, the audio totals and the last activity live in the analytics manager (atomics
    that the audio thread may touch); the funnel reads them. Made, ticked and completed on the
    message thread; owned by the manager, which outlives it. */
class QRVNewSessionFunnel : public QRVFunnelBase,
                            public juce::Timer
{
public:
    QRVNewSessionFunnel (QRVProcessorInterface* processorInterface, QRVAnalyticsManager& manager);
    ~QRVNewSessionFunnel() override;

    void _funnelStarted() override;
    void _funnelCompleted() override;

    /** The payload of both events, from the manager's totals and the funnel's durations. */
    QRVJsonWrap _getPayload() const;

    /** What a payload is made of. */
    struct Totals
    {
        int searches = 0, presetsSaved = 0, presetsLoaded = 0;
        int parameterEdits = 0, macroEdits = 0, modulationsCreated = 0, depthModulationsCreated = 0;
        /** Seconds. */
        float editorOpen = 0.0f, editorClosed = 0.0f;
        float audioEditorOpen = 0.0f, audioEditorClosed = 0.0f, audioPreviewing = 0.0f;
        float elapsed = 0.0f;
        QRVFunnelCompletion completion = QRVFunnelCompletion::Uninitialized;
        QRVFunnelEntryPoint entryPoint = QRVFunnelEntryPoint::Uninitialized;
        juce::String funnelId;
        nlohmann::json lastViewOpened = "", lastPanelOpened = "";
    };

    /** The payload for the totals: scores, success and session type computed in single precision. */
    static QRVJsonWrap makePayload (const Totals& totals);

    /** How long without activity ends the session, with the editor open and closed. */
    void setIdleLimits (int editorOpenMs, int editorClosedMs) noexcept;

    /** The tick period (1000 ms), applied at once when the funnel runs. */
    void setTimerPeriod (int milliseconds);

private:
    /** Every period: the time since the last tick counts as editor-open or editor-closed time;
        after too long without activity the session is completed, by a later call (this funnel
        goes with it). */
    void timerCallback() override;
    bool _isEditorOpen() const;

    QRVAnalyticsManager& mManager;
    int mTimerPeriodMs = 1000;
    std::int64_t mIdleLimitEditorOpenMs = 300000;
    std::int64_t mIdleLimitEditorClosedMs = 120000;
    float mEditorOpenSeconds = 0.0f, mEditorClosedSeconds = 0.0f;
    std::int64_t mLastTickTime = 0, mStartedAt = 0;

    friend class QRVAnalyticsManager;
};
