/*
 * Pins the names and numbers by which nodes, their properties, the host parameters and the preset
 * sections are identified. Most checks compare a whole table with a literal copy, so a renamed,
 * added or moved entry fails. Position matters in the lists, because parameters and sections are
 * looked up by index.
 */
#include "definitions/QRVNodeDefines.h"

#include "definitions/PresetSectionStrings.h"
#include "definitions/QRVKeyTableTestHelpers.h"
#include "definitions/QRVParameters.h"

namespace QRVNodeDefinesTest
{
namespace
{

TEST (QRVNodeDefines, NodeNamesMapToIdsOneToFiveInGraphOrder)
{
    // Map equality compares sizes and all pairs, so an extra node name fails just as a changed id
    // does.
    const std::map<juce::String, int> expected { { "AudioInputNode", 1 },
                                                 { "MidiInputNode", 2 },
                                                 { "QRVTiravoNode_Main", 3 },
                                                 { "AudioOutputNode", 4 },
                                                 { "MidiOutputNode", 5 } };

    EXPECT_EQ (QRVNodeDefines::NodeStringToIDMap, expected);

    // Names compare exactly; no name maps to id 0.
    EXPECT_EQ (QRVNodeDefines::NodeStringToIDMap.count ("audioinputnode"), 0u);
    // The bare type name is not a node name: only the form ending in _Main is in the map.
    EXPECT_EQ (QRVNodeDefines::NodeStringToIDMap.count ("QRVTiravoNode"), 0u);

    for (const auto& entry : QRVNodeDefines::NodeStringToIDMap)
        EXPECT_NE (entry.second, 0);
}

TEST (QRVNodeDefines, EffectNodeTypeNameHasNoMainSuffix)
{
    EXPECT_EQ (qrvToVector (QRVNodeDefines::NodeTypeString), std::vector<juce::String> { "QRVTiravoNode" });
}

TEST (QRVNodeDefines, EveryNodeCarriesBypassedThenSubPresetName)
{
    // Guards the two subscripts below, which would otherwise read outside the container if it were
    // shorter.
    ASSERT_EQ (QRVNodeBasePropertyIdentifiers.size(), 2u);
    qrvExpectKeys ({ { QRVNodeBasePropertyIdentifiers[0], "Bypassed" },
                     { QRVNodeBasePropertyIdentifiers[1], "SubPresetName" } });
}

TEST (QRVParameters, HostIdentifiersAreNodeNameUnderscoreParameterName)
{
    // In parameter index order. The loop adds the node name and an underscore, so entry 3, Morph,
    // must read QRVTiravoNode_Main_Morph.
    const std::vector<juce::String> parameterNames { "InputGain", "OutputGain", "WetDry", "Morph",
                                                     "Offset", "Pinch", "Spread", "Scale" };

    ASSERT_EQ (QRVParameters::StringID.size(), (int) parameterNames.size());

    for (int index = 0; index < (int) parameterNames.size(); ++index)
        EXPECT_EQ (QRVParameters::StringID[index], "QRVTiravoNode_Main_" + parameterNames[(size_t) index]) << index;

    // The parameter shown as Shift keeps the identifier Offset.
    EXPECT_EQ (QRVParameters::StringID[4], "QRVTiravoNode_Main_Offset");
    // StringArray returns an empty string for an index out of range. Index 8 is one past the last
    // parameter, and -1 is the usual result of a failed search.
    EXPECT_TRUE (QRVParameters::StringID[8].isEmpty());
    EXPECT_TRUE (QRVParameters::StringID[-1].isEmpty());
}

TEST (PresetSectionStrings, SixSectionsInSectionNumberOrder)
{
    // The position is the section number, counted from 0, so index 6 below is the first one
    // without a section.
    const std::vector<juce::String> expected { "Node_Properties", "Processor_Group_States", "Processor_Group_Bank_States",
                                               "Parameters", "Global_Properties", "Connections" };

    EXPECT_EQ (qrvToVector (PresetSectionStrings), expected);
    EXPECT_TRUE (PresetSectionStrings[6].isEmpty());
}

} // namespace
} // namespace QRVNodeDefinesTest
