#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"

#include <juce_core/juce_core.h>

#include <functional>

class QRVProcessorNodeBase;

/** Resets a node's state when the host transport starts or stops, as the settings ask: on a stop
    it fades the node's input and output to silence, runs the reset action once the input is
    silent, and fades both back in.

    The fades run on the audio thread inside the node's block, under the node's callback lock;
    they never allocate. */
class QRVProcessorNodePlaybackResetHelper : public QRVProcessorAccess
{
public:
    /** Machine-wide setting, bool: reset when the transport starts. */
    inline static const juce::Identifier NODE_START_RESET_IDENTIFIER { "NODE_START_RESET" };
    /** Machine-wide setting, bool: reset when the transport stops. */
    inline static const juce::Identifier NODE_STOP_RESET_IDENTIFIER { "NODE_STOP_RESET" };

    /** Registers the settings' defaults (start reset off, stop reset on) where the machine-wide
        settings lack them. Message thread, with the node's construction. */
    QRVProcessorNodePlaybackResetHelper (QRVProcessorInterface* processorInterface,
                                         QRVProcessorNodeBase& node,
                                         std::function<void()> resetAction);

    /** Prepares both fades. */
    void prepareToPlay (double sampleRate, int blockSize);

    /** Starts both fades to silence, each unless it is silent already. */
    void beginFadeOuts() noexcept;

    /** Applies the input-side fade. When it has just reached silence, runs the reset action and
        starts the fade back in. */
    void processInputFade (float* left, float* right, int numSamples);
    /** Applies the output-side fade; when it has just reached silence, starts the fade back in. */
    void processOutputFade (float* left, float* right, int numSamples) noexcept;

    /** Runs the reset action at once, without a fade. */
    void performReset() const;

    QRVProcessorNodeBase& getNode() const noexcept { return mNode; }
    const QRVFunctionalFadeOut& getInputFade() const noexcept  { return mInputFade; }
    const QRVFunctionalFadeOut& getOutputFade() const noexcept { return mOutputFade; }

private:
    QRVProcessorNodeBase& mNode;
    const std::function<void()> mResetAction;
    QRVFunctionalFadeOut mInputFade, mOutputFade;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVProcessorNodePlaybackResetHelper)
};
