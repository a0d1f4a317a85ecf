/*
 * Carries the part of a DSP node's life that does not depend on its algorithm. Construction sizes
 * the channel tables from the buses and builds the handlers on the state tree; later, outside
 * events become atomic flags or writes under the callback lock. A preset load goes through
 * copyValueTree, which merges the session's locked values into the incoming tree before that
 * replaces the node's content, and the parameter handler hears of property changes as a listener.
 * Preparation passes a ramp length to that handler and resizes the rings.
 */
#include "engine/node/QRVProcessorNodeBase.h"

#include "core/helpers/QRVValueTreeHelpers.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "core/parameters/QRVParameter.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVNodeHandler_VoicedMods.h"

#include <cmath>

QRVProcessorNodeBase::QRVProcessorNodeBase (QRVProcessorInterface* processorInterface,
                                            const BusesProperties& buses,
                                            int nodeId,
                                            int nodeType,
                                            const juce::String& nodeName,
                                            int numVoices)
    : QRVProcessorNodeDeepBase (buses),
      QRVProcessorAccess (processorInterface),
      mNodeId (nodeId),
      mNodeType (nodeType),
      mStateTree (juce::Identifier (nodeName))
{
    // These sizes are the channel limits that connectionChanged checks against.
    mInputChannelDetails.resize ((size_t) getTotalNumInputChannels());
    mOutputChannelDetails.resize ((size_t) getTotalNumOutputChannels());
    // The parameter handler registers on mStateTree in its constructor, so the tree must already
    // exist here.
    mParameterHandler = std::make_unique<QRVNodeHandler_Parameters> (*this, getNumParametersForNodeType (nodeType));
    mVoicedModsHandler = std::make_unique<QRVNodeHandler_VoicedMods> (*this, numVoices);
}

// Left to the implicit order, mStateTree would be destroyed before mParameterHandler, since it is
// declared after it, and the handler would then leave a tree that is gone.
QRVProcessorNodeBase::~QRVProcessorNodeBase()
{
    // The handlers go first: the parameter handler still listens to the state tree.
    mVoicedModsHandler.reset();
    mParameterHandler.reset();
}

int QRVProcessorNodeBase::getNumParametersForNodeType (int nodeType) noexcept
{
    return nodeType == 0 ? QRVParameters::StringID.size() : 0;
}

//==============================================================================
void QRVProcessorNodeBase::playbackChanged (QRVPlaybackState state)
{
    // Repeated reports before the node's next block merge into one raised flag. A start and a stop
    // in that time leave both flags raised, with no record of which came first.
    if (state == QRVPlaybackState::playing)
        mPlaybackStarted.store (true);
    else if (state == QRVPlaybackState::stopped)
        mPlaybackStopped.store (true);
}

juce::String QRVProcessorNodeBase::getCustomizableDisplayName()
{
    for (const auto& [name, id] : QRVNodeDefines::NodeStringToIDMap)
    {
        if (id != mNodeId)
            continue;

        for (const auto& typeName : QRVNodeDefines::NodeTypeString)
            if (name.startsWith (typeName))
                return {};

        return name;
    }

    return "ERROR";
}

//==============================================================================
void QRVProcessorNodeBase::prepareToPlay (double sampleRate, int blockSize)
{
    // One block of the plug-in processor, counted at this node's rate; the node's own block
    // without a processor to ask.
    int rampLength = blockSize;
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;

    // The processor's block is converted to a duration and counted at this node's rate, with the
    // fraction dropped: 512 samples at 44100 Hz last as long as 557.28 at 48000 Hz, which gives a
    // ramp of 557.
    if (processor != nullptr && processor->getSampleRate() > 0.0 && processor->getBlockSize() > 0)
        rampLength = (int) std::floor ((double) processor->getBlockSize() / processor->getSampleRate() * sampleRate);

    mParameterHandler->prepareParameters (rampLength);

    for (auto& circularBuffer : mCircularBuffers)
        circularBuffer->prepare (sampleRate);
}

void QRVProcessorNodeBase::releaseResources()
{
    mPrepared.store (false);
}

void QRVProcessorNodeBase::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The request is repeated on each bypassed block until the prepared flag is lowered.
    if (! mPrepared.load() || mProcessorInterface == nullptr)
        return;

    if (auto* graphManager = mProcessorInterface->getAudioGraphManagerInterface())
        graphManager->releaseNode (mNodeId);
}

void QRVProcessorNodeBase::reset()
{
    mResetRequested.store (true);
}

void QRVProcessorNodeBase::setBypassState (bool bypassed) noexcept
{
    mBypassed.store (bypassed);
    // Un-bypassing raises the resync even if the node was not bypassed; bypassing withdraws one
    // that no block has consumed yet.
    mResyncAfterUnbypass.store (! bypassed);
}

//==============================================================================
void QRVProcessorNodeBase::connectionChanged (QRVInputOutput side, QRVAddOrRemove operation, int channel, QRVNodeAndChannel peer)
{
    const bool isInput = side == QRVInputOutput::input;
    auto& details = isInput ? mInputChannelDetails : mOutputChannelDetails;

    // A corrupt connections tree can name any channel, the MIDI channel 4096 included.
    if (! juce::isPositiveAndBelow (channel, (int) details.size()))
    {
        _writeToLog (3, "Node " + juce::String (mNodeId) + " ignored a connection change on "
                        + (isInput ? "input" : "output") + " channel " + juce::String (channel)
                        + ": it has " + juce::String ((int) details.size()) + ".");
        return;
    }

    auto& channelDetails = details[(size_t) channel];
    auto& peers = channelDetails.peers;

    if (operation == QRVAddOrRemove::remove)
    {
        // Only the first match is erased, and adding does not look for duplicates, so a peer added
        // twice must be removed twice before the channel counts as unconnected. An unknown peer
        // changes nothing.
        if (const auto found = std::find (peers.begin(), peers.end(), peer); found != peers.end())
            peers.erase (found);
    }
    else
    {
        peers.push_back (peer);
    }

    channelDetails.connected = ! peers.empty();
    // Clears the flags of all parameters, not just those tied to this channel, so whoever sets
    // them must do so again after the change.
    mParameterHandler->clearModulatedFlags();
}

void QRVProcessorNodeBase::writeUnderNodeLock (const std::function<void()>& write)
{
    const juce::ScopedLock lock (getCallbackLock());
    if (write)
        write();
}

int QRVProcessorNodeBase::getHostParameterIndex (int nodeParameterIndex) const noexcept
{
    if (auto* parameter = mParameterHandler->getParameter (nodeParameterIndex))
        return parameter->getParameterIndex();
    // With no parameter bound there, the node's own index comes back unchanged, even one outside
    // the node's count.
    return nodeParameterIndex;
}

float QRVProcessorNodeBase::getModulationValue (int nodeParameterIndex) const noexcept
{
    return mParameterHandler->getModulationValue (nodeParameterIndex);
}

void QRVProcessorNodeBase::copyValueTree (juce::ValueTree source, bool ignoreLocks)
{
    // copyPropertiesAndChildrenFrom would wipe the node's tree with an invalid source.
    if (! source.isValid())
    {
        _writeToLog (3, "Node " + juce::String (mNodeId) + " was given an invalid state tree; its state is unchanged.");
        return;
    }

    // This has to precede the replacement, which overwrites the current values. A ValueTree is a
    // shared handle, so the locked values are written into the caller's tree as well.
    if (! ignoreLocks)
        _keepLockedProperties (source);

    // In the source's order, so that a restored state is saved again as it was.
    QRVValueTreeHelpers::replaceContent (mStateTree, source);
}

// Properties that the user locked for this node keep their current values through a load.
void QRVProcessorNodeBase::_keepLockedProperties (juce::ValueTree& source)
{
    auto* sessionInfo = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr;
    // Without session information no locks are known, and the incoming values are all taken.
    if (sessionInfo == nullptr)
        return;

    auto& sessionTree = sessionInfo->mSessionValueTree;
    const juce::Identifier lockType ("LOCKED_PROPS_" + juce::String (mNodeId));
    auto locks = sessionTree.getChildWithName (lockType);

    // The first load that honours locks creates the node's empty lock entry in the session tree;
    // nothing is locked until a property in it is true.
    if (! locks.isValid())
    {
        locks = juce::ValueTree (lockType);
        sessionTree.appendChild (locks, nullptr);
    }

    for (int i = 0; i < locks.getNumProperties(); ++i)
    {
        const auto name = locks.getPropertyName (i);

        // A lock bears the name of the state property it protects. If that property is locked at 3
        // and the source brings 5, the source is changed to 3; if the source lacks it, it is
        // added. A lock on a property the node does not hold has no effect.
        if ((bool) locks[name] && mStateTree.hasProperty (name))
            source.setProperty (name, mStateTree[name], nullptr);
    }
}

//==============================================================================
float QRVProcessorNodeBase::getLevel (const juce::String& key) const noexcept
{
    const auto found = mLevelMap.find (key);
    return found != mLevelMap.end() ? found->second.load (std::memory_order_relaxed) : 0.0f;
}

void QRVProcessorNodeBase::setLevel (const juce::String& key, float magnitude) noexcept
{
    if (const auto found = mLevelMap.find (key); found != mLevelMap.end())
        found->second.store (magnitude, std::memory_order_relaxed);
}

std::atomic<float>* QRVProcessorNodeBase::findLevelSlot (const juce::String& key) noexcept
{
    const auto found = mLevelMap.find (key);
    // A std::map never moves its elements, so the pointer stays valid while the key remains, even
    // if other keys are added.
    return found != mLevelMap.end() ? &found->second : nullptr;
}

void QRVProcessorNodeBase::addLevelKey (const juce::String& key)
{
    // The atomic can be neither copied nor moved, so it is built in place. An existing key keeps
    // its current level.
    mLevelMap.emplace (std::piecewise_construct, std::forward_as_tuple (key), std::forward_as_tuple (0.0f));
}

QRVCircularBuffer& QRVProcessorNodeBase::addCircularBuffer()
{
    // Each ring has its own allocation, so the returned reference survives growth of the vector.
    // The ring has no capacity until prepareToPlay sizes it.
    mCircularBuffers.push_back (std::make_unique<QRVCircularBuffer>());
    return *mCircularBuffers.back();
}

void QRVProcessorNodeBase::_writeToLog (int level, const juce::String& text) const
{
    QRVCoreLogSeam::write (mProcessorInterface, level, text);
}
