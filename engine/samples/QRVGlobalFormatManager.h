#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The audio formats of one plug-in instance: JUCE's standard formats (WAV the default, then AIFF,
    FLAC, Ogg-Vorbis and MP3, plus CoreAudio on macOS) followed by the maker's two scrambled sample
    formats, so that a ".va_wav", ".va_table" or ".va_mp3" file is read only through them.

    Filled at construction and never changed afterwards, so readers may be asked for from any
    non-audio thread. */
class QRVGlobalFormatManager : public juce::AudioFormatManager
{
public:
    QRVGlobalFormatManager();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVGlobalFormatManager)
};
