#include <benchmark/benchmark.h>

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/settings/QRVFolderManager.h"
#include "processor/TiravoAudioProcessor.h"
#include "services/issues/QRVIssueDownloadNewVersion.h"
#include "services/issues/QRVIssueNotification.h"
#include "ui/shell/QRVActionableIssueView.h"
#include "ui/support/QRVTestWindow.h"

#include "BinaryData.h"

#include <memory>

// The issue popup's costs: one update of its cards against a queue of 1, 8 and 32 notices (every
// change message of the queue runs one), and one full paint of the popup (dim layer, the card's
// shadow, backplate, icon, texts and buttons) showing a plain card and an update offer with its
// change log, in a real window (run under xvfb-run).

namespace QRVActionableIssueViewBench
{
namespace
{

std::shared_ptr<QRVIssues::IssueBase> notice (QRVProcessorInterface* processor, int index)
{
    return std::make_shared<QRVIssues::Notification> (
        processor, QRVIssues::IssueBase::IconData { BinaryData::actionable_issue_panel_urgent_icon_svg, BinaryData::actionable_issue_panel_urgent_icon_svgSize },
        "Preset Not Found " + juce::String (index), "The preset file could not be found where it was saved.", "");
}

void BM_QRVIssuePopupUpdate (benchmark::State& state)
{
    QRVTestWindow::prepareWindowSystem();
    TiravoAudioProcessor processor;
    auto& issues = *processor.getActionableIssueManager();
    for (int i = 0; i < (int) state.range (0); ++i)
        issues.addActionableIssue (notice (&processor, i), false, false);

    QRVActionableIssueView popup (&processor);
    popup.setBounds (0, 0, 746, 431);

    for (auto _ : state)
    {
        popup.update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_QRVIssuePopupUpdate)->Arg (1)->Arg (8)->Arg (32)->Unit (benchmark::kMicrosecond);

void BM_QRVIssuePopupPaint (benchmark::State& state)
{
    QRVTestWindow::prepareWindowSystem();
    TiravoAudioProcessor processor;
    const bool offer = state.range (0) != 0;

    const auto changelog = QRVFolderManager::getUpdateChangelog ("1.5.0");
    changelog.getParentDirectory().createDirectory();
    changelog.replaceWithText ("1.5.0\nFaster loading.\nA new preset browser.\n\n1.4.1\nFixed a crash when the window closed.");

    if (offer)
        processor.getActionableIssueManager()->addActionableIssue (std::make_shared<QRVIssues::DownloadNewVersion> (&processor, "1.5.0", false), true, true);
    else
        processor.getActionableIssueManager()->addActionableIssue (notice (&processor, 0), true, true);

    QRVActionableIssueView popup (&processor);
    popup.setBounds (0, 0, 746, 431);
    popup.setVisible (true);
    QRVTestWindow window (popup);
    juce::Image target (juce::Image::ARGB, 746, 431, true);

    for (auto _ : state)
    {
        juce::Graphics g (target);
        popup.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }

    state.SetLabel (offer ? "update offer with change log" : "plain card");
    changelog.getParentDirectory().deleteRecursively();
}
BENCHMARK (BM_QRVIssuePopupPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMicrosecond);

}
}
