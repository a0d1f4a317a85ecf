#include "host/QRVHostedPlugin.h"

#include "definitions/QRVParameters.h"

#include "support/QRVAllocationCounter.h"
#include "support/QRVOnePeakState.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTimelinePlayHead.h"
#include "support/QRVToneFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace QRVHostedConditionsTest
{
namespace
{

// The built plug-in in JUCE's VST3 and LV2 hosting under conditions a host may legally choose:
// rates from 8 kHz to 768 kHz, a second preparation at another rate without a release, blocks of
// zero, one or more samples than announced with the size changing on every call (also while the
// host's timeline plays), a mono input with the stereo output, offline rendering and bypass
// switched between blocks. Ground truth: a
// second instance of the plug-in prepared once and played in plain blocks of the announced size.

namespace
{

constexpr int maximumBlockSize = 512;

using Signal = std::vector<float>;

struct Output
{
    Signal left, right;
};

/** Plays left and right through in blocks cycling through the sizes; before each block calls
    `beforeBlock` with the block's number and first sample. Where `allocations` is given, adds to
    it what the calling thread allocated within the blocks. */
Output play (juce::AudioPluginInstance& plugin, const Signal& left, const Signal& right, const std::vector<int>& blockSizes,
             const std::function<void (int block, size_t start)>& beforeBlock = {}, long* allocations = nullptr)
{
    Output output { left, right };
    juce::MidiBuffer midi;
    size_t start = 0;
    for (int block = 0; start < left.size(); ++block)
    {
        const auto length = std::min ((size_t) blockSizes[(size_t) block % blockSizes.size()], left.size() - start);
        float* channels[2] { output.left.data() + start, output.right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, (int) length);
        if (beforeBlock)
            beforeBlock (block, start);

        const QRVAllocationCounter::Scope counting;
        plugin.processBlock (buffer, midi);
        if (allocations != nullptr)
            *allocations += counting.getCount();
        start += length;
    }
    return output;
}

double worstDifference (const Signal& a, const Signal& b, size_t from)
{
    double worst = 0.0;
    for (size_t n = from; n < a.size(); ++n)
        worst = std::max (worst, std::isfinite (a[n]) ? std::abs ((double) a[n] - (double) b[n]) : 1.0e30);
    return worst;
}

/** Samples after which the fade-in that follows the LV2 host's restore at preparation, and the
    filters, have settled. */
size_t settledAfter (double sampleRate)
{
    return (size_t) std::max (16384.0, 0.25 * sampleRate);
}

class HostedConditions : public ::testing::TestWithParam<std::tuple<const char*, double>>
{
protected:
    bool isVst3() const { return juce::String (std::get<0> (GetParam())) == "VST3"; }
    double rate() const { return std::get<1> (GetParam()); }
    QRVHostedPluginFormat format() const { return isVst3() ? qrvVst3Format() : qrvLv2Format(); }

    std::unique_ptr<juce::AudioPluginInstance> createPrepared()
    {
        auto plugin = qrvCreateHostedPlugin (format(), rate(), maximumBlockSize);
        if (plugin != nullptr)
            plugin->prepareToPlay (rate(), maximumBlockSize);
        return plugin;
    }

    /** Restores the plug-in's state with one stereo peak of 9 dB at 1 kHz in place of its paths. */
    void withPeak (juce::AudioPluginInstance& plugin)
    {
        auto document = qrvPluginDocumentInHostState (plugin, isVst3());
        ASSERT_NE (document, nullptr);
        ASSERT_TRUE (qrvPutOnePeakInState (*document, 1000.0, 9.0));
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        qrvRestorePluginChunk (plugin, chunk, isVst3());
    }

    /** The plain run of a fresh instance, prepared once, in blocks of the announced size. */
    Output reference (const Signal& left, const Signal& right)
    {
        auto plugin = createPrepared();
        if (plugin == nullptr)
            return {};
        return play (*plugin, left, right, { maximumBlockSize });
    }
};

const std::vector<int> oddSizes { 1, 2, 3, 0, 7, 511, 1, 333, 0, 64, 1000, 5, 512 };
}

//==============================================================================
TEST_P (HostedConditions, OddBlocksAndASecondPreparationAtAnotherRateSoundAsPlainBlocks)
{
    const int numSamples = (int) settledAfter (rate()) + 16384;
    const auto left = qrvTwoSines (numSamples), right = qrvTwoSines (numSamples, 1.0);
    const auto expected = reference (left, right);

    auto plugin = qrvCreateHostedPlugin (format(), rate() == 8000.0 ? 768000.0 : 8000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (rate() == 8000.0 ? 768000.0 : 8000.0, 256);
    play (*plugin, qrvTwoSines (4096), qrvTwoSines (4096), { 256 });
    plugin->prepareToPlay (rate(), maximumBlockSize);
    const auto result = play (*plugin, left, right, oddSizes);

    EXPECT_LT (worstDifference (result.left, expected.left, settledAfter (rate())), 1.0e-5);
    EXPECT_LT (worstDifference (result.right, expected.right, settledAfter (rate())), 1.0e-5);
}

TEST_P (HostedConditions, BlocksLongerThanAnnouncedWhileTheTransportPlaysSoundAsPlainBlocks)
{
    const int numSamples = (int) settledAfter (rate()) + 16384;
    const auto left = qrvTwoSines (numSamples), right = qrvTwoSines (numSamples, 1.0);

    // The host's timeline plays on, sample for sample with the blocks, and the host moves the
    // Scale parameter where both runs start a block (every 4096 samples): the peak's gain glides,
    // and would jump where the effect took the timeline for one that skipped.
    QRVTimelinePlayHead timeline;
    juce::AudioPluginInstance* playing = nullptr;
    const auto followTimeline = [&timeline, &playing] (int, size_t start)
    {
        timeline.moveTo ((juce::int64) start);
        if (start % 4096 == 0)
            playing->getParameters()[QRVParameters::SCALE_INDEX]->setValue ((start / 4096) % 2 == 0 ? 1.0f : 0.2f);
    };

    // A drawn peak, whose filters a jump of the timeline would flush.
    auto reference = createPrepared();
    ASSERT_NE (reference, nullptr);
    withPeak (*reference);
    reference->setPlayHead (&timeline);
    playing = reference.get();
    const auto expected = play (*reference, left, right, { maximumBlockSize }, followTimeline);

    auto plugin = createPrepared();
    ASSERT_NE (plugin, nullptr);
    withPeak (*plugin);
    plugin->setPlayHead (&timeline);
    playing = plugin.get();
    const auto result = play (*plugin, left, right, { 1000, 24, 1537, 511, 1024 }, followTimeline);

    // The glides step with the blocks the effect is handed, which differ here: the bound leaves
    // room for their rounding, far below a reset or a snapped gain.
    EXPECT_LT (worstDifference (result.left, expected.left, settledAfter (rate())), 1.0e-4);
    EXPECT_LT (worstDifference (result.right, expected.right, settledAfter (rate())), 1.0e-4);
}

TEST_P (HostedConditions, AfterItsFirstBlocksThePlugInAllocatesNothingOnTheHostsThread)
{
    ASSERT_TRUE (QRVAllocationCounter::isCountingAvailable());
    auto plugin = createPrepared();
    ASSERT_NE (plugin, nullptr);

    // The first blocks may settle what a restore or a preparation left to them, and the first
    // block longer than announced may make room for its length.
    const auto signal = qrvTwoSines ((int) settledAfter (rate()));
    play (*plugin, signal, signal, { maximumBlockSize, 1000 });

    // The host's thread counts what the host and the plug-in allocate within each block (JUCE's
    // hosting itself allocates nothing there), with lengths that grow and shrink from block to
    // block.
    long allocations = 0;
    play (*plugin, qrvTwoSines (16384), qrvTwoSines (16384, 1.0), { maximumBlockSize, 1, 333, 0, 7, 1000 }, {}, &allocations);
    EXPECT_EQ (allocations, 0);
}

TEST_P (HostedConditions, AMonoInputFeedsBothOutputs)
{
    const int numSamples = (int) settledAfter (rate()) + 16384;
    const auto signal = qrvTwoSines (numSamples);
    const auto expected = reference (signal, signal);

    auto plugin = qrvCreateHostedPlugin (format(), rate(), maximumBlockSize);
    ASSERT_NE (plugin, nullptr);
    auto layout = plugin->getBusesLayout();
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    if (! plugin->setBusesLayout (layout))
    {
        // An LV2 plug-in's ports are fixed: its host cannot choose another layout.
        ASSERT_FALSE (isVst3());
        GTEST_SKIP() << "LV2 hosting keeps the plug-in's ports";
    }
    plugin->prepareToPlay (rate(), maximumBlockSize);

    const auto result = play (*plugin, signal, qrvTwoSines (numSamples, 2.0), oddSizes);
    EXPECT_LT (worstDifference (result.left, expected.left, settledAfter (rate())), 1.0e-5);
    EXPECT_LT (worstDifference (result.right, expected.right, settledAfter (rate())), 1.0e-5);
}

TEST_P (HostedConditions, OfflineSwitchedOnAndOffBetweenBlocksChangesNothingOfTheSound)
{
    const int numSamples = (int) settledAfter (rate()) + 16384;
    const auto left = qrvTwoSines (numSamples), right = qrvTwoSines (numSamples, 1.0);
    const auto expected = reference (left, right);

    auto plugin = createPrepared();
    ASSERT_NE (plugin, nullptr);
    auto& instance = *plugin;
    const auto result = play (instance, left, right, { maximumBlockSize, 100, 1, 411 },
                              [&instance] (int block, size_t) { instance.setNonRealtime ((block / 3) % 2 == 1); });
    EXPECT_LT (worstDifference (result.left, expected.left, settledAfter (rate())), 1.0e-5);
    EXPECT_LT (worstDifference (result.right, expected.right, settledAfter (rate())), 1.0e-5);
}

TEST_P (HostedConditions, ALongBypassGivesTheDelayedInputAndThenThePlainSoundAgain)
{
    auto plugin = createPrepared();
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    if (bypass == nullptr)
        GTEST_SKIP() << std::get<0> (GetParam()) << " hosting offers no bypass parameter";

    const size_t settled = settledAfter (rate());
    const int numSamples = (int) (3 * settled) + 16384;
    const auto left = qrvTwoSines (numSamples), right = qrvTwoSines (numSamples, 1.0);
    const auto expected = reference (left, right);

    const int bypassFrom = (int) settled / maximumBlockSize + 1, bypassTo = (int) (2 * settled) / maximumBlockSize;
    const auto result = play (*plugin, left, right, { maximumBlockSize },
                              [&] (int block, size_t) { bypass->setValue (block >= bypassFrom && block < bypassTo ? 1.0f : 0.0f); });

    const int latency = plugin->getLatencySamples();
    for (int n = (bypassFrom + 1) * maximumBlockSize + latency; n < bypassTo * maximumBlockSize; ++n)
    {
        ASSERT_NEAR (result.left[(size_t) n], left[(size_t) (n - latency)], 1.0e-6) << n;
        ASSERT_NEAR (result.right[(size_t) n], right[(size_t) (n - latency)], 1.0e-6) << n;
    }
    const size_t back = (size_t) bypassTo * maximumBlockSize + settled;
    EXPECT_LT (worstDifference (result.left, expected.left, back), 1.0e-4);
    EXPECT_LT (worstDifference (result.right, expected.right, back), 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P (FormatsAndRates, HostedConditions,
                          ::testing::Combine (::testing::Values ("VST3", "LV2"),
                                              ::testing::Values (8000.0, 44100.0, 768000.0)));
}
}
