#pragma once

#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/locator/QRVProcessorAccess.h"
#include "core/messaging/QRVMessageListener.h"
#include "services/analytics/QRVJsonWrap.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

class QRVNewSessionFunnel;

/** The usage analytics of one instance: counts what happens in a new working session into the
    session funnel (QRVNewSessionFunnel), which reports the session's start and end to the events
    host.

    The totals are atomics that live as long as the manager, so the audio thread's
    pushActiveAudioGenerated neither locks, allocates nor posts, and never meets a funnel that is
    being destroyed. The funnel itself is made only on the message thread, once per new session:
    by the first push there, or by the manager's own tick when the audio thread (or another thread)
    asked for it; audio made before then is carried into the new funnel.

    It listens to every host parameter of the processor: a gesture start counts a parameter edit. */
class QRVAnalyticsManager : public QRVAnalyticsManagerInterface,
                            public QRVProcessorAccess,
                            private QRVMessageListener,
                            private juce::AudioProcessorParameter::Listener,
                            private juce::Timer
{
public:
    /** Registers for "PERFORM_PRESET_LOAD_STATE_VALIDATIONS" when the instance has a bus, and as a
        listener of every parameter of the processor when there is one. */
    explicit QRVAnalyticsManager (QRVProcessorInterface* processorInterface);
    /** Leaves the parameters; an open funnel is dropped without being completed. */
    ~QRVAnalyticsManager() override;

    /** Starts the tick (timerCallback), which calls into the processor on the message thread.
        The instance starts it once it is constructed whole: a host may be constructing it on
        another thread meanwhile. Any thread. */
    void startTicking();

    //==============================================================================
    /** Audio thread. Never allocates, locks or posts: adds to atomics only. */
    void pushActiveAudioGenerated (float seconds) override;
    /** Message thread (elsewhere it counts only into an open funnel). */
    void pushSessionEvent (QRVEventType type) override;
    /** Message thread (elsewhere it counts only into an open funnel). */
    void pushEditEvent (QRVCreationEditType kind) override;
    /** Message thread. The end event of ProductExit (the instance is being destroyed) goes through
        QRVFinalEventSender, since the instance's pools are about to drop their jobs. */
    void completeSessionFunnel (QRVFunnelCompletion how) override;
    bool isSessionFunnelOpen() const noexcept override { return mSessionOpen.load(); }

    /** Adds the product, version, host, system, processor, region and wrapper to the payload and
        queues one event request (pool type 2). Message thread. */
    void sendEvent (std::string_view name, QRVJsonWrap payload);
    /** What the user last looked at: "last_view_opened", "last_panel_opened". Message thread. */
    nlohmann::json& getCache() noexcept { return mCache; }
    const nlohmann::json& getCache() const noexcept { return mCache; }
    /** "view_opened" and "panel_opened" note the payload's "name" in the cache; every click marks
        activity. Message thread. */
    void pushClickEvent (std::string_view name, QRVJsonWrap payload);

    //==============================================================================
    /** The running funnel; makes and starts it when the session is new. Null otherwise. Message
        thread only. */
    QRVNewSessionFunnel* _getSessionFunnel();
    /** Makes and starts a funnel now, whatever the session says: totals zeroed, start event sent.
        Message thread. */
    void startSessionFunnel();
    /** Drops the running funnel without an end event. Message thread. */
    void endSessionFunnel();
    /** How the last funnel was completed; Uninitialized until one was. */
    QRVFunnelCompletion getLastFunnelCompletion() const noexcept { return QRVFunnelCompletion (mLastCompletion.load()); }

    /** Where the audio of the next blocks counts: with the editor open, and while previewing. The
        manager's tick keeps the editor flag in step with the processor, where there is one. */
    void setEditorOpen (bool isOpen) noexcept { mEditorOpen.store (isOpen); }
    void setPreviewing (bool isPreviewing) noexcept { mPreviewing.store (isPreviewing); }

    //==============================================================================
    /** Seconds of audio generated in the open funnel, by where it counted. */
    enum class AudioTotal { editorClosed = 0, editorOpen, previewing, count };
    double getAudioGeneratedSeconds (AudioTotal total) const noexcept;

    int getSearchCount() const noexcept { return mSearches.load(); }
    int getPresetsSavedCount() const noexcept { return mPresetsSaved.load(); }
    int getPresetsLoadedCount() const noexcept { return mPresetsLoaded.load(); }
    int getEditCount (QRVCreationEditType kind) const noexcept;
    /** Milliseconds since the epoch; 0 until stamped in the open funnel. */
    int64_t getLastActivityTime() const noexcept { return mLastActivityTime.load(); }
    int64_t getLastEditTime() const noexcept { return mLastEditTime.load(); }

    /** How often the manager looks for audio waiting for a funnel and at the editor. */
    static constexpr int tickMilliseconds = 100;

    inline static const juce::String stateValidationsMessage { "PERFORM_PRESET_LOAD_STATE_VALIDATIONS" };

private:
    void messageReceived (const QRVMessage* message) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    /** Follows the editor, and makes the funnel that audio or another thread asked for. */
    void timerCallback() override;
    void _resetTotals() noexcept;
    /** Counts into the running funnel (making it on the message thread); false when there is none. */
    bool _reachFunnel();
    AudioTotal _currentAudioTotal() const noexcept;
    static void _add (std::atomic<double>& sum, double seconds) noexcept;
    /** The processor's host parameters; empty without a processor. */
    juce::Array<juce::AudioProcessorParameter*> _getHostParameters() const;

    std::shared_ptr<QRVNewSessionFunnel> mSessionFunnel;
    nlohmann::json mCache;
    /** Set while the end event of a departing instance is sent (QRVFinalEventSender). */
    bool mSendingFinalEvents = false;

    std::atomic<bool> mSessionOpen { false };
    std::atomic<bool> mEditorOpen { false };
    std::atomic<bool> mPreviewing { false };
    std::array<std::atomic<double>, size_t (AudioTotal::count)> mAudioSeconds {};
    /** Audio made while no funnel ran, for the funnel that it asks for. */
    std::array<std::atomic<double>, size_t (AudioTotal::count)> mWaitingAudioSeconds {};
    std::atomic<bool> mAudioWaiting { false };
    std::atomic<bool> mFunnelWanted { false };
    std::atomic<int> mSearches { 0 }, mPresetsSaved { 0 }, mPresetsLoaded { 0 };
    std::array<std::atomic<int>, 4> mEdits {};
    std::atomic<int64_t> mLastActivityTime { 0 }, mLastEditTime { 0 };
    std::atomic<int> mLastCompletion { int (QRVFunnelCompletion::Uninitialized) };

    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<int64_t>::is_always_lock_free);

    JUCE_DECLARE_WEAK_REFERENCEABLE (QRVAnalyticsManager)
    JUCE_DECLARE_NON_COPYABLE (QRVAnalyticsManager)
};
