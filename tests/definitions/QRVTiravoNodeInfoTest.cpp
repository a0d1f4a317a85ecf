/*
 * Pins the property names and channel maps of the Tiravo node. The modulation names follow a
 * pattern of parameter plus kind, so the test builds the expected text from two short lists and
 * compares it by position. The channel maps exist in both directions, and the tests first fix the
 * id-to-name side and then show that the other side is its exact inverse.
 */
#include "definitions/QRVTiravoNodeInfo.h"

#include "definitions/QRVKeyTableTestHelpers.h"

namespace QRVTiravoNodeInfoTest
{
namespace
{

using namespace QRVTiravoNodeInfo;

TEST (QRVTiravoNodeInfo, LiveProperties)
{
    // These keys do not follow the parameter-plus-kind pattern tested below, so they are written
    // out in full.
    qrvExpectKeys ({ { ParallelModePropertyIdentifier, "ParallelMode" },
                     { SoloFilterDifferencePropertyIdentifier, "SoloFilterDifference" },
                     { AdaptiveQModePropertyIdentifier, "AdaptiveQMode" },
                     { InputSendModePropertyIdentifier, "InputSendMode" },
                     { LimitingOptionPropertyIdentifier, "LimitingOption" } });
}

TEST (QRVTiravoNodeInfo, FortyModulationNamesPerParameterAndKind)
{
    // Rows in parameter order, five kinds each.
    const juce::String* names[] = {
        &InputGainModAmountPropertyString, &InputGainModBypassPropertyString, &InputGainModBiPolarPropertyString, &InputGainModRemapSkewPropertyString, &InputGainDepthModRangePropertyString,
        &OutputGainModAmountPropertyString, &OutputGainModBypassPropertyString, &OutputGainModBiPolarPropertyString, &OutputGainModRemapSkewPropertyString, &OutputGainDepthModRangePropertyString,
        &WetDryModAmountPropertyString, &WetDryModBypassPropertyString, &WetDryModBiPolarPropertyString, &WetDryModRemapSkewPropertyString, &WetDryDepthModRangePropertyString,
        &MorphModAmountPropertyString, &MorphModBypassPropertyString, &MorphModBiPolarPropertyString, &MorphModRemapSkewPropertyString, &MorphDepthModRangePropertyString,
        &OffsetModAmountPropertyString, &OffsetModBypassPropertyString, &OffsetModBiPolarPropertyString, &OffsetModRemapSkewPropertyString, &OffsetDepthModRangePropertyString,
        &PinchModAmountPropertyString, &PinchModBypassPropertyString, &PinchModBiPolarPropertyString, &PinchModRemapSkewPropertyString, &PinchDepthModRangePropertyString,
        &SpreadModAmountPropertyString, &SpreadModBypassPropertyString, &SpreadModBiPolarPropertyString, &SpreadModRemapSkewPropertyString, &SpreadDepthModRangePropertyString,
        &ScaleModAmountPropertyString, &ScaleModBypassPropertyString, &ScaleModBiPolarPropertyString, &ScaleModRemapSkewPropertyString, &ScaleDepthModRangePropertyString
    };

    // Must be in the same order as the rows above, because index / 5 selects the parameter. Index
    // 17 gives 17 / 5 = 3, Morph, and 17 % 5 = 2, ModBiPolar, so the entry must read
    // MorphModBiPolar.
    const char* parameters[] = { "InputGain", "OutputGain", "WetDry", "Morph", "Offset", "Pinch", "Spread", "Scale" };
    // Follows the order within a row. The last kind puts Depth before Mod, unlike the other four,
    // which start with Mod.
    const char* kinds[] = { "ModAmount", "ModBypass", "ModBiPolar", "ModRemapSkew", "DepthModRange" };

    // Eight parameters times five kinds cover the forty names. A row added above needs its
    // parameter too, or index / 5 runs past the end of that list.
    for (size_t index = 0; index < std::size (names); ++index)
        EXPECT_EQ (*names[index], juce::String (parameters[index / 5]) + kinds[index % 5]) << index;

    // Two names spelled out whole, independent of the index arithmetic above.
    EXPECT_EQ (MorphDepthModRangePropertyString, "MorphDepthModRange");
    EXPECT_EQ (MorphModAmountPropertyString, "MorphModAmount");
}

TEST (QRVTiravoNodeInfo, ChannelMapsNameAudioPerSideAndMidiAlike)
{
    // Audio names differ between the sides, AudioIn and AudioOut, while id 4096 carries the same
    // name on both.
    const std::map<int, juce::String> inputs { { 0, "AudioIn0" }, { 1, "AudioIn1" }, { 4096, "MidiChannelIndex" } };
    const std::map<int, juce::String> outputs { { 0, "AudioOut0" }, { 1, "AudioOut1" }, { 4096, "MidiChannelIndex" } };

    EXPECT_EQ (InputIDToNameMap, inputs);
    EXPECT_EQ (OutputIDToNameMap, outputs);
}

TEST (QRVTiravoNodeInfo, NameToIdMapsInvertTheIdToNameMaps)
{
    // Holds references, so the loop inspects the real maps and not copies of them.
    struct Side { const std::map<int, juce::String>& idToName; const std::map<juce::String, int>& nameToID; };

    for (const auto& side : { Side { InputIDToNameMap, InputNameToIDMap }, Side { OutputIDToNameMap, OutputNameToIDMap } })
    {
        // Two ids sharing one name would collapse into a single entry in the inverse map, and the
        // sizes would differ. Equal sizes plus a match for every name make the inverse exact.
        ASSERT_EQ (side.nameToID.size(), side.idToName.size());

        for (const auto& [id, name] : side.idToName)
        {
            // Checked first because at() throws on a missing name, which would hide the name that
            // failed.
            ASSERT_EQ (side.nameToID.count (name), 1u) << name;
            EXPECT_EQ (side.nameToID.at (name), id);
        }
    }

    // An input channel name does not resolve on the output side.
    EXPECT_EQ (OutputNameToIDMap.count ("AudioIn0"), 0u);
    // The ids are not contiguous: nothing lies between audio channel 1 and 4096, so a loop
    // counting up from 0 would not reach every entry.
    EXPECT_EQ (InputIDToNameMap.count (2), 0u);
}

} // namespace
} // namespace QRVTiravoNodeInfoTest
