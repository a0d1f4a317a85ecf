#pragma once

#include <juce_core/juce_core.h>

/** One bus message: an upper-case name ("PRESET_LOAD_FINISHED") and four values, of which each
    message fills those it defines; the others stay void. Listeners receive it by pointer, valid
    only for the duration of the call. */
struct QRVMessage
{
    juce::String mName;
    juce::var mValue1;
    juce::var mValue2;
    juce::var mValue3;
    juce::var mValue4;
};
