/*
 * Shows a value-tree property as text and writes edits back to it. Changes of the property come in
 * through updateFromValueTree; edits go out through textWasChanged, which the Return handler also
 * calls, and both ways apply mTextCase.
 */
#include "ui/widgets/controls/QRVPropertyLabel.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

QRVPropertyLabel::QRVPropertyLabel (QRVProcessorInterface* processorInterface)
    : QRVLabel (processorInterface),
      QRVValueTreeControlBase (processorInterface)
{
    // The last argument makes leaving the editor commit its text instead of discarding it.
    setEditable (true, false, false);
    setWantsKeyboardFocus (false);
    setJustificationType (juce::Justification::centred);
    setBufferedToImage (true);
}

QRVPropertyLabel::~QRVPropertyLabel() = default;

void QRVPropertyLabel::updateFromValueTree (const juce::Identifier&)
{
    setText (QRVStringHelpers::convertCase (getCurrentPropertyValue().toString(), mTextCase), juce::dontSendNotification);
}

void QRVPropertyLabel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    textWasChanged();
}

void QRVPropertyLabel::textWasChanged()
{
    // setText calls this too, after it closed the editor: only a commit from the editor counts.
    auto* editor = getCurrentTextEditor();
    if (editor == nullptr)
        return;

    // The text is taken from the editor before setText closes it; the property is then written
    // from the label, which holds the converted text.
    setText (QRVStringHelpers::convertCase (editor->getText(), mTextCase), juce::dontSendNotification);
    setCurrentPropertyValue (juce::var (getText()));
}

void QRVPropertyLabel::editorShown (juce::TextEditor* editor)
{
    editor->setJustification (getJustificationType());
    editor->setFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM());
    // Passing false keeps this replacement from being reported as a change by the user.
    editor->setText (QRVGraphicHelpers::getEscapedMusicNoteString (editor->getText()), false);
    juce::Label::editorShown (editor);
}
