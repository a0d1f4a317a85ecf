/*
 * Turns a processor graph into a flat list of render ops, with all the work done in the
 * constructor. Nodes are first put in dependency order. Then each node in turn gets input slots,
 * with ops that clear, copy, delay or add signals as needed, followed by its process op. The slot
 * lists are the shared state: a label on a slot says which node output it holds at that point in
 * the sequence, so a later node finds its sources by label and a slot can be reused once its label
 * has no readers left. Node delays build up along the same walk, so that paths meeting at a node
 * are aligned.
 */
#include "engine/graph/VarnelRenderSequenceBuilder.h"

#include "engine/graph/VarnelGraphRenderSequence.h"

#include <algorithm>

namespace VarnelAudio
{

namespace
{
    constexpr int midiChannel = AudioProcessorGraph::MIDI_CHANNEL_INDEX;
}

// The order of steps matters: nodes must be sorted before any op is made, because slot lookups and
// delays depend on sources having been handled at earlier steps. Besides filling the sequence,
// construction also sets the graph's latency.
template <typename SequenceType>
RenderSequenceBuilder<SequenceType>::RenderSequenceBuilder (AudioProcessorGraph& graph, SequenceType& sequence)
    : mGraph (graph), mSequence (sequence), mSortedConnections (graph.getConnections())
{
    _orderNodes();

    // These entries must go in before the first slot is taken. They occupy index 0 in both lists,
    // which _takeFreeSlot skips.
    mAudioSlots.push_back (AssignedBuffer::createSilence());
    mMidiSlots.push_back (AssignedBuffer::createSilence());

    for (int step = 0; step < (int) mOrderedNodes.size(); ++step)
    {
        _createRenderingOpsForNode (*mOrderedNodes[(size_t) step], step);
        _markAnyUnusedBuffersAsFree (mAudioSlots, step);
        _markAnyUnusedBuffersAsFree (mMidiSlots, step);
    }

    mGraph.setLatencySamples (mTotalLatency);
    // Slot entries are freed but not removed, so the final list sizes are the highest numbers of
    // slots the ops refer to.
    mSequence.setNumSlots ((int) mAudioSlots.size(), (int) mMidiSlots.size());
}

//==============================================================================
// Each node goes in front of the first placed node that descends from it; a list kept in that
// way stays in dependency order whatever order the nodes were added in.
template <typename SequenceType>
void RenderSequenceBuilder<SequenceType>::_orderNodes()
{
    std::map<const Node*, std::vector<const Node*>> knownParents;

    for (int index = 0; index < mGraph.getNumNodes(); ++index)
    {
        Node* node = mGraph.getNode (index);

        // Each placed node already has its ancestor list, recorded at the end of the pass that
        // placed it, so the lookup finds a finished entry.
        const auto descendant = std::find_if (mOrderedNodes.begin(), mOrderedNodes.end(), [&] (const Node* placed)
        {
            const auto& parents = knownParents[placed];
            return std::find (parents.begin(), parents.end(), node) != parents.end();
        });

        // Without feedback loops this also keeps the node behind its own ancestors: an ancestor of
        // the node is an ancestor of the descendant found here too, and so already stands before
        // it. If no descendant is placed yet, the node goes to the end.
        mOrderedNodes.insert (descendant, node);

        std::vector<const Node*> parents;
        _getAllParentsOfNode (node, parents, knownParents);
        knownParents[node] = std::move (parents);
    }
}

// A node already among the parents is not entered again, which ends feedback loops.
template <typename SequenceType>
void RenderSequenceBuilder<SequenceType>::_getAllParentsOfNode (const Node* child,
                                                                std::vector<const Node*>& parents,
                                                                const std::map<const Node*, std::vector<const Node*>>& knownParents) const
{
    for (const auto& link : child->getInputs())
    {
        const Node* parent = link.otherNode;

        if (parent == child || std::find (parents.begin(), parents.end(), parent) != parents.end())
            continue;

        parents.push_back (parent);

        // A finished list already holds all ancestors of that parent, so merging it replaces
        // another walk up the graph. Only parents that are not placed yet are walked recursively.
        if (const auto known = knownParents.find (parent); known != knownParents.end())
        {
            for (const Node* ancestor : known->second)
                if (std::find (parents.begin(), parents.end(), ancestor) == parents.end())
                    parents.push_back (ancestor);
        }
        else
        {
            _getAllParentsOfNode (parent, parents, knownParents);
        }
    }
}

//==============================================================================
template <typename SequenceType>
void RenderSequenceBuilder<SequenceType>::_createRenderingOpsForNode (Node& node, int step)
{
    auto& processor = *node.getProcessor();
    const int numIns = processor.getTotalNumInputChannels();
    const int numOuts = processor.getTotalNumOutputChannels();
    const int numChannels = std::max (numIns, numOuts);

    // The largest delay among the sources is what the other inputs are padded to. A source later
    // in the order, as in a feedback loop, has no recorded delay yet and counts as 0.
    int maxLatency = 0;
    std::map<int, Sources> sourcesByChannel;

    for (const auto& link : node.getInputs())
    {
        maxLatency = std::max (maxLatency, _getNodeDelay (link.otherNode->nodeID));
        sourcesByChannel[link.thisChannel].push_back ({ link.otherNode->nodeID, link.otherChannel });
    }

    static const Sources noSources;
    const auto sourcesOf = [&] (int channel) -> const Sources&
    {
        const auto found = sourcesByChannel.find (channel);
        return found != sourcesByChannel.end() ? found->second : noSources;
    };

    std::vector<int> slotsToUse;
    slotsToUse.reserve ((size_t) std::max (1, numChannels));
    std::vector<std::pair<NodeAndChannel, int>> inputOnlyCopies;

    for (int channel = 0; channel < numIns; ++channel)
        slotsToUse.push_back (_getInputSlotForAudioChannel (node, step, channel, numOuts, sourcesOf (channel),
                                                            maxLatency, inputOnlyCopies));

    // Outputs without a matching input have no signal to take over. Each slot is labelled at once,
    // since otherwise the next pass would be given the same free slot again.
    for (int channel = numIns; channel < numOuts; ++channel)
    {
        const int slot = _takeFreeSlot (mAudioSlots);
        mAudioSlots[(size_t) slot].channel = { node.nodeID, channel };
        slotsToUse.push_back (slot);
    }

    const int midiSlot = _getInputSlotForMidi (node, step, sourcesOf (midiChannel), maxLatency);

    // The processor writes its MIDI into the slot it reads from, so the slot now holds this node's
    // output. This has to come after the input slot is chosen, because it replaces the label by
    // which the source was found.
    if (processor.producesMidi())
        mMidiSlots[(size_t) midiSlot].channel = { node.nodeID, midiChannel };

    // With sources delayed by 0 and 64 samples and a processor latency of 32, the first source is
    // delayed by 64 and this node is recorded at 64 + 32 = 96.
    const int delay = maxLatency + processor.getLatencySamples();
    mNodeDelays[node.nodeID] = delay;

    // Nodes without audio outputs are the ends of the audio paths, and the slowest of them sets
    // the graph's latency.
    if (numOuts == 0)
        mTotalLatency = std::max (mTotalLatency, delay);

    // This adds something only for a node with no audio channels at all, which then gets the
    // silence slot as its single entry.
    while ((int) slotsToUse.size() < std::max (1, numChannels))
        slotsToUse.push_back (0);

    // The process op must come after the ops that prepare its inputs, as the sequence runs in the
    // order of these calls.
    mSequence.addProcessOp (&node, std::move (slotsToUse), midiSlot);
}

// Returns the slot that the processor reads for this channel and, when the channel is also an
// output, writes in place. A slot may therefore be handed over directly only if no other reader
// still needs its content; otherwise the channel gets a copy.
template <typename SequenceType>
int RenderSequenceBuilder<SequenceType>::_getInputSlotForAudioChannel (Node& node, int step, int channel, int numOuts,
                                                                       const Sources& sources, int maxLatency,
                                                                       std::vector<std::pair<NodeAndChannel, int>>& inputOnlyCopies)
{
    const bool isAlsoOutput = channel < numOuts;

    if (sources.size() > 1)
    {
        const int mixSlot = _getMixedSlot<AudioSignal> (step, channel, sources, maxLatency);
        if (isAlsoOutput)
            mAudioSlots[(size_t) mixSlot].channel = { node.nodeID, channel };
        return mixSlot;
    }

    const int foundSlot = sources.empty() ? -1 : _findSlotHolding (sources.front());

    // No source, or one that no slot holds (a feedback loop): silence. The silence slot itself
    // must never be handed to a channel that the processor writes.
    if (foundSlot < 0)
    {
        if (! isAlsoOutput)
            return 0;

        const int slot = _takeFreeSlot (mAudioSlots);
        mSequence.addClearChannelOp (slot);
        mAudioSlots[(size_t) slot].channel = { node.nodeID, channel };
        return slot;
    }

    const auto& source = sources.front();
    int slot = foundSlot;
    bool madeInputOnlyCopy = false;

    // Other channels of this same node count as readers too. If channels 0 and 1 both read one
    // source, channel 0 gets a copy, and channel 1 gets the original slot or a copy depending on
    // who still reads the source.
    if (_isNeededLater (step, channel, source))
    {
        if (! isAlsoOutput)
        {
            // Input-only channels of one node reading one source share one copy.
            for (const auto& [copiedSource, copySlot] : inputOnlyCopies)
                if (copiedSource == source)
                    return copySlot;

            madeInputOnlyCopy = true;
        }

        const int copySlot = _takeFreeSlot (mAudioSlots);
        mSequence.addCopyChannelOp (copySlot, slot);
        slot = copySlot;

        if (madeInputOnlyCopy)
            inputOnlyCopies.emplace_back (source, slot);
    }

    // The delay comes after the copy, so that it shifts the private copy and not the signal that
    // other readers still expect. A shared input-only copy was already delayed when it was made,
    // which is why the early return above skips this.
    if (const int sourceDelay = _getNodeDelay (source.nodeID); sourceDelay < maxLatency)
        mSequence.addDelayChannelOp (slot, maxLatency - sourceDelay);

    // From here on the slot stands for this node's channel. For an input-only copy the label just
    // keeps the slot from being taken again during this step; nothing reads it as an output.
    if (isAlsoOutput || madeInputOnlyCopy)
        mAudioSlots[(size_t) slot].channel = { node.nodeID, channel };

    return slot;
}

// Returns one MIDI slot that serves as both input and output. A newly taken slot may stay
// unlabelled here, because it is the last slot taken for this node; the caller labels it if the
// processor produces MIDI.
template <typename SequenceType>
int RenderSequenceBuilder<SequenceType>::_getInputSlotForMidi (Node& node, int step, const Sources& sources, int maxLatency)
{
    if (sources.empty())
    {
        const int slot = _takeFreeSlot (mMidiSlots);
        auto& processor = *node.getProcessor();

        if (processor.acceptsMidi() || processor.producesMidi())
            mSequence.addClearMidiBufferOp (slot);

        return slot;
    }

    if (sources.size() > 1)
        return _getMixedSlot<MidiSignal> (step, midiChannel, sources, maxLatency);

    const auto& source = sources.front();
    int slot = _findSlotHolding (source);

    if (slot < 0)
    {
        // A feedback loop: the node reads no MIDI rather than whatever the slot held before.
        slot = _takeFreeSlot (mMidiSlots);
        mSequence.addClearMidiBufferOp (slot);
    }
    else if (_isNeededLater (step, midiChannel, source))
    {
        const int copySlot = _takeFreeSlot (mMidiSlots);
        mSequence.addCopyMidiBufferOp (copySlot, slot);
        slot = copySlot;
    }

    if (const int sourceDelay = _getNodeDelay (source.nodeID); sourceDelay < maxLatency)
        mSequence.addDelayMidiBufferOp (slot, maxLatency - sourceDelay);

    return slot;
}

//==============================================================================
// The slot list and the sequence ops of one kind of signal, so that one mixing routine serves both.
template <typename SequenceType>
struct RenderSequenceBuilder<SequenceType>::AudioSignal
{
    static Slots& slots (RenderSequenceBuilder& builder) noexcept           { return builder.mAudioSlots; }
    static void clear (SequenceType& sequence, int slot)                     { sequence.addClearChannelOp (slot); }
    static void copy (SequenceType& sequence, int destination, int source)   { sequence.addCopyChannelOp (destination, source); }
    static void add (SequenceType& sequence, int destination, int source)    { sequence.addAddChannelOp (destination, source); }
    static void delay (SequenceType& sequence, int slot, int delaySamples)   { sequence.addDelayChannelOp (slot, delaySamples); }
};

template <typename SequenceType>
struct RenderSequenceBuilder<SequenceType>::MidiSignal
{
    static Slots& slots (RenderSequenceBuilder& builder) noexcept           { return builder.mMidiSlots; }
    static void clear (SequenceType& sequence, int slot)                     { sequence.addClearMidiBufferOp (slot); }
    static void copy (SequenceType& sequence, int destination, int source)   { sequence.addCopyMidiBufferOp (destination, source); }
    static void add (SequenceType& sequence, int destination, int source)    { sequence.addAddMidiBufferOp (destination, source); }
    static void delay (SequenceType& sequence, int slot, int delaySamples)   { sequence.addDelayMidiBufferOp (slot, delaySamples); }
};

// Sums several sources into one slot, each delayed to maxLatency before it is added. Delaying
// after the sum would shift all sources by the same amount and leave them misaligned.
template <typename SequenceType>
template <typename Signal>
int RenderSequenceBuilder<SequenceType>::_getMixedSlot (int step, int channel, const Sources& sources, int maxLatency)
{
    int mixSlot = -1;
    size_t mixSource = 0;

    // Mix into the slot of a source that nobody reads later, when there is one.
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const int slot = _findSlotHolding (sources[i]);

        if (slot >= 0 && ! _isNeededLater (step, channel, sources[i]))
        {
            mixSlot = slot;
            mixSource = i;

            if (const int sourceDelay = _getNodeDelay (sources[i].nodeID); sourceDelay < maxLatency)
                Signal::delay (mSequence, mixSlot, maxLatency - sourceDelay);
            break;
        }
    }

    if (mixSlot < 0)
    {
        mixSlot = _takeFreeSlot (Signal::slots (*this));
        // The slot must be marked as taken before the loop below asks for temporary slots, or it
        // would be handed out again and the mix overwritten.
        Signal::slots (*this)[(size_t) mixSlot].setAssignedToAnonymousMix();

        // The slot still holds its previous user's signal, and add ops accumulate, so it has to
        // start from a copy or from silence.
        if (const int firstSlot = _findSlotHolding (sources.front()); firstSlot >= 0)
            Signal::copy (mSequence, mixSlot, firstSlot);
        else
            Signal::clear (mSequence, mixSlot);

        if (const int delay = maxLatency - _getNodeDelay (sources.front().nodeID); delay > 0)
            Signal::delay (mSequence, mixSlot, delay);
    }

    for (size_t i = 0; i < sources.size(); ++i)
    {
        if (i == mixSource)
            continue;

        int slot = _findSlotHolding (sources[i]);
        if (slot < 0)
            continue;

        if (const int sourceDelay = _getNodeDelay (sources[i].nodeID); sourceDelay < maxLatency)
        {
            // A delay op changes its slot in place, so a source with other readers is delayed in a
            // copy. That copy is left unmarked: it is added to the mix right away, and the next
            // source may reuse the same slot.
            if (_isNeededLater (step, channel, sources[i]))
            {
                const int copySlot = _takeFreeSlot (Signal::slots (*this));
                Signal::copy (mSequence, copySlot, slot);
                slot = copySlot;
            }

            Signal::delay (mSequence, slot, maxLatency - sourceDelay);
        }

        Signal::add (mSequence, mixSlot, slot);
    }

    return mixSlot;
}

//==============================================================================
template <typename SequenceType>
int RenderSequenceBuilder<SequenceType>::_takeFreeSlot (Slots& slots)
{
    // Returns the lowest free slot or grows the list. It does not mark the slot, so a caller that
    // needs to keep it must label it before the next call. Growing can move the entries, which is
    // why callers keep indexes rather than references.
    for (size_t i = 1; i < slots.size(); ++i)
        if (slots[i].isFree())
            return (int) i;

    slots.push_back (AssignedBuffer::createFree());
    return (int) slots.size() - 1;
}

template <typename SequenceType>
int RenderSequenceBuilder<SequenceType>::_findSlotHolding (const NodeAndChannel& output) const noexcept
{
    const auto& slots = output.isMIDI() ? mMidiSlots : mAudioSlots;

    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].channel == output)
            return (int) i;

    // This is the normal answer for a source in a feedback loop, whose node has not been handled
    // yet; callers treat it as silence.
    return -1;
}

// Tells whether the output is still read at this step or later, leaving out one input channel of
// the current node. Passing -1 for that channel leaves out none.
template <typename SequenceType>
bool RenderSequenceBuilder<SequenceType>::_isNeededLater (int step, int ignoredChannel, const NodeAndChannel& output) const
{
    const int numNodes = (int) mOrderedNodes.size();

    if (output.isMIDI())
    {
        for (int i = step; i < numNodes; ++i)
        {
            const Node* node = mOrderedNodes[(size_t) i];

            if ((i == step && ignoredChannel == midiChannel) || node->getInputs().empty())
                continue;

            if (_graphHasConnection ({ { output.nodeID, midiChannel }, { node->nodeID, midiChannel } }))
                return true;
        }

        return false;
    }

    // The ignored channel applies to the current node alone; it is reset to -1 after the first
    // pass so that readers on the same channel number of later nodes still count.
    for (int i = step; i < numNodes; ++i, ignoredChannel = -1)
        for (const auto& link : mOrderedNodes[(size_t) i]->getInputs())
            if (link.otherNode->nodeID == output.nodeID && link.otherChannel == output.channelIndex
                && link.thisChannel != ignoredChannel)
                return true;

    return false;
}

// The current step counts as a reader, so a source slot last read at step 5 and still carrying its
// label survives this pass and is freed after step 6. An output that nobody reads is freed right
// after its own step.
template <typename SequenceType>
void RenderSequenceBuilder<SequenceType>::_markAnyUnusedBuffersAsFree (Slots& slots, int step)
{
    const bool pastTheEnd = step >= (int) mOrderedNodes.size();

    for (auto& slot : slots)
        if (slot.isAssigned() && (pastTheEnd || ! _isNeededLater (step, -1, slot.channel)))
            slot.setFree();
}

template <typename SequenceType>
int RenderSequenceBuilder<SequenceType>::_getNodeDelay (NodeID nodeID) const
{
    const auto found = mNodeDelays.find (nodeID);
    return found != mNodeDelays.end() ? found->second : 0;
}

// The binary search relies on the connections being in the order of their less-than operator, as
// taken from the graph at construction.
template <typename SequenceType>
bool RenderSequenceBuilder<SequenceType>::_graphHasConnection (const Connection& connection) const
{
    return std::binary_search (mSortedConnections.begin(), mSortedConnections.end(), connection);
}

// The member templates are defined in this source file, so a further sequence type would need its
// own instantiation here to link.
template class RenderSequenceBuilder<GraphRenderSequence<float>>;

} // namespace VarnelAudio
