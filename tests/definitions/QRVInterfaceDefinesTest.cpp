/*
 * Tests the shared colours and fonts that the interface reads from QRVInterfaceDefines. The colour
 * tests walk two tables, one pairing each constant with its expected ARGB value and one listing
 * the greys from light to dark. The font tests go from the embedded font data, read directly with
 * FreeType, up to the typefaces and fonts that JUCE builds from it. They also pin the sharing
 * rule: the accessors hand out the same objects on whichever thread asks, and a caller who wants
 * another size changes a copy.
 */
#include "definitions/QRVInterfaceDefines.h"

#include "BinaryData.h"
#include "definitions/QRVSpecialCharacters.h"
#include "platform/QRVTypefaceHelpers.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>
#include <thread>

namespace QRVInterfaceDefinesTest
{
namespace
{

using namespace QRVInterfaceDefines;

namespace
{
    struct PaletteRow
    {
        // A reference, so the row reads the constant itself when the test runs. Building the table
        // only binds it and reads no colour value.
        const juce::Colour& colour;
        juce::uint32 argb;
        const char* name;
    };

    // Values are written alpha first, as getARGB() packs them: 0xFFF2F2F5 is alpha FF, red F2,
    // green F2, blue F5.
    const PaletteRow palette[] = {
        { Colors::MONO_000, 0xFFF2F2F5, "MONO_000" },     { Colors::MONO_100, 0xFFE4E4EB, "MONO_100" },
        { Colors::MONO_200, 0xFFC9C9D2, "MONO_200" },     { Colors::MONO_300, 0xFFA6AEC0, "MONO_300" },
        { Colors::MONO_400, 0xFF6F788A, "MONO_400" },     { Colors::MONO_500, 0xFF4E5765, "MONO_500" },
        { Colors::MONO_600, 0xFF434C5A, "MONO_600" },     { Colors::MONO_700, 0xFF353D47, "MONO_700" },
        { Colors::MONO_800, 0xFF282C33, "MONO_800" },     { Colors::MONO_900, 0xFF1C1F24, "MONO_900" },
        { Colors::MONO_1000, 0xFF131619, "MONO_1000" },   { Colors::PURPS_100, 0xFFA68BFA, "PURPS_100" },
        { Colors::PURPS_200, 0xFF8D7AFF, "PURPS_200" },   { Colors::PURPS_300, 0xFF6D29D9, "PURPS_300" },
        { Colors::PURPS_400, 0xFF541DAA, "PURPS_400" },   { Colors::YELLOW_100, 0xFFFBCB15, "YELLOW_100" },
        { Colors::YELLOW_200, 0xFFA78500, "YELLOW_200" }, { Colors::ORANGE_100, 0xFFFFA42E, "ORANGE_100" },
        { Colors::ORANGE_200, 0xFFE9680A, "ORANGE_200" }, { Colors::ORANGE_300, 0xFFB67520, "ORANGE_300" },
        { Colors::ORANGE_400, 0xFF885818, "ORANGE_400" }, { Colors::BLUE_100, 0xFF57A7E1, "BLUE_100" },
        { Colors::BLUE_200, 0xFF3676D4, "BLUE_200" },     { Colors::BLUE_300, 0xFF665CEA, "BLUE_300" },
        { Colors::BLUE_400, 0xFF3A4D97, "BLUE_400" },     { Colors::TEAL_100, 0xFF72E0E7, "TEAL_100" },
        { Colors::TEAL_200, 0xFF0DCBE0, "TEAL_200" },     { Colors::TEAL_300, 0xFF00939E, "TEAL_300" },
        { Colors::TEAL_400, 0xFF01666E, "TEAL_400" },     { Colors::PINK_100, 0xFFE69EFF, "PINK_100" },
        { Colors::PINK_200, 0xFFBF85D5, "PINK_200" },     { Colors::PINK_300, 0xFF9D55B6, "PINK_300" },
        { Colors::PINK_400, 0xFF6B3B7B, "PINK_400" },     { Colors::RED_100, 0xFFFF4647, "RED_100" },
        { Colors::RED_200, 0xFFB63232, "RED_200" },       { Colors::GREEN_100, 0xFF22D47E, "GREEN_100" },
        { Colors::GREEN_200, 0xFF359566, "GREEN_200" },   { Colors::BLACK, 0xFF000000, "BLACK" },
        { Colors::WHITE, 0xFFFFFFFF, "WHITE" },
    };

    // Must stay sorted from lightest to darkest, because the ramp test compares neighbours by
    // position.
    const juce::Colour* const monoRamp[] = { &Colors::MONO_000, &Colors::MONO_100, &Colors::MONO_200, &Colors::MONO_300,
                                             &Colors::MONO_400, &Colors::MONO_500, &Colors::MONO_600, &Colors::MONO_700,
                                             &Colors::MONO_800, &Colors::MONO_900, &Colors::MONO_1000 };
}

TEST (QRVInterfaceColors, PaletteHoldsThirtyNineOpaqueColours)
{
    // A new palette entry needs both its row above and a higher count here.
    ASSERT_EQ (std::size (palette), 39u);

    for (const auto& row : palette)
    {
        // The row name is streamed into the failure message, since the loop would otherwise not
        // tell which colour differs.
        EXPECT_EQ (row.colour.getARGB(), row.argb) << row.name;
        // Kept apart from the ARGB check: a row edited to 0x80F2F2F5 along with its constant would
        // pass the line above and still fail here.
        EXPECT_EQ (row.colour.getAlpha(), 0xFF) << row.name;
    }
}

TEST (QRVInterfaceColors, MonoRampFallsInEveryChannelWithABlueTint)
{
    // Starts at 1 because each step looks back at the one before, so the eleven greys give ten
    // comparisons.
    for (size_t step = 1; step < std::size (monoRamp); ++step)
    {
        const auto& lighter = *monoRamp[step - 1];
        const auto& darker = *monoRamp[step];

        EXPECT_LT (darker.getRed(), lighter.getRed()) << "step " << step;
        EXPECT_LT (darker.getGreen(), lighter.getGreen()) << "step " << step;
        EXPECT_LT (darker.getBlue(), lighter.getBlue()) << "step " << step;
    }

    for (const auto* grey : monoRamp)
    {
        // Blue must exceed red outright, while a tie with green would pass. For MONO_1000,
        // 0xFF131619, blue 0x19 is compared with red 0x13 and green 0x16.
        EXPECT_GT (grey->getBlue(), grey->getRed());
        EXPECT_GE (grey->getBlue(), grey->getGreen());
    }
}

//==============================================================================
TEST (QRVInterfaceFonts, EmbeddedTypefacesAreMadeFromTheirFontFiles)
{
    // Asserted rather than expected, so that the test stops before the lines below dereference an
    // unusable typeface.
    ASSERT_TRUE (QRVTypefaceHelpers::isUsable (Fonts::INTER_SEMIBOLD()));
    ASSERT_TRUE (QRVTypefaceHelpers::isUsable (Fonts::MPLUS_ROUNDED()));

    EXPECT_TRUE (Fonts::INTER_SEMIBOLD()->getName().startsWithIgnoreCase ("Inter")) << Fonts::INTER_SEMIBOLD()->getName();
    // Different objects could still be built from the same font data, so the names are compared as
    // well.
    EXPECT_NE (Fonts::MPLUS_ROUNDED().get(), Fonts::INTER_SEMIBOLD().get());
    EXPECT_NE (Fonts::MPLUS_ROUNDED()->getName(), Fonts::INTER_SEMIBOLD()->getName());
}

// Works in two stages: FreeType shows that the font data maps both signs to glyphs, then JUCE's
// typeface shows that it finds and draws them.
TEST (QRVInterfaceFonts, TheMusicSignTypefaceHasTheSharpAndFlatGlyphs)
{
    // Asked of the embedded font file itself: its character map has both signs.
    FT_Library library = nullptr;
    // FreeType functions return 0 on success, hence the comparisons with 0 here and on opening the
    // face.
    ASSERT_EQ (FT_Init_FreeType (&library), 0);
    FT_Face face = nullptr;
    // FreeType reads from this buffer without copying it, so the bytes must outlive the face. The
    // 0 after the size selects the first face in the file.
    ASSERT_EQ (FT_New_Memory_Face (library, reinterpret_cast<const FT_Byte*> (BinaryData::DejaVuSans_ttf),
                                   (FT_Long) BinaryData::DejaVuSans_ttfSize, 0, &face), 0);

    EXPECT_STREQ (face->family_name, "DejaVu Sans");
    // FT_Get_Char_Index() returns 0 for a character missing from the map. Indexing the string with
    // [0] yields its whole code point, not its first UTF-8 byte.
    for (const auto* sign : { &QRVSpecialCharacters::SharpSymbol, &QRVSpecialCharacters::FlatSymbol })
        EXPECT_NE (FT_Get_Char_Index (face, (FT_ULong) (*sign)[0]), 0u) << sign->toStdString();

    // The face goes first: closing the library also destroys the faces it owns, which would leave
    // this handle dangling.
    FT_Done_Face (face);
    FT_Done_FreeType (library);

    // And the typeface the interface uses draws them: real outlines, not the missing-glyph box
    // that a character outside the font gets.
    const auto& typeface = Fonts::MUSIC_SIGNS();
    ASSERT_TRUE (QRVTypefaceHelpers::isUsable (typeface));
    EXPECT_TRUE (typeface->getName().startsWith ("DejaVu Sans")) << typeface->getName();

    // Turns a character into its glyph number and that number into a path. If no glyph comes back,
    // getFirst() yields 0, conventionally the missing-glyph slot, so the result still compares
    // equal to a missing character.
    const auto outlineOf = [&typeface] (const juce::String& character)
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        typeface->getGlyphPositions (character, glyphs, offsets);
        juce::Path outline;
        typeface->getOutlineForGlyph (glyphs.getFirst(), outline);
        return outline;
    };

    // The double sharp, U+1D12A, is taken as a character the font lacks, and its outline becomes
    // the reference for the comparison below.
    const auto missing = outlineOf (QRVSpecialCharacters::DoubleSharpSymbol);
    for (const auto* sign : { &QRVSpecialCharacters::SharpSymbol, &QRVSpecialCharacters::FlatSymbol })
    {
        const auto outline = outlineOf (*sign);
        EXPECT_FALSE (outline.isEmpty()) << sign->toStdString();
        // A non-empty outline alone proves little, because the missing-glyph box has an outline
        // too. A sign that fell back to it would equal the reference.
        EXPECT_NE (outline, missing) << sign->toStdString();
    }
}

TEST (QRVInterfaceFonts, TextFontsHaveTheirPointHeightAndKerning)
{
    struct Row { const juce::Font& font; float points; float kerning; const char* name; };

    // The kerning factor is a fraction of the font height, so it shrinks as the size grows to keep
    // the gap constant: 8 x 0.025 = 0.2, 12 x 0.0167 = 0.2004 and 14 x 0.0143 = 0.2002.
    const Row rows[] = { { Fonts::INTERTEXT_XSM(), 8.0f, 0.025f, "INTERTEXT_XSM" },
                         { Fonts::INTERTEXT_SM(), 10.0f, 0.02f, "INTERTEXT_SM" },
                         { Fonts::INTERTEXT_BASE(), 12.0f, 0.0167f, "INTERTEXT_BASE" },
                         { Fonts::INTERTEXT_LG(), 14.0f, 0.0143f, "INTERTEXT_LG" } };

    for (const auto& row : rows)
    {
        // The height in points is calculated from the font's JUCE height, so it gets a tolerance.
        // The kerning factor is read back as it was set and is compared exactly.
        EXPECT_NEAR (row.font.getHeightInPoints(), row.points, 1.0e-4f) << row.name;
        EXPECT_EQ (row.font.getExtraKerningFactor(), row.kerning) << row.name;
        // About 0.2 points between characters at every size.
        EXPECT_NEAR (row.font.getExtraKerningFactor() * row.points, 0.2f, 0.001f) << row.name;
        EXPECT_EQ (row.font.getHorizontalScale(), 1.0f) << row.name;
        EXPECT_FALSE (row.font.isUnderlined()) << row.name;
        // Compares addresses: the font has to carry the shared typeface object itself, not an
        // equal one found by name.
        EXPECT_EQ (row.font.getTypefacePtr().get(), Fonts::INTER_SEMIBOLD().get()) << row.name;
        EXPECT_EQ (row.font.getTypefaceName(), Fonts::INTER_SEMIBOLD()->getName()) << row.name;
        EXPECT_EQ (row.font.getTypefaceStyle(), Fonts::INTER_SEMIBOLD()->getStyle()) << row.name;
    }
}

TEST (QRVInterfaceFonts, EveryReaderSharesOneTypefacePerFontFile)
{
    // Two instances, or an editor painting on the OpenGL thread while another opens, may ask first
    // at the same time: both get the same objects.
    const juce::Typeface* typefaces[2][2] {};
    // The first index is the thread, 0 for this one and 1 for the other; the second index of
    // typefaces is the font file. Each thread writes only its own slots, so no lock is needed.
    const juce::Font* fonts[2] {};

    std::thread other ([&] {
        typefaces[1][0] = Fonts::INTER_SEMIBOLD().get();
        typefaces[1][1] = Fonts::MPLUS_ROUNDED().get();
        fonts[1] = &Fonts::INTERTEXT_LG();
    });

    // Asked without waiting for the other thread, so that the calls can overlap.
    typefaces[0][0] = Fonts::INTER_SEMIBOLD().get();
    typefaces[0][1] = Fonts::MPLUS_ROUNDED().get();
    fonts[0] = &Fonts::INTERTEXT_LG();
    // Must come before the comparisons: joining makes the other thread's writes visible here and
    // ends its use of the captured locals.
    other.join();

    EXPECT_EQ (typefaces[0][0], typefaces[1][0]);
    EXPECT_EQ (typefaces[0][1], typefaces[1][1]);
    EXPECT_EQ (fonts[0], fonts[1]);
    EXPECT_EQ (fonts[0]->getTypefacePtr().get(), typefaces[0][0]);
}

TEST (QRVInterfaceFonts, ChangingACopyLeavesTheSharedFontAlone)
{
    // Plain auto drops the reference, so this is a copy. JUCE fonts may share their internals
    // until one is changed, which is why the test changes it and then looks at the original.
    auto gridLabels = Fonts::INTERTEXT_XSM();
    gridLabels.setHeight (40.0f);
    gridLabels.setExtraKerningFactor (0.0f);

    // withHeight() returns a new font and leaves the one it is called on as it was.
    auto routingLetters = Fonts::INTERTEXT_SM().withHeight (9.0f);

    EXPECT_EQ (gridLabels.getHeight(), 40.0f);
    EXPECT_EQ (routingLetters.getHeight(), 9.0f);
    // A new height or kerning does not replace the typeface, so the copy still points to the
    // shared one.
    EXPECT_EQ (gridLabels.getTypefacePtr().get(), Fonts::INTER_SEMIBOLD().get());

    // Asked for again through the accessor after the changes: still 8 points, although the copy
    // now stands at 40.
    EXPECT_NEAR (Fonts::INTERTEXT_XSM().getHeightInPoints(), 8.0f, 1.0e-4f);
    EXPECT_EQ (Fonts::INTERTEXT_XSM().getExtraKerningFactor(), 0.025f);
    EXPECT_NEAR (Fonts::INTERTEXT_SM().getHeightInPoints(), 10.0f, 1.0e-4f);
}

} // namespace
} // namespace QRVInterfaceDefinesTest
