#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

/** A host's audio thread for tests: blocks of 64 samples of a constant 0.5 on two channels under
    the processor's callback lock, as the wrappers run them, nothing while the processor is
    suspended (or processBlockBypassed throughout, when `bypassed`); about one block every 300
    microseconds until destruction, at real-time priority where the system allows it. */
class QRVTestAudioThread
{
public:
    explicit QRVTestAudioThread (juce::AudioProcessor& processor, bool bypassed = false);
    ~QRVTestAudioThread();

    /** Blocks handed to the processor or skipped while it was suspended. */
    std::atomic<int> mBlocks { 0 };

    /** The longest time between the starts of two blocks since construction or the last reset:
        on a loaded machine this thread can be held up for longer than a host looks stopped. */
    double getLongestGapMilliseconds() const noexcept { return mLongestGapMilliseconds.load(); }
    void resetLongestGap() noexcept { mLongestGapMilliseconds = 0.0; }

private:
    void _run();

    juce::AudioProcessor& mProcessor;
    const bool mBypassed;
    std::atomic<bool> mStop { false };
    std::atomic<double> mLongestGapMilliseconds { 0.0 };
    std::thread mThread;
};
