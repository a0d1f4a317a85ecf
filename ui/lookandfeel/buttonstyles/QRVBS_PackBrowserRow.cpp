/*
 * Draws a list row from the owner's toggle state, hover and size. The constructor attaches the
 * shadow, resized gives it its outline, and paint builds a slightly smaller body through getBody.
 * The name passes through getPackName at paint time, so the owner's text stays as it is.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_PackBrowserRow.h"

#include "core/helpers/QRVStringHelpers.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_PackBrowserRow::QRVBS_PackBrowserRow (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    _castShadow (QRVNewShadowsMode_19);
}

QRVBS_PackBrowserRow::~QRVBS_PackBrowserRow() = default;

juce::String QRVBS_PackBrowserRow::getPackName (const juce::String& text)
{
    const juce::String prefix (packNamePrefix);
    const auto capitalised = QRVStringHelpers::toCapitalizedCase (text, true, false);
    // The capitalising turned "QR - " into "Qr - ": both letters go back to capitals.
    const auto spoilt = prefix.substring (0, 1) + prefix.substring (1).toLowerCase() + " - ";
    // "QR - drum kit" capitalises to "Qr - Drum Kit" and comes out as "QR - Drum Kit". The match
    // is case-sensitive and needs the " - ", so "Qr Drums" is left alone.
    return capitalised.replace (spoilt, prefix + " - ", false);
}

void QRVBS_PackBrowserRow::resized()
{
    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, (float) juce::jmax (mOwner->getWidth(), 0), (float) juce::jmax (mOwner->getHeight(), 0), 12.0f);
    mShadow->setShadowPath (outline);
}

juce::Path QRVBS_PackBrowserRow::getBody (bool isOn) const
{
    // A stroke straddles its path, so the inset of t/2 keeps the rim inside the button. At 200 by
    // 42 and on, t is 2: the body is 198 by 40 at (1, 1) with corner 11, and the rim's outer edge
    // meets the button's edge at corner 12.
    const float t = isOn ? 2.0f : 1.0f;
    juce::Path body;
    body.addRoundedRectangle (t * 0.5f, t * 0.5f, (float) juce::jmax ((float) mOwner->getWidth() - t, 0.0f),
                              (float) juce::jmax ((float) mOwner->getHeight() - t, 0.0f), 12.0f - t * 0.5f);
    return body;
}

void QRVBS_PackBrowserRow::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const bool isOn = mOwner->getToggleState();
    const auto body = getBody (isOn);

    // A row no larger than the rim gets no body, but its name and icon are still drawn.
    if (! body.getBounds().isEmpty())
    {
        g.setColour (Colors::MONO_900);
        g.fillPath (body);
        g.setColour (isOn ? Colors::MONO_100 : (isMouseOver ? Colors::PURPS_200 : Colors::MONO_600));
        g.strokePath (body, juce::PathStrokeType (isOn ? 2.0f : 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    g.setColour (isOn || isMouseOver ? Colors::MONO_100 : Colors::MONO_300);
    g.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_LG());
    // A stored name may carry line breaks or tabs, which fonts draw as boxes.
    g.drawText (QRVStringHelpers::toDisplayLine (getPackName (mOwner->getButtonText())), 50, 13, 150, 16, juce::Justification::centredLeft, true);

    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { 26.0f, 21.0f });
}
