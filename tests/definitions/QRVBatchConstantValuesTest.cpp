/*
 * Checks tables, identifiers, patterns and schemas held by the build batches against expectations
 * written out here. Each test names a constant, and forEachHolder hands every batch that holds it
 * to a lambda, which reads typed values from that batch and compares them. Many lambdas read
 * further constants from the same batch, so the tests also rely on related constants staying
 * together in one batch. Besides literal values, some tests check relations: inverted tables
 * mirror their forward ones, bipolar tables mirror about zero, and enharmonic pairs share a pitch
 * class.
 */
#include "definitions/QRVSpecialCharacters.h"
#include "definitions/batches/QRVBuildBatches.h"
#include "definitions/QRVBatchConstantTestHelpers.h"

// Values of the constants that only the batches hold, read from every batch that holds them (the
// batches agree with each other, see QRVBuildBatchesTest).

namespace
{
    /** Calls check (batch) for every batch that holds the named constant; fails if none does. */
    template <typename Check>
    void forEachHolder (const char* name, Check&& check)
    {
        // Counts the batches that were checked. Without it, a misspelt or removed constant would
        // run no checks at all and the test would still pass.
        int holders = 0;

        for (const auto* batch : QRVBuildBatches::all())
            if (batch->find (name) != nullptr)
            {
                ++holders;
                // The trace lasts until the end of this block, so a failure inside check is
                // reported with the number of the batch it came from.
                SCOPED_TRACE ("batch " + std::to_string (batch->getNumber()));
                check (*batch);
            }

        EXPECT_GT (holders, 0) << name;
    }

    // Gives both sides of the mirror comparison one type, which EXPECT_EQ compares element by
    // element, size included.
    std::vector<juce::String> toVector (const juce::StringArray& array)
    {
        return { array.begin(), array.end() };
    }

    std::vector<juce::String> reversed (const juce::StringArray& array)
    {
        auto entries = toVector (array);
        std::reverse (entries.begin(), entries.end());
        return entries;
    }
}

TEST (QRVBatchConstants, TimeAndOptionTablesHaveTheirSizesAndInvertedTablesRunBackwards)
{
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

    // The init captures copy name and size because C++17 does not let a lambda capture structured
    // bindings directly. Holders are looked up separately for each name, so these tables need not
    // share a batch.
    for (const auto& [name, size] : sizes)
        forEachHolder (name, [&, name = name, size = size] (const QRVBuildBatch& batch)
        {
            const auto& table = qrvCopyOf<juce::StringArray> (batch, name);
            EXPECT_EQ (table.size(), size) << name;

            for (const auto& entry : table)
                EXPECT_TRUE (entry.isNotEmpty()) << name;
        });

    // Each pair is a forward table and the table that must hold the same entries from last to
    // first.
    const std::pair<const char*, const char*> inverted[] {
        { "QRVTimeDivisionStrings", "QRVTimeDivisionInvertedStrings" },
        { "QRVWholeTimeDivisionStrings", "QRVWholeTimeDivisionStringsInverted" },
        { "QRVTripletTimeDivisionStrings", "QRVTripletTimeDivisionStringsInverted" },
        { "QRVDottedTimeDivisionStrings", "QRVDottedTimeDivisionStringsInverted" },
    };

    // Only QRVTimeDivisionStrings is looked up, yet the checks below read the other division
    // tables and the bipolar ones from the same batch, so a batch holding this one must hold them
    // too.
    forEachHolder ("QRVTimeDivisionStrings", [&] (const QRVBuildBatch& batch)
    {
        // Reversing the forward table must give the inverted one exactly: "1/128" at index 0 of
        // the 31 straight entries has to be at index 30 of the inverted table.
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
            // The middle index exists as a true centre because the sizes are odd: 57 entries give
            // 28, with 28 on either side, 63 give 31 and 25 give 12.
            const int middle = bipolar.size() / 2;
            // Only the start is compared, so the zero entry may carry further text after the
            // digit.
            EXPECT_TRUE (bipolar[middle].startsWith ("0")) << name;

            // Starts next to the middle and moves outwards. With 57 entries, i = 1 pairs index 27
            // with 29 and i = 28 pairs index 0 with 56, so every entry but the middle is covered.
            for (int i = 1; i <= middle; ++i)
                EXPECT_EQ (bipolar[middle - i], "-" + bipolar[middle + i]) << name;
        }

        // Each time-mapping identifier's text is its name.
        for (const auto& constant : batch.getConstants())
            if (juce::String (constant.name).startsWith ("TimeMappingIDs::"))
                EXPECT_EQ (std::get<const juce::Identifier*> (constant.copy)->toString(),
                           juce::String (constant.name).fromFirstOccurrenceOf ("::", false, false));
    });
}

TEST (QRVBatchConstants, NamedTablesStartAndEndWhereTheyShould)
{
    // The voicings are read from the batches found through the scale types, so both tables must be
    // held together. Only the end entries are compared here; the sizes are checked in the test
    // above.
    forEachHolder ("QRVScaleTypeStrings", [] (const QRVBuildBatch& batch)
    {
        EXPECT_EQ (qrvCopyOf<juce::StringArray> (batch, "QRVScaleTypeStrings")[0], "Major");
        const auto& voicings = qrvCopyOf<juce::StringArray> (batch, "QRVVoicingTypesString");
        EXPECT_EQ (voicings[0], "Root");
        EXPECT_EQ (voicings[voicings.size() - 1], "Low Power");
    });

    forEachHolder ("QRVTuningModeStrings", [] (const QRVBuildBatch& batch)
    {
        EXPECT_EQ (qrvCopyOf<juce::StringArray> (batch, "QRVTuningModeStrings"),
                   juce::StringArray ({ "Key", "Fixed", "Ratio", "Scale" }));
    });

    forEachHolder ("QRVThreadPoolTypeStrings", [] (const QRVBuildBatch& batch)
    {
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

        // These are only required to be non-empty, so their values can change without breaking the
        // test, as long as the current and legacy UUIDs still differ.
        for (const auto* name : { "DEFAULT_WAVETABLE_NAME", "DEFAULT_WAVETABLE_UUID", "DEFAULT_WAVETABLE_PACK_ID",
                                  "LEGACY_DEFAULT_WAVETABLE_UUID" })
            EXPECT_TRUE (qrvCopyOf<juce::String> (batch, name).isNotEmpty()) << name;

        EXPECT_NE (qrvCopyOf<juce::String> (batch, "DEFAULT_WAVETABLE_UUID"),
                   qrvCopyOf<juce::String> (batch, "LEGACY_DEFAULT_WAVETABLE_UUID"));
    });
}

TEST (QRVBatchConstants, NoteNamesAreComposedFromTheSharpAndFlatSigns)
{
    using namespace QRVSpecialCharacters;
    // Held as juce::String so that adding one to a literal such as "C" builds a note name.
    const juce::String sharp = SharpSymbol, flat = FlatSymbol, doubleSharp = DoubleSharpSymbol, doubleFlat = DoubleFlatSymbol;

    const juce::StringArray expectedSharp { "C", "C" + sharp, "D", "D" + sharp, "E", "F", "F" + sharp, "G",
                                            "G" + sharp, "A", "A" + sharp, "B" };
    const juce::StringArray expectedFlat { "C", "D" + flat, "D", "E" + flat, "E", "F", "G" + flat, "G",
                                           "A" + flat, "A", "B" + flat, "B" };
    juce::StringArray expectedMix;

    // A note spelt alike in both tables appears once, and the others show both spellings, sharp
    // first: index 0 gives "C", while index 1 gives C sharp, a slash and D flat.
    for (int i = 0; i < 12; ++i)
        expectedMix.add (expectedSharp[i] == expectedFlat[i] ? expectedSharp[i] : expectedSharp[i] + "/" + expectedFlat[i]);

    // The keys are the twelve names of expectedSharp. Most are respelt from the letter below with
    // one or two sharps, but D sharp, G sharp and A sharp lie three semitones above the letter
    // below, so they map to a flat name instead.
    const std::map<juce::String, juce::String> expectedSharpEnharmonics {
        { "C", "B" + sharp }, { "C" + sharp, "B" + doubleSharp }, { "D", "C" + doubleSharp }, { "E", "D" + doubleSharp },
        { "F", "E" + sharp }, { "F" + sharp, "E" + doubleSharp }, { "G", "F" + doubleSharp }, { "A", "G" + doubleSharp },
        { "B", "A" + doubleSharp }, { "A" + sharp, "B" + flat }, { "D" + sharp, "E" + flat }, { "G" + sharp, "A" + flat },
    };
    // The same scheme downwards, keyed by the names of expectedFlat: most are respelt from the
    // letter above with one or two flats. G flat, D flat and A flat would need three, so they map
    // to a sharp name.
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
        EXPECT_EQ (qrvCopyOf<Map> (batch, "QRVSharpEnharmonics"), expectedSharpEnharmonics);
        EXPECT_EQ (qrvCopyOf<Map> (batch, "QRVFlatEnharmonics"), expectedFlatEnharmonics);

        // Every enharmonic names the same pitch class: a letter's semitone plus its signs.
        const auto pitchClass = [&] (const juce::String& note)
        {
            // Semitones above C, indexed by the letter's distance from 'A'. The note must
            // therefore start with an upper-case letter from A to G, or the index leaves the
            // array.
            const int letters[] { 9, 11, 0, 2, 4, 5, 7 };   // A..G
            int semitone = letters[note[0] - 'A'];
            const auto signs = note.substring (1);
            semitone += signs == sharp ? 1 : signs == doubleSharp ? 2 : signs == flat ? -1 : signs == doubleFlat ? -2 : 0;
            // Adding 12 keeps the remainder from going negative. C flat is 0 - 1 = -1, which
            // becomes 11, the same as B; B sharp is 11 + 1 = 12, which wraps to 0, the same as C.
            return (semitone + 12) % 12;
        };

        for (const auto* name : { "QRVSharpEnharmonics", "QRVFlatEnharmonics" })
            for (const auto& [note, enharmonic] : qrvCopyOf<Map> (batch, name))
                EXPECT_EQ (pitchClass (note), pitchClass (enharmonic)) << name << " " << note;
    });
}

TEST (QRVBatchConstants, NotePatternsMatchUpperCaseNoteNames)
{
    // In upper-case names the flat sign is the letter B, so "EB-1" is E flat in octave -1 and "AB"
    // is A flat without an octave, while "B" alone is the note itself. The octave is a single
    // digit with an optional plus or minus, which rules out "C10". No row matches both patterns,
    // as one requires the octave and the other refuses it.
    struct Row { const char* text; bool withOctave; bool withoutOctave; };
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
            // regex_match has to consume the whole text, which is why "C4 " fails although it
            // begins with a valid name.
            EXPECT_EQ (std::regex_match (row.text, withOctave), row.withOctave) << row.text;
            EXPECT_EQ (std::regex_match (row.text, withoutOctave), row.withoutOctave) << row.text;
        }

        // The groups: letter, sign, octave.
        std::cmatch match;
        // ASSERT stops this lambda on a failed match, since the groups below would then hold
        // nothing useful; the remaining batches are still checked. The match keeps pointers into
        // the searched text, which stay valid here because a string literal lives as long as the
        // program.
        ASSERT_TRUE (std::regex_match ("DB-2", match, withOctave));
        EXPECT_EQ (match[1].str(), "D");
        EXPECT_EQ (match[2].str(), "B");
        EXPECT_EQ (match[3].str(), "-2");
    });
}

TEST (QRVBatchConstants, CatalogueTablesHaveTheirColumnCounts)
{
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
            // forEachHolder has already established that find does not return null for this batch.
            // std::get throws if the constant is held as another kind, which fails the test rather
            // than reading it wrongly.
            const auto* table = std::get<const QRVDBTableSchema*> (batch.find (constant)->copy);
            EXPECT_EQ (table->getName(), tableName);
            EXPECT_EQ (table->getNumColumns(), columns) << constant;
        });
}
