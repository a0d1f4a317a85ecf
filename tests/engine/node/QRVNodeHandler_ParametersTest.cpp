/*
 * Checks how a node's parameter handler binds host parameters to numbered slots, lets a property
 * of the node's state tree choose a parameter's mapping, smooths values towards their targets and
 * clears its modulated flags. The handler belongs to the node, so the tests drive it from two
 * sides: directly through setParameterPointer and the smoothed reads, and indirectly through the
 * state tree, prepareToPlay and connectionChanged. A parameter has to be bound before its selector
 * is followed, and a ramp length has to be set before smoothed reads mean anything.
 */
#include "engine/node/QRVNodeHandler_Parameters.h"

#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterTable.h"
#include "core/parameters/QRVTextToValue_Percent.h"
#include "engine/node/QRVTestNode.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "support/QRVTestLogCapture.h"

#include <gtest/gtest.h>

namespace QRVNodeHandler_ParametersTest
{
namespace
{

namespace
{
    enum Index { input, output, dryWet, morph, shift, pinch, spread, scale };

    using Cache = std::map<juce::String, QRVNodeHandler_Parameters::QRVModIdentifierCache>;

    /** Shift's entry with a second mapping, 0 to 2, chosen by the node property "ShiftMapping". */
    QRVParamInfo twoMappingShift()
    {
        // auto makes info a copy, so the added mapping stays out of the entry the other tests
        // read.
        auto info = QRVParameters::getParameterInfo (shift);
        info.mappings.add (Mapping::withConverter<QRVTextToValue_Percent> ("Percent", 1.0f, { 0.0, 2.0 }));
        info.mappingSelectorProperty = "ShiftMapping";
        return info;
    }

    // mNode is built from a pointer to mLocator, so the locator is declared first and destroyed
    // after the node.
    class ParameterHandler : public ::testing::Test
    {
    protected:
        QRVNodeHandler_Parameters& handler() { return mNode.getParameterHandler(); }

        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVTestNode mNode { &mLocator };
        Cache mCache;
    };
}

TEST_F (ParameterHandler, HasRoomForTheEightParametersOfTheNodeType)
{
    EXPECT_EQ (handler().getNumParameters(), 8);

    QRVTestLogCapture log;
    QRVParameter parameter (morph, nullptr);
    // Index 8 is one past the last slot and -1 one before the first; each is refused with one log
    // line.
    handler().setParameterPointer (8, &parameter, mCache);
    handler().setParameterPointer (-1, &parameter, mCache);
    EXPECT_EQ (handler().getParameter (8), nullptr);
    EXPECT_EQ (log.countLinesContaining ("has no parameter"), 2);
}

TEST_F (ParameterHandler, OnlyParametersWithSeveralMappingsWriteTheirSelector)
{
    QRVParameter single (shift, nullptr);
    handler().setParameterPointer (shift, &single, mCache);
    EXPECT_EQ (handler().getParameter (shift), &single);
    EXPECT_EQ (mNode.getStateTree().getNumProperties(), 0);

    QRVParameter twoMappings (twoMappingShift(), shift, nullptr);
    handler().setParameterPointer (shift, &twoMappings, mCache);
    EXPECT_EQ ((int) mNode.getStateTree()["ShiftMapping"], twoMappings.getCurrentMappingIndex());
}

// Every parameter whose selector is the property follows it, not only the first.
TEST_F (ParameterHandler, SelectorPropertyChoosesTheMappingOfEveryParameterThatNamesIt)
{
    QRVParameter first (twoMappingShift(), shift, nullptr), second (twoMappingShift(), pinch, nullptr);
    handler().setParameterPointer (shift, &first, mCache);
    handler().setParameterPointer (pinch, &second, mCache);

    // The tree calls its listeners inside setProperty, so the new index can be read on the next
    // line.
    mNode.getStateTree().setProperty ("ShiftMapping", 1, nullptr);
    EXPECT_EQ (first.getCurrentMappingIndex(), 1);
    EXPECT_EQ (second.getCurrentMappingIndex(), 1);

    // Another property leaves the mappings alone; so does removing the selector.
    mNode.getStateTree().setProperty ("Something", 0, nullptr);
    // A removed property reads as 0 when converted to int, so the 1 expected below shows that
    // removal is not taken for a choice of mapping 0.
    mNode.getStateTree().removeProperty ("ShiftMapping", nullptr);
    EXPECT_EQ (first.getCurrentMappingIndex(), 1);
}

// Shift maps 0..1 linearly onto -0.5..0.5; the ramp is 100 samples long.
TEST_F (ParameterHandler, SmoothedReadsFollowTheRampInMappedUnits)
{
    QRVParameter parameter (shift, nullptr);
    handler().setParameterPointer (shift, &parameter, mCache);
    handler().prepareParameters (100);
    const float start = parameter.getValue();
    ASSERT_EQ (start, 0.5f);

    parameter.setValue (1.0f);
    // Value and modulation sum to 1.25, yet the reads below run towards 1.0, the top of the
    // normalised range.
    handler().setModulationValue (shift, 0.25f);

    EXPECT_FLOAT_EQ (handler()._calcParamReturnMapped (shift, &parameter, true, 0), 0.0f) << "no samples: no movement";
    // Half the ramp: 0.5 + (1.0 - 0.5) x 50 / 100 = 0.75 normalised, which maps to 0.25.
    EXPECT_FLOAT_EQ (handler()._calcParamReturnMapped (shift, &parameter, true, 50), 0.25f);
    EXPECT_FLOAT_EQ (handler().getNormalisedValue (shift), 0.75f);
    EXPECT_EQ (handler().getModulationValue (shift), 0.0f);
    EXPECT_FLOAT_EQ (handler()._calcParamReturnMapped (shift, &parameter, true, 0), 0.25f);

    // Only 50 samples of the ramp are left, so 80 run past its end and the read stops at 1.0
    // normalised, 0.5 mapped.
    EXPECT_FLOAT_EQ (handler()._calcParamReturnMapped (shift, &parameter, false, 80), 0.5f);
    EXPECT_FLOAT_EQ (handler().getNormalisedValue (shift), 0.75f) << "not stored";
    EXPECT_FLOAT_EQ (handler()._calcParamReturnMapped (shift, &parameter, false, 0), 0.5f) << "at rest: the target";

    EXPECT_EQ (handler()._calcParamReturnMapped (shift, nullptr, true, 10), 0.0f);
    EXPECT_EQ (handler()._calcParamReturnMapped (9, &parameter, true, 10), 0.0f);
}

// The ramp lasts one block of the plug-in processor, counted at the node's own rate.
TEST_F (ParameterHandler, PreparationRampsOverOneProcessorBlockAtTheNodesRate)
{
    QRVTestNode processor (nullptr, 7);
    processor.setRateAndBufferSizeDetails (44100.0, 512);
    mLocator.setProcessor (&processor);

    QRVParameter parameter (morph, nullptr);
    handler().setParameterPointer (morph, &parameter, mCache);
    mNode.prepareToPlay (88200.0, 256); // ramp: 512 / 44100 x 88200 = 1024 samples

    parameter.setValue (1.0f);
    EXPECT_FLOAT_EQ (handler()._calcParamReturnMapped (morph, &parameter, false, 512), 0.5f);
    // A read that does not store its value still moves the ramp on, so the second 512 samples
    // reach the end.
    EXPECT_FLOAT_EQ (handler()._calcParamReturnMapped (morph, &parameter, false, 512), 1.0f);
    // The processor is local to this test while the locator lives on in the fixture, so its
    // pointer is withdrawn first.
    mLocator.setProcessor (nullptr);
}

TEST_F (ParameterHandler, ConnectionChangesClearTheModulatedFlags)
{
    handler().setModulated (morph, true);
    handler().setModulated (scale, true);
    EXPECT_TRUE (handler().isModulated (morph));

    // One connection on one input clears the flags of all parameters, not just of one.
    mNode.connectionChanged (QRVInputOutput::input, QRVAddOrRemove::add, 0, { 1, 0 });
    EXPECT_FALSE (handler().isModulated (morph));
    EXPECT_FALSE (handler().isModulated (scale));
    EXPECT_FALSE (handler().isModulated (12));
}

} // namespace
} // namespace QRVNodeHandler_ParametersTest
