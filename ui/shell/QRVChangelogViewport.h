#pragma once

#include "ui/widgets/bases/QRVComponent.h"

/** The change log of one offered version inside an update offer's card: a scrollable text whose
    version headings ("1.4.0", "2.1") stand out in the larger font.

    The text comes from "Changelog.txt" in the version's folder of "Updates". It is read once, at
    most MAX_CHANGELOG_BYTES of it, the first time the viewer is painted while the file exists:
    until then each paint only asks whether the file has appeared, so a change log written after
    the card was made still shows. A carriage return and line feed count as one line end. Message
    thread. */
class QRVChangelogViewport : public QRVComponent
{
public:
    /** Larger change logs are cut here: a change log is a few kilobytes, and laying out much more
        would hold up the message thread. */
    static constexpr int MAX_CHANGELOG_BYTES = 64 * 1024;

    QRVChangelogViewport (QRVProcessorInterface* processorInterface, juce::String version);
    ~QRVChangelogViewport() override;

    void resized() override;
    /** Builds the text the first time the change log can be read; draws nothing itself. */
    void paint (juce::Graphics& g) override;

    /** The scrolled content that draws the laid-out text from x 14. */
    class ChangelogComponent : public juce::Component
    {
    public:
        ChangelogComponent();
        void paint (juce::Graphics& g) override;

        /** Top-left justified, from the attributed text, laid out mLayoutWidth wide. */
        juce::TextLayout mLayout;
        int mLayoutWidth = 0;
    };

    /** The lines split from a change log's text, line ends "\r\n", "\r" and "\n" alike. */
    static juce::StringArray splitLines (const juce::String& text);
    /** Whether a line is a version heading: trimmed, only digits and dots, with a dot. */
    static bool isVersionHeading (const juce::String& line);
    /** The attributed text of the lines: headings trimmed in INTERTEXT_LG (after an empty line
        unless first), other lines as they are in INTERTEXT_SM, all in MONO_100. */
    static juce::AttributedString buildText (const juce::StringArray& lines);

    const ChangelogComponent& getContent() const noexcept { return mContent; }
    const juce::Viewport& getViewport() const noexcept { return mViewport; }

private:
    /** The change log's text, at most MAX_CHANGELOG_BYTES of it; empty when there is none. */
    juce::String _readChangelog() const;
    void _build (const juce::String& text);

    const juce::String mVersion;
    juce::Viewport mViewport;
    ChangelogComponent mContent;
    bool mRead = false;

    JUCE_DECLARE_NON_COPYABLE (QRVChangelogViewport)
};
