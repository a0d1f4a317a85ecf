/*
 * Builds the controls that frame an effect panel and lays them out. The backplate is added first,
 * so the children added after it are drawn over it, while the three knobs are made but left out of
 * the child list. resized() places the knobs all the same, so they already have bounds when they
 * are added.
 */
#include "ui/shell/QRVEffectPanelBase.h"

#include "definitions/tooltips/QRVSharedEffectTooltips.h"
#include "ui/shell/QRVEffectPanelBackplate.h"
#include "ui/shell/QRVEffectPanelMiniMeter.h"
#include "ui/shell/QRVEffectPanelPresetBar.h"

#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/controls/QRVKnobContainer.h"
#include "ui/widgets/controls/QRVThreeStateButton.h"

#include "BinaryData.h"

namespace
{
    // The tooltip goes on the inner parameter knob, not on the container. The caller owns the
    // result and has to add it to a parent.
    std::unique_ptr<QRVKnobContainer> makeFrameKnob (QRVProcessorInterface* processorInterface, QRVParameterKnobStyle style,
                                                     const juce::String& tooltip)
    {
        auto knob = std::make_unique<QRVKnobContainer> (processorInterface);
        knob->setKnobStyle (style);
        knob->getParameterKnob().setTooltip (tooltip);
        return knob;
    }
}

QRVEffectPanelBase::QRVEffectPanelBase (QRVProcessorInterface* processorInterface, const void* backplateData, size_t backplateSize)
    : QRVComponent (processorInterface)
{
    mBackplate = std::make_unique<QRVEffectPanelBackplate> (processorInterface, backplateData, backplateSize);
    addAndMakeVisible (*mBackplate);

    mInputMeter = std::make_unique<QRVEffectPanelMiniMeter> (processorInterface);
    addAndMakeVisible (*mInputMeter);
    mOutputMeter = std::make_unique<QRVEffectPanelMiniMeter> (processorInterface);
    addAndMakeVisible (*mOutputMeter);

    // Built hidden and unattached: connectToNode adds them once they are bound, above the
    // product's controls.
    mInputKnob = makeFrameKnob (processorInterface, SliderHorizontalTiny, QRVSharedEffectTooltips::EffectInputGain);
    mOutputKnob = makeFrameKnob (processorInterface, SliderHorizontalTiny, QRVSharedEffectTooltips::EffectOutputGain);
    mDryWetKnob = makeFrameKnob (processorInterface, SliderHorizontalDryWet, QRVSharedEffectTooltips::EffectDryWet);
    // Adding a knob with addChildComponent() alone would leave it hidden; it also has to be made
    // visible.
    for (auto* knob : { mInputKnob.get(), mOutputKnob.get(), mDryWetKnob.get() })
        knob->setVisible (false);

    mInputSendButton = std::make_unique<QRVButton> (processorInterface);
    mInputSendButton->setButtonStyle (QRVButtonStyle::NeumorphicSVG);
    // Asked for after setButtonStyle(), because icon and shadow belong to the style object. Both
    // the style and its shadow may be null.
    if (auto* style = mInputSendButton->getButtonStyle())
    {
        style->mIcon.setData (BinaryData::Send_Icon_svg, (size_t) BinaryData::Send_Icon_svgSize);
        if (style->mShadow != nullptr)
            style->mShadow->setMode (QRVNewShadowsMode_18);
    }
    mInputSendButton->setTooltip (QRVSharedEffectTooltips::EffectInputSend);
    addAndMakeVisible (*mInputSendButton);

    mLimiterButton = std::make_unique<QRVThreeStateButton> (processorInterface);
    mLimiterButton->mIcon.setData (BinaryData::Output_Clip_Small_svg, (size_t) BinaryData::Output_Clip_Small_svgSize);
    mLimiterButton->setTooltip (QRVSharedEffectTooltips::SoftClipLimiterButton);
    mLimiterButton->mComponentShadow->setMode (QRVNewShadowsMode_18);
    addAndMakeVisible (*mLimiterButton);
}

QRVEffectPanelBase::~QRVEffectPanelBase() = default;

// Reaches present children only, so a knob that is not yet added keeps its state. An override that
// disables controls has to do so after calling this, or the loop enables them again.
void QRVEffectPanelBase::verifyEnablementStates()
{
    for (auto* child : getChildren())
        child->setEnabled (true);

    if (mBackplate != nullptr)
        mBackplate->setEnabled (true);
}

void QRVEffectPanelBase::resized()
{
    const auto w = getWidth();
    mBackplate->setBounds (0, 0, w, getHeight());

    // Uses the backplate's corner radius, so that the shadow follows the edge of the clipped
    // picture.
    juce::Path outline;
    outline.addRoundedRectangle (getLocalBounds().toFloat(), QRVEffectPanelBackplate::cornerSize);
    mComponentShadow->setShadowPath (outline);

    // Null until the owner makes the bar; a bar made after the last resize gets no bounds from
    // here until resized() runs again.
    if (mPresetBar != nullptr)
        mPresetBar->setBounds (0, 1, w, 26);

    mInputKnob->setBounds (9, 405, 130, 22);
    // Only the position is set, so the slider must have its size already: at w = 746 a slider 100
    // wide would start at 373 - 50 = 323. The other controls of the row have fixed x values and do
    // not follow w.
    mDryWetKnob->setTopLeftPosition (w / 2 - mDryWetKnob->getWidth() / 2, 406);
    mOutputKnob->setBounds (569, 405, 130, 22);
    mInputMeter->setBounds (174, 406, 29, 20);
    mOutputMeter->setBounds (543, 406, 29, 20);
    mInputSendButton->setBounds (148, 405, 20, 20);
    mLimiterButton->setBounds (708, 405, 20, 20);
}
