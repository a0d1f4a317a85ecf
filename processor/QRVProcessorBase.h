#pragma once

#include "processor/QRVProcessorManagers.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QRVFunctionalFadeOut;
class QRVProcessorTestAudio;
class QRVProcessorProfiling;
class QRVProcessorOversampling;
class QRVProcessorChannelHandler;
class QRVRefusedNewerState;
class QRVProcessorNodeBase;

/** The audio side of one plug-in instance, on top of the managers: the graph with its five nodes
    (audio and MIDI input, the product's effect node, audio and MIDI output), the processor-level
    oversampling around it, the bus mapping, the fade bracket that silences state changes, the
    bypass delay line, profiling, the standalone test sample, and the plug-in state the host saves.

    Real-time rules:
    - processBlock allocates, locks (beyond the callback locks the wrapper and the graph hold),
      logs and posts nothing. What it needs of the message thread (preparing again for changed
      settings or a longer latency, a graph rebuild, reporting a new latency to the host, the end
      of a fade-out) it asks for by raising atomic flags, which the message thread polls: a timer
      of the instance, the graph's and the node's own timers, and the fade-out wait itself.
    - Bad input stops at the door: samples that are not finite are silenced and the others held
      below QRVSignalGuard::inputCeiling before the oversampling (without it, by the effect's node,
      which guards what it takes); the output is guarded again after it. While the effect's limiter is on, the output is held to the limiter's ceiling.
    - A change of the processing settings is prepared on the message thread at the end of the
      bracket that made it (fadeIn), while the output is silent; until then the blocks go on with
      the present preparation. In an offline render the block prepares before it renders, and no
      fade is run for it. The realtime block path never prepares or resizes.
    - The block runs with a new latency of the graph at once; the host hears of it from the
      message thread, or, for JUCE's LV2 wrapper (which reads it on the audio thread), from the
      block itself.
    - A restore holds before the host's next call: one that arrives off the message thread runs
      on the host's thread while that holds the message thread still (the message manager's
      lock), so the next block, realtime or offline, renders the restored state. An offline
      render runs no fade for it. A save that arrives off the message thread is written on the
      message thread while the host's thread waits (boundedly). Trees are never written on two
      threads at once: a save the message thread does not take up in time gets the last state
      written or restored.
    - Destruction first holds the message thread (QRVProcessorTeardownHold, without limit), which
      waits for a restore or save under way there; queued saves are dropped
      (stopMessageThreadWork), and every timer, update and listener of the instance goes while
      no message runs.

    Threads: construction, destruction and the fade bracket on the message thread (the bracket
    waits only there); prepareToPlay on the thread the host chooses, never during a block;
    processBlock and processBlockBypassed on the audio thread under the callback lock: they set
    flags, and allocate nothing, lock nothing else, post nothing. */
class QRVProcessorBase : public QRVProcessorManagers
{
public:
    /** Makes the product's effect node for the instance whose locator it is given. */
    using EffectNodeFactory = std::function<std::unique_ptr<QRVProcessorNodeBase> (QRVProcessorInterface*)>;

    /** Builds the graph around the node that `makeEffectNode` makes: the framework wires and runs
        a node, the product says which. */
    explicit QRVProcessorBase (const EffectNodeFactory& makeEffectNode);
    ~QRVProcessorBase() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Keeps every allocation: the graph and the buffers stay until destruction. */
    void releaseResources() override {}
    /** Audio thread, under the callback lock: requests to the message thread are flags.
        Allocates nothing, locks nothing else, posts nothing. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    /** Audio thread, under the callback lock; allocates, locks and posts nothing. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void setNonRealtime (bool isNonRealtime) noexcept override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    void fadeIn() override;
    void waitForFadeout() override;
    float getCurrentCPUUsage() override;
    void setCPUProfilingActive (bool shouldBeActive) override;
    float getLastBPM() override;
    bool didTimelineJustSkip() override;
    void performGlobalSessionStartActions() override;
    void setIsLimiterOn (bool isOn) override;
    void setShouldOutputMidiFromGraph (bool shouldOutput) override;
    /** Message thread, or a thread that holds it still: the host hears of it at the message
        thread's next turn (a posted update), once for every report made by then, never while a
        host's state is restored. */
    void reportUserStateChange() override;

    //==============================================================================
    /** The block size of the graph for an "InternalBlockSize" index at an oversampled rate: the
        table entry (8 .. 256; 256 outside 0..5) scaled up above 44.1 kHz, at most the
        oversampled block. */
    static int getGraphBlockSize (int blockSizeIndex, double oversampledRate, int oversampledBlockSize) noexcept;

    /** The longest a fade-out wait lasts on the message thread. */
    static constexpr int fadeOutWaitMilliseconds = 200;
    /** Beyond three block lengths, how long blocks may pause and still count as running. */
    static constexpr double blockGapMilliseconds = 20.0;
    /** The largest "OversamplingFactor" (stages of two-times oversampling) the processor runs. */
    static constexpr int maximumOversamplingStages = 2;

    /** Starts the analytics' tick and queues the health check and the update check. The final
        class calls it at the end of its construction: the message thread and the pool threads
        that run them call into the instance, which must be whole by then. */
    void startBackgroundWork();

    /** Ends the instance's message-thread work: a restore or save under way on the message
        thread is waited for (at once when called there), queued ones are dropped. The final
        class calls it in its destructor, under the teardown hold, before any part of the
        instance goes. Any thread. */
    void stopMessageThreadWork();

    /** Read-only views for tests and the editor. */
    const QRVFunctionalFadeOut& getFadeOutStage() const noexcept        { return *mFadeOut; }
    const QRVProcessorOversampling& getOversampling() const noexcept    { return *mOversampling; }
    int getBypassDelaySamples() const noexcept                          { return mBypassDelay; }
    bool isPreparedForCurrentSettings() const;

private:
    class MessageThreadWork;

    struct PreparedSettings
    {
        double sampleRate = 0.0;
        int maximumBlockSize = 0;
        int oversamplingStages = 0;
        int blockSizeIndex = 0;
    };

    void _buildGraph (const EffectNodeFactory& makeEffectNode);
    /** Everything prepareToPlay does but tell the host the latency, with the block path held off.
        Under the preparation lock. */
    void _prepare (double sampleRate, int maximumBlockSize);
    void _prepareStages (double sampleRate, int maximumBlockSize);
    /** Computes the latency the block runs with from the graph's and the oversampling's. Block
        path (audio thread, or the preparing thread while blocks are held off). */
    void _takeOnGraphLatency() noexcept;
    /** Block path; when the line cannot hold the latency, asks for a preparation by a flag. */
    void _resetBypassDelayLine() noexcept;
    int _readOversamplingStages() const;
    int _readBlockSizeIndex() const;

    /** One host block of at most the prepared size, starting `offsetInBlock` samples into the
        block the host handed over (a longer block is run in pieces). Audio thread; allocates
        nothing. */
    void _processPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int offsetInBlock);
    /** Silences samples of the work channels that are not finite and limits the others to the
        input ceiling, before the oversampling (QRVSignalGuard). Audio thread. */
    void _guardInput (juce::AudioBuffer<float>& work, int numSamples) noexcept;
    /** The same for the output after the down-sampling, at the given ceiling (the internal
        one, or the output clamp's while the limiter is on); resets the oversampling when
        anything was not finite. Audio thread. */
    void _guardOutput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float ceiling) noexcept;
    /** Steps of the block that do not touch audio. */
    bool _applySettingsChanges();
    void _applyGraphChanges();
    void _followTempoScale();
    /** Flags and resets for a jump of the playing timeline. The host's position is that of its
        block's start: a piece `offsetInBlock` samples into it is that much further on. */
    void _followTimeline (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples, int offsetInBlock);
    void _followTransport (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position);
    void _reportGeneratedAudio (const juce::AudioBuffer<float>& buffer, int numSamples);
    void _runFadeStage (juce::AudioBuffer<float>& buffer, int numSamples);
    void _delayBypassed (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;
    /** Calls the action on every prepared node processor, allocating nothing. Audio thread. */
    template <typename Action>
    void _forEachPreparedNode (Action&& action);

    /** Whether the host is running blocks (plain or bypassed) now: one began within a few block
        lengths, on another thread than the caller's. A fade-out waits only then. Any thread. */
    bool _areBlocksRunning() const noexcept;
    /** A steady clock in milliseconds; lock-free, allocation-free (audio thread too). */
    static juce::int64 _nowMilliseconds() noexcept;

    /** Whether the processing settings changed since the last preparation, or the bypass line is
        shorter than the latency. Under the preparation lock. */
    bool _needsPreparation() const;
    /** Prepares for changed settings when they need it. Message thread, outside the callback lock;
        does nothing elsewhere. */
    void _prepareForChangedSettings();
    /** Whether the block, rather than the message thread, hands the host a new latency: for a
        wrapper that reads it on the audio thread (JUCE's LV2 wrapper). */
    bool _blockReportsLatency() const noexcept;
    /** The block's side of that: sets the latency it runs with. JUCE's setter only calls the
        wrapper's listener, which for LV2 only notes a state change. Audio thread. */
    void _reportLatencyFromBlock() noexcept;

    /** The message thread's side of the block's requests. */
    void _prepareAgainForSettings();
    /** Tells the host the latency the block runs with, unless the block does (LV2). Never under
        the preparation lock, which a host that prepares again from within the call would take
        again. The thread that prepared, or the message thread for the block's request. */
    void _reportLatencyToHost();
    /** Validates a chunk and restores it, or logs why it is ignored. Message thread, or a thread
        that holds it still. */
    void _applyStateChunk (const void* data, int sizeInBytes);
    /** Tells the host that its project holds a changed state of the instance (JUCE's wrappers:
        VST3 setDirty, LV2 state:StateChanged). Message thread. */
    void _reportUserStateChangeToHost();

    /** The state chunk of the instance as it is now, or a refused chunk of a newer version while
        the instance is as it was at the refusal. Message thread. */
    void _writeState (juce::MemoryBlock& destData);
    /** The instance's document as it is now. `instanceState`, where given, receives its text
        with, of the session data, only the user's choices (its locks and tempo scale): the rest
        changes with no edit (only a refused newer state compares it). Message thread, or a
        thread that holds it still. */
    std::unique_ptr<juce::XmlElement> _makeStateDocument (juce::String* instanceState);
    /** Restores a validated chunk; false when it is of a newer major version and refused.
        Message thread, or a thread that holds it still. */
    bool _restoreState (const juce::XmlElement& root);

    //==============================================================================
    /** Raised by the block in which a fade-out completes; the fade-out wait polls it. */
    std::atomic<bool> mFadeOutDone { false };
    std::unique_ptr<QRVProcessorTestAudio> mTestAudio;
    std::unique_ptr<QRVProcessorProfiling> mProfiling;
    std::unique_ptr<QRVFunctionalFadeOut> mFadeOut;
    std::unique_ptr<QRVProcessorOversampling> mOversampling;
    std::unique_ptr<QRVProcessorChannelHandler> mChannelHandler;
    std::atomic<bool> mLimiterOn { false };
    std::atomic<bool> mOutputMidiFromGraph { false };
    std::atomic<bool> mProcessBlockRan { false };
    /** When the last block (plain or bypassed) began, by _nowMilliseconds. */
    std::atomic<juce::int64> mLastBlockMilliseconds { 0 };
    /** The thread that ran the last block. */
    std::atomic<juce::Thread::ThreadID> mLastBlockThread { nullptr };
    /** How long after the last block the blocks count as stopped; set by each preparation. */
    std::atomic<juce::int64> mBlockIdleLimitMilliseconds { (juce::int64) blockGapMilliseconds };
    std::atomic<float> mLastBPM { 120.0f };
    juce::int64 mExpectedTimelinePosition = 0;
    std::atomic<bool> mTimelineJustSkipped { false };
    juce::AudioBuffer<float> mBypassDelayBuffer;
    int mBypassDelay = 0;
    int mBypassDelayLength = 0;
    int mBypassWriteIndex = 0;
    bool mBypassDelayNeedsClearing = false;

    // The block path's own bookkeeping (audio thread, or the preparing thread while blocks are
    // held off).
    int mLastTransportState = 0;
    /** The latency the block runs with (bypass delay, fade-in delay); read by the message thread
        to report it. */
    std::atomic<int> mBlockLatency { 0 };
    juce::MidiBuffer mMidiPiece, mMidiOut;
    PreparedSettings mPrepared;
    std::atomic<bool> mHasPrepared { false };

    /** Raised while a preparation runs: blocks render silence and touch nothing else. */
    std::atomic<bool> mPreparing { false };
    /** Serialises preparations (host, message thread, offline block). Never the realtime block.
        Nothing reaches the host while it is held. */
    std::mutex mPrepareLock;
    /** Held by the one caller of _reportLatencyToHost that is telling the host. */
    std::atomic<bool> mReportingLatency { false };

    /** The last state this instance wrote or was given: what a host thread gets when the
        message thread does not take up its save in time. */
    std::mutex mLastKnownStateLock;
    juce::MemoryBlock mLastKnownState;

    /** Raised while a host's state is applied: what it changes is the host's own doing, not the
        user's. Message thread, or the thread that holds it still for the restore. */
    bool mApplyingHostState = false;

    /** A refused chunk of a newer version that saves hand back while nothing has changed. */
    std::unique_ptr<QRVRefusedNewerState> mRefusedNewerState;

    std::unique_ptr<MessageThreadWork> mMessageThreadWork;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVProcessorBase)
};
