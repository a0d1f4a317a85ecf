#pragma once

#include <juce_core/juce_core.h>

#include <iterator>

/** The effect's host parameters. */
namespace QRVParameters
{
    /** Host parameter indices, in host order; NUM_PARAMETERS counts them. */
    enum ParameterIndex : int
    {
        INPUT_GAIN_INDEX = 0,
        OUTPUT_GAIN_INDEX,
        WET_DRY_INDEX,
        MORPH_INDEX,
        OFFSET_INDEX,
        PINCH_INDEX,
        SPREAD_INDEX,
        SCALE_INDEX,
        NUM_PARAMETERS
    };

    /** Each parameter's default in its mapped unit (decibels for the gains, fractions for the rest:
        Dry Wet 100 %, Scale 100 %, the others 0). */
    inline constexpr float DEFAULT_MAPPED_VALUES[NUM_PARAMETERS] { 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };

    /** Host parameter identifiers in host index order: the effect node's name, "_" and the
        parameter's name within the node. Index 4 is the parameter shown as Shift. */
    inline constexpr const char* STRING_IDS[] {
        "QRVTiravoNode_Main_InputGain",
        "QRVTiravoNode_Main_OutputGain",
        "QRVTiravoNode_Main_WetDry",
        "QRVTiravoNode_Main_Morph",
        "QRVTiravoNode_Main_Offset",
        "QRVTiravoNode_Main_Pinch",
        "QRVTiravoNode_Main_Spread",
        "QRVTiravoNode_Main_Scale"
    };
    static_assert (std::size (STRING_IDS) == NUM_PARAMETERS, "one identifier per host parameter");

    /** The identifiers as texts. An index past the end reads as the empty text. */
    inline const juce::StringArray StringID { STRING_IDS, NUM_PARAMETERS };
}
