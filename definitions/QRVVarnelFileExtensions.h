#pragma once

#include <juce_core/juce_core.h>

/** Extensions of the maker's scrambled WAV-based sample format (".va_table" is a wavetable in the
    same format, not a format of its own). */
inline const juce::StringArray kVarnelWavFileExtensions { ".va_wav", ".va_table" };

/** Extensions of the maker's scrambled MP3-based sample format. */
inline const juce::StringArray kVarnelMp3FileExtensions { ".va_mp3" };
