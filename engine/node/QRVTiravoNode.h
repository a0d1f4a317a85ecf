#pragma once

#include "definitions/QRVParameters.h"

#include "engine/dsp/dynamics/QRVDryWet.h"
#include "engine/dsp/dynamics/QRVGain.h"
#include "engine/dsp/dynamics/QRVSoftClipLimiter.h"
#include "engine/dsp/filters/QRVOversampler.h"
#include "engine/dsp/filters/QRVTiravo.h"
#include "engine/dsp/filters/QRVTiravo_DSPPath.h"
#include "engine/face/QRVTiravoNodeInterface.h"
#include "engine/node/QRVNodeFrequencyAnalyzer.h"
#include "engine/node/QRVProcessorNodeBase.h"
#include "engine/node/QRVProcessorNodePlaybackResetHelper.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

/** The effect's node: input gain, a dry copy, the morphing filter bank run oversampled, output
    gain, limiter and dry/wet, with both spectrum analysers fed and the levels metered.

    Real-time rules:
    - preparation (which sizes every buffer) runs on the message thread only. A block that finds
      the node unprepared renders silence and raises a flag that a timer of the node polls on the
      message thread, which then prepares the node;
    - a new path list is built off the audio thread and swapped in under the callback lock
      (setDSPPaths), so the block never copies or frees paths;
    - the analysers live as long as the node; preparation only resizes them under the lock;
    - blocks run in pieces of at most the prepared size and at most pieceFrames frames.

    Threads: construction, preparation, the state operations and setDSPPaths on the message
    thread; processBlock on the audio thread, holding the node's callback lock for the whole
    block: it allocates nothing, locks nothing else, posts nothing.

    The views reach it through its faces only (QRVNodeInterface, QRVTiravoNodeInterface), which
    take the callback lock for them where they must. */
class QRVTiravoNode : public QRVProcessorNodeBase,
                      public QRVTiravoNodeInterface
{
public:
    /** The mapped parameter values are indexed by host parameter (QRVParameters::ParameterIndex). */
    static constexpr int numMappedParameters = QRVParameters::NUM_PARAMETERS;

    /** The oversampler aims at this rate. */
    static constexpr int oversamplingTargetRate = 88200;

    /** The most host frames a block runs through the chain at once: the passes of a piece (gains,
        oversampler, bank, limiter, mix) keep their buffers in the first-level cache however large
        the block, and the graph's chunk at 44.1 and 48 kHz (256 and 278 frames) runs whole, with
        the fixed costs of one piece. A multiple of the limiter's 64-sample measuring chunk. */
    static constexpr int pieceFrames = 320;

    /** The length of the pieces a block of blockLength frames runs in (the last may be shorter):
        the fewest pieces of at most pieceFrames and the prepared size, as even as whole grains
        allow. Any thread; allocates nothing. */
    static int pieceLength (int blockLength, int preparedBlockSize) noexcept;

    /** The five user properties of the node's state tree, held atomically for the audio thread.
        Each value follows its property (the default when the tree lacks it); the cache never
        writes to the tree. */
    class LivePropertyCache : private juce::ValueTree::Listener
    {
    public:
        LivePropertyCache() = default;
        ~LivePropertyCache() override;

        /** Follows the given tree from now on and reads its values. Message thread. */
        void bind (juce::ValueTree tree);

        bool isParallelMode() const noexcept          { return mParallelMode.load (std::memory_order_relaxed); }
        bool isSoloFilterDifference() const noexcept  { return mSoloFilterDifference.load (std::memory_order_relaxed); }
        bool isAdaptiveQMode() const noexcept         { return mAdaptiveQMode.load (std::memory_order_relaxed); }
        bool isInputSendMode() const noexcept         { return mInputSendMode.load (std::memory_order_relaxed); }
        int getLimitingOption() const noexcept        { return mLimitingOption.load (std::memory_order_relaxed); }

        static constexpr bool parallelModeDefault = false;
        static constexpr bool soloFilterDifferenceDefault = false;
        static constexpr bool adaptiveQModeDefault = true;
        static constexpr bool inputSendModeDefault = false;
        static constexpr int limitingOptionDefault = 0;

        /** Called on the message thread when the limiting option read from the tree changes. */
        std::function<void (int option)> mOnLimitingOptionChanged;

    private:
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
        void _readAll();

        juce::ValueTree mTree;
        std::atomic<bool> mParallelMode { parallelModeDefault };
        std::atomic<bool> mSoloFilterDifference { soloFilterDifferenceDefault };
        std::atomic<bool> mAdaptiveQMode { adaptiveQModeDefault };
        std::atomic<bool> mInputSendMode { inputSendModeDefault };
        std::atomic<int> mLimitingOption { limitingOptionDefault };
    };

    explicit QRVTiravoNode (QRVProcessorInterface* processorInterface);
    ~QRVTiravoNode() override;

    //==============================================================================
    /** Message thread only (it allocates); takes the callback lock, so a running block finishes
        first. Invalid rates or block sizes are logged and leave the node unprepared. */
    void prepareToPlay (double sampleRate, int blockSize) override;
    void releaseResources() override;
    /** Audio thread, under the callback lock. Unprepared: silence, and a flag for the message
        thread. Allocates nothing, locks nothing else, posts nothing. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using QRVProcessorNodeBase::processBlock;

    //==============================================================================
    /** The equaliser's hand-over: prepares the filters of the new list here, then swaps list,
        Y scale and selected path under the callback lock; the old list is released after it.
        Message thread. */
    void setDSPPaths (std::vector<QRVTiravo_DSPPath> paths, QRVTiravo::DBYScale yScale, int selectedPathIndex);

    const std::vector<QRVTiravo_DSPPath>& getDSPPaths() const noexcept { return mDSPPaths; }
    QRVTiravo::DBYScale getYScale() const noexcept { return mYScale; }
    int getSelectedPathIndex() const noexcept      { return mSelectedPathIndex; }

    //==============================================================================
    // The views' face (QRVTiravoNode_Face.cpp). Message thread.

    QRVNodeInterface& getNodeInterface() noexcept override { return *this; }
    bool isNodePrepared() const noexcept override { return isPrepared(); }
    PathState readPaths() const override;
    QRVTiravo::DBYScale readYScale() const noexcept override { return mYScale; }
    void handOverPaths (std::vector<QRVTiravo_DSPPath> paths, QRVTiravo::DBYScale yScale, int soloIndex) override;
    juce::uint32 getRestoreCount() const noexcept override { return mRestoreCount.load(); }
    SnapshotResult takeResponseSnapshot (ResponseSnapshot& snapshot, size_t expectedCount) override;
    void requestResponseRefresh() noexcept override { mFilterBank.requestDisplayRefresh(); }
    float getMorphValue() const noexcept override;
    bool isParallelMode() const noexcept override { return mLiveProperties.isParallelMode(); }
    bool isSoloFilterDifference() const noexcept override { return mLiveProperties.isSoloFilterDifference(); }
    QRVFrequencyAnalyzer& getInputAnalyser() const noexcept override { return mAnalyzers->getInputAnalyzer(); }
    QRVFrequencyAnalyzer& getOutputAnalyser() const noexcept override { return mAnalyzers->getOutputAnalyzer(); }

    //==============================================================================
    /** Copies only what the node owns from a stored tree (QRVTiravo_StateTree::keepKnownContent);
        the rest is dropped with a log line. */
    void copyValueTree (juce::ValueTree source, bool ignoreLocks) override;
    void prepareStateInformation() override;
    void stateInformationUpdated (bool fromHostState) override;
    void playbackStartSync() override;
    void playbackEnded() override;
    void flushAndResync (bool timelineJustSkipped) override;
    void initMappedParameters() override;
    void processMappedParameters (const juce::AudioBuffer<float>& buffer) override;
    void initVoicedParameters (int voice) override;
    void processVoicedParameters (int voice) override;
    void initUserDefinedProperties() override;
    void assertUserPropertiesNotUsingDefault() override {}

    //==============================================================================
    float getMappedValue (int index) const noexcept { return mMappedValues[(size_t) index]; }
    int getDryDelaySamples() const noexcept         { return mDryDelay; }
    int getPreparedBlockSize() const noexcept       { return mPreparedBlockSize; }

    QRVTiravo& getFilterBank() noexcept                          { return mFilterBank; }
    const QRVOversampler& getOversampler() const noexcept        { return mOversampler; }
    QRVNodeFrequencyAnalyzer& getAnalyzers() const noexcept      { return *mAnalyzers; }
    QRVProcessorNodePlaybackResetHelper& getResetHelper() const noexcept { return *mResetHelper; }
    const LivePropertyCache& getLivePropertyCache() const noexcept { return mLiveProperties; }

private:
    /** Gives every parameter with several mappings the mapping its selector property names. */
    void _restoreParameterMappings();

    /** Prepares on the message thread a node whose block found it unprepared. The audio thread
        cannot post a message (on Linux that locks the message queue and writes to a socket), so
        the block raises a flag that this timer polls, often enough that the node is prepared
        within a few blocks. */
    class PrepareRequest : private juce::Timer
    {
    public:
        static constexpr int pollHz = 50;

        explicit PrepareRequest (QRVTiravoNode& owner) : mOwner (owner) { startTimerHz (pollHz); }
        ~PrepareRequest() override { cancel(); }

        /** Audio thread: raises the flag; allocates nothing, locks nothing, posts nothing. */
        void raise() noexcept { mRequested.store (true); }
        /** Lowers the flag and stops polling, before the node's parts go. */
        void cancel() noexcept
        {
            stopTimer();
            mRequested.store (false);
        }

    private:
        void timerCallback() override;

        QRVTiravoNode& mOwner;
        std::atomic<bool> mRequested { false };
        static_assert (std::atomic<bool>::is_always_lock_free);
    };

    void _processPiece (float* left, float* right, int numSamples, float inputPeaks[2], float outputPeaks[2]) noexcept;
    void _runFilterBank (float* left, float* right, int numSamples) noexcept;
    /** Silences what the filter bank gave back that is not finite, limits the rest to the
        internal ceiling, and resets the oversampler when anything was not finite. Returns whether
        it guarded (the bank has paths), with the peaks of what it left. */
    bool _guardFilterBankOutput (float* left, float* right, int numSamples, float peaks[2]) noexcept;
    void _delayDry (int numSamples) noexcept;
    /** Writes the newest samples of a block into the dry delay line and moves its write
        position on: all the line needs while the mix does not read the dry signal. */
    void _recordDryLine (const float* left, const float* right, int numSamples) noexcept;
    void _writeDryLine (int channel, const float* samples, int numSamples) noexcept;
    void _setFilterTargets (bool immediate) noexcept;
    void _resetOversampler() noexcept;
    void _writeToLog (int level, const juce::String& text) const;

    // The equaliser, replaced by setDSPPaths and by stateInformationUpdated.
    int mSelectedPathIndex = -1;
    std::vector<QRVTiravo_DSPPath> mDSPPaths;
    QRVTiravo::DBYScale mYScale = QRVTiravo::Scale18dB;
    /** Counts the host states restored (stateInformationUpdated), which a host thread may do while
        it holds the message thread; the views read it on the message thread. */
    std::atomic<juce::uint32> mRestoreCount { 0 };
    /** The views handed over a changed list while a filter was held: the host hears of it when
        the filter is let go, once for the whole gesture. A load or restore forgets it. Message
        thread. */
    bool mHeldEditUnreported = false;

    QRVTiravo mFilterBank;
    QRVGain mInputGain, mOutputGain;
    QRVDryWet mDryWet;
    std::unique_ptr<QRVNodeFrequencyAnalyzer> mAnalyzers;
    QRVSoftClipLimiter mLimiter;
    std::unique_ptr<QRVProcessorNodePlaybackResetHelper> mResetHelper;
    QRVOversampler mOversampler;

    // The dry copy of the current piece, delayed by the oversampler's latency before the mix.
    juce::AudioBuffer<float> mDryPiece;
    juce::AudioBuffer<float> mDryDelayLine;
    juce::AudioBuffer<float> mDryDelayScratch;   ///< the line's samples a piece reads first
    int mDryDelay = 0;
    int mDryWritePosition = 0;
    int mPreparedBlockSize = 0;
    /** The filter bank's output at the oversampled rate, for the current piece: the bank runs
        from the oversampler's channels into it and the oversampler decimates from it. */
    juce::AudioBuffer<float> mBankOutput;
    /** Pieces but the last are whole multiples of it: the oversampler's widest kernel run. */
    static constexpr int pieceGrain = 32;
    int mParameterRampLength = 0;

    static std::array<float, numMappedParameters> _defaultMappedValues() noexcept
    {
        std::array<float, numMappedParameters> values {};
        std::copy (std::begin (QRVParameters::DEFAULT_MAPPED_VALUES), std::end (QRVParameters::DEFAULT_MAPPED_VALUES), values.begin());
        return values;
    }

    std::array<float, numMappedParameters> mMappedValues = _defaultMappedValues();
    /** The level map's values of the input and output meters, left and right. */
    std::array<std::atomic<float>*, 4> mLevelSlots {};
    LivePropertyCache mLiveProperties;

    // The machine-wide reset settings, read when the node is prepared: the audio thread does not
    // call into the settings.
    std::atomic<bool> mStartReset { false };
    std::atomic<bool> mStopReset { true };
    bool mTempoScaleChangedThisBlock = false;

    PrepareRequest mPrepareRequest { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravoNode)
};
