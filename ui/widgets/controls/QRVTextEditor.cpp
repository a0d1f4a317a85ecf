/*
 * Wraps a JUCE text editor so that a press on it is what lets it take the keyboard. mouseDown
 * hears presses on the child through the nested mouse listener and, once editing has begun,
 * presses elsewhere through the desktop listener; the component that was pressed decides whether
 * editing starts or ends. Return, Escape and loss of focus go through _endEditing, which gives up
 * the keyboard but leaves mIsGlobalMouseListener set.
 */
#include "ui/widgets/controls/QRVTextEditor.h"

#include "definitions/QRVInterfaceDefines.h"

namespace Colors = QRVInterfaceDefines::Colors;
namespace Fonts = QRVInterfaceDefines::Fonts;

QRVTextEditor::QRVTextEditor (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface),
      mTextEditor ({}, 0)
{
    setBufferedToImage (true);
    mComponentShadow->setShadowEnabled (true, false);

    mTextEditor.setColour (juce::TextEditor::textColourId, Colors::MONO_400);
    mTextEditor.setSelectAllWhenFocused (true);
    mTextEditor.setJustification (juce::Justification::centred);
    mTextEditor.setFont (Fonts::INTERTEXT_SM());
    mTextEditor.setWantsKeyboardFocus (false);
    mTextEditor.setMultiLine (false, false);
    mTextEditor.addListener (this);
    mTextEditor.setIndents (0, 0);
    addAndMakeVisible (mTextEditor);

    // Presses on the editor reach mouseDown here too.
    addMouseListener (this, true);
}

QRVTextEditor::~QRVTextEditor()
{
    mTextEditor.removeListener (this);
    // Removing a listener that is not registered does nothing, so the flag need not be checked.
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    removeMouseListener (this);
}

void QRVTextEditor::mouseDown (const juce::MouseEvent& event)
{
    if (event.eventComponent == &mTextEditor)
    {
        // A further press in the field while the flag is set does not register again.
        if (! mIsGlobalMouseListener)
            juce::Desktop::getInstance().addGlobalMouseListener (this);
        mIsGlobalMouseListener = true;
        // The editor must want the focus before it can grab it, so this comes first.
        mTextEditor.setWantsKeyboardFocus (true);
        mTextEditor.grabKeyboardFocus();
        return;
    }

    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    mIsGlobalMouseListener = false;
    mTextEditor.setWantsKeyboardFocus (false);
    mTextEditor.giveAwayKeyboardFocus();
}

void QRVTextEditor::paint (juce::Graphics&)
{
}

void QRVTextEditor::resized()
{
    const auto area = getLocalBounds();
    mTextEditor.setBounds (area);

    juce::Path pill;
    // Half the height as corner radius makes the ends round: 12 for a height of 24.
    pill.addRoundedRectangle (area.toFloat(), (float) getHeight() * 0.5f);
    mComponentShadow->setShadowPath (pill);
}

void QRVTextEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    _endEditing();
}

void QRVTextEditor::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    _endEditing();
}

void QRVTextEditor::textEditorFocusLost (juce::TextEditor&)
{
    _endEditing();
}

void QRVTextEditor::_endEditing()
{
    // The desktop registration stays until the next press, which removes it.
    mTextEditor.setWantsKeyboardFocus (false);
    // After a loss of focus the keyboard may already belong to another component, which then keeps
    // it.
    if (juce::Component::getCurrentlyFocusedComponent() == &mTextEditor)
        mTextEditor.giveAwayKeyboardFocus();
}
