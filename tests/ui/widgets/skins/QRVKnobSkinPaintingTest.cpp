/*
 * Paints one shared knob in different skins and checks colours at chosen pixels. The fixture's
 * paintAt does the common work: it sets style, parameter and value in that order, then paints the
 * knob over a flat backdrop into a new image, which the tests sample, compare, count over or save.
 * Because the knob is reused, what an earlier case left behind is replaced by the next call. One
 * test goes round paintAt and paints the skin's layers one by one, at sizes the knob itself would
 * not give them.
 */
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/skins/QRVKnobLayerBase.h"
#include "ui/widgets/skins/QRVParameterKnob.h"

#include <gtest/gtest.h>

// The skins as they paint: colours read back at the places their recipes give, for the values at
// both ends and in the middle; every skin at 0 x 0, 1 x 1 and its own size; pictures of the
// gear knob, the tiny slider and the dry/wet slider for people to look at.

namespace QRVKnobSkinPaintingTest
{
    namespace
    {
        using namespace QRVInterfaceDefines;
        using QRVViewTestSupport::channelDistance;

        class KnobSkinPainting : public ::testing::Test
        {
        protected:
            KnobSkinPainting()
            {
                // Lets the backdrop show wherever the skin draws nothing, which the cases
                // expecting MONO_700 rely on.
                mKnob.setOpaque (false);
            }

            QRVParameter& parameter (int index) { return *mProcessor.getParameterManagerInterface()->getParameterForID (index); }

            /** The knob bound to the parameter at a normalised value, painted over MONO_700. */
            juce::Image paintAt (QRVParameterKnobStyle style, int parameterIndex, float value)
            {
                // The style comes first because it gives the knob its size, and the image below is
                // made from that size; no test here sets one itself.
                mKnob.setKnobStyle (style);
                mKnob.connectToParameter (parameterIndex);
                // The value goes in through the parameter, as a host would set it, in the range 0
                // to 1 whatever unit the parameter shows. The knob is already connected by then
                // and has to follow.
                parameter (parameterIndex).setValueNotifyingHost (value);
                // A new image for each call, so a picture kept from an earlier call is not painted
                // over by a later one.
                juce::Image image (juce::Image::ARGB, mKnob.getWidth(), mKnob.getHeight(), true);
                juce::Graphics g (image);
                g.fillAll (Colors::MONO_700);
                mKnob.paintEntireComponent (g, true);
                return image;
            }

            // Built first and destroyed last, so that it is in place for the processor's whole
            // life; the knob, declared last, goes first.
            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            QRVParameterKnob mKnob { &mProcessor, nullptr };
        };

        // One sample: the skin, the parameter and its normalised value decide the picture, and the
        // pixel is given in the knob's own coordinates, from its top left corner.
        struct PixelCase
        {
            const char* what;
            QRVParameterKnobStyle style;
            int parameterIndex;
            float value;
            juce::Point<int> pixel;
            juce::Colour expected;
        };

        // Samples sit clear of the edges between two colours. On the gear, nine, twelve and three
        // o'clock are 1/6, 1/2 and 5/6 of the travel, so at 0.5 nine is covered and three is not,
        // while twelve is the edge itself and the track is read there only at 0 and 1. The tiny
        // slider's edge is 0.5 * 93 = 46.5, between x 20 and x 70. The dry/wet thumb stands at 26
        // + 0.5 * 187 = 119.5, and is read at y 2, 3 and 17, outside the track's rows 7 to 11.
        const PixelCase pixelCases[] {
            // Gear: the value track at radius 27 about (55, 42), the pointer tick towards twelve o'clock at 0.5.
            { "gear 0: track remainder at twelve", RotaryGear, QRVParameters::MORPH_INDEX, 0.0f, { 55, 15 }, Colors::MONO_400 },
            { "gear 0: track remainder at nine", RotaryGear, QRVParameters::MORPH_INDEX, 0.0f, { 28, 42 }, Colors::MONO_400 },
            { "gear 1: covered at twelve", RotaryGear, QRVParameters::MORPH_INDEX, 1.0f, { 55, 15 }, Colors::MONO_200 },
            { "gear 1: covered at three", RotaryGear, QRVParameters::MORPH_INDEX, 1.0f, { 82, 42 }, Colors::MONO_200 },
            { "gear 0.5: covered at nine", RotaryGear, QRVParameters::MORPH_INDEX, 0.5f, { 28, 42 }, Colors::MONO_200 },
            { "gear 0.5: remainder at three", RotaryGear, QRVParameters::MORPH_INDEX, 0.5f, { 82, 42 }, Colors::MONO_400 },
            { "gear 0.5: tick straight up", RotaryGear, QRVParameters::MORPH_INDEX, 0.5f, { 55, 19 }, Colors::MONO_200 },
            { "gear: untouched corner", RotaryGear, QRVParameters::MORPH_INDEX, 0.5f, { 2, 2 }, Colors::MONO_700 },
            // Tiny slider: track (0, 5, 93, 5); value bar MONO_300 up to n * 93; thumb block at p * 93.
            { "tiny 0.5: value bar", SliderHorizontalTiny, QRVParameters::INPUT_GAIN_INDEX, 0.5f, { 20, 7 }, Colors::MONO_300 },
            { "tiny 0.5: track beyond the value", SliderHorizontalTiny, QRVParameters::INPUT_GAIN_INDEX, 0.5f, { 70, 7 }, Colors::MONO_400 },
            { "tiny 0.5: thumb block", SliderHorizontalTiny, QRVParameters::INPUT_GAIN_INDEX, 0.5f, { 48, 7 }, Colors::MONO_400 },
            { "tiny 0.5: thumb line", SliderHorizontalTiny, QRVParameters::INPUT_GAIN_INDEX, 0.5f, { 46, 7 }, Colors::MONO_300 },
            { "tiny: above the track", SliderHorizontalTiny, QRVParameters::INPUT_GAIN_INDEX, 0.5f, { 70, 1 }, Colors::MONO_700 },
            // Dry/wet: track (26, 7, 187, 5); white thumb 4 x 18 at 26 + p * 187.
            { "dry/wet 0.5: thumb", SliderHorizontalDryWet, QRVParameters::WET_DRY_INDEX, 0.5f, { 119, 3 }, Colors::MONO_000 },
            { "dry/wet 0.5: value bar", SliderHorizontalDryWet, QRVParameters::WET_DRY_INDEX, 0.5f, { 60, 9 }, Colors::MONO_300 },
            { "dry/wet 0.5: track", SliderHorizontalDryWet, QRVParameters::WET_DRY_INDEX, 0.5f, { 170, 9 }, Colors::MONO_400 },
            { "dry/wet 1: thumb at the right end", SliderHorizontalDryWet, QRVParameters::WET_DRY_INDEX, 1.0f, { 213, 2 }, Colors::MONO_000 },
            { "dry/wet 0: thumb at the left end", SliderHorizontalDryWet, QRVParameters::WET_DRY_INDEX, 0.0f, { 26, 17 }, Colors::MONO_000 },
        };

        TEST_F (KnobSkinPainting, TheRecipesColoursStandWhereTheyShould)
        {
            for (const auto& testCase : pixelCases)
            {
                // The rows share one EXPECT, so the name tells which of them failed; the loop then
                // goes on with the rest.
                SCOPED_TRACE (testCase.what);
                const auto image = paintAt (testCase.style, testCase.parameterIndex, testCase.value);
                const auto pixel = image.getPixelAt (testCase.pixel.x, testCase.pixel.y);
                EXPECT_LE (channelDistance (pixel, testCase.expected), 10) << pixel.toDisplayString (true);
            }
        }

        TEST_F (KnobSkinPainting, TheDryWetTrackSaysDryAtItsLeft)
        {
            // At 0.5 the white thumb is near x 119. At 0 it would stand at x 26, at the edge of
            // the strip counted below, and could add light pixels of its own.
            const auto image = paintAt (SliderHorizontalDryWet, QRVParameters::WET_DRY_INDEX, 0.5f);
            int light = 0;
            // The strip ends at x 26, where the track begins. Counting light pixels instead of
            // naming them leaves the letters free to fall a little differently from font to font.
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 26; ++x)
                    light += channelDistance (image.getPixelAt (x, y), Colors::MONO_100) < 40 ? 1 : 0;
            EXPECT_GT (light, 10) << "the word is drawn in MONO_100";
        }

        TEST_F (KnobSkinPainting, TheGearTurnsWithTheValue)
        {
            const auto atZero = paintAt (RotaryGear, QRVParameters::MORPH_INDEX, 0.0f);
            const auto atOne = paintAt (RotaryGear, QRVParameters::MORPH_INDEX, 1.0f);
            int differing = 0;
            // A square of 32 x 32 about the centre (55, 42). It reaches 16 pixels each way and
            // about 22.6 at its corners, less than the value track's radius of 27, so the change
            // has to come from the parts inside the track.
            for (int y = 26; y < 58; ++y)
                for (int x = 39; x < 71; ++x)
                    differing += channelDistance (atZero.getPixelAt (x, y), atOne.getPixelAt (x, y)) > 20 ? 1 : 0;
            EXPECT_GT (differing, 50) << "stripes, gear and pointer move";
        }

        TEST_F (KnobSkinPainting, EverySkinPaintsAtNoSizeOneAndItsOwn)
        {
            // There is no EXPECT in here: the test passes when the paints run to their end,
            // whatever they draw.
            for (const int style : { 3, 4, 5, 6, 9, 12, 13 })
            {
                SCOPED_TRACE (style);
                mKnob.setKnobStyle ((QRVParameterKnobStyle) style);
                mKnob.connectToParameter (QRVParameters::MORPH_INDEX);
                parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.7f);
                // A copy, taken after the style has sized the knob and before the layers are
                // resized, so it still holds for the last size and for the restore below.
                const auto ownSize = mKnob.getLocalBounds();

                for (const auto size : { juce::Rectangle<int>(), juce::Rectangle<int> (1, 1), ownSize })
                {
                    // An image needs at least one pixel each way, so for the empty size it is made
                    // 1 x 1.
                    juce::Image image (juce::Image::ARGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), true);
                    juce::Graphics g (image);
                    // With the empty size this leaves nothing to draw into, while the layers'
                    // paint code is still called.
                    g.reduceClipRegion (size);
                    for (auto* child : mKnob.getSkin()->getChildren())
                    {
                        // Children of the skin that are not layers keep their bounds and are
                        // passed over.
                        auto* layer = dynamic_cast<QRVKnobLayerBase*> (child);
                        if (layer == nullptr)
                            continue;

                        // Sizes the layer directly, without the skin's own layout, so each layer
                        // meets 0 x 0 and 1 x 1 itself. Its full size comes last, painted right
                        // after the two small ones.
                        layer->setBounds (size);
                        layer->paintEntireComponent (g, true);
                    }
                }
                // resized only runs when the size changes, so the skin is emptied first; setting
                // ownSize alone could change nothing and skip the layout.
                mKnob.getSkin()->setBounds ({});
                mKnob.getSkin()->setBounds (ownSize);
            }
        }

        TEST_F (KnobSkinPainting, PicturesOfTheEffectsSkins)
        {
            for (const auto value : { 0.0f, 0.5f, 1.0f })
            {
                // One decimal with the dot replaced: 0.5 becomes "0_5" and the gear's picture
                // "knob_gear_0_5", so the three values do not overwrite one another.
                const auto suffix = juce::String (value, 1).replace (".", "_");
                // Only the existence of the saved file is checked; the look is left to the viewer.
                EXPECT_TRUE (QRVScreenshots::save (paintAt (RotaryGear, QRVParameters::MORPH_INDEX, value), "knob_gear_" + suffix).existsAsFile());
                EXPECT_TRUE (QRVScreenshots::save (paintAt (SliderHorizontalTiny, QRVParameters::INPUT_GAIN_INDEX, value), "knob_tiny_" + suffix).existsAsFile());
                EXPECT_TRUE (QRVScreenshots::save (paintAt (SliderHorizontalDryWet, QRVParameters::WET_DRY_INDEX, value), "knob_drywet_" + suffix).existsAsFile());
            }
        }
    }
}
