#pragma once

#include "processor/QRVProcessorBase.h"

/** The plug-in instance the wrappers create: the processor base and the editor factory. */
class TiravoAudioProcessor final : public QRVProcessorBase
{
public:
    TiravoAudioProcessor();
    /** Stops the background jobs before any part of the instance goes. */
    ~TiravoAudioProcessor() override;

    /** Until the product's own editor stands, hosts get JUCE's generic parameter editor. */
    juce::AudioProcessorEditor* createEditor() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TiravoAudioProcessor)
};
