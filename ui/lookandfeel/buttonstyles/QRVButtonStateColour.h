#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

/** The plain state rule of the flat and text styles: the hover colour of the present state while
    hovered, else the colour of the present state. Pressing is not read. */
namespace QRVButtonStateColour
{
    inline juce::Colour plain (const QRVButtonStyleBase::QRVButtonColors& colours, bool isOn, bool isMouseOver)
    {
        if (isOn)
            return isMouseOver ? colours.mOnHoverColour : colours.mOnColour;
        return isMouseOver ? colours.mOffHoverColour : colours.mOffColour;
    }
}
