#include "ui/shell/QRVEditorBase.h"

QRVEditorBase::QRVEditorBase (juce::AudioProcessor& processor, QRVProcessorInterface* processorInterface)
    : juce::AudioProcessorEditor (processor),
      QRVProcessorAccess (processorInterface),
      QRVMessageListener (processorInterface)
{
}

QRVEditorBase::~QRVEditorBase() = default;
