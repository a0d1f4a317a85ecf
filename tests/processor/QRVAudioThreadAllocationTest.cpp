/*
 * Checks that the processing calls of the DSP blocks, the test-sample player, the analyser's FIFO
 * and the filter bank make no allocation on the calling thread. Each test builds and prepares its
 * objects first, then hands just the audio-thread work to allocationsDuring as a lambda and
 * expects a count of zero. Whatever may allocate, such as preparing, writing files or building
 * path lists, therefore has to stay outside that lambda. Expectations on sample values or path
 * counts come after the counted part.
 */
#include "core/settings/QRVGlobalInfo.h"
#include "engine/dsp/analysis/QRVFrequencyAnalyzer.h"
#include "engine/dsp/dynamics/QRVDryWet.h"
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"
#include "engine/dsp/dynamics/QRVGain.h"
#include "engine/dsp/dynamics/QRVSoftClipLimiter.h"
#include "engine/dsp/filters/QRVMultiFilter.h"
#include "engine/dsp/filters/QRVOversampler.h"
#include "engine/dsp/filters/QRVTiravo.h"
#include "engine/dsp/samples/QRVInMemorySample.h"
#include "engine/dsp/samples/QRVWavTestFiles.h"
#include "engine/samples/QRVGlobalFormatManager.h"
#include "processor/QRVProcessorTestAudio.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVAllocationCounter.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <gtest/gtest.h>

namespace QRVAudioThreadAllocationTest
{
namespace
{

namespace
{
    /** Runs the body while counting this thread's allocations and returns their number. */
    template <typename Body>
    long allocationsDuring (Body&& body)
    {
        // The scope has to be alive both while the body runs and when getCount is read, so the
        // body's work falls entirely inside the counted span.
        const QRVAllocationCounter::Scope counting;
        body();
        return counting.getCount();
    }
}

// Every processing call of the blocks, including glides, coefficient updates, order switches and
// the JUCE oversampling object's up and down passes, runs without allocating.
TEST (QRVAudioThreadSafety, ProcessingAllocatesNothing)
{
    // Without working counting the result would be zero whatever the blocks did, so the test stops
    // here instead of passing emptily.
    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());

    constexpr float sampleRate = 44100.0f;
    constexpr int blockSize = 256;

    QRVMultiFilter<> filter;
    QRVGain gain;
    QRVDryWet dryWet;
    QRVSoftClipLimiter limiter;
    QRVFunctionalFadeOut fade;
    QRVOversampler oversampler;
    oversampler.setAutomaticTargetRate (88200);

    // The filter runs on the oversampled signal, so it is prepared for twice the rate and block
    // length: 2 * 44100 = 88200, the oversampler's target rate, and 2 * 256 = 512 samples. The
    // other blocks work at the plain rate.
    filter.prepareToPlay (2.0f * sampleRate, 2.0f * blockSize);
    gain.prepareToPlay (sampleRate, blockSize);
    dryWet.prepareToPlay (sampleRate, blockSize);
    limiter.prepareToPlay (sampleRate, blockSize);
    fade.prepareToPlay (sampleRate, blockSize);
    oversampler.prepareToPlay (sampleRate, blockSize);
    // The counted body dereferences this pointer for each block, so a null one must end the test
    // here.
    ASSERT_NE (oversampler.getOversampling(), nullptr);

    juce::AudioBuffer<float> buffer (2, blockSize);
    // The sine peaks near 2.0, above full scale, and the right channel runs 7 samples ahead of the
    // left, so the two channels differ.
    for (int n = 0; n < blockSize; ++n)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, n, 2.0f * std::sin (0.03f * (float) (n + 7 * c)));

    const long allocations = allocationsDuring ([&]
    {
        for (int block = 0; block < 8; ++block)
        {
            // Targets flip with each block, so gain, mix and filter values are given a new goal
            // every time and do not stay settled across the run. The mode follows a different
            // period: 9 in blocks 0, 3 and 6, and 4 in the others.
            gain.setTargetDecibels (block % 2 == 0 ? -50.0f : 6.0f);
            dryWet.setTargetWetAmount (block % 2 == 0 ? 0.3f : 1.0f);
            filter.getSmoothedValue (0).setTargetValue (block % 2 == 0 ? 300.0f : 5000.0f);
            filter.getSmoothedValue (3).setTargetValue (block % 2 == 0 ? 0.5f : -0.5f);
            filter.setMode (block % 3 == 0 ? 9 : 4);
            filter.setUpdateNeeded (true);

            gain.processBlock (buffer);
            dryWet.storeDry (buffer);

            juce::dsp::AudioBlock<float> audio (buffer);
            // The returned block refers to the oversampler's own memory, so filtering through left
            // and right changes in place what processSamplesDown later writes back into buffer.
            auto up = oversampler.getOversampling()->processSamplesUp (audio);
            float* left = up.getChannelPointer (0);
            float* right = up.getChannelPointer (1);
            for (size_t n = 0; n < up.getNumSamples(); ++n)
            {
                // Even blocks take the stereo path and odd blocks the mono path, which is given
                // the left channel alone, so both are counted.
                if (block % 2 == 0)
                    filter.processSample (left[n], right[n]);
                else
                    filter.processSampleMono (left[n]);
            }
            oversampler.getOversampling()->processSamplesDown (audio);

            limiter.setLimitingOption (1 + block % 2);
            limiter.processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
            dryWet.mix (buffer);

            // The fade-out starts in block 3 and the fade-in in block 6, so the eight blocks cover
            // the time before, during and after both calls.
            if (block == 3) fade.beginFadeOut();
            if (block == 6) fade.beginFadeIn();
            fade.processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        }
    });

    EXPECT_EQ (allocations, 0);
}

// The standalone test-sample player copies its loop into the block, wrapping around the sample's
// end, without allocating.
TEST (QRVAudioThreadSafety, TestSamplePlaybackAllocatesNothing)
{
    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());

    QRVTemporaryDataHome home;
    // The settings file is on disk before globalInfo and the processor are constructed, so it is
    // there whenever they read it.
    const auto settings = home.getDataHome().getChildFile ("Varnel/Tiravo/global.settings");
    ASSERT_TRUE (settings.getParentDirectory().createDirectory());
    ASSERT_TRUE (settings.replaceWithText ("<GLOBAL_INFO DEV_FEATURES_MODE=\"1\"/>"));

    QRVTestLocator locator;
    QRVGlobalInfo globalInfo (&locator);
    QRVGlobalFormatManager formats;
    // JUCE's AudioProcessor constructor takes its wrapper type from this setting. It is put back
    // to undefined right after the construction, so that processors made later on this thread do
    // not count as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    TiravoAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    locator.setGlobalInfo (&globalInfo);
    locator.setGlobalFormatManager (&formats);
    locator.setProcessor (&processor);

    const auto sampleFile = home.getRoot().getChildFile ("loop.wav");
    ASSERT_TRUE (QRVWavTestFiles::write (sampleFile, { QRVWavTestFiles::ramp (700), QRVWavTestFiles::ramp (700, -0.5f) }, 44100.0));
    globalInfo.setSetting (QRVProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID, sampleFile.getFullPathName());
    globalInfo.setDevFeatureValue (QRVProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID, true);

    // The player is made once the locator holds all three objects and the sample path and play
    // switch are set.
    QRVProcessorTestAudio player (&locator);
    player.prepareToPlay (48000.0);
    ASSERT_TRUE (player.isPlaying());

    juce::AudioBuffer<float> buffer (2, 512);
    const long allocations = allocationsDuring ([&]
    {
        for (int block = 0; block < 8; ++block)
            player._generateSimpleSample (buffer);
    });

    EXPECT_EQ (allocations, 0);
    // The buffer holds the eighth block, whose first sample comes after 7 * 512 = 3584 played
    // samples. With a loop of 700 samples that is position 3584 % 700 = 84. The length is asked
    // from the loaded sample, because the file's 44100 Hz differs from the 48000 Hz of playback.
    EXPECT_EQ (buffer.getSample (0, 0), player.getSample()->getLeftReadPointer()[(7 * 512) % player.getSample()->getLength()]);
}

// The analyser's audio-thread side: FIFO writes that wrap, fill the ring, drop what does not fit
// and wake the (running) analyser thread, all without allocating.
TEST (QRVAudioThreadSafety, AnalyserFeedAllocatesNothing)
{
    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());

    QRVFrequencyAnalyzer analyzer (nullptr);
    analyzer.prepareToPlay (44100.0);
    juce::Component view;
    analyzer.setProcessActive (&view, { 0, 0, 400, 100 }, true);
    ASSERT_TRUE (analyzer.isActive());

    // The length is the largest write below: 1 + (round * 331) % 4096 lies between 1 and 4096.
    // Rounds 0, 1, 12 and 13 write 1, 332, 3973 and 208 samples.
    std::vector<float> block (4096);
    for (size_t n = 0; n < block.size(); ++n)
        block[n] = std::sin (0.05f * (float) n);

    const auto allocations = allocationsDuring ([&]
    {
        for (int round = 0; round < 64; ++round)
            if (analyzer.isActive())
                analyzer.getFIFO().processBlock (block.data(), block.data(), 1 + (round * 331) % 4096);
    });

    EXPECT_EQ (allocations, 0);
    // The view is declared after the analyser and is destroyed before it, so the analyser is
    // switched off for the view while both still exist.
    analyzer.setProcessActive (&view, { 0, 0, 400, 100 }, false);
}

// The filter bank's block work allocates nothing: placing the filters (moving targets, every
// combination and solo), running blocks and sample pairs, and installing a prepared path list
// under the node's lock. Lists are prepared, and the replaced one released, outside the count.
TEST (QRVAudioThreadSafety, FilterBankAllocatesNothing)
{
    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());

    // The point values follow from the index alone: point 0 is { 0.1, 0.2, 0.0, 0.9 } and point 4
    // is { 0.9, 0.8, 1.2, 0.1 }.
    auto makePath = [] (int type, int routing, int numPoints)
    {
        QRVTiravo_DSPPath path;
        path.filterType = type;
        path.routing = routing;
        for (int j = 0; j < numPoints; ++j)
            path.points.add ({ 0.1f + 0.2f * (float) j, 0.2f + 0.15f * (float) j, 0.3f * (float) j, 0.9f - 0.2f * (float) j });
        return path;
    };

    std::vector<QRVTiravo_DSPPath> paths { makePath (4, 3, 3), makePath (0, 4, 2), makePath (5, 5, 1), makePath (9, 1, 4) };

    QRVTiravo bank;
    bank.prepareToPlay (88200.0f, 512.0f);
    bank.exchangePaths (bank.preparePaths (paths));

    // Each prepared set reflects the list at the time of its call: grown has five paths, and
    // shrunk has four, after the second of the five is erased.
    paths.push_back (makePath (1, 2, 5));
    auto grown = bank.preparePaths (paths);
    paths.erase (paths.begin() + 1);
    auto shrunk = bank.preparePaths (paths);
    std::shared_ptr<const QRVTiravo_PathSet> replaced[2];

    std::vector<float> left (512), right (512);
    for (size_t n = 0; n < left.size(); ++n)
    {
        left[n] = std::sin (0.01f * (float) n);
        right[n] = std::cos (0.013f * (float) n);
    }

    const int allocations = allocationsDuring ([&]
    {
        // Settings change every third block; the 511-sample glides end within a block, so the
        // two blocks after each change run with every filter at rest.
        for (int block = 0; block < 18; ++block)
        {
            // The swaps fall on the first blocks of phases 2 and 4, together with a settings
            // change. The returned set is moved into a slot that outlives the counted body.
            if (block == 6)
                replaced[0] = bank.exchangePaths (std::move (grown));
            if (block == 12)
                replaced[1] = bank.exchangePaths (std::move (shrunk));

            // Eighteen blocks give phases 0 to 5. Over them the two flags phase % 3 == 1 and phase
            // % 2 == 0 take all four combinations, and the index argument is 1 in phase 4 and -1
            // otherwise. The last flag is set in the third block of each phase.
            const int phase = block / 3;
            bank.setParameters (static_cast<QRVTiravo::DBYScale> (phase % 3), (float) phase / 5.0f, 0.1f - 0.02f * (float) phase,
                                phase % 2 == 0 ? 0.5f : -0.5f, 1.5f - 0.25f * (float) phase, 0.3f,
                                phase % 3 == 1, phase % 2 == 0, phase == 4 ? 1 : -1, block % 3 == 2);
            bank.processBlock (left.data(), right.data(), (int) left.size());
            bank.processSamplePair (left[0], right[0]);
        }
    });

    EXPECT_EQ (allocations, 0);
    // The bank went from 4 paths to 5 at block 6 and back to 4 at block 12, so this shows that the
    // second swap took effect.
    EXPECT_EQ (bank.getNumPaths(), 4u);
}

} // namespace
} // namespace QRVAudioThreadAllocationTest
