// The standalone test-sample player on real settings, real files and a real processor whose
// wrapper type is Standalone (or not): loading through the settings and prepareToPlay, looping
// across blocks, the play switch, channel layouts and rate changes.

#include "core/settings/QRVGlobalInfo.h"
#include "engine/dsp/samples/QRVInMemorySample.h"
#include "engine/dsp/samples/QRVWavTestFiles.h"
#include "engine/samples/QRVGlobalFormatManager.h"
#include "processor/QRVProcessorTestAudio.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"

#include <atomic>
#include <cmath>
#include <thread>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace QRVProcessorTestAudioTest
{
namespace
{

namespace Wav = QRVWavTestFiles;

namespace
{
    /** Marks what the live input holds, so that untouched samples are told from played ones. */
    constexpr float kLiveInput = 7.0f;

    class TestAudio : public ::testing::Test
    {
    protected:
        TestAudio()
        {
            // Developer mode is fixed by the settings file as the settings load.
            const auto settings = mHome.getDataHome().getChildFile ("Varnel/Tiravo/global.settings");
            settings.getParentDirectory().createDirectory();
            settings.replaceWithText ("<GLOBAL_INFO DEV_FEATURES_MODE=\"1\"/>");

            mGlobalInfo = std::make_unique<QRVGlobalInfo> (&mLocator);
            mLocator.setGlobalInfo (mGlobalInfo.get());
            mLocator.setGlobalFormatManager (&mFormats);
        }

        /** Makes the processor with the given wrapper type and a player on it. */
        std::unique_ptr<QRVProcessorTestAudio> makePlayer (bool standalone)
        {
            juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                     : juce::AudioProcessor::wrapperType_VST3);
            mProcessor = std::make_unique<TiravoAudioProcessor>();
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

            mLocator.setProcessor (mProcessor.get());
            return std::make_unique<QRVProcessorTestAudio> (&mLocator);
        }

        juce::File file (const juce::String& name) const { return mHome.getRoot().getChildFile (name); }

        void setPath (const juce::File& sampleFile)
        {
            mGlobalInfo->setSetting (QRVProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID, sampleFile.getFullPathName());
        }

        void setPlay (bool play)
        {
            mGlobalInfo->setDevFeatureValue (QRVProcessorTestAudio::PLAY_STANDALONE_TEST_SAMPLE_ID, play);
        }

        /** One block of live input through the player. */
        static juce::AudioBuffer<float> render (QRVProcessorTestAudio& player, int numSamples, int numChannels = 2)
        {
            juce::AudioBuffer<float> buffer (numChannels, numSamples);
            for (int channel = 0; channel < numChannels; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), kLiveInput, numSamples);

            player._generateSimpleSample (buffer);
            return buffer;
        }

        static std::vector<float> channelOf (const juce::AudioBuffer<float>& buffer, int channel)
        {
            return std::vector<float> (buffer.getReadPointer (channel), buffer.getReadPointer (channel) + buffer.getNumSamples());
        }

        /** Frames `first` .. `first + count - 1` of `data`, wrapping at its end. */
        static std::vector<float> loop (const std::vector<float>& data, int first, int count)
        {
            std::vector<float> result;
            for (int i = 0; i < count; ++i)
                result.push_back (data[(size_t) ((first + i) % (int) data.size())]);
            return result;
        }

        static bool isLiveInput (const juce::AudioBuffer<float>& buffer)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    if (buffer.getSample (channel, i) != kLiveInput)
                        return false;
            return true;
        }

        QRVTemporaryDataHome mHome;
        QRVTestLocator mLocator;
        std::unique_ptr<QRVGlobalInfo> mGlobalInfo;
        QRVGlobalFormatManager mFormats;
        std::unique_ptr<TiravoAudioProcessor> mProcessor;

        const std::vector<float> mLeft = Wav::ramp (1000), mRight = Wav::ramp (1000, -0.5f);
    };
}

//==============================================================================
TEST_F (TestAudio, InAPluginFormatNeitherSettingHasAnyEffect)
{
    ASSERT_TRUE (Wav::write (file ("loop.wav"), { mLeft, mRight }, 44100.0));
    setPath (file ("loop.wav"));
    setPlay (true);

    auto player = makePlayer (false);
    EXPECT_FALSE (player->isStandalone());
    EXPECT_EQ (player->getSample(), nullptr);

    player->prepareToPlay (44100.0);
    setPath (file ("loop.wav"));
    setPlay (false);
    setPlay (true);

    EXPECT_FALSE (player->isPlaying());
    EXPECT_EQ (player->getSample(), nullptr);
    EXPECT_TRUE (isLiveInput (render (*player, 512)));
}

// A sample of 1000 frames in blocks of 512: frames 0 to 511, then 512 to 999 and 0 to 23.
TEST_F (TestAudio, PrepareToPlayLoadsTheSettingAndTheLoopRunsAcrossBlocks)
{
    ASSERT_TRUE (Wav::write (file ("loop.wav"), { mLeft, mRight }, 44100.0));
    setPath (file ("loop.wav"));
    setPlay (true);

    auto player = makePlayer (true);
    ASSERT_NE (player->getSample(), nullptr);
    EXPECT_FALSE (player->getSample()->isLoaded());
    EXPECT_FALSE (player->isPlaying());

    player->prepareToPlay (44100.0);
    ASSERT_TRUE (player->getSample()->isLoaded());
    EXPECT_TRUE (player->isPlaying());

    const auto first = render (*player, 512);
    EXPECT_EQ (channelOf (first, 0), loop (mLeft, 0, 512));
    EXPECT_EQ (channelOf (first, 1), loop (mRight, 0, 512));

    const auto second = render (*player, 512);
    EXPECT_EQ (channelOf (second, 0), loop (mLeft, 512, 512));
    EXPECT_EQ (channelOf (second, 1), loop (mRight, 512, 512));
    EXPECT_EQ (second.getSample (0, 511), mLeft[23]);
    EXPECT_FALSE (second.hasBeenCleared());
}

TEST_F (TestAudio, SwitchingPlayOffLeavesTheInputAndOnResumesWhereItStopped)
{
    ASSERT_TRUE (Wav::write (file ("loop.wav"), { mLeft, mRight }, 44100.0));
    setPath (file ("loop.wav"));
    setPlay (true);
    auto player = makePlayer (true);
    player->prepareToPlay (44100.0);

    render (*player, 300);

    setPlay (false);
    EXPECT_FALSE (player->isPlaying());
    EXPECT_TRUE (isLiveInput (render (*player, 300)));

    setPlay (true);
    EXPECT_EQ (channelOf (render (*player, 300), 0), loop (mLeft, 300, 300));

    // prepareToPlay reads the flag again, through developer mode.
    setPlay (false);
    player->prepareToPlay (44100.0);
    EXPECT_FALSE (player->isPlaying());
}

TEST_F (TestAudio, MonoFeedsBothChannelsAndAOneChannelBufferGetsTheLeft)
{
    ASSERT_TRUE (Wav::write (file ("mono.wav"), { mLeft }, 44100.0));
    setPath (file ("mono.wav"));
    setPlay (true);
    auto player = makePlayer (true);
    player->prepareToPlay (44100.0);

    const auto stereoBlock = render (*player, 256);
    EXPECT_EQ (channelOf (stereoBlock, 0), loop (mLeft, 0, 256));
    EXPECT_EQ (channelOf (stereoBlock, 1), loop (mLeft, 0, 256));

    const auto monoBlock = render (*player, 256, 1);
    EXPECT_EQ (channelOf (monoBlock, 0), loop (mLeft, 256, 256));
}

// While running, a change of the path setting loads the file; a path naming no file keeps the
// sample, and a file that cannot be read replaces it with one that does not play.
TEST_F (TestAudio, PathChangesReplaceTheSampleOnlyWithAFileThatExists)
{
    ASSERT_TRUE (Wav::write (file ("first.wav"), { mLeft, mRight }, 44100.0));
    ASSERT_TRUE (Wav::write (file ("second.wav"), { mRight, mLeft }, 22050.0));
    ASSERT_TRUE (file ("folder.wav").createDirectory());
    ASSERT_TRUE (file ("text.wav").replaceWithText ("not audio"));

    setPlay (true);
    auto player = makePlayer (true);
    player->prepareToPlay (44100.0);
    EXPECT_FALSE (player->getSample()->isLoaded());
    EXPECT_TRUE (isLiveInput (render (*player, 128)));

    setPath (file ("first.wav"));
    const auto* first = player->getSample();
    ASSERT_TRUE (first->isLoaded());
    EXPECT_EQ (channelOf (render (*player, 128), 0), loop (mLeft, 0, 128));

    for (const auto& ignored : { file ("missing.wav"), file ("folder.wav"), juce::File() })
    {
        setPath (ignored);
        EXPECT_EQ (player->getSample(), first) << ignored.getFullPathName();
    }
    mGlobalInfo->setSetting (QRVProcessorTestAudio::STANDALONE_TEST_SAMPLE_PATH_ID, "relative/first.wav");
    EXPECT_EQ (player->getSample(), first);

    // A new sample is resampled to the running rate and continues at the position reached.
    setPath (file ("second.wav"));
    ASSERT_TRUE (player->getSample()->isLoaded());
    EXPECT_EQ (player->getSample()->getSampleRate(), 44100.0f);
    EXPECT_EQ (player->getSample()->getLength(), 2000);
    EXPECT_EQ (render (*player, 1).getSample (0, 0), player->getSample()->getLeftReadPointer()[128]);

    setPath (file ("text.wav"));
    EXPECT_FALSE (player->getSample()->isLoaded());
    EXPECT_TRUE (isLiveInput (render (*player, 128)));
}

TEST_F (TestAudio, APipeNamedLikeASampleLoadsNothingAndHoldsNoThread)
{
    // Opening a pipe for reading waits for a writer: a settings file naming one held the
    // standalone's start (prepareToPlay) and the change of the setting for ever.
    ASSERT_EQ (mkfifo (file ("pipe.wav").getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_TRUE (Wav::write (file ("first.wav"), { mLeft, mRight }, 44100.0));

    setPlay (true);
    setPath (file ("pipe.wav"));
    auto player = makePlayer (true);
    player->prepareToPlay (44100.0);
    EXPECT_FALSE (player->getSample()->isLoaded());
    EXPECT_TRUE (isLiveInput (render (*player, 128)));

    setPath (file ("first.wav"));
    ASSERT_TRUE (player->getSample()->isLoaded());
    setPath (file ("pipe.wav"));
    EXPECT_FALSE (player->getSample()->isLoaded());
    EXPECT_TRUE (isLiveInput (render (*player, 128)));
}

// After a change of rate the sample is resampled once and keeps its pitch; each change converts
// the file's data again rather than the last result.
TEST_F (TestAudio, RateChangesResampleTheFileDataAndKeepThePitch)
{
    ASSERT_TRUE (Wav::write (file ("sine.wav"), { Wav::sine (44100, 441.0, 44100.0) }, 44100.0));
    setPath (file ("sine.wav"));
    setPlay (true);
    auto player = makePlayer (true);

    player->prepareToPlay (48000.0);
    ASSERT_EQ (player->getSample()->getSampleRate(), 48000.0f);
    ASSERT_EQ (player->getSample()->getLength(), 48000);
    const std::vector<float> firstConversion (player->getSample()->getLeftReadPointer(),
                                              player->getSample()->getLeftReadPointer() + 48000);

    // Frames 1024 to 2047 at 48 kHz lie on the 441 Hz sine.
    render (*player, 1024);
    const auto block = render (*player, 1024);
    const auto expected = Wav::sine (2048, 441.0, 48000.0);
    for (int i = 0; i < 1024; ++i)
        ASSERT_NEAR (block.getSample (0, i), expected[(size_t) (1024 + i)], 1.0e-5) << "sample " << i;

    player->prepareToPlay (96000.0);
    EXPECT_EQ (player->getSample()->getLength(), 96000);
    player->prepareToPlay (48000.0);
    ASSERT_EQ (player->getSample()->getLength(), 48000);
    EXPECT_EQ (std::vector<float> (player->getSample()->getLeftReadPointer(), player->getSample()->getLeftReadPointer() + 48000),
               firstConversion);
}

// Two instances in one process each keep their own place in the loop.
TEST_F (TestAudio, EachInstanceKeepsItsOwnPlayPosition)
{
    ASSERT_TRUE (Wav::write (file ("loop.wav"), { mLeft, mRight }, 44100.0));
    setPath (file ("loop.wav"));
    setPlay (true);

    auto first = makePlayer (true);
    first->prepareToPlay (44100.0);
    const auto firstProcessor = std::move (mProcessor);
    auto second = makePlayer (true);
    second->prepareToPlay (44100.0);

    render (*first, 400);
    render (*first, 400);
    EXPECT_EQ (channelOf (render (*second, 100), 0), loop (mLeft, 0, 100));
    EXPECT_EQ (channelOf (render (*first, 100), 0), loop (mLeft, 800, 100));

    second.reset();
    first.reset();
}

// An audio thread plays blocks under the processor's callback lock while the message thread swaps
// samples: every block comes whole from one sample, and no block ever reads a freed one.
TEST_F (TestAudio, SamplesAreSwappedOnlyBetweenBlocks)
{
    ASSERT_TRUE (Wav::write (file ("low.wav"), { Wav::ramp (1000) }, 44100.0));          // 0 .. 0.25
    ASSERT_TRUE (Wav::write (file ("high.wav"), { Wav::ramp (1000, 0.5f) }, 44100.0));   // 0.5 .. 0.75
    setPath (file ("low.wav"));
    setPlay (true);
    auto player = makePlayer (true);
    player->prepareToPlay (44100.0);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, mixedBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        while (! stop)
        {
            {
                const juce::ScopedLock lock (mProcessor->getCallbackLock());
                player->_generateSimpleSample (buffer);
            }

            const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (0), 64);
            if ((range.getStart() < 0.4f) != (range.getEnd() < 0.4f))
                ++mixedBlocks;
            ++blocks;
        }
    });

    for (int swap = 0; swap < 20; ++swap)
    {
        const int before = blocks;
        setPath (file (swap % 2 == 0 ? "high.wav" : "low.wav"));
        qrvRunMessageLoopUntil ([&] { return blocks > before + 2; }, 2000);
    }

    stop = true;
    audio.join();

    EXPECT_GT (blocks.load(), 40);
    EXPECT_EQ (mixedBlocks.load(), 0);
}

} // namespace
} // namespace QRVProcessorTestAudioTest
