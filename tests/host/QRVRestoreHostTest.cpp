#include "host/QRVHostedPlugin.h"
#include "host/QRVHostedToneThread.h"

#include "support/QRVOnePeakState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace QRVRestoreHostTest
{
namespace
{

// A restore in JUCE's hosting of the built plug-in holds before the host's next block, offline and
// in real time. (What a VST3 restore tells the host is tested where JUCE's hosting asserts:
// asserting/QRVRestoreLatencyHostTest.cpp.)

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr double filterFrequency = 1000.0;
    constexpr double filterGainDb = 9.0;
    constexpr float inputAmplitude = 0.25f;

    bool isVst3 (const juce::String& formatName) { return formatName == "VST3"; }
    QRVHostedPluginFormat formatNamed (const juce::String& formatName) { return isVst3 (formatName) ? qrvVst3Format() : qrvLv2Format(); }

    juce::MemoryBlock chunkOf (const juce::XmlElement& document)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (document, chunk);
        return chunk;
    }

    /** The plug-in's state with a peak path at 1 kHz, +9 dB, and session data of a few megabytes. */
    juce::MemoryBlock largeChunkWithPeakPath (juce::AudioPluginInstance& plugin, bool vst3)
    {
        auto document = qrvPluginDocumentInHostState (plugin, vst3);
        if (document == nullptr)
            return {};

        qrvPutOnePeakInState (*document, filterFrequency, filterGainDb);

        document->getChildByName ("SessionInfo")->setAttribute ("NOTES", juce::String::repeatedString ("0123456789abcdef", 1 << 17));
        return chunkOf (*document);
    }

    /** Blocks of a 1 kHz sine through the plug-in, back to back from sample `start` of the sine;
        returns the left output. */
    std::vector<float> render (juce::AudioPluginInstance& plugin, juce::int64 start, int numBlocks, int blockSize)
    {
        std::vector<float> output;
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        for (int block = 0; block < numBlocks; ++block)
        {
            buffer.clear();
            for (int i = 0; i < blockSize; ++i)
            {
                const auto n = start + (juce::int64) (block * blockSize + i);
                const auto x = inputAmplitude * (float) std::sin (2.0 * pi * filterFrequency * (double) n / sampleRate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            plugin.processBlock (buffer, midi);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }
        return output;
    }

    /** The gain in dB of the 1 kHz sine in samples [from, to) of the signal, by a least-squares fit. */
    double gainDb (const std::vector<float>& signal, size_t from, size_t to)
    {
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
        for (size_t n = from; n < to; ++n)
        {
            const double s = std::sin (2.0 * pi * filterFrequency * (double) n / sampleRate);
            const double c = std::cos (2.0 * pi * filterFrequency * (double) n / sampleRate);
            ss += s * s; cc += c * c; sc += s * c;
            ys += signal[n] * s; yc += signal[n] * c;
        }
        const double det = ss * cc - sc * sc;
        return 20.0 * std::log10 (std::hypot ((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det) / inputAmplitude);
    }

    class HostedRestore : public ::testing::TestWithParam<const char*>
    {
    protected:
        bool vst3() const { return isVst3 (GetParam()); }
    };
}

//==============================================================================
TEST_P (HostedRestore, AnOfflineRenderRightAfterALargeRestoreHasTheRestoredFiltersInItsFirstBlock)
{
    constexpr int blockSize = 512;
    auto plugin = qrvCreateHostedPlugin (formatNamed (GetParam()), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->setNonRealtime (true);
    plugin->prepareToPlay (sampleRate, blockSize);

    // An export: the old state renders, the project's state is restored, the render goes on at once.
    const auto before = render (*plugin, 0, 16, blockSize);
    const auto chunk = largeChunkWithPeakPath (*plugin, vst3());
    ASSERT_GT (chunk.getSize(), (size_t) 2000000);
    qrvRestorePluginChunk (*plugin, chunk, vst3());
    const auto after = render (*plugin, 16 * blockSize, 16, blockSize);

    // The first block, past the first 128 samples (the latency and the filter's onset), is the
    // sine at +9 dB; before the restore it passed at 0 dB.
    const double firstBlockDb = gainDb (after, 128, blockSize);
    std::cout << "[ numbers  ] " << GetParam() << " offline: before " << gainDb (before, 4096, before.size())
              << " dB, first block after the restore " << firstBlockDb << " dB, whole render "
              << gainDb (after, 128, after.size()) << " dB" << std::endl;
    EXPECT_NEAR (gainDb (before, 4096, before.size()), 0.0, 0.1);
    EXPECT_NEAR (firstBlockDb, filterGainDb, 0.3);
    EXPECT_NEAR (gainDb (after, 128, after.size()), filterGainDb, 0.1);
}

TEST_P (HostedRestore, InRealTimeTheRestoredFiltersSoundAsSoonAsTheFadeInIsOver)
{
    constexpr int blockSize = 256;
    auto plugin = qrvCreateHostedPlugin (formatNamed (GetParam()), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    const auto chunk = largeChunkWithPeakPath (*plugin, vst3());

    QRVHostedToneThread tone (*plugin, sampleRate, blockSize, filterFrequency);
    const double beforeDb = tone.measureGainDb (4096);

    // Blocks run on the tone's thread while the host restores on its own; measured from the blocks
    // that begin 4096 samples (the latency, the 40 ms fade-in and a margin) after it returned.
    qrvRestorePluginChunk (*plugin, chunk, vst3());
    const double afterDb = tone.measureGainDb (4096);

    std::cout << "[ numbers  ] " << GetParam() << " real time: before " << beforeDb << " dB, after the restore "
              << afterDb << " dB" << std::endl;
    EXPECT_NEAR (beforeDb, 0.0, 0.1);
    EXPECT_NEAR (afterDb, filterGainDb, 0.1);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedRestore, ::testing::Values ("VST3", "LV2"));
} // namespace
} // namespace QRVRestoreHostTest
