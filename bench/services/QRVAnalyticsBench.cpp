#include <benchmark/benchmark.h>

#include "services/analytics/QRVAnalyticsManager.h"
#include "services/analytics/QRVNewSessionFunnel.h"

namespace QRVAnalyticsBench
{
namespace
{

// The audio thread's one call into the analytics, with and without a running session, and the
// payload of a session event as the message thread builds it.

// A manager without an instance: no session data (so no session starts by itself), no requests.
void BM_AudioReportWithoutASession (benchmark::State& state)
{
    QRVAnalyticsManager analytics (nullptr);
    for (auto _ : state)
        analytics.pushActiveAudioGenerated (0.01f);
}
BENCHMARK (BM_AudioReportWithoutASession);

void BM_AudioReportInARunningSession (benchmark::State& state)
{
    QRVAnalyticsManager analytics (nullptr);
    analytics.startSessionFunnel();
    for (auto _ : state)
        analytics.pushActiveAudioGenerated (0.01f);
}
BENCHMARK (BM_AudioReportInARunningSession);

void BM_SessionPayload (benchmark::State& state)
{
    QRVNewSessionFunnel::Totals totals;
    totals.presetsLoaded = 3;
    totals.parameterEdits = 4;
    totals.editorOpen = 120.0f;
    totals.elapsed = 150.0f;
    totals.funnelId = "0123456789abcdef0123456789abcdef";
    for (auto _ : state)
        benchmark::DoNotOptimize (QRVNewSessionFunnel::makePayload (totals).get().dump());
}
BENCHMARK (BM_SessionPayload);

} // namespace
} // namespace QRVAnalyticsBench
