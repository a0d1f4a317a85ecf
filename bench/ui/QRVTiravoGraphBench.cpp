#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/support/QRVTestWindow.h"

#include <memory>

// The equaliser graph's costs: one step of a segment drag whose control point the mouse holds far
// outside the graph (the curve is walked back into the frame a pixel at a time, the edit recorded
// and handed to the node), in a real window (run under xvfb-run); and opening the graph's model on
// a node of 256 filters (build, size, read and clean the records, place every filter point).

namespace QRVTiravoGraphBench
{
namespace
{

constexpr int graphWidth = 724;
constexpr int graphHeight = 238;

QRVTiravoNode& effectNodeOf (TiravoAudioProcessor& processor)
{
    return *dynamic_cast<QRVTiravoNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
}

/** A filter of three points across the graph, straight segments, at a height of its own. */
QRVTiravo_DSPPath threePointRecord (int index)
{
    QRVTiravo_DSPPath record;
    const auto y = 0.1f + 0.8f * (float) (index % 64) / 64.0f;
    record.points.add ({ 0.1f, y, 0.0f, 0.0f });
    record.points.add ({ 0.4f, y, 0.25f, y });
    record.points.add ({ 0.9f, y, 0.65f, y });
    record.filterType = index % 7;
    return record;
}

void sendMouse (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers, juce::int64& time)
{
    time += 10;
    component.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(), modifiers,
                                           juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

void BM_QRVTiravoSegmentDragFarOutside (benchmark::State& state)
{
    QRVTestWindow::prepareWindowSystem();
    TiravoAudioProcessor processor;
    effectNodeOf (processor).setDSPPaths ({ threePointRecord (0) }, QRVTiravo::Scale18dB, -1);

    QRVTiravoComponent graph (&processor, QRVNodeDefines::EFFECT_NODE_ID);
    graph.setBounds (0, 0, graphWidth, graphHeight);
    QRVTestWindow window (graph);

    // Press on the first segment, between its two points.
    const auto start = graph.getPath (0)->getPoint (1)->getPosition().translated (-100, 0);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    auto time = juce::Time::currentTimeMillis();
    sendMouse (graph, start, {}, time);
    sendMouse (graph, start, left, time);

    int step = 0;
    for (auto _ : state)
    {
        // Far above and to the left of the graph, a pixel further each step.
        sendMouse (graph, { -20000 - (step & 1), -20000 }, left, time);
        if ((++step & 255) == 0)
        {
            state.PauseTiming();
            graph.getUndoManager().clearUndoHistory();
            state.ResumeTiming();
        }
    }

    sendMouse (graph, start, {}, time);
}
BENCHMARK (BM_QRVTiravoSegmentDragFarOutside)->Unit (benchmark::kMillisecond);

void BM_QRVTiravoOpenModelWith256Filters (benchmark::State& state)
{
    TiravoAudioProcessor processor;
    std::vector<QRVTiravo_DSPPath> records;
    for (int i = 0; i < 256; ++i)
        records.push_back (threePointRecord (i));
    effectNodeOf (processor).setDSPPaths (records, QRVTiravo::Scale18dB, -1);

    for (auto _ : state)
    {
        QRVTiravoComponent graph (&processor, QRVNodeDefines::EFFECT_NODE_ID);
        graph.setBounds (0, 0, graphWidth, graphHeight);
        benchmark::DoNotOptimize (graph.getNumPaths());
    }
}
BENCHMARK (BM_QRVTiravoOpenModelWith256Filters)->Unit (benchmark::kMillisecond);

}
}
