#pragma once

#include <juce_core/juce_core.h>

/** Base of every DSP node of the processor graph. */
class QRVProcessorNodeBase
{
public:
    // Keys of a node's level map: the peak of each block's input and output, left and right.

    inline static const juce::String INPUT_AMP_LEFT { "INPUT_AMP_LEFT" };
    inline static const juce::String INPUT_AMP_RIGHT { "INPUT_AMP_RIGHT" };
    inline static const juce::String OUTPUT_AMP_LEFT { "OUTPUT_AMP_LEFT" };
    inline static const juce::String OUTPUT_AMP_RIGHT { "OUTPUT_AMP_RIGHT" };
};
