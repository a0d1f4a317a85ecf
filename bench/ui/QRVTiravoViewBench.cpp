#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/support/QRVEffectPanelScene.h"

// The product panel's costs in a real window (run under xvfb-run): one full paint of the completed
// panel with 8 filters at editor scale 2 (the backplate from its buffered copy, the graph with its
// curves, the knobs, meters and bars), and one frame of both mini meters while levels arrive.

namespace QRVTiravoViewBench
{
namespace
{

QRVTiravoNode& effectNodeOf (TiravoAudioProcessor& processor)
{
    return *dynamic_cast<QRVTiravoNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
}

/** Eight filters across the graph, each with a morph point. */
std::vector<QRVTiravo_DSPPath> eightFilters()
{
    std::vector<QRVTiravo_DSPPath> records;
    for (int i = 0; i < 8; ++i)
    {
        QRVTiravo_DSPPath record;
        const auto x = 0.08f + 0.11f * (float) i;
        const auto y = 0.3f + 0.05f * (float) (i % 4);
        record.points.add ({ x, y, 0.0f, 0.0f });
        record.points.add ({ x + 0.05f, y + 0.1f, x + 0.025f, y + 0.05f });
        record.filterType = 4;
        records.push_back (record);
    }
    return records;
}

void BM_QRVTiravoPanelPaintAtScaleTwo (benchmark::State& state)
{
    QRVTestWindow::prepareWindowSystem();
    TiravoAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    effectNodeOf (processor).setDSPPaths (eightFilters(), QRVTiravo::Scale18dB, -1);
    QRVEffectPanelScene scene (processor);
    scene.mPanel.getGraph()->onVBlankCallback();

    juce::Image image (juce::Image::ARGB, 746 * 2, 431 * 2, true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        scene.mScene.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (100, 100));
    }
}
BENCHMARK (BM_QRVTiravoPanelPaintAtScaleTwo)->Unit (benchmark::kMillisecond);

void BM_QRVTiravoPanelMeterFrame (benchmark::State& state)
{
    QRVTestWindow::prepareWindowSystem();
    TiravoAudioProcessor processor;
    QRVEffectPanelScene scene (processor);
    auto& node = effectNodeOf (processor);

    float peak = 0.1f;
    for (auto _ : state)
    {
        // A new level each frame, as a running node gives.
        peak = peak > 0.9f ? 0.1f : peak + 0.05f;
        node.setLevel (QRVProcessorNodeBase::INPUT_AMP_LEFT, peak);
        node.setLevel (QRVProcessorNodeBase::OUTPUT_AMP_RIGHT, peak);
        scene.mPanel.mInputMeter->onVBlankCallback();
        scene.mPanel.mOutputMeter->onVBlankCallback();
    }
}
BENCHMARK (BM_QRVTiravoPanelMeterFrame);

}
}
