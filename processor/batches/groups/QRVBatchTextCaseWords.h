#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** Words that capitalised and sentence case always spell as written here. */
    const juce::StringArray QRVTextCaseSpecialWords {
        "dB", "Hz", "kHz", "ADSR", "LFO", "SFX", "FX", "FM", "EQ", "AM",
        "EFX", "HP", "BP", "LP", "HPF", "BPF", "LPF", "WT", "MP3", "OTT",
        "MIDI", "BPM", "KBD", "PB", "MW", "PWM", "LR", "MS", "UI", "DC"
    };

    static inline void addTextCaseWords (QRVBuildBatch& batch)
    {
        batch.add ("Text-case words", "QRVTextCaseSpecialWords", QRVTextCaseSpecialWords);
    }
}
