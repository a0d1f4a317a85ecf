#include "BinaryData.h"
#include "definitions/QRVInterfaceDefines.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/shell/QRVEffectPanelBackplate.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"

#include <gtest/gtest.h>

// The panel's background picture at several editor scales: drawn from a copy rescaled to the
// device pixels (so a one-pixel line of the picture stays one sharp pixel at scale 2), rebuilt
// only for a new size or density, clipped to the rounded outline, and buffered.

namespace QRVEffectPanelBackplateTest
{
    namespace
    {
        namespace Colors = QRVInterfaceDefines::Colors;
        using QRVViewTestSupport::channelDistance;

        /** The picture's own pixels: it is drawn at twice the 746 x 431 base. */
        const juce::Image& sourcePicture()
        {
            static const auto picture = juce::ImageFileFormat::loadFrom (BinaryData::Tiravo_Backplate_png, (size_t) BinaryData::Tiravo_Backplate_pngSize);
            return picture;
        }

        /** The row of the picture's light line over the bottom strip, at the base's y 398. */
        constexpr int hairlineRow = 398 * 2;

        class Backplate : public ::testing::Test
        {
        protected:
            Backplate()
            {
                mScene.setSize (746, 431);
                mScene.addAndMakeVisible (mBackplate);
                mBackplate.setBounds (0, 0, 746, 431);
                mWindow = std::make_unique<QRVTestWindow> (mScene);
            }

            ~Backplate() override { mWindow.reset(); }

            /** The backplate painted through a context of the given scale, as an editor at that
                scale paints it. */
            juce::Image paintAt (float scale)
            {
                juce::Image image (juce::Image::RGB, juce::roundToInt (746 * scale), juce::roundToInt (431 * scale), true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                mScene.paintEntireComponent (g, false);
                return image;
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            juce::Component mScene;
            QRVEffectPanelBackplate mBackplate { &mProcessor, BinaryData::Tiravo_Backplate_png, (size_t) BinaryData::Tiravo_Backplate_pngSize };
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        //==============================================================================
        TEST_F (Backplate, IsBufferedAndCopiesThePictureAtTheDevicePixels)
        {
            EXPECT_NE (mBackplate.getCachedComponentImage(), nullptr);
            ASSERT_EQ (sourcePicture().getWidth(), 1492);
            ASSERT_EQ (sourcePicture().getHeight(), 862);

            const std::pair<float, juce::Point<int>> cases[] { { 1.0f, { 746, 431 } }, { 2.0f, { 1492, 862 } }, { 1.1f, { 821, 474 } }, { 0.5f, { 373, 216 } } };
            for (const auto& [scale, size] : cases)
            {
                paintAt (scale);
                const auto& copy = mBackplate.getScaledImage();
                EXPECT_FLOAT_EQ (copy.mPixelScale, scale);
                EXPECT_EQ (copy.mImage.getWidth(), size.x) << scale;
                EXPECT_EQ (copy.mImage.getHeight(), size.y) << scale;
                EXPECT_EQ (copy.mTargetBounds, juce::Rectangle<float> (0.0f, 0.0f, 746.0f, 431.0f));
            }
        }

        TEST_F (Backplate, AtScaleTwoEveryPixelIsThePicturesOwnAndTheHairlineStaysSharp)
        {
            const auto painted = paintAt (2.0f);
            EXPECT_TRUE (QRVScreenshots::save (painted, "effect-panel-backplate-scale-2").existsAsFile());

            // Away from the rounded corners, every pixel is the picture's own pixel.
            int differing = 0;
            for (int y = 20; y < 862 - 20; y += 7)
                for (int x = 20; x < 1492 - 20; x += 5)
                    differing += channelDistance (painted.getPixelAt (x, y), sourcePicture().getPixelAt (x, y)) > 1 ? 1 : 0;
            EXPECT_EQ (differing, 0);

            // The one-pixel light line keeps its full colour at 2x, with darker rows on both sides.
            for (int x : { 100, 700, 1400 })
            {
                EXPECT_LE (channelDistance (painted.getPixelAt (x, hairlineRow), Colors::MONO_600), 1) << x;
                EXPECT_GE (channelDistance (painted.getPixelAt (x, hairlineRow - 1), Colors::MONO_600), 20) << x;
                EXPECT_GE (channelDistance (painted.getPixelAt (x, hairlineRow + 1), Colors::MONO_600), 20) << x;
            }

            // A 746 x 431 picture stretched to 2x would have smeared the line over two rows at half
            // its contrast: the same measure on such a stretch fails.
            const auto stretched = sourcePicture().rescaled (746, 431, juce::Graphics::highResamplingQuality)
                                       .rescaled (1492, 862, juce::Graphics::highResamplingQuality);
            EXPECT_GT (channelDistance (stretched.getPixelAt (700, hairlineRow), Colors::MONO_600), 1);
        }

        TEST_F (Backplate, ANewSizeRebuildsTheCopyAndTheCornersAreClipped)
        {
            paintAt (1.0f);
            mBackplate.setSize (373, 216);
            EXPECT_EQ (mBackplate.getScaledImage().mImage.getWidth(), 373);
            EXPECT_EQ (mBackplate.getScaledImage().mImage.getHeight(), 216);

            mBackplate.setSize (746, 431);
            const auto painted = paintAt (1.0f);
            // The scene behind is not painted (black); the corner lies outside the 8-pixel rounding.
            EXPECT_EQ (painted.getPixelAt (0, 0), juce::Colour (0xff000000));
            EXPECT_EQ (painted.getPixelAt (745, 430), juce::Colour (0xff000000));
            EXPECT_NE (painted.getPixelAt (8, 8), juce::Colour (0xff000000));
        }

        TEST_F (Backplate, DataThatIsNoPictureDrawsNothing)
        {
            const char notAPicture[] = "not a picture";
            QRVEffectPanelBackplate broken (&mProcessor, notAPicture, sizeof (notAPicture));
            mScene.addAndMakeVisible (broken);
            broken.setBounds (0, 0, 100, 100);
            juce::Image image (juce::Image::RGB, 100, 100, true);
            juce::Graphics g (image);
            broken.paintEntireComponent (g, false);
            EXPECT_FALSE (broken.getScaledImage().mImage.isValid());
            EXPECT_EQ (image.getPixelAt (50, 50), juce::Colour (0xff000000));
            mScene.removeChildComponent (&broken);
        }
    }
}
