#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVProcessorNodeBase.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/shell/QRVEffectPanelMiniMeter.h"
#include "ui/support/QRVEffectPanelScene.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVViewTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

// The panel's two mini meters on a running effect node fed a known peak: the rows lit for it, the
// red of a clip that fades back over a second, silence, the floor after being hidden, the mirrored
// strips of the output meter, and a meter bound to no node.

namespace QRVEffectPanelMiniMeterTest
{
    namespace
    {
        namespace Colors = QRVInterfaceDefines::Colors;
        using QRVViewTestSupport::channelDistance;

        /** A host's audio thread playing a constant of a chosen amplitude on both channels. */
        class PeakFeeder
        {
        public:
            explicit PeakFeeder (juce::AudioProcessor& processor) : mProcessor (processor)
            {
                mThread = std::thread ([this] { _run(); });
            }

            ~PeakFeeder()
            {
                mStop = true;
                mThread.join();
            }

            std::atomic<float> mAmplitude { 0.0f };

        private:
            void _run()
            {
                juce::AudioBuffer<float> buffer (2, 64);
                juce::MidiBuffer midi;
                while (! mStop)
                {
                    {
                        const juce::ScopedLock lock (mProcessor.getCallbackLock());
                        for (int channel = 0; channel < 2; ++channel)
                            juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), mAmplitude.load(), 64);
                        if (! mProcessor.isSuspended())
                            mProcessor.processBlock (buffer, midi);
                    }
                    std::this_thread::sleep_for (std::chrono::microseconds (300));
                }
            }

            juce::AudioProcessor& mProcessor;
            std::atomic<bool> mStop { false };
            std::thread mThread;
        };

        /** The rows a peak lights on a meter of height h between -60 and 0 dB, worked out here. */
        int expectedRows (float peak, int h)
        {
            const auto decibels = juce::jlimit (-60.0, 0.0, 20.0 * std::log10 ((double) peak));
            const auto fraction = (decibels + 60.0) / 60.0;
            return h - (int) std::lround (h * (1.0 - fraction));
        }

        class MiniMeterAudioTsan : public ::testing::Test
        {
        protected:
            MiniMeterAudioTsan() { mProcessor.prepareToPlay (48000.0, 64); }

            /** The left edge of a strip at a height, from the corner table: input strips lean right
                (the bottom edge at 0 or 5, the top at w - 8 or w - 3), output strips left. */
            static float leftEdge (QRVMiniMeterTarget target, bool leftStrip, float y, int w, int h)
            {
                const auto offset = leftStrip ? 0.0f : 5.0f;
                const auto travel = (float) (w - 8);
                return offset + (target == QRVMiniMeterTarget::Input ? travel * (1.0f - y / (float) h) : travel * y / (float) h);
            }

            /** The pixel in the middle of a strip on a row of the picture of the whole panel. */
            static juce::Colour stripPixel (const juce::Image& picture, const QRVEffectPanelMiniMeter& meter, bool leftStrip, int row)
            {
                const auto centre = leftEdge (meter.getTarget(), leftStrip, (float) row + 0.5f, meter.getWidth(), meter.getHeight()) + 1.5f;
                return picture.getPixelAt (meter.getX() + (int) std::floor (centre), meter.getY() + row);
            }

            /** Rows 1 to h - 2 (the rounded ends aside) whose strip middle is lit in the colour. */
            static void expectLitRows (const juce::Image& picture, const QRVEffectPanelMiniMeter& meter, int rows, juce::Colour lit)
            {
                const auto h = meter.getHeight();
                for (bool left : { true, false })
                    for (int row = 1; row < h - 1; ++row)
                    {
                        const auto pixel = stripPixel (picture, meter, left, row);
                        const auto expected = row >= h - rows ? lit : Colors::MONO_400;
                        EXPECT_LE (channelDistance (pixel, expected), 3)
                            << (left ? "left" : "right") << " strip, row " << row << ": " << pixel.toDisplayString (true).toStdString();
                    }
            }

            void settle (int milliseconds = 400) { qrvRunMessageLoopFor (milliseconds); }

            /** Frames until both channels' fast readings are within half a decibel of a level. */
            static bool settledNear (QRVEffectPanelMiniMeter& meter, float decibels)
            {
                return qrvRunMessageLoopUntil ([&meter, decibels] {
                    return std::abs (meter.mBallistics.mLeft.mFast - decibels) < 0.5f && std::abs (meter.mBallistics.mRight.mFast - decibels) < 0.5f;
                });
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            QRVEffectPanelScene mScene { mProcessor };
            QRVEffectPanelMiniMeter& mInput = *mScene.mPanel.mInputMeter;
            QRVEffectPanelMiniMeter& mOutput = *mScene.mPanel.mOutputMeter;
        };

        //==============================================================================
        TEST_F (MiniMeterAudioTsan, AHalfScalePeakLightsEighteenOfTwentyRowsOnBothMeters)
        {
            PeakFeeder audio (mProcessor);
            audio.mAmplitude = 0.5f;
            ASSERT_TRUE (settledNear (mInput, -6.02f) && settledNear (mOutput, -6.02f));

            ASSERT_EQ (expectedRows (0.5f, 20), 18);
            const auto picture = mScene.mWindow->snapshot();
            expectLitRows (picture, mInput, 18, Colors::PURPS_200);
            expectLitRows (picture, mOutput, 18, Colors::PURPS_200);
            EXPECT_TRUE (QRVScreenshots::save (picture.getClippedImage ({ 140, 398, 460, 33 })
                                                   .rescaled (460 * 3, 33 * 3, juce::Graphics::lowResamplingQuality),
                                               "effect-panel-meters-half-scale-x3")
                             .existsAsFile());
        }

        TEST_F (MiniMeterAudioTsan, SilenceLeavesBothStripsUnlit)
        {
            PeakFeeder audio (mProcessor);
            settle();
            const auto picture = mScene.mWindow->snapshot();
            expectLitRows (picture, mInput, 0, Colors::PURPS_200);
            expectLitRows (picture, mOutput, 0, Colors::PURPS_200);
        }

        TEST_F (MiniMeterAudioTsan, AClipLightsEveryRowRedAndFadesBackToTheAccentOverOneSecond)
        {
            PeakFeeder audio (mProcessor);
            audio.mAmplitude = 1.25f;
            ASSERT_TRUE (settledNear (mInput, 0.0f));
            ASSERT_EQ (mInput.mBallistics.mLeft.mClip, 1.0f);
            expectLitRows (mScene.mWindow->snapshot(), mInput, 20, Colors::RED_100);

            // Back below full scale: the red fades while the clip indicator falls. The frames are
            // stepped here, 0.6 s into the fade, so that a busy machine cannot run past its middle.
            mInput.setCallVBlankCallback (false);
            audio.mAmplitude = 0.5f;
            auto* node = mInput.mBallistics.getNode();
            ASSERT_TRUE (qrvRunMessageLoopUntil ([node]
            {
                return node->getLevel (QRVProcessorNodeBase::INPUT_AMP_LEFT) < 0.6f
                    && node->getLevel (QRVProcessorNodeBase::INPUT_AMP_RIGHT) < 0.6f;
            }, qrvHangGuardMs));
            mInput.mBallistics.updateLevels (0.6f);
            const auto clip = mInput.mBallistics.mLeft.mClip;
            ASSERT_NEAR (clip, 0.4f, 1.0e-5f);
            const auto mixed = Colors::PURPS_200.interpolatedWith (Colors::RED_100, juce::jmin (1.0f, 2.0f * clip * clip));
            const auto fading = mScene.mWindow->snapshot();
            EXPECT_LE (channelDistance (stripPixel (fading, mInput, true, 10), mixed), 3);
            EXPECT_GT (channelDistance (mixed, Colors::RED_100), 10);

            mInput.setCallVBlankCallback (true);
            settle (1000);
            EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return mInput.mBallistics.mLeft.mClip == 0.0f; }));
            ASSERT_TRUE (settledNear (mInput, -6.02f));
            expectLitRows (mScene.mWindow->snapshot(), mInput, 18, Colors::PURPS_200);
        }

        TEST_F (MiniMeterAudioTsan, AHiddenMeterRestsAtTheFloorAndShowsAgainFromSilence)
        {
            PeakFeeder audio (mProcessor);
            audio.mAmplitude = 1.25f;
            ASSERT_TRUE (settledNear (mInput, 0.0f));

            // The first frame while hidden rests the readings, however long a loaded machine takes
            // to show it.
            mInput.setVisible (false);
            ASSERT_TRUE (qrvRunMessageLoopUntil ([this]
            {
                return mInput.mBallistics.mLeft.mFast == -60.0f && mInput.mBallistics.mRight.mFast == -60.0f;
            }, qrvHangGuardMs));
            for (const auto* channel : { &mInput.mBallistics.mLeft, &mInput.mBallistics.mRight })
            {
                EXPECT_EQ (channel->mFast, -60.0f);
                EXPECT_EQ (channel->mSlow, -60.0f);
                EXPECT_EQ (channel->mClip, 0.0f);
                EXPECT_EQ (channel->mClipTime, 1.0f);
            }

            audio.mAmplitude = 0.0f;
            mInput.setVisible (true);
            expectLitRows (mScene.mWindow->snapshot(), mInput, 0, Colors::PURPS_200);
        }

        TEST_F (MiniMeterAudioTsan, TheOutputMeterMirrorsTheInputStrips)
        {
            EXPECT_EQ (mInput.getTarget(), QRVMiniMeterTarget::Input);
            EXPECT_EQ (mOutput.getTarget(), QRVMiniMeterTarget::Output);
            EXPECT_EQ (mOutput.getNodeID(), QRVNodeDefines::EFFECT_NODE_ID);

            // Each strip mirrored about the meter's vertical middle is the other meter's strip.
            const float w = 29.0f, h = 20.0f;   // the meter's size in the layout
            for (float y : { 2.0f, 10.0f, 18.0f })
                for (bool left : { true, false })
                {
                    const auto x = leftEdge (QRVMiniMeterTarget::Input, left, y, 29, 20) + 1.5f;
                    const auto& inputStrip = left ? mInput.getLeftStrip() : mInput.getRightStrip();
                    const auto& mirroredStrip = left ? mOutput.getRightStrip() : mOutput.getLeftStrip();
                    EXPECT_TRUE (inputStrip.contains (x, y)) << y;
                    EXPECT_TRUE (mirroredStrip.contains (w - x, y)) << y;
                    // They lean opposite ways: neither holds the other's point.
                    EXPECT_FALSE (inputStrip.contains (w - x, y)) << y;
                    EXPECT_FALSE (mirroredStrip.contains (x, y)) << y;
                }
            EXPECT_NEAR (mOutput.getLeftStrip().getBounds().getBottom(), h, 0.5f);
        }

        TEST_F (MiniMeterAudioTsan, EachMeterReadsItsOwnSideOfTheNode)
        {
            // No audio runs: the levels are what the node was last given.
            auto* node = dynamic_cast<QRVProcessorNodeBase*> (mInput.mBallistics.getNode());
            ASSERT_NE (node, nullptr);
            EXPECT_EQ (node, mOutput.mBallistics.getNode());
            node->setLevel (QRVProcessorNodeBase::INPUT_AMP_LEFT, 1.0f);
            node->setLevel (QRVProcessorNodeBase::INPUT_AMP_RIGHT, 0.0f);
            node->setLevel (QRVProcessorNodeBase::OUTPUT_AMP_LEFT, 0.0f);
            node->setLevel (QRVProcessorNodeBase::OUTPUT_AMP_RIGHT, 0.5f);
            settle (200);

            EXPECT_EQ (mInput.mBallistics.mLeft.mClip, 1.0f);
            EXPECT_EQ (mInput.mBallistics.mRight.mFast, -60.0f);
            EXPECT_EQ (mOutput.mBallistics.mLeft.mFast, -60.0f);
            EXPECT_EQ (mOutput.mBallistics.mRight.mClip, 0.0f);
            EXPECT_GT (mOutput.mBallistics.mRight.mFast, -59.0f) << "rising towards -6 dB";
        }

        TEST_F (MiniMeterAudioTsan, AMeterBoundToNoNodeStaysAtTheFloor)
        {
            PeakFeeder audio (mProcessor);
            audio.mAmplitude = 1.25f;
            mInput.setNodeAndIO (99, QRVMiniMeterTarget::Input);
            settle();
            EXPECT_EQ (mInput.mBallistics.getNode(), nullptr);
            EXPECT_EQ (mInput.mBallistics.mLeft.mFast, -60.0f);
            expectLitRows (mScene.mWindow->snapshot(), mInput, 0, Colors::PURPS_200);
        }
    }
}
