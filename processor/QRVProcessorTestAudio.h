#pragma once

#include "core/locator/QRVProcessorAccess.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

class QRVInMemorySample;

/** Plays a test sample into the input of the standalone build, so that a developer can run the
    effect on a known sound without a host: the sample named by the machine-wide setting
    STANDALONE_TEST_SAMPLE_PATH_ID loops into the processor's working buffer, in place of the live
    input, while the developer flag PLAY_STANDALONE_TEST_SAMPLE is on.

    Outside the standalone build (the processor's wrapper type is not Standalone) it holds no
    sample, listens to nothing and leaves every buffer alone.

    Threads: construction, destruction and the settings listener on the message thread;
    prepareToPlay where the host prepares the processor, never while a block is processed;
    _generateSimpleSample on the audio thread under the processor's callback lock, which is also
    the lock a new sample is swapped in under. */
class QRVProcessorTestAudio : public QRVProcessorAccess,
                              private juce::ValueTree::Listener
{
public:
    /** Machine-wide setting, text: path of the test sample file. */
    inline static const juce::Identifier STANDALONE_TEST_SAMPLE_PATH_ID { "STANDALONE_TEST_SAMPLE_PATH_ID" };
    /** Developer flag: play the test sample into the input. */
    inline static const juce::Identifier PLAY_STANDALONE_TEST_SAMPLE_ID { "PLAY_STANDALONE_TEST_SAMPLE" };

    /** In the standalone build, creates the (empty) sample and listens to the machine-wide
        settings. */
    explicit QRVProcessorTestAudio (QRVProcessorInterface* processorInterface);
    ~QRVProcessorTestAudio() override;

    /** Part of the processor's prepareToPlay; does nothing outside the standalone build. Takes the
        rate, reads the play flag, and resamples the held sample to the rate, or, when none is
        loaded, loads the file the setting names and resamples that. A failed load is not
        reported: nothing plays. Allocates; not while a block is processed. */
    void prepareToPlay (double sampleRate);

    /** Audio thread, before the graph runs: while playing, copies the next stretch of the loop
        into channels 0 and 1 of `buffer` (left and right of the sample), continuing where the last
        block of this instance stopped. Never allocates, locks or logs. */
    void _generateSimpleSample (juce::AudioBuffer<float>& buffer) noexcept;

    bool isStandalone() const noexcept { return mIsStandalone; }
    bool isPlaying() const noexcept { return mPlay.load(); }
    /** The held sample; null outside the standalone build. Not while a new one may be swapped in. */
    const QRVInMemorySample* getSample() const noexcept { return mSample.get(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    void _resampleToCurrentRate (QRVInMemorySample& sample) const;
    static juce::File _existingFileAt (const juce::String& path);

    std::atomic<double> mSampleRate { 0.0 };
    std::atomic<bool> mPlay { false };
    std::unique_ptr<QRVInMemorySample> mSample;
    /** The loop position of this instance; audio thread only. */
    int mPhase = 0;
    bool mIsStandalone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVProcessorTestAudio)
};
