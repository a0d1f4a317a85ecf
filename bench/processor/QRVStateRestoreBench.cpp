#include <benchmark/benchmark.h>

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVParameters.h"
#include "engine/node/QRVTiravoNode.h"
#include "engine/node/QRVTiravo_StateTree.h"
#include "processor/TiravoAudioProcessor.h"

#include <vector>

namespace QRVStateRestoreBench
{
namespace
{

// Restoring a plug-in state on the message thread, as a host does when it opens a project:
// - "largest": the largest state the product itself writes: every path the state loads
//   (QRVTiravo_StateTree::maxPaths), each with every point a path loads, every parameter moved,
//   every parameter locked and every user property of the node locked;
// - "hostile": the same with 200 000 unknown attributes on the equaliser's tree, as a damaged
//   state may carry. The reader refuses it once the element passes the attributes it takes, so
//   the restore costs less than parsing the text.
// Counters: the chunk's size in kB; the time is one setStateInformation.

namespace
{
    constexpr int effectNodeId = 3;

    std::vector<QRVTiravo_DSPPath> largestPaths()
    {
        std::vector<QRVTiravo_DSPPath> paths;

        for (int i = 0; i < QRVTiravo_StateTree::maxPaths; ++i)
        {
            QRVTiravo_DSPPath path;
            path.filterType = 4;
            path.routing = 1 + i % 5;
            path.q = 0.5f + 0.01f * (float) i;

            for (int j = 0; j < QRVTiravo_StateTree::maxPointsPerPath; ++j)
                path.points.add ({ (float) j / 64.0f, 0.5f + 0.003f * (float) (i - j), 0.3f, 0.7f });

            paths.push_back (path);
        }

        return paths;
    }

    juce::MemoryBlock largestState (bool hostile)
    {
        TiravoAudioProcessor source;
        auto& node = dynamic_cast<QRVTiravoNode&> (*source.getAudioGraphManagerInterface()->getNodeProcessor (effectNodeId));
        node.setDSPPaths (largestPaths(), QRVTiravo::Scale36dB, 3);

        for (auto* parameter : source.getParameters())
            parameter->setValueNotifyingHost (0.37f);

        auto& session = source.getSessionInfo()->mSessionValueTree;
        for (const auto& id : QRVParameters::StringID)
            session.setProperty ("PARAM_LOCK_" + id, true, nullptr);
        for (const auto* property : { "ParallelMode", "SoloFilterDifference", "AdaptiveQMode", "InputSendMode", "LimitingOption" })
            source.getSessionInfo()->setPropertyLocked (effectNodeId, property, true);

        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        if (! hostile)
            return chunk;

        auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        auto text = document->toString (juce::XmlElement::TextFormat().singleLine());
        juce::MemoryOutputStream junk;
        for (int i = 0; i < 200000; ++i)
            junk << " junk" << i << "=\"" << i << "\"";
        text = text.replace ("<TIRAVO ", "<TIRAVO" + junk.toString() + " ");

        const auto parsed = juce::parseXML (text);
        juce::MemoryBlock hostileChunk;
        juce::AudioProcessor::copyXmlToBinary (*parsed, hostileChunk);
        return hostileChunk;
    }

    void BM_QRVStateRestore (benchmark::State& state)
    {
        const bool hostile = state.range (0) != 0;
        const auto chunk = largestState (hostile);
        TiravoAudioProcessor processor;

        for (auto _ : state)
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        state.SetLabel (hostile ? "hostile" : "largest");
        state.counters["kB"] = (double) chunk.getSize() / 1024.0;
    }
}

BENCHMARK (BM_QRVStateRestore)
    ->ArgName ("hostile")
    ->Arg (0)
    ->Arg (1)
    ->Unit (benchmark::kMillisecond);

} // namespace
} // namespace QRVStateRestoreBench
