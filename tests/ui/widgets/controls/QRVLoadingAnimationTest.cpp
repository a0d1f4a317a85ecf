#include "core/settings/QRVGlobalInfo.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVInterfaceDefines.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVLoadingAnimation.h"
#include "ui/widgets/controls/QRVLoadingButton.h"

#include <gtest/gtest.h>

#include <cmath>

// The spinner and the loading button in real windows: the dots' layout and colours, advancing by
// the frame interval at each per-frame callback (and only while showing), the bar; the button's
// loading state, its clicks, and the spinner and text centred together on it.

namespace QRVLoadingAnimationTest
{
namespace
{
using namespace QRVViewTestSupport;
namespace Colors = QRVInterfaceDefines::Colors;
namespace Fonts = QRVInterfaceDefines::Fonts;

/** The dot colour as the spinner's rule gives it: the head bright, the dot k steps behind it
    (counted backwards around the circle) blended towards bright by ((k + f) / 8) cubed. */
juce::Colour expectedDotColour (float phaseMs, int dot)
{
    const double position = phaseMs / 1000.0 * 8.0;
    const int head = (int) std::floor (position);
    if (dot == head)
        return Colors::MONO_100;

    const double fade = juce::jlimit (0.0, 1.0, head - position + 1.0);
    int behind = dot - head;
    while (behind < 0)
        behind += 8;
    return Colors::MONO_400.interpolatedWith (Colors::MONO_100, (float) std::pow ((behind + fade) / 8.0, 3.0));
}

class Loading : public ::testing::Test
{
protected:
    Loading()
    {
        mGlobalInfo = std::make_unique<QRVGlobalInfo> (&mLocator);
        mLocator.setGlobalInfo (mGlobalInfo.get());
    }

    void setFrameRateIndex (int index) { mGlobalInfo->setSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, index); }

    QRVTemporaryDataHome mDataHome;
    QRVTestLocator mLocator;
    std::unique_ptr<QRVGlobalInfo> mGlobalInfo;
};

//==============================================================================
TEST_F (Loading, TheDotsSitOnACircleClockwiseFromTwelve)
{
    QRVLoadingAnimation spinner (&mLocator);
    spinner.mDotSize = 3.0f;
    spinner.setSize (16, 16);

    // r = (16 - 3) / 2 = 6.5 around (8, 8).
    EXPECT_EQ (spinner.getDotBounds (0), juce::Rectangle<float> (6.5f, 0.0f, 3.0f, 3.0f));
    EXPECT_EQ (spinner.getDotBounds (2), juce::Rectangle<float> (13.0f, 6.5f, 3.0f, 3.0f));
    for (int dot = 0; dot < 8; ++dot)
    {
        const auto angle = dot * juce::MathConstants<double>::pi / 4.0;
        const auto centre = spinner.getDotBounds (dot).getCentre();
        EXPECT_NEAR (centre.x, 8.0 + 6.5 * std::sin (angle), 1e-4) << dot;
        EXPECT_NEAR (centre.y, 8.0 - 6.5 * std::cos (angle), 1e-4) << dot;
        EXPECT_FLOAT_EQ (spinner.getDotBounds (dot).getWidth(), 3.0f);
    }

    // A wide area keeps the circle inside its height.
    spinner.mDotSize = 4.0f;
    spinner.setSize (40, 20);
    EXPECT_EQ (spinner.getDotBounds (4), juce::Rectangle<float> (18.0f, 16.0f, 4.0f, 4.0f));
}

TEST_F (Loading, TheHeadIsBrightAndTheDotsBehindItFade)
{
    QRVLoadingAnimation spinner (&mLocator);

    spinner.mPhaseMs = 0.0f;
    EXPECT_EQ (spinner.getDotColour (0), Colors::MONO_100);
    EXPECT_EQ (spinner.getDotColour (7), Colors::MONO_100) << "t = 1 just behind the head";
    EXPECT_EQ (spinner.getDotColour (1), Colors::MONO_400.interpolatedWith (Colors::MONO_100, 0.015625f));

    // Every phase, the last dots of the turn among them, where the head is ahead of dot 0.
    for (const auto phase : { 0.0f, 60.0f, 124.9f, 125.0f, 500.0f, 874.0f, 990.0f, 999.9f })
    {
        spinner.mPhaseMs = phase;
        for (int dot = 0; dot < 8; ++dot)
            EXPECT_LE (channelDistance (spinner.getDotColour (dot), expectedDotColour (phase, dot)), 1) << phase << " ms, dot " << dot;
    }

    // A phase set from outside the cycle is read as the nearest phase inside it: the head is
    // always one of the eight dots, and no dot counts a negative number of steps.
    struct Outside { float phase, readAs; };
    for (const auto& c : { Outside { -30.0f, 0.0f }, Outside { 1000.0f, 999.99f }, Outside { 5000.0f, 999.99f },
                           Outside { std::numeric_limits<float>::quiet_NaN(), 0.0f } })
    {
        spinner.mPhaseMs = c.phase;
        for (int dot = 0; dot < 8; ++dot)
            EXPECT_LE (channelDistance (spinner.getDotColour (dot), expectedDotColour (c.readAs, dot)), 1) << c.phase << " ms, dot " << dot;
    }
}

TEST_F (Loading, ThePaintedDotsTakeTheirColours)
{
    QRVLoadingAnimation spinner (&mLocator);
    spinner.mDotSize = 12.0f;
    spinner.setSize (60, 60);
    spinner.mPhaseMs = 437.5f;

    const auto image = spinner.createComponentSnapshot (spinner.getLocalBounds(), true, 1.0f);
    QRVScreenshots::save (image, "QRVLoadingAnimation_dots");
    for (int dot = 0; dot < 8; ++dot)
    {
        const auto centre = spinner.getDotBounds (dot).getCentre().toInt();
        EXPECT_LE (channelDistance (image.getPixelAt (centre.x, centre.y), expectedDotColour (437.5f, dot)), 1) << dot;
    }
    EXPECT_EQ (image.getPixelAt (30, 30).getAlpha(), 0) << "nothing in the middle";
}

TEST_F (Loading, EachCallbackAdvancesByTheFrameIntervalOnlyWhileShowing)
{
    juce::Component scene;
    scene.setSize (60, 60);
    QRVLoadingAnimation spinner (&mLocator);
    spinner.setBounds (10, 10, 16, 16);
    scene.addAndMakeVisible (spinner);

    // Not on screen: no advance, callback or not.
    spinner.setCallVBlankCallback (true);
    spinner.onVBlankCallback();
    EXPECT_FLOAT_EQ (spinner.mPhaseMs, 0.0f);

    QRVTestWindow window (scene);
    struct Case { int index; float step; int callsPerTurn; };
    for (const auto& c : { Case { 2, 1000.0f / 60.0f, 60 }, Case { 1, 1000.0f / 30.0f, 30 }, Case { 0, 1000.0f / 15.0f, 15 } })
    {
        setFrameRateIndex (c.index);
        spinner.mPhaseMs = 0.0f;
        spinner.onVBlankCallback();
        EXPECT_NEAR (spinner.mPhaseMs, c.step, 1e-3f) << c.index;

        for (int call = 1; call < c.callsPerTurn - 1; ++call)
            spinner.onVBlankCallback();
        EXPECT_NEAR (spinner.mPhaseMs, 1000.0f - c.step, 0.01f) << c.index;
        spinner.onVBlankCallback();
        EXPECT_TRUE (spinner.mPhaseMs < 0.01f || spinner.mPhaseMs > 999.99f) << c.index << ": one turn, " << spinner.mPhaseMs;
        spinner.onVBlankCallback();
        EXPECT_NEAR (std::fmod (spinner.mPhaseMs, 1000.0f), c.step, 0.01f) << c.index << ": wrapped into the next turn";
    }

    spinner.setVisible (false);
    const auto before = spinner.mPhaseMs;
    spinner.onVBlankCallback();
    EXPECT_FLOAT_EQ (spinner.mPhaseMs, before) << "hidden";

    // The display's own frames drive it while it is switched on.
    spinner.setVisible (true);
    setFrameRateIndex (2);
    EXPECT_TRUE (qrvRunMessageLoopUntil ([&spinner, before] { return spinner.mPhaseMs != before; }));
    spinner.setCallVBlankCallback (false);
    const auto stopped = spinner.mPhaseMs;
    qrvRunMessageLoopFor (100);
    EXPECT_FLOAT_EQ (spinner.mPhaseMs, stopped);
}

TEST_F (Loading, TheBarSweepsItsSegmentAlongTheTrack)
{
    juce::Component scene;
    scene.setSize (220, 40);
    QRVLoadingAnimation bar (&mLocator);
    bar.mAnimationStyle = QRVLoadingAnimation::AnimationStyle::Bar;
    bar.setBounds (10, 10, 200, 8);
    scene.addAndMakeVisible (bar);
    QRVTestWindow window (scene);

    // Without the callback only the track: MONO_400, faded out towards both ends.
    auto image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    EXPECT_LE (channelDistance (image.getPixelAt (100, 4).withAlpha ((juce::uint8) 255), Colors::MONO_400), 2);
    EXPECT_LT (image.getPixelAt (2, 4).getAlpha(), 20);
    EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0);

    // Half-way through the sweep the segment is 36 wide and full height in the middle, MONO_300 at its centre.
    bar.setCallVBlankCallback (true);
    bar.mPhaseMs = 500.0f;
    image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    QRVScreenshots::save (image, "QRVLoadingAnimation_bar");
    EXPECT_LE (channelDistance (image.getPixelAt (100, 1), Colors::MONO_300), 3);
    EXPECT_EQ (image.getPixelAt (125, 1).getAlpha(), 0) << "beyond the segment's half-width of 18";

    // At the start it sits at the left end, 24 wide and one pixel high.
    bar.mPhaseMs = 0.0f;
    image = bar.createComponentSnapshot (bar.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (100, 1).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (5, 1).getAlpha(), 0);
}

//==============================================================================
class LoadingButton : public Loading
{
protected:
    LoadingButton()
    {
        mScene.setSize (240, 80);
        mButton.setBounds (20, 20, 200, 36);
        mScene.addAndMakeVisible (mButton);
        mWindow = std::make_unique<QRVTestWindow> (mScene);
    }

    void clickButton() { click (mButton, { 100, 18 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)); }

    juce::Component mScene;
    QRVLoadingButton mButton { &mLocator };
    std::unique_ptr<QRVTestWindow> mWindow;
};

TEST_F (LoadingButton, ItIsANeumorphicButtonWithItsShadowOnTheLoadingButton)
{
    EXPECT_EQ (mButton.mButton->mButtonStyleType, QRVButtonStyle::NeumorphicV2);
    EXPECT_FALSE (mButton.mButton->getClickingTogglesState());
    ASSERT_NE (mButton.mButton->getButtonStyle()->mShadow, nullptr);
    EXPECT_FALSE (mButton.mButton->getButtonStyle()->mShadow->isShadowEnabled());
    EXPECT_TRUE (mButton.mComponentShadow->isShadowEnabled());
    EXPECT_FALSE (mButton.mLoadingAnimation->isVisible());
    EXPECT_FLOAT_EQ (mButton.mLoadingAnimation->mDotSize, 3.0f);
    EXPECT_EQ (mButton.mButton->getBounds(), juce::Rectangle<int> (0, 0, 200, 36));
    EXPECT_EQ (mButton.mLoadingAnimation->getBounds(), juce::Rectangle<int> (92, 10, 16, 16)) << "centred while there is no loading text";
}

TEST_F (LoadingButton, AClickStartsLoadingBeforeTheActionAndLoadingEndsOnlyWhenTold)
{
    mButton.setButtonTexts ("Check for updates", "Checking");
    juce::StringArray calls;
    mButton.setOnClick ([this, &calls] {
        calls.add (juce::String ("action, loading ") + (mButton.isLoading() ? "yes" : "no") + ", enabled "
                   + (mButton.mButton->isEnabled() ? "yes" : "no"));
    });
    EXPECT_EQ (mButton.mButton->getButtonText(), "Check for updates");

    clickButton();
    EXPECT_EQ (calls.joinIntoString ("|"), "action, loading yes, enabled no");
    EXPECT_TRUE (mButton.mLoadingAnimation->isVisible());
    EXPECT_TRUE (mButton.mLoadingAnimation->isCallingVBlankCallback());
    EXPECT_EQ (mButton.mButton->getButtonText(), "");
    EXPECT_FLOAT_EQ (mButton.mButton->getAlpha(), 1.0f) << "disabled, but not dimmed";

    // While loading a click reaches nothing, and a second start neither restarts nor calls.
    mButton.mLoadingAnimation->mPhaseMs = 300.0f;
    clickButton();
    mButton.startLoading();
    EXPECT_EQ (calls.size(), 1);
    EXPECT_FLOAT_EQ (mButton.mLoadingAnimation->mPhaseMs, 300.0f);

    mButton.stopLoading();
    EXPECT_FALSE (mButton.isLoading());
    EXPECT_FALSE (mButton.mLoadingAnimation->isVisible());
    EXPECT_FALSE (mButton.mLoadingAnimation->isCallingVBlankCallback());
    EXPECT_TRUE (mButton.mButton->isEnabled());
    EXPECT_EQ (mButton.mButton->getButtonText(), "Check for updates");
    mButton.stopLoading();
    EXPECT_EQ (mButton.mButton->getButtonText(), "Check for updates");

    clickButton();
    EXPECT_EQ (calls.size(), 2) << "idle again: the next click runs the action";
    EXPECT_FLOAT_EQ (mButton.mLoadingAnimation->mPhaseMs, 0.0f) << "a new start begins at phase 0";
}

TEST_F (LoadingButton, TheSpinnerAndTheTextAreCentredTogetherInOneFont)
{
    mButton.setButtonTexts ("Download", "Downloading update");
    const auto textWidth = Fonts::INTERTEXT_BASE().getStringWidthFloat ("Downloading update");

    // Spinner, 8 pixels, text: one group of width tw + 24 centred on the 200-pixel button.
    const auto groupLeft = 100.0f - (textWidth + 24.0f) / 2.0f;
    EXPECT_NEAR (mButton.mLoadingAnimation->getX(), groupLeft, 1.0f);
    EXPECT_NEAR (mButton.getLoadingTextX(), groupLeft + 24.0f, 1.0f);
    EXPECT_EQ (mButton.mLoadingAnimation->getY(), 10);

    mButton.startLoading();
    const auto image = mScene.createComponentSnapshot (mButton.getBounds(), true, 1.0f);
    QRVScreenshots::save (image, "QRVLoadingButton_loading");

    // Read back: the spinner's dots and the text's pixels span a group centred on the button.
    const auto body = image.getPixelAt (4, 18);
    int left = image.getWidth(), right = -1;
    for (int y = 4; y < 32; ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (channelDistance (image.getPixelAt (x, y), body) > 60)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }
    ASSERT_GE (right, left);
    EXPECT_NEAR ((left + right + 1) / 2.0f, 100.0f, 3.0f) << left << " to " << right;
    EXPECT_NEAR (right + 1 - left, textWidth + 24.0f, 4.0f);
    EXPECT_NEAR (left, mButton.mLoadingAnimation->getX(), 1.0f) << "the group starts with the spinner's first dot";

    mButton.stopLoading();
    QRVScreenshots::save (mScene.createComponentSnapshot (mButton.getBounds(), true, 1.0f), "QRVLoadingButton_idle");
    mButton.setButtonTexts ("Download", {});
    EXPECT_EQ (mButton.mLoadingAnimation->getBounds(), juce::Rectangle<int> (92, 10, 16, 16));
}

TEST_F (LoadingButton, TheBodyKeepsItsLookWhileLoading)
{
    mButton.setButtonTexts ("Sync", "Syncing");
    const auto idle = mScene.createComponentSnapshot (mButton.getBounds(), true, 1.0f);
    mButton.startLoading();
    const auto loading = mScene.createComponentSnapshot (mButton.getBounds(), true, 1.0f);

    // The corners of the body lie away from spinner and text: the same colour both ways.
    for (const auto point : { juce::Point<int> (6, 6), juce::Point<int> (193, 29) })
        EXPECT_LE (channelDistance (idle.getPixelAt (point.x, point.y), loading.getPixelAt (point.x, point.y)), 1) << point.toString();
    EXPECT_FLOAT_EQ (mButton.mButton->getAlpha(), 1.0f);
}
}
}
