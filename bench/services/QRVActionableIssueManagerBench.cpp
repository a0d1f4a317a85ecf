#include <benchmark/benchmark.h>

#include "services/issues/QRVActionableIssueManager.h"
#include "services/issues/QRVIssueNotification.h"

#include <vector>

namespace QRVActionableIssueManagerBench
{
namespace
{

// The issue queue's own cost (no bus): a batch of issues added, paged through once and popped
// again, with the duplicate check and the active-issue search that every change makes. Reported
// per issue through the item counter.

namespace
{
    std::vector<std::shared_ptr<QRVIssues::IssueBase>> makeIssues (int count)
    {
        std::vector<std::shared_ptr<QRVIssues::IssueBase>> issues;
        for (int i = 0; i < count; ++i)
            issues.push_back (std::make_shared<QRVIssues::Notification> (nullptr, QRVIssues::IssueBase::IconData {},
                                                                         "Issue " + juce::String (i), "Something to know", ""));
        return issues;
    }
}

void BM_IssueQueueAddPagePop (benchmark::State& state)
{
    const auto count = (int) state.range (0);
    const auto issues = makeIssues (count);
    QRVActionableIssueManager queue (nullptr);

    for (auto _ : state)
    {
        for (const auto& issue : issues)
            queue.addActionableIssue (issue, false, false);
        for (int i = 0; i < count; ++i)
            queue.incrementActiveIssue (false);
        for (const auto& issue : issues)
            queue.popActionableIssue (issue);
        benchmark::DoNotOptimize (queue.getNumIssues());
    }
    state.SetItemsProcessed (state.iterations() * count);
}
BENCHMARK (BM_IssueQueueAddPagePop)->Arg (4)->Arg (16)->Arg (64);

} // namespace
} // namespace QRVActionableIssueManagerBench
