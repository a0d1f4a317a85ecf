/*
 * Fills a shape taken from the owner's size and the corner flags, then writes the caption over it.
 * The shape is rebuilt at each paint, so a flag changed later shows at the next one. The toggle
 * state is not read: only hover and press choose the colours.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_ActionableIssuePanelButton.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_ActionableIssuePanelButton::QRVBS_ActionableIssuePanelButton (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    // Only the off pair is set, as paint uses no other entry.
    mColors.mOffColour = Colors::MONO_900;
    mColors.mOffHoverColour = Colors::PURPS_200;
    mOwner->setClickingTogglesState (false);
}

QRVBS_ActionableIssuePanelButton::~QRVBS_ActionableIssuePanelButton() = default;

juce::Path QRVBS_ActionableIssuePanelButton::getShape() const
{
    juce::Path shape;
    shape.addRoundedRectangle (0.0f, 0.0f, (float) juce::jmax (mOwner->getWidth(), 0), (float) juce::jmax (mOwner->getHeight(), 0), 7.0f, 7.0f,
                               false, false, mRoundBottomLeftCorner, mRoundBottomRightCorner);
    return shape;
}

void QRVBS_ActionableIssuePanelButton::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const bool active = isMouseOver || isButtonDown;
    const auto shape = getShape();
    // With a zero width or height there is nothing to fill or write, so painting ends before the
    // clip is touched.
    if (shape.getBounds().isEmpty())
        return;

    // Undoes the clip on leaving; until then it bounds the caption as well as the fill.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (shape);
    g.fillAll (active ? mColors.mOffHoverColour : mColors.mOffColour);

    g.setColour (active ? Colors::MONO_000 : Colors::MONO_100);
    g.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_LG());
    g.drawText (mOwner->getButtonText(), 0, 0, mOwner->getWidth(), mOwner->getHeight(), juce::Justification::centred, true);
}
