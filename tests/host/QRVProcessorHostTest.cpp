#include "host/QRVHostedPlugin.h"

#include "support/QRVTestEnvironment.h"

#include "support/QRVOnePeakState.h"
#include "support/QRVPeakResponse.h"
#include "support/QRVToneFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace QRVProcessorHostTest
{
namespace
{

// The built plug-in as a host runs it: audio through the effect, latency, bypass, and the state a
// host saves and restores. Ground truth comes from outside the plug-in: the input delayed by the
// reported latency, and the analog prototype of the peak filter.

namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr int maximumBlockSize = 4096;

    /** After this many samples the fade-in that follows a restore (the LV2 host restores on every
        preparation) and the filters have settled. */
    constexpr int settledFrom = 16384;

    using Signal = std::vector<float>;

    Signal makeSines (double sampleRate, int numSamples)
    {
        Signal signal ((size_t) numSamples);
        for (int n = 0; n < numSamples; ++n)
            signal[(size_t) n] = 0.25f * (float) (std::sin (2.0 * pi * 440.0 * n / sampleRate)
                                                  + std::sin (2.0 * pi * 3000.0 * n / sampleRate + 0.3));
        return signal;
    }

    Signal makeSine (double sampleRate, double frequency, int numSamples)
    {
        Signal signal ((size_t) numSamples);
        for (int n = 0; n < numSamples; ++n)
            signal[(size_t) n] = 0.25f * (float) std::sin (2.0 * pi * frequency * n / sampleRate);
        return signal;
    }

    /** Runs left = signal, right = -signal through the plug-in in blocks that cycle through the
        given sizes; returns both output channels. */
    std::pair<Signal, Signal> run (juce::AudioPluginInstance& plugin, const Signal& signal,
                                   const std::vector<int>& blockSizes = { 512 })
    {
        Signal left (signal), right (signal.size());
        for (size_t i = 0; i < signal.size(); ++i)
            right[i] = -signal[i];

        juce::MidiBuffer midi;
        size_t start = 0;
        for (size_t block = 0; start < signal.size(); ++block)
        {
            const auto length = std::min ((size_t) blockSizes[block % blockSizes.size()], signal.size() - start);
            float* channels[2] { left.data() + start, right.data() + start };
            juce::AudioBuffer<float> buffer (channels, 2, (int) length);
            plugin.processBlock (buffer, midi);
            start += length;
        }
        return { left, right };
    }

    double maxErrorAgainstDelayed (const Signal& output, const Signal& input, int delay, float sign = 1.0f)
    {
        double worst = 0.0;
        for (size_t n = settledFrom; n < output.size(); ++n)
            worst = std::max (worst, std::abs ((double) output[n] - sign * (double) input[n - (size_t) delay]));
        return worst;
    }

    /** Amplitude of the sine of that frequency in the signal from `from` on, by a least-squares fit. */
    double amplitudeOf (const Signal& signal, double frequency, double sampleRate, size_t from)
    {
        return qrvToneAmplitude (signal, from, frequency / sampleRate);
    }

    struct PeakPath
    {
        double frequency = 1000.0;
        double gainDb = 9.0;
        juce::String version = "1.4.0";
    };

    constexpr double pathQ = 0.70710677;

    /** The latency the plug-in reports. A VST3 plug-in announces a change of latency through its
        own message thread, so the host hears of it a moment after preparing. */
    int reportedLatency (juce::AudioPluginInstance& plugin, double sampleRate)
    {
        if (sampleRate < 88200.0)
            qrvRunMessageLoopUntil ([&plugin] { return plugin.getLatencySamples() > 0; }, 2000);
        return plugin.getLatencySamples();
    }

    class HostedProcessor : public ::testing::TestWithParam<const char*>
    {
    protected:
        bool isVst3() const { return juce::String (GetParam()) == "VST3"; }
        QRVHostedPluginFormat format() const { return isVst3() ? qrvVst3Format() : qrvLv2Format(); }

        std::unique_ptr<juce::AudioPluginInstance> createPrepared (double sampleRate, int blockSize = maximumBlockSize)
        {
            auto plugin = qrvCreateHostedPlugin (format(), sampleRate, blockSize);
            if (plugin != nullptr)
                plugin->prepareToPlay (sampleRate, blockSize);
            return plugin;
        }

        juce::MemoryBlock pluginChunk (juce::AudioPluginInstance& plugin) const
        {
            juce::MemoryBlock hostState;
            plugin.getStateInformation (hostState);
            return qrvPluginChunkInHostState (hostState, isVst3());
        }

        /** Hands the plug-in its own state with the given chunk in place of its chunk. */
        void restoreChunk (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk) const
        {
            juce::MemoryBlock hostState;
            plugin.getStateInformation (hostState);
            const auto replaced = qrvWithPluginChunk (hostState, chunk, isVst3());
            plugin.setStateInformation (replaced.getData(), (int) replaced.getSize());
        }

        /** The plug-in's current state with one peak path on the effect's node. */
        juce::MemoryBlock chunkWithPeakPath (juce::AudioPluginInstance& plugin, const PeakPath& peak) const
        {
            auto document = qrvPluginDocumentInHostState (plugin, isVst3());
            if (document == nullptr)
                return {};

            if (auto* meta = document->getChildByName ("Meta"))
                meta->setAttribute ("VERSION", peak.version);

            qrvPutOnePeakInState (*document, peak.frequency, peak.gainDb, pathQ);

            juce::MemoryBlock chunk;
            juce::AudioProcessor::copyXmlToBinary (*document, chunk);
            return chunk;
        }

        /** The gain in dB that the plug-in applies to a sine at that frequency (left channel). */
        double measuredGainDb (juce::AudioPluginInstance& plugin, double frequency, double sampleRate)
        {
            const auto input = makeSine (sampleRate, frequency, settledFrom + 16384);
            const auto [left, right] = run (plugin, input);
            return 20.0 * std::log10 (amplitudeOf (left, frequency, sampleRate, settledFrom) / 0.25);
        }
    };

    class HostedProcessorAtRate : public ::testing::TestWithParam<std::tuple<const char*, double>>
    {
    protected:
        QRVHostedPluginFormat format() const
        {
            return juce::String (std::get<0> (GetParam())) == "VST3" ? qrvVst3Format() : qrvLv2Format();
        }
    };
}

//==============================================================================
TEST_P (HostedProcessorAtRate, WithoutPathsTheOutputIsTheInputDelayedByTheReportedLatency)
{
    const double sampleRate = std::get<1> (GetParam());
    auto plugin = qrvCreateHostedPlugin (format(), sampleRate, maximumBlockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, maximumBlockSize);

    // Odd and changing block sizes, from one sample to the announced maximum.
    const auto input = makeSines (sampleRate, settledFrom + 32768);
    const auto [left, right] = run (*plugin, input, { 1, 7, 64, 511, 4096, 333, 2, 1023 });

    // The effect runs oversampled below 88.2 kHz, and only there has a latency.
    const int latency = reportedLatency (*plugin, sampleRate);
    EXPECT_EQ (latency > 0, sampleRate < 88200.0) << latency;

    // The half-band filters ripple well below 0.1 dB; at 22.05 kHz the fractional delay that
    // makes the latency whole drifts in phase at 3 kHz, within 6 %.
    const double bound = sampleRate < 44100.0 ? 0.5 * 0.06 : 0.5 * 0.012;
    EXPECT_LT (maxErrorAgainstDelayed (left, input, latency), bound);
    EXPECT_LT (maxErrorAgainstDelayed (right, input, latency, -1.0f), bound);
}

INSTANTIATE_TEST_SUITE_P (FormatsAndRates, HostedProcessorAtRate,
                          ::testing::Combine (::testing::Values ("VST3", "LV2"),
                                              ::testing::Values (22050.0, 44100.0, 48000.0, 96000.0, 192000.0)));

//==============================================================================
TEST_P (HostedProcessor, AnImpulseComesOutAfterExactlyTheReportedLatency)
{
    auto plugin = createPrepared (48000.0);
    ASSERT_NE (plugin, nullptr);

    Signal input ((size_t) settledFrom + 8192, 0.0f);
    input[(size_t) settledFrom] = 1.0f;
    const auto [left, right] = run (*plugin, input);

    const auto peak = std::max_element (left.begin() + settledFrom, left.end(),
                                        [] (float a, float b) { return std::abs (a) < std::abs (b); });
    EXPECT_EQ ((int) std::distance (left.begin(), peak) - settledFrom, reportedLatency (*plugin, 48000.0));
    EXPECT_NEAR (*peak, 1.0f, 0.05f);
}

TEST_P (HostedProcessor, APeakPathShapesTheResponseAsItsFilterPrototype)
{
    constexpr double sampleRate = 48000.0;
    auto plugin = createPrepared (sampleRate);
    ASSERT_NE (plugin, nullptr);

    const PeakPath peak;
    restoreChunk (*plugin, chunkWithPeakPath (*plugin, peak));

    const double q = qrvAdaptedQ (peak.gainDb, pathQ);
    for (const double frequency : { 1000.0, 100.0, 300.0, 2500.0, 8000.0 })
        EXPECT_NEAR (measuredGainDb (*plugin, frequency, sampleRate),
                     qrvPeakResponseDb (frequency, peak.frequency, q, peak.gainDb, sampleRate), 0.15)
            << frequency << " Hz";
}

TEST_P (HostedProcessor, BypassDelaysTheDrySignalByTheReportedLatency)
{
    auto plugin = createPrepared (48000.0);
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    if (bypass == nullptr)
        GTEST_SKIP() << GetParam() << " hosting offers no bypass parameter";

    // Processed blocks first, then bypass: the delay line starts from silence.
    run (*plugin, makeSines (48000.0, 4096));
    bypass->setValue (1.0f);

    const auto input = makeSines (48000.0, 8192);
    const auto [left, right] = run (*plugin, input, { 256 });
    const int latency = reportedLatency (*plugin, 48000.0);
    ASSERT_GT (latency, 0);

    // The wrapper may take a block to see the switch; from the second block on it is exact.
    for (size_t n = 512; n < input.size(); ++n)
    {
        ASSERT_EQ (left[n], input[n - (size_t) latency]) << n;
        ASSERT_EQ (right[n], -input[n - (size_t) latency]) << n;
    }
}

TEST_P (HostedProcessor, ARestoredInstanceSavesTheSameStateAndSoundsTheSame)
{
    constexpr double sampleRate = 48000.0;
    auto original = createPrepared (sampleRate);
    auto restored = createPrepared (sampleRate);
    ASSERT_NE (original, nullptr);
    ASSERT_NE (restored, nullptr);

    restoreChunk (*original, chunkWithPeakPath (*original, {}));
    const auto saved = pluginChunk (*original);
    restoreChunk (*restored, saved);

    EXPECT_EQ (pluginChunk (*restored), saved);

    const auto input = makeSines (sampleRate, 24000);
    const auto [originalLeft, originalRight] = run (*original, input);
    const auto [restoredLeft, restoredRight] = run (*restored, input);
    EXPECT_EQ (originalLeft, restoredLeft);
    EXPECT_EQ (originalRight, restoredRight);

    // And the path is really there: +9 dB at its frequency.
    EXPECT_NEAR (measuredGainDb (*restored, 1000.0, sampleRate), 9.0, 0.1);
}

TEST_P (HostedProcessor, AStateOfANewerMajorVersionChangesNothingAndTheHostsNextSaveKeepsIt)
{
    constexpr double sampleRate = 48000.0;
    auto plugin = createPrepared (sampleRate);
    ASSERT_NE (plugin, nullptr);

    restoreChunk (*plugin, chunkWithPeakPath (*plugin, {}));

    // What the wrapper adds behind the plug-in's own chunk (JUCE's VST3 wrapper its private data,
    // which it takes off again before the plug-in sees a chunk).
    const auto own = pluginChunk (*plugin);
    ASSERT_GT (own.getSize(), 8u);
    // The header, the text and its zero byte.
    const auto ownLength = 8 + (size_t) juce::ByteOrder::littleEndianInt (static_cast<const char*> (own.getData()) + 4) + 1;
    ASSERT_LE (ownLength, own.getSize());
    const juce::MemoryBlock wrappersPart (static_cast<const char*> (own.getData()) + ownLength, own.getSize() - ownLength);

    PeakPath newer;
    newer.gainDb = -9.0;
    newer.version = "2.0.0";
    const auto newerChunk = chunkWithPeakPath (*plugin, newer);
    restoreChunk (*plugin, newerChunk);

    // The +9 dB peak sounds on, and the project saved again carries the newer version's state.
    EXPECT_NEAR (measuredGainDb (*plugin, 1000.0, sampleRate), 9.0, 0.1);
    auto expected = newerChunk;
    expected.append (wrappersPart.getData(), wrappersPart.getSize());
    EXPECT_EQ (pluginChunk (*plugin), expected);
}

TEST_P (HostedProcessor, ABrokenStateIsIgnoredAndTheSoundGoesOn)
{
    constexpr double sampleRate = 48000.0;
    auto plugin = createPrepared (sampleRate);
    ASSERT_NE (plugin, nullptr);
    restoreChunk (*plugin, chunkWithPeakPath (*plugin, {}));
    const auto good = pluginChunk (*plugin);

    const auto withText = [] (const juce::String& text)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), chunk);
        return chunk;
    };

    juce::MemoryBlock wrongMagic (good);
    static_cast<char*> (wrongMagic.getData())[0] ^= 0x11;
    juce::MemoryBlock notXml (good);
    static_cast<char*> (notXml.getData())[8] = '#';

    const std::pair<const char*, juce::MemoryBlock> broken[] {
        { "empty", juce::MemoryBlock() },
        { "header only", juce::MemoryBlock (good.getData(), 8) },
        { "truncated", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "wrong magic", wrongMagic },
        { "not XML", notXml },
        { "another root", withText ("<Strova><Meta PRODUCT_ID=\"strova\" VERSION=\"1.0.0\"/></Strova>") },
        { "another product", withText ("<Tiravo><Meta PRODUCT_ID=\"strova\" VERSION=\"1.0.0\"/><App_State/></Tiravo>") },
    };

    for (const auto& [name, chunk] : broken)
    {
        restoreChunk (*plugin, chunk);
        EXPECT_EQ (pluginChunk (*plugin), good) << name;
    }

    EXPECT_NEAR (measuredGainDb (*plugin, 1000.0, sampleRate), 9.0, 0.1);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedProcessor, ::testing::Values ("VST3", "LV2"));

TEST (HostedVst3Teardown, ATrackNameSentJustBeforeTheInstanceGoesReachesItWhileItLives)
{
    // A VST3 host tells the instance its track's name and colour on its own thread; the wrapper
    // hands them to the plug-in's message thread with a plain pointer to the processor. Destroyed
    // at once by the host, the instance must still be there when they arrive: its teardown takes
    // the message thread behind them. AddressSanitizer reports an instance reached after it went.
    for (int round = 0; round < 12; ++round)
    {
        auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), 48000.0, 256);
        ASSERT_NE (plugin, nullptr);

        juce::AudioProcessor::TrackProperties track;
        track.name = "Vocals " + juce::String (round);
        track.colour = juce::Colour (0xffc03040);
        plugin->updateTrackProperties (track);
        plugin.reset();
    }
}

} // namespace
} // namespace QRVProcessorHostTest
