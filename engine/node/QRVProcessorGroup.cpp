/*
 * Resolves the slot index held in a state property to the node id of the processor in that slot,
 * or -1 when there is none.
 */
#include "engine/node/QRVProcessorGroup.h"

#include "engine/node/QRVProcessorNodeBase.h"

QRVProcessorGroup::QRVProcessorGroup (juce::String activeSlotPropertyName, juce::ValueTree valueTree,
                                      juce::Array<QRVProcessorNodeBase*> slotProcessors)
    : mActiveSlotPropertyName (std::move (activeSlotPropertyName)),
      mValueTree (std::move (valueTree)),
      mSlotProcessors (std::move (slotProcessors))
{
}

int QRVProcessorGroup::getActiveProcessorSlotNodeID() const
{
    if (mActiveSlotPropertyName.isEmpty())
        return -1;

    const int index = (int) mValueTree.getProperty (juce::Identifier (mActiveSlotPropertyName), -1);
    // juce::Array returns null for an index outside its range, so a missing property (-1), an
    // index past the end and an empty slot all end as -1.
    auto* processor = mSlotProcessors[index];
    return processor != nullptr ? processor->getNodeID() : -1;
}
