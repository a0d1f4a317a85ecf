/*
 * Compares what QRVBuildBatches::all() reports with tables written out here by hand. One test
 * checks group names and sizes by batch number, another which batches list each class-level
 * constant. The copies test matches constants by name with sharedDefinitions(), whose pointers
 * lead to the objects this translation unit sees, so values and addresses can be compared
 * separately. The colour test looks each name up in JUCE again. The tests keep no state between
 * them, but a change to a batch's contents has to be mirrored in these tables.
 */
#include "processor/QRVProcessorProfiling.h"
#include "core/settings/QRVProcessorSettings.h"
#include "core/settings/QRVSessionInfo.h"
#include "core/helpers/QRVVersion.h"
#include "definitions/PresetSectionStrings.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVSessionMetaStrings.h"
#include "definitions/QRVSpecialCharacters.h"
#include "definitions/QRVTextCaseSpecialWords.h"
#include "definitions/QRVTiravoDisplayGrid.h"
#include "definitions/TimeMappingIDs.h"
#include "processor/batches/QRVBuildBatches.h"
#include "processor/batches/QRVBatchConstantTestHelpers.h"
#include "engine/graph/QRVAudioGraphManager.h"

namespace QRVBuildBatchesTest
{
namespace
{

// The build batches seen from another translation unit: what each holds, that every copy holds the
// value of the shared definitions, and that class-level constants are one object.

namespace
{
    // Throws on an unknown number instead of returning null, so callers can use the reference
    // directly. The numbers have gaps (the expected table below has no 2, 4, 8 or 11), so a number
    // cannot serve as an index into all().
    const QRVBuildBatch& batchNumber (int number)
    {
        for (const auto* batch : QRVBuildBatches::all())
            if (batch->getNumber() == number)
                return *batch;

        throw std::logic_error ("no such batch");
    }

    /** The shared definitions, by the names the batches list them under. */
    std::map<std::string, QRVBatchConstant::Copy> sharedDefinitions()
    {
        namespace SC = QRVSpecialCharacters;
        // Each key has to match the text of constant.name exactly; a misspelt one would find
        // nothing and leave the final count of the copies test short. The values are addresses,
        // not copies, which lets that test also check that a batch's object is a different one.
        std::map<std::string, QRVBatchConstant::Copy> shared {
            { "QRVSpecialCharacters::BulletPoint", &SC::BulletPoint },
            { "QRVSpecialCharacters::Indent", &SC::Indent },
            { "QRVSpecialCharacters::EmDash", &SC::EmDash },
            { "QRVSpecialCharacters::LightIcon", &SC::LightIcon },
            { "QRVSpecialCharacters::WarningIcon", &SC::WarningIcon },
            { "QRVSpecialCharacters::SolidStar", &SC::SolidStar },
            { "QRVSpecialCharacters::SolidHeart", &SC::SolidHeart },
            { "QRVSpecialCharacters::DegreesSymbol", &SC::DegreesSymbol },
            { "QRVSpecialCharacters::MultiplySymbol", &SC::MultiplySymbol },
            { "QRVSpecialCharacters::InfinitySymbol", &SC::InfinitySymbol },
            { "QRVSpecialCharacters::PlusMinusSign", &SC::PlusMinusSign },
            { "QRVSpecialCharacters::LeftArrow", &SC::LeftArrow },
            { "QRVSpecialCharacters::UpArrow", &SC::UpArrow },
            { "QRVSpecialCharacters::RightArrow", &SC::RightArrow },
            { "QRVSpecialCharacters::DownArrow", &SC::DownArrow },
            { "QRVSpecialCharacters::UpRightArrow", &SC::UpRightArrow },
            { "QRVSpecialCharacters::RightLongArrow", &SC::RightLongArrow },
            { "QRVSpecialCharacters::LeftLongArrow", &SC::LeftLongArrow },
            { "QRVSpecialCharacters::RightLeftArrow", &SC::RightLeftArrow },
            { "QRVSpecialCharacters::RightLeftLongArrow", &SC::RightLeftLongArrow },
            { "QRVSpecialCharacters::UpDownArrow", &SC::UpDownArrow },
            { "QRVSpecialCharacters::SharpSymbol", &SC::SharpSymbol },
            { "QRVSpecialCharacters::DoubleSharpSymbol", &SC::DoubleSharpSymbol },
            { "QRVSpecialCharacters::FlatSymbol", &SC::FlatSymbol },
            { "QRVSpecialCharacters::DoubleFlatSymbol", &SC::DoubleFlatSymbol },
            { "QRVNodeDefines::NodeTypeString", &QRVNodeDefines::NodeTypeString },
            { "QRVParameters::StringID", &QRVParameters::StringID },
            { "QRVNodeBasePropertyIdentifiers", &QRVNodeBasePropertyIdentifiers },
            { "QRVTextCaseSpecialWords", &QRVTextCaseSpecialWords },
            { "PresetSectionStrings", &PresetSectionStrings },
            { "session_meta_xml_tag", &session_meta_xml_tag },
            { "session_meta_file_path", &session_meta_file_path },
            { "session_meta_file_pack", &session_meta_file_pack },
            { "session_meta_file_name", &session_meta_file_name },
            { "session_meta_file_uid", &session_meta_file_uid },
            { "QRVVersion::REVISION_NUMBER", &QRVVersion::REVISION_NUMBER },
            { "mDBToDraw_6dB", &mDBToDraw_6dB },
            { "mDBToDraw_18dB", &mDBToDraw_18dB },
            { "mDBToDraw_36dB", &mDBToDraw_36dB },
            { "mHzToDraw", &mHzToDraw },
            { "mTextHzToDrawFloat", &mTextHzToDrawFloat },
            { "mTextHzToDrawString", &mTextHzToDrawString },
        };

        using namespace TimeMappingIDs;
        // These fourteen share one type, so they are listed by short name and get their prefix in
        // the loop below: "Hz" is entered as "TimeMappingIDs::Hz". With the 42 entries above, the
        // map ends up with 56.
        const std::pair<const char*, const juce::Identifier*> timeMappings[] {
            { "NoteToMS", &NoteToMS }, { "Hz", &Hz }, { "Time", &Time }, { "TimeInverted", &TimeInverted },
            { "NoteNameToMidiNote", &NoteNameToMidiNote }, { "SyncRate", &SyncRate },
            { "SyncRateZeroStart", &SyncRateZeroStart }, { "SyncRateWhole", &SyncRateWhole },
            { "SyncRateTriplet", &SyncRateTriplet }, { "SyncRateDotted", &SyncRateDotted },
            { "SyncRateInverted", &SyncRateInverted }, { "SyncRateWholeInverted", &SyncRateWholeInverted },
            { "SyncRateTripletInverted", &SyncRateTripletInverted }, { "SyncRateDottedInverted", &SyncRateDottedInverted },
        };

        for (const auto& [name, identifier] : timeMappings)
            shared[std::string ("TimeMappingIDs::") + name] = identifier;

        return shared;
    }
}

TEST (QRVBuildBatches, EachBatchConstructsItsGroupsInItsOwnOrder)
{
    // Keyed by batch number. StringArrays are compared position by position, so swapping two
    // groups fails even though the same names are present. Batches 5 and 3 have no "Class-level"
    // entry, in agreement with the class-level test below, where neither number appears in a row.
    const std::map<int, juce::StringArray> expected {
        { 12, { "Class-level", "Named colours", "Tag tables", "Note names", "Note patterns", "Content tables",
                "Modulation matrix", "Parameter ids", "Node type", "Time and option names", "Tuning modes", "Node properties",
                "Text-case words" } },
        { 10, { "Class-level", "Named colours", "Node type", "Parameter ids", "Time and option names", "Note patterns",
                "Note names", "Tuning modes", "Node properties", "Tag tables", "Content tables", "Text-case words",
                "Preset sections", "Pool types", "Version", "Compressor display" } },
        { 9, { "Class-level", "Named colours", "Note names", "Playhead modes" } },
        { 7, { "Class-level", "Named colours", "Node type", "Tag tables", "Note names", "Note patterns",
               "Content tables", "Parameter ids", "Time and option names", "Tuning modes", "Node properties",
               "Text-case words" } },
        { 6, { "Class-level", "Named colours", "Node type", "Tag tables", "Note names", "Note patterns",
               "Content tables", "Parameter ids", "Text-case words", "Time and option names", "Tuning modes",
               "Node properties", "Preset sections", "Version" } },
        { 5, { "Named colours", "Time and option names", "Note patterns", "Note names", "Tuning modes",
               "Matching modes", "Parameter ids", "Node type", "Node properties", "Display grid" } },
        { 3, { "Named colours", "Time and option names", "Note patterns", "Note names", "Node type", "Display grid",
               "Parameter ids", "Playhead modes", "Tuning modes", "Grain oscillator names", "Smart oscillator names",
               "Pool types", "Wave slicer names", "Waveform shapes", "Waveshaping modes", "Tag tables",
               "Content tables" } },
        { 1, { "Class-level", "Named colours", "Time and option names", "Note patterns", "Note names",
               "Parameter ids", "Matching modes", "Tuning modes" } },
    };

    // Fatal, so the loop below runs only when there are as many batches as entries, eight. A batch
    // whose number has no entry makes at() throw std::out_of_range, which also fails the test.
    ASSERT_EQ (QRVBuildBatches::all().size(), expected.size());

    for (const auto* batch : QRVBuildBatches::all())
        EXPECT_EQ (batch->getGroups(), expected.at (batch->getNumber())) << "batch " << batch->getNumber();

    // Group sizes: every batch that holds a group holds all of it.
    const std::map<juce::String, size_t> groupSizes {
        { "Named colours", 143 }, { "Node type", 1 }, { "Tag tables", 3 }, { "Note names", 32 },
        { "Note patterns", 2 }, { "Content tables", 18 }, { "Parameter ids", 1 }, { "Time and option names", 32 },
        { "Tuning modes", 1 }, { "Node properties", 1 }, { "Text-case words", 1 }, { "Preset sections", 6 },
        { "Version", 1 }, { "Pool types", 1 }, { "Matching modes", 1 }, { "Display grid", 6 },
        { "Compressor display", 3 }, { "Modulation matrix", 1 }, { "Playhead modes", 1 },
        { "Grain oscillator names", 2 }, { "Smart oscillator names", 2 }, { "Wave slicer names", 4 },
        { "Waveform shapes", 1 }, { "Waveshaping modes", 1 },
    };

    for (const auto* batch : QRVBuildBatches::all())
    {
        // Counted afresh for each batch. Class-level constants are left out because their number
        // varies: of those listed in the class-level test, batch 6 holds nine and batch 9 only
        // one, so no single group size could apply.
        std::map<juce::String, size_t> sizes;

        for (const auto& constant : batch->getConstants())
            if (! constant.isClassLevel)
                ++sizes[constant.group];

        // A group name that groupSizes lacks makes at() throw, so a new group needs a size there
        // as well as a place in the ordered lists.
        for (const auto& [group, size] : sizes)
            EXPECT_EQ (size, groupSizes.at (group)) << group << " in batch " << batch->getNumber();
    }
}

TEST (QRVBuildBatches, EveryBatchHoldsItsOwnCopyWithTheSharedValue)
{
    qrvExpectOwnEqualCopies (QRVBuildBatches::all());

    // Where a shared definition exists, every batch's copy holds its value in an object of its own.
    const auto shared = sharedDefinitions();
    std::set<std::string> seen;

    for (const auto* batch : QRVBuildBatches::all())
        for (const auto& constant : batch->getConstants())
            if (const auto match = shared.find (constant.name); match != shared.end())
            {
                seen.insert (constant.name);
                // A Copy holds a pointer, so comparing two Copies directly would compare
                // addresses, and those have to differ. The value check therefore goes through
                // qrvDescribe on both sides.
                EXPECT_EQ (qrvDescribe (constant.copy), qrvDescribe (match->second)) << constant.name;
                // The visitor reduces whichever pointer type the variant holds to const void*, so
                // addresses can be compared without regard to type. Equal addresses would mean
                // that the batch refers to the shared object and has no copy of its own.
                EXPECT_NE (constant.getAddress(), std::visit ([] (auto* p) { return (const void*) p; }, match->second));
            }

    // A constant renamed in the batches would simply be skipped by the loop above. Requiring all
    // 56 names of the map to have been met in some batch turns that into a failure.
    EXPECT_EQ (seen.size(), shared.size());
}

TEST (QRVBuildBatches, ClassLevelConstantsAreOneObjectBuiltOnce)
{
    // One expected constant: object is its address as seen from this translation unit, text its
    // content, and batches the numbers that must list it. A batch outside the set must not list
    // it.
    struct Row { const char* name; const void* object; const char* text; std::set<int> batches; };
    const Row rows[] {
        { "QRVAudioGraphManager::CONNECTION_IDENTIFIER", &QRVAudioGraphManager::CONNECTION_IDENTIFIER, "Connection", { 6, 7, 10, 12 } },
        { "QRVAudioGraphManager::SOURCE_NODE_IDENTIFIER", &QRVAudioGraphManager::SOURCE_NODE_IDENTIFIER, "SourceNode", { 6, 7, 10, 12 } },
        { "QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER", &QRVAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER, "SourceChannel", { 6, 7, 10, 12 } },
        { "QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER", &QRVAudioGraphManager::DESTINATION_NODE_IDENTIFIER, "DestinationNode", { 6, 7, 10, 12 } },
        { "QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER", &QRVAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER, "DestinationChannel", { 6, 7, 10, 12 } },
        { "QRVSessionInfo::mSessionInfoChunkName", &QRVSessionInfo::mSessionInfoChunkName, "SessionInfo", { 1, 6, 7, 10, 12 } },
        { "QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY", &QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, "OversamplingFactor", { 6, 10 } },
        { "QRVProcessorSettings::INTERNAL_BLOCK_SIZE", &QRVProcessorSettings::INTERNAL_BLOCK_SIZE, "InternalBlockSize", { 6, 10 } },
        { "QRVProcessorProfiling::PROCESSOR_PROFILING_ID", &QRVProcessorProfiling::PROCESSOR_PROFILING_ID, "PROCESSOR_PROFILING", { 6, 9 } },
    };

    for (const auto& row : rows)
        for (const auto* batch : QRVBuildBatches::all())
        {
            // Null stands for a name the batch does not hold, so presence and absence are both
            // checked: for OVERSAMPLE_FACTOR_PROPERTY the right side below is true in batches 6
            // and 10 and false in the other six. The assertion is fatal and ends the whole test at
            // the first mismatch.
            const auto* constant = batch->find (row.name);
            ASSERT_EQ (constant != nullptr, row.batches.count (batch->getNumber()) == 1) << row.name << " in batch " << batch->getNumber();

            if (constant == nullptr)
                continue;

            EXPECT_TRUE (constant->isClassLevel);
            // Address, not value: an equal copy would pass a comparison of text without being the
            // one class-level object.
            EXPECT_EQ (constant->getAddress(), row.object) << row.name;
        }

    // The chunk name is a String; the others are Identifiers whose text is pooled, so one made
    // anywhere from the same text is equal to them.
    EXPECT_TRUE (std::holds_alternative<const juce::String*> (batchNumber (1).find ("QRVSessionInfo::mSessionInfoChunkName")->copy));
    EXPECT_EQ (QRVSessionInfo::mSessionInfoChunkName, "SessionInfo");

    // Batch 6 is the only number present in every row's set, and the fatal check above has
    // confirmed those entries, so the pointer can be dereferenced without a null test. The row for
    // mSessionInfoChunkName drops out because its copy is a String pointer.
    for (const auto& row : rows)
        if (auto* constant = batchNumber (6).find (row.name); std::holds_alternative<const juce::Identifier*> (constant->copy))
        {
            EXPECT_EQ (*std::get<const juce::Identifier*> (constant->copy), juce::Identifier (row.text));
        }
}

TEST (QRVBuildBatches, NamedColoursAreTheDependencysIncludingTransparentBlackAsZero)
{
    for (const auto* batch : QRVBuildBatches::all())
    {
        // Compared after the loop, since a batch in which no group name matched would otherwise
        // pass without a single colour being looked at. The 143 is the figure given for this group
        // in the first test.
        int count = 0;

        for (const auto& constant : batch->getConstants())
        {
            if (juce::String (constant.group) != "Named colours")
                continue;

            ++count;
            // Keeps what follows the last "::", without the separator: a name ending in "::red"
            // gives "red", and a name with no "::" comes back whole.
            const auto name = juce::String (constant.name).fromLastOccurrenceOf ("::", false, false);
            const auto colour = *std::get<const juce::Colour*> (constant.copy);

            // Both transparent colours have alpha 0, but transparentWhite keeps its colour
            // channels at ff, so the two are not interchangeable. For other names transparentBlack
            // is the fallback when the lookup finds nothing, and a copy with any nonzero channel
            // then fails the comparison.
            if (name == "transparentBlack")
                EXPECT_EQ (colour.getARGB(), 0u);
            else if (name == "transparentWhite")
                EXPECT_EQ (colour.getARGB(), 0x00ffffffu);
            else
                EXPECT_EQ (colour, juce::Colours::findColourForName (name, juce::Colours::transparentBlack)) << name;
        }

        EXPECT_EQ (count, 143);
    }
}

} // namespace
} // namespace QRVBuildBatchesTest
