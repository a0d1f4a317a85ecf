/*
 * Runs a chain of processing blocks on one stereo buffer while allocations are counted, and
 * expects a count of zero. Construction, preparation and filling the buffer come before the
 * counting starts, so only the work done per block is measured. Eight blocks with alternating
 * settings drive the signal through gain, dry storage, oversampled filtering, limiting, dry/wet
 * mixing and fading.
 */
#include "engine/dsp/QRVDryWet.h"
#include "engine/dsp/QRVFunctionalFadeOut.h"
#include "engine/dsp/QRVGain.h"
#include "engine/dsp/QRVMultiFilter.h"
#include "engine/dsp/QRVOversampler.h"
#include "engine/dsp/QRVSoftClipLimiter.h"

#include "support/QRVAllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
    /** Runs the body while counting and returns the number of allocations it made. */
    template <typename Body>
    long allocationsDuring (Body&& body)
    {
        // The count is read while the scope is still alive, since the return value is formed
        // before the local is destroyed.
        const QRVAllocationCounter::Scope counting;
        body();
        return counting.getCount();
    }
}

// Every processing call of the blocks, including glides, coefficient updates, order switches and
// the JUCE oversampling object's up and down passes, runs without allocating.
TEST (QRVAudioThreadSafety, ProcessingAllocatesNothing)
{
    // Without working counting, a result of zero would prove nothing.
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
    // length; 2 x 44100 is the 88200 target set above.
    filter.prepareToPlay (2.0f * sampleRate, 2.0f * blockSize);
    gain.prepareToPlay (sampleRate, blockSize);
    dryWet.prepareToPlay (sampleRate, blockSize);
    limiter.prepareToPlay (sampleRate, blockSize);
    fade.prepareToPlay (sampleRate, blockSize);
    oversampler.prepareToPlay (sampleRate, blockSize);
    ASSERT_NE (oversampler.getOversampling(), nullptr);

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int n = 0; n < blockSize; ++n)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, n, 2.0f * std::sin (0.03f * (float) (n + 7 * c)));

    const long allocations = allocationsDuring ([&]
    {
        for (int block = 0; block < 8; ++block)
        {
            gain.setTargetDecibels (block % 2 == 0 ? -50.0f : 6.0f);
            dryWet.setTargetWetAmount (block % 2 == 0 ? 0.3f : 1.0f);
            filter.getSmoothedValue (0).setTargetValue (block % 2 == 0 ? 300.0f : 5000.0f);
            filter.getSmoothedValue (3).setTargetValue (block % 2 == 0 ? 0.5f : -0.5f);
            // Blocks 0, 3 and 6 use mode 9 and the others mode 4, so the mode changes several
            // times during the run.
            filter.setMode (block % 3 == 0 ? 9 : 4);
            filter.setUpdateNeeded (true);

            gain.processBlock (buffer);
            dryWet.storeDry (buffer);

            juce::dsp::AudioBlock<float> audio (buffer);
            // The returned block refers to the oversampler's own storage. Filtering it in place is
            // what lets processSamplesDown pick up the result.
            auto up = oversampler.getOversampling()->processSamplesUp (audio);
            float* left = up.getChannelPointer (0);
            float* right = up.getChannelPointer (1);
            for (size_t n = 0; n < up.getNumSamples(); ++n)
            {
                if (block % 2 == 0)
                    filter.processSample (left[n], right[n]);
                else
                    filter.processSampleMono (left[n]);
            }
            oversampler.getOversampling()->processSamplesDown (audio);

            limiter.setLimitingOption (1 + block % 2);
            limiter.processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
            dryWet.mix (buffer);

            // Starting the fades at blocks 3 and 6 puts both transitions inside the counted run.
            if (block == 3) fade.beginFadeOut();
            if (block == 6) fade.beginFadeIn();
            fade.processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize);
        }
    });

    EXPECT_EQ (allocations, 0);
}
