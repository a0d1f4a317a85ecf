/*
 * Checks the actual contents of the constants held by the build batches: table sizes, entry order,
 * exact texts, regex behaviour, schema column counts and numeric ranges. Each test names a
 * constant, forEachHolder() walks QRVBuildBatches::all() and hands over the batches that hold it,
 * and qrvCopyOf() fetches that batch's typed copy for comparison with literals written here. A
 * lookup of an absent constant, or one of another kind, records a failure and yields an empty
 * value, so the following checks fail instead of reading a null pointer. The expected values are
 * spelled out by hand, so changing a constant's text, order or size means changing the matching
 * literal as well.
 */
#include "definitions/QRVSpecialCharacters.h"
#include "processor/batches/QRVBuildBatches.h"
#include "processor/batches/QRVBatchConstantTestHelpers.h"

namespace QRVBatchConstantValuesTest
{
namespace
{

// Values of the constants that only the batches hold, read from every batch that holds them (the
// batches agree with each other, see QRVBuildBatchesTest).

namespace
{
    /** Calls check (batch) for every batch that holds the named constant; fails if none does. */
    template <typename Check>
    void forEachHolder (const char* name, Check&& check)
    {
        // Counts the batches that matched, so that a name nobody holds can be told apart from one
        // whose checks passed.
        int holders = 0;

        for (const auto* batch : QRVBuildBatches::all())
            if (batch->find (name) != nullptr)
            {
                // Counted before the check runs, so a batch whose check fails still counts as a
                // holder.
                ++holders;
                // The trace lasts until the end of this iteration, so each failure reported inside
                // check carries the number of the batch being read.
                SCOPED_TRACE ("batch " + std::to_string (batch->getNumber()));
                // An ASSERT_ that fails inside check returns from that callable alone; the loop
                // goes on to the remaining batches.
                check (*batch);
            }

        // Without this, a renamed or misspelt constant would make the test pass with no check
        // having run.
        EXPECT_GT (holders, 0) << name;
    }

    // A plain std::vector gives the entries the iterators and the element-wise == that reversed()
    // and the table comparisons use. The comparison covers length as well as order.
    std::vector<juce::String> toVector (const juce::StringArray& array)
    {
        return { array.begin(), array.end() };
    }

    // Reverses a copy, so the batch's own constant, reached here by const reference, keeps its
    // order for later checks.
    std::vector<juce::String> reversed (const juce::StringArray& array)
    {
        auto entries = toVector (array);
        std::reverse (entries.begin(), entries.end());
        return entries;
    }
}

// The first part checks sizes, each table in all of its holders. The second visits the holders of
// QRVTimeDivisionStrings and compares tables within one batch, so such a batch must also hold the
// whole, triplet, dotted, inverted and bipolar tables; qrvCopyOf() records a failure for one that
// is absent.
TEST (QRVBatchConstants, TimeAndOptionTablesHaveTheirSizesAndInvertedTablesRunBackwards)
{
    // Expected entry counts. The three bipolar tables have odd counts (57, 63 and 25), which the
    // symmetry check further down depends on to have a single middle entry.
    const std::pair<const char*, int> sizes[] {
        { "QRVTimeDivisionStrings", 31 }, { "QRVDAWGridDivisionStrings", 17 }, { "QRVTimeDivisionInvertedStrings", 31 },
        { "QRVWholeTimeDivisionStrings", 16 }, { "QRVWholeTimeDivisionStringsInverted", 16 },
        { "QRVTripletTimeDivisionStrings", 8 }, { "QRVTripletTimeDivisionStringsInverted", 8 },
        { "QRVDottedTimeDivisionStrings", 8 }, { "QRVDottedTimeDivisionStringsInverted", 8 },
        { "QRVTimeDivisionBipolarStrings", 57 }, { "QRVTimeDivisionBipolarInvertedStrings", 63 },
        { "QRVSpeedString", 12 }, { "QRVBipolarSpeedString", 25 }, { "QRVWindowFunctionStrings", 7 },
        { "QRVJUCELadderFilterModeStrings", 4 }, { "QRVJUCEIIRFilterModeString", 7 },
        { "QRVRatioPercentStrings", 12 }, { "QRVRatioStrings", 12 }, { "QRVTuningModeStrings", 4 },
        { "QRVThreadPoolTypeStrings", 6 }, { "QRVMatchingHelpers::MatchingModeNames", 5 },
        { "QRVScaleTypeStrings", 19 }, { "QRVVoicingTypesString", 10 }, { "QRVBackendContentTypeString", 3 },
    };

    // The captures are written as name = name because C++17 does not let a lambda capture a
    // structured binding directly.
    for (const auto& [name, size] : sizes)
        forEachHolder (name, [&, name = name, size = size] (const QRVBuildBatch& batch)
        {
            // For an absent table this is an empty array: the size check fails and the loop over
            // the entries does nothing. The size check is therefore also what shows that the loop
            // looked at something.
            const auto& table = qrvCopyOf<juce::StringArray> (batch, name);
            EXPECT_EQ (table.size(), size) << name;

            for (const auto& entry : table)
                EXPECT_TRUE (entry.isNotEmpty()) << name;
        });

    // Pairs whose second table must be the first one read from the end. The two bipolar tables are
    // not paired here, as their sizes (57 and 63) differ and one cannot be the other reversed.
    const std::pair<const char*, const char*> inverted[] {
        { "QRVTimeDivisionStrings", "QRVTimeDivisionInvertedStrings" },
        { "QRVWholeTimeDivisionStrings", "QRVWholeTimeDivisionStringsInverted" },
        { "QRVTripletTimeDivisionStrings", "QRVTripletTimeDivisionStringsInverted" },
        { "QRVDottedTimeDivisionStrings", "QRVDottedTimeDivisionStringsInverted" },
    };

    forEachHolder ("QRVTimeDivisionStrings", [&] (const QRVBuildBatch& batch)
    {
        // Entry i of the second table must equal entry size - 1 - i of the first. In the 31-entry
        // table, "32/1" at index 30 has to come first in the inverted one, and "1/128" last.
        for (const auto& [forwards, backwards] : inverted)
            EXPECT_EQ (reversed (qrvCopyOf<juce::StringArray> (batch, forwards)),
                       toVector (qrvCopyOf<juce::StringArray> (batch, backwards)));

        // Straight table: shortest first; one bar and the quarter note sit where the tempo tables
        // put them (indices 21 and 15).
        const auto& straight = qrvCopyOf<juce::StringArray> (batch, "QRVTimeDivisionStrings");
        EXPECT_EQ (straight[0], "1/128");
        EXPECT_EQ (straight[15], "1/4");
        EXPECT_EQ (straight[21], "1/1");
        EXPECT_EQ (straight[30], "32/1");

        // The bipolar tables are symmetric about their middle "0": negative on the left.
        for (const auto* name : { "QRVTimeDivisionBipolarStrings", "QRVTimeDivisionBipolarInvertedStrings", "QRVBipolarSpeedString" })
        {
            const auto& bipolar = qrvCopyOf<juce::StringArray> (batch, name);
            // Integer division gives the centre of an odd-sized table: 57 entries give 28, leaving
            // 28 on each side.
            const int middle = bipolar.size() / 2;
            EXPECT_TRUE (bipolar[middle].startsWith ("0")) << name;

            // Starts at 1 because the middle has no partner. With 25 entries the middle is 12, and
            // the last step compares index 0 with index 24, so the pairs reach both ends.
            for (int i = 1; i <= middle; ++i)
                EXPECT_EQ (bipolar[middle - i], "-" + bipolar[middle + i]) << name;
        }

        // Each time-mapping identifier's text is its name.
        for (const auto& constant : batch.getConstants())
            if (juce::String (constant.name).startsWith ("TimeMappingIDs::"))
            {
                // The kind is taken for granted: std::get throws if a constant with this prefix is
                // not an identifier. The expected text is what follows the first "::", without the
                // separator itself.
                EXPECT_EQ (std::get<const juce::Identifier*> (constant.copy)->toString(),
                           juce::String (constant.name).fromFirstOccurrenceOf ("::", false, false));
            }
    });
}

// These checks pin entries to positions, so inserting or reordering an entry fails here even when
// the set of texts stays the same.
TEST (QRVBatchConstants, NamedTablesStartAndEndWhereTheyShould)
{
    forEachHolder ("QRVScaleTypeStrings", [] (const QRVBuildBatch& batch)
    {
        EXPECT_EQ (qrvCopyOf<juce::StringArray> (batch, "QRVScaleTypeStrings")[0], "Major");
        const auto& voicings = qrvCopyOf<juce::StringArray> (batch, "QRVVoicingTypesString");
        EXPECT_EQ (voicings[0], "Root");
        // Index 9 in the ten-entry table. On an empty array the index would be -1, for which
        // juce::StringArray returns an empty string, so the comparison fails without reading out
        // of bounds.
        EXPECT_EQ (voicings[voicings.size() - 1], "Low Power");
    });

    forEachHolder ("QRVTuningModeStrings", [] (const QRVBuildBatch& batch)
    {
        EXPECT_EQ (qrvCopyOf<juce::StringArray> (batch, "QRVTuningModeStrings"),
                   juce::StringArray ({ "Key", "Fixed", "Ratio", "Scale" }));
    });

    forEachHolder ("QRVThreadPoolTypeStrings", [] (const QRVBuildBatch& batch)
    {
        // The whole array is compared, so both the order and the spelling of the six names count.
        EXPECT_EQ (qrvCopyOf<juce::StringArray> (batch, "QRVThreadPoolTypeStrings"),
                   juce::StringArray ({ "Primary Action", "Primary Download", "Background Download", "Bulk Download Job",
                                        "Preset Content Download", "Local File Manipulation" }));
    });

    forEachHolder ("QRVBackendContentTypeString", [] (const QRVBuildBatch& batch)
    {
        EXPECT_EQ (qrvCopyOf<juce::StringArray> (batch, "QRVBackendContentTypeString"),
                   juce::StringArray ({ "Samples", "Wavetables", "Presets" }));
        EXPECT_EQ (qrvCopyOf<juce::String> (batch, "QRVBackendContentDefines::PACK_CONFIG_SLUG"), "pack.json");
        EXPECT_EQ (qrvCopyOf<juce::String> (batch, "QRVBackendContentDefines::PRIMARY_IMAGE_SLUG"), "primary_image.png");
        EXPECT_EQ (qrvCopyOf<juce::String> (batch, "QRVBackendContentDefines::AUDIO_PREVIEW_FILE_SLUG"), "preview.va_mp3");

        // For these the exact text is left open; the test asks just that each is present as a
        // string with some content.
        for (const auto* name : { "DEFAULT_WAVETABLE_NAME", "DEFAULT_WAVETABLE_UUID", "DEFAULT_WAVETABLE_PACK_ID",
                                  "LEGACY_DEFAULT_WAVETABLE_UUID" })
            EXPECT_TRUE (qrvCopyOf<juce::String> (batch, name).isNotEmpty()) << name;

        // The loop above would also pass if both constants held the same id, so their difference
        // is checked on its own.
        EXPECT_NE (qrvCopyOf<juce::String> (batch, "DEFAULT_WAVETABLE_UUID"),
                   qrvCopyOf<juce::String> (batch, "LEGACY_DEFAULT_WAVETABLE_UUID"));
    });
}

TEST (QRVBatchConstants, NoteNamesAreComposedFromTheSharpAndFlatSigns)
{
    using namespace QRVSpecialCharacters;
    // Held as juce::String so that a literal letter plus a sign, such as "C" + sharp, is string
    // concatenation.
    const juce::String sharp = SharpSymbol, flat = FlatSymbol, doubleSharp = DoubleSharpSymbol, doubleFlat = DoubleFlatSymbol;

    const juce::StringArray expectedSharp { "C", "C" + sharp, "D", "D" + sharp, "E", "F", "F" + sharp, "G",
                                            "G" + sharp, "A", "A" + sharp, "B" };
    const juce::StringArray expectedFlat { "C", "D" + flat, "D", "E" + flat, "E", "F", "G" + flat, "G",
                                           "A" + flat, "A", "B" + flat, "B" };
    juce::StringArray expectedMix;

    // Where both spellings agree the note stands once, otherwise both are joined by a slash: index
    // 0 gives "C", index 1 gives C sharp, "/", D flat.
    for (int i = 0; i < 12; ++i)
        expectedMix.add (expectedSharp[i] == expectedFlat[i] ? expectedSharp[i] : expectedSharp[i] + "/" + expectedFlat[i]);

    // Twelve keys, one for each pitch class in its sharp spelling. A natural maps to a spelling
    // with sharps, while A, D and G sharp map to their flat names. The order of the rows does not
    // matter, since std::map sorts by key.
    const std::map<juce::String, juce::String> expectedSharpEnharmonics {
        { "C", "B" + sharp }, { "C" + sharp, "B" + doubleSharp }, { "D", "C" + doubleSharp }, { "E", "D" + doubleSharp },
        { "F", "E" + sharp }, { "F" + sharp, "E" + doubleSharp }, { "G", "F" + doubleSharp }, { "A", "G" + doubleSharp },
        { "B", "A" + doubleSharp }, { "A" + sharp, "B" + flat }, { "D" + sharp, "E" + flat }, { "G" + sharp, "A" + flat },
    };
    // The flat counterpart, again with one key per pitch class. It is not the inverse of the sharp
    // table: D maps to C double sharp there and to E double flat here.
    const std::map<juce::String, juce::String> expectedFlatEnharmonics {
        { "C", "D" + doubleFlat }, { "D", "E" + doubleFlat }, { "E" + flat, "F" + doubleFlat }, { "E", "F" + flat },
        { "F", "G" + doubleFlat }, { "G", "A" + doubleFlat }, { "A", "B" + doubleFlat }, { "B" + flat, "C" + doubleFlat },
        { "B", "C" + flat }, { "G" + flat, "F" + sharp }, { "D" + flat, "C" + sharp }, { "A" + flat, "G" + sharp },
    };

    forEachHolder ("QRVNoteStringsSharp", [&] (const QRVBuildBatch& batch)
    {
        EXPECT_EQ (qrvCopyOf<juce::StringArray> (batch, "QRVNoteStringsSharp"), expectedSharp);
        EXPECT_EQ (qrvCopyOf<juce::StringArray> (batch, "QRVNoteStringsFlat"), expectedFlat);
        EXPECT_EQ (qrvCopyOf<juce::StringArray> (batch, "QRVNoteStringsMix"), expectedMix);

        using Map = std::map<juce::String, juce::String>;
        // Map equality covers keys and values both ways, so an extra entry in the batch's copy
        // fails just as a missing one does.
        EXPECT_EQ (qrvCopyOf<Map> (batch, "QRVSharpEnharmonics"), expectedSharpEnharmonics);
        EXPECT_EQ (qrvCopyOf<Map> (batch, "QRVFlatEnharmonics"), expectedFlatEnharmonics);

        // Every enharmonic names the same pitch class: a letter's semitone plus its signs.
        const auto pitchClass = [&] (const juce::String& note)
        {
            // Semitones above C, indexed by letter from A, which is why the row starts at 9 and
            // drops to 0 at the third place, C.
            const int letters[] { 9, 11, 0, 2, 4, 5, 7 };   // A..G
            int semitone = letters[note[0] - 'A'];
            const auto signs = note.substring (1);
            // The rest of the note is compared as a whole with each sign; a plain letter leaves an
            // empty rest and adds 0.
            semitone += signs == sharp ? 1 : signs == doubleSharp ? 2 : signs == flat ? -1 : signs == doubleFlat ? -2 : 0;
            // Adding 12 keeps the result in 0..11, because % keeps a negative sign in C++. C flat
            // is 0 - 1 = -1 and gives 11, the same as B; B sharp is 11 + 1 = 12 and gives 0, the
            // same as C.
            return (semitone + 12) % 12;
        };

        for (const auto* name : { "QRVSharpEnharmonics", "QRVFlatEnharmonics" })
            for (const auto& [note, enharmonic] : qrvCopyOf<Map> (batch, name))
                EXPECT_EQ (pitchClass (note), pitchClass (enharmonic)) << name << " " << note;
    });
}

// The two patterns divide the accepted names between them: one demands an octave, the other
// refuses it.
TEST (QRVBatchConstants, NotePatternsMatchUpperCaseNoteNames)
{
    struct Row { const char* text; bool withOctave; bool withoutOctave; };
    // No row expects both patterns to match. The rejected rows mark the limits: a lower-case
    // letter or flat sign, two signs, a two-digit octave, a trailing blank, a missing letter and a
    // letter beyond G.
    const Row rows[] {
        { "C4", true, false },    { "C#4", true, false },  { "EB-1", true, false }, { "G+9", true, false },
        { "A0", true, false },    { "B", false, true },    { "F#", false, true },   { "AB", false, true },
        { "H4", false, false },   { "c4", false, false },  { "Cb4", false, false }, { "C10", false, false },
        { "C##4", false, false }, { "", false, false },    { "C4 ", false, false }, { "#4", false, false },
    };

    forEachHolder ("QRVNoteHelpers::QRVNoteRegexPatternUppercase", [&] (const QRVBuildBatch& batch)
    {
        const auto& withOctave = qrvCopyOf<std::regex> (batch, "QRVNoteHelpers::QRVNoteRegexPatternUppercase");
        const auto& withoutOctave = qrvCopyOf<std::regex> (batch, "QRVNoteHelpers::QRVNoteNoOctaveRegexPatternUppercase");

        for (const auto& row : rows)
        {
            // regex_match must consume the whole text, which is why "C4 " with its blank fails
            // although "C4" passes.
            EXPECT_EQ (std::regex_match (row.text, withOctave), row.withOctave) << row.text;
            EXPECT_EQ (std::regex_match (row.text, withoutOctave), row.withoutOctave) << row.text;
        }

        // The groups: letter, sign, octave.
        std::cmatch match;
        // The match stores pointers into the text, which stay valid because a string literal lives
        // for the whole program. It has to be an ASSERT: the groups may be read only after a match
        // has been attempted and are meaningful only if it succeeded.
        ASSERT_TRUE (std::regex_match ("DB-2", match, withOctave));
        EXPECT_EQ (match[1].str(), "D");
        // Upper-case B serves as the flat sign here. In "DB-2" the position after the letter makes
        // it a sign, while "B" alone is a note.
        EXPECT_EQ (match[2].str(), "B");
        EXPECT_EQ (match[3].str(), "-2");
    });
}

TEST (QRVBatchConstants, CatalogueTablesHaveTheirColumnCounts)
{
    // Constant name, SQL table name and column count. The first is the key for the batch lookup,
    // the second is what the schema itself reports.
    const std::tuple<const char*, const char*, int> tables[] {
        { "favorite_table", "favorites", 3 }, { "tag_table", "tags", 3 }, { "tagging_table", "taggings", 3 },
        { "preset_pack_author_table", "preset_pack_authors", 4 }, { "preset_pack_table", "preset_packs", 14 },
        { "preset_table", "presets", 17 }, { "preset_content_table", "preset_contents", 4 },
        { "sample_pack_author_table", "sample_pack_authors", 4 }, { "sample_pack_table", "sample_packs", 14 },
        { "sample_table", "samples", 17 }, { "wavetable_pack_author_table", "wavetable_pack_authors", 4 },
        { "wavetable_pack_table", "wavetable_packs", 14 }, { "wavetable_table", "wavetables", 14 },
    };

    for (const auto& [constant, tableName, columns] : tables)
        forEachHolder (constant, [&, constant = constant, tableName = tableName, columns = columns] (const QRVBuildBatch& batch)
        {
            // find() cannot be null here, as forEachHolder() passes on just the batches in which
            // it found this name. A constant of another kind makes std::get throw.
            const auto* table = std::get<const QRVDBTableSchema*> (batch.find (constant)->copy);
            EXPECT_EQ (table->getName(), tableName);
            EXPECT_EQ (table->getNumColumns(), columns) << constant;
        });
}

// The tables that only one or two batches hold: the compressor display's grids and ratio range
// (batch 10), the modulation matrix's text (batch 12), and the synthesis modules' name tables
// (batch 3; the playhead modes in batch 9 as well).

TEST (QRVBatchConstants, BatchSpecificTablesAreHeldByTheirBatchesInTheirOrder)
{
    // Keyed by batch number. The vectors are ordered, so a constant that moves within its batch
    // fails the test as surely as one that moves to another batch.
    const std::map<int, std::vector<juce::String>> expected {
        { 3, { "QRVPlayheadModeString", "QRVGrainOscGrainDirectionStrings", "QRVGrainPerTickLayerModeStrings",
               "QRVSmartSubConfigStrings", "QRVSmartOscSpectrumModeStrings",
               "QRVWaveSlicer_Helpers::SHARP_NOTE_STRINGS", "QRVWaveSlicer_Helpers::FLAT_NOTE_STRINGS",
               "QRVWaveSlicer_Helpers::NOTE_LETTERS", "QRVWaveSlicer_Helpers::NUMBERS",
               "QRVGeneratorShapes::QRVWaveformStrings", "WaveshapingModeStrings" } },
        { 9, { "QRVPlayheadModeString" } },
        { 10, { "DB_TO_DRAW", "HZ_TO_DRAW", "QRVTolvaCompressorDisplayHelpers::RATIO_RANGE" } },
        { 12, { "QRVModMatrixHelpers::NO_CONNECTION_STRING" } },
    };

    // The union of all listed names. QRVPlayheadModeString appears under two batches but is stored
    // once, which is enough for the membership test below.
    std::set<juce::String> batchSpecific;

    for (const auto& [number, names] : expected)
        batchSpecific.insert (names.begin(), names.end());

    for (const auto* batch : QRVBuildBatches::all())
    {
        // Collected in the order of getConstants(), leaving out the names that are not
        // batch-specific, so unrelated constants may stand between the listed ones.
        std::vector<juce::String> held;

        for (const auto& constant : batch->getConstants())
            if (batchSpecific.count (constant.name) == 1)
                held.push_back (constant.name);

        // A batch without an entry must hold none of these names, so it is compared with an empty
        // vector. This catches a table that turns up in an additional batch.
        const auto entry = expected.find (batch->getNumber());
        EXPECT_EQ (held, entry != expected.end() ? entry->second : std::vector<juce::String>())
            << "batch " << batch->getNumber();

        // Batch 10 builds its three last, so they are the first of it to go at unload.
        if (batch->getNumber() == 10)
        {
            const auto& constants = batch->getConstants();
            // Guards the size() - 3 below, which is unsigned and would wrap to a huge index for a
            // shorter list. This stands in the test body and not in a lambda, so a failure ends
            // the whole test.
            ASSERT_GE (constants.size(), 3u);
            EXPECT_EQ (juce::String (constants.back().name), "QRVTolvaCompressorDisplayHelpers::RATIO_RANGE");
            EXPECT_EQ (juce::String (constants[constants.size() - 3].name), "DB_TO_DRAW");
        }

        // A table joined from arrows comes after the batch's own arrows.
        if (const auto* playhead = batch->find ("QRVPlayheadModeString"))
        {
            const auto* arrow = batch->find ("QRVSpecialCharacters::LeftArrow");
            ASSERT_NE (arrow, nullptr) << "batch " << batch->getNumber();
            // The position in the list is read from the addresses. Comparing pointers with < gives
            // an order just for elements of one array, so this relies on find() returning elements
            // of the batch's own list.
            EXPECT_LT (arrow, playhead) << "batch " << batch->getNumber();
        }
    }
}

TEST (QRVBatchConstants, CompressorDisplayGridsAndRatioRange)
{
    forEachHolder ("DB_TO_DRAW", [] (const QRVBuildBatch& batch)
    {
        juce::Array<float> expectedDecibels;

        // Ten steps of 12 dB, from 12 * -6 = -72 to 12 * 3 = 36. These are whole numbers that a
        // float holds exactly, so the arrays can be compared with ==.
        for (int step = -6; step <= 3; ++step)
            expectedDecibels.add (12.0f * (float) step);

        const auto& decibels = qrvCopyOf<juce::Array<float>> (batch, "DB_TO_DRAW");
        EXPECT_EQ (decibels, expectedDecibels);
        EXPECT_EQ (decibels.size(), 10);
        EXPECT_TRUE (decibels.contains (0.0f));

        // Multiples 3..9 of 10, 1..9 of 100 and of 1000, then 10 and 20 kHz.
        juce::Array<float> expectedHertz;

        // The first decade starts at 3, giving 30 to 90 (7 values); the others give 9 each. With
        // the two values added afterwards that makes 7 + 9 + 9 + 2 = 27.
        for (const int decade : { 10, 100, 1000 })
            for (int multiple = decade == 10 ? 3 : 1; multiple <= 9; ++multiple)
                expectedHertz.add ((float) (multiple * decade));

        expectedHertz.addArray (juce::Array<float> { 10000.0f, 20000.0f });

        const auto& hertz = qrvCopyOf<juce::Array<float>> (batch, "HZ_TO_DRAW");
        EXPECT_EQ (hertz, expectedHertz);
        // An ASSERT, so that the first, last and neighbour checks run on a grid known to have its
        // full length.
        ASSERT_EQ (hertz.size(), 27);
        EXPECT_EQ (hertz.getFirst(), 30.0f);
        EXPECT_EQ (hertz.getLast(), 20000.0f);

        for (int i = 1; i < hertz.size(); ++i)
            EXPECT_LT (hertz[i - 1], hertz[i]) << i;

        // Each decade ends at multiple 9, so a round value such as 1000 comes solely from the
        // start of the next decade and must not appear twice.
        for (const float decade : { 100.0f, 1000.0f, 10000.0f })
            EXPECT_EQ (std::count (hertz.begin(), hertz.end(), decade), 1) << decade;

        const auto& ratio = qrvCopyOf<juce::NormalisableRange<float>> (batch, "QRVTolvaCompressorDisplayHelpers::RATIO_RANGE");
        EXPECT_EQ (ratio.start, 1.0f);
        EXPECT_EQ (ratio.end, 64.0f);
        // An interval of 0 means no step grid, which is what lets the last check of this test find
        // 3.3 unchanged.
        EXPECT_EQ (ratio.interval, 0.0f);
        EXPECT_EQ (ratio.skew, 0.3f);
        EXPECT_FALSE (ratio.symmetricSkew);

        // A plain skew maps p to 1 + 63 p^(1/skew); no function of its own stands in between.
        const long double skew = 0.3f;
        // The reference is computed in long double, but from the float value of the skew, so that
        // the two sides differ by rounding in the conversion and not by a different exponent.
        const auto ratioAt = [&] (long double proportion) { return 1.0L + 63.0L * std::pow (proportion, 1.0L / skew); };

        for (const float proportion : { 0.0f, 0.1f, 0.25f, 0.5f, 0.75f, 0.9f, 1.0f })
        {
            const auto expected = ratioAt (proportion);
            // The tolerance grows with the ratio, as float rounding does: about 2e-6 near 1 and
            // 1.28e-4 at 64. The way back yields a proportion within 0..1, so a fixed tolerance is
            // enough there.
            EXPECT_NEAR (ratio.convertFrom0to1 (proportion), (double) expected, 2.0e-6 * (double) expected) << proportion;
            EXPECT_NEAR (ratio.convertTo0to1 ((float) expected), proportion, 2.0e-6) << proportion;
        }

        // Both ends must be hit exactly, without the tolerance allowed in the loop.
        EXPECT_EQ (ratio.convertFrom0to1 (0.0f), 1.0f);
        EXPECT_EQ (ratio.convertFrom0to1 (1.0f), 64.0f);
        // By the formula, 0.5^(1/0.3) is about 0.0992, and 1 + 63 * 0.0992 is about 7.25. The
        // other way, (4 - 1) / 63 is about 0.0476, and raised to 0.3 it gives about 0.401.
        EXPECT_NEAR (ratio.convertFrom0to1 (0.5f), 7.25, 0.01);
        EXPECT_NEAR (ratio.convertTo0to1 (4.0f), 0.401, 0.001);

        // Equal steps of the control give finer ratio steps near 1 than near 64.
        float previousStep = 0.0f;

        // Starting from 0 also makes the first step positive, so the mapping must rise throughout.
        // The steps grow from about 0.03 between 0 and 0.1 to about 18.7 between 0.9 and 1.
        for (int i = 1; i <= 10; ++i)
        {
            const float step = ratio.convertFrom0to1 ((float) i / 10.0f) - ratio.convertFrom0to1 ((float) (i - 1) / 10.0f);
            EXPECT_GT (step, previousStep) << i;
            previousStep = step;
        }

        // Continuous: a ratio between whole numbers is legal as it is.
        EXPECT_EQ (ratio.snapToLegalValue (3.3f), 3.3f);
    });
}

TEST (QRVBatchConstants, NoConnectionTextIsThreeHyphenMinusSigns)
{
    forEachHolder ("QRVModMatrixHelpers::NO_CONNECTION_STRING", [] (const QRVBuildBatch& batch)
    {
        const auto& text = qrvCopyOf<juce::String> (batch, "QRVModMatrixHelpers::NO_CONNECTION_STRING");
        EXPECT_EQ (text, "---");
        EXPECT_EQ (text.length(), 3);
        // Compares bytes. Three longer dashes would also have a length of 3, since length() counts
        // characters, but each takes several bytes in UTF-8.
        EXPECT_STREQ (text.toRawUTF8(), "\x2d\x2d\x2d");
    });
}

TEST (QRVBatchConstants, SynthesisModuleTablesHoldTheirExactTexts)
{
    // The arrows from their code points, independently of the glyph constants.
    const auto right = juce::String::charToString (0x2192), left = juce::String::charToString (0x2190);

    // Full contents in index order; capitals and blanks count as well.
    const std::pair<const char*, juce::StringArray> tables[] {
        { "QRVPlayheadModeString", { "One-Shot", "Loop " + right, "Loop " + right + " " + left } },
        { "QRVGrainOscGrainDirectionStrings", { right, left, "Random" } },
        { "QRVGrainPerTickLayerModeStrings", { "Even", "Trigger", "Random", "Waves", "Strike" } },
        { "QRVSmartSubConfigStrings", { "Smooth", "Soft Saw", "Soft Square", "Soft Multi", "Stacked Saw",
                                        "Stacked Square", "Stacked Multi" } },
        { "QRVSmartOscSpectrumModeStrings", { "Tilt", "Flat", "Even", "Odd", "Mix" } },
        { "QRVWaveSlicer_Helpers::SHARP_NOTE_STRINGS", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" } },
        { "QRVWaveSlicer_Helpers::FLAT_NOTE_STRINGS", { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" } },
        { "QRVGeneratorShapes::QRVWaveformStrings",
          { "SINE", "SAW", "SQUARE", "RAMP SQUARE", "TRIANGLE", "PULSE WIDTH", "PULSE CUT", "PULSE STACK",
            "SAW STACK", "SAW TRIANGLE SQUARE", "SAW SQUARE SINE", "SAW SINE SQUARE", "SAW PULSE", "BASIC JUMBLE",
            "POWER SINE", "POWER TRIANGLE", "ASYMMETRIC POWER SINE", "POWER SINE DRIFT", "ROTO SINE", "SKEW SINE",
            "DUAL SKEW SINE", "LAYERED SAW", "LAYERED SQUARE", "SERIES SINE", "SERIES SINC", "SERIES SAW",
            "SERIES SQUARE", "SERIES TRIANGLE", "ASYMMETRIC SINE SERIES", "FORMANT SCAN", "FORMANT IMPULSE",
            "SOFT CLIP SINE", "SOFT CLIP SAW", "FOLDED SINE", "HALF WAVE SINE", "SINE PINCH", "SINC PINCH",
            "HYPER SAW", "HYPER SQUARE", "HYPER PULSE", "CHAIN SAW", "CHAIN SQUARE" } },
        { "WaveshapingModeStrings", { "OFF", "GLUE CLIP", "HARD CLIP", "SOFT CLIP", "SINE FOLD" } },
    };

    // Literal counts beside the full texts: an entry dropped from both the batch's table and the
    // list above would still fail here.
    const std::pair<const char*, int> sizes[] {
        { "QRVPlayheadModeString", 3 }, { "QRVGrainOscGrainDirectionStrings", 3 }, { "QRVGrainPerTickLayerModeStrings", 5 },
        { "QRVSmartSubConfigStrings", 7 }, { "QRVSmartOscSpectrumModeStrings", 5 },
        { "QRVWaveSlicer_Helpers::SHARP_NOTE_STRINGS", 12 }, { "QRVWaveSlicer_Helpers::FLAT_NOTE_STRINGS", 12 },
        { "QRVGeneratorShapes::QRVWaveformStrings", 42 }, { "WaveshapingModeStrings", 5 },
    };

    // The init-capture copies the expected array into the lambda, which is harmless as
    // forEachHolder() calls it before returning.
    for (const auto& [name, table] : tables)
        forEachHolder (name, [&, name = name, table = table] (const QRVBuildBatch& batch)
        {
            EXPECT_EQ (toVector (qrvCopyOf<juce::StringArray> (batch, name)), toVector (table)) << name;
        });

    for (const auto& [name, size] : sizes)
        forEachHolder (name, [&, name = name, size = size] (const QRVBuildBatch& batch)
        {
            EXPECT_EQ (qrvCopyOf<juce::StringArray> (batch, name).size(), size) << name;
        });

    forEachHolder ("QRVPlayheadModeString", [] (const QRVBuildBatch& batch)
    {
        // Exact UTF-8: one blank between the arrows and none after the last.
        const auto& modes = qrvCopyOf<juce::StringArray> (batch, "QRVPlayheadModeString");
        // Characters, not bytes: "Loop", a blank and one arrow make 6, and a further blank and
        // arrow make 8. In UTF-8 each arrow takes three bytes, as the next two checks spell out.
        EXPECT_EQ (modes[1].length(), 6);
        EXPECT_EQ (modes[2].length(), 8);
        EXPECT_STREQ (modes[1].toRawUTF8(), "Loop \xe2\x86\x92");
        EXPECT_STREQ (modes[2].toRawUTF8(), "Loop \xe2\x86\x92 \xe2\x86\x90");
    });

    forEachHolder ("QRVGrainOscGrainDirectionStrings", [] (const QRVBuildBatch& batch)
    {
        const auto& directions = qrvCopyOf<juce::StringArray> (batch, "QRVGrainOscGrainDirectionStrings");
        // Compared first with the arrows of the same batch, then with those this test sees through
        // the header. An entry joined before its arrow was constructed would differ from both.
        EXPECT_EQ (directions[0], qrvCopyOf<juce::String> (batch, "QRVSpecialCharacters::RightArrow"));
        EXPECT_EQ (directions[1], qrvCopyOf<juce::String> (batch, "QRVSpecialCharacters::LeftArrow"));
        EXPECT_EQ (directions[0], QRVSpecialCharacters::RightArrow);
        EXPECT_EQ (directions[1], QRVSpecialCharacters::LeftArrow);
    });

    forEachHolder ("QRVWaveSlicer_Helpers::SHARP_NOTE_STRINGS", [] (const QRVBuildBatch& batch)
    {
        const auto& sharp = qrvCopyOf<juce::StringArray> (batch, "QRVWaveSlicer_Helpers::SHARP_NOTE_STRINGS");
        const auto& flat = qrvCopyOf<juce::StringArray> (batch, "QRVWaveSlicer_Helpers::FLAT_NOTE_STRINGS");
        // The indices of C, D, E, F, G, A and B, counted in semitones from C.
        const std::set<int> naturals { 0, 2, 4, 5, 7, 9, 11 };

        for (int i = 0; i < 12; ++i)
        {
            // Both sides are booleans: the spellings must agree at a natural and differ elsewhere.
            // Index 0 is "C" in both tables; index 1 is "C#" against "Db".
            EXPECT_EQ (sharp[i] == flat[i], naturals.count (i) == 1) << i;

            // The ASCII spellings name the notes of the glyph tables, which stand beside them.
            EXPECT_EQ (sharp[i].replace ("#", QRVSpecialCharacters::SharpSymbol),
                       qrvCopyOf<juce::StringArray> (batch, "QRVNoteStringsSharp")[i]);
            // The letter is kept out of the replacement, so just what follows it can be read as a
            // flat sign: "Bb" becomes "B" plus the glyph, and "C" has nothing left to replace.
            EXPECT_EQ (flat[i].substring (0, 1) + flat[i].substring (1).replace ("b", QRVSpecialCharacters::FlatSymbol),
                       qrvCopyOf<juce::StringArray> (batch, "QRVNoteStringsFlat")[i]);
        }

        const auto& letters = qrvCopyOf<juce::String> (batch, "QRVWaveSlicer_Helpers::NOTE_LETTERS");
        const auto& numbers = qrvCopyOf<juce::String> (batch, "QRVWaveSlicer_Helpers::NUMBERS");
        // Seven letters in both cases, lower case first, hence the length of 14 below; the digits
        // run from 1 and end with 0.
        EXPECT_EQ (letters, "abcdefgABCDEFG");
        EXPECT_EQ (numbers, "1234567890");
        EXPECT_EQ (letters.length(), 14);
        EXPECT_EQ (numbers.length(), 10);
        EXPECT_FALSE (letters.containsChar (' ') || numbers.containsChar (' '));
    });
}

} // namespace
} // namespace QRVBatchConstantValuesTest
