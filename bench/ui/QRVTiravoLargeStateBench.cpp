#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/messaging/QRVMessage.h"
#include "core/presets/QRVPresetActions.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravo_UIControlBar.h"
#include "ui/support/QRVEffectPanelScene.h"

#include <vector>

// The open panel with the largest state the editor holds (64 filters of 64 points, curved
// segments), in a real window (run under xvfb-run): a load of the state (the node's records
// replaced, then what the panel does when the load has finished); one step of a drag of the
// selected filter's point, from the press handed to the model to the filters placed anew, alone
// and with the mouse and the frame that shows it; the gestures over the whole graph (undo and
// redo, a new Y scale); and one undo and redo of an edit of one filter.

namespace QRVTiravoLargeStateBench
{
namespace
{

QRVTiravoNode& effectNodeOf (TiravoAudioProcessor& processor)
{
    return *dynamic_cast<QRVTiravoNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
}

/** maxPaths filters of maxPoints points, zigzagging across the graph with bent segments; the
    offset moves every point so that two loads differ. */
std::vector<QRVTiravo_DSPPath> largestState (float offset)
{
    std::vector<QRVTiravo_DSPPath> records;
    for (int p = 0; p < QRVTiravo_DSPPath::maxPaths; ++p)
    {
        QRVTiravo_DSPPath record;
        const auto base = 0.2f + 0.6f * (float) p / (float) QRVTiravo_DSPPath::maxPaths + offset;
        for (int i = 0; i < QRVTiravo_DSPPath::maxPoints; ++i)
        {
            const auto x = 0.05f + 0.9f * (float) i / (float) (QRVTiravo_DSPPath::maxPoints - 1);
            const auto y = base + ((i % 2) == 0 ? -0.05f : 0.05f);
            record.points.add ({ x, y, x - 0.005f, base });
        }
        record.filterType = p % 7;
        records.push_back (record);
    }
    return records;
}

void loadIntoPanel (TiravoAudioProcessor& processor, QRVEffectPanelScene& scene, const std::vector<QRVTiravo_DSPPath>& records)
{
    effectNodeOf (processor).setDSPPaths (records, QRVTiravo::Scale18dB, -1);
    const QRVMessage finished { QRVPresetActions::presetLoadFinishedMessage, {}, {}, {}, {} };
    scene.mPanel.messageReceived (&finished);
}

/** A prepared processor and its open panel in a real window, loaded with the largest state
    unless asked not to. */
struct LargestStatePanel
{
    explicit LargestStatePanel (bool loaded = true)
    {
        if (loaded)
            loadIntoPanel (processor, scene, largestState (0.0f));
    }

    QRVTiravoComponent& graph() { return *scene.mPanel.getGraph(); }

    const bool windowSystemReady = (QRVTestWindow::prepareWindowSystem(), true);
    TiravoAudioProcessor processor;
    const bool prepared = (processor.prepareToPlay (48000.0, 64), true);
    QRVEffectPanelScene scene { processor };
};

void BM_QRVTiravoLoadLargestStateIntoOpenPanel (benchmark::State& state)
{
    LargestStatePanel panel (false);
    const std::vector<QRVTiravo_DSPPath> states[2] { largestState (0.0f), largestState (0.01f) };

    int which = 0;
    for (auto _ : state)
        loadIntoPanel (panel.processor, panel.scene, states[(which++) & 1]);
}
BENCHMARK (BM_QRVTiravoLoadLargestStateIntoOpenPanel)->Unit (benchmark::kMillisecond);

void BM_QRVTiravoDragStepWithLargestState (benchmark::State& state)
{
    LargestStatePanel panel;
    auto& graph = panel.graph();
    auto& model = graph.getEditModel();
    model.pressPoint ({ 0, 10 });
    const auto start = model.getPointPosition (0, 10).roundToInt();

    int step = 0;
    for (auto _ : state)
    {
        model.dragPointTo (start.translated (0, (step++ & 1) != 0 ? 5 : -5));
        if ((step & 255) == 0)
        {
            state.PauseTiming();
            model.releasePoint();
            graph.getUndoManager().clearUndoHistory();
            model.pressPoint ({ 0, 10 });
            state.ResumeTiming();
        }
    }
    model.releasePoint();
}
BENCHMARK (BM_QRVTiravoDragStepWithLargestState)->Unit (benchmark::kMillisecond);

/** A gesture over the whole graph: state.range (0) 0 steps the history back and forth over one
    drag step (each step hands every filter over and builds the dragged one anew), 1 switches the
    Y scale between 18 and 36 dB (every point moves). */
void BM_QRVTiravoWholeGraphGestureWithLargestState (benchmark::State& state)
{
    LargestStatePanel panel;
    auto& graph = panel.graph();
    auto& model = graph.getEditModel();
    model.pressPoint ({ 0, 10 });
    model.dragPointTo (model.getPointPosition (0, 10).roundToInt().translated (0, 5));
    model.releasePoint();

    int step = 0;
    for (auto _ : state)
    {
        const bool forth = (step++ & 1) != 0;
        if (state.range (0) == 0)
            benchmark::DoNotOptimize (forth ? graph.redo() : graph.undo());
        else
            graph.setCurrentYScale (forth ? QRVTiravo::Scale18dB : QRVTiravo::Scale36dB, true);
    }
}
BENCHMARK (BM_QRVTiravoWholeGraphGestureWithLargestState)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

/** One undo and one redo after an edit of one filter, the 41st, selected (state.range (0) 0: one of
    its points dragged; 1: the filter deleted, so that the undo brings it back between the others). */
void BM_QRVTiravoUndoRedoWithLargestState (benchmark::State& state)
{
    LargestStatePanel panel;
    auto& graph = panel.graph();
    auto& model = graph.getEditModel();
    graph.select ({ 40, QRVTiravoEditModel::filterPoint });
    if (state.range (0) == 0)
    {
        model.pressPoint ({ 40, 10 });
        model.dragPointTo (model.getPointPosition (40, 10).roundToInt().translated (0, 5));
        model.releasePoint();
    }
    else
    {
        graph.deletePath (graph.getPath (40));
    }

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (graph.undo());
        benchmark::DoNotOptimize (graph.redo());
    }
}
BENCHMARK (BM_QRVTiravoUndoRedoWithLargestState)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

void sendMouse (juce::Component& component, juce::Point<int> position, juce::ModifierKeys modifiers, juce::int64& time)
{
    time += 10;
    component.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                           component.getScreenPosition().toFloat() - component.getPeer()->getBounds().getPosition().toFloat()
                                               + position.toFloat(),
                                           modifiers, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

/** One step of a mouse drag of the selected filter's point (state.range (0) 1: its filter point,
    which takes its whole chain along; 0: its eleventh morph point) and the frame that shows it. */
void BM_QRVTiravoMouseDragFrameWithLargestState (benchmark::State& state)
{
    LargestStatePanel panel;
    auto& graph = panel.graph();
    const auto start = graph.getEditModel().getPointPosition (0, state.range (0) != 0 ? QRVTiravoEditModel::filterPoint : 10).roundToInt();
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    auto time = juce::Time::currentTimeMillis();
    sendMouse (graph, start, {}, time);
    sendMouse (graph, start, left, time);

    juce::Image image (juce::Image::ARGB, 746, 431, true);
    int step = 0;
    for (auto _ : state)
    {
        // One step of the drag and the frame that shows it.
        sendMouse (graph, start.translated (0, (step++ & 1) != 0 ? 5 : -5), left, time);
        graph.onVBlankCallback();
        juce::Graphics g (image);
        panel.scene.mScene.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }
    sendMouse (graph, start, {}, time);
}
BENCHMARK (BM_QRVTiravoMouseDragFrameWithLargestState)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace QRVTiravoLargeStateBench
