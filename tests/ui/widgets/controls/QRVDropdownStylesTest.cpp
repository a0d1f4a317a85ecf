#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVDropdown.h"

#include <gtest/gtest.h>

// The three dropdown styles as they draw, in a real window: the dark pill's gradient body, rim,
// dividers and down arrow, the flat styles without a body, the label text in its colour, a locked
// choice and a disabled dropdown; a picture of all of them for people to look at.

namespace QRVDropdownStylesTest
{
    namespace
    {
        namespace Colors = QRVInterfaceDefines::Colors;
        using namespace QRVViewTestSupport;

        constexpr int width = 200;
        constexpr int height = 28;

        /** The pixel in the area that differs most from the colour. */
        juce::Colour mostDifferentPixel (const juce::Image& image, juce::Rectangle<int> area, juce::Colour from)
        {
            auto best = from;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (channelDistance (image.getPixelAt (x, y), from) > channelDistance (best, from))
                        best = image.getPixelAt (x, y);
            return best;
        }

        /** The smallest distance of any pixel in the area to the colour. */
        int nearestDistance (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
        {
            int nearest = 255;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    nearest = juce::jmin (nearest, channelDistance (image.getPixelAt (x, y), colour));
            return nearest;
        }

        /** The body's gradient colour at a row: MONO_600 at the top to MONO_700 at the bottom. */
        juce::Colour bodyAt (int y)
        {
            return Colors::MONO_600.interpolatedWith (Colors::MONO_700, ((float) y + 0.5f) / (float) height);
        }

        class DropdownStyles : public ::testing::Test
        {
        protected:
            DropdownStyles()
            {
                mLocator.setSessionInfo (&mSession);
                mScene.setSize (2 * width + 60, 3 * (height + 24) + 20);

                const juce::StringArray names { "Low Shelf", "Bell", "High Shelf" };
                for (auto* dropdown : { &mDark, &mLocked, &mFlat, &mLabelled, &mDisabled })
                {
                    auto& box = dropdown->getComboBox();
                    for (int i = 0; i < names.size(); ++i)
                        box.addItem (names[i], i + 1);
                    box.setSelectedId (2, juce::dontSendNotification);
                    mScene.addAndMakeVisible (*dropdown);
                }

                mFlat.setStyle (QRVDropdownStyle::FlatText);
                mLabelled.setStyle (QRVDropdownStyle::FlatTextWithLabel);
                mLabelled.getStyle().mLabelText = "Type";
                mLabelled.getStyle().mLabelColour = Colors::PURPS_200;
                mLabelled.updateFromDropdownStyle();

                mSession.mSessionValueTree.setProperty ("FilterType", 1, nullptr);
                mLocked.getComboBox().setNodePropertyID (QRVNodeDefines::SESSION_INFO_NODE_ID, "FilterType");
                mSession.setPropertyLocked (QRVNodeDefines::SESSION_INFO_NODE_ID, "FilterType", true);
                mDisabled.setEnabled (false);

                mDark.setBounds (20, 20, width, height);
                mLocked.setBounds (40 + width, 20, width, height);
                mFlat.setBounds (20, 72, width, height);
                mLabelled.setBounds (40 + width, 72, width, height);
                mDisabled.setBounds (20, 124, width, height);

                mScene.setOpaque (true);
                mWindow = std::make_unique<QRVTestWindow> (mScene);
            }

            /** The dropdown alone over a transparent background. */
            static juce::Image shoot (QRVDropdown& dropdown) { return dropdown.createComponentSnapshot (dropdown.getLocalBounds(), true); }

            class Background : public juce::Component
            {
            public:
                void paint (juce::Graphics& g) override { g.fillAll (Colors::MONO_800); }
            };

            QRVTemporaryDataHome mDataHome;
            QRVTestLocator mLocator;
            QRVSessionInfo mSession { &mLocator };
            Background mScene;
            QRVDropdown mDark { &mLocator }, mLocked { &mLocator }, mFlat { &mLocator }, mLabelled { &mLocator }, mDisabled { &mLocator };
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        TEST_F (DropdownStyles, TheDarkPillHasItsGradientRimDividersArrowAndText)
        {
            // The body as the style paints it, without the arrow buttons (and their shadows) on it.
            mDark.mLeftArrowButton->setVisible (false);
            mDark.mRightArrowButton->setVisible (false);
            const auto shot = shoot (mDark);
            ASSERT_EQ (shot.getWidth(), width);

            // Body: the gradient, read where nothing else draws (above the text, between the dividers).
            for (const int y : { 3, 14, 24 })
                EXPECT_LE (channelDistance (shot.getPixelAt (120, y), bodyAt (y)), 3) << "row " << y;

            // Rim: 1 px along the top, MONO_400 there; the pill's corners are outside it.
            EXPECT_LE (channelDistance (shot.getPixelAt (width / 2, 0), Colors::MONO_400), 12);
            EXPECT_EQ (shot.getPixelAt (0, 0).getAlpha(), 0);
            EXPECT_EQ (shot.getPixelAt (width - 1, height - 1).getAlpha(), 0);

            // Dividers at x = 2 * 5 + 15 = 25 and w - 25, from 0.2 h to 0.8 h: a 1 px line centred on
            // the pixel edge covers the two columns beside it half each.
            // Together the two columns carry one full pixel of MONO_400 over the body.
            const auto coverage = [&shot] (int x)
            {
                const auto body = bodyAt (14);
                return (shot.getPixelAt (x, 14).getFloatRed() - body.getFloatRed()) / (Colors::MONO_400.getFloatRed() - body.getFloatRed());
            };
            for (const int x : { 24, width - 26 })
            {
                EXPECT_NEAR (coverage (x) + coverage (x + 1), 1.0f, 0.15f) << "columns " << x << " and " << x + 1;
                EXPECT_NEAR (coverage (x), 0.5f, 0.2f) << "column " << x;
                EXPECT_LE (channelDistance (shot.getPixelAt (x, 3), bodyAt (3)), 3) << "above 0.2 h, column " << x;
                EXPECT_LE (channelDistance (shot.getPixelAt (x + 1, height - 3), bodyAt (height - 3)), 3) << "below 0.8 h, column " << x + 1;
            }

            // Down arrow (11 x 7) centred on (w - 36, h / 2) in MONO_100.
            const auto arrowArea = juce::Rectangle<int> (11, 7).withCentre ({ width - 36, height / 2 });
            EXPECT_LE (nearestDistance (shot, arrowArea, Colors::MONO_100), 30);
            EXPECT_LE (channelDistance (shot.getPixelAt (width - 36 - 8, height / 2), bodyAt (height / 2)), 3) << "nothing left of it";

            // Text: MONO_000, left-aligned at the combo box's left edge, 35.
            const auto textArea = juce::Rectangle<int> (35, 6, 40, 16);
            EXPECT_LE (nearestDistance (shot, textArea, Colors::MONO_000), 40);
            for (int y = 6; y < 22; ++y)
                EXPECT_LE (channelDistance (mostDifferentPixel (shot, { 30, y, 5, 1 }, bodyAt (y)), bodyAt (y)), 3) << "no ink before the text box, row " << y;
        }

        TEST_F (DropdownStyles, TheArrowButtonsDrawTheirArrowsInTheFirstArrowColour)
        {
            const auto shot = shoot (mDark);

            // The 8 x 12 arrows centred in the buttons at (5, 0, 15, 28) and (180, 0, 15, 28).
            for (const auto* button : { mDark.mLeftArrowButton.get(), mDark.mRightArrowButton.get() })
            {
                const auto arrowArea = juce::Rectangle<int> (8, 12).withCentre (button->getBounds().getCentre());
                EXPECT_LE (nearestDistance (shot, arrowArea, Colors::MONO_100), 30) << "button at " << button->getX();
                EXPECT_LE (channelDistance (shot.getPixelAt (button->getBounds().getCentreX(), 3), bodyAt (3)), 3) << "nothing above the arrow";
            }
            EXPECT_EQ (shot.getPixelAt (0, 0).getAlpha(), 0) << "outside the pill";
            EXPECT_EQ (shot.getPixelAt (width - 1, height - 1).getAlpha(), 0);
        }

        TEST_F (DropdownStyles, TheFlatStylesDrawNoBodyAndTheLabelledOneShowsItsLabelInItsColour)
        {
            const auto flat = shoot (mFlat);
            EXPECT_EQ (flat.getPixelAt (width / 2, 2).getAlpha(), 0) << "no body";
            EXPECT_EQ (flat.getPixelAt (25, 14).getAlpha(), 0) << "no divider";
            const auto arrowArea = juce::Rectangle<int> (11, 7).withCentre ({ width - 36, height / 2 });
            EXPECT_GT (mostDifferentPixel (flat, arrowArea, juce::Colours::transparentBlack).getAlpha(), 200) << "the down arrow";

            const auto labelled = shoot (mLabelled);
            EXPECT_EQ (labelled.getPixelAt (width / 2, 2).getAlpha(), 0);
            EXPECT_EQ (mostDifferentPixel (labelled, arrowArea, juce::Colours::transparentBlack).getAlpha(), 0) << "no down arrow";

            // "Type  Bell", centred: the label's ink in PURPS_200 left of the choice's in MONO_000.
            int purpleRightmost = -1, whiteLeftmost = width, inkLeftmost = width, inkRightmost = -1;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto p = labelled.getPixelAt (x, y);
                    if (p.getAlpha() > 250 && channelDistance (p, Colors::PURPS_200) <= 4)
                        purpleRightmost = juce::jmax (purpleRightmost, x);
                    if (p.getAlpha() > 250 && channelDistance (p, Colors::MONO_000) <= 4)
                        whiteLeftmost = juce::jmin (whiteLeftmost, x);
                    if (p.getAlpha() > 0)
                        inkLeftmost = juce::jmin (inkLeftmost, x), inkRightmost = juce::jmax (inkRightmost, x);
                }
            ASSERT_GE (purpleRightmost, 0);
            ASSERT_LT (whiteLeftmost, width);
            EXPECT_LT (purpleRightmost, whiteLeftmost);
            // Centred as a whole: the margins left and right agree within the glyphs' side bearings.
            EXPECT_NEAR (inkLeftmost, width - 1 - inkRightmost, 3);
        }

        TEST_F (DropdownStyles, ALockedAndADisabledDropdownAndAPictureOfAll)
        {
            // The locked one draws wider text: the brackets.
            const auto inkRight = [] (const juce::Image& image)
            {
                int right = -1;
                for (int y = 6; y < 22; ++y)
                    for (int x = 35; x < 150; ++x)
                        if (channelDistance (image.getPixelAt (x, y), Colors::MONO_000) <= 40)
                            right = juce::jmax (right, x);
                return right;
            };
            EXPECT_GT (inkRight (shoot (mLocked)), inkRight (shoot (mDark)) + 4);

            // Disabled: the whole dropdown at 0.75 opacity.
            EXPECT_NEAR (mDisabled.getAlpha(), 0.75f, 0.5f / 255.0f);

            const auto gallery = mScene.createComponentSnapshot (mScene.getLocalBounds(), true);
            QRVScreenshots::save (gallery, "dropdown-styles");

            // Over the MONO_800 background, the disabled pill's body is its colour at 0.75.
            const auto y = 124 + 3;
            const auto expected = Colors::MONO_800.interpolatedWith (bodyAt (3), 0.75f);
            EXPECT_LE (channelDistance (gallery.getPixelAt (20 + 120, y), expected), 4);
            EXPECT_LE (channelDistance (gallery.getPixelAt (20 + 120, 20 + 3), bodyAt (3)), 3);
        }
    }
}
