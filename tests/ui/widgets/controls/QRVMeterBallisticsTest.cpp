#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVProcessorNodeBase.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/widgets/controls/QRVMeterBallistics.h"

#include <cmath>
#include <gtest/gtest.h>
#include <thread>

// The meter ballistics over the effect node of a whole instance, frame by frame: the halfway
// rise, the fall limits per second at every frame rate, the clip and its one-second fade, names
// the node does not publish, and falls that follow the time measured between frames.

namespace QRVMeterBallisticsTest
{
namespace
{
using Node = QRVProcessorNodeBase;

class MeterBallistics : public ::testing::Test
{
protected:
    MeterBallistics()
    {
        mNode = dynamic_cast<Node*> (mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
        mBallistics.setNodeCache (mNode, Node::OUTPUT_AMP_LEFT, Node::OUTPUT_AMP_RIGHT);
    }

    /** What the audio thread would publish for both channels. */
    void setPeaks (float left, float right)
    {
        mNode->setLevel (Node::OUTPUT_AMP_LEFT, left);
        mNode->setLevel (Node::OUTPUT_AMP_RIGHT, right);
    }

    void setFrameRateIndex (int index)
    {
        mProcessor.getGlobalInfo()->setSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, index);
    }

    QRVTemporaryDataHome mDataHome;
    TiravoAudioProcessor mProcessor;
    Node* mNode = nullptr;
    QRVMeterBallistics mBallistics { &mProcessor, nullptr };
};

TEST_F (MeterBallistics, StartsAtTheFloorAndWaitsForItsNode)
{
    QRVMeterBallistics unbound (&mProcessor, nullptr);
    EXPECT_EQ (unbound.mFloor, -60.0f);
    EXPECT_EQ (unbound.mCeiling, 0.0f);
    EXPECT_EQ (unbound.mClipThreshold, 1.0f);
    EXPECT_EQ (unbound.mLeft.mFast, -60.0f);
    EXPECT_EQ (unbound.mRight.mSlow, -60.0f);
    EXPECT_EQ (unbound.mLeft.mClipTime, 1.0f);
    EXPECT_TRUE (unbound.mRepaintNeeded);

    setPeaks (1.0f, 1.0f);
    unbound.mRepaintNeeded = false;
    unbound.updateLevels();
    unbound.updateLevels (0.1f);
    EXPECT_EQ (unbound.mLeft.mFast, -60.0f);
    EXPECT_EQ (unbound.mLeft.mClip, 0.0f);
    EXPECT_FALSE (unbound.mRepaintNeeded);
}

TEST_F (MeterBallistics, AConstantHalfScalePeakRisesHalfwayEachFrameAndSettlesAtMinusSixDecibels)
{
    ASSERT_NE (mNode, nullptr);
    setPeaks (0.5f, 0.0f);

    mBallistics.updateLevels (1.0f / 60.0f);
    // The average is 0.25 after one frame: -12.04 dB, and the readings go halfway from -60.
    EXPECT_NEAR (mBallistics.mLeft.mFast, (20.0f * std::log10 (0.25f) - 60.0f) / 2.0f, 1.0e-4f);
    EXPECT_NEAR (mBallistics.mLeft.mSlow, mBallistics.mLeft.mFast, 1.0e-4f);
    EXPECT_EQ (mBallistics.mRight.mFast, -60.0f);

    float previous = mBallistics.mLeft.mFast;
    for (int frame = 0; frame < 60; ++frame)
    {
        mBallistics.updateLevels (1.0f / 60.0f);
        EXPECT_GE (mBallistics.mLeft.mFast, previous);
        previous = mBallistics.mLeft.mFast;
    }

    EXPECT_NEAR (mBallistics.mLeft.mFast, -6.0206f, 1.0e-3f);
    EXPECT_NEAR (mBallistics.mLeft.mSlow, -6.0206f, 1.0e-3f);
}

TEST_F (MeterBallistics, AfterSilenceTheReadingsFallAtMostNinetyAndFortyFiveDecibelsPerSecond)
{
    // The fall per second is the same at every frame rate: per frame it scales with the frame time.
    for (const float framesPerSecond : { 60.0f, 30.0f, 15.0f })
    {
        QRVMeterBallistics ballistics (&mProcessor, nullptr);
        ballistics.setNodeCache (mNode, Node::OUTPUT_AMP_LEFT, Node::OUTPUT_AMP_RIGHT);
        const auto frame = 1.0f / framesPerSecond;

        setPeaks (1.0f, 1.0f);
        ballistics.updateLevels (frame);
        ASSERT_EQ (ballistics.mLeft.mFast, 0.0f);
        setPeaks (0.0f, 0.0f);

        // Halfway to the floor, unless that is more than the limit allows.
        float fast = 0.0f, slow = 0.0f;
        int limitedFrames = 0;
        for (int frames = 0; frames < 1000; ++frames)
        {
            ballistics.updateLevels (frame);
            const auto fastFall = fast - ballistics.mLeft.mFast;
            EXPECT_NEAR (fastFall, juce::jmin (90.0f * frame, (fast + 60.0f) / 2.0f), 1.0e-3f) << framesPerSecond;
            EXPECT_NEAR (slow - ballistics.mLeft.mSlow, juce::jmin (45.0f * frame, (slow + 60.0f) / 2.0f), 1.0e-3f) << framesPerSecond;
            limitedFrames += std::abs (fastFall - 90.0f * frame) < 1.0e-3f ? 1 : 0;
            fast = ballistics.mLeft.mFast;
            slow = ballistics.mLeft.mSlow;
        }

        // The limited part of the fall takes the same time at every rate: from 0 dB to where the
        // halfway step is smaller than the limit (-60 + 2 x the limit).
        EXPECT_NEAR ((float) limitedFrames * frame, (60.0f - 2.0f * 90.0f * frame) / 90.0f, frame * 1.01f) << framesPerSecond;
        EXPECT_EQ (ballistics.mLeft.mFast, -60.0f);
        EXPECT_EQ (ballistics.mRight.mFast, -60.0f);
    }
}

TEST_F (MeterBallistics, AFullScalePeakClipsAndTheIndicatorFadesOverOneSecond)
{
    setPeaks (1.0f, 0.5f);
    mBallistics.updateLevels (1.0f / 15.0f);
    EXPECT_EQ (mBallistics.mLeft.mClip, 1.0f);
    EXPECT_EQ (mBallistics.mLeft.mFast, 0.0f);
    EXPECT_EQ (mBallistics.mLeft.mSlow, 0.0f);
    EXPECT_EQ (mBallistics.mRight.mClip, 0.0f) << "a peak below full scale does not clip";

    setPeaks (0.0f, 0.0f);
    for (int frame = 1; frame <= 14; ++frame)
    {
        mBallistics.mRepaintNeeded = false;
        mBallistics.updateLevels (1.0f / 15.0f);
        EXPECT_NEAR (mBallistics.mLeft.mClip, (15.0f - (float) frame) / 15.0f, 1.0e-5f) << frame;
        EXPECT_TRUE (mBallistics.mRepaintNeeded);
    }

    // A second after the clip the indicator is out, and stays out.
    for (int frame = 15; frame <= 40; ++frame)
    {
        mBallistics.updateLevels (1.0f / 15.0f);
        EXPECT_EQ (mBallistics.mLeft.mClip, 0.0f) << frame;
    }

    setPeaks (1.5f, 0.0f);
    mBallistics.updateLevels (1.0f / 15.0f);
    EXPECT_EQ (mBallistics.mLeft.mClip, 1.0f) << "the next clip lights it again";
}

TEST_F (MeterBallistics, NamesTheNodeDoesNotPublishReadZeroAndAreNotAdded)
{
    const auto entries = mNode->getLevelMap().size();
    setPeaks (0.9f, 0.9f);

    QRVMeterBallistics ballistics (&mProcessor, nullptr);
    ballistics.mLeft.mFast = ballistics.mRight.mFast = -20.0f;
    ballistics.setNodeCache (mNode, "SIDECHAIN_LEFT", {});
    ballistics.mRightKeys.clear();
    for (int frame = 0; frame < 100; ++frame)
        ballistics.updateLevels (1.0f / 60.0f);

    EXPECT_EQ (ballistics.mLeft.mFast, -60.0f);
    EXPECT_EQ (ballistics.mRight.mFast, -60.0f) << "no key reads 0";
    EXPECT_EQ (mNode->getLevelMap().size(), entries);

    // Several keys: the largest level counts; a level that is not a number counts as 0.
    ballistics.mLeftKeys = { Node::INPUT_AMP_LEFT, Node::OUTPUT_AMP_LEFT };
    mNode->setLevel (Node::INPUT_AMP_LEFT, 1.0f);
    ballistics.updateLevels (1.0f / 60.0f);
    EXPECT_EQ (ballistics.mLeft.mClip, 1.0f);

    mNode->setLevel (Node::INPUT_AMP_LEFT, std::nanf (""));
    mNode->setLevel (Node::OUTPUT_AMP_LEFT, std::nanf (""));
    for (int frame = 0; frame < 100; ++frame)
        ballistics.updateLevels (1.0f / 60.0f);
    EXPECT_EQ (ballistics.mLeft.mFast, -60.0f);
    EXPECT_EQ (ballistics.mLeft.mSlow, -60.0f);
}

TEST_F (MeterBallistics, TheFallFollowsTheTimeMeasuredBetweenFrames)
{
    // The first frame counts as one interval of the frame-rate setting: 15 Hz lets the fast
    // reading fall 6 dB.
    setFrameRateIndex (0);
    setPeaks (1.0f, 1.0f);
    mBallistics.updateLevels (1.0f / 15.0f);
    setPeaks (0.0f, 0.0f);
    mBallistics.resetLevels();
    mBallistics.mLeft.mFast = mBallistics.mLeft.mSlow = 0.0f;
    mBallistics.updateLevels();
    EXPECT_NEAR (mBallistics.mLeft.mFast, -6.0f, 1.0e-4f);
    EXPECT_NEAR (mBallistics.mLeft.mSlow, -3.0f, 1.0e-4f);

    // A frame that comes late falls by the time that really passed, not by one interval.
    const auto before = mBallistics.mLeft.mFast;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    mBallistics.mLeft.mClipTime = 0.0f;
    std::this_thread::sleep_for (std::chrono::milliseconds (200));
    mBallistics.updateLevels();
    const auto atLeastSeconds = (float) ((juce::Time::getMillisecondCounterHiRes() - start) / 1000.0) - 0.002f;

    EXPECT_GE (before - mBallistics.mLeft.mFast, juce::jmin (90.0f * 0.2f, atLeastSeconds * 90.0f));
    EXPECT_LE (mBallistics.mLeft.mClip, 1.0f - 0.19f) << "the clip fades by the measured time too";
}

TEST_F (MeterBallistics, AResetPutsTheReadingsAtTheFloorAndAsksForARepaint)
{
    mBallistics.mFloor = -72.0f;
    setPeaks (1.0f, 1.0f);
    mBallistics.updateLevels (0.02f);
    mBallistics.mRepaintNeeded = false;

    mBallistics.resetLevels();
    for (const auto* channel : { &mBallistics.mLeft, &mBallistics.mRight })
    {
        EXPECT_EQ (channel->mFast, -72.0f);
        EXPECT_EQ (channel->mSlow, -72.0f);
        EXPECT_EQ (channel->mAverage, 0.0f);
        EXPECT_EQ (channel->mClip, 0.0f);
        EXPECT_EQ (channel->mClipTime, 1.0f);
    }
    EXPECT_TRUE (mBallistics.mRepaintNeeded);
}
}
}
