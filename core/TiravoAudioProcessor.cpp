#include "core/TiravoAudioProcessor.h"

TiravoAudioProcessor::TiravoAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    mParameterManager.registerParameters (*this);
}

const juce::String TiravoAudioProcessor::getName() const
{
    return "Tiravo";
}

bool TiravoAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    const bool inputOk = input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
    return inputOk && output == juce::AudioChannelSet::stereo();
}

void TiravoAudioProcessor::prepareToPlay (double, int)
{
}

void TiravoAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    const int numInputs = getTotalNumInputChannels();
    const int numOutputs = getTotalNumOutputChannels();

    if (numInputs == 1 && numOutputs > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

    for (int channel = juce::jmax (numInputs, 2); channel < numOutputs; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

void TiravoAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (const auto xml = mParameterManager.getParameterValueTree().createXml())
        copyXmlToBinary (*xml, destData);
}

void TiravoAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = getXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (tree.hasType (mParameterManager.getParameterValueTree().getType()))
        mParameterManager.setParameterValueTree (tree, true);
}
