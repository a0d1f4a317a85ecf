/*
 * Runs the whole effect node on test signals and compares what leaves it with the input delayed by
 * the reported latency, with a second node's output or with expected levels. runNode feeds the
 * signal in host-sized blocks with the right channel inverted, and maxErrorAgainstDelayed removes
 * the latency and skips the settling time. Tests of parameter values mostly build their own nodes
 * and bind the fixture's parameters to them, so one setMapped call reaches each node bound to that
 * parameter. The SIMD switches are static and outlast a node, so tests that change them set them
 * back to allowed.
 */
#include "engine/node/QRVTiravoNode.h"

#include "core/parameters/QRVParameter.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/dsp/QRVSimdSupport.h"
#include "engine/node/QRVNodeHandler_Parameters.h"

#include "support/QRVAllocationCounter.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "support/QRVToneFit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace QRVTiravoNodeTest
{
namespace
{

namespace
{
    /** Two sines well inside the passband of every oversampling stage. */
    std::vector<float> makeTestSignal (double sampleRate, int numSamples, float amplitude = 0.25f)
    {
        // Each sine has the given amplitude, so the sum stays within twice that: 0.5 for the
        // default of 0.25, the peak on which the error bounds further down are based.
        std::vector<float> signal ((size_t) numSamples);
        for (int n = 0; n < numSamples; ++n)
            signal[(size_t) n] = amplitude * (float) (std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * n / sampleRate)
                                                      + std::sin (2.0 * juce::MathConstants<double>::pi * 3000.0 * n / sampleRate + 0.3));
        return signal;
    }

    /** Runs a stereo signal (left = signal, right = -signal) through the node in blocks of the
        given size and returns both output channels. */
    std::pair<std::vector<float>, std::vector<float>> runNode (QRVTiravoNode& node, const std::vector<float>& signal, int blockSize)
    {
        std::vector<float> left (signal), right (signal.size());
        // The inverted right channel makes a swap or a mix of the two channels show up in the
        // comparison.
        for (size_t i = 0; i < signal.size(); ++i)
            right[i] = -signal[i];

        juce::MidiBuffer midi;
        for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
        {
            // The last block takes what is left: 16384 samples in blocks of 1000 end with one of
            // 384.
            const int numSamples = (int) std::min ((size_t) blockSize, signal.size() - start);
            float* channels[2] { left.data() + start, right.data() + start };
            // This buffer refers to the two vectors without copying, so the node writes its output
            // straight into left and right. The node keeps its state between blocks and between
            // calls of runNode.
            juce::AudioBuffer<float> buffer (channels, 2, numSamples);
            node.processBlock (buffer, midi);
        }
        return { left, right };
    }

    /** The largest difference between output[n] and the input delayed by `delay`, after the
        filters have settled. */
    double maxErrorAgainstDelayed (const std::vector<float>& output, const std::vector<float>& input, int delay, float sign = 1.0f)
    {
        double worst = 0.0;
        // Starting at 4096 also keeps the index n - delay from falling below zero, which would
        // wrap round as size_t. The delay must therefore not exceed 4096, and the input must be at
        // least as long as the output, less the delay.
        for (size_t n = 4096; n < output.size(); ++n)
            worst = std::max (worst, std::abs ((double) output[n] - sign * (double) input[n - (size_t) delay]));
        return worst;
    }

    class QRVTiravoNodeTest : public ::testing::Test
    {
    protected:
        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVTiravoNode mNode { &mLocator };
    };

    /** A peak path: +9 dB around 1.3 kHz under the 18 dB scale. */
    QRVTiravo_DSPPath makePeakPath()
    {
        QRVTiravo_DSPPath path;
        path.points.add ({ 0.4f, 0.25f, 0.4f, 0.25f });
        return path;
    }

    /** The node with its eight host parameters bound, set before the first block. */
    class QRVTiravoNodeWithParametersTest : public QRVTiravoNodeTest
    {
    protected:
        void SetUp() override
        {
            // The handler gets plain pointers while the vector owns the parameters through
            // unique_ptr. When the vector grows it moves only the owners, so the addresses already
            // bound stay valid.
            for (int i = 0; i < QRVTiravoNode::numMappedParameters; ++i)
            {
                mParameters.push_back (std::make_unique<QRVParameter> (i, nullptr));
                mNode.getParameterHandler().setParameterPointer (i, mParameters.back().get(), mCache);
            }
        }

        void setMapped (int index, float value)
        {
            // Takes the value in the parameter's own units, such as -12 for a gain in decibels,
            // not the normalised 0..1.
            mParameters[(size_t) index]->setMappedValueIgnoringListenerNotifyingHost (value, nullptr);
        }

        std::map<juce::String, QRVNodeHandler_Parameters::QRVModIdentifierCache> mCache;
        std::vector<std::unique_ptr<QRVParameter>> mParameters;
    };
}

//==============================================================================
// Rate, host block size, prepared block size.
struct QRVTiravoNodeIdentityCase
{
    double sampleRate;
    int blockSize;
    // May be smaller than blockSize; the node then has to split the host's block.
    int preparedBlockSize;
};

class QRVTiravoNodeIdentityTest : public QRVTiravoNodeTest,
                                  public ::testing::WithParamInterface<QRVTiravoNodeIdentityCase>
{
};

TEST_P (QRVTiravoNodeIdentityTest, WithoutPathsTheOutputIsTheInputDelayedByTheReportedLatency)
{
    const auto testCase = GetParam();
    mNode.prepareToPlay (testCase.sampleRate, testCase.preparedBlockSize);
    ASSERT_TRUE (mNode.isPrepared());

    // Each stage doubles the rate: 44.1 kHz needs one to reach the target of 88.2 kHz, 22.05 kHz
    // needs two, and 88.2 kHz or more needs none.
    const int stages = QRVOversampler::stagesToReach (testCase.sampleRate, QRVTiravoNode::oversamplingTargetRate);
    EXPECT_EQ (mNode.getOversampler().getStageCount(), stages);
    if (stages == 0)
        EXPECT_EQ (mNode.getLatencySamples(), 0);
    else
        EXPECT_EQ (mNode.getLatencySamples(), mNode.getOversampler().getLatencyInSamples());
    // The dry signal is held back by the same amount as the wet one, or the two would not line up
    // in the mix.
    EXPECT_EQ (mNode.getDryDelaySamples(), mNode.getLatencySamples());

    const auto input = makeTestSignal (testCase.sampleRate, 16384);
    const auto [left, right] = runNode (mNode, input, testCase.blockSize);

    // One stage: the half-band filters' passband ripple stays well below 0.1 dB (1.2 % of the 0.5
    // peak). Two stages (22.05 kHz) add the fractional-delay filter that makes the latency whole,
    // whose phase drifts at 3 kHz (a quarter of the band): within 6 %. Without oversampling the
    // path is exact.
    const double bound = stages == 0 ? 1.0e-6 : (stages == 1 ? 0.5 * 0.012 : 0.5 * 0.06);
    // The bounds come to 0.006 for one stage and 0.03 for two; later tests use the same two
    // figures.
    EXPECT_LT (maxErrorAgainstDelayed (left, input, mNode.getLatencySamples()), bound);
    EXPECT_LT (maxErrorAgainstDelayed (right, input, mNode.getLatencySamples(), -1.0f), bound);
}

// The cases combine rates needing no, one and two stages with blocks of a single sample, of odd
// lengths, and longer than the prepared size, such as 1000 for 256 and 700 for 100.
INSTANTIATE_TEST_SUITE_P (RatesAndBlockSizes, QRVTiravoNodeIdentityTest,
                          ::testing::Values (QRVTiravoNodeIdentityCase { 44100.0, 512, 512 },
                                             QRVTiravoNodeIdentityCase { 44100.0, 1, 512 },
                                             QRVTiravoNodeIdentityCase { 44100.0, 13, 512 },
                                             QRVTiravoNodeIdentityCase { 44100.0, 1000, 256 },
                                             QRVTiravoNodeIdentityCase { 22050.0, 13, 64 },
                                             QRVTiravoNodeIdentityCase { 48000.0, 333, 128 },
                                             QRVTiravoNodeIdentityCase { 88200.0, 13, 512 },
                                             QRVTiravoNodeIdentityCase { 96000.0, 512, 512 },
                                             QRVTiravoNodeIdentityCase { 192000.0, 700, 100 }));

//==============================================================================
// A block runs in the fewest pieces the piece limit (320 frames) and the prepared size allow, all
// but the last of one length, a whole number of 32 frames: no short tail piece. The graph's chunk
// at 44.1 and 48 kHz (256 and 278 frames) runs as one piece.
TEST (QRVTiravoNodePieces, BlocksRunInTheFewestEvenPieces)
{
    struct Case
    {
        int blockLength, preparedBlockSize;
        std::vector<int> pieces;
    };

    // An example: 321 frames need two pieces; half is 160.5, rounded up to a multiple of 32 gives
    // 192, and 129 are left. 1000 frames need four: 250 rounds up to 256, which leaves 232. For
    // 700 frames prepared for 100, the prepared size caps the piece, although 100 is no multiple
    // of 32.
    const Case cases[] {
        { 256, 256, { 256 } },
        { 278, 278, { 278 } },
        { 190, 278, { 190 } },
        { 320, 1024, { 320 } },
        { 321, 1024, { 192, 129 } },
        { 557, 557, { 288, 269 } },
        { 1000, 1000, { 256, 256, 256, 232 } },
        { 1024, 256, { 256, 256, 256, 256 } },
        { 700, 100, { 100, 100, 100, 100, 100, 100, 100 } },
        { 1, 512, { 1 } },
    };

    for (const auto& c : cases)
    {
        // One length describes the whole split; the loop below cuts the block with it and shortens
        // only the last piece.
        const int length = QRVTiravoNode::pieceLength (c.blockLength, c.preparedBlockSize);
        std::vector<int> pieces;
        for (int start = 0; start < c.blockLength; start += length)
            pieces.push_back (std::min (length, c.blockLength - start));

        EXPECT_EQ (pieces, c.pieces) << c.blockLength << " frames prepared for " << c.preparedBlockSize;
    }
}

//==============================================================================
TEST_F (QRVTiravoNodeTest, AnUnpreparedBlockRendersSilenceAndTheMessageThreadPreparesTheNode)
{
    // Tells the node its rate and block size without preparing it, so the later preparation has
    // values to work with.
    mNode.setRateAndBufferSizeDetails (48000.0, 256);
    ASSERT_FALSE (mNode.isPrepared());

    juce::AudioBuffer<float> buffer (2, 256);
    // Filled with a non-zero level, so that the silence checked afterwards can only come from the
    // node.
    for (int channel = 0; channel < 2; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 256);
    juce::MidiBuffer midi;

    mNode.processBlock (buffer, midi);

    EXPECT_FALSE (mNode.isPrepared()) << "preparing belongs to the message thread";
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    // The preparation is still waiting at this point and takes place once the message loop runs,
    // so the test has to run the loop itself.
    EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return mNode.isPrepared(); }));
    EXPECT_EQ (mNode.getPreparedBlockSize(), 256);
}

// The meters' levels are each block's largest magnitude of the input and of the output, wherever
// it lies in the block (blocks run eight samples at a time with AVX2, with a tail), with AVX2 and
// without.
TEST_F (QRVTiravoNodeTest, TheMetersHoldEachBlocksLargestMagnitude)
{
    mNode.prepareToPlay (44100.0, 256);
    juce::MidiBuffer midi;

    for (const bool avx2 : { true, false })
    {
        // A static switch that applies to all nodes, which is why it is set back at the end.
        QRVSimdSupport::setAvx2AndFmaAllowed (avx2);

        // 203 samples are 25 groups of eight and a tail of three. Places 0 and 7 are the ends of
        // the first group, 100 lies in the middle, and 200 and 202 fall in the tail.
        for (const int place : { 0, 7, 100, 200, 202 })
        {
            juce::AudioBuffer<float> buffer (2, 203);
            for (int n = 0; n < 203; ++n)
            {
                // The background stays at or below 0.04 in magnitude on both channels, far under
                // the two peaks set next.
                buffer.setSample (0, n, 0.01f * (float) (n % 5));
                buffer.setSample (1, n, -0.02f * (float) (n % 3));
            }
            // A negative peak, so a search for the largest value without its magnitude would miss
            // it.
            buffer.setSample (0, place, -0.7f);
            // Mirrored against the left one: with the left peak at 0 the right one is at 202, so
            // the two channels are tested in different parts of the block at once.
            buffer.setSample (1, 202 - place, 0.6f);

            mNode.processBlock (buffer, midi);

            EXPECT_EQ (mNode.getLevel (QRVProcessorNodeBase::INPUT_AMP_LEFT), 0.7f) << place << ", avx2 " << avx2;
            EXPECT_EQ (mNode.getLevel (QRVProcessorNodeBase::INPUT_AMP_RIGHT), 0.6f) << place << ", avx2 " << avx2;
            // processBlock has written its output over the buffer, so this measures what left the
            // node.
            EXPECT_EQ (mNode.getLevel (QRVProcessorNodeBase::OUTPUT_AMP_LEFT), buffer.getMagnitude (0, 0, 203)) << place;
            EXPECT_EQ (mNode.getLevel (QRVProcessorNodeBase::OUTPUT_AMP_RIGHT), buffer.getMagnitude (1, 0, 203)) << place;
        }
    }

    QRVSimdSupport::setAvx2AndFmaAllowed (true);
}

TEST_F (QRVTiravoNodeTest, AnalysersLiveAsLongAsTheNodeAndFollowTheRate)
{
    // Taken before the first preparation, to be compared after a release and a second preparation.
    // A holder of these pointers must not be left with a dead analyser when the host changes the
    // rate.
    auto* input = &mNode.getAnalyzers().getInputAnalyzer();
    auto* output = &mNode.getAnalyzers().getOutputAnalyzer();

    mNode.prepareToPlay (44100.0, 512);
    mNode.releaseResources();
    EXPECT_FALSE (mNode.isPrepared());
    mNode.prepareToPlay (96000.0, 128);

    EXPECT_EQ (&mNode.getAnalyzers().getInputAnalyzer(), input);
    EXPECT_EQ (&mNode.getAnalyzers().getOutputAnalyzer(), output);
    EXPECT_EQ (input->getSampleRate(), 96000.0);
    EXPECT_EQ (output->getSampleRate(), 96000.0);
}

TEST_F (QRVTiravoNodeTest, InvalidPreparationLeavesTheNodeUnprepared)
{
    mNode.prepareToPlay (0.0, 512);
    EXPECT_FALSE (mNode.isPrepared());
    // Each call has one zero and one usable value, so the rate and the block size are shown to be
    // checked separately.
    mNode.prepareToPlay (44100.0, 0);
    EXPECT_FALSE (mNode.isPrepared());
}

//==============================================================================
TEST_F (QRVTiravoNodeTest, OnePathInParallelEqualsThatPathInSeriesUnscaled)
{
    const auto input = makeTestSignal (44100.0, 16384);
    std::vector<float> outputs[2];

    for (bool parallel : { false, true })
    {
        // A new node for each mode, so no filter memory passes from the first run to the second.
        QRVTiravoNode node (&mLocator);
        node.getStateTree().setProperty (QRVTiravoNodeInfo::ParallelModePropertyIdentifier, parallel, nullptr);
        node.setDSPPaths ({ makePeakPath() }, QRVTiravo::Scale18dB, 0);
        node.prepareToPlay (44100.0, 512);
        outputs[parallel ? 1 : 0] = runNode (node, input, 512).first;
    }

    EXPECT_GT (maxErrorAgainstDelayed (outputs[0], input, mNode.getLatencySamples()), 0.05) << "the path filters";
    // Compared from the first sample on: both nodes start from the same state, so there is no
    // settling time to leave out.
    for (size_t n = 0; n < input.size(); ++n)
        ASSERT_FLOAT_EQ (outputs[1][n], outputs[0][n]) << n;
}

TEST_F (QRVTiravoNodeTest, PathsHandedOverWhilePreparedTakeEffectAtTheNextBlock)
{
    mNode.prepareToPlay (44100.0, 512);
    const auto input = makeTestSignal (44100.0, 8192);
    const int latency = mNode.getLatencySamples();

    // Without paths the output is held to the bound for one stage, 0.5 x 0.012 = 0.006. Each run
    // starts the signal afresh while the node still holds the end of the last one; the 4096
    // samples skipped in the comparison cover that join.
    EXPECT_LT (maxErrorAgainstDelayed (runNode (mNode, input, 512).first, input, latency), 0.006);

    mNode.setDSPPaths ({ makePeakPath() }, QRVTiravo::Scale18dB, -1);
    // The bank counts the new path as soon as it is handed over, before a block has run.
    EXPECT_EQ (mNode.getFilterBank().getNumPaths(), 1u);
    EXPECT_GT (maxErrorAgainstDelayed (runNode (mNode, input, 512).first, input, latency), 0.05);

    // An empty list takes the path away again, and the output must come back under the same bound,
    // with no second preparation.
    mNode.setDSPPaths ({}, QRVTiravo::Scale18dB, -1);
    EXPECT_LT (maxErrorAgainstDelayed (runNode (mNode, input, 512).first, input, latency), 0.006);
}

//==============================================================================
TEST_F (QRVTiravoNodeWithParametersTest, LimitingOptionsHoldTheCeilingAndOptionZeroLeavesTheSignal)
{
    for (int option : { 0, 1, 2 })
    {
        QRVTiravoNode node (&mLocator);
        for (int i = 0; i < QRVTiravoNode::numMappedParameters; ++i)
            node.getParameterHandler().setParameterPointer (i, mParameters[(size_t) i].get(), mCache);
        // +12 dB is a factor of about 3.98. The signal below peaks near 0.9, so without a limiter
        // the output goes well past the 2.5 tested for.
        setMapped (QRVParameters::INPUT_GAIN_INDEX, 12.0f);
        node.getStateTree().setProperty (QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier, option, nullptr);
        node.prepareToPlay (44100.0, 256);

        const auto input = makeTestSignal (44100.0, 8192, 0.45f);
        const auto output = runNode (node, input, 256).first;
        float peak = 0.0f;
        // The first 4096 samples are left out, so only the settled part of the output is held to
        // the ceiling.
        for (size_t n = 4096; n < output.size(); ++n)
            peak = std::max (peak, std::abs (output[n]));

        if (option == 0)
            EXPECT_GT (peak, 2.5f) << "+12 dB reaches the output untouched";
        else
            EXPECT_LE (peak, 0.9440609f) << "option " << option;
    }
}

// With paths the output meters take the peaks the bank's guard finds, scaled by a steady output
// gain, whenever nothing else after the guard changes the samples; otherwise a pass over the
// output. Either way each output level is the largest magnitude of the block that leaves the
// node, and each input level that of the input through the input gain, with every kernel.
TEST_F (QRVTiravoNodeWithParametersTest, TheMetersHoldTheLargestMagnitudeWhateverFollowsTheBank)
{
    // The first two rows have a full wet mix and no limiter, so only the output gain follows the
    // bank. The others add a limiter or a half mix, which change the samples after the guard, so
    // the levels then need the pass over the output.
    const struct { float inputDb, outputDb, wet; int limiter; } cases[] {
        { 0.0f, 0.0f, 1.0f, 0 }, { -6.0f, 3.5f, 1.0f, 0 }, { 12.0f, -2.0f, 1.0f, 1 }, { 0.0f, 6.0f, 0.5f, 0 }, { 3.0f, 0.0f, 1.0f, 2 },
    };
    const struct { bool avx2, avx512; const char* name; } kernels[] {
        { true, true, "avx512" }, { true, false, "avx2" }, { false, false, "sse2" },
    };

    for (const auto& c : cases)
    {
        QRVTiravoNode node (&mLocator);
        for (int i = 0; i < QRVTiravoNode::numMappedParameters; ++i)
            node.getParameterHandler().setParameterPointer (i, mParameters[(size_t) i].get(), mCache);
        setMapped (QRVParameters::INPUT_GAIN_INDEX, c.inputDb);
        setMapped (QRVParameters::OUTPUT_GAIN_INDEX, c.outputDb);
        setMapped (QRVParameters::WET_DRY_INDEX, c.wet);
        node.getStateTree().setProperty (QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier, c.limiter, nullptr);
        node.prepareToPlay (48000.0, 256);
        node.setDSPPaths ({ makePeakPath() }, QRVTiravo::Scale18dB, -1);

        // Past the gains' glides and the fade-in.
        runNode (node, makeTestSignal (48000.0, 48000), 300);

        juce::MidiBuffer midi;
        for (const auto& kernel : kernels)
        {
            // The kernel changes while the same node keeps running, so each one carries on from
            // the filter state the one before it left.
            QRVSimdSupport::setAvx2AndFmaAllowed (kernel.avx2);
            QRVSimdSupport::setAvx512Allowed (kernel.avx512);

            // A block of 300 prepared for 256 runs as 160 and 140 frames. Places 3 and 150 lie in
            // the first piece and 299 in the second, with the right channel mirrored, so the level
            // has to be the largest over both pieces and not just that of the last.
            for (const int place : { 3, 150, 299 })
            {
                const auto signal = makeTestSignal (48000.0, 300);
                juce::AudioBuffer<float> buffer (2, 300);
                for (int n = 0; n < 300; ++n)
                {
                    buffer.setSample (0, n, signal[(size_t) n]);
                    buffer.setSample (1, n, -0.5f * signal[(size_t) n]);
                }
                // The peaks of 0.9 and 0.8 stand above the signal, which stays within 0.5 on the
                // left and 0.25 on the right.
                buffer.setSample (0, place, 0.9f);
                buffer.setSample (1, 299 - place, -0.8f);
                const float inputFactor = juce::Decibels::decibelsToGain (c.inputDb);
                // Has to be measured before processBlock, which writes the output over this
                // buffer.
                const float inputPeaks[2] { buffer.getMagnitude (0, 0, 300) * inputFactor, buffer.getMagnitude (1, 0, 300) * inputFactor };

                node.processBlock (buffer, midi);

                const auto where = juce::String (c.inputDb) + " / " + juce::String (c.outputDb) + " dB, wet " + juce::String (c.wet)
                                 + ", limiter " + juce::String (c.limiter) + ", " + kernel.name + ", at " + juce::String (place);
                // The output is compared exactly, as the level must be the magnitude of these very
                // samples. The input levels get a small tolerance, because here the peak is
                // multiplied by the gain separately and may round differently.
                EXPECT_EQ (node.getLevel (QRVProcessorNodeBase::OUTPUT_AMP_LEFT), buffer.getMagnitude (0, 0, 300)) << where;
                EXPECT_EQ (node.getLevel (QRVProcessorNodeBase::OUTPUT_AMP_RIGHT), buffer.getMagnitude (1, 0, 300)) << where;
                EXPECT_FLOAT_EQ (node.getLevel (QRVProcessorNodeBase::INPUT_AMP_LEFT), inputPeaks[0]) << where;
                EXPECT_FLOAT_EQ (node.getLevel (QRVProcessorNodeBase::INPUT_AMP_RIGHT), inputPeaks[1]) << where;
            }
        }
    }

    // Both switches are set back, since the last kernel in the list leaves them off.
    QRVSimdSupport::setAvx2AndFmaAllowed (true);
    QRVSimdSupport::setAvx512Allowed (true);
}

TEST_F (QRVTiravoNodeWithParametersTest, InputSendModeKeepsTheInputGainOutOfTheDrySignal)
{
    const auto input = makeTestSignal (44100.0, 8192);

    for (bool inputSend : { false, true })
    {
        QRVTiravoNode node (&mLocator);
        for (int i = 0; i < QRVTiravoNode::numMappedParameters; ++i)
            node.getParameterHandler().setParameterPointer (i, mParameters[(size_t) i].get(), mCache);
        setMapped (QRVParameters::INPUT_GAIN_INDEX, -12.0f);
        // With the mix at 0 only the dry signal is heard, so the input gain shows there directly.
        setMapped (QRVParameters::WET_DRY_INDEX, 0.0f);
        node.getStateTree().setProperty (QRVTiravoNodeInfo::InputSendModePropertyIdentifier, inputSend, nullptr);
        node.prepareToPlay (44100.0, 512);

        const auto output = runNode (node, input, 512).first;
        // Inserted, the dry signal carries the input gain, a factor of about 0.251 for -12 dB; in
        // send mode it stays at 1.
        const float gain = inputSend ? 1.0f : juce::Decibels::decibelsToGain (-12.0f);
        const int latency = node.getLatencySamples();

        // Fully dry: the dry signal, delayed by the latency, sample for sample.
        double worst = 0.0;
        for (size_t n = 2048; n < output.size(); ++n)
            worst = std::max (worst, std::abs ((double) output[n] - gain * (double) input[n - (size_t) latency]));
        // The dry signal does not pass through the oversampling filters, so it is held to a far
        // tighter bound than the 0.006 of the wet path.
        EXPECT_LT (worst, 1.0e-6) << (inputSend ? "input send" : "insert");
    }
}

// While the mix is fully wet the dry signal is not delayed block by block, only recorded into the
// delay line; a mix that then starts to read it finds the line current. Without paths wet and
// dry are both the input delayed by the latency, so the output stays that through the switch
// (a line left stale would give up to a fifth of the signal early in the mix's glide). Blocks
// longer and shorter than the line, whose writes and reads wrap round its end.
TEST_F (QRVTiravoNodeWithParametersTest, AMixThatTurnsDryFindsTheDryLineCurrent)
{
    for (const auto& [rate, block] : { std::pair { 44100.0, 333 }, std::pair { 48000.0, 333 }, std::pair { 48000.0, 37 } })
    {
        QRVTiravoNode node (&mLocator);
        for (int i = 0; i < QRVTiravoNode::numMappedParameters; ++i)
            node.getParameterHandler().setParameterPointer (i, mParameters[(size_t) i].get(), mCache);
        setMapped (QRVParameters::WET_DRY_INDEX, 1.0f);
        node.prepareToPlay (rate, 256);
        // With no latency the dry signal would need no delay, and the test could show nothing
        // about the line.
        ASSERT_GT (node.getLatencySamples(), 0);

        const auto input = makeTestSignal (rate, 16384);
        const std::vector<float> wetPart (input.begin(), input.begin() + 8000), dryPart (input.begin() + 8000, input.end());
        // Both parts go through the same node and are cut from one continuous signal, so the
        // joined output can be compared as a single run. The cut at 8000 is no multiple of the
        // block sizes, so a short block comes before the switch: 24 blocks of 333 leave 8 samples.
        auto output = runNode (node, wetPart, block).first;
        // Set between two blocks without a new preparation, so the delay line has to be current
        // already.
        setMapped (QRVParameters::WET_DRY_INDEX, 0.0f);
        const auto rest = runNode (node, dryPart, block).first;
        output.insert (output.end(), rest.begin(), rest.end());

        EXPECT_LT (maxErrorAgainstDelayed (output, input, node.getLatencySamples()), 0.5 * 0.012) << rate << ", " << block;
    }
}

TEST_F (QRVTiravoNodeTest, ATransportStopFadesOutResetsAndFadesBackIn)
{
    mNode.prepareToPlay (44100.0, 441);
    // Constant input: the fade shows as the output's envelope.
    std::vector<float> ones (8820, 0.5f);
    // The first run brings the filters to rest at a steady 0.5, so changes in the second run come
    // from the fade.
    runNode (mNode, ones, 441);

    // Only raises a flag; the node acts on it in the next block, which is the first of the run
    // below.
    mNode.playbackChanged (QRVPlaybackState::stopped);
    const auto output = runNode (mNode, ones, 441).first;
    const int fadeLength = mNode.getResetHelper().getInputFade().getFadeLengthSamples();
    EXPECT_EQ (fadeLength, 1764);

    EXPECT_NEAR (output[0], 0.5f, 0.01f) << "the fade starts from the steady signal";
    // The fade ends at 1764; 8 samples more give a small margin.
    EXPECT_LT (std::abs (output[(size_t) fadeLength + 8]), 1.0e-3f) << "silent after 0.04 s";
    // 8820 samples are well over the two fades together, 3528 samples, so the end of the run is
    // back at the steady level.
    EXPECT_NEAR (output.back(), 0.5f, 1.0e-3f) << "back in after the fade-in";
    EXPECT_FALSE (mNode.getResetHelper().getInputFade().isFadingOut());
}

//==============================================================================
TEST_F (QRVTiravoNodeWithParametersTest, BlocksAllocateNothingWhateverTheyMeet)
{
    if (! QRVAllocationCounter::isCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    // The limiter, the solo mode, two paths and both analysers are switched on before the counting
    // starts, so the blocks do as much work as possible while whatever the set-up allocates stays
    // out of the count.
    mNode.getStateTree().setProperty (QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier, 2, nullptr);
    mNode.getStateTree().setProperty (QRVTiravoNodeInfo::SoloFilterDifferencePropertyIdentifier, true, nullptr);
    auto secondPath = makePeakPath();
    secondPath.points.add ({ 0.8f, 0.7f, 0.6f, 0.5f });
    mNode.setDSPPaths ({ makePeakPath(), secondPath }, QRVTiravo::Scale18dB, 1);
    mNode.prepareToPlay (44100.0, 512);

    juce::Component view;
    mNode.getAnalyzers().getInputAnalyzer().setProcessActive (&view, { 0, 0, 300, 200 }, true);
    mNode.getAnalyzers().getOutputAnalyzer().setProcessActive (&view, { 0, 0, 300, 200 }, true);

    juce::AudioBuffer<float> buffer (2, 1000);
    juce::MidiBuffer midi;
    const auto signal = makeTestSignal (44100.0, 1000);
    // The block only refers to the existing buffer, and for two channels an AudioBuffer keeps the
    // pointers inside itself, so the helper adds no allocation of its own. The signal is copied in
    // each time because the last block's output has overwritten it. numSamples must not exceed the
    // buffer's 1000.
    const auto runBlock = [&] (int numSamples)
    {
        float* channels[2] { buffer.getWritePointer (0), buffer.getWritePointer (1) };
        juce::FloatVectorOperations::copy (channels[0], signal.data(), numSamples);
        juce::FloatVectorOperations::copy (channels[1], signal.data(), numSamples);
        juce::AudioBuffer<float> block (channels, 2, numSamples);
        mNode.processBlock (block, midi);
    };
    // Run before the count begins, as this block consumes the start flag a new node has raised.
    runBlock (512); // the start synchronisation of the first block

    long allocations = 0;
    {
        QRVAllocationCounter::Scope scope;
        // Covers a single sample, an odd length, the prepared size, a block of 1000 that has to be
        // split, and a short one.
        for (int numSamples : { 1, 13, 512, 1000, 64 })
            runBlock (numSamples);

        setMapped (QRVParameters::MORPH_INDEX, 0.7f);
        mNode.playbackChanged (QRVPlaybackState::stopped);
        // 20 blocks of 441 are 0.2 s, enough for the fade-out, the reset and the fade-in of 0.04 s
        // each way.
        for (int i = 0; i < 20; ++i)
            runBlock (441);

        // Three requests are raised together and meet in one block.
        mNode.reset();
        mNode.setTempoScaleChanged();
        mNode.playbackChanged (QRVPlaybackState::playing);
        runBlock (300);
        // Read inside the scope, before the test macros run, which may allocate themselves.
        allocations = scope.getCount();
    }
    EXPECT_EQ (allocations, 0);

    // view is local and the analysers live longer, so it is taken off them before it is destroyed.
    mNode.getAnalyzers().getInputAnalyzer().setProcessActive (&view, {}, false);
    mNode.getAnalyzers().getOutputAnalyzer().setProcessActive (&view, {}, false);
}

// Dry and wet stay aligned: with no paths, half dry and half wet is as flat as the oversampler's
// round trip up to 20 kHz (a misaligned dry would comb the top of the band by decibels).
TEST_F (QRVTiravoNodeWithParametersTest, HalfDryHalfWetWithoutPathsIsFlatTo20kHz)
{
    constexpr double pi = juce::MathConstants<double>::pi;

    // The amplitude of the tone at omega in x[from ..].
    auto amplitudeOf = [] (const std::vector<float>& x, size_t from, double omega)
    {
        // Turns radians per sample into cycles per sample, the unit the fit takes.
        return qrvToneAmplitude (x, from, omega / (2.0 * juce::MathConstants<double>::pi));
    };

    for (const double rate : { 44100.0, 48000.0 })
    {
        QRVTiravoNode node (&mLocator);
        for (int i = 0; i < QRVTiravoNode::numMappedParameters; ++i)
            node.getParameterHandler().setParameterPointer (i, mParameters[(size_t) i].get(), mCache);
        setMapped (QRVParameters::WET_DRY_INDEX, 0.5f);
        node.prepareToPlay (rate, 256);
        // With no latency there would be nothing to align and the test would prove nothing.
        ASSERT_GT (node.getLatencySamples(), 0);

        // One sample of misalignment between equal halves gives a gain of cos (pi x f / rate): at
        // 20 kHz and 44.1 kHz about 0.146, a loss of nearly 17 dB, while low tones would hardly
        // change. That is why the tones crowd towards the top.
        for (const double frequency : { 50.0, 1000.0, 8000.0, 15000.0, 18000.0, 19500.0, 20000.0 })
        {
            const double omega = 2.0 * pi * frequency / rate;
            std::vector<float> input (8192);
            for (size_t n = 0; n < input.size(); ++n)
                input[n] = 0.5f * (float) std::sin (omega * (double) n);

            // The same node takes the tones one after another; measuring from 4096 on leaves out
            // the rest of the previous tone.
            const auto output = runNode (node, input, 256).first;
            const double gain = amplitudeOf (output, 4096, omega) / amplitudeOf (input, 4096, omega);
            // 0.05 dB is a deviation of about 0.6 %.
            EXPECT_LT (std::abs (20.0 * std::log10 (gain)), 0.05) << rate << " Hz, tone " << frequency;
        }
    }
}

//==============================================================================
TEST_F (QRVTiravoNodeTest, BadInputLeavesNoTraceAtRatesWithOneToFourOversamplingStages)
{
    // 8 kHz needs four stages to reach 88.2 kHz, 22.05 kHz two, 48 kHz one; 192 kHz none.
    for (const double rate : { 8000.0, 22050.0, 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        // Two nodes set up alike: one gets the bad samples, the other the values the node is
        // expected to put in their place.
        QRVTiravoNode spoilt (&mLocator), reference (&mLocator);
        for (auto* node : { &spoilt, &reference })
        {
            node->setDSPPaths ({ makePeakPath() }, QRVTiravo::Scale18dB, -1);
            node->prepareToPlay (rate, 256);
        }

        auto input = makeTestSignal (rate, 4096);
        auto cleaned = input;
        input[1000] = std::numeric_limits<float>::quiet_NaN();
        input[1001] = std::numeric_limits<float>::infinity();
        input[1500] = FLT_MAX;
        // This copy spells out the rule: NaN and infinity count as 0, and a finite value that is
        // too large is limited to 1000. runNode negates the right channel, so negative infinity
        // and -FLT_MAX are covered as well.
        cleaned[1000] = cleaned[1001] = 0.0f;
        cleaned[1500] = 1000.0f;

        const auto [left, right] = runNode (spoilt, input, 256);
        const auto [expectedLeft, expectedRight] = runNode (reference, cleaned, 256);
        for (size_t n = 0; n < left.size(); ++n)
        {
            ASSERT_TRUE (std::isfinite (left[n]) && std::isfinite (right[n])) << n;
            // Exact equality from the first sample to the last: a bad sample may not leave even a
            // small remainder in the filters, the oversampler or the delay line.
            ASSERT_EQ (left[n], expectedLeft[n]) << n;
            ASSERT_EQ (right[n], expectedRight[n]) << n;
        }
    }
}

TEST_F (QRVTiravoNodeTest, BoostsStackedPastTheFloatRangeGiveSilenceNotAStuckChannel)
{
    // Every path the state can hold, each +72 dB at the same frequency: far past the float range.
    QRVTiravo_DSPPath boost;
    boost.filterType = 4;
    boost.routing = 3;
    boost.q = 0.7f;
    boost.points.add ({ 0.4f, 0.0f, 0.0f, 0.0f });

    mNode.getStateTree().setProperty (QRVTiravoNodeInfo::AdaptiveQModePropertyIdentifier, false, nullptr);
    // 64 boosts of 72 dB make 4608 dB, while the largest float is near 770 dB; eleven of them
    // would already pass it.
    mNode.setDSPPaths (std::vector<QRVTiravo_DSPPath> (64, boost), QRVTiravo::Scale36dB, -1);
    mNode.prepareToPlay (22050.0, 256);

    const auto input = makeTestSignal (22050.0, 8192);
    const auto [loudLeft, loudRight] = runNode (mNode, input, 256);
    // Only finite output is asked for here, since no level is meaningful at such a gain.
    for (size_t n = 0; n < loudLeft.size(); ++n)
        ASSERT_TRUE (std::isfinite (loudLeft[n]) && std::isfinite (loudRight[n])) << n;

    // Without the paths the input comes back through the oversampler, nothing left in its memory.
    mNode.setDSPPaths ({}, QRVTiravo::Scale18dB, -1);
    // The same node runs on without being prepared again, so NaN or infinity still held in a
    // filter would spoil this run.
    const auto [left, right] = runNode (mNode, input, 256);
    // The bound for two stages at 22.05 kHz, 0.5 x 0.06 = 0.03.
    EXPECT_LT (maxErrorAgainstDelayed (left, input, mNode.getLatencySamples()), 0.03);
}

TEST_F (QRVTiravoNodeTest, TheProcessorHearsWhetherTheLimiterIsOn)
{
    EXPECT_FALSE (mLocator.mLimiterOn.load());

    // The expected states alternate, so a change that did not get through would show at the next
    // step. Option 3 is neither 1 nor 2 and counts as off.
    for (const auto& [option, on] : std::initializer_list<std::pair<int, bool>> { { 1, true }, { 0, false }, { 2, true }, { 3, false } })
    {
        // Setting the property is enough: the processor is told during this call, with the node
        // neither prepared nor running.
        mNode.getStateTree().setProperty (QRVTiravoNodeInfo::LimitingOptionPropertyIdentifier, option, nullptr);
        EXPECT_EQ (mLocator.mLimiterOn.load(), on) << "option " << option;
    }
}
} // namespace
} // namespace QRVTiravoNodeTest
