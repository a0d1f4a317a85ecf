/*
 * Drives the oversampling on its own, without a processor, in the order a block takes: prepare,
 * then up to the graph's rate, then back down. The audio test compares a sine with itself shifted
 * by the reported latency, and the MIDI tests check that events move by the same up-sampling
 * delay. Each test prepares its own instance, and events that miss a block stay in that instance
 * for its next call.
 */
#include "processor/QRVProcessorOversampling.h"

#include <gtest/gtest.h>

#include <cmath>

namespace QRVProcessorOversamplingTest
{
namespace
{

// The processor-level oversampling: sizes, latencies and the MIDI timing around the graph.

TEST (QRVProcessorOversampling, SizesRatesAndLatenciesFollowTheStages)
{
    QRVProcessorOversampling oversampling (nullptr);

    struct Case { int stages; int factor; };
    // Each stage doubles the rate, so two stages turn 48000 Hz and 512 samples into 192000 Hz and
    // 2048.
    for (const auto c : { Case { 0, 1 }, Case { 1, 2 }, Case { 2, 4 } })
    {
        oversampling.prepare (48000.0, 512, c.stages);
        EXPECT_EQ (oversampling.getFactor(), c.factor);
        EXPECT_EQ (oversampling.getOversampledRate(), 48000.0 * c.factor);
        EXPECT_EQ (oversampling.getOversampledBlockSize(), 512 * c.factor);

        // The stages' up and down latencies make up the total, each rounded on its own.
        EXPECT_NEAR (oversampling.getUpSamplingLatency() + oversampling.getDownSamplingLatency(),
                     oversampling.getLatencyInSamples(), 1.0) << c.stages;
        // No stages means exactly zero latency, and one or two stages must report some.
        EXPECT_EQ (c.stages == 0, oversampling.getLatencyInSamples() == 0.0f);
    }
}

TEST (QRVProcessorOversampling, UpAndDownAgainGivesTheInputDelayedByTheLatency)
{
    QRVProcessorOversampling oversampling (nullptr);
    oversampling.prepare (48000.0, 256, 1);

    constexpr int numSamples = 256, numBlocks = 16;
    std::vector<float> input ((size_t) (numSamples * numBlocks)), output (input.size());
    for (size_t n = 0; n < input.size(); ++n)
        input[n] = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) n / 48000.0);

    for (int block = 0; block < numBlocks; ++block)
    {
        std::vector<float> left (input.begin() + block * numSamples, input.begin() + (block + 1) * numSamples), right (left);
        float* work[2] { left.data(), right.data() };
        auto graphBuffer = oversampling.processUp (work, 2, numSamples);
        EXPECT_EQ (graphBuffer.getNumSamples(), 2 * numSamples);

        // The left output alone is compared, so the right one goes into the scratch vector.
        float* host[2] { output.data() + block * numSamples, left.data() };
        oversampling.processDown (host, 2, numSamples);
    }

    // Integer-latency compensation is off: the delay has a fractional part.
    const double delay = oversampling.getLatencyInSamples();
    // Half of the 4096 samples are skipped, which leaves out the filters' start-up.
    for (size_t n = 2048; n < output.size(); ++n)
    {
        const double t = (double) n - delay;
        const double expected = 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * t / 48000.0);
        ASSERT_NEAR (output[n], expected, 0.01) << n;
    }
}

TEST (QRVProcessorOversampling, MidiMovesToOversampledTimesAndWhatDoesNotFitWaitsForTheNextBlock)
{
    QRVProcessorOversampling oversampling (nullptr);
    oversampling.prepare (48000.0, 64, 1);
    const int up = oversampling.getUpSamplingLatency();
    // With no delay the event at 63 would land at 126, inside the block of 128, and nothing would
    // be left to wait.
    ASSERT_GT (up, 0);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    host.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f), 63);

    oversampling.mapMidiUp (host, 128);
    std::vector<int> times;
    for (const auto metadata : oversampling.getUpRateMidi())
        times.push_back (metadata.samplePosition);
    ASSERT_EQ (times.size(), 1u);
    // The delay is added at the host's rate and then doubled: a delay of 10 would put the event at
    // 26.
    EXPECT_EQ (times[0], (3 + up) * 2);

    // The second event lands past the block and opens the next one, at its overshoot.
    oversampling.mapMidiUp (juce::MidiBuffer(), 128);
    times.clear();
    for (const auto metadata : oversampling.getUpRateMidi())
        times.push_back (metadata.samplePosition);
    ASSERT_EQ (times.size(), 1u);
    // With that same delay of 10 the event lands at 146, which is 18 in the next block.
    EXPECT_EQ (times[0], (63 + up) * 2 - 128);
}

TEST (QRVProcessorOversampling, WithoutStagesHostMidiKeepsItsTimesAndLateEventsAreDropped)
{
    QRVProcessorOversampling oversampling (nullptr);
    oversampling.prepare (48000.0, 64, 0);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 5);
    host.addEvent (juce::MidiMessage::noteOn (1, 61, 0.5f), 64);
    oversampling.mapMidiUp (host, 64);

    juce::MidiBuffer out;
    oversampling.mapMidiDown (out, 64);
    // A block of 64 has positions 0 to 63, so the event at 64 is dropped and not carried over.
    ASSERT_EQ (out.getNumEvents(), 1);
    EXPECT_EQ ((*out.begin()).samplePosition, 5);
}

} // namespace
} // namespace QRVProcessorOversamplingTest
