#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyle.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"
#include "ui/widgets/drawing/QRVSvg.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QRVProcessorInterface;

/** The look of one QRVDropdown: a plain record of public fields that the dropdown copies into its
    arrow buttons, its combo box's look-and-feel and its layout, and the painter of the dropdown's
    body. Each style is a subclass that changes some fields in its constructor; an owner may change
    fields afterwards and then calls QRVDropdown::updateFromDropdownStyle. Message thread. */
class QRVDropdownStyleBase
{
public:
    /** An embedded SVG document: not owned, outlives every icon that shows it. */
    struct SvgData
    {
        const void* mData = nullptr;
        size_t mSize = 0;
    };

    QRVDropdownStyleBase();
    virtual ~QRVDropdownStyleBase();

    /** Paints the body under the combo box. Only the width and height of `bounds` count; the mouse
        flag and the text are there for styles that want them. */
    virtual void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path outline,
                                 bool isMouseOverOrDragging, juce::String text,
                                 QRVProcessorInterface* processorInterface) = 0;

    //==============================================================================
    QRVSvg mDownArrowIcon;
    /** Gap before each arrow button. */
    int mArrowMargin = 5;
    int mArrowButtonWidth = 15;
    bool mShowArrowButtons = true;
    /** Shift of the item list's target area. */
    int mPopupOffsetX = 0;
    int mPopupOffsetY = 0;
    juce::PopupMenu::Options::PopupDirection mPopupDirection = juce::PopupMenu::Options::PopupDirection::downwards;
    /** The arrow buttons' state colours; the first also colours the down arrow. */
    QRVButtonStyleBase::QRVButtonColors mArrowButtonColours;
    juce::Colour mDividerColour;
    /** Shown in front of the choice, two spaces apart, in mLabelColour. */
    juce::String mLabelText;
    juce::Colour mLabelColour { juce::Colours::transparentBlack };
    /** Extra inset of the text box on both sides. */
    int mTextInset = 0;
    juce::Font mFont;
    /** juce::Justification flags of the text box. */
    int mJustification = juce::Justification::centred;
    juce::Colour mTextColour;
    bool mShowDividers = true;
    bool mShowDownArrow = true;
    /** Width reserved for the down arrow when placing it. */
    int mDownArrowWidth = 9;
    QRVButtonStyle mArrowButtonStyle = QRVButtonStyle::FlatSVG;
    SvgData mLeftArrowSvg;
    SvgData mRightArrowSvg;
    /** The right arrow's colouring (QRVSvg::ColouringMode); the left keeps its button style's. */
    int mRightArrowIconColourMode = QRVSvg::strokeOnly;
    SvgData mDownArrowSvg;
    bool mShowShadow = true;
    /** A QRVNewShadowsMode number. */
    int mShadowMode = 10;

protected:
    /** The dividers and the down arrow, where switched on: the part every style draws. */
    void _paintDividersAndDownArrow (juce::Graphics& g, int width, int height);

private:
    JUCE_DECLARE_NON_COPYABLE (QRVDropdownStyleBase)
};
