/*
 * Builds one attributed string from label, gap and button text at each paint, so that parts of
 * different colours are laid out and centred as a single run. setLabel only stores what the next
 * paint reads.
 */
#include "ui/lookandfeel/buttonstyles/QRVBS_TextOneLabelled.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/controls/QRVButton.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVBS_TextOneLabelled::QRVBS_TextOneLabelled (QRVButton* owner)
    : QRVBS_TextOne (owner),
      mLabelColour (Colors::MONO_100)
{
}

QRVBS_TextOneLabelled::~QRVBS_TextOneLabelled() = default;

void QRVBS_TextOneLabelled::setLabel (juce::String label, juce::Colour colour)
{
    mLabelText = label;
    mLabelColour = colour;
}

void QRVBS_TextOneLabelled::paint (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // The string is a member that outlives the paint; without this, append would add another copy
    // of the text each time.
    mAttributedString.clear();
    // The two blanks take the label's font and colour, even after an empty label.
    mAttributedString.append (mLabelText, mFont, mLabelColour);
    mAttributedString.append ("  ", mFont, mLabelColour);
    mAttributedString.append (mOwner->getButtonText(), mFont, _getTextColor (isMouseOver, isButtonDown));
    mAttributedString.setJustification (juce::Justification::centred);
    mAttributedString.draw (g, juce::Rectangle<int> (0, 0, mOwner->getWidth(), mOwner->getHeight()).toFloat());
}
