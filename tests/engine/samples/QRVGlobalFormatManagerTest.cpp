/*
 * Checks which audio formats a newly constructed manager holds, in what order, and which of them a
 * file extension leads to.
 */
#include "engine/samples/QRVGlobalFormatManager.h"

#include <gtest/gtest.h>

namespace QRVGlobalFormatManagerTest
{
namespace
{

// The standard formats first, WAV the default, then the maker's two formats, which alone claim
// their extensions.
TEST (GlobalFormatManager, RegistersTheStandardFormatsThenTheMakersTwo)
{
    QRVGlobalFormatManager formats;

    juce::StringArray names;
    for (auto* format : formats)
        names.add (format->getFormatName());

    // Compares the whole list, so a missing, additional or reordered format fails here.
    EXPECT_EQ (names, juce::StringArray ({ "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file", "MP3 file",
                                           "Varnel Audio Wav", "Varnel Audio Mp3" }));
    ASSERT_NE (formats.getDefaultFormat(), nullptr);
    EXPECT_EQ (formats.getDefaultFormat()->getFormatName(), "WAV file");

    struct Case { const char* extension; const char* format; };

    // The spellings vary on purpose: ".VA_TABLE" is in capitals and "va_mp3" has no leading dot,
    // yet both must find their format.
    for (const auto& c : { Case { ".wav", "WAV file" }, Case { ".va_wav", "Varnel Audio Wav" },
                           Case { ".VA_TABLE", "Varnel Audio Wav" }, Case { "va_mp3", "Varnel Audio Mp3" },
                           Case { ".mp3", "MP3 file" } })
    {
        auto* format = formats.findFormatForFileExtension (c.extension);
        // A null result ends the test here, before the next line dereferences it, so later cases
        // don't run.
        ASSERT_NE (format, nullptr) << c.extension;
        EXPECT_EQ (format->getFormatName(), c.format) << c.extension;
    }
}

} // namespace
} // namespace QRVGlobalFormatManagerTest
