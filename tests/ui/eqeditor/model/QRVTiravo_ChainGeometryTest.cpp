#include "ui/eqeditor/model/QRVTiravo_ChainGeometry.h"

#include <gtest/gtest.h>

// The shape rules of a filter's chain in pixels, without a window: the hit test of its segments
// (the first segment near enough wins) and the keeping of a chain inside the +-36 dB rows or the
// frame.

namespace QRVTiravo_ChainGeometryTest
{
    namespace
    {
        using Chain = QRVTiravo_ChainGeometry::Chain;

        /** A chain through the pixels, each segment straight (its control point halfway). */
        Chain chainThrough (std::initializer_list<juce::Point<int>> pixels)
        {
            Chain chain;
            for (auto pixel : pixels)
            {
                const auto centre = pixel.toFloat();
                chain.push_back ({ centre, chain.empty() ? juce::Point<float>() : (chain.back().centre + centre) * 0.5f });
            }
            return chain;
        }

        TEST (TiravoChainGeometry, TheFirstSegmentNearEnoughWinsNotTheNearest)
        {
            // Two segments that pass within 10 pixels of (300, 110): the first 9 pixels above it,
            // the second right through it.
            auto chain = chainThrough ({ { 100, 101 }, { 500, 101 }, { 300, 110 } });
            chain[2].control = { 400.0f, 110.0f };

            using QRVTiravo_ChainGeometry::segmentAt;
            EXPECT_EQ (segmentAt (chain, { 300.0f, 110.0f }), 1);
            EXPECT_EQ (segmentAt (chain, { 300.0f, 111.5f }), 2) << "11.5 pixels from the first";
            EXPECT_EQ (segmentAt (chain, { 50.0f, 101.0f }), -1) << "beyond the ends";
            EXPECT_EQ (segmentAt (chain, { 300.0f, 150.0f }), -1);

            // A bent segment is hit along its curve, not its chord.
            chain[1].control = { 300.0f, 1.0f };
            EXPECT_EQ (segmentAt (chain, { 300.0f, 51.0f }), 1) << "the curve's apex";
            EXPECT_EQ (segmentAt (chain, { 200.0f, 101.0f }), -1) << "the chord is far from it";
            EXPECT_EQ (segmentAt (chainThrough ({ { 300, 110 } }), { 300.0f, 110.0f }), -1) << "one point has no segment";
        }

        TEST (TiravoChainGeometry, KeepingInsideLimitsPointsToTheRowsOrTheFrameAndPullsBentCurvesIn)
        {
            // Under the 6 dB scale the +-36 dB rows of a 238-pixel graph lie at y = -595 and 833.
            auto chain = chainThrough ({ { 100, 119 }, { 400, 119 } });
            chain[0].centre = { -50.0f, -700.0f };
            chain[1].centre = { 800.0f, -300.0f };
            chain[1].control = { 300.0f, -100.0f };

            QRVTiravo_ChainGeometry::keepInside (chain, 724.0f, -595.0f, 833.0f);
            EXPECT_EQ (chain[0].centre, juce::Point<float> (0.0f, -595.0f));
            EXPECT_EQ (chain[1].centre, juce::Point<float> (724.0f, -300.0f)) << "a gain within 36 dB stays outside the frame";
            EXPECT_EQ (chain[1].control, juce::Point<float> (300.0f, -100.0f)) << "a curve inside the rows keeps its bend";

            QRVTiravo_ChainGeometry::keepInside (chain, 724.0f, 0.0f, 238.0f);
            EXPECT_EQ (chain[0].centre, juce::Point<float> (0.0f, 0.0f));
            EXPECT_EQ (chain[1].centre, juce::Point<float> (724.0f, 0.0f));
            // The curve from (0, 0) to (724, 0) bends down to stay within the frame: its control
            // point's row is at least a pixel below the top line's reach.
            EXPECT_GE (chain[1].control.y, -2.0f);
            EXPECT_LE (chain[1].control.y, 1.0f);

            // A chain of one point is left alone.
            auto single = chainThrough ({ { -50, 500 } });
            QRVTiravo_ChainGeometry::keepInside (single, 724.0f, 0.0f, 238.0f);
            EXPECT_EQ (single[0].centre, juce::Point<float> (-50.0f, 500.0f));
        }
    }
}
