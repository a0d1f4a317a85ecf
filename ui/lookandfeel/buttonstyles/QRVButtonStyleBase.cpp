/*
 * Holds what the styles share: the state colour rule and the shadow's setup and removal. The
 * constructor dereferences owner, so it must not be null, and keeps it as a raw pointer, so it
 * must outlive any use of the style.
 */
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

juce::Colour QRVButtonStyleBase::QRVButtonColors::getColour (const QRVButton* button, bool isMouseOver, bool isButtonDown) const
{
    const bool isOn = button->getToggleState();

    // Tested before hover, since a pressed button is normally hovered too: pressing an off button
    // gives mOnHoverColour, whether or not the pointer is over it.
    if (isButtonDown)
        return isOn ? mOffHoverColour : mOnHoverColour;

    if (isMouseOver)
    {
        if (! button->getClickingTogglesState())
            return mOnColour;
        return isOn ? mOnHoverColour : mOffHoverColour;
    }

    return isOn ? mOnColour : mOffColour;
}

QRVButtonStyleBase::QRVButtonStyleBase (QRVButton* owner)
    : mColors { Colors::MONO_100, Colors::MONO_300, Colors::PURPS_200, Colors::PURPS_100 },
      mOwner (owner),
      mShadow (std::make_unique<QRVComponentShadow> (owner->getProcessorInterface()))
{
}

QRVButtonStyleBase::~QRVButtonStyleBase()
{
    mShadow.reset();
}

void QRVButtonStyleBase::_castShadow (QRVNewShadowsMode mode)
{
    mShadow->attachToComponent (mOwner);
    mShadow->setShadowEnabled (true, true);
    mShadow->setMode (mode);
}
