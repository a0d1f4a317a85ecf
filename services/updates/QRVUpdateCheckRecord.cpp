/*
 * Keeps the times of the last successful and last failed update check as two separate settings.
 * Both record functions share one writer and reading uses one tolerant parser, so without a
 * processor or settings nothing is written and an empty state is read. Recording one outcome
 * leaves the other's time in place; comparing the two tells which is current.
 */
#include "services/updates/QRVUpdateCheckRecord.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"

namespace
{
    void _write (QRVProcessorInterface* processorInterface, const juce::Identifier& id, juce::Time when)
    {
        if (processorInterface == nullptr)
            return;

        if (auto* settings = processorInterface->getGlobalInfo())
            settings->setSetting (id, when.toMilliseconds());
    }

    std::optional<juce::Time> _readTime (QRVGlobalInfoInterface& settings, const juce::Identifier& id)
    {
        const auto value = settings.getSetting (id, {});
        // Void, bool, array and object values are turned away before any conversion.
        if (! (value.isInt() || value.isInt64() || value.isDouble() || value.isString()))
            return std::nullopt;

        // Text goes through a 64-bit parse, since present-day millisecond times do not fit in 32
        // bits. Text without a leading number gives 0 and is dropped below.
        const auto milliseconds = value.isString() ? value.toString().getLargeIntValue() : (juce::int64) value;
        if (milliseconds <= 0)
            return std::nullopt;

        return juce::Time (milliseconds);
    }
}

bool QRVUpdateCheckRecord::State::lastCheckFailed() const noexcept
{
    // A tie counts as failed: with a success at 1000, a failure at 1000 gives true and one at 999
    // gives false.
    return lastFailure.has_value() && (! lastSuccess.has_value() || *lastFailure >= *lastSuccess);
}

void QRVUpdateCheckRecord::recordSuccess (QRVProcessorInterface* processorInterface, juce::Time when)
{
    _write (processorInterface, LAST_SUCCESS, when);
}

void QRVUpdateCheckRecord::recordFailure (QRVProcessorInterface* processorInterface, juce::Time when)
{
    _write (processorInterface, LAST_FAILURE, when);
}

QRVUpdateCheckRecord::State QRVUpdateCheckRecord::read (QRVProcessorInterface* processorInterface)
{
    State state;
    auto* settings = processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr;
    if (settings == nullptr)
        return state;

    state.lastSuccess = _readTime (*settings, LAST_SUCCESS);
    state.lastFailure = _readTime (*settings, LAST_FAILURE);
    return state;
}
