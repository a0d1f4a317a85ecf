#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

/** The face of one DSP node of an instance's processor graph, as the framework's services see it:
    its identity, its state tree and the state operations that presets and sub-presets perform, and
    the modulation offsets its parameters carry, and what generic views read of any node (its
    meter levels and its display name) or need of it (a property written under the node's lock).
    The graph manager hands nodes out through this face; the node base of the audio engine
    implements it. Views use this face and never the node's classes, nor its callback lock.

    Message thread, except where an operation says otherwise. */
class QRVNodeInterface
{
public:
    virtual ~QRVNodeInterface() = default;

    /** The node's graph id (ids start at 1). Any thread. */
    virtual int getNodeID() const noexcept = 0;
    /** The node's type: an index of QRVNodeDefines::NodeTypeString. Any thread. */
    virtual int getNodeType() const noexcept = 0;

    /** The tree that presets and sub-presets read and write. */
    virtual juce::ValueTree& getStateTree() noexcept = 0;
    virtual const juce::ValueTree& getStateTree() const noexcept = 0;

    //==============================================================================
    /** Writes the node's live state into its state tree before the tree is saved. */
    virtual void prepareStateInformation() = 0;
    /** true makes the audio thread render silence for the node until the matching false; the
        node's callback lock is taken only to set the flag. */
    virtual void suspendNodeProcessing (bool shouldBeSuspended) = 0;
    /** Told before a preset or sub-preset replaces the node's state. */
    virtual void stateInformationAboutToChange() = 0;
    /** Copies the properties and children of `source` into the state tree; unless `ignoreLocks`,
        locked properties keep their values. */
    virtual void copyValueTree (juce::ValueTree source, bool ignoreLocks) = 0;
    /** Gives the state tree the node's defaults (a preset without a section for the node). */
    virtual void initUserDefinedProperties() = 0;
    /** Told after the state was replaced; `fromHostState` when a host restore did it. */
    virtual void stateInformationUpdated (bool fromHostState) = 0;
    /** Clears the node's processing state (filters, delay lines, followers). */
    virtual void reset() = 0;

    //==============================================================================
    /** The modulation offset that the node's modulation inputs add to the parameter at its index
        among the node's parameters; 0 where nothing modulates it. Any thread; lock-free. */
    virtual float getModulationValue (int nodeParameterIndex) const noexcept = 0;
    /** The host parameter index that the node parameter at the index is bound to; the index
        itself where the node binds none there. */
    virtual int getHostParameterIndex (int nodeParameterIndex) const noexcept = 0;

    //==============================================================================
    // Keys of a node's meter levels: the peak of each block's input and output, left and right.

    inline static const juce::String INPUT_AMP_LEFT { "INPUT_AMP_LEFT" };
    inline static const juce::String INPUT_AMP_RIGHT { "INPUT_AMP_RIGHT" };
    inline static const juce::String OUTPUT_AMP_LEFT { "OUTPUT_AMP_LEFT" };
    inline static const juce::String OUTPUT_AMP_RIGHT { "OUTPUT_AMP_RIGHT" };

    /** The last block's peak magnitude (linear) under a level key; 0 for a key the node does not
        measure. Any thread; lock-free. */
    virtual float getLevel (const juce::String& key) const noexcept = 0;

    /** The name views show for the node. */
    virtual juce::String getCustomizableDisplayName() = 0;

    /** Runs `write` (a change of the node's state tree, and what follows from it) while the node's
        callback lock is held, so that it never overlaps a block of the node. The caller does not
        wait for a fade-out while it holds the lock: a fade waits for the audio thread, which holds
        the lock for a whole block. Message thread. */
    virtual void writeUnderNodeLock (const std::function<void()>& write) = 0;
};
