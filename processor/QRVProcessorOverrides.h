#pragma once

#include "processor/QRVProcessorTeardownHold.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's fixed answers to the host: one program, an editor, mono or stereo in to stereo
    out, and the parameter identifiers (reversed for AAX hosts). */
// JUCE 7's VST3 wrapper finds the extensions by dynamic_cast, which needs a public base. The
// teardown hold comes first, so that it outlives juce::AudioProcessor's own destructor.
class QRVProcessorOverrides : public QRVProcessorTeardownHold,
                              public juce::AudioProcessor,
                              public juce::VST3ClientExtensions
{
public:
    explicit QRVProcessorOverrides (const BusesProperties& buses);

    const juce::String getName() const override;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override;
    void changeProgramName (int, const juce::String&) override {}

    /** The VST3 extensions: the object itself. */
    juce::VST3ClientExtensions* getVST3ClientExtensions();
    bool getPluginHasMainInput() const override { return true; }

    /** The main input mono or stereo, the main output stereo; other buses are not examined. */
    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    /** The parameter's identifier (for AAX its characters reversed, cut to 31); the index as
        decimal text for an index outside the list or a parameter without identifier. */
    juce::String getParameterID (int index) override;

    /** The identifier an AAX host stores: reversed, at most 31 characters. */
    static juce::String toAaxParameterID (const juce::String& identifier);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVProcessorOverrides)
};
