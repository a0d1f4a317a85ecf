/*
 * Fills a dropdown style with its default colours, font and embedded arrow images, and draws the
 * dividers and the down arrow that subclasses put on their own body.
 */
#include "ui/widgets/controls/QRVDropdownStyleBase.h"

#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVDropdownStyleBase::QRVDropdownStyleBase()
    : mArrowButtonColours { Colors::MONO_100, Colors::MONO_300, Colors::PURPS_200, Colors::PURPS_100 },
      mDividerColour (Colors::MONO_400),
      mFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM()),
      mTextColour (Colors::MONO_000),
      mLeftArrowSvg { BinaryData::Arrow_Icon_Left_svg, (size_t) BinaryData::Arrow_Icon_Left_svgSize },
      mRightArrowSvg { BinaryData::Arrow_Icon_Right_svg, (size_t) BinaryData::Arrow_Icon_Right_svgSize },
      mDownArrowSvg { BinaryData::Arrow_Down_svg, (size_t) BinaryData::Arrow_Down_svgSize }
{
}

QRVDropdownStyleBase::~QRVDropdownStyleBase() = default;

void QRVDropdownStyleBase::_paintDividersAndDownArrow (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;

    if (mShowDividers)
    {
        g.setColour (mDividerColour);
        // One button with a margin on both sides: 2 * 5 + 15 = 25 with the defaults, so the lines
        // stand 25 pixels from either edge.
        const auto d = (float) (2 * mArrowMargin + mArrowButtonWidth);
        g.drawLine (d, 0.2f * h, d, 0.8f * h, 1.0f);
        g.drawLine (w - d, 0.2f * h, w - d, 0.8f * h, 1.0f);
    }

    if (mShowDownArrow)
    {
        // Data and colour are handed over on each paint, so a changed field shows at the next
        // repaint.
        mDownArrowIcon.setData (mDownArrowSvg.mData, mDownArrowSvg.mSize);
        mDownArrowIcon.setColour (mArrowButtonColours.mOffColour);

        // Integer maths on purpose: the icon sits on whole pixels (w - 36 with the defaults).
        const int x = width - mDownArrowWidth - 2 * mArrowButtonWidth - 1 + mDownArrowWidth / 2;
        // For a width of 200 the defaults give x = 200 - 9 - 30 - 1 + 4 = 164; a height of 25
        // gives y = 12.
        const int y = height / 2;
        constexpr float span = 20000.0f;
        mDownArrowIcon.paintSVG (g, juce::Rectangle<float> (span, span).withCentre ({ (float) x, (float) y }),
                                 juce::Justification::centred);
    }
}
