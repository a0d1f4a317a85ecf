#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/skins/QRVParameterKnob.h"

#include <gtest/gtest.h>

#include <memory>

// The skins keep their shadows resampled at the screen's pixels between paints (a new size of the
// shadows' area is QRVNewShadowsTest's). A knob that has painted before and then changes value,
// enablement or scale must paint what a knob built fresh in the same state paints, at scale 1 and
// 2, over a backdrop that shows any wrong blend.

namespace QRVKnobSkinCacheTest
{
    namespace
    {
        using namespace QRVInterfaceDefines;
        using QRVViewTestSupport::largestDifference;

        /** Resampling from float positions may round a soft edge one channel step the other way. */
        constexpr int resamplingTolerance = 1;

        class KnobSkinCache : public ::testing::Test
        {
        protected:
            QRVParameter& parameter() { return *mProcessor.getParameterManagerInterface()->getParameterForID (QRVParameters::MORPH_INDEX); }

            std::unique_ptr<QRVParameterKnob> makeKnob (QRVParameterKnobStyle style)
            {
                auto knob = std::make_unique<QRVParameterKnob> (&mProcessor, nullptr);
                knob->setOpaque (false);
                knob->setKnobStyle (style);
                knob->connectToParameter (QRVParameters::MORPH_INDEX);
                return knob;
            }

            /** The knob as a window at the scale paints it, over a gradient backdrop. */
            static juce::Image paint (QRVParameterKnob& knob, int scale)
            {
                juce::Image image (juce::Image::ARGB, juce::jmax (1, knob.getWidth() * scale), juce::jmax (1, knob.getHeight() * scale), true);
                juce::Graphics g (image);
                g.setGradientFill (juce::ColourGradient (Colors::MONO_800, 0.0f, 0.0f, Colors::MONO_300, (float) image.getWidth(),
                                                         (float) image.getHeight(), false));
                g.fillAll();
                g.addTransform (juce::AffineTransform::scale ((float) scale));
                knob.paintEntireComponent (g, false);
                return image;
            }

            /** What a knob built now, in the present state, paints. */
            juce::Image freshPaint (QRVParameterKnobStyle style, int scale, bool enabled)
            {
                auto knob = makeKnob (style);
                knob->setEnabled (enabled);
                return paint (*knob, scale);
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
        };

        TEST_F (KnobSkinCache, AKnobThatPaintedBeforePaintsLikeAFreshOneAfterEachChange)
        {
            for (const auto style : { RotaryGear, RotaryLightSteelMini, RotaryDarkSteelMini, SliderHorizontalTiny })
                for (const int scale : { 1, 2 })
                {
                    SCOPED_TRACE (juce::String ("style ") + juce::String ((int) style) + ", scale " + juce::String (scale));
                    parameter().setValueNotifyingHost (0.2f);
                    auto knob = makeKnob (style);
                    const auto before = paint (*knob, scale);
                    EXPECT_LE (largestDifference (paint (*knob, scale), before), 0) << "a repeated paint is the same";

                    // A new value: the gear turns and casts a new shadow.
                    parameter().setValueNotifyingHost (0.8f);
                    const auto moved = paint (*knob, scale);
                    EXPECT_GT (largestDifference (moved, before), 40) << "the value shows";
                    EXPECT_LE (largestDifference (moved, freshPaint (style, scale, true)), resamplingTolerance);

                    knob->setEnabled (false);
                    const auto disabled = paint (*knob, scale);
                    EXPECT_GT (largestDifference (disabled, moved), 10) << "a disabled knob is dimmed";
                    EXPECT_LE (largestDifference (disabled, freshPaint (style, scale, false)), resamplingTolerance);
                    knob->setEnabled (true);

                    // The other scale, and back: each paint is made for its own pixels.
                    const int other = 3 - scale;
                    EXPECT_LE (largestDifference (paint (*knob, other), freshPaint (style, other, true)), resamplingTolerance);
                    EXPECT_LE (largestDifference (paint (*knob, scale), moved), resamplingTolerance);
                }
        }
    }
}
