/*
 * Times audio blocks while profiling is active, feeding a load measurer and a performance counter
 * between beginBlock and endBlock. reset replaces the measurer's rate and block size and must not
 * overlap a block, since it touches the same open timing.
 */
#include "processor/QRVProcessorProfiling.h"

#include <limits>

// The counter would print from the audio thread every few thousand runs; it prints once, when the
// profiling object goes.
QRVProcessorProfiling::QRVProcessorProfiling()
    : mCounter ("Main Processor", std::numeric_limits<int>::max(), juce::File())
{
}

QRVProcessorProfiling::~QRVProcessorProfiling()
{
    mOpenTiming.reset();

    if (mCountedRuns > 0)
        mCounter.printStatistics();
}

void QRVProcessorProfiling::reset (double sampleRate, int maximumBlockSize)
{
    // Ending a timing registers it with the measurer, so this precedes the measurer's reset;
    // otherwise an old block would count towards the new load.
    mOpenTiming.reset();
    mPreparedBlockSize = maximumBlockSize;
    mLoadMeasurer.reset (sampleRate, maximumBlockSize);
}

void QRVProcessorProfiling::beginBlock() noexcept
{
    if (! isActive())
        return;

    mCounter.start();
    mOpenTiming.reset();
    mOpenTiming.emplace (mLoadMeasurer, mPreparedBlockSize);
}

void QRVProcessorProfiling::endBlock() noexcept
{
    if (! isActive())
        return;

    mCounter.stop();
    ++mCountedRuns;
    mOpenTiming.reset();
}

float QRVProcessorProfiling::getCurrentLoad() const noexcept
{
    if (! isActive())
        return 0.0f;

    return (float) juce::jlimit (0.0, 1.0, mLoadMeasurer.getLoadAsProportion());
}
