/*
 * Gives a combo box its text label and places its popup list, while drawing no body. The style
 * fields are copied into the label when it is created; font and justification are applied again
 * whenever the box lays out its text. The popup starts from the house options and then replaces
 * their direction and target area.
 */
#include "ui/lookandfeel/QRVDD_LookAndFeel.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/controls/QRVDropdownBase.h"
#include "ui/widgets/controls/QRVLabel.h"

QRVDD_LookAndFeel::QRVDD_LookAndFeel (QRVProcessorInterface* processorInterface)
    : mFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM()),
      mTextColour (QRVInterfaceDefines::Colors::MONO_000)
{
    // An inherited member cannot stand in the initialiser list, so it is assigned here; each label
    // created later receives it.
    mProcessorInterface = processorInterface;
}

QRVDD_LookAndFeel::~QRVDD_LookAndFeel() = default;

void QRVDD_LookAndFeel::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Font QRVDD_LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return mFont;
}

juce::Label* QRVDD_LookAndFeel::createComboBoxTextBox (juce::ComboBox& box)
{
    auto* label = new QRVLabel (mProcessorInterface);
    label->mTextColour = mTextColour;
    label->mDarkenOnHover = true;
    // Hover darkening needs a repaint when the mouse enters or leaves.
    label->setRepaintsOnMouseActivity (true);

    // The cast yields null for a plain combo box, which keeps the defaults set above.
    if (auto* dropdown = dynamic_cast<QRVDropdownBase*> (&box))
    {
        label->mDarkenOnHover = dropdown->mDarkenTextOnHover;
        label->mStringsToRemove = dropdown->mStringsToRemove;
    }

    if (label->getFont() != mFont)
        label->setFont (mFont);

    label->mPrefixText = mLabelText;
    label->mPrefixColour = mLabelColour;
    label->mUpperCase = false;
    return label;
}

void QRVDD_LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (0, 0, box.getWidth(), box.getHeight());

    // The same font source as at creation, so the label follows mFont at the next layout.
    const auto font = getComboBoxFont (box);
    if (label.getFont() != font)
        label.setFont (font);

    // Label::setJustificationType repaints only on a change.
    label.setJustificationType (juce::Justification (mJustification));
}

juce::PopupMenu::Options QRVDD_LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // The text box's area through every parent's position and transform, up to the screen.
    const auto labelOnScreen = label.localAreaToGlobal (label.getLocalBounds());

    // Each call returns a changed copy, so the chain must start from the house options for these
    // two settings to win.
    return QRVLookAndFeel::getOptionsForComboBoxPopupMenu (box, label)
        .withPreferredPopupDirection (mPopupDirection)
        .withTargetScreenArea (labelOnScreen.translated (mPopupOffsetX, mPopupOffsetY));
}
