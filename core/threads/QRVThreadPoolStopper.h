#pragma once

#include <juce_core/juce_core.h>

/** Ends a juce::ThreadPool's threads without ever killing one.

    juce::ThreadPool's destructor gives each of its threads 500 ms to end and then kills it by
    force; on a loaded machine a thread that is merely not scheduled in time is killed, which
    aborts the process (a cancelled thread unwinds through code that cannot take it). This waits,
    without a time limit, first for the pool's running jobs (which have been asked to stop), then
    for every worker thread to return from its loop; the pool's destructor then finds no thread
    left to stop.

    Threads: any thread but the pool's own and the message thread (it waits as long as a job
    takes to notice that it should stop). */
class QRVThreadPoolStopper
{
public:
    /** Stops the pool's jobs and threads; the pool may then be deleted at once. Allocates. */
    static void stopWithoutKilling (juce::ThreadPool& pool);

private:
    class ExitJob;
};
