#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyle.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"

#include <memory>

class QRVButton;

/** Builds the style object of a QRVButtonStyle number for QRVButton::setButtonStyle. Message
    thread. */
namespace QRVButtonStyleFactory
{
    /** A new style of the number's class for the button (the style's constructor may attach its
        shadow to the button), or null for a number that names no style. */
    std::unique_ptr<QRVButtonStyleBase> createStyle (QRVButtonStyle style, QRVButton* button);
}
