#pragma once

#include "core/helpers/QRVStringHelpers.h"
#include "ui/widgets/controls/QRVLabel.h"
#include "ui/widgets/bases/QRVValueTreeControlBase.h"

/** A label bound to one value-tree property: it shows the property as text in a chosen letter
    case, and a single click opens the editor, whose text (in that case) is written back to the
    property as a string on Return or when the editor is left; Escape writes nothing. Message
    thread only. */
class QRVPropertyLabel : public QRVLabel,
                         public QRVValueTreeControlBase
{
public:
    explicit QRVPropertyLabel (QRVProcessorInterface* processorInterface);
    ~QRVPropertyLabel() override;

    void updateFromValueTree (const juce::Identifier& property) override;

    /** The letter case of the shown and the written text (QRVStringHelpers::convertCase). */
    QRVTextCase mTextCase = 0;

protected:
    /** Commits the editor's text (not JUCE's handling). */
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    /** Shows the open editor's text in the letter case and writes it; nothing without an editor. */
    void textWasChanged() override;
    void editorShown (juce::TextEditor* editor) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVPropertyLabel)
};
