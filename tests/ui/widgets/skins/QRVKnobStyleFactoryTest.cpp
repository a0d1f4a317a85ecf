/*
 * Builds a QRVParameterKnob on a whole processor, gives it styles through setKnobStyle, and reads
 * the result back from the knob and from the skin that getSkin returns. A table of expected
 * numbers drives the geometry test; the other tests call setKnobStyle several times on one knob,
 * or look inside the gear skin. Casts to the concrete group and body reach the shadow caches and
 * the outline path. No window is opened: a test that needs painting takes a snapshot instead.
 */
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/widgets/skins/QRVKnobLayerBase.h"
#include "ui/widgets/skins/QRVParameterKnob.h"
#include "ui/widgets/skins/QRVRotaryGearKnob.h"
#include "ui/widgets/skins/QRVRotaryKnobLayerGroupBase.h"
#include "ui/widgets/skins/QRVSliderKnobLayerGroupBase.h"

#include <gtest/gtest.h>

// The skins that setKnobStyle builds: per style the drag direction, the knob's size, the
// container geometry and the label settings; a new skin on every call; a number without a skin
// keeps the present one.

namespace QRVKnobStyleFactoryTest
{
    namespace
    {
        // One row of expectations. Rows are filled by position, so the member order is part of the
        // table: four neighbouring members are rectangles, and swapping two of them would still
        // compile.
        struct StyleCase
        {
            QRVParameterKnobStyle style;
            int dragType;
            juce::Rectangle<int> containerSize, knobBounds, modSliderBounds, modDropdownBounds;
            float labelWidth;
            int labelY, labelJustification, labelLayout;
            float labelFontHeight;
        };

        constexpr auto vertical = juce::Slider::LinearVertical;
        constexpr auto horizontal = juce::Slider::LinearHorizontal;

        // The rectangles for the knob and its two modulation controls are relative to the
        // container. For example, the steel minis put a 46 pixel knob at x 21 of an 88 pixel
        // container, which leaves 21 pixels on either side, and SliderHorizontalSmall ends its
        // knob at y 4 + 20 = 24, where both controls begin.
        const StyleCase styleCases[] {
            { RotaryGear, vertical, { 0, 0, 110, 89 }, { 0, 0, 110, 72 }, { 7, 13, 15, 15 }, { 7, 28, 15, 15 }, 0.8f, 0, 20, 0, 10.0f },
            { RotaryLightSteelMini, vertical, { 0, 0, 88, 66 }, { 21, 7, 46, 46 }, { 6, 8, 15, 15 }, { 6, 23, 15, 15 }, 0.85f, 0, 20, 0, 10.0f },
            { RotaryDarkSteelMini, vertical, { 0, 0, 88, 66 }, { 21, 7, 46, 46 }, { 6, 8, 15, 15 }, { 6, 23, 15, 15 }, 0.85f, 0, 20, 0, 10.0f },
            { SliderHorizontalSmall, horizontal, { 0, 0, 115, 46 }, { 0, 4, 115, 20 }, { 4, 24, 15, 15 }, { 96, 24, 15, 15 }, 0.7f, 20, 20, 0, 10.0f },
            { SliderHorizontalLarge, horizontal, { 0, 0, 189, 48 }, { 0, 4, 189, 26 }, { 6, 31, 15, 15 }, { 24, 31, 15, 15 }, 0.5f, 31, 20, 0, 10.0f },
            { SliderHorizontalTiny, horizontal, { 0, 0, 130, 22 }, { 37, 0, 93, 10 }, { 16, 4, 15, 15 }, { 0, 4, 15, 15 }, 0.7f, 10, 36, 1, 8.0f },
            { SliderHorizontalDryWet, horizontal, { 0, 0, 317, 20 }, { 38, 0, 239, 20 }, { 17, 3, 15, 15 }, { 0, 3, 15, 15 }, 0.8f, 0, 33, 0, 10.0f },
        };

        class KnobStyleFactory : public ::testing::Test
        {
        protected:
            // Members are built from top to bottom and destroyed in reverse, so the data home
            // exists before the processor starts and the knob is gone before the processor it
            // points to.
            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            QRVParameterKnob mKnob { &mProcessor, nullptr };
        };

        TEST_F (KnobStyleFactory, EachStyleBuildsItsSkinWithItsGeometry)
        {
            // A position other than the origin shows whether a style change moves the knob.
            // SliderHorizontalSmall has its knob at (0, 4) in the container, yet the knob must end
            // at (12, 34) with size 115 x 20.
            mKnob.setTopLeftPosition (12, 34);
            for (const auto& testCase : styleCases)
            {
                SCOPED_TRACE ((int) testCase.style);
                mKnob.setKnobStyle (testCase.style);
                auto* skin = mKnob.getSkin();
                // An assertion, not an expectation, because the lines below dereference the skin.
                ASSERT_NE (skin, nullptr);

                EXPECT_EQ (mKnob.getSliderStyle(), testCase.dragType);
                EXPECT_EQ (mKnob.getBounds(), testCase.knobBounds.withPosition (12, 34)) << "the knob keeps its position";
                EXPECT_EQ (skin->getBounds(), mKnob.getLocalBounds());
                EXPECT_EQ (skin->getKnobContainerSize(), testCase.containerSize);
                EXPECT_EQ (skin->getParameterKnobBounds(), testCase.knobBounds);
                EXPECT_EQ (skin->getModSliderBounds(), testCase.modSliderBounds);
                EXPECT_EQ (skin->getModDropdownBounds(), testCase.modDropdownBounds);
                EXPECT_FLOAT_EQ (skin->getLabelWidth(), testCase.labelWidth);
                EXPECT_EQ (skin->getLabelY(), testCase.labelY);
                EXPECT_EQ (skin->getLabelJustification(), testCase.labelJustification);
                EXPECT_EQ (skin->getLabelLayout(), testCase.labelLayout);
                EXPECT_FLOAT_EQ (skin->getLabelFont().getHeightInPoints(), testCase.labelFontHeight);
                EXPECT_EQ (skin->getLabelColorDark(), QRVInterfaceDefines::Colors::MONO_600);
                EXPECT_EQ (skin->getLabelColorLight(), QRVInterfaceDefines::Colors::MONO_100);
                EXPECT_TRUE (skin->hasFixedSize());
                EXPECT_TRUE (skin->hasLabel());
                EXPECT_TRUE (skin->shouldBufferToImage());
                // Both flags start as true, so the check passes only if the call really writes
                // false. Clicks have to fall through the skin to the knob, which handles the
                // mouse.
                bool skinClicks = true, skinChildClicks = true;
                skin->getInterceptsMouseClicks (skinClicks, skinChildClicks);
                EXPECT_FALSE (skinClicks || skinChildClicks);

                for (auto* child : skin->getChildren())
                {
                    // The layers' own shadows sit beside them, switched off.
                    auto* layer = dynamic_cast<QRVKnobLayerBase*> (child);
                    if (layer == nullptr)
                        continue;

                    EXPECT_EQ (layer->getBounds(), mKnob.getLocalBounds());
                    EXPECT_TRUE (layer->isVisible());
                    bool clicks = true, childClicks = true;
                    layer->getInterceptsMouseClicks (clicks, childClicks);
                    EXPECT_FALSE (clicks || childClicks);
                }
            }
        }

        // Both calls act on one knob, so the second must replace what the first one set: the drag
        // turns from vertical to horizontal and the size goes from 110 x 72 to 93 x 10, while the
        // top left corner stays at (5, 6).
        TEST_F (KnobStyleFactory, SwitchingFromTheGearToTheTinySliderTurnsTheDragAndTheSize)
        {
            mKnob.setTopLeftPosition (5, 6);
            mKnob.setKnobStyle (RotaryGear);
            EXPECT_EQ (mKnob.getSliderStyle(), juce::Slider::LinearVertical);
            EXPECT_EQ (mKnob.getBounds(), juce::Rectangle<int> (5, 6, 110, 72));

            mKnob.setKnobStyle (SliderHorizontalTiny);
            EXPECT_EQ (mKnob.getSliderStyle(), juce::Slider::LinearHorizontal);
            EXPECT_EQ (mKnob.getBounds(), juce::Rectangle<int> (5, 6, 93, 10));
        }

        TEST_F (KnobStyleFactory, TheSameStyleAgainBuildsNewLayersWithFreshShadows)
        {
            mKnob.setKnobStyle (RotaryGear);
            auto* firstSkin = mKnob.getSkin();
            // The picture itself is not examined. Taking it paints the layers, and that fills the
            // shadow cache checked below.
            auto image = mKnob.createComponentSnapshot (mKnob.getLocalBounds());
            auto* firstBody = dynamic_cast<QRVRotaryGearKnob*> (dynamic_cast<QRVRotaryKnobLayerGroupBase*> (firstSkin)->getBody());
            ASSERT_NE (firstBody, nullptr);
            EXPECT_TRUE (firstBody->mBodyShadow.isCacheValid());

            // The SafePointer turns null when its component is deleted. Comparing raw addresses
            // would prove less, since a new skin may be allocated where the old one was. After the
            // next call firstSkin and firstBody must not be used.
            const juce::Component::SafePointer<juce::Component> oldSkin (firstSkin);
            mKnob.setKnobStyle (RotaryGear);
            EXPECT_EQ (oldSkin.getComponent(), nullptr) << "the old skin is destroyed";
            auto* body = dynamic_cast<QRVRotaryGearKnob*> (dynamic_cast<QRVRotaryKnobLayerGroupBase*> (mKnob.getSkin())->getBody());
            ASSERT_NE (body, nullptr);
            // Nothing has been painted since the rebuild, so a valid cache here would mean that
            // the shadow was carried over from the old body.
            EXPECT_FALSE (body->mBodyShadow.isCacheValid());
            EXPECT_EQ (mKnob.getNumChildComponents(), 1);
        }

        TEST_F (KnobStyleFactory, ANumberWithoutASkinKeepsThePresentSkin)
        {
            mKnob.setKnobStyle (SliderHorizontalTiny);
            auto* skin = mKnob.getSkin();
            // Small numbers, a negative one and a very large one. Direction and width are checked
            // along with the pointer, so that a rejected number can't leave the knob half
            // switched.
            for (const int style : { 0, 2, 14, 17, -1, 1000 })
            {
                mKnob.setKnobStyle ((QRVParameterKnobStyle) style);
                EXPECT_EQ (mKnob.getSkin(), skin) << style;
                EXPECT_EQ (mKnob.getSliderStyle(), juce::Slider::LinearHorizontal);
                EXPECT_EQ (mKnob.getWidth(), 93);
            }
        }

        TEST_F (KnobStyleFactory, TheGearOutlineFillsThe32PixelSquareAboutTheCentre)
        {
            mKnob.setKnobStyle (RotaryGear);
            auto* body = dynamic_cast<QRVRotaryGearKnob*> (dynamic_cast<QRVRotaryKnobLayerGroupBase*> (mKnob.getSkin())->getBody());
            ASSERT_NE (body, nullptr);
            // The outline is read without painting first, so it must be ready once the style is
            // set. The square runs from x 39 to 71, centred on 55, the middle of the 110 pixel
            // width; from y 26 to 58 its centre is 42, six pixels below the middle of the 72 pixel
            // height.
            const auto bounds = body->mGearOutline.getBounds();
            EXPECT_NEAR (bounds.getX(), 39.0f, 0.01f);
            EXPECT_NEAR (bounds.getY(), 26.0f, 0.01f);
            EXPECT_NEAR (bounds.getWidth(), 32.0f, 0.01f);
            EXPECT_NEAR (bounds.getHeight(), 32.0f, 0.01f);
            EXPECT_EQ (body->mBodyShadow.getLayers().size(), 1);
            EXPECT_EQ (body->mGearShadow.getLayers()[0].mColour, juce::Colour (0xD9000000));
        }
    }
}
