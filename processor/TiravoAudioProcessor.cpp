#include "processor/TiravoAudioProcessor.h"

#include "core/helpers/QRVVersion.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"

TiravoAudioProcessor::TiravoAudioProcessor (EditorFactory makeEditor)
    : QRVProcessorBase ([] (QRVProcessorInterface* locator) { return std::make_unique<QRVTiravoNode> (locator); }),
      mMakeEditor (std::move (makeEditor))
{
    // A first run has no sub-preset to initialise to or step through: the fresh node's default
    // state becomes the user's "DEFAULT" (never replacing one that is there).
    if (auto* presets = getPresetManagerInterface())
        if (auto* subPresets = presets->getSubPresetActions())
            subPresets->createDefaultSubPresetIfMissing (QRVNodeDefines::EFFECT_NODE_ID, QRVVersion::PRODUCT_NAME);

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
