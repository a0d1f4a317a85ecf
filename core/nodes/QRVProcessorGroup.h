#pragma once

#include <juce_data_structures/juce_data_structures.h>

class QRVNodeInterface;

/** A group of processor slots, one of which is active: the tree property named by the group says
    which. Nothing in this product makes one. */
class QRVProcessorGroup
{
public:
    QRVProcessorGroup (juce::String activeSlotPropertyName, juce::ValueTree valueTree,
                       juce::Array<QRVNodeInterface*> slotProcessors);

    /** The node id of the active slot's processor; -1 when the property names no slot. */
    int getActiveProcessorSlotNodeID() const;

    const juce::Array<QRVNodeInterface*>& getSlotProcessors() const noexcept { return mSlotProcessors; }

private:
    const juce::String mActiveSlotPropertyName;
    juce::ValueTree mValueTree;
    juce::Array<QRVNodeInterface*> mSlotProcessors;
};
