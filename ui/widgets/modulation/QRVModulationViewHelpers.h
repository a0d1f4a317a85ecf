#pragma once

#include <array>
#include <juce_graphics/juce_graphics.h>

class QRVProcessorInterface;

/** What the modulation views ask about one connection from modulator M to parameter P: whether
    it exists in the processor graph, whether it has a depth display, and in which colours it is
    drawn. A parameter the instance does not know, or one that takes no modulation, has neither.
    Message thread. */
namespace QRVModulationViewHelpers
{
    bool takesModulation (QRVProcessorInterface* processorInterface, int parameterIndex);
    /** The graph link from the modulation source (node -1, channel 0) into the parameter's node. */
    bool connectionExists (QRVProcessorInterface* processorInterface, int parameterIndex, int modulatorIndex);
    /** Whether anything arrives on the connection's channel of the parameter's node. */
    bool hasDepthDisplay (QRVProcessorInterface* processorInterface, int parameterIndex, int modulatorIndex);
    /** The highlight state's selected modulator, or its default one while none is selected. */
    int getFocusedModulator (QRVProcessorInterface* processorInterface);
    /** The modulator that drives a connection's depth: -1 for a parameter that takes
        modulation, 0 for one that does not. */
    int getDepthModulator (QRVProcessorInterface* processorInterface, int parameterIndex);

    /** The amount colour and the range colour of the connection: the bypassed pair, else the
        selected pair when the focused modulator is M (or, with `depthRule`, the depth
        modulator), else the unselected pair. */
    std::array<juce::Colour, 2> getColourPair (QRVProcessorInterface* processorInterface, int parameterIndex,
                                               int modulatorIndex, bool depthRule);
}
