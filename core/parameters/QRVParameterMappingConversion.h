#pragma once

#include <optional>
#include <juce_core/juce_core.h>

class QRVParameter;

/** Carries a parameter's value across a change between time-related mappings (a rate in Hz to a
    time, a time to a tempo-synced division, ...), so that the new mapping stands for the same
    duration instead of the same knob position. Owned by its parameter; message thread only, under
    the owning node's callback lock. */
class QRVParameterMappingConversion
{
public:
    explicit QRVParameterMappingConversion (QRVParameter* owner) : mParameter (owner) {}

    /** Whether a mapping type takes part in value conversion (exact, case-sensitive text). */
    static bool isMappingSupported (const juce::Identifier& mappingType);

    /** Called by the parameter right after its current mapping changed, while its mapped value
        still reads in the previous mapping's units: sets the value that the new mapping gives the
        same time, or keeps the normalised position where no rule applies (also while the previous
        kind is unknown or the same as the new one). */
    void convertToCurrentMapping();

    QRVParameter* const mParameter;
    /** The mapping type used last; empty until the first change or re-selection primes it. */
    juce::String mLastMappingName;
    /** The mapped value at the last change of mapping. */
    float mLastMappedValue = 0.0f;

private:
    /** The new mapped value by the first rule that applies to the pair, or nothing. */
    std::optional<double> _convertBetweenTimeMappings (float mappedValue, const juce::Identifier& newType) const;

    JUCE_DECLARE_NON_COPYABLE (QRVParameterMappingConversion)
};
