#pragma once

#include "core/QRVMessageListener.h"
#include "services/QRVAnalyticsManagerInterface.h"

#include <array>
#include <atomic>
#include <cstdint>

/** The usage analytics of one instance: the running totals of the open session funnel.

    Every field is an atomic that lives as long as the manager, so the audio thread's
    pushActiveAudioGenerated neither locks nor allocates and never meets a funnel that is being
    destroyed: opening and ending a funnel only switch mSessionOpen and zero the totals. */
class QRVAnalyticsManager : public QRVAnalyticsManagerInterface,
                            private QRVMessageListener
{
public:
    /** Registers for "PERFORM_PRESET_LOAD_STATE_VALIDATIONS" when the instance has a bus. */
    explicit QRVAnalyticsManager (QRVProcessorInterface* processorInterface);
    ~QRVAnalyticsManager() override;

    //==============================================================================
    void pushActiveAudioGenerated (float seconds) override;
    void pushSessionEvent (QRVEventType type) override;
    void pushEditEvent (QRVCreationEditType kind) override;

    //==============================================================================
    /** Opens a new session funnel with zeroed totals. Message thread. */
    void startSessionFunnel();
    /** Ends the open funnel; later events are not recorded. Message thread. */
    void endSessionFunnel();
    bool isSessionFunnelOpen() const noexcept { return mSessionOpen.load(); }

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
    void _resetTotals() noexcept;

    QRVProcessorInterface* const mProcessorInterface;

    std::atomic<bool> mSessionOpen { false };
    std::atomic<bool> mEditorOpen { false };
    std::atomic<bool> mPreviewing { false };
    std::array<std::atomic<double>, size_t (AudioTotal::count)> mAudioSeconds {};
    std::atomic<int> mSearches { 0 }, mPresetsSaved { 0 }, mPresetsLoaded { 0 };
    std::array<std::atomic<int>, 4> mEdits {};
    std::atomic<int64_t> mLastActivityTime { 0 }, mLastEditTime { 0 };

    static_assert (std::atomic<double>::is_always_lock_free);
    static_assert (std::atomic<int64_t>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE (QRVAnalyticsManager)
};
