/*
 * Reads the tick counter at construction and turns the ticks since then into a single log line, on
 * finish() or at destruction; the request must outlive the timer, which holds it by reference.
 */
#include "services/requests/QRVRequestTimer.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "services/requests/QRVRequestBase.h"

QRVRequestTimer::QRVRequestTimer (QRVRequestBase& request)
    : mRequest (request),
      mStartTicks (juce::Time::getHighResolutionTicks())
{
}

QRVRequestTimer::~QRVRequestTimer()
{
    finish();
}

void QRVRequestTimer::finish()
{
    if (mFinished)
        return;
    mFinished = true;

    const auto elapsedTicks = juce::Time::getHighResolutionTicks() - mStartTicks;
    // Ticks divided by ticks per second give seconds: 2,500 ticks at 1,000,000 per second are
    // logged as 2.5ms.
    const auto elapsedMs = (double) elapsedTicks / (double) juce::Time::getHighResolutionTicksPerSecond() * 1000.0;
    mRequest._log ([this, elapsedMs] (QRVProcessorInterface& instance)
    {
        instance.getLogStream() << QRVLog::debug << mRequest._getLogLinePreamble() << "processed in " << juce::String (elapsedMs, 1) << "ms";
    });
}
