#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plain processor answers shared by every node of the framework's graph. A node's state
    travels in its state tree, not in the processor's chunk, so the chunk calls do nothing. The
    float processBlock stays for the node to supply. */
class QRVProcessorNodeDeepBase : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    const juce::String getName() const override { return {}; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    void changeProgramName (int, const juce::String&) override {}
    const juce::String getProgramName (int) override { return {}; }

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
};
