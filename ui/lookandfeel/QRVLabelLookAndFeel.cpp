/*
 * Paints the background of a label's text editor and supplies its colours and caret. The
 * constructor fixes the text colours, while the public plate fields are read at each paint, so
 * changing them takes effect when the editor is next drawn.
 */
#include "ui/lookandfeel/QRVLabelLookAndFeel.h"

#include "definitions/QRVInterfaceDefines.h"

namespace Colors = QRVInterfaceDefines::Colors;

QRVLabelLookAndFeel::QRVLabelLookAndFeel (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface)
{
    setColour (juce::TextEditor::textColourId, Colors::MONO_400);
    // With a transparent highlight and the same colour for highlighted text, a selection looks no
    // different from the rest.
    setColour (juce::TextEditor::highlightColourId, juce::Colours::transparentBlack);
    setColour (juce::TextEditor::highlightedTextColourId, Colors::MONO_400);
}

QRVLabelLookAndFeel::~QRVLabelLookAndFeel() = default;

void QRVLabelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    if (! mShowBackground)
        return;

    g.setColour (Colors::MONO_800);
    mShadows.setShadowMode (QRVNewShadowsMode_16);

    // Without a set radius, a plate 24 pixels high gets corners of 12, which makes its ends half
    // circles.
    const auto cornerSize = mUseCornerRadius ? mCornerRadius : (float) height * 0.5f;
    juce::Path plate;
    plate.addRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerSize);
    g.fillPath (plate);

    // Mode 16 is an inner shadow: its layers land on the plate, inside the outline.
    mShadows.renderForPath (g, { 0, 0, width, height }, plate);
}

void QRVLabelLookAndFeel::drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&)
{
}

juce::CaretComponent* QRVLabelLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    auto* caret = new juce::CaretComponent (keyFocusOwner);
    caret->setColour (juce::CaretComponent::caretColourId, Colors::MONO_200);
    return caret;
}
