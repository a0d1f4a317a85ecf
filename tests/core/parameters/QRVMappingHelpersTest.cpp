/*
 * Checks the arithmetic between tempo-synced divisions and durations. One group of functions turns
 * a table index and a tempo into a length, time_mapping_to_seconds picks the right one of them by
 * the kind of mapping, and the closest-index searches go the other way, from a duration back to an
 * index. The inverted kinds read the same tables from the far end, and the zero-start kind shifts
 * the straight table up by one to make room for "no duration" at 0.
 */
#include "core/parameters/QRVMappingHelpers.h"
#include "definitions/TimeMappingIDs.h"

#include <gtest/gtest.h>

namespace QRVMappingHelpersTest
{
namespace
{

using namespace QRVMappingHelpers;

namespace
{
    // Beats of every straight division, in table order, as note values: the independent reference.
    const double straightBeats[31] {
        // One beat is a quarter note, so 1.0 / 32 is a 1/128 note. Triplets divide by 1.5 and
        // dotted lengths multiply by it. The entries ascend, with the single beat at index 15, the
        // middle of the 31.
        1.0 / 32, 1.0 / 16 / 1.5, 1.0 / 32 * 1.5, 1.0 / 16, 1.0 / 8 / 1.5, 1.0 / 16 * 1.5, 1.0 / 8, 1.0 / 4 / 1.5,
        1.0 / 8 * 1.5, 1.0 / 4, 1.0 / 2 / 1.5, 1.0 / 4 * 1.5, 0.5, 1.0 / 1.5, 0.75, 1, 2.0 / 1.5, 1.5, 2,
        4.0 / 1.5, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 128
    };
}

TEST (MappingHelpers, DivisionLengthsAreBeatsTimesTheirFactor)
{
    // Despite the functions' names the lengths are seconds: 60 / 120 = 0.5 for one beat.
    const double beat = 0.5;   // 120 BPM

    for (int i = 0; i < 31; ++i)
    {
        EXPECT_NEAR (samples_per_time_division (120.0, i), beat * straightBeats[i], 1e-12) << i;
        EXPECT_NEAR (samples_per_time_division_inverted (120.0, i), beat * straightBeats[30 - i], 1e-12) << i;
    }

    EXPECT_DOUBLE_EQ (samples_per_time_division (120.0, 15), 0.5);
    EXPECT_DOUBLE_EQ (samples_per_time_division (120.0, 21), 2.0);
    EXPECT_DOUBLE_EQ (samples_per_time_division (120.0, 30), 64.0);
    EXPECT_DOUBLE_EQ (samples_per_time_division_inverted (120.0, 0), 64.0);

    // The shorter tables have their own numbering: the whole one ends at index 15 with 128 beats,
    // while the triplet and dotted ones end at index 7 with 4 / 1.5 and 6 beats. The shortest
    // triplet, 1/32 / 1.5 beat, is shorter than anything in the straight table.
    EXPECT_DOUBLE_EQ (samples_per_time_division_whole (120.0, 15), 64.0);
    EXPECT_DOUBLE_EQ (samples_per_time_division_whole_inverted (120.0, 15), 0.5 / 32);
    EXPECT_DOUBLE_EQ (samples_per_time_division_triplet (120.0, 7), 2.0 / 1.5);
    EXPECT_DOUBLE_EQ (samples_per_time_division_triplet_inverted (120.0, 7), 0.5 / 32 / 1.5);
    EXPECT_DOUBLE_EQ (samples_per_time_division_dotted (120.0, 6), 1.5);
    EXPECT_DOUBLE_EQ (samples_per_time_division_dotted (120.0, 7), 3.0);
    EXPECT_DOUBLE_EQ (samples_per_time_division_dotted_inverted (120.0, 0), 3.0);
}

TEST (MappingHelpers, IndexesOutsideATableGiveMinusOne)
{
    // -1 can't be mistaken for a length, as the table entries are positive. These indexes lie just
    // past either end, which fixes the table sizes at 31, 16 and 8.
    EXPECT_EQ (samples_per_time_division (120.0, 31), -1.0);
    EXPECT_EQ (samples_per_time_division (120.0, -1), -1.0);
    EXPECT_EQ (samples_per_time_division_whole (120.0, 16), -1.0);
    EXPECT_EQ (samples_per_time_division_triplet_inverted (120.0, 8), -1.0);
    EXPECT_EQ (samples_per_time_division_dotted (120.0, -3), -1.0);
}

TEST (MappingHelpers, TemposBelowOneCountAsOne)
{
    // The tempo is raised to 1 BPM before dividing, so one beat lasts 60 s instead of being
    // infinite or negative.
    EXPECT_DOUBLE_EQ (samples_per_time_division (0.0, 15), 60.0);
    EXPECT_DOUBLE_EQ (samples_per_time_division (-30.0, 15), 60.0);
}

TEST (MappingHelpers, MappedValuesAsSeconds)
{
    using namespace TimeMappingIDs;

    EXPECT_NEAR (time_mapping_to_seconds (69.0, NoteNameToMidiNote, 120.0), 1.0 / 440.0, 1e-9);
    EXPECT_NEAR (time_mapping_to_seconds (81.0, NoteToMS, 120.0), 1.0 / 880.0, 1e-9);
    EXPECT_DOUBLE_EQ (time_mapping_to_seconds (4.0, Hz, 120.0), 0.25);
    EXPECT_DOUBLE_EQ (time_mapping_to_seconds (0.3, Time, 120.0), 0.3);
    EXPECT_DOUBLE_EQ (time_mapping_to_seconds (0.3, TimeInverted, 120.0), 0.3);
    // 2.5 rounds away from zero to 3 for SyncRate, to even (2) for the zero-start kind, then minus one.
    EXPECT_DOUBLE_EQ (time_mapping_to_seconds (2.5, SyncRate, 120.0), samples_per_time_division (120.0, 3));
    EXPECT_DOUBLE_EQ (time_mapping_to_seconds (2.5, SyncRateZeroStart, 120.0), samples_per_time_division (120.0, 1));
    // Zero must be caught before the shift by one, which would otherwise ask for index -1 and
    // return the -1 of a bad index.
    EXPECT_DOUBLE_EQ (time_mapping_to_seconds (0.0, SyncRateZeroStart, 120.0), 0.0);
    EXPECT_DOUBLE_EQ (time_mapping_to_seconds (0.0, SyncRateInverted, 120.0), 64.0);
    EXPECT_DOUBLE_EQ (time_mapping_to_seconds (1.0, SyncRateWholeInverted, 120.0), 32.0);
    // The -1 for an index outside the table comes through unchanged, so a caller has to expect it.
    // The kind in the next check has no time meaning and returns its value as it is.
    EXPECT_DOUBLE_EQ (time_mapping_to_seconds (40.0, SyncRate, 120.0), -1.0);
    EXPECT_DOUBLE_EQ (time_mapping_to_seconds (-12.5, juce::Identifier ("Decibel"), 120.0), -12.5);
}

TEST (MappingHelpers, ZeroHertzHasNoPeriodRatherThanAnInfiniteOne)
{
    // Dividing 1 by a frequency of 0 would give infinity. For the low note below, the exponent is
    // (-5000 - 69) / 12, about -422, which a float can't hold although a double could.
    EXPECT_EQ (time_mapping_to_seconds (0.0, TimeMappingIDs::Hz, 120.0), 0.0);
    // A note so low that its frequency underflows to 0.
    EXPECT_EQ (time_mapping_to_seconds (-5000.0, TimeMappingIDs::NoteNameToMidiNote, 120.0), 0.0);
}

TEST (MappingHelpers, ClosestStraightDivision)
{
    const juce::Identifier syncRate ("SyncRate");
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.5f, syncRate, 120.0f), 15);
    // 0.45 lies 0.05 below 0.5 and 0.075 above 0.375.
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.45f, syncRate, 120.0f), 15);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.4f, syncRate, 120.0f), 14);
    // The straight search stops at index 29, 32 s at this tempo, even for a duration beyond the 64
    // s of index 30. The inverted kind therefore answers 30 - 29 = 1 for it, and the zero-start
    // kind 29 + 1 = 30.
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (100.0f, syncRate, 120.0f), 29);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.0f, syncRate, 120.0f), 0);
    // Halfway between 1.5 s (1/2 dotted) and 2 s (one bar): the longer one.
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (1.75f, syncRate, 120.0f), 21);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.5f, juce::Identifier ("SyncRateInverted"), 120.0f), 15);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (100.0f, juce::Identifier ("SyncRateInverted"), 120.0f), 1);
}

TEST (MappingHelpers, ClosestZeroStartDivision)
{
    const juce::Identifier zeroStart ("SyncRateZeroStart");
    // One beat is straight index 15, plus one for the zero entry.
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.5f, zeroStart, 120.0f), 16);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.0f, zeroStart, 120.0f), 0);
    // 1/128 at 120 BPM is 0.015625 s: a third of it is nearer to nothing, two thirds nearer to it.
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.005f, zeroStart, 120.0f), 0);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.011f, zeroStart, 120.0f), 1);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (100.0f, zeroStart, 120.0f), 30);
}

TEST (MappingHelpers, WholeTripletAndDottedSearchesStayInsideTheirTables)
{
    EXPECT_EQ (get_closest_whole_time_division_index (0.5f, 120.0f), 5);
    EXPECT_EQ (get_closest_whole_time_division_index (0.001f, 120.0f), 0);
    EXPECT_EQ (get_closest_whole_time_division_index (0.75f, 120.0f), 6);   // halfway: the longer
    EXPECT_EQ (get_closest_whole_time_division_index (1000.0f, 120.0f), 15);
    EXPECT_EQ (get_closest_triplet_time_division_index (1000.0f, 120.0f), 7);
    EXPECT_EQ (get_closest_dotted_time_division_index (1000.0f, 120.0f), 7);
    EXPECT_EQ (get_closest_dotted_time_division_index (0.75f, 120.0f), 5);

    // The inverted answers mirror the plain ones within the table's own size: 7 - 7 = 0 for the
    // longest triplet, and 7 - 5 = 2 for the dotted 0.75 s.
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (1000.0f, juce::Identifier ("SyncRateTriplet"), 120.0f), 7);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (1000.0f, juce::Identifier ("SyncRateTripletInverted"), 120.0f), 0);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.001f, juce::Identifier ("SyncRateTripletInverted"), 120.0f), 7);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (1000.0f, juce::Identifier ("SyncRateWholeInverted"), 120.0f), 0);
    EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.75f, juce::Identifier ("SyncRateDottedInverted"), 120.0f), 2);
}

TEST (MappingHelpers, KindsWithoutDivisionsSearchToZero)
{
    // The names are matched exactly, so "syncrate" is not a division kind. The 0 returned here is
    // also a valid index, so it can't serve as an error sign.
    for (const char* type : { "Hz", "Time", "Decibel", "syncrate" })
        EXPECT_EQ (get_closest_time_division_index_for_mapping_type (0.5f, juce::Identifier (type), 120.0f), 0) << type;
}

} // namespace
} // namespace QRVMappingHelpersTest
