#pragma once

#include <juce_core/juce_core.h>

/** The effect's host parameters. */
namespace QRVParameters
{
    /** Host parameter identifiers in host index order: the effect node's name, "_" and the
        parameter's name within the node. Index 4 is the parameter shown as Shift. An index past the
        end reads as the empty text. */
    inline const juce::StringArray StringID {
        "QRVTiravoNode_Main_InputGain",
        "QRVTiravoNode_Main_OutputGain",
        "QRVTiravoNode_Main_WetDry",
        "QRVTiravoNode_Main_Morph",
        "QRVTiravoNode_Main_Offset",
        "QRVTiravoNode_Main_Pinch",
        "QRVTiravoNode_Main_Spread",
        "QRVTiravoNode_Main_Scale"
    };
}
