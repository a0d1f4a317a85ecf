#pragma once

#include <map>
#include <juce_core/juce_core.h>

/** Names that belong to the effect's node "QRVTiravoNode_Main": its live properties, the
    modulation property names of its eight parameters and the channel names of the connections
    tree. */
namespace QRVTiravoNodeInfo
{
    //==============================================================================
    // Live properties of the node's state tree; the node caches them for the audio thread.

    /** bool: the filter paths are combined in parallel instead of in series. */
    inline const juce::Identifier ParallelModePropertyIdentifier { "ParallelMode" };
    /** bool: listen to the difference that the soloed path makes. */
    inline const juce::Identifier SoloFilterDifferencePropertyIdentifier { "SoloFilterDifference" };
    /** bool: adaptive Q on. */
    inline const juce::Identifier AdaptiveQModePropertyIdentifier { "AdaptiveQMode" };
    /** bool: where the input gain sits relative to the dry signal. */
    inline const juce::Identifier InputSendModePropertyIdentifier { "InputSendMode" };
    /** int: the option of the output limiter. */
    inline const juce::Identifier LimitingOptionPropertyIdentifier { "LimitingOption" };

    //==============================================================================
    // Per-parameter modulation property names: parameter name + "ModAmount", "ModBypass",
    // "ModBiPolar", "ModRemapSkew" and "DepthModRange". The effect has no modulation source, so
    // nothing reads them yet.

    inline const juce::String InputGainModAmountPropertyString { "InputGainModAmount" };
    inline const juce::String InputGainModBypassPropertyString { "InputGainModBypass" };
    inline const juce::String InputGainModBiPolarPropertyString { "InputGainModBiPolar" };
    inline const juce::String InputGainModRemapSkewPropertyString { "InputGainModRemapSkew" };
    inline const juce::String InputGainDepthModRangePropertyString { "InputGainDepthModRange" };

    inline const juce::String OutputGainModAmountPropertyString { "OutputGainModAmount" };
    inline const juce::String OutputGainModBypassPropertyString { "OutputGainModBypass" };
    inline const juce::String OutputGainModBiPolarPropertyString { "OutputGainModBiPolar" };
    inline const juce::String OutputGainModRemapSkewPropertyString { "OutputGainModRemapSkew" };
    inline const juce::String OutputGainDepthModRangePropertyString { "OutputGainDepthModRange" };

    inline const juce::String WetDryModAmountPropertyString { "WetDryModAmount" };
    inline const juce::String WetDryModBypassPropertyString { "WetDryModBypass" };
    inline const juce::String WetDryModBiPolarPropertyString { "WetDryModBiPolar" };
    inline const juce::String WetDryModRemapSkewPropertyString { "WetDryModRemapSkew" };
    inline const juce::String WetDryDepthModRangePropertyString { "WetDryDepthModRange" };

    inline const juce::String MorphModAmountPropertyString { "MorphModAmount" };
    inline const juce::String MorphModBypassPropertyString { "MorphModBypass" };
    inline const juce::String MorphModBiPolarPropertyString { "MorphModBiPolar" };
    inline const juce::String MorphModRemapSkewPropertyString { "MorphModRemapSkew" };
    inline const juce::String MorphDepthModRangePropertyString { "MorphDepthModRange" };

    inline const juce::String OffsetModAmountPropertyString { "OffsetModAmount" };
    inline const juce::String OffsetModBypassPropertyString { "OffsetModBypass" };
    inline const juce::String OffsetModBiPolarPropertyString { "OffsetModBiPolar" };
    inline const juce::String OffsetModRemapSkewPropertyString { "OffsetModRemapSkew" };
    inline const juce::String OffsetDepthModRangePropertyString { "OffsetDepthModRange" };

    inline const juce::String PinchModAmountPropertyString { "PinchModAmount" };
    inline const juce::String PinchModBypassPropertyString { "PinchModBypass" };
    inline const juce::String PinchModBiPolarPropertyString { "PinchModBiPolar" };
    inline const juce::String PinchModRemapSkewPropertyString { "PinchModRemapSkew" };
    inline const juce::String PinchDepthModRangePropertyString { "PinchDepthModRange" };

    inline const juce::String SpreadModAmountPropertyString { "SpreadModAmount" };
    inline const juce::String SpreadModBypassPropertyString { "SpreadModBypass" };
    inline const juce::String SpreadModBiPolarPropertyString { "SpreadModBiPolar" };
    inline const juce::String SpreadModRemapSkewPropertyString { "SpreadModRemapSkew" };
    inline const juce::String SpreadDepthModRangePropertyString { "SpreadDepthModRange" };

    inline const juce::String ScaleModAmountPropertyString { "ScaleModAmount" };
    inline const juce::String ScaleModBypassPropertyString { "ScaleModBypass" };
    inline const juce::String ScaleModBiPolarPropertyString { "ScaleModBiPolar" };
    inline const juce::String ScaleModRemapSkewPropertyString { "ScaleModRemapSkew" };
    inline const juce::String ScaleDepthModRangePropertyString { "ScaleDepthModRange" };

    //==============================================================================
    // Channel names of the connections tree. 0 and 1 are the left and right audio channels, 4096
    // the graph's MIDI channel. A connection's source channel is named through the output maps,
    // its destination channel through the input maps.

    inline const std::map<int, juce::String> InputIDToNameMap {
        { 0, "AudioIn0" },
        { 1, "AudioIn1" },
        { 4096, "MidiChannelIndex" }
    };

    inline const std::map<int, juce::String> OutputIDToNameMap {
        { 0, "AudioOut0" },
        { 1, "AudioOut1" },
        { 4096, "MidiChannelIndex" }
    };

    /** The inverse of InputIDToNameMap. */
    inline const std::map<juce::String, int> InputNameToIDMap {
        { "AudioIn0", 0 },
        { "AudioIn1", 1 },
        { "MidiChannelIndex", 4096 }
    };

    /** The inverse of OutputIDToNameMap. */
    inline const std::map<juce::String, int> OutputNameToIDMap {
        { "AudioOut0", 0 },
        { "AudioOut1", 1 },
        { "MidiChannelIndex", 4096 }
    };
}
