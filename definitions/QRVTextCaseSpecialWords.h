#pragma once

#include <juce_core/juce_core.h>

/** Words that capitalised and sentence case always spell as written here. A word of a text that
    equals one of these, ignoring case, is replaced by this spelling. */
inline const juce::StringArray QRVTextCaseSpecialWords {
    "dB", "Hz", "kHz", "ADSR", "LFO", "SFX", "FX", "FM", "EQ", "AM",
    "EFX", "HP", "BP", "LP", "HPF", "BPF", "LPF", "WT", "MP3", "OTT",
    "MIDI", "BPM", "KBD", "PB", "MW", "PWM", "LR", "MS", "UI", "DC"
};
