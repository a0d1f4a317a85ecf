/*
 * Paints both halves of a switch on every paint and lets the toggle state decide which one gets
 * the purple pair of colours. The constructor loads four SVGs: the two icons are coloured there
 * once, since their colour does not depend on the state, while the two plates get theirs anew at
 * each paint. Plates, icons and captions sit at fixed coordinates, so the owner's size has no
 * effect on them.
 */
#include "ui/lookandfeel/buttonstyles/QRVBSStrova_OnlineOfflineButton.h"

#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBSStrova_OnlineOfflineButton::QRVBSStrova_OnlineOfflineButton (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    mShadow->attachToComponent (owner);
    mShadow->setShadowEnabled (false, true);

    mOfflineIcon.setData (BinaryData::Offline_Button_Icon_svg, (size_t) BinaryData::Offline_Button_Icon_svgSize);
    mOnlineIcon.setData (BinaryData::Online_Button_Icon_svg, (size_t) BinaryData::Online_Button_Icon_svgSize);
    mOfflineIcon.setColour (Colors::MONO_100);
    mOnlineIcon.setColour (Colors::MONO_100);
    mOfflinePlate.setData (BinaryData::Offline_Button_Tab_svg, (size_t) BinaryData::Offline_Button_Tab_svgSize);
    mOnlinePlate.setData (BinaryData::Online_Button_Tab_svg, (size_t) BinaryData::Online_Button_Tab_svgSize);
}

QRVBSStrova_OnlineOfflineButton::~QRVBSStrova_OnlineOfflineButton() = default;

void QRVBSStrova_OnlineOfflineButton::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const bool isOnline = mOwner->getToggleState();
    // The hover darkens only the plate that is not chosen; the chosen one keeps its purple.
    const auto otherFill = isMouseOver ? Colors::MONO_700.darker (0.4f) : Colors::MONO_700;
    const auto otherOutline = isMouseOver ? Colors::MONO_600.darker (0.4f) : Colors::MONO_600;

    _paintPlate (g, mOfflinePlate, { 0.0f, 0.0f, 107.0f, 22.0f }, isOnline ? otherFill : Colors::PURPS_200,
                 isOnline ? otherOutline : Colors::PURPS_300);
    // This plate starts at 105 while the left one ends at 107, so they share two pixels. Being
    // drawn later, this one lies on top there, whichever is chosen.
    _paintPlate (g, mOnlinePlate, { 105.0f, 0.0f, 107.0f, 22.0f }, isOnline ? Colors::PURPS_200 : otherFill,
                 isOnline ? Colors::PURPS_300 : otherOutline);

    QRVButtonStyleHelpers::paintIconCentredOn (g, mOfflineIcon, { 31.5f, 10.75f });
    QRVButtonStyleHelpers::paintIconCentredOn (g, mOnlineIcon, { 139.1f, 11.0f });

    g.setColour (Colors::MONO_100);
    g.setFont (mFont);
    // The box starts at 10 and ends at the plate's right edge, 10 + 97 = 107, which centres the
    // text on 58.5, clear of the icon's centre at 31.5. The right caption ends at 125 + 87 = 212
    // in the same way.
    g.drawText ("Local", 10, 0, 97, 22, juce::Justification::centred, true);
    g.drawText ("Cloud", 125, 0, 87, 22, juce::Justification::centred, true);
}

void QRVBSStrova_OnlineOfflineButton::_paintPlate (juce::Graphics& g, QRVSvg& plate, juce::Rectangle<float> area, juce::Colour fill, juce::Colour outline)
{
    // Forced: each pass rewrites attributes the other pass also wrote, so an unchanged colour
    // does not mean an unchanged document.
    plate.setColouringMode (QRVSvg::fillAndStroke);
    plate.setColour (fill, true);
    plate.paintSVG (g, area);

    // The outline has to come second, because the first pass colours the strokes as well and would
    // hide it. The plate is left in this mode, which is why each call sets the mode again before
    // filling.
    plate.setColouringMode (QRVSvg::strokeOnly);
    plate.setColour (outline, true);
    plate.paintSVG (g, area);
}
