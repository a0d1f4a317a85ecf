#pragma once

#include "ui/widgets/bases/QRVComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's single-line text field: a JUCE text editor filling the component, drawn by the house
    look-and-feel as a light pill, with a soft drop shadow around it. Owners read and set the text
    through mTextEditor.

    It takes the keyboard only after the user presses into it, and gives it up on Return, Escape,
    loss of focus or a press anywhere else: while editing it listens to every press on the
    desktop, until the next press outside the field. Tabbing or a click on the surrounding view
    never gives it the keyboard. Message thread only. */
class QRVTextEditor : public QRVComponent,
                      public juce::TextEditor::Listener
{
public:
    explicit QRVTextEditor (QRVProcessorInterface* processorInterface);
    /** Leaves no global mouse listener behind, also when destroyed while editing. */
    ~QRVTextEditor() override;

    /** A press on the field starts editing; any other press that reaches here ends it. */
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void textEditorFocusLost (juce::TextEditor& editor) override;

    /** Whether presses anywhere on the desktop reach mouseDown (from a press into the field until
        the next press elsewhere). */
    bool isListeningToDesktop() const noexcept { return mIsGlobalMouseListener; }

    juce::TextEditor mTextEditor;

private:
    void _endEditing();

    bool mIsGlobalMouseListener = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTextEditor)
};
