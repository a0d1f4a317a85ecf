/*
 * Refines the settings that the QRVDD_FlatText constructor has already made.
 */
#include "ui/widgets/controls/QRVDD_FlatTextWithLabel.h"

#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"

QRVDD_FlatTextWithLabel::QRVDD_FlatTextWithLabel()
{
    mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    // With the arrow buttons off, the zero text inset lets the box fill the whole width.
    mArrowMargin = 0;
    mArrowButtonWidth = 0;
    mTextInset = 0;
    mShowDownArrow = false;
    mDownArrowSvg = { BinaryData::Arrow_Icon_Down_Small_2_svg, (size_t) BinaryData::Arrow_Icon_Down_Small_2_svgSize };
}

QRVDD_FlatTextWithLabel::~QRVDD_FlatTextWithLabel() = default;
