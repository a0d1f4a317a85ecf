#pragma once

#include <juce_core/juce_core.h>

// Indexes into the tempo-synced division tables. A beat is a quarter note; the inverted tables hold
// their table's entries in reverse order, so their index 0 is the longest division.
using QRVTimeDivision = int;                  // 31 entries, 1/128 to 32 bars with triplets and dotted values
using QRVTimeDivisionInverted = int;
using QRVWholeTimeDivision = int;             // 16 entries, 1/128 to 32 bars
using QRVWholeTimeDivisionInverted = int;
using QRVTripletTimeDivision = int;           // 8 entries, 1/128 triplet to whole triplet
using QRVTripletTimeDivisionInverted = int;
using QRVDottedTimeDivision = int;            // 8 entries, 1/128 dotted to whole dotted
using QRVDottedTimeDivisionInverted = int;

/** The meaning of the time-related parameter mappings (TimeMappingIDs): durations in seconds of
    note numbers, frequencies, times and tempo-synced divisions, and the nearest division of a kind
    for a duration.

    A beat lasts 60 / max (bpm, 1) seconds. Pure functions: no state, no allocation, any thread. */
namespace QRVMappingHelpers
{
    /** The length in seconds (not samples, despite the name) of one entry of the straight table;
        -1.0 for an index outside the table. The siblings do the same for their tables. */
    double samples_per_time_division (double bpm, QRVTimeDivision division);
    double samples_per_time_division_inverted (double bpm, QRVTimeDivisionInverted division);
    double samples_per_time_division_whole (double bpm, QRVWholeTimeDivision division);
    double samples_per_time_division_whole_inverted (double bpm, QRVWholeTimeDivisionInverted division);
    double samples_per_time_division_triplet (double bpm, QRVTripletTimeDivision division);
    double samples_per_time_division_triplet_inverted (double bpm, QRVTripletTimeDivisionInverted division);
    double samples_per_time_division_dotted (double bpm, QRVDottedTimeDivision division);
    double samples_per_time_division_dotted_inverted (double bpm, QRVDottedTimeDivisionInverted division);

    /** A mapped value of the given kind as a duration in seconds: the period of a note number or a
        frequency, a time unchanged, a division's length. 0 Hz (and a note so low that its
        frequency is 0) has no period and reads 0 seconds, as division 0 of "SyncRateZeroStart"
        does. Kinds without a time meaning return the value unchanged. */
    double time_mapping_to_seconds (double value, const juce::Identifier& mappingType, double bpm);

    /** The index of the division nearest to a duration; a tie picks the longer one, a duration
        longer than every entry gives the last index. */
    int get_closest_whole_time_division_index (float seconds, float bpm);
    int get_closest_triplet_time_division_index (float seconds, float bpm);
    int get_closest_dotted_time_division_index (float seconds, float bpm);

    /** The nearest division of the mapping's kind ("SyncRate" never answers its 32-bar entry);
        0 for kinds without divisions ("Hz", "Time", ...). Always an index of the kind's table. */
    int get_closest_time_division_index_for_mapping_type (float seconds, const juce::Identifier& mappingType, float bpm);
}
