/*
 * Turns a slot index stored in a tree property into the graph id of the node in that slot.
 */
#include "core/nodes/QRVProcessorGroup.h"

#include "core/nodes/QRVNodeInterface.h"

QRVProcessorGroup::QRVProcessorGroup (juce::String activeSlotPropertyName, juce::ValueTree valueTree,
                                      juce::Array<QRVNodeInterface*> slotProcessors)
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
    // The array's operator[] gives nullptr outside its bounds, so a missing property (-1) or a
    // too-large index ends in -1.
    auto* processor = mSlotProcessors[index];
    return processor != nullptr ? processor->getNodeID() : -1;
}
