#include <benchmark/benchmark.h>

#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "processor/TiravoAudioProcessor.h"
#include "ui/shell/QRVEffectPanelBase.h"
#include "ui/shell/QRVEffectPanelPresetBar.h"

#include <memory>

// The preset bar's costs: building the browse menu, which reads the group's folders from the disk
// on every click of the name (folders of 25 sub-presets each, plus the "User" folder), and one
// paint of the whole bar with its buttons at the editor's largest scale.

namespace QRVEffectPanelPresetBarBench
{
namespace
{

/** A frame of node 3 whose sub-presets lie in a group of their own, apart from the product's. */
class BenchPanel : public QRVEffectPanelBase
{
public:
    explicit BenchPanel (QRVProcessorInterface* processorInterface, juce::String group)
        : QRVEffectPanelBase (processorInterface, nullptr, 0), mGroup (std::move (group))
    {
        mNodeID = 3;
    }

    void resetNode() override {}
    void connectToNode() override {}
    juce::String getSubPresetGroupName() override { return mGroup; }

private:
    const juce::String mGroup;
};

void BM_QRVPresetBarBuildBrowseMenu (benchmark::State& state)
{
    const auto numFolders = (int) state.range (0);
    const juce::String group ("PresetBarBench" + juce::String (numFolders));

    TiravoAudioProcessor processor;
    auto& actions = *processor.getPresetManagerInterface()->getSubPresetActions();
    const auto document = actions.getStandardSubPreset (3, "Bench");
    const auto groupFolder = QRVFolderManager::getSubPresetsFolder (group);
    for (int folder = 0; folder < numFolders; ++folder)
    {
        const auto folderName = folder == 0 ? juce::String ("User") : "Folder " + juce::String (folder);
        groupFolder.getChildFile (folderName).createDirectory();
        for (int file = 0; file < 25; ++file)
            actions.writeSubPresetFile (document, groupFolder.getChildFile (folderName + "/Preset " + juce::String (file) + ".xml"));
    }

    BenchPanel panel (&processor, group);
    QRVEffectPanelPresetBar bar (&processor, &panel, 0);
    bar.setBounds (0, 1, 746, 26);

    for (auto _ : state)
    {
        auto browseMenu = bar.createBrowseMenu();
        benchmark::DoNotOptimize (browseMenu.files.size());
    }
    state.counters["files"] = (double) numFolders * 25.0;
}
BENCHMARK (BM_QRVPresetBarBuildBrowseMenu)->Arg (2)->Arg (16)->Unit (benchmark::kMicrosecond);

void BM_QRVPresetBarPaintAtScale2 (benchmark::State& state)
{
    TiravoAudioProcessor processor;
    processor.getPresetManagerInterface()->getSubPresetActions()->setSubPresetName (3, "bright morph");
    BenchPanel panel (&processor, "PresetBarBenchPaint");
    QRVEffectPanelPresetBar bar (&processor, &panel, 0);
    bar.setBounds (0, 1, 746, 26);

    juce::Image image (juce::Image::ARGB, 746 * 2, 26 * 2, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (2.0f));

    for (auto _ : state)
    {
        // The buttons draw themselves afresh, not from their cached pictures.
        for (auto* child : bar.getChildren())
            child->repaint();
        bar.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_QRVPresetBarPaintAtScale2)->Unit (benchmark::kMicrosecond);

}
}
