#include "support/QRVTestAudioThread.h"

#include "support/QRVTestEnvironment.h"

#include <chrono>

QRVTestAudioThread::QRVTestAudioThread (juce::AudioProcessor& processor, bool bypassed)
    : mProcessor (processor), mBypassed (bypassed)
{
    mThread = std::thread ([this] { _run(); });
}

QRVTestAudioThread::~QRVTestAudioThread()
{
    mStop = true;
    mThread.join();
}

void QRVTestAudioThread::_run()
{
    // A host's audio thread runs at real-time priority: a loaded machine holds it up no longer
    // than a host's, and a host that looks stopped is one the test stopped.
    qrvRunThisThreadAtRealtimePriority();

    constexpr int blockSize = 64;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto lastStart = std::chrono::steady_clock::now();

    while (! mStop)
    {
        const auto start = std::chrono::steady_clock::now();
        const double gap = std::chrono::duration<double, std::milli> (start - lastStart).count();
        lastStart = start;
        if (gap > mLongestGapMilliseconds.load())
            mLongestGapMilliseconds = gap;

        {
            const juce::ScopedLock lock (mProcessor.getCallbackLock());
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, blockSize);
            if (mBypassed)
                mProcessor.processBlockBypassed (buffer, midi);
            else if (! mProcessor.isSuspended())
                mProcessor.processBlock (buffer, midi);
            ++mBlocks;
        }
        std::this_thread::sleep_for (std::chrono::microseconds (300));
    }
}
