#pragma once

#include <memory>

class QRVMessageThreadHold;

/** The first base of the processor, so that it goes last: once the instance begins to go off the
    message thread, it holds the message thread (QRVMessageThreadHold, without limit) until every
    other part of the instance is gone, juce::AudioProcessor with its parameters included. While
    held, none of the instance's timers, async updates, listeners or posted calls runs; they are
    stopped, detached and freed under the hold, and a posted call that runs after it finds its
    weak reference cleared. Where the destroying thread is the message thread, or holds the
    MessageManagerLock, it owns the message thread already and the teardown runs inline. */
class QRVProcessorTeardownHold
{
public:
    /** Takes the hold (once; again harmless). The destructors of the processor's classes call it
        first, before anything of the instance is stopped or freed. Any thread. */
    void holdMessageThreadUntilDestroyed();

protected:
    QRVProcessorTeardownHold();
    ~QRVProcessorTeardownHold();

private:
    std::unique_ptr<QRVMessageThreadHold> mHold;

    QRVProcessorTeardownHold (const QRVProcessorTeardownHold&) = delete;
    QRVProcessorTeardownHold& operator= (const QRVProcessorTeardownHold&) = delete;
};
