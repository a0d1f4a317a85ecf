#include "processor/TiravoAudioProcessor.h"
#include "ui/shell/TiravoAudioProcessorEditor.h"

#include "QRVLv2RuntimeKeeper.h"

// The plug-in wrappers create every instance through this function; the editor lives a layer
// above the processor, so it is handed in here.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    if (juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_LV2)
        qrvKeepLv2RuntimeAlive();

    return new TiravoAudioProcessor ([] (TiravoAudioProcessor& processor) -> juce::AudioProcessorEditor*
                                     { return new TiravoAudioProcessorEditor (processor); });
}
