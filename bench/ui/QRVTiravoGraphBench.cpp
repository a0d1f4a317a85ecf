#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/support/QRVTestWindow.h"

#include <memory>
#include <random>

// The equaliser graph's costs: one step of a segment drag whose control point the mouse holds far
// outside the graph (the curve is walked back into the frame a pixel at a time, the edit recorded
// and handed to the node), in a real window (run under xvfb-run); opening the graph's model on a
// node of 256 filters (build, size, read and clean the records, place every filter point); and one
// full paint of the graph with 8 filters at the editor's largest scale (2.0: an image of twice the
// graph's size), with the cached grid and with the grid drawn anew (after a change of Y scale).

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

/** A graph of 8 filters of every kind (one routed left, three with morph paths) on a node that has
    run long enough for its filters to settle, with spectra of white noise: everything the paint
    draws is there to draw. */
struct PaintedGraph
{
    PaintedGraph()
    {
        QRVTestWindow::prepareWindowSystem();
        processor.prepareToPlay (48000.0, 64);

        std::vector<QRVTiravo_DSPPath> records;
        for (int i = 0; i < 8; ++i)
        {
            QRVTiravo_DSPPath record;
            const auto x = 0.08f + 0.11f * (float) i;
            const auto y = i % 2 == 0 ? 0.35f : 0.65f;
            record.points.add ({ x, y, 0.0f, 0.0f });
            if (i % 3 == 1)
            {
                record.points.add ({ x + 0.05f, 0.5f, x + 0.025f, (y + 0.5f) * 0.5f });
                record.points.add ({ x + 0.1f, y, x + 0.075f, (y + 0.5f) * 0.5f });
            }
            record.filterType = i % 7;
            record.routing = i == 5 ? 1 : 3;
            records.push_back (record);
        }
        effectNodeOf (processor).setDSPPaths (records, QRVTiravo::Scale18dB, -1);

        graph.setBounds (0, 0, graphWidth, graphHeight);
        window = std::make_unique<QRVTestWindow> (graph);
        graph.onVBlankCallback();   // a shown graph asks for the spectra
        runNoiseBlocks (600);
        graph.onVBlankCallback();
        graph.setCurrentSelection (graph.getPath (1), graph.getPath (1)->getFilterPoint());
    }

    void runNoiseBlocks (int count)
    {
        std::minstd_rand random (7);
        std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        for (int block = 0; block < count; ++block)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 64; ++i)
                    buffer.setSample (channel, i, noise (random));
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.processBlock (buffer, midi);
        }
        // The analysers' threads publish their outlines on their own time.
        auto& input = effectNodeOf (processor).getAnalyzers().getInputAnalyzer();
        for (int wait = 0; wait < 200; ++wait)
        {
            {
                const juce::ScopedLock lock (input.getPathLock());
                if (! input.getSpectrumPath().isEmpty())
                    return;
            }
            juce::Thread::sleep (5);
        }
    }

    /** The graph and its points painted into an image of twice its size, as at editor scale 2.0. */
    void paintAtScale2()
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        graph.paintEntireComponent (g, false);
    }

    TiravoAudioProcessor processor;
    QRVTiravoComponent graph { &processor, QRVNodeDefines::EFFECT_NODE_ID };
    std::unique_ptr<QRVTestWindow> window;
    juce::Image image { juce::Image::ARGB, 2 * graphWidth, 2 * graphHeight, true };
};

void BM_QRVTiravoPaintAtScale2With8Filters (benchmark::State& state)
{
    PaintedGraph painted;
    painted.paintAtScale2();   // the grid image is drawn once, here

    for (auto _ : state)
        painted.paintAtScale2();
}
BENCHMARK (BM_QRVTiravoPaintAtScale2With8Filters)->Unit (benchmark::kMillisecond);

void BM_QRVTiravoPaintAtScale2With8FiltersAndANewGrid (benchmark::State& state)
{
    PaintedGraph painted;

    for (auto _ : state)
    {
        painted.graph.mGridNeedsRedraw = true;
        painted.paintAtScale2();
    }
}
BENCHMARK (BM_QRVTiravoPaintAtScale2With8FiltersAndANewGrid)->Unit (benchmark::kMillisecond);

}
}
