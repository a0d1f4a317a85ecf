/*
 * Checks the help texts in two passes. The first runs every listed text through the same layout
 * rules, splitting it into title and paragraphs and choosing the indent rule by the glyph a
 * paragraph starts with. The second compares selected texts, or parts of them, with literals,
 * where a trailing blank, a line break or a glyph is easily lost. The glyph strings defined here
 * serve both passes.
 */
#include "definitions/tooltips/QRVGlobalTooltips.h"
#include "definitions/tooltips/QRVSharedEffectTooltips.h"
#include "definitions/tooltips/QRVSharedModTooltips.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"

#include <gtest/gtest.h>

// The help texts: every text of the four namespaces in the house form (title, empty line,
// paragraphs; marked paragraphs with their glyph and indented continuation lines; nothing
// outside 7-bit but the glyphs), and the texts whose details are easy to get wrong, with the
// glyphs written here as their own UTF-8 bytes.

namespace QRVTooltipsTest
{
namespace
{

// Pairs a text with its constant's name, which the failure messages print because the loop itself
// would not show which text broke a rule.
struct Text
{
    const juce::String& text;
    const char* name;
};

// Grouped by namespace: 20 Tiravo, 13 shared effect, 6 global and 8 shared modulation texts. A
// text is checked for layout only if it is listed here.
const Text allTexts[] = {
    { QRVTiravoTooltips::FilterPoint, "FilterPoint" },
    { QRVTiravoTooltips::MorphPoint, "MorphPoint" },
    { QRVTiravoTooltips::FilterSelector, "FilterSelector" },
    { QRVTiravoTooltips::FilterType, "FilterType" },
    { QRVTiravoTooltips::FilterFreq, "FilterFreq" },
    { QRVTiravoTooltips::FilterQ, "FilterQ" },
    { QRVTiravoTooltips::FilterGain, "FilterGain" },
    { QRVTiravoTooltips::FilterRouting, "FilterRouting" },
    { QRVTiravoTooltips::FilterUndo, "FilterUndo" },
    { QRVTiravoTooltips::FilterRedo, "FilterRedo" },
    { QRVTiravoTooltips::FilterDelete, "FilterDelete" },
    { QRVTiravoTooltips::Morph, "Morph" },
    { QRVTiravoTooltips::Shift, "Shift" },
    { QRVTiravoTooltips::Pinch, "Pinch" },
    { QRVTiravoTooltips::Spread, "Spread" },
    { QRVTiravoTooltips::Scale, "Scale" },
    { QRVTiravoTooltips::SeriesParallel, "SeriesParallel" },
    { QRVTiravoTooltips::GainScale, "GainScale" },
    { QRVTiravoTooltips::AdaptiveQ, "AdaptiveQ" },
    { QRVTiravoTooltips::FilterSolo, "FilterSolo" },
    { QRVSharedEffectTooltips::ModBypass, "ModBypass" },
    { QRVSharedEffectTooltips::ModStereoRandom, "ModStereoRandom" },
    { QRVSharedEffectTooltips::ModStereoOffset, "ModStereoOffset" },
    { QRVSharedEffectTooltips::RackBypass, "RackBypass" },
    { QRVSharedEffectTooltips::RackEffectBypass, "RackEffectBypass" },
    { QRVSharedEffectTooltips::RackEffectSelector, "RackEffectSelector" },
    { QRVSharedEffectTooltips::EffectDryWet, "EffectDryWet" },
    { QRVSharedEffectTooltips::EffectInputGain, "EffectInputGain" },
    { QRVSharedEffectTooltips::EffectInputSend, "EffectInputSend" },
    { QRVSharedEffectTooltips::EffectOutputGain, "EffectOutputGain" },
    { QRVSharedEffectTooltips::SoftClipLimiterButton, "SoftClipLimiterButton" },
    { QRVSharedEffectTooltips::AutoDuckAmount, "AutoDuckAmount" },
    { QRVSharedEffectTooltips::AutoDuckRelease, "AutoDuckRelease" },
    { QRVGlobalTooltips::TooltipMode, "TooltipMode" },
    { QRVGlobalTooltips::SavePreset, "SavePreset" },
    { QRVGlobalTooltips::SaveSubPreset, "SaveSubPreset" },
    { QRVGlobalTooltips::RandomPreset, "RandomPreset" },
    { QRVGlobalTooltips::RandomSubPreset, "RandomSubPreset" },
    { QRVGlobalTooltips::PresetBrowser, "PresetBrowser" },
    { QRVSharedModTooltips::ModSliderDepth, "ModSliderDepth" },
    { QRVSharedModTooltips::ModSliderDepthMod, "ModSliderDepthMod" },
    { QRVSharedModTooltips::ModConnectionDropdown, "ModConnectionDropdown" },
    { QRVSharedModTooltips::ModType, "ModType" },
    { QRVSharedModTooltips::ModDragSource, "ModDragSource" },
    { QRVSharedModTooltips::LevelBipolar, "LevelBipolar" },
    { QRVSharedModTooltips::LevelUnipolar, "LevelUnipolar" },
    { QRVSharedModTooltips::TriggerMode, "TriggerMode" },
};

// CharPointer_UTF8 tells JUCE to decode the bytes as UTF-8, since a plain char literal is expected
// to be ASCII. These three bytes become the single character U+2022.
const juce::String bullet = juce::CharPointer_UTF8 ("\xe2\x80\xa2");
const juce::String light = juce::CharPointer_UTF8 ("\xe2\x98\x80");
// Decodes to U+E131, a private-use character, so what it looks like depends on the font that draws
// it.
const juce::String warning = juce::CharPointer_UTF8 ("\xee\x84\xb1");

/** Lines of a paragraph that begins with the mark must continue with the indent. */
void expectIndentedContinuations (const juce::String& paragraph, const juce::String& indent, const char* name)
{
    const auto lines = juce::StringArray::fromLines (paragraph);
    for (int i = 1; i < lines.size(); ++i)
        EXPECT_TRUE (lines[i].startsWith (indent) && ! lines[i].substring (indent.length()).startsWith (" "))
            << name << ": \"" << lines[i] << "\"";
}

TEST (QRVTooltips, EveryTextHasATitleAnEmptyLineAndMarkedParagraphsInTheHouseForm)
{
    // The sum keeps the four groups apart, so a text added to a namespace raises its own term.
    EXPECT_EQ (std::size (allTexts), 20u + 13u + 6u + 8u);

    for (const auto& [text, name] : allTexts)
    {
        ASSERT_TRUE (text.isNotEmpty()) << name;

        // Without a line break this returns the whole text, which is how a text with only a title
        // is recognised below.
        const auto title = text.upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (title.isNotEmpty() && title == title.trim()) << name;

        // A title on its own is allowed, as in ModConnectionDropdown, and there is no body left to
        // check.
        if (title == text)
            continue;

        // Together with the next check this demands exactly one empty line after the title: two
        // line breaks and no third.
        EXPECT_TRUE (text.substring (title.length()).startsWith ("\n\n")) << name;
        EXPECT_FALSE (text.substring (title.length() + 2).startsWith ("\n")) << name;

        // fromTokens() splits at single characters, so each empty line is first replaced by one
        // character that the texts do not otherwise use. Splitting at the line break itself would
        // also cut paragraphs at their inner breaks. The empty last argument gives quotation marks
        // no special meaning, so a quoted word cannot swallow a separator.
        for (auto paragraph : juce::StringArray::fromTokens (text.substring (title.length() + 2).replace ("\n\n", "\x01"), "\x01", {}))
        {
            // Paragraphs that start with none of the three marks pass through without an indent
            // rule.
            if (paragraph.startsWith (bullet))
            {
                EXPECT_TRUE (paragraph.startsWith (bullet + " ")) << name;
                expectIndentedContinuations (paragraph, "   ", name);
            }
            else if (paragraph.startsWith (light))
            {
                EXPECT_TRUE (paragraph.startsWith (light + " ")) << name;
                // The light mark takes five spaces where the bullet takes three, as in the Morph
                // text, whose second line is "     click-and-drag on its outer ring."
                expectIndentedContinuations (paragraph, "     ", name);
            }
            else if (paragraph.startsWith (warning))
            {
                // Only the blank after the mark is required here; continuation lines of a warning
                // are not checked.
                EXPECT_TRUE (paragraph.startsWith (warning + " ")) << name;
            }
        }

        // Outside 7-bit, only the three marks.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            // Reads one whole character and moves on, so a glyph of three bytes counts once. The
            // loop header has no step of its own and relies on this call to advance.
            const auto c = p.getAndAdvance();
            if (c >= 0x80)
            {
                EXPECT_TRUE (c == bullet[0] || c == light[0] || c == warning[0]) << name << ": U+" << juce::String::toHexString ((int) c);
            }
        }
    }
}

TEST (QRVTooltips, TheDetailsThatAreEasyToGetWrong)
{
    // The closing line break belongs to the text, so trimming the constant would fail here.
    EXPECT_TRUE (QRVSharedModTooltips::ModSliderDepth.endsWith ("applies to the parameter.\n"));
    EXPECT_EQ (QRVSharedModTooltips::ModConnectionDropdown, "View Modulation Connections");

    // Two lines of the limiter's text end with a blank.
    const auto limiterLines = juce::StringArray::fromLines (QRVSharedEffectTooltips::SoftClipLimiterButton);
    // Trailing blanks cannot be seen in the source and are easily stripped by an editor, so they
    // are counted. fromLines() removes the line breaks but keeps the blanks before them.
    int endingInBlank = 0;
    for (const auto& line : limiterLines)
        endingInBlank += line.endsWith (" ") ? 1 : 0;
    EXPECT_EQ (endingInBlank, 2);
    EXPECT_TRUE (QRVSharedEffectTooltips::SoftClipLimiterButton.contains ("soft clipping \"glue\" limiter"));

    // Dry/wet breaks its body with a single line break.
    EXPECT_EQ (QRVSharedEffectTooltips::EffectDryWet,
               "Dry Wet\n\nAdjust the balance between the processed wet\nsignal and the unprocessed dry signal.");

    // The warning glyph is joined in from its byte form, so this also proves that the constant was
    // decoded correctly.
    EXPECT_EQ (QRVGlobalTooltips::RandomPreset, "Random Preset\n\nRandomly select a preset from the entire preset library.\n\n" + warning
                                                    + " Be sure to save your current preset before randomizing.");
    EXPECT_TRUE (QRVGlobalTooltips::RandomSubPreset.contains (warning));

    // Adjacent literals merge before + is applied, so the breaks between them add nothing to the
    // text. Only the written \n sequences count.
    EXPECT_EQ (QRVTiravoTooltips::Morph,
               "Morph\n\nAdjust the position of each filter along its respective Morph Path.\n\nMorphing provides an excellent way to build "
               "complex filter movements that would not be possible with standard EQs or filters.\n\n"
                   + light + " To start a Morph Path, select a filter point, then\n     click-and-drag on its outer ring.");

    // The add-a-point hint names the key the command modifier is on this platform.
    for (const auto* text : { &QRVTiravoTooltips::FilterPoint, &QRVTiravoTooltips::MorphPoint })
    {
        // Matches only the start of the hint, up to "to add", so the two texts may go on
        // differently from there.
        EXPECT_TRUE (text->contains (bullet + " Ctrl-click anywhere on the EQ graphic when a filter is\n   selected to add"));
        EXPECT_FALSE (text->contains ("Command"));
    }

    // Each bullet is a paragraph of its own, set off by an empty line, and the last one wraps with
    // the three-space indent that the layout test requires.
    EXPECT_EQ (QRVTiravoTooltips::GainScale, "Gain Scale\n\nChange the range of the EQ graphic.\n\n" + bullet
                                                 + " 6 dB can be great for more precise adjustments.\n\n" + bullet
                                                 + " 18 dB is an all-around good choice for creative effects.\n\n" + bullet
                                                 + " 36 dB is useful for extreme effects. Don't forget to\n   activate the limiter!");
}

} // namespace
} // namespace QRVTooltipsTest
