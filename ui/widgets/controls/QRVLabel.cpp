/*
 * Paints a label from text and colour worked out afresh on each paint, so the stored text never
 * carries the removals, brackets or capitals. Paint asks two private helpers for them, applies
 * upper case last and draws through an attributed string, with the prefix as its first run. While
 * an editor is open paint draws no text, and resized() styles and places that editor instead.
 */
#include "ui/widgets/controls/QRVLabel.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/controls/QRVDropdownBase.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

namespace Colors = QRVInterfaceDefines::Colors;
namespace Fonts = QRVInterfaceDefines::Fonts;

namespace
{
    // darker() divides red, green and blue by 1 plus this amount and keeps alpha: a channel of 140
    // becomes about 100.
    constexpr float hoverDarkening = 0.4f;
}

QRVLabel::QRVLabel (QRVProcessorInterface* processorInterface)
    : juce::Label ({}, {}),
      QRVProcessorAccess (processorInterface),
      mTextColour (Colors::MONO_400),
      mLabelLookAndFeel (processorInterface)
{
    setBufferedToImage (true);
    // Paint takes its colour from mTextColour, not from this colour id, so changing only the id
    // later leaves the drawn text as it was.
    setColour (juce::Label::textColourId, Colors::MONO_400);
    setFont (Fonts::INTERTEXT_SM());
    setJustificationType (juce::Justification::centred);
    setLookAndFeel (&mLabelLookAndFeel);
}

QRVLabel::~QRVLabel()
{
    // The look-and-feel member dies before the component base, which must not point at it then.
    setLookAndFeel (nullptr);
}

void QRVLabel::paint (juce::Graphics& g)
{
    auto text = _getShownText();
    const auto colour = _getShownTextColour();

    if (mUpperCase)
    {
        mPrefixText = mPrefixText.toUpperCase();
        text = text.toUpperCase();
    }

    // The open editor shows the text itself.
    if (getCurrentTextEditor() != nullptr)
        return;

    const auto area = getLocalBounds().toFloat();
    const auto font = getFont();

    if (mPrefixText.isNotEmpty())
    {
        juce::AttributedString shown;
        shown.setJustification (juce::Justification::left);
        shown.setWordWrap (juce::AttributedString::byWord);
        shown.append (QRVGraphicHelpers::escapeMusicalNotes (mPrefixText, font, mPrefixColour));
        shown.append ("  ");
        shown.append (QRVGraphicHelpers::escapeMusicalNotes (text, font, colour));
        shown.setJustification (getJustificationType());
        shown.draw (g, area);
        return;
    }

    auto shown = QRVGraphicHelpers::escapeMusicalNotes (text, font, colour);
    shown.setJustification (getJustificationType());
    shown.setWordWrap (juce::AttributedString::none);
    shown.draw (g, area);
}

void QRVLabel::resized()
{
    // juce::Label also calls resized() when it opens its editor, so the styling is applied without
    // any change of size.
    auto* editor = getCurrentTextEditor();
    if (editor == nullptr)
        return;

    editor->setColour (juce::TextEditor::textColourId, Colors::MONO_000);
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colours::transparentBlack);
    editor->setColour (juce::TextEditor::highlightedTextColourId, Colors::MONO_000);
    editor->setFont (getFont());
    // setFont only affects text entered from now on; this call restyles the text already there and
    // gives it the current text colour, which must therefore be set first.
    editor->applyFontToAllText (getFont());
    editor->setIndents (0, 0);
    editor->setBounds (getLocalBounds());
    editor->setPopupMenuEnabled (false);
}

juce::String QRVLabel::_getShownText() const
{
    auto text = getText();

    // Order counts, as each removal works on the result of the one before. Removing "Osc" from
    // "Osc Level" leaves "Level"; with an empty list nothing is trimmed.
    for (const auto& removed : mStringsToRemove)
        text = text.replace (removed, {}).trim();

    // The text box of a dropdown shows a locked choice in brackets.
    if (auto* dropdown = dynamic_cast<QRVDropdownBase*> (getParentComponent());
        dropdown != nullptr && dropdown->mLockingEnabled && dropdown->isSelectionLocked())
        text = "[" + text + "]";

    return text;
}

juce::Colour QRVLabel::_getShownTextColour() const
{
    // isEnabled() is false while any parent is disabled.
    if (mDarkenOnHover && isMouseOver (false) && isEnabled())
        return mTextColour.darker (hoverDarkening);

    return mTextColour;
}
