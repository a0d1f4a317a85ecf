#include "host/QRVHostedPlugin.h"

#include "support/QRVTestEnvironment.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace QRVHostedBadInputTest
{
namespace
{

// The built plug-in in JUCE's VST3 and LV2 hosting, given what a host or a project can throw at
// it: samples that are not numbers, infinities and the largest floats at rates from 8 to 192 kHz;
// a state whose wiring leaves a channel without its source; a state with the limiter on and the
// processor's own oversampling; and a restored state whose parameters the host must show.
// Ground truth: the input delayed by the reported latency, and the limiter's ceiling.

constexpr int blockSize = 512;
constexpr double pi = juce::MathConstants<double>::pi;

using Signal = std::vector<float>;

/** After the fade-in that follows the LV2 host's restore at preparation, and the filters, settled. */
constexpr int settledFrom = 16384;

Signal sines (double sampleRate, int numSamples)
{
    Signal signal ((size_t) numSamples);
    for (int n = 0; n < numSamples; ++n)
        signal[(size_t) n] = 0.25f * (float) (std::sin (2.0 * pi * 0.011 * sampleRate * n / sampleRate)
                                              + std::sin (2.0 * pi * 0.067 * sampleRate * n / sampleRate + 0.3));
    return signal;
}

std::pair<Signal, Signal> run (juce::AudioPluginInstance& plugin, Signal left, Signal right)
{
    juce::MidiBuffer midi;
    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        const auto length = std::min ((size_t) blockSize, left.size() - start);
        float* channels[2] { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, (int) length);
        plugin.processBlock (buffer, midi);
    }
    return { left, right };
}

Signal negated (Signal signal)
{
    for (auto& x : signal)
        x = -x;
    return signal;
}

/** The largest difference between the output and the input delayed by the latency, from `from`. */
double errorAgainstDelayed (const Signal& output, const Signal& input, int latency, size_t from)
{
    double worst = 0.0;
    for (size_t n = from; n < output.size(); ++n)
        worst = std::max (worst, std::abs ((double) output[n] - (double) input[n - (size_t) latency]));
    return worst;
}

int latencyOf (juce::AudioPluginInstance& plugin)
{
    // A VST3 plug-in announces a latency from its own message thread, an LV2 one after a block.
    qrvRunMessageLoopUntil ([&plugin] { return plugin.getLatencySamples() > 0; }, 1000);
    return plugin.getLatencySamples();
}

class Hosted : public ::testing::TestWithParam<const char*>
{
protected:
    bool isVst3() const { return juce::String (GetParam()) == "VST3"; }
    QRVHostedPluginFormat format() const { return isVst3() ? qrvVst3Format() : qrvLv2Format(); }

    std::unique_ptr<juce::AudioPluginInstance> createPrepared (double sampleRate)
    {
        auto plugin = qrvCreateHostedPlugin (format(), sampleRate, blockSize);
        if (plugin != nullptr)
            plugin->prepareToPlay (sampleRate, blockSize);
        return plugin;
    }

    /** Restores the plug-in's own state after an edit of its document. */
    void restoreEdited (juce::AudioPluginInstance& plugin, const std::function<void (juce::XmlElement&)>& edit)
    {
        auto document = qrvPluginDocumentInHostState (plugin, isVst3());
        ASSERT_NE (document, nullptr);
        edit (*document);

        juce::MemoryBlock chunk, hostState;
        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        plugin.getStateInformation (hostState);
        const auto replaced = qrvWithPluginChunk (hostState, chunk, isVst3());
        plugin.setStateInformation (replaced.getData(), (int) replaced.getSize());
    }

    static juce::XmlElement& appState (juce::XmlElement& document) { return *document.getChildByName ("App_State"); }
};

class HostedAtRate : public ::testing::TestWithParam<std::tuple<const char*, double>>
{
protected:
    QRVHostedPluginFormat format() const
    {
        return juce::String (std::get<0> (GetParam())) == "VST3" ? qrvVst3Format() : qrvLv2Format();
    }
};

//==============================================================================
TEST_P (HostedAtRate, NaNInfinitiesAndTheLargestFloatsNeverReachTheOutputAndTheSignalComesBack)
{
    const double sampleRate = std::get<1> (GetParam());
    auto plugin = qrvCreateHostedPlugin (format(), sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);

    const auto input = sines (sampleRate, settledFrom + 16 * blockSize);
    auto left = input, right = negated (input);

    // Three bad blocks after the settling: NaN, infinities, the largest floats of both signs.
    const size_t bad = settledFrom;
    std::fill (left.begin() + (long) bad, left.begin() + (long) bad + 200, std::numeric_limits<float>::quiet_NaN());
    right[bad + 300] = std::numeric_limits<float>::quiet_NaN();
    left[bad + blockSize + 7] = std::numeric_limits<float>::infinity();
    right[bad + blockSize + 8] = -std::numeric_limits<float>::infinity();
    for (size_t n = bad + 2 * blockSize; n < bad + 3 * blockSize; n += 3)
    {
        left[n] = FLT_MAX;
        right[n] = -FLT_MAX;
    }

    const auto [outLeft, outRight] = run (*plugin, left, right);
    for (size_t n = 0; n < outLeft.size(); ++n)
        ASSERT_TRUE (std::isfinite (outLeft[n]) && std::isfinite (outRight[n])) << "sample " << n;

    // One block after the last bad one (and the latency), the output is the input again.
    const int latency = latencyOf (*plugin);
    const size_t back = bad + 4 * blockSize + (size_t) latency;
    EXPECT_LT (errorAgainstDelayed (outLeft, input, latency, back), 0.03);
    EXPECT_LT (errorAgainstDelayed (outRight, negated (input), latency, back), 0.03);
}

INSTANTIATE_TEST_SUITE_P (FormatsAndRates, HostedAtRate,
                          ::testing::Combine (::testing::Values ("VST3", "LV2"),
                                              ::testing::Values (8000.0, 22050.0, 48000.0, 192000.0)));

//==============================================================================
TEST_P (Hosted, AWiringThatLeavesAChannelWithoutItsSourceIsReplacedAndBothChannelsSound)
{
    constexpr double sampleRate = 48000.0;
    auto plugin = createPrepared (sampleRate);
    ASSERT_NE (plugin, nullptr);

    // The right channel's link from the effect to the output is gone.
    restoreEdited (*plugin, [] (juce::XmlElement& document)
    {
        auto* connections = appState (document).getChildByName ("Connections");
        for (auto* connection : connections->getChildIterator())
            if (connection->getStringAttribute ("SourceChannel") == "AudioOut1")
            {
                connections->removeChildElement (connection, true);
                break;
            }
    });

    const auto input = sines (sampleRate, settledFrom + 8192);
    const auto [left, right] = run (*plugin, input, negated (input));
    const int latency = latencyOf (*plugin);
    EXPECT_LT (errorAgainstDelayed (left, input, latency, settledFrom), 0.01);
    EXPECT_LT (errorAgainstDelayed (right, negated (input), latency, settledFrom), 0.01);

    const auto saved = qrvPluginDocumentInHostState (*plugin, isVst3());
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (appState (*saved).getChildByName ("Connections")->getNumChildElements(), 4);
}

TEST_P (Hosted, WithTheLimiterOnNoSampleExceedsItsCeilingUnderTheProcessorsOversampling)
{
    constexpr double sampleRate = 44100.0;
    auto plugin = createPrepared (sampleRate);
    ASSERT_NE (plugin, nullptr);

    restoreEdited (*plugin, [] (juce::XmlElement& document)
    {
        appState (document).getChildByName ("Global_Properties")->setAttribute ("OversamplingFactor", 1);
        appState (document).getChildByName ("Node_Properties")->getChildByName ("QRVTiravoNode_Main")->setAttribute ("LimitingOption", 1);
        appState (document).getChildByName ("Parameters")->getChildByName ("QRVTiravoNode_Main_InputGain")->setAttribute ("mapped_value", 12.0);
        appState (document).getChildByName ("Parameters")->getChildByName ("QRVTiravoNode_Main_InputGain")->setAttribute ("unmapped_value", 1.0);
    });

    // Full-scale squares: steps that make the down-sampling filters ring past the limiter.
    Signal left ((size_t) settledFrom + 16384), right (left.size());
    for (size_t n = 0; n < left.size(); ++n)
    {
        left[n] = (n / 37) % 2 == 0 ? 1.0f : -1.0f;
        right[n] = (n / 211) % 2 == 0 ? 0.9f : -0.9f;
    }
    const auto [outLeft, outRight] = run (*plugin, left, right);

    float peak = 0.0f;
    for (size_t n = 0; n < outLeft.size(); ++n)
        peak = std::max ({ peak, std::abs (outLeft[n]), std::abs (outRight[n]) });
    EXPECT_LE (peak, 0.94406092f);
    EXPECT_GT (peak, 0.9f) << "the limiter works close to its ceiling";
}

TEST_P (Hosted, TheHostShowsTheParameterValuesOfARestoredState)
{
    auto plugin = createPrepared (48000.0);
    ASSERT_NE (plugin, nullptr);
    // An LV2 host lists the parameters in the order of the plug-in's description, not by index.
    juce::AudioProcessorParameter* morph = nullptr;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) == "Morph")
            morph = parameter;
    ASSERT_NE (morph, nullptr);
    EXPECT_EQ (morph->getValue(), 0.0f);

    restoreEdited (*plugin, [] (juce::XmlElement& document)
    {
        auto* saved = appState (document).getChildByName ("Parameters")->getChildByName ("QRVTiravoNode_Main_Morph");
        saved->setAttribute ("mapped_value", 0.29);
        saved->setAttribute ("unmapped_value", 0.29);
    });

    // The host learns the value from the plug-in: at once (VST3) or with its next block (LV2).
    EXPECT_TRUE (qrvProcessUntil (*plugin, blockSize, [morph] { return std::abs (morph->getValue() - 0.29f) < 1.0e-4f; }))
        << morph->getValue();
}

TEST_P (Hosted, TheHostHearsOfALatencyChangeOnlyWhenTheLatencyChanges)
{
    struct LatencyNotes : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.latencyChanged)
                ++count;
        }
        std::atomic<int> count { 0 };
    } notes;

    constexpr double sampleRate = 44100.0;
    auto plugin = createPrepared (sampleRate);
    ASSERT_NE (plugin, nullptr);
    // A VST3 host hears of the first latency through its message loop, an LV2 one after a block.
    qrvProcessUntil (*plugin, blockSize, [&plugin] { return plugin->getLatencySamples() > 0; }, 1000);
    qrvRunMessageLoopUntil ([&plugin] { return plugin->getLatencySamples() > 0; }, 2000);
    qrvRunMessageLoopFor (100);
    const int latency = plugin->getLatencySamples();
    ASSERT_GT (latency, 0);
    plugin->addListener (&notes);

    // The same state again and again, and the same preparation: nothing to tell.
    juce::MemoryBlock same;
    plugin->getStateInformation (same);
    for (int i = 0; i < 3; ++i)
        plugin->setStateInformation (same.getData(), (int) same.getSize());
    plugin->prepareToPlay (sampleRate, blockSize);
    qrvProcessUntil (*plugin, blockSize, [] { return false; }, 300);
    qrvRunMessageLoopFor (200);
    EXPECT_EQ (notes.count.load(), 0);
    EXPECT_EQ (plugin->getLatencySamples(), latency);

    // Two stages of the processor's oversampling: a new latency, told.
    restoreEdited (*plugin, [] (juce::XmlElement& document)
    {
        appState (document).getChildByName ("Global_Properties")->setAttribute ("OversamplingFactor", 2);
    });
    qrvProcessUntil (*plugin, blockSize, [&plugin, latency] { return plugin->getLatencySamples() != latency; }, 1000);
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&plugin, latency] { return plugin->getLatencySamples() != latency; }, 2000));
    EXPECT_GE (notes.count.load(), 1);
    plugin->removeListener (&notes);
}

TEST (HostedLv2, AStateStringThatCannotBeTheStateIsRefusedWithTheStateAsItWas)
{
    // The LV2 wrapper keeps the state as "<bytes>.<base-64 characters>" in the host's session. A
    // count the characters cannot carry once made the wrapper allocate it: "-1." threw
    // std::bad_alloc through the host's C code.
    auto plugin = qrvCreateHostedPlugin (qrvLv2Format(), 48000.0, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, blockSize);

    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto chunkBefore = qrvPluginChunkInHostState (hostState, false);
    const juce::String marker (":StateString> \"");
    const auto text = hostState.toString();

    for (const char* encoded : { "-1.AAAA", "2147483647.AAAA", "99999999999999999999.AAAA", "100.AAAA", "abc", ".AAAA", "" })
    {
        const auto replaced = text.upToFirstOccurrenceOf (marker, true, false) + encoded
                              + text.fromFirstOccurrenceOf (marker, false, false).fromFirstOccurrenceOf ("\"", true, false);
        juce::MemoryBlock hostile;
        hostile.append (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8() + 1);
        plugin->setStateInformation (hostile.getData(), (int) hostile.getSize());

        juce::MemoryBlock after;
        plugin->getStateInformation (after);
        EXPECT_EQ (qrvPluginChunkInHostState (after, false), chunkBefore) << encoded;
    }

    // And the instance still makes sound of its input.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    double level = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int n = 0; n < blockSize; ++n)
                buffer.setSample (channel, n, 0.25f * (float) std::sin (0.05 * (block * blockSize + n)));
        plugin->processBlock (buffer, midi);
        level = buffer.getRMSLevel (0, 0, blockSize);
    }
    EXPECT_NEAR (level, 0.25 / std::sqrt (2.0), 0.02);
}

/** The plug-in's chunk as JUCE's VST3 wrapper writes it: the plug-in's own state, eight zero
    bytes, the wrapper's private tree (the bypass), the tree's byte count and the wrapper's mark. */
juce::MemoryBlock withPrivateSection (const juce::MemoryBlock& pluginState, const juce::MemoryBlock& tree, juce::uint64 statedSize)
{
    juce::MemoryOutputStream out;
    out.write (pluginState.getData(), pluginState.getSize());
    out.writeInt64 (0);
    out.write (tree.getData(), tree.getSize());
    out.writeInt64 ((juce::int64) statedSize);
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

juce::MemoryBlock privateTree (const std::function<void (juce::MemoryOutputStream&)>& write)
{
    juce::MemoryOutputStream out;
    write (out);
    return out.getMemoryBlock();
}

TEST (HostedVst3, AChunkWhosePrivateSectionIsDamagedOrHostileIsRestoredWithoutIt)
{
    // JUCE's wrapper keeps the host's bypass after the plug-in's own state, and read it back by
    // the byte count at the end of the chunk and with JUCE's tree reader: a count beyond the
    // chunk had it read before the chunk's start, a tree nested a million levels deep overflowed
    // the stack, and a value stating two thousand million items took memory until none was left,
    // all in the host's setState.
    auto plugin = qrvCreateHostedPlugin (qrvVst3Format(), 48000.0, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, blockSize);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    juce::AudioProcessorParameter* morph = nullptr;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) == "Morph")
            morph = parameter;
    ASSERT_NE (morph, nullptr);

    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto document = qrvPluginDocumentInHostState (*plugin, true);
    ASSERT_NE (document, nullptr);

    const auto bypassTree = [] (bool bypassed)
    {
        juce::ValueTree tree ("JUCEPrivateData");
        tree.setProperty ("Bypass", bypassed, nullptr);
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    };
    const auto deepTree = privateTree ([] (juce::MemoryOutputStream& out)
    {
        for (int level = 0; level < 1000000; ++level)
        {
            out.writeString ("n");
            out.writeCompressedInt (0);
            out.writeCompressedInt (1);
        }
        out.writeString ("n");
        out.writeCompressedInt (0);
        out.writeCompressedInt (0);
    });
    // A property whose value states two thousand million items, then the bypass.
    const auto hugeArrayTree = privateTree ([] (juce::MemoryOutputStream& out)
    {
        out.writeString ("JUCEPrivateData");
        out.writeCompressedInt (2);
        out.writeString ("Other");
        out.writeCompressedInt (6);
        out.writeByte (7);
        out.writeCompressedInt (std::numeric_limits<int>::max());
        out.writeString ("Bypass");
        out.writeCompressedInt (1);
        out.writeByte (2);
        out.writeCompressedInt (0);
    });
    // The bypass, then two thousand million children stated and none there.
    const auto hugeChildCountTree = privateTree ([] (juce::MemoryOutputStream& out)
    {
        out.writeString ("JUCEPrivateData");
        out.writeCompressedInt (1);
        out.writeString ("Bypass");
        out.writeCompressedInt (1);
        out.writeByte (2);
        out.writeCompressedInt (std::numeric_limits<int>::max());
    });

    // The byte count the chunk states, from the tree's and from all the bytes before the count.
    using Stated = juce::uint64 (*) (juce::uint64 treeBytes, juce::uint64 bytesBeforeCount);
    const Stated asWritten = [] (juce::uint64 treeBytes, juce::uint64) { return treeBytes; };
    const Stated oneBeyondTheChunk = [] (juce::uint64, juce::uint64 before) { return before + 1; };
    const Stated largest = [] (juce::uint64, juce::uint64) { return std::numeric_limits<juce::uint64>::max(); };
    const Stated half = [] (juce::uint64, juce::uint64) { return juce::uint64 (1) << 63; };

    struct Case { const char* what; juce::MemoryBlock tree; Stated stated; bool bypassed; };
    const Case cases[] {
        { "the wrapper's own section, bypassed", bypassTree (true), asWritten, true },
        { "the wrapper's own section, playing", bypassTree (false), asWritten, false },
        { "a byte count one beyond the chunk", bypassTree (true), oneBeyondTheChunk, false },
        { "the largest byte count", bypassTree (true), largest, false },
        { "a byte count of 2^63", bypassTree (true), half, false },
        { "a value of two thousand million items", hugeArrayTree, asWritten, true },
        { "a tree nested a million levels deep", deepTree, asWritten, false },
        { "two thousand million children stated", hugeChildCountTree, asWritten, true },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE (c.what);

        // Each restore carries a Morph of its own, so that the host shows that it landed.
        const auto morphValue = 0.05 * (double) (i + 1);
        auto edited = std::make_unique<juce::XmlElement> (*document);
        for (auto* name : { "mapped_value", "unmapped_value" })
            edited->getChildByName ("App_State")->getChildByName ("Parameters")->getChildByName ("QRVTiravoNode_Main_Morph")->setAttribute (name, morphValue);
        juce::MemoryBlock pluginState;
        juce::AudioProcessor::copyXmlToBinary (*edited, pluginState);

        const auto bytesBeforeCount = (juce::uint64) (pluginState.getSize() + sizeof (juce::int64) + c.tree.getSize());
        const auto chunk = withPrivateSection (pluginState, c.tree, c.stated ((juce::uint64) c.tree.getSize(), bytesBeforeCount));
        const auto replaced = qrvWithPluginChunk (hostState, chunk, true);
        plugin->setStateInformation (replaced.getData(), (int) replaced.getSize());

        EXPECT_TRUE (qrvProcessUntil (*plugin, blockSize, [&] { return std::abs (morph->getValue() - (float) morphValue) < 1.0e-4f; }))
            << morph->getValue();
        EXPECT_EQ (bypass->getValue(), c.bypassed ? 1.0f : 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Hosted, ::testing::Values ("VST3", "LV2"));

} // namespace
} // namespace QRVHostedBadInputTest
