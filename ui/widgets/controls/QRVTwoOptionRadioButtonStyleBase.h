#pragma once

#include "ui/lookandfeel/QRVInterfaceGradients.h"
#include "ui/widgets/drawing/QRVNewShadows.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QRVProcessorInterface;
class QRVTwoOptionRadioButton;

/** The painter of a QRVTwoOptionRadioButton: one rounded plate split into two cells, a raised,
    gradient-filled highlight over the chosen cell, and the two option texts. Subclasses only
    change the member values in their constructors.

    Every fill and stroke is skipped while the clip is empty or the shape has no area.

    The highlight's shadow (left to the implementer): the highlight shadow (mode 18 by default, a
    drop shadow) is rendered for the highlight path over the whole button, so that it falls
    outside the chosen cell; its cache is rendered anew whenever the highlight moves to the other
    cell or changes size. The container shadow (mode 2, an inner shadow) is rendered for the
    container path over the bounds.

    Message thread, inside the button's paint call. */
class QRVTwoOptionRadioButtonStyleBase
{
public:
    explicit QRVTwoOptionRadioButtonStyleBase (QRVTwoOptionRadioButton* owner);
    virtual ~QRVTwoOptionRadioButtonStyleBase();

    /** Draws container, shadows, highlight and texts. The last argument is not used. */
    virtual void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path containerPath, juce::String firstText,
                                 juce::String secondText, QRVProcessorInterface* processorInterface);

    /** Where paintContainer puts things for bounds and a choice. */
    struct Layout
    {
        juce::Rectangle<float> firstCell, secondCell;
        juce::Rectangle<float> firstTextArea, secondTextArea;
        /** The chosen text area. */
        juce::Rectangle<float> selectedArea;
        juce::Path highlightPath;
        /** The highlight path stroked with the outline thickness. */
        juce::Path outlinePath;
    };
    Layout getLayout (juce::Rectangle<int> bounds, bool secondChosen) const;

    /** The areas of the single letters of a stacked text: one per character, font height high,
        centred as a column in the area; none for an empty text. */
    std::vector<juce::Rectangle<float>> getStackedLetterAreas (juce::Rectangle<float> area, const juce::String& text) const;

    /** Draws one option text in the chosen or the other text colour. */
    void _renderText (juce::Graphics& g, juce::Rectangle<float> area, juce::String text, bool chosen);

    //==============================================================================
    QRVTwoOptionRadioButton* const mOwner;
    juce::Colour mContainerColour;
    QRVInterfaceDefines::Gradients::GradientFunction mOutlineGradient = nullptr;
    QRVInterfaceDefines::Gradients::GradientFunction mFillGradient = nullptr;
    juce::Colour mOutlineColour;
    juce::Colour mFillColour;
    /** Index 0 for the cell that is not chosen, 1 for the chosen one. */
    juce::Colour mTextColours[2];
    juce::Font mFont;
    juce::Justification mJustification { juce::Justification::centred };
    bool mVertical = false;
    /** The letters of each text drawn one below the other. */
    bool mStackedLetters = false;
    float mSplitFraction = 0.5f;
    float mCornerRadius = 10.0f;
    float mInset = 1.0f;
    float mOutlineThickness = 0.5f;
    QRVNewShadowsMode mHighlightShadowMode = QRVNewShadowsMode_18;
    QRVNewShadowsMode mContainerShadowMode = QRVNewShadowsMode_2;
    QRVNewShadows mHighlightShadow;
    QRVNewShadows mContainerShadow;

private:
    JUCE_DECLARE_NON_COPYABLE (QRVTwoOptionRadioButtonStyleBase)
};
