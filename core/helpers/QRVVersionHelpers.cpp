/*
 * Splits dotted version texts into three digit strings and compares them part by part as text, so
 * no part is converted to an integer and none can overflow. The setting functions each pass one
 * key to a shared read or write helper, which looks up the machine-wide settings on every call and
 * falls back to "0.0.0", or to doing nothing, when there are none.
 */
#include "core/helpers/QRVVersionHelpers.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"

#include <array>
#include <optional>

namespace
{
    using VersionParts = std::array<juce::String, 3>;

    /** The three parts of a dotted version text, leading zeros dropped (an empty part reads as
        0), or nothing when the text is not three dot-separated numbers. */
    std::optional<VersionParts> _splitVersion (const juce::String& text)
    {
        if (! text.containsOnly (".1234567890"))
            return std::nullopt;

        VersionParts parts;
        size_t count = 0;
        int start = 0;
        for (;;)
        {
            const int dot = text.indexOfChar (start, '.');
            if (count == parts.size())
                return std::nullopt;

            // Dropping leading zeros lets _compareNumbers go by length: 010 becomes 10, and 000
            // becomes empty and is put back as 0.
            auto part = (dot < 0 ? text.substring (start) : text.substring (start, dot)).trimCharactersAtStart ("0");
            parts[count++] = part.isEmpty() ? juce::String ("0") : part;

            if (dot < 0)
                break;
            start = dot + 1;
        }
        return count == parts.size() ? std::optional<VersionParts> (parts) : std::nullopt;
    }

    /** Compares two numbers written as digits without leading zeros, however many digits. */
    int _compareNumbers (const juce::String& first, const juce::String& second)
    {
        // Without leading zeros the longer number is the larger, so 10 beats 9; at equal length,
        // character order is numeric order.
        if (first.length() != second.length())
            return first.length() < second.length() ? -1 : 1;
        return first.compare (second);
    }

    QRVGlobalInfoInterface* _globalInfo (QRVProcessorInterface* processorInterface)
    {
        return processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr;
    }

    juce::String _readVersion (QRVProcessorInterface* processorInterface, const juce::Identifier& key)
    {
        if (auto* globalInfo = _globalInfo (processorInterface))
            return globalInfo->getSetting (key, QRVVersionHelpers::noVersion).toString();
        return QRVVersionHelpers::noVersion;
    }

    void _writeVersion (QRVProcessorInterface* processorInterface, const juce::Identifier& key, const juce::String& version)
    {
        if (auto* globalInfo = _globalInfo (processorInterface))
            globalInfo->setSetting (key, version);
    }
}

bool QRVVersionHelpers::_newVersionGreater (const juce::String& current, const juce::String& candidate, bool majorOnly)
{
    const auto currentParts = _splitVersion (current);
    const auto candidateParts = _splitVersion (candidate);
    if (! currentParts || ! candidateParts)
        return false;

    const size_t partsToCompare = majorOnly ? 1 : 3;
    // The first differing part decides: from 1.4.0 to 1.10.0 the first parts tie, then 10 against
    // 4 gives true.
    for (size_t i = 0; i < partsToCompare; ++i)
        if (const int order = _compareNumbers ((*candidateParts)[i], (*currentParts)[i]); order != 0)
            return order > 0;
    return false;
}

void QRVVersionHelpers::setLastIgnoredVersion (QRVProcessorInterface* processorInterface, const juce::String& version)
{
    _writeVersion (processorInterface, LAST_IGNORED_VERSION, version);
}

juce::String QRVVersionHelpers::getLastIgnoredVersion (QRVProcessorInterface* processorInterface)
{
    return _readVersion (processorInterface, LAST_IGNORED_VERSION);
}

void QRVVersionHelpers::resetLastIgnoredVersion (QRVProcessorInterface* processorInterface)
{
    setLastIgnoredVersion (processorInterface, noVersion);
}

juce::String QRVVersionHelpers::getLastKnownVersion (QRVProcessorInterface* processorInterface)
{
    return _readVersion (processorInterface, LAST_KNOWN_VERSION);
}

void QRVVersionHelpers::setLastForcedVersion (QRVProcessorInterface* processorInterface, const juce::String& version)
{
    _writeVersion (processorInterface, LAST_FORCED_VERSION, version);
}

juce::String QRVVersionHelpers::getLastForcedVersion (QRVProcessorInterface* processorInterface)
{
    return _readVersion (processorInterface, LAST_FORCED_VERSION);
}
