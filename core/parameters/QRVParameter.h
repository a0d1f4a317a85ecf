#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/messaging/QRVSafeListenerList.h"
#include "core/parameters/QRVParameterMappingConversion.h"
#include "core/parameters/QRVParamInfo.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <juce_audio_processors/juce_audio_processors.h>

/** A host parameter of the framework: one per parameter that the host automates, built from its
    entry of the parameter table and kept by the processor once registered.

    It holds its value twice, normalised (0 to 1, what the host sees) and mapped (in the units of
    its current Mapping), and keeps a linear ramp of the normalised value for the owning node.

    Notes:
    - setValue comes from the host on any thread, the audio thread included (JUCE's VST3 wrapper
      calls it inside process()). It takes no lock, allocates nothing and posts nothing: values
      and the ramp's target are atomics, and a change made off the message thread raises a flag
      that the parameter's timer turns into listener calls on the message thread.
    - Values that are not finite are refused (the value stays); values outside 0 to 1 are limited.
    - The ramp belongs to the owning node: prepareSmoothing and the getNextSmooth... reads run on
      the node's side (audio thread, or its preparation), never at the same time as each other;
      setters anywhere only publish a new target, which the next read takes up.
    - Listeners are always called on the message thread. A mapping change tells the host its new
      value later from the message loop, never while the caller (the node, under its callback
      lock) is still inside the call. */
class QRVParameter : public juce::AudioProcessorParameterWithID,
                     public QRVProcessorAccess
{
public:
    /** Observer of parameters; every call names the parameter, so one listener can watch several.
        A listener removes itself from every parameter it observes before it dies. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterChanged (const juce::String& parameterID) = 0;
        virtual void parameterMappingChanged (const juce::String& parameterID) { juce::ignoreUnused (parameterID); }
        virtual void modulatorConnectionChanged (const juce::String& parameterID, int modulatorIndex) { juce::ignoreUnused (parameterID, modulatorIndex); }
        virtual void lockStateChanged (const juce::String& parameterID) { juce::ignoreUnused (parameterID); }
    };

    /** Host parameter `parameterIndex` (0 to 7) of the parameter table. Neither the listeners nor
        the host are told. Not on the audio thread. */
    QRVParameter (int parameterIndex, QRVProcessorInterface* processorInterface);
    /** A parameter from the given entry rather than the table's (parameters with several
        mappings). An entry without mappings gets a logged 0..1 percent mapping. */
    QRVParameter (QRVParamInfo paramInfo, int parameterIndex, QRVProcessorInterface* processorInterface);
    ~QRVParameter() override;

    //==============================================================================
    float getValue() const override;
    /** The host's setter: setValueIgnoringListener with no listener. Any thread. */
    void setValue (float newValue) override;
    /** The current mapping's default, normalised. */
    float getDefaultValue() const override;
    /** (end - start) / interval + 1 for a range with an interval, else JUCE's default. */
    int getNumSteps() const override;
    /** The current mapping's text of the unsnapped value, with its unit, music signs escaped;
        the length limit is not applied. Any thread. */
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    /** The normalised value that the text stands for in the current mapping, snapped; text that
        reads as not-a-number gives the current value. Any thread. */
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override { return true; }

    //==============================================================================
    /** Sets the value without telling the host; every listener hears of it (`listenerToIgnore` is
        accepted for the callers' sake and excludes nobody). Any thread; see the class notes. */
    void setValueIgnoringListener (float normalisedValue, Listener* listenerToIgnore);
    /** Restores a value as it was saved: the normalised position and the value in the current
        mapping's units together, so that a state saved again holds the same two numbers (the
        mapped value derived again from the position drifts: 0 dB comes back as -1.4e-6 dB). The
        position is limited to 0..1 and the mapped value to the range; a value that is not finite
        is ignored. Tells what setValueIgnoringListener tells. Message thread. */
    void setSavedValue (float normalisedValue, float mappedValue);
    /** Sets the value from one in the current mapping's units and tells the host. Message thread,
        without the node's callback lock. */
    void setMappedValueIgnoringListenerNotifyingHost (float mappedValue, Listener* listenerToIgnore);

    /** Switches to another mapping (limited to the existing ones) without writing the node's
        state: listeners hear parameterMappingChanged, then parameterChanged; the host hears the
        new value from the message loop; the ramp jumps. Re-selecting the current mapping changes
        nothing. Message thread, under the owning node's callback lock. */
    void setCurrentMappingSkipModel (int mappingIndex);

    /** Tells every listener that a modulation connection of this parameter changed. */
    void sendModulatorConnectionChangedMessage (int modulatorIndex);
    /** Tells every listener that the parameter's lock (kept by the session data) changed. */
    void sendLockStateChangedMessage();

    /** Message thread. Duplicates and absent listeners are ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    /** Ramp length in steps (samples at the node's rate) for the values set from now on; the ramp
        comes to rest at the current value. The node's preparation. */
    void prepareSmoothing (int rampLengthInSteps);
    /** Audio thread: advances the ramp by numSamples and returns it in the current mapping's
        units, snapped. Lock-free, allocation-free. */
    float getNextSmoothMappedValue (int numSamples);
    /** Audio thread: advances the ramp by numSamples and returns its normalised value. */
    float getNextSmoothNormalisedValue (int numSamples);

    //==============================================================================
    int getParameterIndex() const noexcept { return mParameterIndex; }
    /** The value in the current mapping's units, as last set. Any thread. */
    float getMappedValue() const noexcept { return mMappedValue.load (std::memory_order_relaxed); }
    int getCurrentMappingIndex() const noexcept { return mCurrentMappingIndex.load (std::memory_order_relaxed); }
    const QRVParamInfo& getParamInfo() const noexcept { return mParamInfo; }
    const Mapping& getCurrentMapping() const noexcept;
    /** Set at construction and by every value set; the owning node reads and clears it. */
    bool getAndClearValueChanged() noexcept { return mValueChanged.load (std::memory_order_acquire) && mValueChanged.exchange (false); }

    //==============================================================================
    /** Gates mValueCallback. */
    std::atomic<bool> mValueCallbackEnabled { true };
    /** Called with the new mapped value on every value set, on the setting thread. Assign it
        before the parameter is shared with other threads. */
    std::function<void (float)> mValueCallback;
    /** When set, a change of mapping converts the value between time-related mappings instead of
        keeping the normalised position. Message thread. */
    bool mConvertValueOnMappingChange = false;

private:
    friend class QRVParameterMappingConversion;

    /** The ramp state of the node's side. */
    struct Ramp
    {
        float mStart = 0.0f;
        float mCurrent = 0.0f;
        float mTarget = 0.0f;
        float mStep = 0.0f;
        int mLength = 0;
        int mRemaining = 0;
        int mElapsed = 0;
    };

    /** Turns flags raised off the message thread into listener and host calls. */
    class NotificationDrain : private juce::Timer
    {
    public:
        explicit NotificationDrain (QRVParameter& owner);
        ~NotificationDrain() override;

    private:
        void timerCallback() override;
        QRVParameter& mOwner;
    };

    const juce::NormalisableRange<double>& _getCurrentRange() const noexcept;
    /** Lock-free: whether this is the message thread, once the parameter has seen it. */
    bool _isOnMessageThread() const noexcept;
    /** Stores a position and its mapped value, then tells as every value set does. Any thread. */
    void _storeValue (float value, float mappedValue);
    void _notifyValueChanged();
    void _drainPendingNotifications();
    /** As setMappedValueIgnoringListenerNotifyingHost, with the host told from the message loop. */
    void _setMappedValueDeferringHost (float mappedValue);
    float _advanceRamp (int numSamples) noexcept;

    const int mParameterIndex;
    std::atomic<float> mMappedValue { 0.0f };
    std::atomic<float> mValue { 0.0f };
    std::atomic<int> mCurrentMappingIndex { 0 };
    const QRVParamInfo mParamInfo;
    std::atomic<bool> mValueChanged { true };

    Ramp mSmoothedValue;

    /** The last mapped value the node read, with the position and mapping it came from: a ramp at
        rest gives the same position block after block, and the range conversion is then skipped. */
    struct MappedRead
    {
        uint32_t positionBits = 0;
        int mappingIndex = -1;
        float mapped = 0.0f;
    };

    MappedRead mLastMappedRead;
    /** The newest value for the ramp, published by the setters. */
    std::atomic<float> mRampTarget { 0.0f };
    /** Set by a change of mapping: the next read puts the ramp at rest on mRampTarget. */
    std::atomic<bool> mRampJumpRequested { false };

    /** The message thread as the constructor or the drain timer saw it; null until then, when
        every notice waits for the timer. */
    std::atomic<juce::Thread::ThreadID> mMessageThreadID { nullptr };
    std::atomic<bool> mValueNotificationPending { false };
    std::atomic<bool> mHostNotificationPending { false };
    std::atomic<float> mPendingHostValue { 0.0f };

    QRVSafeListenerList<Listener> mListeners;
    std::unique_ptr<QRVParameterMappingConversion> mMappingConversion;
    std::unique_ptr<NotificationDrain> mNotificationDrain;

    static_assert (std::atomic<float>::is_always_lock_free && std::atomic<int>::is_always_lock_free
                   && std::atomic<juce::Thread::ThreadID>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVParameter)
};
