#include "host/QRVHostedEditorPicture.h"
#include "host/QRVHostedEditorScale.h"
#include "host/QRVHostedEditorWindow.h"
#include "host/QRVHostedPlugin.h"
#include "host/QRVHostedToneThread.h"
#include "host/QRVXServerInput.h"

#include "support/QRVOnePeakState.h"
#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

// The wheel's four directions, as the X server sends them (buttons 4 to 7), at the built
// plug-in's editor in JUCE's VST3 and LV2 hosting: a knob turns with each, up and right raising
// it by the step JUCE gives a wheel step, and a filter's point takes the vertical steps alone
// as changes of its Q, while a step sideways leaves the filter as it was.

namespace QRVHostedEditorWheelHostTest
{
namespace
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** The Shift knob of the main view (the editor's 746 x 431 at scale 1). */
const juce::Point<int> shiftKnob { 229 + 50, 301 + 38 };

/** The graph in the main view: its log frequency axis and the 18 dB scale place a filter. */
const juce::Rectangle<int> graphArea { 11, 36, 724, 238 };
constexpr double peakFrequency = 1000.0, peakGainDb = 9.0;

juce::Point<int> peakPoint()
{
    const auto x = std::log (1.0 + (peakFrequency - 10.0) * 999.0 / (22000.0 - 10.0)) / std::log (1000.0);
    const auto y = 0.5 - peakGainDb / 36.0;
    return graphArea.getPosition() + juce::Point<double> (x * graphArea.getWidth(), y * graphArea.getHeight()).roundToInt();
}

/** A knob moves by 0.15 of its travel for each unit of the wheel, and X's wheel step is 50/256 of one. */
constexpr float knobStep = 0.15f * 50.0f / 256.0f;

juce::MemoryBlock chunkWithOnePeak (juce::AudioPluginInstance& plugin, bool isVst3)
{
    auto document = qrvPluginDocumentInHostState (plugin, isVst3);
    if (document == nullptr || ! qrvPutOnePeakInState (*document, peakFrequency, peakGainDb))
        return {};

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (*document, chunk);
    return chunk;
}

/** The first filter's Q in the state the host would save; -1 without one. */
double savedQ (juce::AudioPluginInstance& plugin, bool isVst3)
{
    const auto document = qrvPluginDocumentInHostState (plugin, isVst3);
    auto* state = document != nullptr ? document->getChildByName ("App_State") : nullptr;
    auto* nodes = state != nullptr ? state->getChildByName ("Node_Properties") : nullptr;
    auto* node = nodes != nullptr ? nodes->getChildByName ("QRVTiravoNode_Main") : nullptr;
    auto* tiravo = node != nullptr ? node->getChildByName ("TIRAVO") : nullptr;
    auto* filter = tiravo != nullptr ? tiravo->getChildByName ("POINT_GROUP_0") : nullptr;
    return filter != nullptr ? filter->getDoubleAttribute ("FILTER_WITH_GAIN_Q", -1.0) : -1.0;
}

class HostedEditorWheel : public ::testing::TestWithParam<const char*>
{
protected:
    bool isVst3() const { return juce::String (GetParam()) == "VST3"; }
};

TEST_P (HostedEditorWheel, EveryDirectionTurnsAKnobAndOnlyVerticalStepsChangeAFiltersQ)
{
    juce::String whyNot;
    auto* x = QRVXServerInput::get (whyNot);
    if (x == nullptr)
        GTEST_SKIP() << "needs a real X display with XTest: " << whyNot;

    const QRVTemporaryDataHome dataHome;
    ASSERT_TRUE (qrvStoreEditorScale (1.0));
    auto plugin = qrvCreateHostedPlugin (isVst3() ? qrvVst3Format() : qrvLv2Format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    // One filter, so that the Shift knob takes the pointer and a point stands on the graph.
    qrvRestorePluginChunk (*plugin, chunkWithOnePeak (*plugin, isVst3()), isVst3());
    auto* shift = qrvFindHostedParameter (*plugin, "Shift");
    ASSERT_NE (shift, nullptr);
    // An LV2 host hears values from the blocks.
    QRVHostedToneThread tone (*plugin, sampleRate, blockSize, 1000.0);

    QRVHostedEditorWindow window (*plugin, *x);
    ASSERT_TRUE (window.isPainted()) << "the plug-in's window does not show its editor";

    using Wheel = QRVXServerInput::Wheel;
    struct Step
    {
        Wheel direction;
        const char* name;
        float knobChange;
    };
    // From the middle of the knob's travel, so that no step meets an end.
    shift->setValueNotifyingHost (0.5f);
    qrvRunMessageLoopFor (200);
    for (const auto& step : { Step { Wheel::up, "up", knobStep }, Step { Wheel::down, "down", -knobStep },
                              Step { Wheel::right, "right", knobStep }, Step { Wheel::left, "left", -knobStep } })
    {
        SCOPED_TRACE (step.name);
        const float before = shift->getValue();
        x->wheel (window.onScreen (shiftKnob), step.direction);
        EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return std::abs (shift->getValue() - (before + step.knobChange)) < 1.0e-4f; }, 3000))
            << "Shift went from " << before << " to " << shift->getValue() << ", not by " << step.knobChange;
    }

    // A filter's point: sideways steps leave its Q as it is; a step down changes it.
    const auto qAtStart = savedQ (*plugin, isVst3());
    ASSERT_GT (qAtStart, 0.0);
    for (const auto direction : { Wheel::left, Wheel::right })
        x->wheel (window.onScreen (peakPoint()), direction);
    qrvRunMessageLoopFor (300);
    EXPECT_EQ (savedQ (*plugin, isVst3()), qAtStart) << "a sideways step changed the filter";

    x->wheel (window.onScreen (peakPoint()), Wheel::down);
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return std::abs (savedQ (*plugin, isVst3()) - qAtStart) > qAtStart * 0.1; }, 3000))
        << "a step down left the Q at " << savedQ (*plugin, isVst3()) << " from " << qAtStart;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedEditorWheel, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVHostedEditorWheelHostTest
