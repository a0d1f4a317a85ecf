#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

/** A host's audio thread playing a test tone through a hosted plug-in: blocks of a sine of
    amplitude 0.25 on both channels, at about real-time pace, under the instance's callback lock,
    until destruction. On request it keeps a window of the left output itself, so a test can
    measure what the plug-in does to the tone right now while it goes on playing, however late the
    measuring thread looks.

    Construct and measure on the message thread; the blocks run on the thread this owns. */
class QRVHostedToneThread
{
public:
    static constexpr float toneAmplitude = 0.25f;

    /** Starts playing at `frequency` Hz; the plug-in must be prepared for the rate and block size. */
    QRVHostedToneThread (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, double frequency);
    ~QRVHostedToneThread();

    /** Changes the tone's frequency from the next block on, keeping its phase continuous. */
    void setFrequency (double frequency);

    /** The gain in dB that the plug-in applies to the tone: the amplitude of the tone's frequency in
        the output, by a least-squares fit over 8192 samples, against the input's. The samples are
        taken from blocks that start `settleSamples` after the present one (so that a change made
        just now, with its fade and filter transients, has been heard); the tone's thread keeps
        them as it plays them, while this thread's message loop keeps running. NaN when the blocks
        stop coming. */
    double measureGainDb (int settleSamples = 12000);

    /** Blocks played so far. */
    int getNumBlocks() const noexcept { return mNumBlocks.load(); }

private:
    static constexpr double twoPi = juce::MathConstants<double>::twoPi;
    static constexpr int fitWindow = 8192;

    void _run();
    /** Keeps the block's left output where it falls in the requested window. */
    void _capture (const juce::AudioBuffer<float>& block, juce::int64 firstSample);

    juce::AudioPluginInstance& mPlugin;
    const double mSampleRate;
    const int mBlockSize;
    std::atomic<double> mFrequency;
    /** Where the present frequency began, in samples of the whole run. */
    std::atomic<juce::int64> mFrequencyStart { 0 };
    std::atomic<juce::int64> mSamplesPlayed { 0 };
    std::atomic<int> mNumBlocks { 0 };

    /** The requested window: output samples [mCaptureFrom, mCaptureFrom + fitWindow) of the whole
        run, and how many of them the tone's thread has kept. The lock also orders the request
        against the count of samples played. */
    std::mutex mCaptureLock;
    juce::int64 mCaptureFrom = -1;
    int mCaptured = 0;
    std::vector<float> mCapture;

    std::atomic<bool> mStop { false };
    std::thread mThread;
};
