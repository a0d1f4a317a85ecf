/*
 * Checks a spinner of eight dots: where they sit, how their colour fades and how its phase in
 * milliseconds grows by frames. The fixture builds a 16 x 16 spinner on a test locator with its
 * own message bus and settings. The tests set the phase or call the frame callback by hand, so
 * they need not wait for real frames.
 */
#include "core/messaging/QRVMessageManager.h"
#include "core/settings/QRVGlobalInfo.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/widgets/QRVLoadingAnimation.h"

#include <cmath>
#include <gtest/gtest.h>

namespace QRVLoadingAnimationTest
{
namespace
{

namespace
{
    using namespace QRVInterfaceDefines::Colors;

    class LoadingAnimation : public ::testing::Test
    {
    protected:
        LoadingAnimation()
        {
            mLocator.setMessageManager (&mBus);
            mLocator.setGlobalInfo (&mSettings);
            mSpinner.mDotSize = 3.0f;
            mSpinner.setSize (16, 16);
        }

        QRVTemporaryDataHome mDataHome;
        QRVTestLocator mLocator;
        QRVMessageManager mBus { &mLocator };
        QRVGlobalInfo mSettings { &mLocator };
        QRVLoadingAnimation mSpinner { &mLocator };
    };
}

TEST_F (LoadingAnimation, EightDotsOnTheCircleFadingBehindTheHead)
{
    // r = (16 - 3) / 2 = 6.5 around (8, 8).
    EXPECT_EQ (mSpinner.getDotBounds()[0], juce::Rectangle<float> (6.5f, 0.0f, 3.0f, 3.0f));
    // Dots run clockwise from the top: dot 2, a quarter turn on, has its left edge at 8 + 6.5 -
    // 1.5 = 13.
    EXPECT_EQ (mSpinner.getDotBounds()[2], juce::Rectangle<float> (13.0f, 6.5f, 3.0f, 3.0f));
    EXPECT_EQ (mSpinner.getDotBounds()[4], juce::Rectangle<float> (6.5f, 13.0f, 3.0f, 3.0f));
    const auto diagonal = mSpinner.getDotBounds()[1].getCentre();
    EXPECT_NEAR (diagonal.x, 8.0f + 0.70711f * 6.5f, 1e-4f);
    EXPECT_NEAR (diagonal.y, 8.0f - 0.70711f * 6.5f, 1e-4f);

    EXPECT_EQ (mSpinner.getDotColour (0), MONO_100);
    EXPECT_EQ (mSpinner.getDotColour (7), MONO_100);
    // Dot 1 keeps a cubed quarter, about 1.6 %, of the head's colour.
    EXPECT_EQ (mSpinner.getDotColour (1), MONO_400.interpolatedWith (MONO_100, 0.25f * 0.25f * 0.25f));

    // Half a turn on: dot 4 leads.
    mSpinner.mPhaseMs = 500.0f;
    // A turn of 1000 ms over eight dots gives 125 ms a dot, and 500 / 125 = 4.
    EXPECT_EQ (mSpinner.getDotColour (4), MONO_100);
    EXPECT_EQ (mSpinner.getDotColour (5), MONO_400.interpolatedWith (MONO_100, 0.25f * 0.25f * 0.25f));
}

TEST_F (LoadingAnimation, TurnsOncePerSecondOfFramesAndOnlyWhileShowing)
{
    mSpinner.onVBlankCallback();
    EXPECT_EQ (mSpinner.mPhaseMs, 0.0f) << "not showing";

    QRVTestWindow window (mSpinner);
    struct Case { int frameRateIndex; int framesPerTurn; };
    for (const auto& c : { Case { 2, 60 }, Case { 0, 15 } })
    {
        mSettings.setSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, c.frameRateIndex);
        mSpinner.mPhaseMs = 0.0f;
        for (int frame = 1; frame < c.framesPerTurn; ++frame)
            mSpinner.onVBlankCallback();
        // One frame short of a turn: 59 / 60 of 1000 is 983.33, 14 / 15 is 933.33.
        EXPECT_NEAR (mSpinner.mPhaseMs, 1000.0f * (float) (c.framesPerTurn - 1) / (float) c.framesPerTurn, 0.01f);
        // The sum may stop just under 1000 or wrap to just over 0; adding 500 before the modulus
        // brings both close to 500, where one tolerance covers them.
        mSpinner.onVBlankCallback();
        // A whole turn, give or take the float sum's last bit.
        EXPECT_NEAR (std::fmod (mSpinner.mPhaseMs + 500.0f, 1000.0f), 500.0f, 0.01f) << "one turn in " << c.framesPerTurn;
        EXPECT_LT (mSpinner.mPhaseMs, 1000.0f);
    }
}

} // namespace
} // namespace QRVLoadingAnimationTest
