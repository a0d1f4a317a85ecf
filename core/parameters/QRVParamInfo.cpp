/*
 * Builds the state-tree property names under which a parameter's modulation settings are kept,
 * slot by slot.
 */
#include "core/parameters/QRVParamInfo.h"

juce::Identifier QRVParamInfo::getModIdentifier (ModulatorPropertyType type, int modulatorIndex) const
{
    // Clamped because the value indexes fixed-size arrays below, and an enum can carry other
    // integers.
    const auto typeIndex = (size_t) juce::jlimit (0, numModulatorPropertyTypes - 1, (int) type);

    if (juce::isPositiveAndBelow (modulatorIndex, (int) modIdentifierOverrides.size()))
    {
        const auto& overrideName = modIdentifierOverrides[(size_t) modulatorIndex][typeIndex];
        if (overrideName.isNotEmpty())
            return overrideName;
    }

    return modIdentifierStems[typeIndex] + juce::String (modulatorIndex);
}
