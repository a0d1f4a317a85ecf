/*
 * Builds the description of a host parameter from constant tables. getParameterInfo takes one row
 * for the names and the range, lets _makeMapping turn that row into the entry's only mapping, and
 * adds the identifier, default value and modulation names found at the same index elsewhere. A
 * row's position is therefore its host index, and a change of order has to be made in all of these
 * tables together.
 */
#include "core/parameters/QRVParameterTable.h"

#include "core/parameters/QRVTextToValue_Decibel.h"
#include "core/parameters/QRVTextToValue_Percent.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVTiravoNodeInfo.h"

#include <iterator>

namespace
{
    enum class Converter
    {
        decibel,
        percent
    };

    struct TableRow
    {
        const char* displayName;
        // Cannot be derived from the display name: the row shown as "Shift" is called "Offset"
        // within the node, and "Dry Wet" is "WetDry".
        const char* nodeParameterName;
        Converter converter;
        // Both limits are in the mapped unit of the row's converter, so 0.5 is 50 % in a percent
        // row but half a decibel in a decibel row.
        double start;
        double end;
    };

    // Values of decibel mappings are decibels, values of percent mappings fractions (1 is 100 %).
    constexpr TableRow tableRows[] {
        { "Input", "InputGain", Converter::decibel, -60.0, 12.0 },
        { "Output", "OutputGain", Converter::decibel, -60.0, 12.0 },
        { "Dry Wet", "WetDry", Converter::percent, 0.0, 1.0 },
        { "Morph", "Morph", Converter::percent, 0.0, 1.0 },
        { "Shift", "Offset", Converter::percent, -0.5, 0.5 },
        { "Pinch", "Pinch", Converter::percent, -1.0, 1.0 },
        { "Spread", "Spread", Converter::percent, -1.0, 1.0 },
        { "Scale", "Scale", Converter::percent, -2.0, 2.0 }
    };
    // The array takes its size from its rows, so without this check a forgotten row would compile
    // and leave the last index with an empty entry. The order of the rows is not checked.
    static_assert (std::size (tableRows) == QRVParameters::NUM_PARAMETERS, "one table row per host parameter");

    Mapping _makeMapping (const TableRow& row, float defaultValue)
    {
        // Continuous and linear: interval 0, skew 1, no symmetric skew.
        const juce::NormalisableRange<double> range (row.start, row.end);

        // Both gain rows start at -60, which the converter also takes as its silence threshold, so
        // the bottom of their range reads as minus infinity.
        if (row.converter == Converter::decibel)
            return Mapping::withConverter<QRVTextToValue_Decibel> ("Decibel", defaultValue, range);

        return Mapping::withConverter<QRVTextToValue_Percent> ("Percent", defaultValue, range);
    }

    /** Every setting of a connection needs a name of its own that is also a valid XML attribute,
        so the stems are the node's per-parameter property names and a slot's names read
        "InputGainModAmount0", "InputGainModBypass0" and so on. */
    QRVParamInfo::ModulatorPropertyNames _getModulationStems (int index)
    {
        using namespace QRVTiravoNodeInfo;

        // Initialised once, on the first call, even when several threads arrive together. The
        // names are matched by position: amount, bypass, bipolar, remap skew, depth range.
        static const QRVParamInfo::ModulatorPropertyNames stems[QRVParameters::NUM_PARAMETERS] {
            { InputGainModAmountPropertyString, InputGainModBypassPropertyString, InputGainModBiPolarPropertyString,
              InputGainModRemapSkewPropertyString, InputGainDepthModRangePropertyString },
            { OutputGainModAmountPropertyString, OutputGainModBypassPropertyString, OutputGainModBiPolarPropertyString,
              OutputGainModRemapSkewPropertyString, OutputGainDepthModRangePropertyString },
            { WetDryModAmountPropertyString, WetDryModBypassPropertyString, WetDryModBiPolarPropertyString,
              WetDryModRemapSkewPropertyString, WetDryDepthModRangePropertyString },
            { MorphModAmountPropertyString, MorphModBypassPropertyString, MorphModBiPolarPropertyString,
              MorphModRemapSkewPropertyString, MorphDepthModRangePropertyString },
            { OffsetModAmountPropertyString, OffsetModBypassPropertyString, OffsetModBiPolarPropertyString,
              OffsetModRemapSkewPropertyString, OffsetDepthModRangePropertyString },
            { PinchModAmountPropertyString, PinchModBypassPropertyString, PinchModBiPolarPropertyString,
              PinchModRemapSkewPropertyString, PinchDepthModRangePropertyString },
            { SpreadModAmountPropertyString, SpreadModBypassPropertyString, SpreadModBiPolarPropertyString,
              SpreadModRemapSkewPropertyString, SpreadDepthModRangePropertyString },
            { ScaleModAmountPropertyString, ScaleModBypassPropertyString, ScaleModBiPolarPropertyString,
              ScaleModRemapSkewPropertyString, ScaleDepthModRangePropertyString }
        };

        return stems[index];
    }
}

QRVParamInfo QRVParameters::getParameterInfo (int index)
{
    QRVParamInfo info;

    // Has to come before the lookups below, which index four tables without a check of their own.
    if (! juce::isPositiveAndBelow (index, (int) std::size (tableRows)))
        return info;

    const auto& row = tableRows[index];
    info.displayName = row.displayName;
    info.name = row.displayName;
    info.nodeParameterName = row.nodeParameterName;
    info.parameterID = QRVParameters::StringID[index];
    info.nodeID = QRVNodeDefines::EFFECT_NODE_ID;
    // The node's own order equals the host order because every row belongs to the same node.
    info.nodeParameterIndex = index;
    info.versionHint = 1;
    info.isModulatable = true;
    info.modIdentifierStems = _getModulationStems (index);
    info.mappings.add (_makeMapping (row, QRVParameters::DEFAULT_MAPPED_VALUES[index]));
    return info;
}
