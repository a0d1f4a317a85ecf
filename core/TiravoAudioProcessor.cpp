/*
 * Hands the host a new generic editor, which the caller owns.
 */
#include "core/TiravoAudioProcessor.h"

juce::AudioProcessorEditor* TiravoAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}
