/*
 * Checks the records that QRVParameters::getParameterInfo builds against values written out by
 * hand, so a change to a name, range, default or place in the table has to be made here as well.
 * The first test walks the whole list of expected rows, and the later ones take single records to
 * look at stems, bad indexes and independence between calls. The last two tests cover the lookup
 * of node ids by name and the way getModIdentifier joins a stem and a slot number into a property
 * name. The tests share no changing state, so they can run in any order.
 */
#include "core/parameters/QRVParameterTable.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVTiravoNodeInfo.h"

#include <gtest/gtest.h>

namespace QRVParameterTableTest
{
namespace
{

namespace
{
    // One expected record. The range ends are double because the mapping's main range is compared
    // in double; the same two numbers are narrowed to float to check its float copy.
    struct Row
    {
        int index;
        const char* displayName;
        const char* parameterID;
        const char* nodeParameterName;
        const char* mappingType;
        double start, end;
        float defaultValue;
        const char* modAmountStem;
        const char* depthRangeStem;
    };

    // The display name and the identifiers can differ: index 4 shows "Shift" but is named Offset
    // in its IDs and stems, and index 2 shows "Dry Wet" over WetDry. Changing a display name
    // therefore must not touch the identifier columns.
    const Row rows[] {
        { 0, "Input", "QRVTiravoNode_Main_InputGain", "InputGain", "Decibel", -60, 12, 0, "InputGainModAmount", "InputGainDepthModRange" },
        { 1, "Output", "QRVTiravoNode_Main_OutputGain", "OutputGain", "Decibel", -60, 12, 0, "OutputGainModAmount", "OutputGainDepthModRange" },
        { 2, "Dry Wet", "QRVTiravoNode_Main_WetDry", "WetDry", "Percent", 0, 1, 1, "WetDryModAmount", "WetDryDepthModRange" },
        { 3, "Morph", "QRVTiravoNode_Main_Morph", "Morph", "Percent", 0, 1, 0, "MorphModAmount", "MorphDepthModRange" },
        { 4, "Shift", "QRVTiravoNode_Main_Offset", "Offset", "Percent", -0.5, 0.5, 0, "OffsetModAmount", "OffsetDepthModRange" },
        { 5, "Pinch", "QRVTiravoNode_Main_Pinch", "Pinch", "Percent", -1, 1, 0, "PinchModAmount", "PinchDepthModRange" },
        { 6, "Spread", "QRVTiravoNode_Main_Spread", "Spread", "Percent", -1, 1, 0, "SpreadModAmount", "SpreadDepthModRange" },
        { 7, "Scale", "QRVTiravoNode_Main_Scale", "Scale", "Percent", -2, 2, 1, "ScaleModAmount", "ScaleDepthModRange" },
    };
}

TEST (ParameterTable, EveryRowHoldsItsNamesPlaceRangeDefaultAndModulationNames)
{
    for (const auto& row : rows)
    {
        // The checks are the same for all rows, so a failure needs the parameter ID beside it to
        // tell which row broke.
        SCOPED_TRACE (row.parameterID);
        const auto info = QRVParameters::getParameterInfo (row.index);

        EXPECT_EQ (info.displayName, row.displayName);
        EXPECT_EQ (info.name, row.displayName);
        EXPECT_EQ (info.parameterID, row.parameterID);
        // StringID is read by the same index, so that list and the records have to stay in one
        // order.
        EXPECT_EQ (info.parameterID, QRVParameters::StringID[row.index]);
        EXPECT_EQ (info.nodeParameterName, row.nodeParameterName);
        EXPECT_EQ (info.nodeParameterIndex, row.index);
        EXPECT_EQ (info.nodeID, QRVNodeDefines::getNodeID ("QRVTiravoNode_Main"));
        EXPECT_EQ (info.versionHint, 1);
        EXPECT_TRUE (info.isModulatable);
        EXPECT_EQ (info.modulationChannelOffset, -1);
        EXPECT_EQ (info.defaultMappingIndex, 0);
        EXPECT_TRUE (info.mappingSelectorProperty.isEmpty());
        EXPECT_TRUE (info.modIdentifierOverrides.empty());

        // This has to stop the test on failure, since the reference to element 0 below needs an
        // element to refer to.
        ASSERT_EQ (info.mappings.size(), 1);
        const auto& mapping = info.mappings.getReference (0);
        EXPECT_EQ (mapping.mMappingType.toString(), row.mappingType);
        EXPECT_EQ (mapping.mRange.start, row.start);
        EXPECT_EQ (mapping.mRange.end, row.end);
        EXPECT_EQ (mapping.mRange.interval, 0.0);
        EXPECT_EQ (mapping.mRange.skew, 1.0);
        EXPECT_FALSE (mapping.mRange.symmetricSkew);
        EXPECT_EQ (mapping.mDefaultValue, row.defaultValue);
        // The mapping holds its range twice, in double and in float, and both copies must describe
        // the same ends.
        EXPECT_EQ (mapping.mFloatRange.start, (float) row.start);
        EXPECT_EQ (mapping.mFloatRange.end, (float) row.end);
        EXPECT_TRUE (mapping.mValueToText && mapping.mTextToValue && mapping.mUnitName);
        // The unit name is not the mapping type: type "Decibel" answers the plural "Decibels",
        // while "Percent" is the same in both.
        EXPECT_EQ (mapping.mUnitName (0.0f), juce::String (row.mappingType) == "Decibel" ? "Decibels" : "Percent");

        // Two of the five stems are compared per row; the order of all five is pinned for the
        // Shift parameter in the next test.
        EXPECT_EQ (info.modIdentifierStems[QRVParamInfo::ModAmount], row.modAmountStem);
        EXPECT_EQ (info.modIdentifierStems[QRVParamInfo::DepthModRange], row.depthRangeStem);
    }
}

TEST (ParameterTable, ModulationStemsAreTheNodesPropertyNames)
{
    // Spot check against the node's own constants: the five names of the Shift parameter.
    const auto info = QRVParameters::getParameterInfo (4);
    // The literal indexes 0 to 4 fix the order of the stems: amount, bypass, bipolar, remap skew,
    // depth range. Reordering them would hand one setting's property name to another.
    EXPECT_EQ (info.modIdentifierStems[0], QRVTiravoNodeInfo::OffsetModAmountPropertyString);
    EXPECT_EQ (info.modIdentifierStems[1], QRVTiravoNodeInfo::OffsetModBypassPropertyString);
    EXPECT_EQ (info.modIdentifierStems[2], QRVTiravoNodeInfo::OffsetModBiPolarPropertyString);
    EXPECT_EQ (info.modIdentifierStems[3], QRVTiravoNodeInfo::OffsetModRemapSkewPropertyString);
    EXPECT_EQ (info.modIdentifierStems[4], QRVTiravoNodeInfo::OffsetDepthModRangePropertyString);
}

TEST (ParameterTable, IndexesOutsideTheTableGiveTheEmptyRecord)
{
    // With rows 0 to 7 in the table, -1 and 8 are the nearest indexes outside it on either side,
    // and 1000 lies far beyond.
    for (const int index : { -1, 8, 1000 })
    {
        const auto info = QRVParameters::getParameterInfo (index);
        EXPECT_TRUE (info.mappings.isEmpty()) << index;
        // The empty record carries node id 0, which differs from the -1 that getNodeID answers for
        // an unknown name.
        EXPECT_EQ (info.nodeID, 0);
        EXPECT_EQ (info.modulationChannelOffset, -1);
        EXPECT_FALSE (info.isModulatable);
        EXPECT_TRUE (info.parameterID.isEmpty());
        EXPECT_TRUE (info.modIdentifierStems[0].isEmpty());
    }
}

TEST (ParameterTable, EveryCallBuildsAnIndependentRecord)
{
    auto first = QRVParameters::getParameterInfo (0);
    // Both a function and a string of the first record are altered, so a record shared between
    // calls would show up in the second one.
    first.mappings.getReference (0).mValueToText = nullptr;
    first.name = "changed";

    const auto second = QRVParameters::getParameterInfo (0);
    EXPECT_EQ (second.name, "Input");
    // The converter is called on the next line, so the test must stop here if it is empty.
    ASSERT_TRUE (second.mappings.getReference (0).mValueToText);
    EXPECT_EQ (second.mappings.getReference (0).mValueToText (-6.0f, true), "-6.0 dB");
}

TEST (ParameterTable, NodeIdsByName)
{
    EXPECT_EQ (QRVNodeDefines::getNodeID ("QRVTiravoNode_Main"), 3);
    EXPECT_EQ (QRVNodeDefines::getNodeID ("AudioInputNode"), 1);
    EXPECT_EQ (QRVNodeDefines::getNodeID ("MidiOutputNode"), 5);
    // The lookup is case-sensitive: the effect node's name in lower case is unknown and gives -1.
    EXPECT_EQ (QRVNodeDefines::getNodeID ("qrvtiravonode_main"), -1);
    EXPECT_EQ (QRVNodeDefines::getNodeID (""), -1);
}

TEST (ParamInfo, ModulationPropertyNamesAreStemAndSlotUnlessASlotOverridesThem)
{
    auto info = QRVParameters::getParameterInfo (0);
    EXPECT_EQ (info.getModIdentifier (QRVParamInfo::ModAmount, 3).toString(), "InputGainModAmount3");
    EXPECT_EQ (info.getModIdentifier (QRVParamInfo::ModBypass, 3).toString(), "InputGainModBypass3");
    // The slot is appended as a signed number, so slot -2 brings its own minus sign into the name.
    EXPECT_EQ (info.getModIdentifier (QRVParamInfo::DepthModRange, -2).toString(), "InputGainDepthModRange-2");

    // Each of a slot's five settings has a name of its own.
    juce::StringArray names;
    // Duplicates are dropped while collecting, so two settings sharing a name would leave fewer
    // names than types.
    for (int type = 0; type < QRVParamInfo::numModulatorPropertyTypes; ++type)
        names.addIfNotAlreadyThere (info.getModIdentifier ((QRVParamInfo::ModulatorPropertyType) type, 0).toString());
    EXPECT_EQ (names.size(), QRVParamInfo::numModulatorPropertyTypes);

    // Overrides are looked up by slot first and setting second. This entry belongs to slot 0 and
    // fills just the bypass place: amount of slot 0 has an empty override and falls back to the
    // stem, and slot 1 has no entry at all.
    info.modIdentifierOverrides.push_back ({ "", "FirstSlotBypass", "", "", "" });
    EXPECT_EQ (info.getModIdentifier (QRVParamInfo::ModBypass, 0).toString(), "FirstSlotBypass");
    EXPECT_EQ (info.getModIdentifier (QRVParamInfo::ModAmount, 0).toString(), "InputGainModAmount0");
    EXPECT_EQ (info.getModIdentifier (QRVParamInfo::ModBypass, 1).toString(), "InputGainModBypass1");

    // With empty stems the slot number alone remains.
    QRVParamInfo bare;
    EXPECT_EQ (bare.getModIdentifier (QRVParamInfo::ModRemapSkew, 3).toString(), "3");
    EXPECT_EQ (bare.getModIdentifier (QRVParamInfo::ModAmount, -2).toString(), "-2");
}

} // namespace
} // namespace QRVParameterTableTest
