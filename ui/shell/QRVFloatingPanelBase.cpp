/*
 * Draws a dimming layer with one shadowed card on top. The card's outline is cached when the panel
 * is resized and reused by each paint, so a subclass whose card bounds change without a resize has
 * to call resized itself.
 */
#include "ui/shell/QRVFloatingPanelBase.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

QRVFloatingPanelBase::QRVFloatingPanelBase (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface)
{
}

QRVFloatingPanelBase::~QRVFloatingPanelBase() = default;

juce::Colour QRVFloatingPanelBase::getDimColour()
{
    return QRVInterfaceDefines::Colors::MONO_900.withAlpha ((juce::uint8) 0x80);
}

void QRVFloatingPanelBase::resized()
{
    const auto corner = getCardCornerSize();
    mCardPath.clear();
    mCardPath.addRoundedRectangle (getCardBounds().toFloat(), corner);

    mCardShadows.invalidateCache();
    mCardShadows.setShadowMode (QRVNewShadowsMode_21);
}

void QRVFloatingPanelBase::paintFloatingPanelBase (juce::Graphics& g)
{
    g.fillAll (getDimColour());

    const auto card = getCardBounds();
    // Without a card the paint ends here, before a shadow is rendered for an empty outline.
    if (card.getWidth() <= 0 || card.getHeight() <= 0)
        return;

    mCardShadows.renderForPath (g, getLocalBounds(), mCardPath);
    QRVGraphicHelpers::paintPopupPanelBackplate (g, card, getCardCornerSize());
}
