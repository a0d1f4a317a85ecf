/*
 * Checks what happens to a parameter's value when its mapping changes, for example from a rate to
 * a time. With conversion on, the old value is turned into a duration and then into the unit of
 * the new mapping, limited to the new range. Where either kind has no time meaning, or the
 * previous kind is unknown, the 0..1 position is kept and the mapped value follows from the new
 * range.
 */
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterTable.h"
#include "core/parameters/QRVTextToValue_DecibelNoSilence.h"
#include "core/parameters/QRVTextToValue_Percent.h"

#include <gtest/gtest.h>
#include <cmath>

namespace QRVParameterMappingConversionTest
{
namespace
{

namespace
{
    // The type name is what the conversion goes by. The mappings share one text converter because
    // these tests read numbers and no texts.
    Mapping _mapping (const char* type, double start, double end)
    {
        return Mapping::withConverter<QRVTextToValue_DecibelNoSilence> (type, (float) start, { start, end });
    }

    /** A parameter whose mappings are the given ones, with conversion on, the first one primed as
        the last mapping used and its mapped value set. */
    std::unique_ptr<QRVParameter> _convertingParameter (std::initializer_list<Mapping> mappings, float firstMappedValue)
    {
        auto info = QRVParameters::getParameterInfo (0);
        info.mappings.clearQuick();
        for (const auto& mapping : mappings)
            info.mappings.add (mapping);

        auto parameter = std::make_unique<QRVParameter> (info, 0, nullptr);
        parameter->mConvertValueOnMappingChange = true;
        // Selecting mapping 0 records its name as the last one used, without which the next change
        // could not convert. The value is set afterwards so that it is read in the range of that
        // mapping.
        parameter->setCurrentMappingSkipModel (0);
        parameter->setMappedValueIgnoringListenerNotifyingHost (firstMappedValue, nullptr);
        return parameter;
    }
}

TEST (ParameterMappingConversion, SupportsTheTimeKindsByExactName)
{
    for (const char* type : { "Hz", "Time", "SyncRate", "SyncRateWhole", "SyncRateDotted", "SyncRateTriplet",
                              "SyncRateInverted", "SyncRateZeroStart", "NoteNameToMidiNote", "SyncRateZeroStartFree",
                              "SyncRateWholeInverted", "SyncRateDottedInverted", "SyncRateTripletInverted" })
        EXPECT_TRUE (QRVParameterMappingConversion::isMappingSupported (juce::Identifier (type))) << type;

    // NoteToMS and TimeInverted are refused here although time_mapping_to_seconds accepts them, so
    // the two lists of kinds are not interchangeable. The case of the name matters too.
    for (const char* type : { "NoteToMS", "TimeInverted", "Decibel", "Percent", "syncrate" })
        EXPECT_FALSE (QRVParameterMappingConversion::isMappingSupported (juce::Identifier (type))) << type;
}

TEST (ParameterMappingConversion, RateToTimeGivesThePeriod)
{
    auto parameter = _convertingParameter ({ _mapping ("Hz", 0.1, 20.0), _mapping ("Time", 0.0, 10.0) }, 2.0f);

    parameter->setCurrentMappingSkipModel (1);
    // 2 Hz has a period of 0.5 s, which is position 0.05 in the new range of 0 to 10 s.
    EXPECT_FLOAT_EQ (parameter->getMappedValue(), 0.5f);
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.05f);
}

TEST (ParameterMappingConversion, TimeToNoteGoesThroughTheFrequency)
{
    auto parameter = _convertingParameter ({ _mapping ("Time", 0.0, 10.0), _mapping ("NoteNameToMidiNote", -50.0, 127.0) }, 0.5f);

    // 0.5 s is 2 Hz, far below the 440 Hz of note 69, so the note number is negative and the new
    // range has to reach below 0.
    parameter->setCurrentMappingSkipModel (1);
    EXPECT_NEAR (parameter->getMappedValue(), 12.0 * std::log2 (2.0 / 440.0) + 69.0, 1e-4);
    EXPECT_NEAR (parameter->getMappedValue(), -24.38, 0.01);
}

TEST (ParameterMappingConversion, ResultsAreLimitedToTheNewRange)
{
    auto parameter = _convertingParameter ({ _mapping ("Hz", 0.1, 20.0), _mapping ("Time", 1.0, 10.0) }, 4.0f);

    parameter->setCurrentMappingSkipModel (1);
    // 4 Hz would be 0.25 s, below the start of 1 s.
    EXPECT_EQ (parameter->getMappedValue(), 1.0f);
}

TEST (ParameterMappingConversion, TimeToADivisionFindsTheNearestOne)
{
    // At 120 BPM (the tempo without a host), 0.45 s lies nearest to the quarter note, index 15.
    auto parameter = _convertingParameter ({ _mapping ("Time", 0.0, 10.0), _mapping ("SyncRate", 0.0, 30.0) }, 0.45f);

    parameter->setCurrentMappingSkipModel (1);
    EXPECT_EQ (parameter->getMappedValue(), 15.0f);
}

TEST (ParameterMappingConversion, ZeroHertzBecomesNoDurationNotAnInfiniteOne)
{
    auto parameter = _convertingParameter ({ _mapping ("Hz", 0.0, 20.0), _mapping ("Time", 0.0, 10.0) }, 0.0f);

    parameter->setCurrentMappingSkipModel (1);
    EXPECT_EQ (parameter->getMappedValue(), 0.0f);
}

TEST (ParameterMappingConversion, KindsWithoutATimeMeaningKeepThePosition)
{
    // Percent is not a supported kind, so position 0.25 stays and means 0.25 x 8 = 2 s in the new
    // range.
    auto parameter = _convertingParameter ({ _mapping ("Percent", 0.0, 1.0), _mapping ("Time", 0.0, 8.0) }, 0.25f);

    parameter->setCurrentMappingSkipModel (1);
    EXPECT_FLOAT_EQ (parameter->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (parameter->getMappedValue(), 2.0f);
}

TEST (ParameterMappingConversion, AnUnknownPreviousKindKeepsThePositionAndPrimesTheName)
{
    auto info = QRVParameters::getParameterInfo (0);
    info.mappings.clearQuick();
    info.mappings.add (_mapping ("Hz", 0.0, 10.0));
    info.mappings.add (_mapping ("Time", 0.0, 2.0));

    QRVParameter parameter (info, 0, nullptr);
    parameter.mConvertValueOnMappingChange = true;
    // Unlike in the helper above, no mapping has been selected before this. 2 Hz in a range of 0
    // to 10 is position 0.2, which the change to 0 to 2 s keeps as 0.4 s. A conversion would have
    // given 0.5 s.
    parameter.setMappedValueIgnoringListenerNotifyingHost (2.0f, nullptr);

    // Nothing primed the last mapping name: the position stays and the mapped value follows it.
    parameter.setCurrentMappingSkipModel (1);
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.2f);
    EXPECT_FLOAT_EQ (parameter.getMappedValue(), 0.4f);

    // From here on the conversion knows what the value meant: 0.4 s is 2.5 Hz.
    parameter.setCurrentMappingSkipModel (0);
    EXPECT_FLOAT_EQ (parameter.getMappedValue(), 2.5f);
}

} // namespace
} // namespace QRVParameterMappingConversionTest
