#pragma once

#include <juce_core/juce_core.h>

class QRVProcessorInterface;

/** The instance's operations on sub-presets (one node's part of a preset). Holds nothing but the
    locator: all state lives in the managers its operations call. */
class QRVSubPresetActions
{
public:
    explicit QRVSubPresetActions (QRVProcessorInterface* processorInterface);

protected:
    QRVProcessorInterface* const mProcessorInterface;

private:
    JUCE_DECLARE_NON_COPYABLE (QRVSubPresetActions)
};
