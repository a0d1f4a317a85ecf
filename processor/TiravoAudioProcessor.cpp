#include "processor/TiravoAudioProcessor.h"

TiravoAudioProcessor::TiravoAudioProcessor()
{
    startBackgroundWork();
}

TiravoAudioProcessor::~TiravoAudioProcessor()
{
    stopBackgroundWork();
}

juce::AudioProcessorEditor* TiravoAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
