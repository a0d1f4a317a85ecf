#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"

#include <gtest/gtest.h>

// The equaliser editor's helpers: the filter colours by index, the hit test of a filter's curves
// (the first segment near enough wins), and the keeping of a path inside the ±36 dB rows or the
// frame.

namespace QRVTiravo_HelpersTest
{
    namespace
    {
        namespace Colors = QRVInterfaceDefines::Colors;

        /** Brighter by 0.4, computed here on its own: 255 - (255 - v) / 1.4, cut to an integer. */
        juce::Colour brightenedOnce (juce::Colour c)
        {
            const auto channel = [] (int v) { return (juce::uint8) (int) (255.0 - (255.0 - v) / 1.4); };
            return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
        }

        TEST (TiravoHelpers, FilterColoursCycleThroughSixAndBrightenEachRound)
        {
            const std::pair<int, juce::Colour> cases[] {
                { 0, Colors::RED_100 },     { 1, Colors::GREEN_100 },   { 2, Colors::YELLOW_100 },
                { 3, Colors::ORANGE_100 },  { 4, Colors::TEAL_200 },    { 5, Colors::PINK_100 },
                { 6, brightenedOnce (Colors::RED_100) },                { 7, brightenedOnce (Colors::GREEN_100) },
                { 12, brightenedOnce (brightenedOnce (Colors::RED_100)) },
                { -1, juce::Colours::transparentBlack },
            };

            for (const auto& [index, colour] : cases)
                EXPECT_EQ (QRVTiravo_Helpers::getColourForIndex (index), colour) << index;

            // The known value: 0xFF4647 brightened once.
            EXPECT_EQ (QRVTiravo_Helpers::getColourForIndex (6), juce::Colour (0xFFFF7A7Bu));
        }

        class TiravoPathGeometry : public ::testing::Test
        {
        protected:
            /** A graph of 724 x 238 holding one filter through the given points, straight. */
            QRVTiravo_UIPath& openPath (std::initializer_list<juce::Point<int>> pixels, QRVTiravo::DBYScale scale = QRVTiravo::Scale18dB)
            {
                QRVTiravo_DSPPath record;
                juce::Point<float> previous;
                for (auto pixel : pixels)
                {
                    const juce::Point<float> p ((float) pixel.x / 724.0f, (float) pixel.y / 238.0f);
                    const auto control = record.points.isEmpty() ? juce::Point<float>() : (previous + p) * 0.5f;
                    record.points.add ({ p.x, p.y, control.x, control.y });
                    previous = p;
                }

                auto& node = *dynamic_cast<QRVTiravoNode*> (mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
                node.setDSPPaths ({ record }, scale, -1);
                mGraph.setBounds (0, 0, 724, 238);
                mGraph.updateFromModel();
                return *mGraph.getPath (0);
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            QRVTiravoComponent mGraph { &mProcessor, QRVNodeDefines::EFFECT_NODE_ID };
        };

        TEST_F (TiravoPathGeometry, TheFirstSegmentNearEnoughWinsNotTheNearest)
        {
            // Two segments that pass within 10 pixels of (300, 110): the first 9 pixels above it,
            // the second right through it.
            auto& path = openPath ({ { 100, 101 }, { 500, 101 }, { 300, 110 } });
            path.getPoint (2)->mControlPoint = { 400.0f, 110.0f };

            EXPECT_EQ (QRVTiravo_Helpers::hitTestCurve (&path, juce::Point<float> (300.0f, 110.0f)), 1);
            EXPECT_EQ (QRVTiravo_Helpers::hitTestCurve (&path, juce::Point<float> (300.0f, 111.5f)), 2) << "11.5 pixels from the first";
            EXPECT_EQ (QRVTiravo_Helpers::hitTestCurve (&path, juce::Point<float> (50.0f, 101.0f)), -1) << "beyond the ends";
            EXPECT_EQ (QRVTiravo_Helpers::hitTestCurve (&path, juce::Point<float> (300.0f, 150.0f)), -1);

            // A bent segment is hit along its curve, not its chord.
            path.getPoint (1)->mControlPoint = { 300.0f, 1.0f };
            EXPECT_EQ (QRVTiravo_Helpers::hitTestCurve (&path, juce::Point<float> (300.0f, 51.0f)), 1) << "the curve's apex";
            EXPECT_EQ (QRVTiravo_Helpers::hitTestCurve (&path, juce::Point<float> (200.0f, 101.0f)), -1) << "the chord is far from it";
        }

        TEST_F (TiravoPathGeometry, KeepingInsideLimitsPointsToTheRowsOrTheFrameAndPullsBentCurvesIn)
        {
            // Under the 6 dB scale the +-36 dB rows lie at y = -595 and 833.
            auto& path = openPath ({ { 100, 119 }, { 400, 119 } }, QRVTiravo::Scale6dB);
            path.getPoint (0)->placeAt ({ -50.0f, -700.0f });
            path.getPoint (1)->placeAt ({ 800.0f, -300.0f });
            path.getPoint (1)->mControlPoint = { 300.0f, -100.0f };

            QRVTiravo_Helpers::sanitizePath (&path, mGraph.getLocalBounds(), 6.0f, false);
            EXPECT_EQ (path.getPoint (0)->getPosition(), juce::Point<int> (0, -595));
            EXPECT_EQ (path.getPoint (1)->getPosition(), juce::Point<int> (724, -300)) << "a gain within 36 dB stays outside the frame";
            EXPECT_EQ (path.getPoint (1)->mControlPoint, juce::Point<float> (300.0f, -100.0f)) << "a curve inside the rows keeps its bend";

            QRVTiravo_Helpers::sanitizePath (&path, mGraph.getLocalBounds(), 6.0f, true);
            EXPECT_EQ (path.getPoint (0)->getPosition(), juce::Point<int> (0, 0));
            EXPECT_EQ (path.getPoint (1)->getPosition(), juce::Point<int> (724, 0));
            // The curve from (0, 0) to (724, 0) bends down to stay within the frame: its control
            // point's row is at least a pixel below the top line's reach.
            const auto control = path.getPoint (1)->mControlPoint;
            EXPECT_GE (control.y, -2.0f);
            EXPECT_LE (control.y, 1.0f);

            // A path of one point is left alone.
            auto& single = openPath ({ { 100, 119 } });
            single.getPoint (0)->placeAt ({ -50.0f, 500.0f });
            QRVTiravo_Helpers::sanitizePath (&single, mGraph.getLocalBounds(), 18.0f, true);
            EXPECT_EQ (single.getPoint (0)->getPosition(), juce::Point<int> (-50, 500));
        }
    }
}
