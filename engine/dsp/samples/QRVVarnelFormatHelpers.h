#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** What the maker's two scrambled sample formats share. */
namespace QRVVarnelFormatHelpers
{
    /** Wraps `source` in the unscrambling stream and asks `decoder` (a standard format) for a reader
        of what it yields. A reader whose sample rate is not a finite value above 0 is refused, so
        that nothing downstream divides by it.

        As juce::AudioFormat::createReaderFor: on success the reader owns the wrapper, which owns the
        source when `deleteStreamIfOpeningFails` is set; on failure the wrapper is gone, and so is the
        source when that flag is set. */
    juce::AudioFormatReader* createUnscrambledReader (juce::AudioFormat& decoder, const juce::String& formatName,
                                                      juce::InputStream* source, bool deleteStreamIfOpeningFails);
}
