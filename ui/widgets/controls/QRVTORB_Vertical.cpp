/*
 * Fills in the colours, gradients and direction held by the style base, and adds no drawing of its
 * own.
 */
#include "ui/widgets/controls/QRVTORB_Vertical.h"

#include "definitions/QRVInterfaceDefines.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVTORB_Vertical::QRVTORB_Vertical (QRVTwoOptionRadioButton* owner)
    : QRVTwoOptionRadioButtonStyleBase (owner)
{
    mContainerColour = Colors::MONO_800;
    mOutlineGradient = &QRVInterfaceDefines::Gradients::PURPS_200_TO_PURPS_400<int, int>;
    mFillGradient = &QRVInterfaceDefines::Gradients::BLUE_300_TO_PURPS_200<int, int>;
    // Index 0 colours the option that is not chosen, index 1 the chosen one.
    mTextColours[0] = Colors::MONO_100;
    mTextColours[1] = Colors::MONO_000;
    mVertical = true;
}

QRVTORB_Vertical::~QRVTORB_Vertical() = default;
