#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Value-tree operations the framework needs beyond JUCE's. Message thread (they change trees
    that listeners follow). */
namespace QRVValueTreeHelpers
{
    /** Makes the destination's properties and children those of the source, in the source's order.
        juce::ValueTree::copyPropertiesAndChildrenFrom keeps the places of the properties the
        destination already has, so a restored tree would be written back in the order of the tree
        it was restored into, not in the order it was saved in. Listeners hear of every change; an
        invalid source changes nothing. */
    void replaceContent (juce::ValueTree& destination, const juce::ValueTree& source);
}
