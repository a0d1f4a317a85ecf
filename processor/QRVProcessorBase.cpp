#include "processor/QRVProcessorBase.h"

#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVXmlHelpers.h"
#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/presets/QRVCurrentPresetInfo.h"
#include "core/presets/QRVPresetActions.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/settings/QRVProcessorSettings.h"
#include "core/settings/QRVSessionInfo.h"
#include "core/threads/QRVThreadPoolManagerInterface.h"
#include "core/threads/QRVWorkGate.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVSessionMetaStrings.h"
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"
#include "engine/dsp/dynamics/QRVSignalGuard.h"
#include "engine/dsp/dynamics/QRVSoftClipLimiter.h"
#include "engine/graph/QRVAudioGraphManager.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVProcessorNodeBase.h"
#include "processor/QRVPluginStateChunk.h"
#include "processor/QRVProcessorChannelHandler.h"
#include "processor/QRVProcessorOversampling.h"
#include "processor/QRVProcessorProfiling.h"
#include "processor/QRVProcessorTestAudio.h"
#include "processor/QRVRefusedNewerState.h"
#include "services/updates/QRVCheckForUpdateJob.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
    using IOProcessor = VarnelAudio::AudioProcessorGraph::AudioGraphIOProcessor;


    /** How long a state save or restore asked for off the message thread waits for the message
        thread. */
    constexpr int stateHandOverWaitMilliseconds = 2000;

    /** How often a fade-out wait looks for the block's completion flag. */
    constexpr int fadeOutPollMilliseconds = 1;

    constexpr int internalBlockSizes[] { 8, 16, 32, 64, 128, 256 };
    /** The output clamp holds the output to the effect limiter's ceiling: the down-sampling
        filters after it would otherwise overshoot it by up to 2 dB. */
    constexpr float outputClampLevel = QRVSoftClipLimiter::outputTrim;

    /** Whether the caller may do the message thread's work: it is the message thread, or holds it
        still (a restore from a host thread holds the message manager's lock). */
    bool isMessageThread()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        return messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager();
    }
}

//==============================================================================
/** What the block and other threads ask of the message thread: preparing again for changed
    processing settings, reporting a latency the block took on, and writing the state for a thread
    that asked for it. It also mirrors the processing settings tree into atomics, so that the block
    can tell a change without reading the tree.

    Other threads post their requests. The block only raises flags, which a timer polls: posting a
    message locks the message queue and writes to a socket, and may allocate. */
class QRVProcessorBase::MessageThreadWork : public juce::AsyncUpdater,
                                            private juce::Timer,
                                            private juce::ValueTree::Listener
{
public:
    struct SaveRequest
    {
        juce::MemoryBlock state;
        /** Set, before done is signalled, once the message thread wrote the state. */
        std::atomic<bool> written { false };
        juce::WaitableEvent done { true };
    };

    /** Often enough that a request of the block is met within a few blocks of most hosts. */
    static constexpr int blockRequestPollHz = 50;

    MessageThreadWork (QRVProcessorBase& owner, juce::ValueTree settingsTree)
        : mOwner (owner), mSettingsTree (settingsTree)
    {
        _mirrorSettings();
        mSettingsTree.addListener (this);
        startTimerHz (blockRequestPollHz);
    }

    ~MessageThreadWork() override
    {
        close();
    }

    /** No request is served from now on; returns once the one under way (on the message thread)
        has ended, and wakes the threads that wait for a save. Any thread; the object itself is best
        deleted on the message thread, where its timer runs. */
    void close()
    {
        mGate.close();
        stopTimer();
        cancelPendingUpdate();
        mSettingsTree.removeListener (this);

        const std::lock_guard<std::mutex> lock (mSaveLock);
        for (auto& request : mSaveRequests)
            request->done.signal();
        mSaveRequests.clear();
    }

    /** Audio thread: raises a flag that the timer polls; allocates nothing, locks nothing, posts
        nothing. */
    void requestPrepareFromBlock() noexcept
    {
        mPrepareRequested.store (true);
    }

    /** Audio thread: the block took on a new graph latency, which the message thread reports to
        the host; allocates nothing, locks nothing, posts nothing. */
    void requestLatencyReportFromBlock() noexcept
    {
        mLatencyReportRequested.store (true);
    }

    /** Any thread but the audio thread. Requests from several threads at once are each served:
        none replaces another, whose thread would then wait for it forever. */
    std::shared_ptr<SaveRequest> requestSave()
    {
        auto request = std::make_shared<SaveRequest>();
        {
            const std::lock_guard<std::mutex> lock (mSaveLock);
            mSaveRequests.push_back (request);
        }
        triggerAsyncUpdate();
        return request;
    }

    /** Withdraws a save request that the message thread has not taken yet; false when it has
        (it is being written, or was). */
    bool withdrawSave (const std::shared_ptr<SaveRequest>& request)
    {
        const std::lock_guard<std::mutex> lock (mSaveLock);
        const auto queued = std::find (mSaveRequests.begin(), mSaveRequests.end(), request);
        if (queued == mSaveRequests.end())
            return false;

        mSaveRequests.erase (queued);
        return true;
    }

    /** Message thread: the user changed the instance's state; the host hears of it once, at the
        next turn of the message thread, however many changes come before. */
    void requestUserStateReport()
    {
        mUserStateReportRequested.store (true);
        triggerAsyncUpdate();
    }

    /** A host's restore replaced whatever the user changed before: nothing is left to report. */
    void dropUserStateReport() noexcept
    {
        mUserStateReportRequested.store (false);
    }

    int getOversamplingStages() const noexcept { return mOversamplingStages.load(); }
    int getBlockSizeIndex() const noexcept     { return mBlockSizeIndex.load(); }

private:
    void handleAsyncUpdate() override { mGate.run ([this] { _serveRequests(); }); }
    void timerCallback() override     { mGate.run ([this] { _serveRequests(); }); }

    /** Whichever comes first, the posted update or the timer, serves every request raised so
        far, in the same order. */
    void _serveRequests()
    {
        if (mLatencyReportRequested.exchange (false))
            mOwner._reportLatencyToHost();

        if (mPrepareRequested.exchange (false))
            mOwner._prepareAgainForSettings();

        if (mUserStateReportRequested.exchange (false))
            mOwner._reportUserStateChangeToHost();

        // Every save asked for so far gets the one state written now.
        std::vector<std::shared_ptr<SaveRequest>> saves;
        {
            const std::lock_guard<std::mutex> lock (mSaveLock);
            saves.swap (mSaveRequests);
        }
        if (! saves.empty())
        {
            juce::MemoryBlock state;
            mOwner._writeState (state);
            for (auto& save : saves)
            {
                save->state = state;
                save->written.store (true);
                save->done.signal();
            }
        }
    }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override
    {
        if (tree != mSettingsTree)
            return;

        _mirrorSettings();

        // Prepared processing follows the new settings at once rather than at the next block.
        if (mOwner.mHasPrepared.load())
        {
            mPrepareRequested.store (true);
            triggerAsyncUpdate();
        }
    }

    void _mirrorSettings()
    {
        mOversamplingStages.store (juce::jlimit (0, maximumOversamplingStages,
                                                 (int) mSettingsTree.getProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY,
                                                                                  QRVProcessorSettings::defaultOversamplingFactor)));
        mBlockSizeIndex.store ((int) mSettingsTree.getProperty (QRVProcessorSettings::INTERNAL_BLOCK_SIZE,
                                                                QRVProcessorSettings::defaultInternalBlockSizeIndex));
    }

    QRVProcessorBase& mOwner;
    juce::ValueTree mSettingsTree;
    std::atomic<int> mOversamplingStages { 0 };
    std::atomic<int> mBlockSizeIndex { QRVProcessorSettings::defaultInternalBlockSizeIndex };
    std::atomic<bool> mPrepareRequested { false };
    std::atomic<bool> mLatencyReportRequested { false };
    std::atomic<bool> mUserStateReportRequested { false };
    std::mutex mSaveLock;
    std::vector<std::shared_ptr<SaveRequest>> mSaveRequests;
    /** Closed before the owner goes: a restore under way ends first, and none starts after. */
    QRVWorkGate mGate;

    static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
};

//==============================================================================
QRVProcessorBase::QRVProcessorBase (const EffectNodeFactory& makeEffectNode)
{
    mFadeOut = std::make_unique<QRVFunctionalFadeOut>();
    mTestAudio = std::make_unique<QRVProcessorTestAudio> (this);
    mOversampling = std::make_unique<QRVProcessorOversampling> (this);
    mProfiling = std::make_unique<QRVProcessorProfiling>();
    mChannelHandler = std::make_unique<QRVProcessorChannelHandler> (this);
    mRefusedNewerState = std::make_unique<QRVRefusedNewerState>();
    mMessageThreadWork = std::make_unique<MessageThreadWork> (*this, getProcessorSettings()->mSettingsTree);

    _buildGraph (makeEffectNode);
}

void QRVProcessorBase::startBackgroundWork()
{
    startAnalyticsTick();
    queueHealthCheck();
    performGlobalSessionStartActions();
}

QRVProcessorBase::~QRVProcessorBase()
{
    holdMessageThreadUntilDestroyed();
    stopMessageThreadWork();
    stopBackgroundWork();

    if (auto* graph = getAudioGraphManager())
        graph->releaseResources();

    mBypassDelayBuffer.setSize (0, 0);

    mChannelHandler.reset();
    mOversampling.reset();
    mFadeOut.reset();
    mProfiling.reset();
    mTestAudio.reset();
}

void QRVProcessorBase::stopMessageThreadWork()
{
    if (mMessageThreadWork == nullptr)
        return;

    // A save under way on the message thread ends before anything of the instance goes (under
    // the teardown hold it has ended already); one still queued is dropped, and a host thread
    // waiting for it goes on.
    mMessageThreadWork->close();

    // Its timer is stopped and its update cancelled: nothing of it runs any more. Off the message
    // thread this is safe only under the teardown hold, which the destructors take first: a timer
    // callback could otherwise be on its way into the freed object.
    mMessageThreadWork.reset();
}

void QRVProcessorBase::_buildGraph (const EffectNodeFactory& makeEffectNode)
{
    auto& graph = *getAudioGraphManager();
    graph.setPlayConfigDetails (getTotalNumInputChannels(), getTotalNumOutputChannels(), 44100.0, 512);
    graph.clear();

    using namespace QRVNodeDefines;
    using NodeID = VarnelAudio::AudioProcessorGraph::NodeID;

    graph.addNode (std::make_unique<IOProcessor> (IOProcessor::audioInputNode), (NodeID) AUDIO_INPUT_NODE_ID);
    graph.addNode (std::make_unique<IOProcessor> (IOProcessor::midiInputNode), (NodeID) MIDI_INPUT_NODE_ID);
    graph.addNode (makeEffectNode (this), (NodeID) EFFECT_NODE_ID);
    graph.addNode (std::make_unique<IOProcessor> (IOProcessor::audioOutputNode), (NodeID) AUDIO_OUTPUT_NODE_ID);
    graph.addNode (std::make_unique<IOProcessor> (IOProcessor::midiOutputNode), (NodeID) MIDI_OUTPUT_NODE_ID);

    if (auto* node = graph.getNodeProcessor (EFFECT_NODE_ID))
    {
        std::map<juce::String, QRVNodeHandler_Parameters::QRVModIdentifierCache> cache;
        for (int index = 0; index < QRVParameters::NUM_PARAMETERS; ++index)
            node->getParameterHandler().setParameterPointer (index, getParameterManagerInterface()->getParameterForID (index), cache);
    }

    graph.setRebuildGraphOnChange (false);
    for (const auto& wire : DEFAULT_STEREO_WIRING)
        graph.createAndAddConnection (wire.sourceNode, wire.sourceChannel, wire.destinationNode, wire.destinationChannel, wire.stereo);
    graph.setRebuildGraphOnChange (true);

    // The node's tree carries its bypass state from the start, as it does after any restore, so
    // that a fresh instance and a restored one save the same state.
    graph.setNodeBypassed (EFFECT_NODE_ID, false);
}

//==============================================================================
int QRVProcessorBase::getGraphBlockSize (int blockSizeIndex, double oversampledRate, int oversampledBlockSize) noexcept
{
    const int tableSize = juce::isPositiveAndBelow (blockSizeIndex, (int) std::size (internalBlockSizes))
                              ? internalBlockSizes[blockSizeIndex]
                              : internalBlockSizes[std::size (internalBlockSizes) - 1];
    const auto scaled = (int) (juce::jmax (44100.0, oversampledRate) / 44100.0 * tableSize);
    return juce::jmin (scaled, oversampledBlockSize);
}

void QRVProcessorBase::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0 || maximumBlockSize <= 0)
    {
        getLogStream() << QRVLog::error << "Refused to prepare for " << juce::String (sampleRate)
                       << " Hz and blocks of " << maximumBlockSize << " samples";
        return;
    }

    {
        const std::lock_guard<std::mutex> lock (mPrepareLock);
        _prepare (sampleRate, maximumBlockSize);
    }
    _reportLatencyToHost();
}

void QRVProcessorBase::_prepare (double sampleRate, int maximumBlockSize)
{
    mPreparing.store (true);
    {
        // A block under way finishes first; later ones see the flag and render silence.
        const juce::ScopedLock blockFinished (getCallbackLock());
    }

    _prepareStages (sampleRate, maximumBlockSize);
    mPreparing.store (false);
}

void QRVProcessorBase::_prepareStages (double sampleRate, int maximumBlockSize)
{
    auto* settings = getProcessorSettings();
    settings->mOversamplingChanged.store (false);
    settings->mBlockSizeChanged.store (false);

    const int stages = mMessageThreadWork->getOversamplingStages();
    const int blockSizeIndex = mMessageThreadWork->getBlockSizeIndex();

    mOversampling->prepare (sampleRate, maximumBlockSize, stages);
    mFadeOut->prepareToPlay ((float) sampleRate, (float) maximumBlockSize);

    auto& graph = *getAudioGraphManager();
    graph.setNonRealtime (isNonRealtime());
    graph.prepareToPlay (mOversampling->getOversampledRate(),
                         getGraphBlockSize (blockSizeIndex, mOversampling->getOversampledRate(),
                                            mOversampling->getOversampledBlockSize()));
    // The rebuild that preparing ran is accounted for here.
    graph.consumeSequenceRebuilt();
    graph.consumeNodeLatencyChanged();

    // The caller tells the host once the preparation lock is released.
    _takeOnGraphLatency();

    mProfiling->reset (sampleRate, maximumBlockSize);
    mTestAudio->prepareToPlay (sampleRate);
    mChannelHandler->prepare (maximumBlockSize);

    mMidiPiece.ensureSize (QRVProcessorOversampling::upRateMidiBytes);
    mMidiOut.ensureSize (QRVProcessorOversampling::upRateMidiBytes);

    // The delay line gets room for twice the latency, so that a later, longer latency of the graph
    // can be taken on without allocating in the block.
    const int delay = mBlockLatency.load();
    mBypassDelayBuffer.setSize (2, 2 * delay + 1, false, true, false);
    _resetBypassDelayLine();

    mPrepared = { sampleRate, maximumBlockSize, stages, blockSizeIndex };

    // A host runs blocks at least once per block length; a few of those without one mean the
    // audio stopped (transport idle, device closed, instance not processing).
    mBlockIdleLimitMilliseconds.store ((juce::int64) (blockGapMilliseconds + 3000.0 * maximumBlockSize / sampleRate));
    mHasPrepared.store (true);
}

void QRVProcessorBase::_takeOnGraphLatency() noexcept
{
    const auto graphLatency = (double) getAudioGraphManager()->getSequenceLatencySamples();
    mBlockLatency.store (juce::jmax (0, (int) std::round (graphLatency / mOversampling->getFactor()
                                                          + mOversampling->getLatencyInSamples())));
}

void QRVProcessorBase::_reportLatencyToHost()
{
    if (_blockReportsLatency())
        return;

    // A host may prepare the instance again from within the call that tells it (on this thread or
    // on another it waits for), so no lock of the instance is held meanwhile. One caller at a time
    // tells it, and always the latest latency: a caller that finds another telling leaves it to
    // that one, which looks again once the host's call has returned. So a newer latency is never
    // replaced by an older one, and nobody waits for the host's reaction.
    while (! mReportingLatency.exchange (true))
    {
        const int latency = mBlockLatency.load();
        if (latency != getLatencySamples())
            setLatencySamples (latency);

        mReportingLatency.store (false);
        if (mBlockLatency.load() == latency)
            return;
    }
}

bool QRVProcessorBase::_blockReportsLatency() const noexcept
{
    // JUCE's LV2 wrapper reads the latency on the audio thread after every block, outside any
    // lock, and tells its host nothing more when it changes: only the block itself can change
    // it without a race.
    return wrapperType == wrapperType_LV2;
}

void QRVProcessorBase::_reportLatencyFromBlock() noexcept
{
    if (_blockReportsLatency() && mBlockLatency.load() != getLatencySamples())
        setLatencySamples (mBlockLatency.load());
}

void QRVProcessorBase::_resetBypassDelayLine() noexcept
{
    const int latency = mBlockLatency.load();
    mBypassDelay = juce::jlimit (0, juce::jmax (0, mBypassDelayBuffer.getNumSamples() - 1), latency);
    mBypassDelayLength = mBypassDelay + 1;
    mBypassWriteIndex = 0;
    mBypassDelayBuffer.clear();

    // Only a preparation can make the line longer.
    if (mBypassDelay < latency)
        mMessageThreadWork->requestPrepareFromBlock();
}

bool QRVProcessorBase::isPreparedForCurrentSettings() const
{
    return mHasPrepared.load()
        && mPrepared.oversamplingStages == mMessageThreadWork->getOversamplingStages()
        && mPrepared.blockSizeIndex == mMessageThreadWork->getBlockSizeIndex();
}

bool QRVProcessorBase::_needsPreparation() const
{
    // Only a preparation can make the bypass line longer than the latency it holds.
    return mHasPrepared.load()
        && (! isPreparedForCurrentSettings() || mBypassDelayBuffer.getNumSamples() - 1 < mBlockLatency.load());
}

void QRVProcessorBase::_prepareAgainForSettings()
{
    {
        const std::lock_guard<std::mutex> lock (mPrepareLock);
        if (! _needsPreparation())
            return;
    }

    // Offline the next block prepares before it renders; a fade here would silence the render.
    if (isNonRealtime())
        return;

    // Restructuring the processing is bracketed like any other change of state: the blocks go on
    // with the present preparation until the fade-out, and fadeIn prepares while they are silent.
    waitForFadeout();
    fadeIn();
}

void QRVProcessorBase::_prepareForChangedSettings()
{
    if (! isMessageThread())
        return;

    {
        const std::lock_guard<std::mutex> lock (mPrepareLock);
        if (! _needsPreparation())
            return;

        _prepare (mPrepared.sampleRate, mPrepared.maximumBlockSize);
    }
    _reportLatencyToHost();
}

void QRVProcessorBase::setNonRealtime (bool isNonRealtime) noexcept
{
    // Some wrappers set the mode before every block: the graph hears of changes only.
    const bool changed = isNonRealtime != juce::AudioProcessor::isNonRealtime();
    juce::AudioProcessor::setNonRealtime (isNonRealtime);

    if (changed)
        if (auto* graph = getAudioGraphManager())
            graph->setNonRealtime (isNonRealtime);
}

//==============================================================================
void QRVProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    mLastBlockMilliseconds.store (_nowMilliseconds());
    mLastBlockThread.store (juce::Thread::getCurrentThreadId());
    mProcessBlockRan.store (true);
    mTimelineJustSkipped.store (false);
    mBypassDelayNeedsClearing = true;

    const int numSamples = buffer.getNumSamples();
    if (mPreparing.load() || ! mHasPrepared.load())
    {
        buffer.clear();
        return;
    }

    const int pieceLength = mChannelHandler->getPreparedBlockSize();
    if (numSamples <= pieceLength)
    {
        _processPiece (buffer, midi, 0);
        return;
    }

    // Longer than announced: pieces of the prepared size, each with its own MIDI.
    const bool midiFromGraph = mOutputMidiFromGraph.load();
    mMidiOut.clear();

    for (int start = 0; start < numSamples; start += pieceLength)
    {
        const int length = juce::jmin (pieceLength, numSamples - start);
        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        mMidiPiece.clear();
        mMidiPiece.addEvents (midi, start, length, -start);
        _processPiece (piece, mMidiPiece, start);
        mMidiOut.addEvents (mMidiPiece, 0, length, start);
    }

    if (midiFromGraph)
        midi.swapWith (mMidiOut);
}

void QRVProcessorBase::_processPiece (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int offsetInBlock)
{
    const int n = buffer.getNumSamples();
    auto* playHead = getPlayHead();
    const auto position = playHead != nullptr ? playHead->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();

    if (position.hasValue())
        if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm) && *bpm > 0.0)
            mLastBPM.store ((float) *bpm);

    mProfiling->beginBlock();
    const juce::ScopedNoDenormals noDenormals;

    if (getTotalNumOutputChannels() > getTotalNumInputChannels() && ! buffer.hasBeenCleared())
        for (int channel = getTotalNumInputChannels(); channel < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
            buffer.clear (channel, 0, n);

    if (! _applySettingsChanges())
    {
        buffer.clear();
        mProfiling->endBlock();
        return;
    }

    mChannelHandler->mapInput (*this, buffer, n);
    _applyGraphChanges();
    _reportLatencyFromBlock();
    mFadeOut->setFadeInDelaySamples (mBlockLatency.load());
    _followTempoScale();
    _followTimeline (position, n, offsetInBlock);

    juce::AudioBuffer<float> workView (mChannelHandler->getWorkChannels(), 2, n);
    mTestAudio->_generateSimpleSample (workView);
    _guardInput (workView, n);

    auto& graph = *getAudioGraphManager();
    graph.setPlayHead (playHead);
    _followTransport (position);

    const int channels = juce::jmin (2, workView.getNumChannels());
    auto graphBuffer = mOversampling->processUp (workView.getArrayOfWritePointers(), channels, n);
    mOversampling->mapMidiUp (midi, graphBuffer.getNumSamples());
    graph.processBlock (graphBuffer, mOversampling->getUpRateMidi());

    const int hostChannels = juce::jmin (2, buffer.getNumChannels());
    if (n > 0)
    {
        mOversampling->processDown (buffer.getArrayOfWritePointers(), hostChannels, n);
        buffer.setNotClear();
    }

    if (mOutputMidiFromGraph.load())
        mOversampling->mapMidiDown (midi, n);

    // With the limiter on, the guard's ceiling is the clamp's, so that one pass does both.
    _guardOutput (buffer, hostChannels, n, mLimiterOn.load() ? outputClampLevel : QRVSignalGuard::internalCeiling);

    _reportGeneratedAudio (buffer, n);
    _runFadeStage (buffer, n);
    mProfiling->endBlock();
}

void QRVProcessorBase::_guardInput (juce::AudioBuffer<float>& work, int numSamples) noexcept
{
    // Without stages of its own the graph takes the work buffer as it is, and the effect's node
    // guards what it takes (the same rule): one pass over the block rather than two.
    if (mOversampling->getNumStages() == 0)
        return;

    for (int channel = 0; channel < work.getNumChannels(); ++channel)
        QRVSignalGuard::limit (work.getWritePointer (channel), numSamples, QRVSignalGuard::inputCeiling);
}

void QRVProcessorBase::_guardOutput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float ceiling) noexcept
{
    bool foundNonFinite = false;
    for (int channel = 0; channel < numChannels; ++channel)
        foundNonFinite = QRVSignalGuard::limit (buffer.getWritePointer (channel), numSamples, ceiling) || foundNonFinite;

    // The down-sampling filters took whatever produced it: they start afresh.
    if (foundNonFinite)
        mOversampling->reset();
}

bool QRVProcessorBase::_applySettingsChanges()
{
    // The settings tree is mirrored on the message thread; the flags only say that it changed.
    auto* settings = getProcessorSettings();
    settings->mBlockSizeChanged.store (false);
    settings->mOversamplingChanged.store (false);

    if (isPreparedForCurrentSettings()
        && (! isNonRealtime() || mBypassDelayBuffer.getNumSamples() - 1 >= mBlockLatency.load()))
        return true;

    if (! isNonRealtime())
    {
        // The current preparation stays consistent until the message thread replaces it.
        mMessageThreadWork->requestPrepareFromBlock();
        return true;
    }

    // Offline there is no deadline: prepare here, before the block renders, unless a preparation
    // elsewhere holds the lock, which then applies the settings itself.
    std::unique_lock<std::mutex> lock (mPrepareLock, std::try_to_lock);
    if (! lock.owns_lock())
        return false;

    _prepare (mPrepared.sampleRate, mPrepared.maximumBlockSize);
    lock.unlock();
    _reportLatencyToHost();
    return true;
}

void QRVProcessorBase::_applyGraphChanges()
{
    auto& graph = *getAudioGraphManager();

    if (graph.consumeSequenceRebuilt())
    {
        // The block runs with the new latency at once; the host hears of it from the message
        // thread (a host wrapper may post a message when told of it).
        _takeOnGraphLatency();
        mMessageThreadWork->requestLatencyReportFromBlock();
        _resetBypassDelayLine();
    }

    if (graph.consumeNodeLatencyChanged())
    {
        graph.rebuildGraph();
        _resetBypassDelayLine();
    }
}

void QRVProcessorBase::_followTempoScale()
{
    auto* settings = getProcessorSettings();
    const auto scale = (float) getSessionInfo()->getGlobalBPMScalar();
    if (scale == settings->mLastBPMScalar)
        return;

    _forEachPreparedNode ([] (QRVProcessorNodeBase& node) { node.setTempoScaleChanged(); });
    settings->mLastBPMScalar = scale;
}

void QRVProcessorBase::_followTimeline (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position, int numSamples,
                                        int offsetInBlock)
{
    // A timeline without a time in samples cannot be followed.
    if (! position.hasValue() || ! position->getIsPlaying() || ! position->getTimeInSamples().hasValue())
        return;

    // Every piece of a long block reads the position of the block's start; taken as its own, a
    // piece that followed another of the same block looked like a jump back.
    const juce::int64 start = *position->getTimeInSamples() + offsetInBlock;
    if (start >= 0 && (mExpectedTimelinePosition < start - numSamples || mExpectedTimelinePosition > start + numSamples))
    {
        mTimelineJustSkipped.store (true);
        getAudioGraphManager()->reset();
    }

    mExpectedTimelinePosition = start + numSamples;
}

void QRVProcessorBase::_followTransport (const juce::Optional<juce::AudioPlayHead::PositionInfo>& position)
{
    if (getPlayHead() == nullptr)
        return;

    const int playing = position.hasValue() && position->getIsPlaying() ? 1 : 0;
    if (playing == mLastTransportState)
        return;

    mLastTransportState = playing;
    _forEachPreparedNode ([playing] (QRVProcessorNodeBase& node)
    {
        node.playbackChanged (playing == 1 ? QRVPlaybackState::playing : QRVPlaybackState::stopped);
    });
}

template <typename Action>
void QRVProcessorBase::_forEachPreparedNode (Action&& action)
{
    // Walks the graph's own list: the graph manager's node list comes as a new array.
    auto& graph = *getAudioGraphManager();
    for (int i = 0; i < graph.getNumNodes(); ++i)
        if (auto* node = dynamic_cast<QRVProcessorNodeBase*> (graph.getNode (i)->getProcessor()))
            if (node->isPrepared())
                action (*node);
}

void QRVProcessorBase::_reportGeneratedAudio (const juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (buffer.hasBeenCleared() || buffer.getNumChannels() < 1 || numSamples <= 0)
        return;

    // Only whether the block sounds at all: the first sample that is not silence settles it.
    const float* samples = buffer.getReadPointer (0);
    if (std::any_of (samples, samples + numSamples, [] (float x) { return std::abs (x) > 0.0f; }))
        if (auto* analytics = getAnalyticsManagerInterface())
            analytics->pushActiveAudioGenerated ((float) numSamples / (float) getSampleRate());
}

void QRVProcessorBase::_runFadeStage (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (buffer.getNumChannels() < 1)
        return;

    mFadeOut->processBlock (buffer.getWritePointer (0),
                            buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr,
                            numSamples);
    buffer.setNotClear();

    if (! mFadeOut->hasFadeCompleted() || ! mFadeOut->isFadingOut())
        return;

    mFadeOut->clearFadeCompleted();
    {
        const juce::ScopedLock lock (getCallbackLock());
        suspendProcessing (true);
    }

    // Raised last, so that a waiter that sees it finds processing suspended.
    mFadeOutDone.store (true);
}

//==============================================================================
void QRVProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    mLastBlockMilliseconds.store (_nowMilliseconds());
    mLastBlockThread.store (juce::Thread::getCurrentThreadId());

    if (mPreparing.load() || ! mHasPrepared.load())
    {
        buffer.clear();
        return;
    }

    if (mBypassDelayNeedsClearing)
    {
        mBypassDelayBuffer.clear();
        mBypassDelayNeedsClearing = false;
    }

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        QRVSignalGuard::limit (buffer.getWritePointer (channel), buffer.getNumSamples(), QRVSignalGuard::inputCeiling);

    const int inputs = getTotalNumInputChannels();
    if (inputs == 1)
    {
        _delayBypassed (buffer, 1);
        if (getTotalNumOutputChannels() == 2 && buffer.getNumChannels() > 1 && buffer.getNumSamples() > 0)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
    }
    else if (inputs == 2)
    {
        _delayBypassed (buffer, 2);
    }
}

void QRVProcessorBase::_delayBypassed (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int n = buffer.getNumSamples();
    if (n <= 0 || mBypassDelay <= 0 || buffer.getNumChannels() < numChannels)
        return;

    int write = mBypassWriteIndex;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        auto* line = mBypassDelayBuffer.getWritePointer (channel);
        write = mBypassWriteIndex;

        for (int i = 0; i < n; ++i)
        {
            line[write] = samples[i];
            int read = write - mBypassDelay;
            if (read < 0)
                read += mBypassDelayLength;
            samples[i] = line[read];
            if (++write == mBypassDelayLength)
                write = 0;
        }
    }

    mBypassWriteIndex = write;
}

//==============================================================================
void QRVProcessorBase::waitForFadeout()
{
    // An offline render (freewheel, export) has no listener to spare a click and keeps every
    // frame: a change of state lands between two blocks, and the next block renders it in full.
    if (isNonRealtime())
        return;

    {
        const juce::ScopedLock lock (getCallbackLock());

        // Already silent: there is nothing to wait for.
        if (mFadeOut->isFadedOut() && mFadeOut->isFadingOut())
            return;

        // A completion left from an earlier fade must not end this wait.
        mFadeOutDone.store (false);
        mFadeOut->beginFadeOut();
    }

    // Without blocks there is nothing to fade: the fade begun here runs when audio resumes, and
    // the fadeIn that ends the bracket turns it into a fade-in from silence.
    if (! isMessageThread() || ! _areBlocksRunning())
        return;

    // The block raises a flag rather than signalling an event, which would lock a mutex on the
    // audio thread: the wait polls it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (fadeOutWaitMilliseconds);
    while (! mFadeOutDone.load())
    {
        if (! _areBlocksRunning())
            return;

        if (std::chrono::steady_clock::now() >= deadline)
        {
            getLogStream() << QRVLog::warn << "The audio did not fade out within " << fadeOutWaitMilliseconds
                           << " ms; going on without it";
            return;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (fadeOutPollMilliseconds));
    }
}

static_assert (std::atomic<juce::Thread::ThreadID>::is_always_lock_free && std::atomic<juce::int64>::is_always_lock_free);

bool QRVProcessorBase::_areBlocksRunning() const noexcept
{
    // A host that runs its blocks on the thread that waits runs none while it waits.
    if (! mProcessBlockRan.load() || mLastBlockThread.load() == juce::Thread::getCurrentThreadId())
        return false;

    return _nowMilliseconds() - mLastBlockMilliseconds.load() <= mBlockIdleLimitMilliseconds.load();
}

juce::int64 QRVProcessorBase::_nowMilliseconds() noexcept
{
    using namespace std::chrono;
    return (juce::int64) duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

void QRVProcessorBase::fadeIn()
{
    // The end of every bracket: what restructures the processing (a preset's oversampling or
    // block size) is prepared while the output is silent, before it fades back in.
    _prepareForChangedSettings();

    const juce::ScopedLock lock (getCallbackLock());
    suspendProcessing (false);
    mFadeOut->beginFadeIn();
}

float QRVProcessorBase::getCurrentCPUUsage()
{
    return mProfiling != nullptr ? mProfiling->getCurrentLoad() : 0.0f;
}

void QRVProcessorBase::setCPUProfilingActive (bool shouldBeActive)
{
    mProfiling->setActive (shouldBeActive);
}

float QRVProcessorBase::getLastBPM()                              { return mLastBPM.load(); }
bool QRVProcessorBase::didTimelineJustSkip()                      { return mTimelineJustSkipped.load(); }
void QRVProcessorBase::setIsLimiterOn (bool isOn)                 { mLimiterOn.store (isOn); }
void QRVProcessorBase::setShouldOutputMidiFromGraph (bool output) { mOutputMidiFromGraph.store (output); }

void QRVProcessorBase::reportUserStateChange()
{
    // A host's restore is the host's own doing, and what a restore changes it knows.
    if (mApplyingHostState || mMessageThreadWork == nullptr || ! isMessageThread())
        return;

    mMessageThreadWork->requestUserStateReport();
}

void QRVProcessorBase::_reportUserStateChangeToHost()
{
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails{}.withNonParameterStateChanged (true));
}

void QRVProcessorBase::performGlobalSessionStartActions()
{
    if (QRVCheckForUpdateJob::NO_AUTO_UPDATE.contains (QRVVersion::PRODUCT_NAME))
        return;

    if (auto* pools = getThreadPoolManagerInterface())
        pools->processJob (std::make_shared<QRVCheckForUpdateJob> (this), "", "");
}

//==============================================================================
void QRVProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    if (isMessageThread())
    {
        _writeState (destData);
        return;
    }

    // Writing the state reads and prepares value trees that belong to the message thread, and is
    // never done on two threads at once.
    if (mMessageThreadWork == nullptr)
        return;

    auto request = mMessageThreadWork->requestSave();
    request->done.wait (stateHandOverWaitMilliseconds);

    // Taken up but not finished: the message thread is writing it now.
    if (! request->written.load() && ! mMessageThreadWork->withdrawSave (request))
        request->done.wait (-1);

    if (request->written.load())
    {
        destData = request->state;
        return;
    }

    // Copied with replaceAll: before any state is written or restored the last one is empty, and
    // JUCE's copy assignment hands memcpy a null source for an empty block.
    const std::lock_guard<std::mutex> lock (mLastKnownStateLock);
    destData.replaceAll (mLastKnownState.getData(), mLastKnownState.getSize());
    getLogStream() << QRVLog::warn << "The message thread did not take up the plug-in state within "
                   << stateHandOverWaitMilliseconds << " ms; the host gets the last state written or restored ("
                   << (int) destData.getSize() << " bytes)";
}

void QRVProcessorBase::_writeState (juce::MemoryBlock& destData)
{
    juce::String instanceState;
    const auto document = _makeStateDocument (mRefusedNewerState->isKept() ? &instanceState : nullptr);

    juce::MemoryBlock ownChunk;
    copyXmlToBinary (*document, ownChunk);

    juce::String notice;
    destData = mRefusedNewerState->chooseChunkToSave (instanceState, ownChunk, notice);
    if (notice.isNotEmpty())
        getLogStream() << QRVLog::warn << notice;

    const std::lock_guard<std::mutex> lock (mLastKnownStateLock);
    mLastKnownState = destData;
}

std::unique_ptr<juce::XmlElement> QRVProcessorBase::_makeStateDocument (juce::String* instanceState)
{
    auto* presets = getPresetManagerInterface();
    auto* currentPreset = presets->getCurrentPresetInfo();
    auto* actions = presets->getPresetActions();

    juce::ValueTree root (QRVVersion::PRODUCT_NAME.removeCharacters (" "));

    juce::ValueTree meta (QRVPresetActions::metaIdentifier);
    meta.setProperty (QRVPresetActions::uuidIdentifier, currentPreset->mPresetUID, nullptr);
    meta.setProperty (QRVPresetActions::productIdIdentifier, QRVVersion::PRODUCT_ID, nullptr);
    meta.setProperty (QRVPresetActions::versionIdentifier, QRVVersion::VERSION, nullptr);
    root.appendChild (meta, nullptr);

    juce::ValueTree appState (QRVPresetActions::appStateIdentifier);
    appState.appendChild (getParameterManagerInterface()->getParameterValueTree().createCopy(), nullptr);
    for (const auto section : { PresetSection::NodeProperties, PresetSection::Connections,
                                PresetSection::ProcessorGroupStates, PresetSection::ProcessorGroupBankStates })
        appState.appendChild (actions->_getPresetSection (section).createCopy(), nullptr);
    appState.appendChild (getProcessorSettings()->mSettingsTree.createCopy(), nullptr);
    root.appendChild (appState, nullptr);

    auto document = root.createXml();

    auto presetMeta = std::make_unique<juce::XmlElement> (session_meta_xml_tag);
    presetMeta->setAttribute (session_meta_file_path, currentPreset->mPresetFile.getFullPathName());
    presetMeta->setAttribute (session_meta_file_name, currentPreset->mPresetName);
    presetMeta->setAttribute (session_meta_file_pack, currentPreset->mPresetPack);
    presetMeta->setAttribute (session_meta_file_uid, currentPreset->mPresetUID);

    if (instanceState != nullptr)
    {
        const auto singleLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();
        *instanceState = document->toString (singleLine) + presetMeta->toString (singleLine)
                         + getSessionInfo()->describeUserChoices();
    }

    if (auto session = getSessionInfo()->mSessionValueTree.createXml())
        document->addChildElement (session.release());
    document->addChildElement (presetMeta.release());
    QRVXmlHelpers::dropCharactersXmlCannotCarry (*document);
    return document;
}

void QRVProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    if (mMessageThreadWork == nullptr)
        return;

    if (isMessageThread())
    {
        _applyStateChunk (data, sizeInBytes);
        return;
    }

    // Another thread: JUCE's LV2 wrapper always, its VST3 wrapper until the host lends the plug-in
    // its run loop. The restore runs here, with the message thread held still, so that it has
    // landed when the host goes on: the next block, realtime or offline, renders the restored
    // state, and what the restore tells the host (parameter values, latency) is raised within
    // the host's own call (our build of JUCE's VST3 wrapper tells the host on this thread). No
    // view, timer or listener runs on the message thread meanwhile. The lock waits for the
    // message thread to finish what it is doing; nothing the message thread does waits for a
    // host thread that restores.
    const juce::MessageManagerLock messageThreadHeld;
    _applyStateChunk (data, sizeInBytes);
}

void QRVProcessorBase::_applyStateChunk (const void* data, int sizeInBytes)
{
    // Whatever the user changed before is replaced by the host's state (or kept by the host
    // already, when the state is refused): the host is not told of it, nor of what the restore
    // changes.
    mMessageThreadWork->dropUserStateReport();
    const juce::ScopedValueSetter<bool> applyingHostState (mApplyingHostState, true);

    juce::String error;
    if (auto document = QRVPluginStateChunk::read (data, sizeInBytes, error))
    {
        if (_restoreState (*document))
        {
            mRefusedNewerState->forget();
        }
        else
        {
            // Refused whole: saves hand the chunk back until the instance changes, so that a
            // project saved in this version keeps it.
            juce::String instanceState;
            _makeStateDocument (&instanceState);
            const auto* meta = document->getChildByName (QRVPresetActions::metaIdentifier.toString());
            const auto version = meta->getStringAttribute (QRVPresetActions::versionIdentifier.toString());
            mRefusedNewerState->keep (data, (size_t) sizeInBytes, version, instanceState);
        }

        const std::lock_guard<std::mutex> lock (mLastKnownStateLock);
        mLastKnownState.replaceAll (data, (size_t) sizeInBytes);
    }
    else
        getLogStream() << QRVLog::error << "Ignored a plug-in state from the host: " << error;
}

bool QRVProcessorBase::_restoreState (const juce::XmlElement& root)
{
    const auto presetTree = juce::ValueTree::fromXml (root);
    auto* actions = getPresetManagerInterface()->getPresetActions();

    // A state of a newer major version is refused whole: the preset loader raises its issue, and
    // the session data stays as it is.
    if (QRVPresetActions::requiresUpdate (QRVPresetActions::getDocumentVersion (presetTree)))
    {
        actions->setCurrentPresetData (presetTree, true, {}, {}, {}, {});
        return false;
    }

    if (const auto* sessionElement = QRVPluginStateChunk::findChildIgnoringCase (root, QRVSessionInfo::mSessionInfoChunkName))
    {
        getSessionInfo()->restoreFrom (juce::ValueTree::fromXml (*sessionElement));
    }

    juce::File file;
    juce::String name ("Default"), pack ("User"), uid ("NA");
    if (const auto* presetMeta = QRVPluginStateChunk::findChildIgnoringCase (root, session_meta_xml_tag))
    {
        const auto path = presetMeta->getStringAttribute (session_meta_file_path);
        if (juce::File::isAbsolutePath (path))
            file = juce::File (path);

        name = presetMeta->getStringAttribute (session_meta_file_name, name);
        if (presetMeta->hasAttribute (session_meta_file_name) && name.isEmpty() && file.existsAsFile())
            name = file.getFileNameWithoutExtension();

        pack = presetMeta->getStringAttribute (session_meta_file_pack, pack);
        uid = presetMeta->getStringAttribute (session_meta_file_uid, uid);
    }

    actions->setCurrentPresetData (presetTree, true, file, name, uid, pack);
    return true;
}
