#pragma once

#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/locator/QRVProcessorAccess.h"
#include "core/messaging/QRVMessageListener.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The usage analytics of one instance: the running totals of the open session funnel.

    Every field is an atomic that lives as long as the manager, so the audio thread's
    pushActiveAudioGenerated neither locks nor allocates and never meets a funnel that is being
    destroyed: opening and ending a funnel only switch mSessionOpen and zero the totals.

    It listens to every host parameter of the processor: a gesture start counts a parameter edit. */
class QRVAnalyticsManager : public QRVAnalyticsManagerInterface,
                            public QRVProcessorAccess,
                            private QRVMessageListener,
                            private juce::AudioProcessorParameter::Listener
{
public:
    /** Registers for "PERFORM_PRESET_LOAD_STATE_VALIDATIONS" when the instance has a bus, and as a
        listener of every parameter of the processor when there is one. */
    explicit QRVAnalyticsManager (QRVProcessorInterface* processorInterface);
    /** Leaves the parameters; an open funnel is dropped without being completed. */
    ~QRVAnalyticsManager() override;

    //==============================================================================
    void pushActiveAudioGenerated (float seconds) override;
    void pushSessionEvent (QRVEventType type) override;
    void pushEditEvent (QRVCreationEditType kind) override;
    void completeSessionFunnel (QRVFunnelCompletion how) override;
    bool isSessionFunnelOpen() const noexcept override { return mSessionOpen.load(); }

    //==============================================================================
    /** Opens a new session funnel with zeroed totals. Message thread. */
    void startSessionFunnel();
    /** Ends the open funnel; later events are not recorded. Message thread. */
    void endSessionFunnel();
    /** How the last funnel was completed; Uninitialized until one was. */
    QRVFunnelCompletion getLastFunnelCompletion() const noexcept { return QRVFunnelCompletion (mLastCompletion.load()); }

    /** Where the audio of the next blocks counts: with the editor open, and while previewing. */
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

    inline static const juce::String stateValidationsMessage { "PERFORM_PRESET_LOAD_STATE_VALIDATIONS" };

private:
    void messageReceived (const QRVMessage* message) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void _resetTotals() noexcept;
    /** The processor's host parameters; empty without a processor. */
    juce::Array<juce::AudioProcessorParameter*> _getHostParameters() const;

    std::atomic<bool> mSessionOpen { false };
    std::atomic<bool> mEditorOpen { false };
    std::atomic<bool> mPreviewing { false };
    std::array<std::atomic<double>, size_t (AudioTotal::count)> mAudioSeconds {};
    std::atomic<int> mSearches { 0 }, mPresetsSaved { 0 }, mPresetsLoaded { 0 };
    std::array<std::atomic<int>, 4> mEdits {};
    std::atomic<int64_t> mLastActivityTime { 0 }, mLastEditTime { 0 };
    std::atomic<int> mLastCompletion { int (QRVFunnelCompletion::Uninitialized) };

    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<int64_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (QRVAnalyticsManager)
};
