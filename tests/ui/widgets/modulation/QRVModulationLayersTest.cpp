/*
 * Reads back single pixels of modulation arcs and bars to prove which stretch of the travel they
 * cover. A knob on a whole processor gets a style, which decides its skin, and in most tests a
 * parameter and a value; the skin hands out its ring or line layer, which draws straight into a
 * transparent image. Painted pixels are compared with the colour handed to the drawing call, and
 * alpha 0 marks places it left alone. The style has to be set before the layer is fetched, and the
 * value before the drawing, because the stretch is placed by the value.
 */
#include "core/modulation/QRVModulationManager.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/skins/QRVParameterKnob.h"
#include "ui/widgets/skins/QRVRotaryKnobLayerGroupBase.h"
#include "ui/widgets/skins/QRVSliderKnobLayerGroupBase.h"

#include <gtest/gtest.h>

// The modulation rings and lines: the amount arcs and bars they draw for a connection (the
// product never makes one, so the drawing operations are called directly), and what they draw
// without one.

namespace QRVModulationLayersTest
{
    namespace
    {
        using namespace QRVInterfaceDefines;
        using QRVViewTestSupport::channelDistance;

        class ModulationLayers : public ::testing::Test
        {
        protected:
            QRVParameter& morph() { return *mProcessor.getParameterManagerInterface()->getParameterForID (QRVParameters::MORPH_INDEX); }

            // Members are built top down and destroyed bottom up, so the data home is there before
            // the processor and outlives it, and the knob goes before the processor it points to.
            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            QRVParameterKnob mKnob { &mProcessor, nullptr };
        };

        /** The point at a proportion of the rotary travel and a radius about (55, 42). */
        juce::Point<int> onRing (float proportion, float radius)
        {
            // Angles run clockwise from twelve o'clock, hence the sine for x and the minus cosine
            // for y. Proportion 0 is 225 degrees (lower left), 0.5 is 360 (straight up) and 1 is
            // 495, the same as 135 (lower right).
            const auto angle = 1.25f * juce::MathConstants<float>::pi + proportion * 1.5f * juce::MathConstants<float>::pi;
            return juce::Point<float> (55.0f + radius * std::sin (angle), 42.0f - radius * std::cos (angle)).toInt();
        }

        TEST_F (ModulationLayers, ABipolarAmountIsDoubledAndCentredOnTheValue)
        {
            mKnob.setKnobStyle (RotaryGear);
            mKnob.connectToParameter (QRVParameters::MORPH_INDEX);
            morph().setValueNotifyingHost (0.5f);
            auto* rings = dynamic_cast<QRVRotaryKnobLayerGroupBase*> (mKnob.getSkin())->getRings();

            juce::Image image (juce::Image::ARGB, 110, 72, true);
            juce::Graphics g (image);
            rings->paint (g);
            // Wipes what paint drew, so that the pixels read below can only come from the amount.
            image.clear (image.getBounds());
            // Amount 0.4, bipolar: 0.8 of the range from 0.1 to 0.9, on the ring of radius 23.5.
            rings->paintModulationAmount (g, true, 23.5f, 0.8f, Colors::YELLOW_100);

            // Samples on both sides of the value prove the centring: an arc running one way from
            // 0.5 would miss 0.12 and 0.3.
            for (const auto proportion : { 0.12f, 0.3f, 0.5f, 0.7f, 0.88f })
                EXPECT_LE (channelDistance (image.getPixelAt (onRing (proportion, 23.5f).x, onRing (proportion, 23.5f).y), Colors::YELLOW_100), 10) << proportion;
            for (const auto proportion : { 0.02f, 0.98f })
                EXPECT_EQ (image.getPixelAt (onRing (proportion, 23.5f).x, onRing (proportion, 23.5f).y).getAlpha(), 0) << proportion;
        }

        TEST_F (ModulationLayers, AnAmountBeyondTheRangeEndsAtTheEndOfTheTravel)
        {
            mKnob.setKnobStyle (RotaryGear);
            mKnob.connectToParameter (QRVParameters::MORPH_INDEX);
            morph().setValueNotifyingHost (0.8f);
            auto* rings = dynamic_cast<QRVRotaryKnobLayerGroupBase*> (mKnob.getSkin())->getRings();

            juce::Image image (juce::Image::ARGB, 110, 72, true);
            juce::Graphics g (image);
            rings->paint (g);
            image.clear (image.getBounds());
            // 0.8 + 0.9 is 1.7, so the arc has to stop at 1. With false for bipolar it starts at
            // the value instead of straddling it.
            rings->paintModulationAmount (g, false, 23.5f, 0.9f, Colors::YELLOW_100);

            EXPECT_LE (channelDistance (image.getPixelAt (onRing (0.95f, 23.5f).x, onRing (0.95f, 23.5f).y), Colors::YELLOW_100), 10);
            // Past the end of the travel (lower right, below the centre) nothing is drawn.
            EXPECT_EQ (image.getPixelAt (onRing (1.1f, 23.5f).x, onRing (1.1f, 23.5f).y).getAlpha(), 0);
        }

        TEST_F (ModulationLayers, TheTinySlidersAmountBarLiesAboveTheTrackFromTheValue)
        {
            mKnob.setKnobStyle (SliderHorizontalTiny);
            mKnob.connectToParameter (QRVParameters::INPUT_GAIN_INDEX);
            mProcessor.getParameterManagerInterface()->getParameterForID (QRVParameters::INPUT_GAIN_INDEX)->setValueNotifyingHost (0.5f);
            // Stored under modulator 0: the drawing call below gets only that index and no amount.
            mProcessor.getModulationManager()->setModulationAmount (QRVParameters::INPUT_GAIN_INDEX, 0, 0.2f);
            auto* lines = dynamic_cast<QRVSliderKnobLayerGroupBase*> (mKnob.getSkin())->getLines();

            juce::Image image (juce::Image::ARGB, 93, 10, true);
            juce::Graphics g (image);
            lines->paint (g);
            image.clear (image.getBounds());
            // Goes in empty and comes back holding the bar's shape, which gives the exact bounds
            // that whole pixels can't show.
            juce::Path outline;
            lines->paintModulationAmount (g, 0, Colors::PURPS_200, outline);

            // Bars beside the track: 3 high at y 0, from 46.5 for 0.2 of 93.
            EXPECT_LE (channelDistance (image.getPixelAt (55, 1), Colors::PURPS_200), 10);
            // The bar runs from 0.5 * 93 = 46.5 to 46.5 + 18.6 = 65.1, so x 40 lies before it, x
            // 70 behind it and y 7 below its three rows.
            EXPECT_EQ (image.getPixelAt (40, 1).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (70, 1).getAlpha(), 0);
            EXPECT_EQ (image.getPixelAt (55, 7).getAlpha(), 0);
            const auto bounds = outline.getBounds();
            EXPECT_NEAR (bounds.getX(), 46.5f, 1.0e-3f);
            EXPECT_NEAR (bounds.getWidth(), 0.2f * 93.0f, 1.0e-3f);
            EXPECT_NEAR (bounds.getY(), 0.0f, 1.0e-3f);
            EXPECT_NEAR (bounds.getHeight(), 3.0f, 1.0e-3f);
        }

        TEST_F (ModulationLayers, LinesOfAnUnboundKnobDrawNothing)
        {
            // Only the style is set: without connectToParameter the lines have to paint with no
            // value to go by.
            mKnob.setKnobStyle (SliderHorizontalTiny);
            auto* lines = dynamic_cast<QRVSliderKnobLayerGroupBase*> (mKnob.getSkin())->getLines();
            juce::Image image (juce::Image::ARGB, 93, 10, true);
            juce::Graphics g (image);
            lines->paint (g);
            // ASSERT stops at the first painted pixel instead of reporting up to 930 of them.
            for (int x = 0; x < 93; ++x)
                for (int y = 0; y < 10; ++y)
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0);
        }
    }
}
