#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <optional>

/** Measures the processor's load while CPU profiling is on: a load measurer fed with the time of
    every block, and a performance counter of the block times.

    The active flag is switched from any thread and read by the audio thread at the start and at
    the end of a block. Timing a block neither allocates nor logs: the counter's statistics are
    printed when the object is destroyed, never from the audio thread. */
class QRVProcessorProfiling
{
public:
    QRVProcessorProfiling();
    ~QRVProcessorProfiling();

    void setActive (bool shouldBeActive) noexcept { mActive.store (shouldBeActive); }
    bool isActive() const noexcept                { return mActive.load(); }

    /** Where the processor prepares. */
    void reset (double sampleRate, int maximumBlockSize);

    /** Audio thread, at the start of a block: starts the counter and a timing of the block (an
        open timing from an earlier block is ended first). Nothing while inactive. */
    void beginBlock() noexcept;
    /** Audio thread, at the end of a block: stops the counter and ends the timing. Nothing while
        inactive. */
    void endBlock() noexcept;

    /** The measured load, 0 to 1, while active; else 0. */
    float getCurrentLoad() const noexcept;

    /** Developer flag: CPU profiling on. */
    inline static const juce::Identifier PROCESSOR_PROFILING_ID { "PROCESSOR_PROFILING" };

private:
    std::atomic<bool> mActive { false };
    juce::AudioProcessLoadMeasurer mLoadMeasurer;
    juce::PerformanceCounter mCounter;
    std::optional<juce::AudioProcessLoadMeasurer::ScopedTimer> mOpenTiming;
    int mPreparedBlockSize = 0;
    int mCountedRuns = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVProcessorProfiling)
};
