#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "ui/eqeditor/QRVTiravoGraphResponse.h"

#include <vector>

// One frame of the equaliser's response display while every filter moves: each frame every
// filter gets new coefficient sets (as while a macro knob turns), so every per-filter curve and
// the combined curves are evaluated and built again over the 725 columns of the graph.

namespace QRVTiravoGraphResponseBench
{
namespace
{

void responseFrameAllMoving (benchmark::State& state)
{
    const auto count = (size_t) state.range (0);
    TiravoAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& node = *dynamic_cast<QRVTiravoNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));

    std::vector<QRVTiravo_DSPPath> records;
    std::vector<QRVTiravoGraphResponse::PathInfo> infos;
    for (size_t i = 0; i < count; ++i)
    {
        QRVTiravo_DSPPath record;
        record.points.add ({ (float) i / (float) count, 0.4f, 0.0f, 0.0f });
        records.push_back (record);
        infos.push_back ({ record.filterType, record.routing });
    }
    node.setDSPPaths (records, QRVTiravo::Scale18dB, -1);
    const auto rate = (double) node.getFilterBank().getSampleRate();

    QRVTiravoGraphResponse response (&node);
    response.refresh (infos, 724, 238, 18.0f);

    int frame = 0;
    for (auto _ : state)
    {
        {
            const juce::ScopedLock lock (node.getCallbackLock());
            const auto& set = *node.getFilterBank().getPathSet();
            for (size_t i = 0; i < count; ++i)
            {
                QRVIIRCoefficients left, right;
                const auto frequency = 40.0 * std::pow (2.0, (double) ((i * 7 + (size_t) frame) % 80) / 8.0);
                left.setCoefficients (QRVFilterMode::peak, rate, frequency, 1.0, 2.0);
                right.setCoefficients (QRVFilterMode::peak, rate, frequency * 1.1, 1.0, 2.0);
                set.getFilter (i).installCoefficients (left, right);
                set.getFilter (i).markTicked();
            }
        }
        ++frame;
        benchmark::DoNotOptimize (response.refresh (infos, 724, 238, 18.0f));
    }
}

BENCHMARK (responseFrameAllMoving)->Arg (8)->Arg (32)->Unit (benchmark::kMicrosecond);

}
}
