/*
 * Plays an unbroken sine through a plug-in on its own thread and measures the gain from a window
 * of that thread's output. measureGainDb places the window ahead of the running sample count, the
 * playing thread fills it block by block, and the message thread fits the tone once it is full.
 * One mutex covers window and count, while frequency changes pass through an atomic read at block
 * starts. The plug-in is held by reference and must outlive this object.
 */
#include "host/QRVHostedToneThread.h"

#include "support/QRVTestEnvironment.h"
#include "support/QRVToneFit.h"

#include <chrono>
#include <cmath>
#include <limits>

QRVHostedToneThread::QRVHostedToneThread (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, double frequency)
    : mPlugin (plugin), mSampleRate (sampleRate), mBlockSize (blockSize), mFrequency (frequency),
      mCapture ((size_t) fitWindow, 0.0f)
{
    mThread = std::thread ([this] { _run(); });
}

QRVHostedToneThread::~QRVHostedToneThread()
{
    // Set before the join, which would otherwise never return; the thread still finishes its
    // present block and pause.
    mStop = true;
    mThread.join();
}

void QRVHostedToneThread::setFrequency (double frequency)
{
    mFrequency = frequency;
}

//==============================================================================
void QRVHostedToneThread::_run()
{
    // At least two, since the tone is written to channels 0 and 1 whatever the plug-in's layout.
    const int numChannels = juce::jmax (2, mPlugin.getTotalNumInputChannels(), mPlugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, mBlockSize);
    juce::MidiBuffer midi;
    double phase = 0.0;     // in cycles, kept in 0..1
    double playingFrequency = mFrequency;
    const auto start = std::chrono::steady_clock::now();

    while (! mStop)
    {
        const auto firstSample = mSamplesPlayed.load();
        // Read once per block, so the value compared is the value played even if setFrequency
        // comes in between.
        if (const double wanted = mFrequency; wanted != playingFrequency)
        {
            playingFrequency = wanted;
            mFrequencyStart = firstSample;
        }

        const double increment = playingFrequency / mSampleRate;
        buffer.clear();
        for (int n = 0; n < mBlockSize; ++n)
        {
            const auto sample = toneAmplitude * (float) std::sin (twoPi * phase);
            for (int channel = 0; channel < 2; ++channel)
                buffer.setSample (channel, n, sample);
            // Only the increment depends on the frequency, so a change bends the wave without a
            // jump.
            phase = std::fmod (phase + increment, 1.0);
        }

        {
            const juce::ScopedLock lock (mPlugin.getCallbackLock());
            mPlugin.processBlock (buffer, midi);
        }

        {
            // Storing and counting form one step, so a new request never lands on a block that is
            // half accounted for.
            const std::lock_guard<std::mutex> lock (mCaptureLock);
            _capture (buffer, firstSample);
            mSamplesPlayed = firstSample + mBlockSize;
        }
        ++mNumBlocks;

        // Real-time pace: the next block is due when the samples played so far have sounded.
        std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) ((double) mSamplesPlayed.load() * 1.0e6 / mSampleRate)));
    }
}

// Call with mCaptureLock held.
void QRVHostedToneThread::_capture (const juce::AudioBuffer<float>& block, juce::int64 firstSample)
{
    if (mCaptureFrom < 0)
        return;

    // With blocks of 256 and a window from 1000, the block at 768 gives samples 1000 to 1023,
    // stored at 0 to 23.
    const auto begin = juce::jmax (firstSample, mCaptureFrom);
    const auto end = juce::jmin (firstSample + mBlockSize, mCaptureFrom + fitWindow);
    for (auto n = begin; n < end; ++n)
        mCapture[(size_t) (n - mCaptureFrom)] = block.getSample (0, (int) (n - firstSample));
    // A block outside the window has end at or before begin, and must not lower the count.
    if (end > begin)
        mCaptured += (int) (end - begin);
}

double QRVHostedToneThread::measureGainDb (int settleSamples)
{
    juce::int64 from = 0;
    {
        // A frequency set just now begins with the next block at the latest. Asked under the lock
        // the tone's thread counts its samples under, the window always lies ahead of it.
        const std::lock_guard<std::mutex> lock (mCaptureLock);
        // With 48000 samples played, blocks of 256 and the default settling, the window starts at
        // 60256.
        from = juce::jmax (mSamplesPlayed.load() + mBlockSize, mFrequencyStart.load()) + settleSamples;
        mCaptureFrom = from;
        mCaptured = 0;
    }

    const bool captured = qrvRunMessageLoopUntil ([this]
    {
        const std::lock_guard<std::mutex> lock (mCaptureLock);
        return mCaptured == fitWindow;
    }, qrvHangGuardMs);

    const std::lock_guard<std::mutex> lock (mCaptureLock);
    // Withdraws the request after a timeout too, so later blocks leave mCapture alone.
    mCaptureFrom = -1;
    if (! captured)
        return std::numeric_limits<double>::quiet_NaN();

    // The fit uses the frequency set now, so it must not change during the measurement. An output
    // amplitude of 0.125 gives about -6 dB.
    return 20.0 * std::log10 (qrvToneAmplitude (mCapture, 0, mFrequency.load() / mSampleRate, from) / toneAmplitude);
}
