/*
 * Converts between tempo-synced division indexes and durations in seconds. Four constant tables
 * describe each division as a factor of a beat and a shape, and _entrySeconds gives both
 * directions their lengths. time_mapping_to_seconds rounds a mapped value to an index and looks up
 * its length, while the closest-index functions scan the same tables upwards for a duration. The
 * inverted kinds have no tables of their own: their indexes are mirrored on the way in or out. The
 * scans stop at the first entry that is long enough, so the tables must stay in ascending order of
 * length.
 */
#include "core/parameters/QRVMappingHelpers.h"

#include "definitions/TimeMappingIDs.h"

#include <array>
#include <cmath>

namespace
{
    /** How a table entry is made from its factor of beats. */
    enum class Shape
    {
        straight,   // beat x factor
        triplet,    // beat x factor / 1.5
        dotted      // beat x factor x 1.5
    };

    struct Division
    {
        // In beats, before the shape is applied: 0.25 is a sixteenth note when straight, 0.1667
        // beats as a triplet and 0.375 beats dotted.
        double factor;
        Shape shape;
    };

    // A triplet is listed with the factor above its neighbours' so that lengths keep rising: the
    // first four entries last 0.03125, 0.0417, 0.0469 and 0.0625 beats. Index 15 is one beat.
    // Reordering or inserting entries changes what an existing index means and can break the
    // nearest-entry scans.
    constexpr std::array<Division, 31> straightTable {{
        { 0.03125, Shape::straight }, { 0.0625, Shape::triplet }, { 0.03125, Shape::dotted },
        { 0.0625, Shape::straight },  { 0.125, Shape::triplet },  { 0.0625, Shape::dotted },
        { 0.125, Shape::straight },   { 0.25, Shape::triplet },   { 0.125, Shape::dotted },
        { 0.25, Shape::straight },    { 0.5, Shape::triplet },    { 0.25, Shape::dotted },
        { 0.5, Shape::straight },     { 1.0, Shape::triplet },    { 0.5, Shape::dotted },
        { 1.0, Shape::straight },     { 2.0, Shape::triplet },    { 1.0, Shape::dotted },
        { 2.0, Shape::straight },     { 4.0, Shape::triplet },    { 2.0, Shape::dotted },
        { 4.0, Shape::straight },     { 6.0, Shape::straight },   { 8.0, Shape::straight },
        { 12.0, Shape::straight },    { 16.0, Shape::straight },  { 24.0, Shape::straight },
        { 32.0, Shape::straight },    { 48.0, Shape::straight },  { 64.0, Shape::straight },
        { 128.0, Shape::straight }
    }};

    constexpr std::array<Division, 16> wholeTable {{
        { 0.03125, Shape::straight }, { 0.0625, Shape::straight }, { 0.125, Shape::straight },
        { 0.25, Shape::straight },    { 0.5, Shape::straight },    { 1.0, Shape::straight },
        { 2.0, Shape::straight },     { 4.0, Shape::straight },    { 8.0, Shape::straight },
        { 12.0, Shape::straight },    { 16.0, Shape::straight },   { 24.0, Shape::straight },
        { 32.0, Shape::straight },    { 48.0, Shape::straight },   { 64.0, Shape::straight },
        { 128.0, Shape::straight }
    }};

    constexpr std::array<Division, 8> tripletTable {{
        { 0.03125, Shape::triplet }, { 0.0625, Shape::triplet }, { 0.125, Shape::triplet },
        { 0.25, Shape::triplet },    { 0.5, Shape::triplet },    { 1.0, Shape::triplet },
        { 2.0, Shape::triplet },     { 4.0, Shape::triplet }
    }};

    // The last entry is the dotted whole note written out as its length: 4 x 1.5 = 6 beats, which
    // is why its shape is straight.
    constexpr std::array<Division, 8> dottedTable {{
        { 0.03125, Shape::dotted }, { 0.0625, Shape::dotted }, { 0.125, Shape::dotted },
        { 0.25, Shape::dotted },    { 0.5, Shape::dotted },    { 1.0, Shape::dotted },
        { 2.0, Shape::dotted },     { 6.0, Shape::straight }
    }};

    double _beatSeconds (double bpm)
    {
        // The floor of 1 bpm keeps a zero or negative tempo from dividing by zero or giving
        // negative lengths, and fmax also turns a NaN tempo into 1. At 120 bpm a beat is 0.5 s; at
        // 0 bpm it is 60 s.
        return 60.0 / std::fmax (bpm, 1.0);
    }

    double _entrySeconds (const Division& division, double bpm)
    {
        const double beats = _beatSeconds (bpm) * division.factor;

        switch (division.shape)
        {
            case Shape::triplet: return beats / 1.5;
            case Shape::dotted:  return beats * 1.5;
            case Shape::straight: break;
        }

        return beats;
    }

    template <size_t size>
    double _seconds (const std::array<Division, size>& table, double bpm, int index)
    {
        // Checked before the cast to size_t, where a negative index would become a huge one. The
        // -1 that _roundToIndex gives for unusable values is turned into -1.0 here.
        if (! juce::isPositiveAndBelow (index, (int) size))
            return -1.0;

        return _entrySeconds (table[(size_t) index], bpm);
    }

    template <size_t size>
    double _invertedSeconds (const std::array<Division, size>& table, double bpm, int index)
    {
        if (! juce::isPositiveAndBelow (index, (int) size))
            return -1.0;

        // Mirrors the index instead of keeping a reversed table: for the straight table, index 0
        // reads entry 30, which is 128 beats or 64 s at 120 bpm.
        return _entrySeconds (table[size - 1 - (size_t) index], bpm);
    }

    /** Rounds halves away from zero. Values that no table index can take give -1. */
    int _roundToIndex (double value)
    {
        const double rounded = std::round (value);
        // The limit keeps the cast within int's range, since converting a larger double is
        // undefined. 2.5 gives 3, -0.4 gives 0 and -0.5 gives -1, which the table lookups reject.
        return std::abs (rounded) < 1.0e6 ? (int) rounded : -1;
    }

    /** 1 / x, where a zero stands for "none" both ways: no frequency has no period and a duration
        of nothing has no rate. */
    double _reciprocal (double x)
    {
        return x != 0.0 ? 1.0 / x : 0.0;
    }

    /** The nearest entry of a whole, triplet or dotted table, compared in float. */
    template <size_t size>
    int _closestIndex (const std::array<Division, size>& table, float seconds, float bpm)
    {
        // Narrowed to float like the duration being searched for, so that a length computed from
        // this table at the same tempo and stored as float matches its own entry exactly.
        const auto entry = [&] (size_t i) { return (float) _entrySeconds (table[i], (double) bpm); };

        // Handling entry 0 here lets the loop start at 1 and read entry (i - 1) freely. Durations
        // below entry 0, zero and negative ones included, still come out as 0 through the distance
        // comparison.
        if (entry (0) == seconds)
            return 0;

        for (size_t i = 1; i < size; ++i)
        {
            const float longer = entry (i);

            if (longer == seconds)
                return (int) i;

            // In the whole table at 120 bpm, 0.7 s lies between index 5 (0.5 s) and index 6 (1.0
            // s): 0.3 > 0.2 picks 5. At 0.75 s the distances are equal, the strict comparison
            // fails and the longer entry, 6, wins.
            if (longer > seconds)
                return (longer - seconds) > (seconds - entry (i - 1)) ? (int) i - 1 : (int) i;
        }

        // Longer than every entry: the longest is the nearest.
        return (int) size - 1;
    }

    /** The nearest straight entry among indexes 0 to 29; the 32-bar entry is never chosen. */
    int _closestSyncRateIndex (float seconds, float bpm)
    {
        // Index 29 is the 64-beat entry, 32 s at 120 bpm; longer durations also end there.
        constexpr int lastSearched = 29;
        const auto entry = [&] (int k) { return (float) _entrySeconds (straightTable[(size_t) k], (double) bpm); };

        for (int k = 0; k <= lastSearched; ++k)
        {
            const float longer = entry (k);

            if (longer == seconds)
                return k;

            if (longer > seconds)
            {
                // There is no shorter neighbour to compare with, and entry (-1) would read outside
                // the table.
                if (k == 0)
                    return 0;

                return (longer - seconds) > (seconds - entry (k - 1)) ? k - 1 : k;
            }
        }

        return lastSearched;
    }

    /** As _closestSyncRateIndex, answered in zero-start indexes: 0 means no duration, k means
        straight entry k - 1. */
    int _closestZeroStartIndex (float seconds, float bpm)
    {
        constexpr int lastSearched = 29;
        const auto entry = [&] (int k) { return (float) _entrySeconds (straightTable[(size_t) k], (double) bpm); };

        for (int k = 0; k <= lastSearched; ++k)
        {
            const float longer = entry (k);

            if (longer == seconds)
                return k + 1;

            if (longer > seconds)
            {
                // Below the first entry the shorter neighbour is no duration at all. At 120 bpm
                // entry 0 lasts 0.015625 s, so 0.005 s gives 0 while 0.01 s gives 1.
                const float shorter = k == 0 ? 0.0f : entry (k - 1);
                // Answers are shifted by one against the straight table, so k names the shorter
                // neighbour and k + 1 the longer one.
                return (longer - seconds) > (seconds - shorter) ? k : k + 1;
            }
        }

        return lastSearched + 1;
    }
}

//==============================================================================
double QRVMappingHelpers::samples_per_time_division (double bpm, QRVTimeDivision division)
{
    return _seconds (straightTable, bpm, division);
}

double QRVMappingHelpers::samples_per_time_division_inverted (double bpm, QRVTimeDivisionInverted division)
{
    return _invertedSeconds (straightTable, bpm, division);
}

double QRVMappingHelpers::samples_per_time_division_whole (double bpm, QRVWholeTimeDivision division)
{
    return _seconds (wholeTable, bpm, division);
}

double QRVMappingHelpers::samples_per_time_division_whole_inverted (double bpm, QRVWholeTimeDivisionInverted division)
{
    return _invertedSeconds (wholeTable, bpm, division);
}

double QRVMappingHelpers::samples_per_time_division_triplet (double bpm, QRVTripletTimeDivision division)
{
    return _seconds (tripletTable, bpm, division);
}

double QRVMappingHelpers::samples_per_time_division_triplet_inverted (double bpm, QRVTripletTimeDivisionInverted division)
{
    return _invertedSeconds (tripletTable, bpm, division);
}

double QRVMappingHelpers::samples_per_time_division_dotted (double bpm, QRVDottedTimeDivision division)
{
    return _seconds (dottedTable, bpm, division);
}

double QRVMappingHelpers::samples_per_time_division_dotted_inverted (double bpm, QRVDottedTimeDivisionInverted division)
{
    return _invertedSeconds (dottedTable, bpm, division);
}

//==============================================================================
double QRVMappingHelpers::time_mapping_to_seconds (double value, const juce::Identifier& mappingType, double bpm)
{
    using namespace TimeMappingIDs;

    if (mappingType == NoteToMS || mappingType == NoteNameToMidiNote)
    {
        // Equal temperament with note 69 at 440 Hz: note 81 is 880 Hz and lasts about 0.00114 s.
        // Fractional notes are not rounded.
        const float frequency = 440.0f * std::pow (2.0f, ((float) value - 69.0f) / 12.0f);
        return _reciprocal ((double) frequency);
    }

    if (mappingType == Hz)
        return _reciprocal (value);

    if (mappingType == Time || mappingType == TimeInverted)
        return value;

    // Handled apart from the other division kinds because of its rounding and its shifted index.
    // The range test is written negated so that NaN, which fails every comparison, is rejected
    // too.
    if (mappingType == SyncRateZeroStart)
    {
        // This kind rounds halves to even; index 0 stands for no duration.
        if (! (std::abs (value) < 1.0e6))
            return -1.0;

        const int index = juce::roundToInt (value);
        // 0.5 rounds to 0 and so means no duration, and 1.5 rounds to 2, which is straight entry
        // 1. A negative index stays negative after the shift and gives -1.0.
        return index == 0 ? 0.0 : samples_per_time_division (bpm, index - 1);
    }

    // A NaN or infinite value becomes index -1 and so -1.0 seconds for the division kinds; for
    // other kinds the index is unused and the value is returned as it came.
    const int index = std::isfinite (value) ? _roundToIndex (value) : -1;

    if (mappingType == SyncRate)                return samples_per_time_division (bpm, index);
    if (mappingType == SyncRateInverted)        return samples_per_time_division_inverted (bpm, index);
    if (mappingType == SyncRateWhole)           return samples_per_time_division_whole (bpm, index);
    if (mappingType == SyncRateTriplet)         return samples_per_time_division_triplet (bpm, index);
    if (mappingType == SyncRateDotted)          return samples_per_time_division_dotted (bpm, index);
    if (mappingType == SyncRateWholeInverted)   return samples_per_time_division_whole_inverted (bpm, index);
    if (mappingType == SyncRateTripletInverted) return samples_per_time_division_triplet_inverted (bpm, index);
    if (mappingType == SyncRateDottedInverted)  return samples_per_time_division_dotted_inverted (bpm, index);

    return value;
}

//==============================================================================
int QRVMappingHelpers::get_closest_whole_time_division_index (float seconds, float bpm)
{
    return _closestIndex (wholeTable, seconds, bpm);
}

int QRVMappingHelpers::get_closest_triplet_time_division_index (float seconds, float bpm)
{
    return _closestIndex (tripletTable, seconds, bpm);
}

int QRVMappingHelpers::get_closest_dotted_time_division_index (float seconds, float bpm)
{
    return _closestIndex (dottedTable, seconds, bpm);
}

int QRVMappingHelpers::get_closest_time_division_index_for_mapping_type (float seconds, const juce::Identifier& mappingType, float bpm)
{
    // The kinds are matched by their text here and by identifier in time_mapping_to_seconds; a new
    // division kind needs a branch in both functions.
    const auto type = mappingType.toString();
    const int lastStraight = (int) straightTable.size() - 1;
    const int lastWhole = (int) wholeTable.size() - 1;
    const int lastTriplet = (int) tripletTable.size() - 1;
    const int lastDotted = (int) dottedTable.size() - 1;

    if (type == "SyncRate")                return _closestSyncRateIndex (seconds, bpm);
    if (type == "SyncRateZeroStart")       return _closestZeroStartIndex (seconds, bpm);
    // One beat is straight entry 15 and 30 - 15 = 15 in the inverted order too. The search stops
    // at 29, so the smallest answer is 1 and inverted index 0, the 32-bar entry, does not come
    // out.
    if (type == "SyncRateInverted")        return lastStraight - _closestSyncRateIndex (seconds, bpm);
    if (type == "SyncRateWhole")           return get_closest_whole_time_division_index (seconds, bpm);
    // The whole search does reach its last entry, so a very long duration gives inverted index 0.
    // One beat is entry 5 and becomes 15 - 5 = 10.
    if (type == "SyncRateWholeInverted")   return juce::jlimit (0, lastWhole, lastWhole - get_closest_whole_time_division_index (seconds, bpm));
    if (type == "SyncRateTriplet")         return get_closest_triplet_time_division_index (seconds, bpm);
    if (type == "SyncRateTripletInverted") return juce::jlimit (0, lastTriplet, lastTriplet - get_closest_triplet_time_division_index (seconds, bpm));
    if (type == "SyncRateDotted")          return get_closest_dotted_time_division_index (seconds, bpm);
    if (type == "SyncRateDottedInverted")  return juce::jlimit (0, lastDotted, lastDotted - get_closest_dotted_time_division_index (seconds, bpm));

    return 0;
}
