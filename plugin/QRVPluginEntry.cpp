#include "processor/TiravoAudioProcessor.h"
#include "ui/shell/TiravoAudioProcessorEditor.h"

// The plug-in wrappers create every instance through this function; the editor lives a layer
// above the processor, so it is handed in here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TiravoAudioProcessor ([] (TiravoAudioProcessor& processor) -> juce::AudioProcessorEditor*
                                     { return new TiravoAudioProcessorEditor (processor); });
}
