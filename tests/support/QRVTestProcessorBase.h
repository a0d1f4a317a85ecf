#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The answers of a processor that has no editor, no programs, no state, no tail and no MIDI, for
    the small processors of tests and benchmarks; a subclass gives its name and its processBlock and
    overrides whatever else it does differently. */
class QRVTestProcessorBase : public juce::AudioProcessor
{
public:
    QRVTestProcessorBase() = default;
    explicit QRVTestProcessorBase (const BusesProperties& buses) : juce::AudioProcessor (buses) {}

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
