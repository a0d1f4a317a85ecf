#pragma once

#include <juce_core/juce_core.h>

class QRVRequestBase;

/** Measures one execution of a request and logs it once, at DEBUG: preamble + "processed in "
    + milliseconds with one decimal + "ms". Lives on the request's thread for the run. */
class QRVRequestTimer
{
public:
    explicit QRVRequestTimer (QRVRequestBase& request);
    /** Finishes, unless finish() has been called. */
    ~QRVRequestTimer();

    /** Writes the line the first time; later calls do nothing. */
    void finish();

private:
    QRVRequestBase& mRequest;
    const juce::int64 mStartTicks;
    bool mFinished = false;

    JUCE_DECLARE_NON_COPYABLE (QRVRequestTimer)
};
