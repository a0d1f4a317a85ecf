#include "core/parameters/QRVParameterMappingConversion.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/parameters/QRVMappingHelpers.h"
#include "core/parameters/QRVParameter.h"
#include "definitions/TimeMappingIDs.h"

#include <cmath>

namespace
{
    /** The MIDI note number of a frequency, in float. */
    float _midiNoteForFrequency (float hertz)
    {
        return 12.0f * std::log2 (hertz / 440.0f) + 69.0f;
    }

    /** 1 / x with a zero standing for "none" both ways, as the time mappings read it. */
    float _reciprocal (float x)
    {
        return x != 0.0f ? 1.0f / x : 0.0f;
    }
}

bool QRVParameterMappingConversion::isMappingSupported (const juce::Identifier& mappingType)
{
    static const juce::StringArray supported {
        "Hz", "Time", "SyncRate", "SyncRateWhole", "SyncRateDotted", "SyncRateTriplet", "SyncRateInverted",
        "SyncRateZeroStart", "NoteNameToMidiNote", "SyncRateZeroStartFree", "SyncRateWholeInverted",
        "SyncRateDottedInverted", "SyncRateTripletInverted"
    };

    return supported.contains (mappingType.toString(), false);
}

void QRVParameterMappingConversion::convertToCurrentMapping()
{
    const float mappedValue = mParameter->getMappedValue();
    const auto& newMapping = mParameter->getCurrentMapping();
    const auto newName = newMapping.mMappingType.toString();

    mLastMappedValue = mappedValue;

    // A conversion needs to know what the value meant: the previous mapping of another kind.
    std::optional<double> newValue;
    if (mLastMappingName.isNotEmpty() && mLastMappingName != newName)
        if (const auto converted = _convertBetweenTimeMappings (mappedValue, newMapping.mMappingType))
            newValue = newMapping.mRange.snapToLegalValue (*converted);

    // Otherwise (or when the rule gives no number, as for the period of a negative rate) the
    // position stays, and the mapped value follows the new range.
    if (! newValue.has_value() || ! std::isfinite (*newValue))
        newValue = newMapping.mRange.snapToLegalValue (newMapping.mRange.convertFrom0to1 (mParameter->getValue()));

    mParameter->_setMappedValueDeferringHost ((float) *newValue);
    mLastMappingName = newName;
    mLastMappedValue = (float) *newValue;
}

std::optional<double> QRVParameterMappingConversion::_convertBetweenTimeMappings (float mappedValue,
                                                                                  const juce::Identifier& newType) const
{
    const juce::Identifier previousType (mLastMappingName);
    if (! (isMappingSupported (previousType) && isMappingSupported (newType)))
        return std::nullopt;

    auto* locator = mParameter->mProcessorInterface;
    const float bpm = locator != nullptr ? locator->getLastBPM() : 120.0f;
    const auto newName = newType.toString();

    if (newName == "Time")
        return QRVMappingHelpers::time_mapping_to_seconds (mappedValue, previousType, bpm);

    // Before the rule for times below, which would search "Hz" for a division and find none.
    if (newName == "Hz")
    {
        const double seconds = QRVMappingHelpers::time_mapping_to_seconds (mappedValue, previousType, bpm);
        return seconds != 0.0 ? 1.0 / seconds : 0.0;
    }

    if (mLastMappingName == "Time")
    {
        if (newType == TimeMappingIDs::NoteNameToMidiNote)
            return _midiNoteForFrequency (_reciprocal (mappedValue));

        return QRVMappingHelpers::get_closest_time_division_index_for_mapping_type (mappedValue, newType, bpm);
    }

    if (mLastMappingName == "Hz")
    {
        if (newType == TimeMappingIDs::NoteNameToMidiNote)
            return _midiNoteForFrequency (mappedValue);

        return QRVMappingHelpers::get_closest_time_division_index_for_mapping_type (_reciprocal (mappedValue), newType, bpm);
    }

    return std::nullopt;
}
