#pragma once

#include "ui/widgets/drawing/QRVComponentShadow.h"
#include "ui/widgets/drawing/QRVSvg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QRVButton;

/** The painter of one QRVButton: its colours, up to two icons, a font and a justification, and a
    drop shadow it may attach to the button. Each style of the family (QRVButtonStyle) is a
    subclass; the button owns exactly one at a time and calls it to paint and lay out.

    Message thread, inside the button's paint and resize calls. */
class QRVButtonStyleBase
{
public:
    /** The four state colours of a style and the rule that picks one. */
    struct QRVButtonColors
    {
        juce::Colour mOffColour;
        juce::Colour mOffHoverColour;
        juce::Colour mOnColour;
        juce::Colour mOnHoverColour;

        /** A press shows the opposite state's hover colour; hovering shows the hover colour of
            the present state, or, on a button that does not toggle on click, the on colour. */
        juce::Colour getColour (const QRVButton* button, bool isMouseOver, bool isButtonDown) const;
    };

    /** The base's defaults; the shadow is made for the owner's locator but neither attached nor
        switched on. */
    explicit QRVButtonStyleBase (QRVButton* owner);
    /** Deletes the shadow, which leaves the button's parent. */
    virtual ~QRVButtonStyleBase();

    virtual void paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown) = 0;
    /** The button's size changed. */
    virtual void resized() {}
    /** Whether the style decides the button's size (getButtonSize); the button keeps its centre. */
    virtual bool hasFixedSize() { return false; }
    virtual juce::Rectangle<int> getButtonSize() { return {}; }
    /** For labelled styles; others ignore it. */
    virtual void setLabel (juce::String label, juce::Colour colour) { juce::ignoreUnused (label, colour); }

    //==============================================================================
    QRVButtonColors mColors;
    /** The first icon follows the button's state in its rotation. */
    QRVSvg mIcon;
    QRVSvg mSecondIcon;
    QRVButton* const mOwner;
    juce::Font mFont { 14.0f };
    juce::Justification mJustification { juce::Justification::centred };
    std::unique_ptr<QRVComponentShadow> mShadow;
    /** When set, a style that honours it draws note names with music signs. */
    bool mUseMusicNoteText = false;
    /** Corner radius of the styles that draw a rounded body. */
    float mCornerSize = 0.0f;

protected:
    /** Attaches the shadow to the button, switches it on (hidden while the button or a parent is
        disabled) and sets its mode: what every style that casts a shadow does on construction. */
    void _castShadow (QRVNewShadowsMode mode);

private:
    JUCE_DECLARE_NON_COPYABLE (QRVButtonStyleBase)
};
