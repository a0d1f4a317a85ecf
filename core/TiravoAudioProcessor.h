#pragma once

#include "core/QRVParameterManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in instance as the host sees it: until the processor base stands, a thin shell with
    the product's registration data, bus layouts and eight host parameters that passes audio
    through unchanged. Its state is the "Parameters" tree. */
class TiravoAudioProcessor : public juce::AudioProcessor
{
public:
    TiravoAudioProcessor();
    ~TiravoAudioProcessor() override = default;

    //==============================================================================
    const juce::String getName() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    /** Audio thread. Allocates nothing; a mono input is copied to both outputs. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    //==============================================================================
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    /** The parameters' "Parameters" tree as binary XML. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Applies a saved "Parameters" tree; anything else changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    QRVParameterManager mParameterManager { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TiravoAudioProcessor)
};
