/*
 * Checks how fonts are built from typefaces and what happens when a typeface could not be loaded.
 * Embedded font data is turned into a typeface, which QRVFontOptions then carries into a
 * juce::Font with its size and kerning. A null or nameless typeface has to end in a usable
 * substitute, and loading from bad data must also leave a line in the log, which a temporary
 * logger collects.
 */
#include "platform/QRVFontOptions.h"
#include "platform/QRVTypefaceHelpers.h"

#include "BinaryData.h"

#include <gtest/gtest.h>

namespace QRVFontOptionsTest
{
namespace
{

namespace
{
    /** Collects what is written through juce::Logger while it lives. */
    struct CapturingLogger : juce::Logger
    {
        // The initialiser saves the current logger before the body installs this one; the other
        // way round, the destructor would put back a pointer to itself.
        CapturingLogger() : mPrevious (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
        ~CapturingLogger() override { juce::Logger::setCurrentLogger (mPrevious); }

        void logMessage (const juce::String& message) override { mLines.add (message); }

        // Not owned, and may be null when no logger was set.
        juce::Logger* mPrevious;
        juce::StringArray mLines;
    };

    // Long enough to be no empty input, yet without a font's header, so parsing has to fail on the
    // content.
    const std::vector<char> notAFont (4096, 'x');
}

TEST (QRVFontOptions, BuildsTheFontOnTheGivenTypeface)
{
    const auto typeface = juce::Typeface::createSystemTypefaceFor (BinaryData::InterSemiBoldslnt0_ttf,
                                                                  (size_t) BinaryData::InterSemiBoldslnt0_ttfSize);
    ASSERT_TRUE (QRVTypefaceHelpers::isUsable (typeface));

    const auto font = QRVFontOptions (typeface).withPointHeight (10.0f).withKerningFactor (0.02f).createFont();

    // Compares the pointers, so a lookup by name that found an equal looking typeface would not
    // pass.
    EXPECT_EQ (font.getTypefacePtr().get(), typeface.get());
    EXPECT_EQ (font.getTypefaceName(), typeface->getName());
    EXPECT_EQ (font.getTypefaceStyle(), typeface->getStyle());
    EXPECT_NEAR (font.getHeightInPoints(), 10.0f, 1.0e-4f);
    // The pixel height follows the typeface's own metrics rather than equalling the point size.
    EXPECT_NEAR (font.getHeight(), 10.0f / typeface->getHeightToPointsFactor(), 1.0e-4f);
    // Exact comparison works because the factor is handed through without arithmetic, unlike the
    // heights above.
    EXPECT_EQ (font.getExtraKerningFactor(), 0.02f);
    EXPECT_EQ (font.getHorizontalScale(), 1.0f);
    EXPECT_FALSE (font.isUnderlined());
}

TEST (QRVFontOptions, NeverBuildsOnATypefaceThatFailedToLoad)
{
    // A typeface without a family name, as one made from unreadable data would be.
    const juce::Typeface::Ptr broken (new juce::CustomTypeface());
    ASSERT_FALSE (QRVTypefaceHelpers::isUsable (broken));

    // The null pointer takes the same path as the nameless typeface: both must give a named font
    // with the size and kerning asked for.
    for (const auto& typeface : { broken, juce::Typeface::Ptr() })
    {
        const auto font = QRVFontOptions (typeface).withPointHeight (12.0f).withKerningFactor (0.0167f).createFont();

        EXPECT_TRUE (font.getTypefaceName().isNotEmpty());
        EXPECT_NE (font.getTypefacePtr().get(), broken.get());
        EXPECT_NEAR (font.getHeightInPoints(), 12.0f, 1.0e-3f);
        EXPECT_EQ (font.getExtraKerningFactor(), 0.0167f);
    }
}

TEST (QRVTypefaceHelpers, UnreadableFontDataIsLoggedAndReplacedByTheDefaultSansSerif)
{
    CapturingLogger logger;

    // Bytes that are no font, then no bytes at all; each pass should log once.
    for (const auto& [data, size] : { std::pair<const void*, size_t> { notAFont.data(), notAFont.size() },
                                      std::pair<const void*, size_t> { nullptr, 0 } })
    {
        const auto typeface = QRVTypefaceHelpers::createFromFontData (data, size, "Broken Face");

        ASSERT_TRUE (QRVTypefaceHelpers::isUsable (typeface));
        EXPECT_EQ (typeface->getName(), QRVTypefaceHelpers::createDefaultSansSerif()->getName());
    }

    // Two failed loads give two lines, so the calls to createDefaultSansSerif must log nothing
    // themselves.
    ASSERT_EQ (logger.mLines.size(), 2);
    EXPECT_TRUE (logger.mLines[0].contains ("Broken Face")) << logger.mLines[0];
}

TEST (QRVTypefaceHelpers, ReadableFontDataGivesItsOwnTypefaceSilently)
{
    CapturingLogger logger;

    const auto typeface = QRVTypefaceHelpers::createFromFontData (BinaryData::MPLUSRounded1cMedium_ttf,
                                                                  (size_t) BinaryData::MPLUSRounded1cMedium_ttfSize,
                                                                  "Rounded");
    ASSERT_TRUE (QRVTypefaceHelpers::isUsable (typeface));
    // Differing from the fallback's name shows that the data itself was used.
    EXPECT_NE (typeface->getName(), QRVTypefaceHelpers::createDefaultSansSerif()->getName());
    EXPECT_TRUE (logger.mLines.isEmpty());
}

} // namespace
} // namespace QRVFontOptionsTest
