#include "processor/TiravoAudioProcessor.h"

#include "engine/node/QRVTiravoNode.h"

TiravoAudioProcessor::TiravoAudioProcessor (EditorFactory makeEditor)
    : QRVProcessorBase ([] (QRVProcessorInterface* locator) { return std::make_unique<QRVTiravoNode> (locator); }),
      mMakeEditor (std::move (makeEditor))
{
    startBackgroundWork();
}

TiravoAudioProcessor::~TiravoAudioProcessor()
{
    stopMessageThreadWork();
    stopBackgroundWork();
}

juce::AudioProcessorEditor* TiravoAudioProcessor::createEditor()
{
    if (mMakeEditor)
        return mMakeEditor (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}
