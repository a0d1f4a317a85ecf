#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "ui/lookandfeel/QRVLabelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The widget kit's plain label. It draws its text itself, over the whole component (the border
    insets are not used), with the music signs set in a font that has them; it can put a prefix
    of another colour in front of the text, take given substrings out, draw in upper case and
    darken while hovered, and shows a locked dropdown choice in brackets. Its own look-and-feel styles the text editor that opens when the label
    is edited.

    The owner sets the public fields directly and repaints when it changes them after the first
    paint; nothing else reacts to them. The label is buffered to an image, so it paints only after
    its text, colours or size changed. Message thread only. */
class QRVLabel : public juce::Label,
                 public QRVProcessorAccess
{
public:
    using QRVLabelLookAndFeel = ::QRVLabelLookAndFeel;

    explicit QRVLabel (QRVProcessorInterface* processorInterface);
    ~QRVLabel() override;

    void paint (juce::Graphics& g) override;
    /** Lays out and colours the in-place editor while one is open. */
    void resized() override;

    juce::Colour mTextColour;
    /** Drawn before the text, two spaces apart, in mPrefixColour. */
    juce::String mPrefixText;
    juce::Colour mPrefixColour { juce::Colours::transparentBlack };
    QRVLabelLookAndFeel mLabelLookAndFeel;
    /** Prefix and text in upper case; the prefix is stored back upper-cased when painted. */
    bool mUpperCase = false;
    /** The text darker while the pointer is over the label and it is enabled. */
    bool mDarkenOnHover = false;
    /** Taken out of the shown text (case-sensitive), the rest trimmed after each. */
    juce::StringArray mStringsToRemove;

private:
    /** The label's text as it is shown: with the substrings removed, and in brackets as the text
        box of a dropdown whose choice is locked. */
    juce::String _getShownText() const;
    juce::Colour _getShownTextColour() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVLabel)
};
