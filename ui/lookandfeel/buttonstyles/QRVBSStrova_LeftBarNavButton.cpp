#include "ui/lookandfeel/buttonstyles/QRVBSStrova_LeftBarNavButton.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStateColour.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBSStrova_LeftBarNavButton::QRVBSStrova_LeftBarNavButton (QRVButton* owner)
    : QRVButtonStyleBase (owner)
{
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    mColors = { Colors::MONO_100, Colors::MONO_300, Colors::MONO_100, Colors::MONO_300 };

    // Attached once here: attaching while painting would change the parent's children in the
    // middle of its paint.
    mShadow->attachToComponent (owner);
    mShadow->setShadowEnabled (false, true);
    owner->setBufferedToImage (false);
}

QRVBSStrova_LeftBarNavButton::~QRVBSStrova_LeftBarNavButton() = default;

void QRVBSStrova_LeftBarNavButton::paint (juce::Graphics& g, bool isMouseOver, bool)
{
    const int w = mOwner->getWidth(), h = mOwner->getHeight();
    const auto colour = QRVButtonStateColour::plain (mColors, mOwner->getToggleState(), isMouseOver);
    const juce::Graphics::ScopedSaveState saved (g);

    // Half of a rounded bar lies left of the button: only its right corners show.
    if (mOwner->getToggleState())
    {
        g.setColour (Colors::PURPS_200);
        g.fillRoundedRectangle (-5.0f, 1.0f, 10.0f, (float) juce::jmax (h - 2, 0), 5.0f);
    }

    mIcon.setColour (colour, false);
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) (w / 2), (float) (h / 2 - 8) });

    g.setColour (colour);
    g.setFont (mFont);
    g.drawText (mOwner->getButtonText(), 0, h / 2 + 6, w, 14, juce::Justification::centred, true);
}
