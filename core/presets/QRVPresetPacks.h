#pragma once

#include <juce_core/juce_core.h>

class QRVProcessorInterface;

/** The instance's view of preset packs. Holds no state: packs are described by the preset files
    and the current-preset record. */
class QRVPresetPacks
{
public:
    explicit QRVPresetPacks (QRVProcessorInterface* processorInterface);

private:
    QRVProcessorInterface* const mProcessorInterface;

    JUCE_DECLARE_NON_COPYABLE (QRVPresetPacks)
};
