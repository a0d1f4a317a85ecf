/*
 * Two independent fades bracket a node's processing, one ahead of it and one behind. beginFadeOuts
 * only arms them; the per-block calls then move them along and turn each one round at silence.
 * Only the input side triggers the reset action, which performReset also runs directly for callers
 * that want no fade.
 */
#include "engine/node/QRVProcessorNodePlaybackResetHelper.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"

QRVProcessorNodePlaybackResetHelper::QRVProcessorNodePlaybackResetHelper (QRVProcessorInterface* processorInterface,
                                                                          QRVProcessorNodeBase& node,
                                                                          std::function<void()> resetAction)
    : QRVProcessorAccess (processorInterface),
      mNode (node),
      mResetAction (std::move (resetAction))
{
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;

    // Without a locator or global info no defaults are registered; QRVTiravoNode::prepareToPlay
    // passes the same false and true as fallbacks when it reads them.
    if (globalInfo != nullptr)
    {
        globalInfo->setDefaultSetting (NODE_START_RESET_IDENTIFIER, false);
        globalInfo->setDefaultSetting (NODE_STOP_RESET_IDENTIFIER, true);
    }
}

void QRVProcessorNodePlaybackResetHelper::prepareToPlay (double sampleRate, int blockSize)
{
    mInputFade.prepareToPlay ((float) sampleRate, (float) blockSize);
    mOutputFade.prepareToPlay ((float) sampleRate, (float) blockSize);
}

void QRVProcessorNodePlaybackResetHelper::beginFadeOuts() noexcept
{
    mInputFade.beginFadeOut();
    mOutputFade.beginFadeOut();
}

void QRVProcessorNodePlaybackResetHelper::processInputFade (float* left, float* right, int numSamples)
{
    mInputFade.processBlock (left, right, numSamples);

    if (mInputFade.hasFadeCompleted())
    {
        // Cleared before the fade-in so that one completed fade-out gives one reset.
        mInputFade.clearFadeCompleted();
        performReset();
        mInputFade.beginFadeIn();
    }
}

void QRVProcessorNodePlaybackResetHelper::processOutputFade (float* left, float* right, int numSamples) noexcept
{
    mOutputFade.processBlock (left, right, numSamples);

    if (mOutputFade.hasFadeCompleted())
    {
        mOutputFade.clearFadeCompleted();
        mOutputFade.beginFadeIn();
    }
}

void QRVProcessorNodePlaybackResetHelper::performReset() const
{
    // Calling an empty std::function would throw, so a missing action is skipped.
    if (mResetAction)
        mResetAction();
}
