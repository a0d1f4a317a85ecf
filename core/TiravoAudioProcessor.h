#pragma once

#include "core/QRVProcessorBase.h"

/** The plug-in instance the wrappers create: the processor base and the editor factory. */
class TiravoAudioProcessor final : public QRVProcessorBase
{
public:
    TiravoAudioProcessor() = default;

    /** Until the product's own editor stands, hosts get JUCE's generic parameter editor. */
    juce::AudioProcessorEditor* createEditor() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TiravoAudioProcessor)
};
