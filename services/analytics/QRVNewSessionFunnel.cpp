/*
 * Reports one session as a start and an end event that share one payload format. Between the two,
 * a timer splits the elapsed time into editor-open and editor-closed seconds and watches for
 * idleness. For each event _getPayload gathers the manager's counters and the funnel's own
 * durations into a Totals, from which makePayload computes the scores and writes the JSON. The
 * start time, entry point and completion are not set here: they must be in place before the event
 * that reports them is sent.
 */
#include "services/analytics/QRVNewSessionFunnel.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "services/analytics/QRVAnalyticsManager.h"

#include <algorithm>
#include <cmath>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    std::int64_t nowMilliseconds() noexcept { return juce::Time::currentTimeMillis(); }

    /** The scores of one session, single precision throughout. */
    struct Scores
    {
        float macro = 0.0f, edits = 0.0f, browsing = 0.0f, creationSuccess = 0.0f;
        bool successful = false;
        const char* sessionType = "abandoned";
    };

    Scores computeScores (const QRVNewSessionFunnel::Totals& t)
    {
        const float open = t.editorOpen;
        // Falls linearly from 1 to 0.25 over the first 15 minutes of open editor, then stays
        // there, so the same number of actions scores less in a longer session. At 450 s: 450 / 60
        // / 15 = 0.5, so the decay is 1 - 0.75 * 0.5 = 0.625.
        const float decay = 1.0f - 0.75f * std::min (std::max (open / 60.0f / 15.0f, 0.0f), 1.0f);

        Scores s;
        s.macro = decay * (float) (t.presetsLoaded + 2 * t.macroEdits) * (open > 900.0f ? 0.9f : 1.0f);
        s.edits = decay * (float) (t.parameterEdits + 3 * t.modulationsCreated + 4 * t.depthModulationsCreated + 6 * t.presetsSaved)
                  * (open >= 600.0f ? 1.1f : 1.0f);
        // The logarithm makes the first seconds of previewing count most: 0 s gives 0 and 20 s
        // already gives the full 6 points. Searches add 2 points each, without a cap.
        s.browsing = (std::min (6.0f * std::log1p (t.audioPreviewing) / std::log1p (20.0f), 6.0f) + 2.0f * (float) t.searches)
                     * decay * (open > 1200.0f ? 0.8f : 1.0f);

        const float total = s.macro + s.edits + s.browsing;
        const float audio = t.audioEditorOpen + t.audioEditorClosed;
        // All three conditions must hold: enough activity, and audio made both with the editor
        // open and with it closed.
        s.successful = total >= 4.0f && t.audioEditorOpen >= 10.0f && t.audioEditorClosed >= 20.0f;

        // Applies only when the instance went away with under 30 s of audio. A start event, whose
        // completion is still Uninitialized, is not penalised.
        const float penalty = t.completion == QRVFunnelCompletion::ProductExit && audio < 30.0f ? -10.0f : 0.0f;
        const float closedBonus = t.audioEditorClosed >= 60.0f ? 5.0f : t.audioEditorClosed >= 20.0f ? 2.0f : 0.0f;
        // Browsing counts half, and activity and audio are capped at 10 each. With macro 4, edits
        // 4, browsing 6 and 600 s of audio, 60 s of it with the editor closed: 4 + 4 + 3 = 11 is
        // capped to 10, plus 10 for audio, plus 5, gives 25.
        const float raw = std::min (s.macro + s.edits + 0.5f * s.browsing, 10.0f)
                          + std::min (10.0f * std::log1p (audio) / std::log1p (600.0f), 10.0f) + closedBonus + penalty;
        s.creationSuccess = std::clamp (raw, -10.0f, 30.0f);

        const float most = std::max ({ s.browsing, s.macro, s.edits });
        const float least = std::min ({ s.browsing, s.macro, s.edits });
        // The first match wins, so the order matters. Balanced means the lowest score is above
        // three quarters of the highest: 4, 3.5 and 3.2 qualify, as 0.25 * 4 = 1 exceeds 4 - 3.2 =
        // 0.8. Browsing only needs more than 6 points, which previewing alone cannot reach, so at
        // least one search is required. A session that matches nothing and totals under 1 stays
        // "abandoned".
        if (most >= 1.0f && total > 2.0f && 0.25f * most > most - least)
            s.sessionType = "balanced";
        else if (most >= 1.0f && s.edits > 1.3f * s.macro && s.edits > 1.3f * s.browsing)
            s.sessionType = "sound_design";
        else if (most >= 1.0f && s.macro > 1.3f * s.edits && s.macro > 1.3f * s.browsing)
            s.sessionType = "preset_focused";
        else if (most >= 1.0f && s.macro < 1.0f && s.edits < 1.0f && s.browsing > 6.0f)
            s.sessionType = "browsing_only";
        else if (total >= 1.0f || s.successful)
            s.sessionType = "unknown";
        return s;
    }

    /** A single-precision value as a JSON number: widened, so it keeps its float rounding. */
    nlohmann::json number (float value) { return (double) value; }
}

QRVNewSessionFunnel::QRVNewSessionFunnel (QRVProcessorInterface* processorInterface, QRVAnalyticsManager& manager)
    : QRVFunnelBase (processorInterface),
      mManager (manager)
{
}

QRVNewSessionFunnel::~QRVNewSessionFunnel()
{
    // Stopped while the whole object still exists, so that no tick reaches a partly destroyed
    // funnel. Destruction by itself sends no end event; only _funnelCompleted does.
    stopTimer();
}

void QRVNewSessionFunnel::setIdleLimits (int editorOpenMs, int editorClosedMs) noexcept
{
    mIdleLimitEditorOpenMs = editorOpenMs;
    mIdleLimitEditorClosedMs = editorClosedMs;
}

void QRVNewSessionFunnel::setTimerPeriod (int milliseconds)
{
    mTimerPeriodMs = milliseconds;
    // A funnel not yet running only remembers the period, which _funnelStarted then uses. A
    // running one begins a new countdown; zero or less becomes 1 ms.
    if (isTimerRunning())
        startTimer (std::max (1, mTimerPeriodMs));
}

void QRVNewSessionFunnel::_funnelStarted()
{
    // The start is the session's first activity; later ones are stamped by the manager's pushes.
    mStartedAt = nowMilliseconds();
    mManager.sendEvent ("v3_session_start", _getPayload());
    // The first tick measures from here; left at 0, it would count all the time since the epoch as
    // session time.
    mLastTickTime = nowMilliseconds();
    startTimer (std::max (1, mTimerPeriodMs));

    // This instance, and a project saved from it, starts no second session.
    if (auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr)
        session->clearNewSessionFlag();
}

void QRVNewSessionFunnel::_funnelCompleted()
{
    // No tick may change the durations or ask for completion again once the end is reported. Time
    // since the last tick is in the elapsed time but in neither editor duration, so those two can
    // add up to slightly less.
    stopTimer();
    mManager.sendEvent ("v3_session_end", _getPayload());
}

void QRVNewSessionFunnel::timerCallback()
{
    const auto now = nowMilliseconds();
    // Measured by the clock rather than taken from the timer period, so a late tick still counts
    // in full. The whole interval goes to the state the editor is in now, even if it opened or
    // closed in between.
    const auto seconds = (float) (now - mLastTickTime) / 1000.0f;
    mLastTickTime = now;

    const bool editorOpen = _isEditorOpen();
    (editorOpen ? mEditorOpenSeconds : mEditorClosedSeconds) += seconds;

    // The later of the two times counts, so activity from before this session cannot end it early.
    // Idle time exactly at the limit does not end the session; it has to be exceeded.
    const auto idle = now - std::max (mManager.getLastActivityTime(), mStartedAt);
    if (idle <= (editorOpen ? mIdleLimitEditorOpenMs : mIdleLimitEditorClosedMs))
        return;

    // Completing drops this funnel, so it happens after this call; and only while the manager lives.
    stopTimer();
    // With the timer stopped, no further tick can queue a second completion. The lambda captures
    // nothing of this funnel, which may be gone by the time the message is handled.
    juce::MessageManager::callAsync ([manager = juce::WeakReference<QRVAnalyticsManager> (&mManager)]
    {
        if (auto* analytics = manager.get())
            analytics->completeSessionFunnel (QRVFunnelCompletion::EngagementTimeout);
    });
}

bool QRVNewSessionFunnel::_isEditorOpen() const
{
    // Without a processor the editor counts as closed, so the shorter idle limit applies by
    // default.
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    return processor != nullptr && processor->getActiveEditor() != nullptr;
}

QRVJsonWrap QRVNewSessionFunnel::_getPayload() const
{
    using Total = QRVAnalyticsManager::AudioTotal;

    Totals totals;
    totals.searches = mManager.getSearchCount();
    totals.presetsSaved = mManager.getPresetsSavedCount();
    totals.presetsLoaded = mManager.getPresetsLoadedCount();
    totals.parameterEdits = mManager.getEditCount (QRVCreationEditType::ParameterEdit);
    totals.macroEdits = mManager.getEditCount (QRVCreationEditType::MacroEdit);
    totals.modulationsCreated = mManager.getEditCount (QRVCreationEditType::ModulationConnectionCreated);
    totals.depthModulationsCreated = mManager.getEditCount (QRVCreationEditType::DepthModulationConnectionCreated);
    totals.editorOpen = mEditorOpenSeconds;
    totals.editorClosed = mEditorClosedSeconds;
    totals.audioEditorOpen = (float) mManager.getAudioGeneratedSeconds (Total::editorOpen);
    totals.audioEditorClosed = (float) mManager.getAudioGeneratedSeconds (Total::editorClosed);
    totals.audioPreviewing = (float) mManager.getAudioGeneratedSeconds (Total::previewing);
    totals.elapsed = (float) (nowMilliseconds() - mStartTime) * 0.001f;
    totals.completion = mCompletion;
    totals.entryPoint = mEntryPoint;
    totals.funnelId = mFunnelId;

    const auto& cache = mManager.getCache();
    // A key missing from the cache is reported as an empty string, so both fields are present in
    // every payload.
    totals.lastViewOpened = cache.value ("last_view_opened", nlohmann::json (""));
    totals.lastPanelOpened = cache.value ("last_panel_opened", nlohmann::json (""));
    return makePayload (totals);
}

QRVJsonWrap QRVNewSessionFunnel::makePayload (const Totals& t)
{
    const auto scores = computeScores (t);
    // With no elapsed time the ratio is 0 rather than a division by zero. 90 s open out of 120 s
    // gives 0.75.
    const float openRatio = t.elapsed > 0.0f ? t.editorOpen / t.elapsed : 0.0f;

    return make_payload ({
        { "funnel_id", t.funnelId.toStdString() },
        { "entry_point", getEntryPointText (t.entryPoint).toStdString() },
        { "exit_point", getCompletionText (t.completion).toStdString() },
        { "last_view_opened", t.lastViewOpened },
        { "last_panel_opened", t.lastPanelOpened },
        { "plugin_destroyed", t.completion == QRVFunnelCompletion::ProductExit },
        { "parameter_edit_count", t.parameterEdits },
        { "macro_edit_count", t.macroEdits },
        { "modulation_created_count", t.modulationsCreated },
        { "depth_modulation_created_count", t.depthModulationsCreated },
        { "searches_triggered", t.searches },
        { "presets_saved", t.presetsSaved },
        { "presets_loaded", t.presetsLoaded },
        { "edits_intensity_score", number (scores.edits) },
        { "macro_score", number (scores.macro) },
        { "browsing_score", number (scores.browsing) },
        { "creation_success_score", number (scores.creationSuccess) },
        { "successful_session", scores.successful },
        { "session_type", scores.sessionType },
        { "ui_open_ratio", number (openRatio) },
        { "elapsed_time_seconds", number (t.elapsed) },
        { "ui_open_duration_sec", number (t.editorOpen) },
        { "ui_closed_duration_sec", number (t.editorClosed) },
        { "audio_generated_previewing", number (t.audioPreviewing) },
        { "audio_generated_ui_open", number (t.audioEditorOpen) },
        { "audio_generated_ui_closed", number (t.audioEditorClosed) },
    });
}
