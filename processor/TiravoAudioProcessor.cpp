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
    // First: from here no callback of the instance runs on the message thread until it is gone.
    holdMessageThreadUntilDestroyed();
    stopMessageThreadWork();
    stopBackgroundWork();
}

juce::AudioProcessorEditor* TiravoAudioProcessor::createEditor()
{
    if (mMakeEditor)
        return mMakeEditor (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}
