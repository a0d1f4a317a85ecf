#include "engine/node/QRVTiravoNode.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "core/parameters/QRVParameter.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/dsp/dynamics/QRVSignalGuard.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVNodeHandler_VoicedMods.h"
#include "engine/node/QRVTiravo_StateTree.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace QRVTiravoNodeHelpers
{
    constexpr int nodeType = 0;

    /** A gain in dB, with the rounding left by the parameter's mapping around 0 dB taken away:
        a knob at 0 dB then leaves the signal as it is, with no pass over it (QRVGain skips a
        factor of exactly 1). A ten-thousandth of a decibel is far below anything a knob sets or
        anyone hears. */
    float unitySnapped (float decibels) noexcept
    {
        return std::abs (decibels) < 1.0e-4f ? 0.0f : decibels;
    }

    /** The largest magnitude of a block after one factor scaled it, from the largest before:
        rounding keeps the order of magnitudes, so it is the one a pass over the scaled block
        would find. */
    float scaledPeak (float peak, float factor) noexcept
    {
        return factor == 1.0f ? peak : peak * std::abs (factor);
    }
}

//==============================================================================
QRVTiravoNode::LivePropertyCache::~LivePropertyCache()
{
    mTree.removeListener (this);
}

void QRVTiravoNode::LivePropertyCache::bind (juce::ValueTree tree)
{
    mTree.removeListener (this);
    mTree = tree;
    mTree.addListener (this);
    _readAll();
}

void QRVTiravoNode::LivePropertyCache::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (tree == mTree)
        _readAll();
}

void QRVTiravoNode::LivePropertyCache::_readAll()
{
    using namespace QRVTiravoNodeInfo;
    constexpr auto order = std::memory_order_relaxed;

    mParallelMode.store ((bool) mTree.getProperty (ParallelModePropertyIdentifier, parallelModeDefault), order);
    mSoloFilterDifference.store ((bool) mTree.getProperty (SoloFilterDifferencePropertyIdentifier, soloFilterDifferenceDefault), order);
    mAdaptiveQMode.store ((bool) mTree.getProperty (AdaptiveQModePropertyIdentifier, adaptiveQModeDefault), order);
    mInputSendMode.store ((bool) mTree.getProperty (InputSendModePropertyIdentifier, inputSendModeDefault), order);
    const int limitingOption = mTree.getProperty (LimitingOptionPropertyIdentifier, limitingOptionDefault);
    if (mLimitingOption.exchange (limitingOption, order) != limitingOption && mOnLimitingOptionChanged)
        mOnLimitingOptionChanged (limitingOption);
}

//==============================================================================
void QRVTiravoNode::PrepareRequest::timerCallback()
{
    if (! mRequested.exchange (false) || mOwner.isPrepared())
        return;

    auto* locator = mOwner.getProcessorInterface();
    auto* graphManager = locator != nullptr ? locator->getAudioGraphManagerInterface() : nullptr;

    if (graphManager != nullptr)
        graphManager->prepareNode (mOwner.getNodeID());
    else if (mOwner.getSampleRate() > 0.0 && mOwner.getBlockSize() > 0)
        mOwner.prepareToPlay (mOwner.getSampleRate(), mOwner.getBlockSize());
}

//==============================================================================
QRVTiravoNode::QRVTiravoNode (QRVProcessorInterface* processorInterface)
    : QRVProcessorNodeBase (processorInterface,
                            BusesProperties().withInput ("Inputs", juce::AudioChannelSet::discreteChannels (2), true)
                                             .withOutput ("Outputs", juce::AudioChannelSet::discreteChannels (2), true),
                            QRVNodeDefines::EFFECT_NODE_ID, QRVTiravoNodeHelpers::nodeType, QRVNodeDefines::EFFECT_NODE_NAME)
{
    getStateTree().setProperty (QRVNodeBasePropertyIdentifiers[1], "DEFAULT", nullptr);
    mDryWet.setMixLaw (QRVDryWet::linearLaw);

    // With the limiter on, the processor holds its output to the limiter's ceiling, which its own
    // down-sampling after this node would otherwise overshoot.
    mLiveProperties.mOnLimitingOptionChanged = [processorInterface] (int option)
    {
        if (processorInterface != nullptr)
            processorInterface->setIsLimiterOn (option == 1 || option == 2);
    };

    initUserDefinedProperties();

    for (const auto& key : { INPUT_AMP_LEFT, INPUT_AMP_RIGHT, OUTPUT_AMP_LEFT, OUTPUT_AMP_RIGHT })
        addLevelKey (key);

    mLevelSlots = { findLevelSlot (INPUT_AMP_LEFT), findLevelSlot (INPUT_AMP_RIGHT),
                    findLevelSlot (OUTPUT_AMP_LEFT), findLevelSlot (OUTPUT_AMP_RIGHT) };

    mAnalyzers = std::make_unique<QRVNodeFrequencyAnalyzer> (processorInterface);
    mResetHelper = std::make_unique<QRVProcessorNodePlaybackResetHelper> (processorInterface, *this,
                                                                          [this] { _resetOversampler(); });
    mOversampler.setAutomaticTargetRate (oversamplingTargetRate);
}

QRVTiravoNode::~QRVTiravoNode()
{
    mPrepareRequest.cancel();
}

//==============================================================================
void QRVTiravoNode::prepareToPlay (double sampleRate, int blockSize)
{
    if (! (std::isfinite (sampleRate) && sampleRate > 0.0) || blockSize <= 0)
    {
        _writeToLog (3, "The effect node was asked to prepare for " + juce::String (sampleRate) + " Hz and blocks of "
                        + juce::String (blockSize) + "; it stays unprepared.");
        return;
    }

    const juce::ScopedLock lock (getCallbackLock());
    setPrepared (false);

    QRVProcessorNodeBase::prepareToPlay (sampleRate, blockSize);

    mParameterRampLength = blockSize;
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    if (processor != nullptr && processor->getSampleRate() > 0.0 && processor->getBlockSize() > 0)
        mParameterRampLength = (int) std::floor ((double) processor->getBlockSize() / processor->getSampleRate() * sampleRate);

    mAnalyzers->prepareToPlay (sampleRate);

    const auto rate = (float) sampleRate;
    const auto size = (float) blockSize;
    mInputGain.prepareToPlay (rate, size);
    mOutputGain.prepareToPlay (rate, size);
    mDryWet.prepareToPlay (rate, size);
    mLimiter.prepareToPlay (rate, size);
    mOversampler.prepareToPlay (rate, size);

    const bool oversampled = mOversampler.isOversampling();
    mFilterBank.prepareToPlay (oversampled ? (float) mOversampler.getOversampledSampleRate() : rate,
                               oversampled ? (float) mOversampler.getOversampledBlockSize() : size);

    // A whole number of host samples (see QRVOversampler).
    const int latency = mOversampler.getLatencyInSamples();

    if (latency != getLatencySamples())
    {
        setLatencySamples (latency);

        if (auto* graphManager = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr)
            graphManager->notifyLatencyChangeInGraphNode();
    }

    mDryDelay = juce::jmax (latency, 0);
    if (mDryDelayLine.getNumChannels() != 2 || mDryDelayLine.getNumSamples() != mDryDelay + 1)
        mDryDelayLine.setSize (2, mDryDelay + 1);
    mDryDelayLine.clear();
    if (mDryDelayScratch.getNumChannels() != 2 || mDryDelayScratch.getNumSamples() != mDryDelay + 1)
        mDryDelayScratch.setSize (2, mDryDelay + 1);
    mDryWritePosition = 0;

    if (mDryPiece.getNumChannels() != 2 || mDryPiece.getNumSamples() != blockSize)
        mDryPiece.setSize (2, blockSize);
    mDryPiece.clear();

    const int bankFrames = juce::jmin (blockSize, pieceFrames) * (oversampled ? mOversampler.getFactor() : 1);
    if (mBankOutput.getNumChannels() != 2 || mBankOutput.getNumSamples() != bankFrames)
        mBankOutput.setSize (2, bankFrames);
    mPreparedBlockSize = blockSize;

    mResetHelper->prepareToPlay (sampleRate, blockSize);

    if (auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr)
    {
        mStartReset = (bool) globalInfo->getSetting (QRVProcessorNodePlaybackResetHelper::NODE_START_RESET_IDENTIFIER, false);
        mStopReset = (bool) globalInfo->getSetting (QRVProcessorNodePlaybackResetHelper::NODE_STOP_RESET_IDENTIFIER, true);
    }

    if (getVoicedModsHandler().getNumVoices() > 0)
        getVoicedModsHandler().resetVoices();

    setPrepared (true);
}

void QRVTiravoNode::releaseResources()
{
    const juce::ScopedLock lock (getCallbackLock());
    QRVProcessorNodeBase::releaseResources();
}

//==============================================================================
int QRVTiravoNode::pieceLength (int blockLength, int preparedBlockSize) noexcept
{
    // As few pieces as pieceFrames allows, of even length (whole grains, all but the last), so
    // that no piece is a short tail whose fixed costs and narrow kernels cost more per frame
    // than the rest.
    const int most = juce::jmax (1, juce::jmin (preparedBlockSize, pieceFrames));
    const int numPieces = (juce::jmax (blockLength, 1) + most - 1) / most;

    if (numPieces <= 1)
        return most;

    const int even = (blockLength + numPieces - 1) / numPieces;
    return juce::jmin (most, (even + pieceGrain - 1) / pieceGrain * pieceGrain);
}

void QRVTiravoNode::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedLock lock (getCallbackLock());

    if (! isPrepared() || buffer.getNumChannels() < 2)
    {
        buffer.clear();
        for (const auto& key : { INPUT_AMP_LEFT, INPUT_AMP_RIGHT, OUTPUT_AMP_LEFT, OUTPUT_AMP_RIGHT })
            setLevel (key, 0.0f);

        if (! isPrepared())
            mPrepareRequest.raise();
        return;
    }

    assertUserPropertiesNotUsingDefault();

    const bool playbackStarted = consumePlaybackStarted();
    mTempoScaleChangedThisBlock = consumeTempoScaleChanged();
    if (playbackStarted || mTempoScaleChangedThisBlock)
    {
        initMappedParameters();
        playbackStartSync();
    }

    const bool resetRequested = consumeResetRequested();
    if (consumeResyncAfterUnbypass() || resetRequested)
        flushAndResync (mProcessorInterface != nullptr && mProcessorInterface->didTimelineJustSkip());

    processMappedParameters (buffer);

    if (consumePlaybackStopped())
        playbackEnded();

    mInputGain.setTargetDecibels (QRVTiravoNodeHelpers::unitySnapped (mMappedValues[QRVParameters::INPUT_GAIN_INDEX]));
    mDryWet.setTargetWetAmount (mMappedValues[QRVParameters::WET_DRY_INDEX]);
    mOutputGain.setTargetDecibels (QRVTiravoNodeHelpers::unitySnapped (mMappedValues[QRVParameters::OUTPUT_GAIN_INDEX]));
    _setFilterTargets (false);

    float inputPeaks[2] { 0.0f, 0.0f };
    float outputPeaks[2] { 0.0f, 0.0f };
    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    const int blockLength = buffer.getNumSamples();
    const int pieceSize = pieceLength (blockLength, mPreparedBlockSize);

    for (int start = 0; start < blockLength; start += pieceSize)
    {
        const int numSamples = juce::jmin (pieceSize, blockLength - start);
        _processPiece (left + start, right + start, numSamples, inputPeaks, outputPeaks);
    }

    const float levels[4] { inputPeaks[0], inputPeaks[1], outputPeaks[0], outputPeaks[1] };
    for (size_t i = 0; i < mLevelSlots.size(); ++i)
        mLevelSlots[i]->store (levels[i], std::memory_order_relaxed);
}

void QRVTiravoNode::_processPiece (float* left, float* right, int numSamples, float inputPeaks[2], float outputPeaks[2]) noexcept
{
    float* channels[2] { left, right };
    juce::AudioBuffer<float> piece (channels, 2, numSamples);
    juce::AudioBuffer<float> dry (mDryPiece.getArrayOfWritePointers(), 2, numSamples);

    // Nothing that is not finite, or beyond the ceiling, enters the dry line, the analysers or
    // the oversampler's filters. The guard gives the peaks the input meters take after the gain.
    float guardedPeaks[2] { 0.0f, 0.0f };
    QRVSignalGuard::limit (left, numSamples, QRVSignalGuard::inputCeiling, guardedPeaks[0]);
    QRVSignalGuard::limit (right, numSamples, QRVSignalGuard::inputCeiling, guardedPeaks[1]);

    mAnalyzers->feedInput (left, right, numSamples);

    // While the mix takes the wet signal alone, the dry one only keeps the delay line current.
    const bool readsDry = mDryWet.readsDry();
    auto keepDry = [&]
    {
        if (readsDry)
        {
            dry.copyFrom (0, 0, left, numSamples);
            dry.copyFrom (1, 0, right, numSamples);
        }
        else
        {
            _recordDryLine (left, right, numSamples);
        }
    };

    const bool inputGainAtRest = mInputGain.isAtRest();
    if (mLiveProperties.isInputSendMode())
    {
        keepDry();
        mInputGain.processBlock (piece);
    }
    else
    {
        mInputGain.processBlock (piece);
        keepDry();
    }

    for (int channel = 0; channel < 2; ++channel)
        inputPeaks[channel] = juce::jmax (inputPeaks[channel], inputGainAtRest ? QRVTiravoNodeHelpers::scaledPeak (guardedPeaks[channel], mInputGain.getFactor())
                                                                               : QRVSignalGuard::peak (channels[channel], numSamples));

    mResetHelper->processInputFade (left, right, numSamples);

    _runFilterBank (left, right, numSamples);
    float bankPeaks[2] { 0.0f, 0.0f };
    const bool bankGuarded = _guardFilterBankOutput (left, right, numSamples, bankPeaks);

    if (readsDry)
    {
        _delayDry (numSamples);
        mDryWet.storeDry (dry);
    }

    // The output meters take the guard's peaks when nothing after the guard but a steady output
    // gain changes the samples: the limiter off, the mix fully wet, the output fade idle.
    const auto& outputFade = mResetHelper->getOutputFade();
    const bool outputGainAtRest = mOutputGain.isAtRest();
    mLimiter.setLimitingOption (mLiveProperties.getLimitingOption());
    const bool peaksFromGuard = bankGuarded && outputGainAtRest && ! mLimiter.changesSignal() && ! readsDry
                                && ! outputFade.isFadingOut() && ! outputFade.isFadedOut();

    mOutputGain.processBlock (piece);
    mLimiter.processBlock (left, right, numSamples);
    mDryWet.mix (piece);

    mAnalyzers->feedOutput (left, right, numSamples);
    mResetHelper->processOutputFade (left, right, numSamples);

    for (int channel = 0; channel < 2; ++channel)
        outputPeaks[channel] = juce::jmax (outputPeaks[channel], peaksFromGuard ? QRVTiravoNodeHelpers::scaledPeak (bankPeaks[channel], mOutputGain.getFactor())
                                                                                : QRVSignalGuard::peak (channels[channel], numSamples));
}

void QRVTiravoNode::_runFilterBank (float* left, float* right, int numSamples) noexcept
{
    if (! mOversampler.isOversampling())
    {
        mFilterBank.processBlock (left, right, numSamples);
        return;
    }

    // Without paths the bank passes the signal on untouched: nothing to run or copy, up and
    // straight back down.
    if (mFilterBank.getNumPaths() == 0)
    {
        mOversampler.processRoundTrip (left, right, numSamples);
        return;
    }

    const auto oversampled = mOversampler.processUp (left, right, numSamples);

    // Out of place: the bank's run at rest then needs no copy of its input to fall back on.
    float* bankLeft = mBankOutput.getWritePointer (0);
    float* bankRight = mBankOutput.getWritePointer (1);
    mFilterBank.processBlock (oversampled.left, oversampled.right, bankLeft, bankRight, oversampled.numSamples);
    mOversampler.processDown (bankLeft, bankRight, left, right, numSamples);
}

bool QRVTiravoNode::_guardFilterBankOutput (float* left, float* right, int numSamples, float peaks[2]) noexcept
{
    // Boosts stacked past the float range overflow in the filters or the down-sampling: such
    // samples become silence, and the oversampler, whose memories took them, starts afresh.
    // Without paths the block is the guarded input through the gain and the oversampler, which
    // stays finite and far below the ceiling.
    if (mFilterBank.getNumPaths() == 0)
        return false;

    const bool leftBad = QRVSignalGuard::limit (left, numSamples, QRVSignalGuard::internalCeiling, peaks[0]);
    const bool rightBad = QRVSignalGuard::limit (right, numSamples, QRVSignalGuard::internalCeiling, peaks[1]);

    if (leftBad || rightBad)
        _resetOversampler();

    return true;
}

void QRVTiravoNode::_delayDry (int numSamples) noexcept
{
    if (mDryDelay <= 0)
        return;

    // As if each sample were written at the write position and the one after it read back (the
    // sample written `delay` positions earlier), one at a time, but by whole runs: the samples
    // that come from the line first, the piece's own samples moved along, the line refilled.
    const int lineLength = mDryDelay + 1;
    const int fromLine = std::min (mDryDelay, numSamples);

    for (int channel = 0; channel < 2; ++channel)
    {
        auto* line = mDryDelayLine.getWritePointer (channel);
        auto* dry = mDryPiece.getWritePointer (channel);
        auto* early = mDryDelayScratch.getWritePointer (channel);

        const int oldest = (mDryWritePosition + 1) % lineLength;
        const int untilEnd = std::min (fromLine, lineLength - oldest);
        std::copy (line + oldest, line + oldest + untilEnd, early);
        std::copy (line, line + fromLine - untilEnd, early + untilEnd);

        _writeDryLine (channel, dry, numSamples);

        if (numSamples > mDryDelay)
            std::memmove (dry + mDryDelay, dry, sizeof (float) * (size_t) (numSamples - mDryDelay));

        std::copy (early, early + fromLine, dry);
    }

    mDryWritePosition = (mDryWritePosition + numSamples) % lineLength;
}

void QRVTiravoNode::_recordDryLine (const float* left, const float* right, int numSamples) noexcept
{
    if (mDryDelay <= 0)
        return;

    _writeDryLine (0, left, numSamples);
    _writeDryLine (1, right, numSamples);
    mDryWritePosition = (mDryWritePosition + numSamples) % (mDryDelay + 1);
}

void QRVTiravoNode::_writeDryLine (int channel, const float* samples, int numSamples) noexcept
{
    // Sample j goes to the write position + j; only the last lineLength samples stay: at most two
    // runs, up to the line's end and from its start.
    const int lineLength = mDryDelay + 1;
    auto* line = mDryDelayLine.getWritePointer (channel);
    const int first = std::max (0, numSamples - lineLength);
    const int position = (mDryWritePosition + first) % lineLength;
    const int count = numSamples - first;
    const int untilEnd = std::min (count, lineLength - position);

    std::copy (samples + first, samples + first + untilEnd, line + position);
    std::copy (samples + first + untilEnd, samples + numSamples, line);
}

void QRVTiravoNode::_setFilterTargets (bool immediate) noexcept
{
    const int soloIndex = mLiveProperties.isSoloFilterDifference() ? mSelectedPathIndex : -1;

    mFilterBank.setParameters (mYScale, mMappedValues[QRVParameters::MORPH_INDEX], mMappedValues[QRVParameters::OFFSET_INDEX],
                               mMappedValues[QRVParameters::PINCH_INDEX], mMappedValues[QRVParameters::SCALE_INDEX], mMappedValues[QRVParameters::SPREAD_INDEX],
                               mLiveProperties.isParallelMode(), mLiveProperties.isAdaptiveQMode(), soloIndex, immediate);
}

void QRVTiravoNode::_resetOversampler() noexcept
{
    mOversampler.reset();
}

//==============================================================================
void QRVTiravoNode::setDSPPaths (std::vector<QRVTiravo_DSPPath> paths, QRVTiravo::DBYScale yScale, int selectedPathIndex)
{
    auto prepared = mFilterBank.preparePaths (paths);
    std::shared_ptr<const QRVTiravo_PathSet> previous;

    {
        const juce::ScopedLock lock (getCallbackLock());
        previous = mFilterBank.exchangePaths (std::move (prepared));
        mDSPPaths.swap (paths);
        mYScale = yScale;
        mSelectedPathIndex = selectedPathIndex;
    }
    // previous and the old list in paths are released here, after the lock.
}

void QRVTiravoNode::copyValueTree (juce::ValueTree source, bool ignoreLocks)
{
    QRVProcessorNodeBase::copyValueTree (QRVTiravo_StateTree::keepKnownContent (source, mProcessorInterface), ignoreLocks);
}

void QRVTiravoNode::prepareStateInformation()
{
    QRVTiravo_StateTree::write (getStateTree(), mDSPPaths, mYScale);
}

void QRVTiravoNode::stateInformationUpdated (bool fromHostState)
{
    if (! getStateTree().hasProperty (QRVTiravoNodeInfo::InputSendModePropertyIdentifier))
        getStateTree().setProperty (QRVTiravoNodeInfo::InputSendModePropertyIdentifier, false, nullptr);

    auto contents = QRVTiravo_StateTree::read (getStateTree(), mProcessorInterface);
    setDSPPaths (std::move (contents.paths), contents.yScale, mSelectedPathIndex);
    // The loaded list replaces a held edit, which the host then never hears of.
    mHeldEditUnreported = false;
    if (fromHostState)
        ++mRestoreCount;

    {
        // The ramps belong to the block and to the preparation, which a host may run on its own
        // thread while a preset loads here: both hold the callback lock.
        const juce::ScopedLock lock (getCallbackLock());
        if (isPrepared())
            getParameterHandler().prepareParameters (mParameterRampLength);
    }

    _restoreParameterMappings();
}

void QRVTiravoNode::_restoreParameterMappings()
{
    auto& handler = getParameterHandler();

    for (int i = 0; i < handler.getNumParameters(); ++i)
    {
        auto* parameter = handler.getParameter (i);
        if (parameter == nullptr || parameter->getParamInfo().mappings.size() < 2
            || parameter->getParamInfo().mappingSelectorProperty.isEmpty())
            continue;

        const juce::Identifier selector (parameter->getParamInfo().mappingSelectorProperty);
        parameter->setCurrentMappingSkipModel ((int) getStateTree().getProperty (selector, 0));
    }
}

//==============================================================================
void QRVTiravoNode::playbackStartSync()
{
    if (mStartReset.load() || mTempoScaleChangedThisBlock)
        mResetHelper->performReset();
}

void QRVTiravoNode::playbackEnded()
{
    if (mStopReset.load())
        mResetHelper->beginFadeOuts();
}

void QRVTiravoNode::flushAndResync (bool)
{
    _setFilterTargets (true);
}

void QRVTiravoNode::initMappedParameters()
{
    auto& handler = getParameterHandler();

    for (int i = 0; i < numMappedParameters; ++i)
        if (auto* parameter = handler.getParameter (i))
            parameter->prepareSmoothing (mParameterRampLength);

    processMappedParameters (juce::AudioBuffer<float>());
}

void QRVTiravoNode::processMappedParameters (const juce::AudioBuffer<float>& buffer)
{
    auto& handler = getParameterHandler();
    const int numSamples = buffer.getNumSamples();

    for (int i = 0; i < numMappedParameters; ++i)
    {
        auto* parameter = handler.getParameter (i);
        if (parameter == nullptr)
            continue;

        if (parameter->getParamInfo().isModulatable && handler.isModulated (i))
        {
            mMappedValues[(size_t) i] = handler._calcParamReturnMapped (i, parameter, true, numSamples);
            continue;
        }

        if (parameter->getAndClearValueChanged())
        {
            handler.setModulationValue (i, 0.0f);
            handler.setNormalisedValue (i, parameter->getValue());
        }

        mMappedValues[(size_t) i] = parameter->getNextSmoothMappedValue (numSamples);
    }
}

void QRVTiravoNode::initVoicedParameters (int voice)
{
    processVoicedParameters (voice);
}

void QRVTiravoNode::processVoicedParameters (int)
{
    auto& handler = getParameterHandler();

    for (int i = 0; i < numMappedParameters; ++i)
        if (auto* parameter = handler.getParameter (i))
            mMappedValues[(size_t) i] = parameter->getParamInfo().isModulatable && handler.isModulated (i)
                                          ? handler._calcParamReturnMapped (i, parameter, false, 0)
                                          : parameter->getNextSmoothMappedValue (0);
}

void QRVTiravoNode::initUserDefinedProperties()
{
    using namespace QRVTiravoNodeInfo;
    auto tree = getStateTree();

    tree.setProperty (ParallelModePropertyIdentifier, LivePropertyCache::parallelModeDefault, nullptr);
    tree.setProperty (SoloFilterDifferencePropertyIdentifier, LivePropertyCache::soloFilterDifferenceDefault, nullptr);
    tree.setProperty (AdaptiveQModePropertyIdentifier, LivePropertyCache::adaptiveQModeDefault, nullptr);
    tree.setProperty (InputSendModePropertyIdentifier, LivePropertyCache::inputSendModeDefault, nullptr);
    tree.setProperty (LimitingOptionPropertyIdentifier, LivePropertyCache::limitingOptionDefault, nullptr);

    mLiveProperties.bind (tree);
    assertUserPropertiesNotUsingDefault();
}

void QRVTiravoNode::_writeToLog (int level, const juce::String& text) const
{
    QRVCoreLogSeam::write (mProcessorInterface, level, text);
}
