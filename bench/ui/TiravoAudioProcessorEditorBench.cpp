#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "ui/shell/TiravoAudioProcessorEditor.h"
#include "ui/support/QRVTestWindow.h"

#include <memory>

// One full paint of the product's editor at scale 2.0 (1492 x 862 pixels) with eight filters on
// the graph, the editor in a real window (run under xvfb-run) and the instance prepared: every
// view of the tree paints into one image, as a window's repaint of the whole editor does.

namespace TiravoAudioProcessorEditorBench
{
namespace
{

QRVTiravoNode& effectNodeOf (TiravoAudioProcessor& processor)
{
    return *dynamic_cast<QRVTiravoNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
}

/** A filter of three points, spread across the graph by its index, bent segments. */
QRVTiravo_DSPPath spreadRecord (int index)
{
    QRVTiravo_DSPPath record;
    const auto x = 0.05f + 0.11f * (float) index;
    const auto y = 0.2f + 0.075f * (float) index;
    record.points.add ({ x, y, 0.0f, 0.0f });
    record.points.add ({ x + 0.05f, 1.0f - y, x + 0.02f, 0.5f });
    record.points.add ({ x + 0.1f, y, x + 0.08f, 0.5f });
    record.filterType = index % 7;
    return record;
}

void BM_TiravoEditorFullPaintAtScale2With8Filters (benchmark::State& state)
{
    QRVTestWindow::prepareWindowSystem();
    TiravoAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    std::vector<QRVTiravo_DSPPath> records;
    for (int index = 0; index < 8; ++index)
        records.push_back (spreadRecord (index));
    effectNodeOf (processor).setDSPPaths (records, QRVTiravo::Scale18dB, -1);

    processor.getGlobalInfo()->setSetting (QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR, 2.0);
    TiravoAudioProcessorEditor editor (processor);
    // A screen smaller than the editor snaps it down at opening; the paint is measured at 2.0.
    editor.setSize (1492, 862);
    QRVTestWindow window (editor);

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (700, 400));
    }

    state.counters["width"] = editor.getWidth();
    state.counters["height"] = editor.getHeight();
}

BENCHMARK (BM_TiravoEditorFullPaintAtScale2With8Filters)->Unit (benchmark::kMillisecond);

} // namespace
} // namespace TiravoAudioProcessorEditorBench
