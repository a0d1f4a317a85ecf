/*
 * Defines the text keys that tell one kind of time mapping from another. As inline constants they
 * exist once in the program, however many units include them. A juce::Identifier pools its text,
 * so comparing two of them compares pointers and not characters.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Kinds of time mapping of a parameter. Each identifier's text is its name; they compare exactly,
    with case. */
namespace TimeMappingIDs
{
    inline const juce::Identifier NoteToMS { "NoteToMS" };
    inline const juce::Identifier Hz { "Hz" };
    inline const juce::Identifier Time { "Time" };
    inline const juce::Identifier TimeInverted { "TimeInverted" };
    inline const juce::Identifier NoteNameToMidiNote { "NoteNameToMidiNote" };
    inline const juce::Identifier SyncRate { "SyncRate" };
    inline const juce::Identifier SyncRateZeroStart { "SyncRateZeroStart" };
    inline const juce::Identifier SyncRateWhole { "SyncRateWhole" };
    inline const juce::Identifier SyncRateTriplet { "SyncRateTriplet" };
    inline const juce::Identifier SyncRateDotted { "SyncRateDotted" };
    /* Every SyncRate name but SyncRateZeroStart has an inverted counterpart among these. */
    inline const juce::Identifier SyncRateInverted { "SyncRateInverted" };
    inline const juce::Identifier SyncRateWholeInverted { "SyncRateWholeInverted" };
    inline const juce::Identifier SyncRateTripletInverted { "SyncRateTripletInverted" };
    inline const juce::Identifier SyncRateDottedInverted { "SyncRateDottedInverted" };
}
