#pragma once

#include "ui/widgets/bases/QRVComponent.h"

#include <memory>

class QRVButton;
class QRVThreeStateButton;
class QRVKnobContainer;
class QRVEffectPanelBackplate;
class QRVEffectPanelMiniMeter;
class QRVEffectPanelPresetBar;

/** The frame every effect panel shares: the rounded backplate, the preset bar along the top and,
    along the bottom edge, input knob, input-send toggle, input meter, dry/wet slider, output
    meter, output knob and limiter button, laid out on the 746 x 431 base.

    A product derives its panel from the frame and adds its controls in the middle. The owner (the
    main view) completes the panel after construction: it sets mNodeID, creates mPresetBar, binds
    the two meters and calls connectToNode(), which binds the frame's controls to the node and adds
    the three knobs (built here hidden and unattached). Message thread. */
class QRVEffectPanelBase : public QRVComponent
{
public:
    /** `backplateData`/`backplateSize`: the product's embedded background picture (PNG). */
    QRVEffectPanelBase (QRVProcessorInterface* processorInterface, const void* backplateData, size_t backplateSize);
    ~QRVEffectPanelBase() override;

    virtual void resetNode() = 0;
    virtual void connectToNode() = 0;
    /** The sub-preset group the preset bar files and finds this panel's sub-presets under. */
    virtual juce::String getSubPresetGroupName() = 0;
    /** Enables every child in child order, the backplate last; products refine it. */
    virtual void verifyEnablementStates();

    void resized() override;

    std::unique_ptr<QRVButton> mInputSendButton;
    std::unique_ptr<QRVThreeStateButton> mLimiterButton;
    /** Created by the owner after construction, once mNodeID is set. */
    std::unique_ptr<QRVEffectPanelPresetBar> mPresetBar;
    std::unique_ptr<QRVEffectPanelBackplate> mBackplate;
    std::unique_ptr<QRVEffectPanelMiniMeter> mInputMeter;
    std::unique_ptr<QRVEffectPanelMiniMeter> mOutputMeter;
    std::unique_ptr<QRVKnobContainer> mInputKnob;
    std::unique_ptr<QRVKnobContainer> mOutputKnob;
    std::unique_ptr<QRVKnobContainer> mDryWetKnob;

    /** The graph node id of the DSP node the panel edits; set by the owner. */
    int mNodeID = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVEffectPanelBase)
};
