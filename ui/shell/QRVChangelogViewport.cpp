/*
 * Loads one version's change log from disk and shows it as wrapped, scrollable text. Loading is
 * driven by paint(): once the file exists, its bytes are read up to a limit, cut to whole
 * characters, checked, split into lines, styled and laid out into the content component that the
 * viewport scrolls. mRead makes this a single attempt, whatever its outcome.
 */
#include "ui/shell/QRVChangelogViewport.h"

#include "core/settings/QRVFolderManager.h"
#include "definitions/QRVInterfaceDefines.h"
#include "platform/QRVFileAccessHelpers.h"
#include "platform/QRVJuceTextHelpers.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

namespace
{
    /** Left margin of the text inside the content, and what the layout leaves free to the right. */
    constexpr int textLeft = 14;
    // Contains the left margin: of the 35 pixels, 14 lie left of the text and 21 stay free on its
    // right.
    constexpr int layoutWidthReserve = 35;
    constexpr int contentHeightReserve = 16;

    /** The bytes cut back to the last whole UTF-8 character. */
    size_t wholeCharacters (const char* bytes, size_t numBytes)
    {
        auto end = numBytes;
        // Step back over continuation bytes to the lead byte of the last character...
        while (end > 0 && (static_cast<unsigned char> (bytes[end - 1]) & 0xc0) == 0x80)
            --end;
        // Nothing but continuation bytes means there is no character to keep.
        if (end == 0)
            return 0;

        // ...and keep that character only when all of its bytes are there.
        const auto lead = static_cast<unsigned char> (bytes[end - 1]);
        // The lead byte's high bits give the character's length. An invalid lead counts as one
        // byte and is left to the later text check.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 1;
        // The bytes 61 E2 82 end in a three-byte character with only two bytes there, so 1 is
        // returned; with AC added the character is whole and the result is 4.
        return numBytes - (end - 1) >= length ? (end - 1) + length : end - 1;
    }
}

QRVChangelogViewport::ChangelogComponent::ChangelogComponent() = default;

void QRVChangelogViewport::ChangelogComponent::paint (juce::Graphics& g)
{
    // The text is top-left justified and already wrapped, so this rectangle only sets where it
    // starts and does not wrap it again.
    mLayout.draw (g, juce::Rectangle<int> (textLeft, 0, getWidth(), getHeight()).toFloat());
}

//==============================================================================
QRVChangelogViewport::QRVChangelogViewport (QRVProcessorInterface* processorInterface, juce::String version)
    : QRVComponent (processorInterface),
      mVersion (std::move (version))
{
    // False keeps ownership here: mContent is a member and must not be deleted by the viewport.
    mViewport.setViewedComponent (&mContent, false);
    mViewport.setScrollBarsShown (true, false, true, false);
    QRVGraphicHelpers::setPresetScrollBarStyle (mViewport);
    addAndMakeVisible (mViewport);
}

QRVChangelogViewport::~QRVChangelogViewport()
{
    // mContent is declared after mViewport and so is destroyed before it; the viewport lets go of
    // it first.
    mViewport.setViewedComponent (nullptr, false);
}

void QRVChangelogViewport::resized()
{
    mViewport.setBounds (getLocalBounds());
}

void QRVChangelogViewport::paint (juce::Graphics&)
{
    if (mRead)
        return;

    const auto file = QRVFolderManager::getUpdateChangelog (mVersion);
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return;

    // Set before reading, so an unreadable, rejected or blank file is not read again at every
    // paint.
    mRead = true;
    _build (_readChangelog());
}

//==============================================================================
juce::StringArray QRVChangelogViewport::splitLines (const juce::String& text)
{
    // The pair has to be replaced first, otherwise "a\r\nb" would gain an empty line between a and
    // b.
    const auto unified = text.replace ("\r\n", "\n").replaceCharacter ('\r', '\n');
    return juce::StringArray::fromTokens (unified, "\n", {});
}

bool QRVChangelogViewport::isVersionHeading (const juce::String& line)
{
    const auto trimmed = line.trim();
    // "1.4.0" passes, while "2024" lacks a dot and "v1.4" has a letter.
    return trimmed.containsChar ('.') && trimmed.containsOnly ("0123456789.");
}

juce::AttributedString QRVChangelogViewport::buildText (const juce::StringArray& lines)
{
    const auto& small = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    const auto& large = QRVInterfaceDefines::Fonts::INTERTEXT_LG();

    juce::AttributedString text;
    for (int i = 0; i < lines.size(); ++i)
    {
        if (! isVersionHeading (lines[i]))
        {
            text.append (lines[i] + "\n", small);
            continue;
        }

        if (i > 0)
            text.append ("\n", small);
        text.append (lines[i].trim() + "\n", large);
    }

    // Applies to the text present at the time of the call, so it has to follow the appends.
    text.setColour (QRVInterfaceDefines::Colors::MONO_100);
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);
    text.setLineSpacing (0.0f);
    return text;
}

//==============================================================================
juce::String QRVChangelogViewport::_readChangelog() const
{
    // Only a regular file: opening a pipe would hold the message thread until something writes.
    std::string bytes, error;
    if (! QRVFileAccessHelpers::readRegularFileStart (QRVFolderManager::getUpdateChangelog (mVersion).getFullPathName().toStdString(),
                                                      (size_t) MAX_CHANGELOG_BYTES, bytes, error))
        return {};

    const auto* data = bytes.data();
    // The byte limit can fall inside a character, and that cut alone must not make the check below
    // reject the whole text.
    const auto length = wholeCharacters (data, bytes.size());

    // The file comes from the network: text that no juce::String can hold safely shows nothing.
    if (! QRVJuceTextHelpers::isSafeJuceText (data, length))
        return {};

    return juce::String::fromUTF8 (data, (int) length);
}

void QRVChangelogViewport::_build (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return;

    // Uses the current width, and the text is not laid out again by resized(). With a width of 284
    // and a scroll bar of 8, the content is 276 wide and the text wraps at 241.
    const auto contentWidth = getWidth() - mViewport.getScrollBarThickness();
    mContent.mLayoutWidth = contentWidth - layoutWidthReserve;
    mContent.mLayout.createLayout (buildText (splitLines (trimmed)), (float) mContent.mLayoutWidth);
    mContent.setSize (contentWidth, juce::roundToInt (mContent.mLayout.getHeight()) + contentHeightReserve);
    mContent.setVisible (true);
}
