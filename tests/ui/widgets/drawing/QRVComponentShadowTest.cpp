/*
 * Checks a shadow component that lives as a sibling of the component it shades, directly behind it
 * in the same parent. The fixture holds a scene, a window that renders it, a target and a shadow.
 * A typical test adds the target to the scene, attaches the shadow, changes one thing about
 * either, then reads component state or the pixels of a fresh snapshot. Because the attached
 * target drives the shadow, tests move, hide or remove the target and expect the shadow to follow.
 * The last test builds its own sheet and window, with one card and one shadow per mode, and saves
 * the picture.
 */
#include "ui/widgets/drawing/QRVComponentShadow.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"

#include <gtest/gtest.h>

// The component shadow in a real window: how it follows its target (bounds, transform, parent,
// visibility), when it paints and re-renders, that clicks pass through it, and the sheet of all
// 32 modes for people to look at.

namespace QRVComponentShadowTest
{
namespace
{

using namespace QRVInterfaceDefines;

struct Card : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        // The outlined card leaves its inside unpainted, so a shadow lying behind it shows through
        // there; the filled card covers its whole area.
        if (outlineOnly)
        {
            g.setColour (Colors::MONO_400);
            g.drawRect (getLocalBounds());
        }
        else
        {
            g.fillAll (colour);
        }
    }

    juce::Colour colour = Colors::MONO_000;
    bool outlineOnly = false;
};

struct Scene : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (Colors::MONO_100); }
};

struct ClickCounter : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++clicks; }
    int clicks = 0;
};

/** A component with its own shadow, as every view of the kit has. */
struct Owner : juce::Component
{
    // The shadow is a member but not a child: attached to this component, it joins whatever parent
    // the owner gets. Members are destroyed before the Component base, so the shadow goes while
    // its target's base is still intact.
    Owner() { shadow.attachToComponent (this); }
    QRVComponentShadow shadow { nullptr };
};

class ComponentShadow : public ::testing::Test
{
protected:
    ComponentShadow()
    {
        mScene.setSize (400, 300);
        mTarget.setBounds (10, 10, 100, 30);
    }

    /** The shadow's darkening at a point of the scene: the mean of the background's channels
        less the pixel's. */
    int darkening (juce::Point<int> point)
    {
        // Positive means darker than the bare background, and 0 means no visible shadow. If each
        // channel is 12 lower, the sums differ by 36 and the result is 12. Every call takes a new
        // snapshot, so it sees the current state.
        const auto sum = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
        return (sum (Colors::MONO_100) - sum (mWindow.snapshot().getPixelAt (point.x, point.y))) / 3;
    }

    static void mark (const QRVComponentShadow& shadow)
    {
        // A juce::Image is a handle to shared pixels, so writing through this copy changes the
        // renderer's own cached image. The mark lasts until that image is drawn anew or replaced,
        // which lets a test tell a kept rendering from a repeated one.
        auto shared = shadow.getRenderer().getCachedImage();
        shared.setPixelAt (0, 0, juce::Colour (0xFF123456));
    }

    static bool marked (const QRVComponentShadow& shadow)
    {
        return shadow.getRenderer().getCachedImage().getPixelAt (0, 0) == juce::Colour (0xFF123456);
    }

    // The order of these members matters: they are destroyed in reverse, so the shadow goes before
    // its target, and both go before the window and the scene.
    Scene mScene;
    QRVTestWindow mWindow { mScene };
    Card mTarget;
    QRVComponentShadow mShadow { nullptr };
};

//==============================================================================
TEST_F (ComponentShadow, FollowsTheTargetsBoundsWithItsMargin)
{
    mScene.addAndMakeVisible (mTarget);
    mShadow.attachToComponent (&mTarget);

    // The margin is 20 on each side: 10 - 20 = -10 for the position, 100 + 40 = 140 and 30 + 40 =
    // 70 for the size.
    EXPECT_EQ (mShadow.getBounds(), juce::Rectangle<int> (-10, -10, 140, 70));

    mTarget.setBounds (50, 60, 80, 20);
    EXPECT_EQ (mShadow.getBounds(), juce::Rectangle<int> (30, 40, 120, 60));
    EXPECT_FALSE (mShadow.isShadowEnabled());
    EXPECT_EQ (mShadow.getMode(), QRVNewShadowsMode_10);
}

TEST_F (ComponentShadow, JoinsTheTargetsParentDirectlyBehindItAndLeavesWithIt)
{
    Card other;
    mScene.addAndMakeVisible (other);

    mShadow.attachToComponent (&mTarget);
    // A target without a parent gives the shadow nothing to join; it must enter the scene later,
    // when the target does.
    EXPECT_EQ (mShadow.getParentComponent(), nullptr);

    mScene.addAndMakeVisible (mTarget);
    ASSERT_EQ (mShadow.getParentComponent(), &mScene);
    EXPECT_EQ (mScene.getIndexOfChildComponent (&mShadow), mScene.getIndexOfChildComponent (&mTarget) - 1);
    // The other card keeps index 0, so the shadow was inserted at 1 and the target sits at 2.
    EXPECT_EQ (mScene.getIndexOfChildComponent (&other), 0);

    mTarget.toBack();
    mTarget.toFront (false);
    EXPECT_EQ (mShadow.getParentComponent(), &mScene);

    mScene.removeChildComponent (&mTarget);
    EXPECT_EQ (mShadow.getParentComponent(), nullptr);
    EXPECT_EQ (mScene.getNumChildComponents(), 1);
}

TEST_F (ComponentShadow, IsVisibleExactlyWhenTheTargetIs)
{
    // Unlike addAndMakeVisible, addChildComponent leaves the target hidden, so attaching has to
    // take over a hidden state too.
    mScene.addChildComponent (mTarget);
    mShadow.attachToComponent (&mTarget);
    EXPECT_FALSE (mShadow.isVisible());

    mTarget.setVisible (true);
    EXPECT_TRUE (mShadow.isVisible());

    mTarget.setVisible (false);
    EXPECT_FALSE (mShadow.isVisible());
}

//==============================================================================
TEST_F (ComponentShadow, PaintsOnlyWhileEnabledAndOptionallyNotWhileTheTargetIsDisabled)
{
    mScene.addAndMakeVisible (mTarget);
    mShadow.attachToComponent (&mTarget);
    mShadow.setMode (QRVNewShadowsMode_19);
    // The target ends at y = 40 and its middle is at x = 60, so this point is just under its
    // bottom edge, clear of the corners.
    const juce::Point<int> belowTarget { 60, 42 };

    EXPECT_EQ (darkening (belowTarget), 0);

    mShadow.setShadowEnabled (true, false);
    const auto shade = darkening (belowTarget);
    EXPECT_GT (shade, 10);

    // Component::isEnabled also asks the parents, so disabling the scene disables the target
    // without touching the target itself.
    mScene.setEnabled (false);
    EXPECT_EQ (darkening (belowTarget), shade) << "drawn while disabled unless asked not to";

    mShadow.setShadowEnabled (true, true);
    EXPECT_EQ (darkening (belowTarget), 0);

    mScene.setEnabled (true);
    EXPECT_EQ (darkening (belowTarget), shade);
}

TEST_F (ComponentShadow, TheSamePathKeepsTheRenderingAndAChangedOneRendersAgain)
{
    mScene.addAndMakeVisible (mTarget);
    mShadow.attachToComponent (&mTarget);
    mShadow.setShadowEnabled (true);

    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, 100.0f, 30.0f, 6.0f);
    mShadow.setShadowPath (outline);
    // The snapshot comes before the mark because it makes the window paint, and the mark needs an
    // up-to-date rendering to write into.
    mWindow.snapshot();
    mark (mShadow);

    mShadow.setShadowPath (outline);
    mWindow.snapshot();
    EXPECT_TRUE (marked (mShadow));

    juce::Path moved;
    // One pixel taller than the first outline: even a small change of the path has to discard the
    // cached image.
    moved.addRoundedRectangle (0.0f, 0.0f, 100.0f, 31.0f, 6.0f);
    mShadow.setShadowPath (moved);
    mWindow.snapshot();
    EXPECT_FALSE (marked (mShadow));
}

TEST_F (ComponentShadow, AnEmptyPathReplacesTheTargetsRectangle)
{
    mScene.addAndMakeVisible (mTarget);
    mShadow.attachToComponent (&mTarget);
    mShadow.setMode (QRVNewShadowsMode_19);
    mShadow.setShadowEnabled (true);
    EXPECT_GT (darkening ({ 60, 42 }), 10);

    // An empty path counts as a path that was set. It does not bring back the default rectangle,
    // so nothing is left to cast a shadow.
    mShadow.setShadowPath ({});
    EXPECT_EQ (darkening ({ 60, 42 }), 0);
}

TEST_F (ComponentShadow, AResizedTargetIsRenderedAnewAtItsNewSize)
{
    mScene.addAndMakeVisible (mTarget);
    mShadow.attachToComponent (&mTarget);
    mShadow.setShadowEnabled (true);
    mWindow.snapshot();
    EXPECT_EQ (mShadow.getRenderer().getCachedImage().getBounds(), juce::Rectangle<int> (0, 0, 140, 70));

    // The target now spans x = 10 to 210 and still ends at y = 40. The two points compared below
    // lie about 20 in from either end, where an evenly cast shadow is equally dark.
    mTarget.setSize (200, 30);
    mWindow.snapshot();
    EXPECT_EQ (mShadow.getRenderer().getCachedImage().getBounds(), juce::Rectangle<int> (0, 0, 240, 70));

    // The shadow below the far end comes from a rendering at the new size, not a stretched one.
    EXPECT_EQ (darkening ({ 190, 46 }), darkening ({ 30, 46 }));
}

TEST_F (ComponentShadow, ATransformedTargetCastsItsShadowWhereItIsShown)
{
    mScene.addAndMakeVisible (mTarget);
    mShadow.attachToComponent (&mTarget);
    mShadow.setMode (QRVNewShadowsMode_19);
    mShadow.setShadowEnabled (true);

    const auto transform = juce::AffineTransform::scale (1.5f).translated (40.0f, 100.0f);
    mTarget.setTransform (transform);
    // JUCE applies a component's transform on top of its bounds in the parent, so sharing the
    // target's transform keeps the untransformed margin lined up with it.
    EXPECT_EQ (mShadow.getTransform(), transform);

    // The target shows at (55, 115) to (205, 160); its shadow falls below that, not below the
    // untransformed place.
    EXPECT_GT (darkening ({ 130, 162 }), 10);
    EXPECT_EQ (darkening ({ 60, 42 }), 0);
    // Mapped back, (130, 130) is ((130 - 40) / 1.5, (130 - 100) / 1.5) = (60, 20), inside the
    // target's own bounds.
    EXPECT_EQ (mScene.getComponentAt (130, 130), &mTarget);

    mTarget.setTransform ({});
    EXPECT_TRUE (mShadow.getTransform().isIdentity());
    EXPECT_GT (darkening ({ 60, 42 }), 10);
}

//==============================================================================
TEST_F (ComponentShadow, ClicksOnTheShadowReachWhatLiesBehindIt)
{
    ClickCounter behind;
    behind.setBounds (0, 0, 400, 300);
    mScene.addAndMakeVisible (behind);
    // Added after the click counter, the target is in front of it, and the shadow goes between the
    // two. At (60, 45) the click is below the target but within the shadow's bounds, so only the
    // shadow could intercept it.
    mScene.addAndMakeVisible (mTarget);
    mShadow.attachToComponent (&mTarget);
    mShadow.setShadowEnabled (true);

    mWindow.click ({ 60.0f, 45.0f });

    EXPECT_EQ (behind.clicks, 1);
    EXPECT_EQ (mScene.getComponentAt (60, 45), &behind);
}

TEST_F (ComponentShadow, DestroyingTheOwnerLeavesNoShadowInTheParent)
{
    {
        Owner owner;
        owner.setBounds (20, 20, 50, 50);
        mScene.addAndMakeVisible (owner);
        // Two children: the owner and its shadow, which is a sibling rather than a child of the
        // owner.
        EXPECT_EQ (mScene.getNumChildComponents(), 2);
        EXPECT_EQ (owner.shadow.getParentComponent(), &mScene);
    }

    EXPECT_EQ (mScene.getNumChildComponents(), 0);

    // A target deleted before its shadow: the shadow lets go of it.
    auto target = std::make_unique<Card>();
    mScene.addAndMakeVisible (*target);
    mShadow.attachToComponent (target.get());
    target.reset();
    EXPECT_EQ (mShadow.getTarget(), nullptr);
    EXPECT_EQ (mScene.getNumChildComponents(), 0);
}

//==============================================================================
TEST (ComponentShadowSheet, AllThirtyTwoModes)
{
    constexpr int columns = 8, cellWidth = 150, cellHeight = 120;

    struct Sheet : juce::Component
    {
        static bool isDarkMode (int mode) { return (mode >= 9 && mode <= 15) || (mode >= 27 && mode <= 30); }

        void paint (juce::Graphics& g) override
        {
            g.fillAll (Colors::MONO_100);

            for (int mode = 0; mode < 32; ++mode)
            {
                // Modes fill the sheet row by row: mode 10 gets column 10 % 8 = 2 and row 10 / 8 =
                // 1, so its cell starts at (300, 120).
                const juce::Rectangle<int> cell { (mode % columns) * cellWidth, (mode / columns) * cellHeight, cellWidth, cellHeight };
                g.setColour (isDarkMode (mode) ? Colors::MONO_700 : Colors::MONO_100);
                g.fillRect (cell);
                g.setColour (isDarkMode (mode) ? Colors::MONO_200 : Colors::MONO_600);
                g.setFont (Fonts::INTERTEXT_SM());
                g.drawText ("mode " + juce::String (mode), cell.withHeight (18).translated (6, 2), juce::Justification::centredLeft);
            }
        }
    };

    Sheet sheet;
    sheet.setSize (columns * cellWidth, 4 * cellHeight);
    QRVTestWindow window (sheet);

    // Components cannot be moved, and each shadow is tied to its card's address, so both are held
    // by pointer while the vectors grow. Shadows are declared last and therefore destroyed before
    // the cards.
    std::vector<std::unique_ptr<Card>> cards;
    std::vector<std::unique_ptr<QRVComponentShadow>> shadows;

    for (int mode = 0; mode < 32; ++mode)
    {
        auto card = std::make_unique<Card>();
        // These modes draw inside the card. The target is in front of its shadow, so a filled card
        // would hide the result; an outline leaves it visible.
        const auto inner = mode == 2 || mode == 16 || mode == 17 || mode == 26;
        card->outlineOnly = inner;
        card->colour = Sheet::isDarkMode (mode) ? Colors::MONO_600 : Colors::MONO_000;
        // The card leaves 30 pixels free to the left, right and below, and 40 above, where the
        // label takes the rows from 2 to 20.
        card->setBounds ((mode % columns) * cellWidth + 30, (mode / columns) * cellHeight + 40, 90, 50);
        sheet.addAndMakeVisible (*card);

        auto shadow = std::make_unique<QRVComponentShadow> (nullptr);
        shadow->attachToComponent (card.get());
        shadow->setMode ((QRVNewShadowsMode) mode);
        shadow->setShadowEnabled (true);

        cards.push_back (std::move (card));
        shadows.push_back (std::move (shadow));
    }

    const auto image = window.snapshot();
    const auto file = QRVScreenshots::save (image, "component-shadow-modes");
    EXPECT_TRUE (file.existsAsFile());

    // Every mode changes its cell: outer modes around the card, inner ones inside it.
    for (int mode = 0; mode < 32; ++mode)
    {
        const auto& card = *cards[(size_t) mode];
        const auto background = Sheet::isDarkMode (mode) ? Colors::MONO_700 : Colors::MONO_100;
        const auto inner = card.outlineOnly;
        int changed = 0;

        for (int y = card.getY() - 12; y < card.getBottom() + 12; ++y)
            for (int x = card.getX() - 12; x < card.getRight() + 12; ++x)
                if (card.getBounds().reduced (1).contains (x, y) == inner && image.getPixelAt (x, y) != background)
                    ++changed;

        EXPECT_GT (changed, 20) << "mode " << mode;
    }
}

} // namespace
} // namespace QRVComponentShadowTest
