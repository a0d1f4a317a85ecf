/*
 * Holds the texts for musical time divisions, playback speeds, filter modes, analysis windows and
 * frequency ratios, together with a set of time mapping identifiers, and registers them all with a
 * batch. Several tables are related by position: the inverted ones are mirror images of their
 * counterparts, and the ratio and percentage tables share an index. Those relations are kept by
 * hand, since each table is written out in full, so an edit to one has to be repeated in its
 * partner.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** Note values of the straight division table, shortest first: T triplet, D dotted, n/1 n
        whole notes. */
    const juce::StringArray QRVTimeDivisionStrings {
        "1/128", "1/64T", "1/128D", "1/64", "1/32T", "1/64D", "1/32", "1/16T", "1/32D", "1/16",
        "1/8T", "1/16D", "1/8", "1/4T", "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1/1T", "1/2D",
        "1/1", "1/1D", "2/1", "3/1", "4/1", "6/1", "8/1", "12/1", "16/1", "32/1"
    };

    /** Grid divisions a host's editor offers. */
    const juce::StringArray QRVDAWGridDivisionStrings {
        "1/128", "1/64T", "1/64", "1/32T", "1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4T", "1/4",
        "1/2T", "1/2", "1/1T", "1/1", "2/1", "4/1"
    };

    /** QRVTimeDivisionStrings, longest first. */
    const juce::StringArray QRVTimeDivisionInvertedStrings {
        "32/1", "16/1", "12/1", "8/1", "6/1", "4/1", "3/1", "2/1", "1/1D", "1/1", "1/2D", "1/1T",
        "1/2", "1/4D", "1/2T", "1/4", "1/8D", "1/4T", "1/8", "1/16D", "1/8T", "1/16", "1/32D",
        "1/16T", "1/32", "1/64D", "1/32T", "1/64", "1/128D", "1/64T", "1/128"
    };

    /** The whole-note table. */
    const juce::StringArray QRVWholeTimeDivisionStrings {
        "1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1", "2/1", "3/1", "4/1", "6/1",
        "8/1", "12/1", "16/1", "32/1"
    };

    /* The whole-note table from longest to shortest. With sixteen entries in each, index i here
       matches index 15 - i there: "1/4" is at 10 here and at 5 in the other. */
    const juce::StringArray QRVWholeTimeDivisionStringsInverted {
        "32/1", "16/1", "12/1", "8/1", "6/1", "4/1", "3/1", "2/1", "1/1", "1/2", "1/4", "1/8",
        "1/16", "1/32", "1/64", "1/128"
    };

    /** The triplet table. */
    const juce::StringArray QRVTripletTimeDivisionStrings {
        "1/128T", "1/64T", "1/32T", "1/16T", "1/8T", "1/4T", "1/2T", "1/1T"
    };

    /* The triplet table from longest to shortest; index i matches 7 - i, so "1/4T" is at 2 here
       and at 5 there. A triplet value lasts two thirds of the plain one: 1/4T is 1/6 of a whole
       note. */
    const juce::StringArray QRVTripletTimeDivisionStringsInverted {
        "1/1T", "1/2T", "1/4T", "1/8T", "1/16T", "1/32T", "1/64T", "1/128T"
    };

    /** The dotted table. */
    const juce::StringArray QRVDottedTimeDivisionStrings {
        "1/128D", "1/64D", "1/32D", "1/16D", "1/8D", "1/4D", "1/2D", "1/1D"
    };

    /* The dotted table from longest to shortest, mirrored in the same way over eight entries. A
       dot adds half the length, so 1/4D lasts 3/8 of a whole note. */
    const juce::StringArray QRVDottedTimeDivisionStringsInverted {
        "1/1D", "1/2D", "1/4D", "1/8D", "1/16D", "1/32D", "1/64D", "1/128D"
    };

    /** Signed divisions from -32/1 through 0 to 32/1, from 1/64 outwards. */
    const juce::StringArray QRVTimeDivisionBipolarStrings {
        "-32/1", "-16/1", "-12/1", "-8/1", "-6/1", "-4/1", "-3/1", "-2/1", "-1/1D", "-1/1",
        "-1/2D", "-1/1T", "-1/2", "-1/4D", "-1/2T", "-1/4", "-1/8D", "-1/4T", "-1/8", "-1/16D",
        "-1/8T", "-1/16", "-1/32D", "-1/16T", "-1/32", "-1/64D", "-1/32T", "-1/64", "0", "1/64",
        "1/32T", "1/64D", "1/32", "1/16T", "1/32D", "1/16", "1/8T", "1/16D", "1/8", "1/4T", "1/8D",
        "1/4", "1/2T", "1/4D", "1/2", "1/1T", "1/2D", "1/1", "1/1D", "2/1", "3/1", "4/1", "6/1",
        "8/1", "12/1", "16/1", "32/1"
    };

    /** Signed divisions over the whole straight table, the shortest at both ends. */
    const juce::StringArray QRVTimeDivisionBipolarInvertedStrings {
        "-1/128", "-1/64T", "-1/128D", "-1/64", "-1/32T", "-1/64D", "-1/32", "-1/16T", "-1/32D",
        "-1/16", "-1/8T", "-1/16D", "-1/8", "-1/4T", "-1/8D", "-1/4", "-1/2T", "-1/4D", "-1/2",
        "-1/1T", "-1/2D", "-1/1", "-1/1D", "-2/1", "-3/1", "-4/1", "-6/1", "-8/1", "-12/1",
        "-16/1", "-32/1", "0", "32/1", "16/1", "12/1", "8/1", "6/1", "4/1", "3/1", "2/1", "1/1D",
        "1/1", "1/2D", "1/1T", "1/2", "1/4D", "1/2T", "1/4", "1/8D", "1/4T", "1/8", "1/16D",
        "1/8T", "1/16", "1/32D", "1/16T", "1/32", "1/64D", "1/32T", "1/64", "1/128D", "1/64T",
        "1/128"
    };

    /** Playback speeds. */
    const juce::StringArray QRVSpeedString {
        "1/64x", "1/32x", "1/16x", "1/8x", "1/4x", "1/2x", "1x", "2x", "4x", "8x", "16x", "32x"
    };

    /** Signed playback speeds through 0x. */
    const juce::StringArray QRVBipolarSpeedString {
        "-32x", "-16x", "-8x", "-4x", "-2x", "-1x", "-1/2x", "-1/4x", "-1/8x", "-1/16x", "-1/32x",
        "-1/64x", "0x", "1/64x", "1/32x", "1/16x", "1/8x", "1/4x", "1/2x", "1x", "2x", "4x", "8x",
        "16x", "32x"
    };

    /** Analysis windows. */
    const juce::StringArray QRVWindowFunctionStrings {
        "Rectangular", "Triangular", "Hann", "Hamming", "Blackman", "Blackman-Harris", "Flat Top"
    };

    /** Modes of the ladder filter. */
    const juce::StringArray QRVJUCELadderFilterModeStrings {
        "LPF12", "HPF12", "LPF24", "HPF24"
    };

    /** Modes of the IIR filter. */
    const juce::StringArray QRVJUCEIIRFilterModeString {
        "Low Pass", "High Pass", "Band Pass", "Notch", "Peak", "Low Shelf", "High Shelf"
    };

    /** QRVRatioStrings as percentages, same index. */
    const juce::StringArray QRVRatioPercentStrings {
        "12.5%", "25%", "33.3%", "50%", "66.7%", "100%", "150%", "200%", "300%", "400%", "600%",
        "800%"
    };

    /** Frequency ratios. */
    const juce::StringArray QRVRatioStrings {
        "1/8", "1/4", "1/3", "1/2", "2/3", "1", "3/2", "2", "3", "4", "6", "8"
    };

    /** Kinds of time mapping of a parameter; each text is the name. */
    namespace TimeMappingIDs
    {
        /* A juce::Identifier keeps its text in a shared pool, so two made from the same text
           compare equal by a quick pointer check. The comparison is case-sensitive, so a spelling
           that differs in one capital is a different identifier. */
        const juce::Identifier NoteToMS { "NoteToMS" };
        const juce::Identifier Hz { "Hz" };
        const juce::Identifier Time { "Time" };
        /* A separate identifier from Time, not a flag on it: code that tests for Time alone
           doesn't match this one. */
        const juce::Identifier TimeInverted { "TimeInverted" };
        const juce::Identifier NoteNameToMidiNote { "NoteNameToMidiNote" };
        const juce::Identifier SyncRate { "SyncRate" };
        /* Unlike SyncRate and its whole, triplet and dotted forms, this one has no inverted
           counterpart in the list. */
        const juce::Identifier SyncRateZeroStart { "SyncRateZeroStart" };
        const juce::Identifier SyncRateWhole { "SyncRateWhole" };
        const juce::Identifier SyncRateTriplet { "SyncRateTriplet" };
        const juce::Identifier SyncRateDotted { "SyncRateDotted" };
        /* The four inverted identifiers mirror SyncRate and its whole, triplet and dotted forms.
           This group stores no link between an identifier and a division table. */
        const juce::Identifier SyncRateInverted { "SyncRateInverted" };
        const juce::Identifier SyncRateWholeInverted { "SyncRateWholeInverted" };
        const juce::Identifier SyncRateTripletInverted { "SyncRateTripletInverted" };
        const juce::Identifier SyncRateDottedInverted { "SyncRateDottedInverted" };
    }

    /* Registers the eighteen text tables and then the fourteen identifiers, all under "Time and
       option names". Two row types are needed because a reference member can bind to only one type
       of value. */
    static inline void addTimeAndOptionNames (QRVBuildBatch& batch)
    {
        /* Refers to the table instead of copying it, which would duplicate every string in it. The
           reference stays valid because each row is bound to a namespace constant. */
        struct NamedTable { const char* name; const juce::StringArray& table; };
        /* The name is the qualified constant name, while the identifier's own text lacks the
           "TimeMappingIDs::" prefix, so the two are not interchangeable as lookup keys. */
        struct NamedIdentifier { const char* name; const juce::Identifier& identifier; };

        /* A table defined above is registered only if it has a row here. Lengths differ between
           related tables: the straight table has 31 entries. The bipolar one has 57 with "0" at
           index 28, as it leaves out the three divisions shorter than 1/64, while the inverted
           bipolar one covers all 31 on each side, giving 63 entries with "0" at index 31. An index
           from one therefore can't be used in the other. */
        const NamedTable tables[] {
            { "QRVTimeDivisionStrings", QRVTimeDivisionStrings },
            { "QRVDAWGridDivisionStrings", QRVDAWGridDivisionStrings },
            { "QRVTimeDivisionInvertedStrings", QRVTimeDivisionInvertedStrings },
            { "QRVWholeTimeDivisionStrings", QRVWholeTimeDivisionStrings },
            { "QRVWholeTimeDivisionStringsInverted", QRVWholeTimeDivisionStringsInverted },
            { "QRVTripletTimeDivisionStrings", QRVTripletTimeDivisionStrings },
            { "QRVTripletTimeDivisionStringsInverted", QRVTripletTimeDivisionStringsInverted },
            { "QRVDottedTimeDivisionStrings", QRVDottedTimeDivisionStrings },
            { "QRVDottedTimeDivisionStringsInverted", QRVDottedTimeDivisionStringsInverted },
            { "QRVTimeDivisionBipolarStrings", QRVTimeDivisionBipolarStrings },
            { "QRVTimeDivisionBipolarInvertedStrings", QRVTimeDivisionBipolarInvertedStrings },
            { "QRVSpeedString", QRVSpeedString },
            { "QRVBipolarSpeedString", QRVBipolarSpeedString },
            { "QRVWindowFunctionStrings", QRVWindowFunctionStrings },
            { "QRVJUCELadderFilterModeStrings", QRVJUCELadderFilterModeStrings },
            { "QRVJUCEIIRFilterModeString", QRVJUCEIIRFilterModeString },
            { "QRVRatioPercentStrings", QRVRatioPercentStrings },
            { "QRVRatioStrings", QRVRatioStrings },
        };

        /* One row for each identifier in TimeMappingIDs, in the order of definition; a new
           identifier needs its own row to be registered. */
        const NamedIdentifier identifiers[] {
            { "TimeMappingIDs::NoteToMS", TimeMappingIDs::NoteToMS },
            { "TimeMappingIDs::Hz", TimeMappingIDs::Hz },
            { "TimeMappingIDs::Time", TimeMappingIDs::Time },
            { "TimeMappingIDs::TimeInverted", TimeMappingIDs::TimeInverted },
            { "TimeMappingIDs::NoteNameToMidiNote", TimeMappingIDs::NoteNameToMidiNote },
            { "TimeMappingIDs::SyncRate", TimeMappingIDs::SyncRate },
            { "TimeMappingIDs::SyncRateZeroStart", TimeMappingIDs::SyncRateZeroStart },
            { "TimeMappingIDs::SyncRateWhole", TimeMappingIDs::SyncRateWhole },
            { "TimeMappingIDs::SyncRateTriplet", TimeMappingIDs::SyncRateTriplet },
            { "TimeMappingIDs::SyncRateDotted", TimeMappingIDs::SyncRateDotted },
            { "TimeMappingIDs::SyncRateInverted", TimeMappingIDs::SyncRateInverted },
            { "TimeMappingIDs::SyncRateWholeInverted", TimeMappingIDs::SyncRateWholeInverted },
            { "TimeMappingIDs::SyncRateTripletInverted", TimeMappingIDs::SyncRateTripletInverted },
            { "TimeMappingIDs::SyncRateDottedInverted", TimeMappingIDs::SyncRateDottedInverted },
        };

        /* Passes each whole table as a single entry, so its texts keep their positions and the
           indexes described above still hold. */
        for (const auto& table : tables)
            batch.add ("Time and option names", table.name, table.table);

        /* Passes the value as a juce::Identifier, not as plain text, after all the tables have
           been registered. */
        for (const auto& identifier : identifiers)
            batch.add ("Time and option names", identifier.name, identifier.identifier);
    }
}
