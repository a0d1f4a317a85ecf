/*
 * Drives QRVParameter through its host interface, its smoothing ramp, its mappings and its
 * listeners. A value is held as a normalised position from 0 to 1; the current mapping turns it
 * into a mapped number or a text, and changing the mapping keeps the position. Most tests build a
 * parameter from a table index, while the ones needing another range or several mappings edit a
 * copy of a table record first. Ramp tests call prepareSmoothing before setting a value, because
 * without a length the value is taken at once. Listener tests depend on the message loop: calls
 * made on another thread, and the host notice after a mapping change, arrive when the loop runs.
 */
#include "core/parameters/QRVParameterTestSupport.h"

#include "core/parameters/QRVParameterTable.h"
#include "core/parameters/QRVTextToValue_DecibelNoSilence.h"
#include "core/parameters/QRVTextToValue_Percent.h"
#include "definitions/QRVSpecialCharacters.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <thread>

namespace QRVParameterTest
{
namespace
{

namespace
{
    // The order must match the table, because these names are passed as parameter indexes. Tests
    // with a local parameter called input or dryWet hide the enumerator and write Index::input or
    // Index::dryWet instead.
    enum Index { input, output, dryWet, morph, shift, pinch, spread, scale };

    /** An entry with a single mapping made of the given converter. */
    template <typename ConverterType>
    QRVParamInfo _entryWith (const juce::Identifier& type, juce::NormalisableRange<double> range, float defaultValue)
    {
        // Morph's record supplies the ID, name and other fields; its mapping is replaced so that
        // the given converter and range are the whole list.
        auto info = QRVParameters::getParameterInfo (morph);
        info.mappings.clearQuick();
        info.mappings.add (Mapping::withConverter<ConverterType> (type, defaultValue, range));
        return info;
    }

    /** Morph: mapped value equal to the normalised one, so ramps read directly. */
    std::unique_ptr<QRVParameter> _makeMorph()
    {
        return std::make_unique<QRVParameter> (morph, nullptr);
    }

    /** The normalised position of a mapped value on a linear range, computed here. */
    float _normalised (double start, double end, double value)
    {
        // Worked in double and narrowed last. For example -6 on -60 to 12 gives 54 / 72 = 0.75.
        return (float) ((value - start) / (end - start));
    }
}

//==============================================================================
TEST (Parameter, StartsAtTheDefaultOfItsDefaultMapping)
{
    struct Expected { int index; const char* id; const char* name; double start, end, defaultValue; const char* text; };
    // The texts show the default through the converter: Scale's default of 1 on -2 to 2 sits at
    // position 0.75 and reads "100%".
    const Expected expected[] {
        { input, "QRVTiravoNode_Main_InputGain", "Input", -60, 12, 0, "0.0 dB" },
        { output, "QRVTiravoNode_Main_OutputGain", "Output", -60, 12, 0, "0.0 dB" },
        { dryWet, "QRVTiravoNode_Main_WetDry", "Dry Wet", 0, 1, 1, "100%" },
        { morph, "QRVTiravoNode_Main_Morph", "Morph", 0, 1, 0, "0%" },
        { shift, "QRVTiravoNode_Main_Offset", "Shift", -0.5, 0.5, 0, "0%" },
        { pinch, "QRVTiravoNode_Main_Pinch", "Pinch", -1, 1, 0, "0%" },
        { spread, "QRVTiravoNode_Main_Spread", "Spread", -1, 1, 0, "0%" },
        { scale, "QRVTiravoNode_Main_Scale", "Scale", -2, 2, 1, "100%" },
    };

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.id);
        QRVParameter parameter (e.index, nullptr);

        EXPECT_EQ (parameter.getParameterID(), e.id);
        EXPECT_EQ (parameter.getName (100), e.name);
        EXPECT_EQ (parameter.getVersionHint(), 1);
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_FALSE (parameter.isMetaParameter());
        EXPECT_EQ (parameter.getLabel(), "");
        EXPECT_EQ (parameter.getParameterIndex(), e.index);
        // The default is given as a mapped number but held as a position: 0 dB on -60 to 12 is 60
        // / 72, about 0.8333.
        EXPECT_FLOAT_EQ (parameter.getValue(), _normalised (e.start, e.end, e.defaultValue));
        EXPECT_FLOAT_EQ (parameter.getDefaultValue(), parameter.getValue());
        EXPECT_FLOAT_EQ (parameter.getMappedValue(), (float) e.defaultValue);
        EXPECT_EQ (parameter.getNumSteps(), juce::AudioProcessor::getDefaultNumParameterSteps());
        EXPECT_EQ (parameter.getText (parameter.getDefaultValue(), 3), e.text);
        // A new parameter counts as changed, so the first reader picks up its default. Reading
        // clears the flag, hence the false right after.
        EXPECT_TRUE (parameter.getAndClearValueChanged());
        EXPECT_FALSE (parameter.getAndClearValueChanged());
    }
}

TEST (Parameter, TextBothWaysThroughTheHostInterface)
{
    const auto minusInfinity = "-" + QRVSpecialCharacters::InfinitySymbol;

    struct ToText { int index; float normalised; juce::String text; };
    // Positions go through the range before they are written: 0.25 on Pinch is -1 + 0.25 * 2 =
    // -0.5, shown as "-50%". The start of a decibel range reads as minus infinity, and -0.04 dB
    // rounds to "0.0" without a minus sign.
    const ToText toText[] {
        { input, 0.0f, minusInfinity + " dB" },                  { input, _normalised (-60, 12, -0.04), "0.0 dB" },
        { input, 1.0f, "12.0 dB" },                              { output, _normalised (-60, 12, -59.9), "-59.9 dB" },
        { output, 0.5f, "-24.0 dB" },                            { dryWet, 0.5f, "50%" },
        { shift, 0.0f, "-50%" },                                 { pinch, 0.25f, "-50%" },
        { spread, 1.0f, "100%" },                                { scale, 1.0f, "200%" },
        { scale, 0.0f, "-200%" },                                { morph, 0.004f, "0%" },
    };

    for (const auto& c : toText)
        EXPECT_EQ (QRVParameter (c.index, nullptr).getText (c.normalised, 2), c.text) << c.index << " " << c.normalised;

    struct FromText { int index; juce::String text; float normalised; };
    // Text is read as a mapped number, limited to the range, then normalised: "-80" on Shift
    // becomes -0.5 and so position 0. Text without a number gives mapped 0, not the default: "abc"
    // on Dry Wet answers 0 although its default is 1.
    const FromText fromText[] {
        { input, "6 dB", _normalised (-60, 12, 6) },   { input, "100", 1.0f },
        { input, "-100", 0.0f },                       { input, "abc", _normalised (-60, 12, 0) },
        { input, "-inf", 0.0f },                       { output, " -12.5 dB", _normalised (-60, 12, -12.5) },
        { dryWet, "50%", 0.5f },                       { dryWet, "abc", 0.0f },
        { shift, "-80", 0.0f },                        { scale, "250", 1.0f },
        { scale, "-50%", _normalised (-2, 2, -0.5) },  { spread, "inf", 1.0f },
    };

    for (const auto& c : fromText)
        EXPECT_FLOAT_EQ (QRVParameter (c.index, nullptr).getValueForText (c.text), c.normalised) << c.index << " " << c.text;
}

TEST (Parameter, EveryParameterReadsBackTheTextItShows)
{
    // A host may hand a shown text back unchanged (a text field committed as it stands): the value
    // must stay where it was, to within the text's last digit (a whole percent, a tenth of a dB).
    for (int index = 0; index < QRVParameters::NUM_PARAMETERS; ++index)
    {
        const QRVParameter parameter (index, nullptr);
        // The values include both ends and points close to them, where decibel text borders on
        // minus infinity and percent text rounds to the end itself.
        for (const float normalised : { 0.0f, 0.001f, 0.25f, 0.5f, 0.8333f, 0.999f, 1.0f })
        {
            const auto shown = parameter.getText (normalised, 64);
            // A whole percent is off by at most 0.005, which on a 0 to 1 range is 0.005 of the
            // position. Wider ranges shrink that error, and a tenth of a decibel over 72 dB is off
            // by less than 0.001, so 0.006 covers all parameters.
            EXPECT_NEAR (parameter.getValueForText (shown), normalised, 0.006f) << index << " " << shown;
        }
    }
}

TEST (Parameter, NotANumberTypedOrSetKeepsTheValue)
{
    QRVParameter input (Index::input, nullptr);
    input.setValue (0.3f);

    // The converter alone would read this as 0 dB, position 0.8333. The parameter answers its
    // current position instead, so committing the text leaves the value alone.
    EXPECT_FLOAT_EQ (input.getValueForText ("nan"), 0.3f);
    EXPECT_FLOAT_EQ (input.getValueForText (" -NaN dB"), 0.3f);

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        // The flag is still set from construction and the first setValue, or from nothing on later
        // rounds; clearing it makes the check below speak for the bad value alone.
        input.getAndClearValueChanged();
        input.setValue (bad);
        EXPECT_FLOAT_EQ (input.getValue(), 0.3f);
        // The mapped value must hold still too: -60 + 0.3 * 72 = -38.4 dB.
        EXPECT_FLOAT_EQ (input.getMappedValue(), -60.0f + 0.3f * 72.0f);
        EXPECT_FALSE (input.getAndClearValueChanged());
    }

    // A host asking for the text of a value that is not a number sees the current one.
    EXPECT_EQ (input.getText (std::numeric_limits<float>::quiet_NaN(), 10), input.getText (0.3f, 10));
}

TEST (Parameter, ValuesOutsideTheUnitRangeAreLimited)
{
    QRVParameter input (Index::input, nullptr);

    input.setValue (1.5f);
    EXPECT_EQ (input.getValue(), 1.0f);
    // The mapped value is taken from the limited position, so it stops at the range's end and does
    // not run on to 48 dB.
    EXPECT_EQ (input.getMappedValue(), 12.0f);

    input.setValue (-0.25f);
    EXPECT_EQ (input.getValue(), 0.0f);
    EXPECT_EQ (input.getMappedValue(), -60.0f);
}

TEST (Parameter, MappedValueFollowsTheRange)
{
    QRVParameter input (Index::input, nullptr);
    input.setValue (0.5f);
    EXPECT_FLOAT_EQ (input.getMappedValue(), -24.0f);

    // The mapped value is normalised before it is stored: (-6 + 60) / 72 = 0.75. A null listener
    // means there is none to ignore.
    input.setMappedValueIgnoringListenerNotifyingHost (-6.0f, nullptr);
    EXPECT_FLOAT_EQ (input.getValue(), _normalised (-60, 12, -6));
    EXPECT_FLOAT_EQ (input.getMappedValue(), -6.0f);

    // Beyond the range: its end.
    input.setMappedValueIgnoringListenerNotifyingHost (40.0f, nullptr);
    EXPECT_EQ (input.getValue(), 1.0f);
}

TEST (Parameter, SettingTheMappedValueTellsTheHost)
{
    QRVParameter input (Index::input, nullptr);
    QRVHostListener host;
    // The qualified call picks JUCE's listener list, which the host uses. The parameter's own
    // addListener takes a different listener type.
    input.juce::AudioProcessorParameter::addListener (&host);

    input.setMappedValueIgnoringListenerNotifyingHost (-6.0f, nullptr);
    EXPECT_EQ (host.mCalls, 1);
    EXPECT_FLOAT_EQ (host.mLastValue, _normalised (-60, 12, -6));

    // The plain setter is the host's own: it does not report back.
    input.setValue (0.1f);
    EXPECT_EQ (host.mCalls, 1);
    // The listener was declared after the parameter and is destroyed first, so it has to be taken
    // off before the test ends.
    input.juce::AudioProcessorParameter::removeListener (&host);
}

//==============================================================================
TEST (ParameterRamp, IsSampleExactAndRestartsFromWhereItStands)
{
    auto parameter = _makeMorph();
    // The length counts samples: a ramp from 0 to 1 over 100 samples moves by 0.01 a sample.
    parameter->prepareSmoothing (100);
    EXPECT_EQ (parameter->getNextSmoothMappedValue (0), 0.0f);

    parameter->setValue (1.0f);
    for (int k = 1; k <= 25; ++k)
        ASSERT_NEAR (parameter->getNextSmoothMappedValue (1), k / 100.0, 1e-7) << "sample " << k;

    // A new target restarts a full ramp from 0.25.
    parameter->setValue (0.5f);
    // The new ramp takes the full 100 samples, not the 75 left of the old one, so its step is 0.25
    // / 100 = 0.0025.
    for (int k = 1; k <= 100; ++k)
        ASSERT_NEAR (parameter->getNextSmoothMappedValue (1), 0.25 + 0.25 * k / 100.0, 1e-7) << "sample " << k;

    // Past its last sample the ramp gives the target itself, so an exact comparison is right here,
    // unlike during the ramp.
    EXPECT_EQ (parameter->getNextSmoothMappedValue (1), 0.5f);
    EXPECT_EQ (parameter->getNextSmoothMappedValue (512), 0.5f);
}

TEST (ParameterRamp, BlocksAdvanceByTheirLengthAndEndExactlyOnTheTarget)
{
    auto parameter = _makeMorph();
    parameter->prepareSmoothing (100);
    parameter->setValue (1.0f);

    // A block read advances by the whole block and answers the value at its end: 25 of 100 samples
    // gives 0.25.
    EXPECT_NEAR (parameter->getNextSmoothMappedValue (25), 0.25, 1e-7);
    // Zero samples: the ramp stands still while pending.
    EXPECT_NEAR (parameter->getNextSmoothMappedValue (0), 0.25, 1e-7);
    // 25 + 0 + 74 samples leave one step to go, which shows that the ramp neither ends early nor
    // counts the empty block.
    EXPECT_NEAR (parameter->getNextSmoothMappedValue (74), 0.99, 1e-7);
    EXPECT_EQ (parameter->getNextSmoothMappedValue (1), 1.0f);
}

TEST (ParameterRamp, TheSameValueTwiceDoesNotRestartIt)
{
    auto parameter = _makeMorph();
    parameter->prepareSmoothing (100);

    parameter->setValue (1.0f);
    parameter->getNextSmoothMappedValue (25);
    parameter->setValue (1.0f);
    // 25 + 25 samples of one ramp reach 0.5. A restart at 0.25 would have given 0.25 + 0.75 * 0.25
    // = 0.4375.
    EXPECT_NEAR (parameter->getNextSmoothMappedValue (25), 0.5, 1e-7);
}

TEST (ParameterRamp, WithoutALengthAValueTakesEffectAtOnce)
{
    auto parameter = _makeMorph();
    parameter->setValue (0.7f);
    EXPECT_FLOAT_EQ (parameter->getNextSmoothMappedValue (0), 0.7f);

    // Before any value set the ramp reads the default, not zero.
    QRVParameter dryWet (Index::dryWet, nullptr);
    // Dry Wet is used because its default of 1 can be told apart from a ramp that starts at zero.
    EXPECT_EQ (dryWet.getNextSmoothMappedValue (0), 1.0f);
}

TEST (ParameterRamp, PreparingPutsTheRampAtRestOnTheValue)
{
    QRVParameter input (Index::input, nullptr);
    input.setValue (0.75f);
    // Preparing comes after the value is set, so there is no ramp left from the default to 0.75: a
    // read of zero samples already gives -60 + 0.75 * 72 = -6 dB.
    input.prepareSmoothing (64);

    EXPECT_FLOAT_EQ (input.getNextSmoothMappedValue (0), -6.0f);
    EXPECT_FLOAT_EQ (input.getNextSmoothNormalisedValue (10), 0.75f);
}

//==============================================================================
TEST (Parameter, StepsAndTextOfARangeWithAnInterval)
{
    QRVParameter stepped (_entryWith<QRVTextToValue_DecibelNoSilence> ("Decibel", { 0.0, 10.0, 1.0 }, 0.0f), 0, nullptr);

    // Ten intervals of 1 between 0 and 10 make eleven values, as both ends count.
    EXPECT_EQ (stepped.getNumSteps(), 11);
    // The text shows the value between two steps as it is; a set value is snapped.
    EXPECT_EQ (stepped.getText (0.25f, 0), "2.5 dB");
    // Position 0.25 is 2.5 on this range and snaps up to 3.
    stepped.setValue (0.25f);
    EXPECT_EQ (stepped.getMappedValue(), 3.0f);
    // Typed text is snapped as well: 2.4 becomes 2, which is position 0.2.
    EXPECT_FLOAT_EQ (stepped.getValueForText ("2.4"), 0.2f);
}

TEST (Parameter, EscapesMusicSignsInTextForTheHost)
{
    auto info = QRVParameters::getParameterInfo (morph);
    // The text function is replaced before construction, so the parameter formats with it from the
    // start. Sharp becomes "#" and double flat becomes "bb" on the way to the host.
    info.mappings.getReference (0).mValueToText = [] (float, bool)
    {
        return "C" + QRVSpecialCharacters::SharpSymbol + " / D" + QRVSpecialCharacters::DoubleFlatSymbol;
    };

    EXPECT_EQ (QRVParameter (info, 0, nullptr).getText (0.5f, 10), "C# / Dbb");
}

TEST (Parameter, ValueCallbackHearsEveryMappedValueWhileEnabled)
{
    QRVParameter input (Index::input, nullptr);
    juce::Array<float> heard;
    input.mValueCallback = [&heard] (float mapped) { heard.add (mapped); };

    input.setValue (0.5f);
    // Switching the flag off silences the callback without removing it, so the move to 1.0 leaves
    // no second entry.
    input.mValueCallbackEnabled = false;
    input.setValue (1.0f);

    ASSERT_EQ (heard.size(), 1);
    EXPECT_FLOAT_EQ (heard[0], -24.0f);
}

TEST (Parameter, AnEntryWithoutMappingsReadsAsAPercentageAndSaysSo)
{
    QRVTemporaryDataHome home;
    // The capture starts before the parameter is built, so a line written during construction is
    // counted too.
    QRVTestLogCapture log;
    auto info = QRVParameters::getParameterInfo (morph);
    info.mappings.clear();

    QRVParameter parameter (info, 0, nullptr);
    parameter.setValue (0.5f);
    EXPECT_EQ (parameter.getText (0.5f, 4), "50%");
    // One line in total, although the parameter has been built, set and read as text.
    EXPECT_EQ (log.countLinesContaining ("has no mapping"), 1);
}

//==============================================================================
namespace
{
    /** Two mappings: a fraction of 0 to 1 and decibels of -60 to 12. */
    QRVParamInfo _twoMappingEntry()
    {
        // The percent mapping comes first and is the starting one. Its range equals the normalised
        // one, so position 0.75 reads 0.75 there and -6 dB in the second mapping.
        auto info = _entryWith<QRVTextToValue_Percent> ("Percent", { 0.0, 1.0 }, 0.5f);
        info.mappings.add (Mapping::withConverter<QRVTextToValue_DecibelNoSilence> ("Decibel", 0.0f, { -60.0, 12.0 }));
        return info;
    }
}

TEST (ParameterMapping, ChangingItNotifiesMappingThenValueAndTellsTheHostLater)
{
    QRVParameter parameter (_twoMappingEntry(), 0, nullptr);
    QRVRecordingParameterListener listener;
    QRVHostListener host;
    parameter.addListener (&listener);
    parameter.juce::AudioProcessorParameter::addListener (&host);
    parameter.setValue (0.75f);
    // Setting the value has already called the listener; clearing the list leaves just what the
    // mapping change causes.
    listener.mCalls.clear();

    parameter.setCurrentMappingSkipModel (1);

    const auto id = parameter.getParameterID();
    // The mapping call has to come first, so that a listener reading the value on the second call
    // already sees the new mapping.
    EXPECT_EQ (listener.mCalls, juce::StringArray (juce::String ("mapping " + id), juce::String ("value " + id)));
    EXPECT_EQ (parameter.getCurrentMappingIndex(), 1);
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.75f);
    EXPECT_FLOAT_EQ (parameter.getMappedValue(), -6.0f);
    EXPECT_EQ (parameter.getText (0.75f, 0), "-6.0 dB");

    // The caller holds the node's lock: the host hears of it only from the message loop.
    EXPECT_EQ (host.mCalls, 0);
    // The loop has to be run by hand here. The notice carries the normalised value, which the
    // mapping change left at 0.75.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return host.mCalls > 0; }));
    EXPECT_EQ (host.mCalls, 1);
    EXPECT_FLOAT_EQ (host.mLastValue, 0.75f);

    parameter.juce::AudioProcessorParameter::removeListener (&host);
    parameter.removeListener (&listener);
}

TEST (ParameterMapping, ReselectingTheCurrentOneChangesNothing)
{
    QRVParameter parameter (_twoMappingEntry(), 0, nullptr);
    QRVRecordingParameterListener listener;
    parameter.addListener (&listener);
    parameter.setValue (0.25f);
    listener.mCalls.clear();

    parameter.setCurrentMappingSkipModel (0);
    // Neither a mapping nor a value call is sent, so selecting the current mapping again costs
    // listeners nothing.
    EXPECT_TRUE (listener.mCalls.isEmpty());
    EXPECT_FLOAT_EQ (parameter.getMappedValue(), 0.25f);
    parameter.removeListener (&listener);
}

TEST (ParameterMapping, IndexesAreLimitedToTheMappingsThatExist)
{
    QRVParameter parameter (_twoMappingEntry(), 0, nullptr);

    // Both sides are limited to the nearest existing index: 7 becomes 1, the last of two, and -3
    // becomes 0.
    parameter.setCurrentMappingSkipModel (7);
    EXPECT_EQ (parameter.getCurrentMappingIndex(), 1);
    parameter.setCurrentMappingSkipModel (-3);
    EXPECT_EQ (parameter.getCurrentMappingIndex(), 0);
}

TEST (ParameterMapping, AChangeNeverRamps)
{
    QRVParameter parameter (_twoMappingEntry(), 0, nullptr);
    parameter.prepareSmoothing (100);
    parameter.setValue (1.0f);
    // Ten samples in, the ramp stands at 0.5 + 0.5 * 0.1 = 0.55, well short of its target.
    parameter.getNextSmoothNormalisedValue (10);

    parameter.setCurrentMappingSkipModel (1);
    // The change finishes the ramp at position 1, which is 12 dB. Carrying on from 0.55 would have
    // read -20.4 dB.
    EXPECT_EQ (parameter.getNextSmoothMappedValue (0), 12.0f);
}

// A ramp at rest stands on the same position block after block; each read still gives it in the
// mapping chosen at that moment, and again after going back to the first one.
TEST (ParameterMapping, ARestingRampReadsInTheMappingOfTheMoment)
{
    QRVParameter parameter (_twoMappingEntry(), 0, nullptr);
    parameter.prepareSmoothing (100);
    parameter.setValue (0.75f);

    // One block of the full length brings the ramp to its target; the next read finds it at rest.
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (100), 0.75f);
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (64), 0.75f);

    parameter.setCurrentMappingSkipModel (1);
    // The position has not moved, yet the reading has to change from 0.75 to -6. A mapped result
    // remembered for a resting ramp is thus valid only for the mapping it was made with.
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (64), -6.0f);
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (64), -6.0f);

    parameter.setCurrentMappingSkipModel (0);
    EXPECT_FLOAT_EQ (parameter.getNextSmoothMappedValue (64), 0.75f);
}

//==============================================================================
TEST (ParameterListeners, EveryListenerHearsValueModulationAndLockChanges)
{
    QRVParameter input (Index::input, nullptr);
    QRVRecordingParameterListener first, second;
    input.addListener (&first);
    // Adding a listener twice registers it once: the expected list below holds one call of each
    // kind.
    input.addListener (&first);
    input.addListener (&second);

    // The listener to ignore is told all the same.
    input.setValueIgnoringListener (0.2f, &first);
    input.sendModulatorConnectionChangedMessage (4);
    input.sendLockStateChangedMessage();

    const auto id = input.getParameterID();
    const juce::StringArray expected { "value " + id, "modulator " + id + " 4", "lock " + id };
    EXPECT_EQ (first.mCalls, expected);
    EXPECT_EQ (second.mCalls, expected);

    input.removeListener (&second);
    input.setValue (0.3f);
    // The count stays at the three calls from before the removal, even though the other listener
    // is still registered.
    EXPECT_EQ (second.mCalls.size(), 3);
    input.removeListener (&first);
}

TEST (ParameterListeners, ValuesSetOnAnotherThreadReachListenersOnTheMessageThread)
{
    QRVParameter input (Index::input, nullptr);
    QRVRecordingParameterListener listener;
    input.addListener (&listener);

    // A host thread automating the parameter, as the audio thread of a VST3 host does.
    std::thread hostThread ([&input]
    {
        for (int i = 0; i <= 100; ++i)
            input.setValue (i / 100.0f);
    });
    // Waiting here keeps this thread from running its message loop, so none of the notices can
    // have been delivered when the list is checked.
    hostThread.join();
    EXPECT_TRUE (listener.mCalls.isEmpty());

    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return listener.mCalls.size() > 0; }));
    // Running the loop a little longer lets late notices arrive before the calls are counted.
    qrvRunMessageLoopFor (50);

    EXPECT_TRUE (listener.mAllOnMessageThread);
    // The notices of a burst are folded: far fewer calls than sets, the last value visible.
    EXPECT_LT (listener.mCalls.size(), 101);
    // The value does not wait for the notices: the last set was 1.0, the top of the range at 12
    // dB.
    EXPECT_EQ (input.getMappedValue(), 12.0f);
    input.removeListener (&listener);
}

} // namespace
} // namespace QRVParameterTest
