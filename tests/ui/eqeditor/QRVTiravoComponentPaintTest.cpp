#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/support/QRVGraphRecords.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// The equaliser graph as it paints, in a real window on a real instance whose node has run real
// blocks: positions and colours are read back from the rendered picture (the graph alone, on a
// transparent image, so every pixel is the graph's own) and compared with numbers worked out here
// from the display mapping, the palette and the font. Pictures for review go to the build folder,
// laid over the panel's dark grey.

namespace QRVTiravoComponentPaintTest
{
    namespace
    {
        using namespace QRVViewTestSupport;
        using namespace QRVInterfaceDefines::Colors;
        using QRVGraphRecords::graphHeight;
        using QRVGraphRecords::graphWidth;

        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

        /** The column of a frequency on the 724 px axis: the inverse of (1000^t - 1) / 999 x 21990 + 10. */
        double columnOf (double frequency)
        {
            return std::log10 ((frequency - 10.0) / 21990.0 * 999.0 + 1.0) / 3.0 * graphWidth;
        }

        /** The row of a gain under a maximum gain: +G at the top, -G at the bottom. */
        double rowOf (double gain, double maxGain, double height = graphHeight)
        {
            return (1.0 - (gain + maxGain) / (2.0 * maxGain)) * height;
        }

        const double gridFrequencies[] = { 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900,
                                           1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000 };

        /** Whether a column is at least `margin` pixels from every frequency line. */
        bool isClearOfFrequencyLines (int column, double margin = 2.5)
        {
            for (auto f : gridFrequencies)
                if (std::abs (column - columnOf (f)) < margin)
                    return false;
            return true;
        }

        /** A filter record through one pixel of the graph, its height given as a gain under a scale. */
        QRVTiravo_DSPPath filterAt (int x, double gain, double maxGain, int type = 4, int routing = 3)
        {
            auto record = QRVGraphRecords::recordAt ({ { x, juce::roundToInt (rowOf (gain, maxGain)) } }, type);
            record.routing = routing;
            return record;
        }

        /** Where a pixel's colour lies: near a colour (unpremultiplied, alpha ignored). */
        int rgbDistance (juce::Colour pixel, juce::Colour colour)
        {
            return channelDistance (pixel.withAlpha ((juce::uint8) 255), colour);
        }

        /** The y of a curve at a column: the curves have one vertex per column after their start. */
        float curveYAt (const juce::Path& path, int column)
        {
            juce::Path::Iterator it (path);
            float y = 0.0f;
            while (it.next())
                if (it.elementType != juce::Path::Iterator::startNewSubPath && juce::approximatelyEqual (it.x1, (float) column))
                    y = it.y1;
            return y;
        }

        /** Alpha of n layers of one alpha laid over each other (src-over). */
        double stackedAlpha (double alpha, int layers)
        {
            return 255.0 * (1.0 - std::pow (1.0 - alpha / 255.0, layers));
        }

        /** The opaque ink of a colour inside an area: pixels nearer that colour than `tolerance`
            and at least half covered. */
        struct Ink
        {
            int count = 0;
            int left = std::numeric_limits<int>::max(), right = -1;
            double weightedX = 0.0, weight = 0.0;

            double centreX() const { return weight > 0.0 ? weightedX / weight : -1.0; }
        };

        Ink inkIn (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 24)
        {
            Ink ink;
            area = area.getIntersection (image.getBounds());
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    if (pixel.getAlpha() < 128 || rgbDistance (pixel, colour) > tolerance)
                        continue;
                    ++ink.count;
                    ink.left = juce::jmin (ink.left, x);
                    ink.right = juce::jmax (ink.right, x);
                    ink.weightedX += (x + 0.5) * pixel.getAlpha();
                    ink.weight += pixel.getAlpha();
                }
            return ink;
        }

        /** The picture laid over the panel's background, for people to look at. */
        void saveOnPanel (const juce::Image& shot, const juce::String& name)
        {
            juce::Image picture (juce::Image::ARGB, shot.getWidth(), shot.getHeight(), true);
            {
                juce::Graphics g (picture);
                g.fillAll (MONO_900);
                g.drawImageAt (shot, 0, 0);
            }
            QRVScreenshots::save (picture, name);
        }

        /** The window's content. It notes the area of its latest paint, which a child reads (and
            clears): a paint for the window system's exposure of the window covers the window, one
            that a repaint of the child asks for covers the child alone. */
        struct Scene : juce::Component
        {
            void paint (juce::Graphics& g) override { lastPainted = g.getClipBounds(); }

            juce::Rectangle<int> lastPainted;
        };

        class TiravoGraphPaint : public ::testing::Test
        {
        protected:
            TiravoGraphPaint()
            {
                mScene.setSize (graphWidth + 20, graphHeight + 20);
                mWindow = std::make_unique<QRVTestWindow> (mScene);
                mPointerBefore = juce::Desktop::getMousePosition();
            }

            ~TiravoGraphPaint() override
            {
                juce::Desktop::setMousePosition (mPointerBefore);   // later windows open under an untouched pointer
                mGraph.reset();
                mWindow.reset();
            }

            QRVTiravoNode& node()
            {
                return *dynamic_cast<QRVTiravoNode*> (mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            }

            /** Gives the node its paths, then opens the graph on them. */
            void open (std::vector<QRVTiravo_DSPPath> paths, QRVTiravo::DBYScale scale = QRVTiravo::Scale18dB)
            {
                node().setDSPPaths (std::move (paths), scale, -1);
                mGraph = std::make_unique<QRVTiravoComponent> (&mProcessor, QRVNodeDefines::EFFECT_NODE_ID);
                mScene.addAndMakeVisible (*mGraph);
                mGraph->setBounds (10, 10, graphWidth, graphHeight);
            }

            /** Opens the graph on a prepared node that has run long enough for its filters to reach
                their targets (silent blocks, on this thread, as a host's audio thread runs them),
                then lets the graph take one frame. */
            void openRunning (std::vector<QRVTiravo_DSPPath> paths, QRVTiravo::DBYScale scale = QRVTiravo::Scale18dB)
            {
                mProcessor.prepareToPlay (48000.0, 64);
                open (std::move (paths), scale);
                runBlocks (600);
                mGraph->onVBlankCallback();
            }

            void runBlocks (int count)
            {
                juce::AudioBuffer<float> buffer (2, 64);
                juce::MidiBuffer midi;
                for (int i = 0; i < count; ++i)
                {
                    buffer.clear();
                    const juce::ScopedLock lock (mProcessor.getCallbackLock());
                    mProcessor.processBlock (buffer, midi);
                }
            }

            /** The pointer over a point of the graph, as the window system and the library see it. */
            void hover (juce::Point<int> at)
            {
                juce::Desktop::setMousePosition (mGraph->localPointToGlobal (at));
                moveTo (*mGraph, at);
                mGraph->onVBlankCallback();
            }

            juce::Image shot() const { return mGraph->createComponentSnapshot (mGraph->getLocalBounds(), true, 1.0f); }

            juce::Point<int> filterPointOf (int index) const { return mGraph->getPath (index)->getFilterPoint()->getPosition(); }

            /** Filter i's right-channel curve (the one always drawn) and the right combined curve at a column. */
            float filterCurveAt (int index, int column) const
            {
                const juce::ScopedLock lock (mGraph->getResponse()->getLock());
                return curveYAt (mGraph->getResponse()->getStrokePaths (1).getReference (index), column);
            }

            float sumCurveAt (int channel, int column) const
            {
                const juce::ScopedLock lock (mGraph->getResponse()->getLock());
                return curveYAt (mGraph->getResponse()->getSumPath (channel), column);
            }

            /** A column near `around` (within `reach`) clear of frequency lines and of every point,
                where filter i's curve lies at least `apart` pixels from both combined curves. */
            int clearColumnOnFilterCurve (int index, int around, int reach, float apart)
            {
                for (int offset = 0; offset <= reach; ++offset)
                    for (int column : { around + offset, around - offset })
                    {
                        const auto y = filterCurveAt (index, column);
                        if (! isClearOfFrequencyLines (column) || std::abs (y - sumCurveAt (0, column)) < apart
                            || std::abs (y - sumCurveAt (1, column)) < apart || y < 3.0f || y > graphHeight - 3.0f)
                            continue;

                        bool nearPoint = false;
                        for (int p = 0; p < mGraph->getNumPaths(); ++p)
                            nearPoint = nearPoint || filterPointOf (p).getDistanceFrom ({ column, juce::roundToInt (y) }) < 12.0f;
                        if (! nearPoint)
                            return column;
                    }
                return -1;
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            Scene mScene;
            std::unique_ptr<QRVTiravoComponent> mGraph;
            std::unique_ptr<QRVTestWindow> mWindow;
            juce::Point<int> mPointerBefore;
        };

        //==============================================================================
        TEST_F (TiravoGraphPaint, FrequencyLinesAndLabelsSitOnTheAxisInTheGridColours)
        {
            open ({});
            const auto image = shot();
            saveOnPanel (image, "tiravo-graph-grid-18dB");

            // Row 60 lies between the +12 and +6 dB lines: only frequency lines cross it.
            const int row = 60;
            for (auto f : gridFrequencies)
            {
                const auto x = columnOf (f);
                int strongest = -1;
                for (int column = (int) x - 3; column <= (int) x + 3; ++column)
                    if (strongest < 0 || image.getPixelAt (column, row).getAlpha() > image.getPixelAt (strongest, row).getAlpha())
                        strongest = column;
                const auto pixel = image.getPixelAt (strongest, row);
                EXPECT_NEAR (strongest, x, 1.0) << f << " Hz";
                EXPECT_GT (pixel.getAlpha(), 100) << f << " Hz: a one-pixel line";
                EXPECT_LE (rgbDistance (pixel, MONO_800), 3) << f << " Hz";
            }
            EXPECT_EQ (image.getPixelAt (395, row).getAlpha(), 0) << "nothing between the lines";

            // The 1 kHz line about 401 px from the left, the 20 Hz line about 39 px.
            const auto strongestNear = [&] (int from, int to)
            {
                int best = from;
                for (int column = from; column <= to; ++column)
                    if (image.getPixelAt (column, row).getAlpha() > image.getPixelAt (best, row).getAlpha())
                        best = column;
                return best;
            };
            EXPECT_EQ (strongestNear (395, 407), 401);   // 900 Hz lies at 390, 2 kHz at 474
            EXPECT_EQ (strongestNear (30, 50), 39);

            // Frequency lines stop above the labels and fade out on the way: rows 160..228 dim.
            EXPECT_GT (image.getPixelAt (401, 190).getAlpha(), image.getPixelAt (401, 220).getAlpha());
            EXPECT_EQ (image.getPixelAt (401, 232).getAlpha(), 0) << "no line through the label";

            // Labels in MONO_400, each centred on its line in the 10 px row above the bottom.
            const struct { double frequency; const char* text; } labels[] = {
                { 20, "20" }, { 100, "100" }, { 1000, "1k" }, { 10000, "10k" }, { 20000, "20k" }
            };
            const auto font = QRVInterfaceDefines::Fonts::INTERTEXT_XSM().withHeight (40.0f);
            for (const auto& label : labels)
            {
                const auto x = columnOf (label.frequency);
                const auto ink = inkIn (image, { (int) x - 12, graphHeight - 14, 24, 10 }, MONO_400, 40);
                EXPECT_GT (ink.count, 3) << label.text;
                EXPECT_NEAR (ink.centreX(), std::round (x) + 0.5, 1.5) << label.text << " centred on its line";
                EXPECT_NEAR (ink.right - ink.left + 1, font.getStringWidthFloat (label.text) / 4.0f, 2.0) << label.text;
            }
            EXPECT_LE (rgbDistance (image.getPixelAt (juce::roundToInt (columnOf (1000)), graphHeight - 9), MONO_400), 40);
        }

        TEST_F (TiravoGraphPaint, GainLinesAndLabelsFollowTheScaleAndTheOuterLinesCarryNoLabel)
        {
            const struct { QRVTiravo::DBYScale scale; double maxGain; std::vector<const char*> inner; } scales[] = {
                { QRVTiravo::Scale6dB, 6, { "-3", "-1.5", "0", "1.5", "3" } },
                { QRVTiravo::Scale18dB, 18, { "-12", "-6", "-3", "0", "3", "6", "12" } },
                { QRVTiravo::Scale36dB, 36, { "-24", "-12", "-6", "0", "6", "12", "24" } },
            };
            const auto font = QRVInterfaceDefines::Fonts::INTERTEXT_XSM().withHeight (40.0f);
            open ({});

            for (const auto& testCase : scales)
            {
                mGraph->setCurrentYScale (testCase.scale, false);
                const auto image = shot();
                saveOnPanel (image, "tiravo-graph-grid-" + juce::String ((int) testCase.maxGain) + "dB");
                const auto& grid = mGraph->getGridImage();
                ASSERT_EQ (grid.getWidth(), 4 * graphWidth);
                ASSERT_EQ (grid.getHeight(), 4 * graphHeight);

                for (const auto* text : testCase.inner)
                {
                    const auto gain = juce::String (text).getDoubleValue();
                    const auto y = rowOf (gain, testCase.maxGain);

                    // On screen: a line in MONO_800 (under the white 0 dB line for 0), the label in
                    // MONO_400 ending at x 20.
                    if (gain != 0.0)
                    {
                        EXPECT_LE (rgbDistance (image.getPixelAt (300, (int) std::floor (y)), MONO_800), 3) << text;
                    }
                    const auto ink = inkIn (image, { 0, (int) y - 6, 24, 12 }, MONO_400, 40);
                    EXPECT_GT (ink.count, 2) << text;
                    EXPECT_NEAR (ink.right + 1, 20, 1.5) << text << " right-aligned in its box";

                    // In the grid image, left of x 80 there is exactly this text, whole (no
                    // ellipsis), in this font, right-aligned at x 80 and centred on the line.
                    const auto y4 = rowOf (gain, testCase.maxGain, 4 * graphHeight);
                    const juce::Rectangle<int> box (0, juce::roundToInt (y4) - 20, 80, 40);
                    juce::Image expected (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
                    {
                        juce::Graphics g (expected);
                        g.setColour (MONO_400);
                        g.setFont (font);
                        g.drawText (text, juce::Rectangle<float> (0.0f, (float) (y4 - 20.0) - (float) box.getY(), 80.0f, 40.0f),
                                    juce::Justification::centredRight, false);
                    }
                    int worst = 0;
                    for (int py = 0; py < box.getHeight(); ++py)
                        for (int px = 0; px < box.getWidth(); ++px)
                            worst = juce::jmax (worst, channelDistance (grid.getPixelAt (box.getX() + px, box.getY() + py),
                                                                        expected.getPixelAt (px, py)));
                    EXPECT_LE (worst, 8) << "the label of " << text << " dB";
                }

                // The outer lines +-G: the frame's edges, no label.
                EXPECT_EQ (inkIn (image, { 0, 0, 40, 8 }, MONO_400, 40).count, 0) << testCase.maxGain;
                EXPECT_EQ (inkIn (image, { 0, graphHeight - 8, 22, 8 }, MONO_400, 40).count, 0) << testCase.maxGain;
                EXPECT_EQ (inkIn (grid, { 0, 0, 80, 24 }, MONO_400, 40).count, 0) << testCase.maxGain;
            }
        }

        TEST_F (TiravoGraphPaint, TheGridImageIsRebuiltOnlyForANewScaleOrSize)
        {
            open ({});
            shot();
            const auto first = mGraph->getGridImage();   // a reference keeps its pixels alive
            ASSERT_TRUE (first.isValid());
            EXPECT_FALSE (mGraph->mGridNeedsRedraw);

            shot();
            mGraph->repaint();
            shot();
            EXPECT_EQ (mGraph->getGridImage().getPixelData(), first.getPixelData()) << "ordinary paints reuse the image";

            // A paint at editor scale 2 scales the same image down to twice the graph's size: the
            // 1 kHz line at about 802 of 1448 pixels.
            const auto large = mGraph->createComponentSnapshot (mGraph->getLocalBounds(), true, 2.0f);
            EXPECT_EQ (mGraph->getGridImage().getPixelData(), first.getPixelData());
            ASSERT_EQ (large.getWidth(), 2 * graphWidth);
            int strongest = 790;
            for (int column = 790; column <= 814; ++column)
                if (large.getPixelAt (column, 120).getAlpha() > large.getPixelAt (strongest, 120).getAlpha())
                    strongest = column;
            EXPECT_NEAR (strongest, 2.0 * columnOf (1000.0), 1.0);
            EXPECT_GT (large.getPixelAt (strongest, 120).getAlpha(), 100);

            mGraph->setCurrentYScale (QRVTiravo::Scale36dB, false);
            EXPECT_TRUE (mGraph->mGridNeedsRedraw);
            shot();
            const auto afterScale = mGraph->getGridImage();
            EXPECT_NE (afterScale.getPixelData(), first.getPixelData()) << "a new scale draws it anew";

            // Its labels changed: "24" of the 36 dB table stands where "12" stood at 18 dB.
            const auto row24 = juce::roundToInt (rowOf (24.0, 36.0, 4 * graphHeight));
            int changed = 0;
            for (int y = row24 - 20; y < row24 + 20; ++y)
                for (int x = 0; x < 80; ++x)
                    changed += channelDistance (first.getPixelAt (x, y), afterScale.getPixelAt (x, y)) > 64 ? 1 : 0;
            EXPECT_GT (changed, 50);

            mGraph->setSize (graphWidth - 100, graphHeight);
            shot();
            EXPECT_EQ (mGraph->getGridImage().getWidth(), 4 * (graphWidth - 100)) << "a new size draws it anew";
        }

        TEST_F (TiravoGraphPaint, WithoutFiltersAWhiteTwoPixelLineMarksZeroDecibels)
        {
            mProcessor.prepareToPlay (48000.0, 64);
            open ({});
            runBlocks (50);
            mGraph->onVBlankCallback();
            const auto image = shot();
            saveOnPanel (image, "tiravo-graph-no-filter");

            for (int column : { 60, 250, 401, 700 })
            {
                for (int row : { 118, 119 })
                {
                    EXPECT_LE (channelDistance (image.getPixelAt (column, row), MONO_000), 2) << column << ", " << row;
                }
                for (int row : { 116, 121 })
                {
                    EXPECT_GT (rgbDistance (image.getPixelAt (column, row), MONO_000), 100) << column << ", " << row;
                }
            }
        }

        TEST_F (TiravoGraphPaint, TheOutlineIsARoundedRectangleThatClipsEveryPaint)
        {
            open ({});
            const auto& outline = mGraph->getOutlinePath();
            EXPECT_EQ (outline.getBounds(), juce::Rectangle<float> (0.5f, 0.5f, graphWidth - 1.0f, graphHeight - 1.0f));
            EXPECT_FALSE (outline.contains (1.0f, 1.0f)) << "a rounded corner";
            EXPECT_TRUE (outline.contains (8.5f, 1.0f));

            // The outline's sides run through the middle of the first and the last column.
            const auto image = shot();
            for (int column : { 0, graphWidth - 1 })
            {
                EXPECT_NEAR (image.getPixelAt (column, graphHeight / 2 - 1).getAlpha(), 128, 30) << "the mid line, clipped at " << column;
            }
            EXPECT_EQ (image.getPixelAt (2, graphHeight / 2 - 1).getAlpha(), 255);
        }

        //==============================================================================
        TEST_F (TiravoGraphPaint, SelectedAndHoveredFiltersShowTheirFilledResponse)
        {
            // A +6 dB peak (selected: the first), a -6 dB peak (hovered) and a +6 dB peak (neither).
            openRunning ({ filterAt (200, 6, 18), filterAt (430, -6, 18), filterAt (640, 6, 18) });
            hover (filterPointOf (1));
            ASSERT_EQ (mGraph->getHoveredPathIndex(), 1);
            const auto image = shot();

            // Two fills (left and right channel) of alpha 0x40 over each other above the 0 dB
            // line; below it the alpha falls from 0x40 at mid height towards 0x1a at the bottom.
            const auto layerAlphaAt = [] (int row) { return 64.0 + (26.0 - 64.0) * juce::jlimit (0.0, 1.0, (row + 0.5 - graphHeight / 2.0) / (graphHeight / 2.0)); };
            const struct { int filter; int around; int row; juce::Colour colour; bool filled; } cases[] = {
                { 0, 200, 114, RED_100, true },
                { 1, 430, 125, GREEN_100, true },
                { 2, 640, 114, YELLOW_100, false },
            };
            for (const auto& testCase : cases)
            {
                int column = -1;
                for (int offset = 22; offset < 40 && column < 0; ++offset)
                    if (isClearOfFrequencyLines (testCase.around + offset))
                        column = testCase.around + offset;
                ASSERT_GT (column, 0);
                ASSERT_GT (std::abs (filterCurveAt (testCase.filter, column) - graphHeight / 2.0f), 10.0f) << "the row lies under the curve";

                const auto pixel = image.getPixelAt (column, testCase.row);
                if (testCase.filled)
                {
                    EXPECT_NEAR (pixel.getAlpha(), stackedAlpha (layerAlphaAt (testCase.row), 2), 3.0) << "filter " << testCase.filter;
                    EXPECT_LE (rgbDistance (pixel, testCase.colour), 8) << "filter " << testCase.filter;
                }
                else
                {
                    EXPECT_EQ (pixel.getAlpha(), 0) << "filter " << testCase.filter << ": its outline only";
                }
            }

            // Moving away takes the hovered filter's fill away.
            hover ({ 560, 200 });
            ASSERT_EQ (mGraph->getHoveredPathIndex(), -1);
            int column = 452;
            while (! isClearOfFrequencyLines (column))
                ++column;
            EXPECT_EQ (shot().getPixelAt (column, 125).getAlpha(), 0);
        }

        TEST_F (TiravoGraphPaint, AHeldFilterIsDrawnInTheSoloColourWhileFilterSoloIsOn)
        {
            // Two overlapping peaks of opposite gain: each one's curve stands apart from the sum.
            openRunning ({ filterAt (300, 9, 18), filterAt (380, -9, 18) });
            node().getStateTree().setProperty (QRVTiravoNodeInfo::SoloFilterDifferencePropertyIdentifier, true, nullptr);

            const auto column = clearColumnOnFilterCurve (0, 270, 40, 4.0f);
            ASSERT_GT (column, 0);
            const auto curvePixel = [&] { return shot().getPixelAt (column, (int) std::floor (filterCurveAt (0, column))); };
            EXPECT_LE (rgbDistance (curvePixel(), RED_100), 30) << "not held: the filter's own colour";

            const auto at = filterPointOf (0);
            press (*mGraph, at, leftButton);
            ASSERT_TRUE (mGraph->mIsPointPressed);
            mGraph->onVBlankCallback();
            const auto held = shot();
            saveOnPanel (held, "tiravo-graph-soloed-filter");
            EXPECT_LE (rgbDistance (held.getPixelAt (column, (int) std::floor (filterCurveAt (0, column))), PURPS_200), 30);
            EXPECT_GT (rgbDistance (held.getPixelAt (column, (int) std::floor (filterCurveAt (0, column))), RED_100), 60);
            EXPECT_GT (held.getPixelAt (column, (int) std::floor (filterCurveAt (0, column))).getAlpha(), 150) << "the outline, more than its fill";

            release (*mGraph, at);
            ASSERT_FALSE (mGraph->mIsPointPressed);
            EXPECT_LE (rgbDistance (curvePixel(), RED_100), 30) << "released: its own colour again";

            // Held with filter solo off: its own colour.
            node().getStateTree().setProperty (QRVTiravoNodeInfo::SoloFilterDifferencePropertyIdentifier, false, nullptr);
            press (*mGraph, at, leftButton);
            EXPECT_LE (rgbDistance (curvePixel(), RED_100), 30);
            release (*mGraph, at);
        }

        TEST_F (TiravoGraphPaint, TheCombinedCurvesShowYellowWhereTheChannelsDiffer)
        {
            // One +9 dB peak routed left: the left sum bends, the right sum stays at 0 dB.
            openRunning ({ filterAt (362, 9, 18, 4, 1) });
            const auto image = shot();
            saveOnPanel (image, "tiravo-graph-left-routed");

            const auto column = clearColumnOnFilterCurve (0, 395, 30, 0.0f);
            ASSERT_GT (column, 0);
            const auto leftY = sumCurveAt (0, column);
            ASSERT_LT (leftY, graphHeight / 2.0f - 10.0f);
            EXPECT_NEAR (sumCurveAt (1, column), graphHeight / 2.0f, 0.01f);
            EXPECT_LE (channelDistance (image.getPixelAt (column, (int) std::floor (leftY)), YELLOW_100), 30) << "the left sum, alone";
            EXPECT_LE (channelDistance (image.getPixelAt (column, 118), MONO_000), 2) << "the right sum at 0 dB";

            // Far from the peak both sums agree and the right one (white) covers the left.
            EXPECT_LE (channelDistance (image.getPixelAt (60, 118), MONO_000), 10);
        }

        TEST_F (TiravoGraphPaint, AFilterWhoseChannelsDifferShowsBothCurves)
        {
            // Spread parts the channels of stereo filters; in parallel the combined curves are the
            // mean of two peaks, so near the first one its own curves stand clear of them.
            mProcessor.getParameters()[QRVParameters::SPREAD_INDEX]->setValueNotifyingHost (1.0f);
            node().getStateTree().setProperty (QRVTiravoNodeInfo::ParallelModePropertyIdentifier, true, nullptr);
            openRunning ({ filterAt (250, 12, 18), filterAt (600, 12, 18) });
            mGraph->setCurrentSelection (nullptr, nullptr);   // outlines only, no fill
            const auto image = shot();
            saveOnPanel (image, "tiravo-graph-spread-channels");

            // For each channel a column where its curve stands clear of the other channel's curve
            // and of both combined curves: the curve's pixel there is the filter's colour.
            for (int channel = 0; channel < 2; ++channel)
            {
                int column = -1;
                float y = 0.0f;
                for (int candidate = 20; candidate < graphWidth - 20 && column < 0; ++candidate)
                {
                    float otherY = 0.0f;
                    {
                        const juce::ScopedLock lock (mGraph->getResponse()->getLock());
                        y = curveYAt (mGraph->getResponse()->getStrokePaths (channel).getReference (0), candidate);
                        otherY = curveYAt (mGraph->getResponse()->getStrokePaths (1 - channel).getReference (0), candidate);
                    }
                    if (std::abs (y - otherY) > 6.0f && std::abs (y - sumCurveAt (0, candidate)) > 6.0f && std::abs (y - sumCurveAt (1, candidate)) > 6.0f
                        && y < graphHeight / 2.0f - 6.0f && isClearOfFrequencyLines (candidate)
                        && filterPointOf (0).getDistanceFrom ({ candidate, juce::roundToInt (y) }) > 12.0f)
                        column = candidate;
                }
                ASSERT_GT (column, 0) << "channel " << channel << " apart from the other and from the combined curves";
                const auto pixel = image.getPixelAt (column, (int) std::floor (y));
                EXPECT_GT (pixel.getAlpha(), 100) << "channel " << channel;
                EXPECT_LE (rgbDistance (pixel, RED_100), 30) << "channel " << channel;
            }
        }

        TEST_F (TiravoGraphPaint, MorphPathsWithEightPixelDotsShowOnlyForHighlightedFilters)
        {
            // The second filter has a chain of three points; it is neither selected nor hovered.
            auto chain = QRVGraphRecords::recordAt ({ { 300, 80 }, { 450, 60 }, { 600, 150 } });
            openRunning ({ filterAt (120, 3, 18), chain });
            const auto filterPoint = filterPointOf (1);

            // The dot of a morph point that the filter point does not cover.
            juce::Point<int> dot { 600, 150 };
            if (filterPoint.getDistanceFrom (dot) < 30.0f)
                dot = { 450, 60 };

            const auto verticalRun = [] (const juce::Image& image, juce::Point<int> centre)
            {
                int run = 0;
                for (int y = centre.y - 12; y <= centre.y + 12; ++y)
                {
                    const auto pixel = image.getPixelAt (centre.x, y);
                    if (pixel.getAlpha() > 128 && rgbDistance (pixel, GREEN_100) <= 30)
                        ++run;
                }
                return run;
            };

            EXPECT_EQ (verticalRun (shot(), dot), 0) << "no morph path for a filter not highlighted";

            hover (filterPoint);
            ASSERT_EQ (mGraph->getHoveredPathIndex(), 1);
            const auto image = shot();
            saveOnPanel (image, "tiravo-graph-hovered-morph-path");
            EXPECT_NEAR (verticalRun (image, dot), 8, 1) << "an 8 px dot";
            EXPECT_LE (channelDistance (image.getPixelAt (dot.x, dot.y), GREEN_100), 2);
            // The chain between the points in the filter's colour, 2 px wide: halfway along the first segment.
            EXPECT_GE (verticalRun (image, { 375, 70 }), 2);
        }

        TEST_F (TiravoGraphPaint, TheSegmentUnderTheMouseIsBrighterAndTheLineToANewPointDarker)
        {
            open ({ QRVGraphRecords::recordAt ({ { 100, 60 }, { 300, 60 } }) });
            // RED_100 is (255, 70, 71): brighter v -> 255 - (255 - v) / 1.4, darker v -> v / 1.4, cut.
            const auto cut = [] (double v) { return (juce::uint8) (int) v; };
            const juce::Colour brighterRed (255, cut (255 - 185 / 1.4), cut (255 - 184 / 1.4));
            const juce::Colour darkerRed (cut (255 / 1.4), cut (70 / 1.4), cut (71 / 1.4));

            // A pixel of the segment away from both ends and from the filter point.
            juce::Point<int> onSegment { 200, 60 };
            if (filterPointOf (0).getDistanceFrom (onSegment) < 15.0f)
                onSegment = { 250, 60 };

            EXPECT_LE (channelDistance (shot().getPixelAt (onSegment.x, onSegment.y), RED_100), 2) << "the selected filter's morph path";
            moveTo (*mGraph, onSegment);
            ASSERT_EQ (mGraph->getPath (0)->mHoveredSegment, 1);
            EXPECT_LE (channelDistance (shot().getPixelAt (onSegment.x, onSegment.y), brighterRed), 2) << "the hovered segment";
            moveTo (*mGraph, { 600, 200 });
            EXPECT_LE (channelDistance (shot().getPixelAt (onSegment.x, onSegment.y), RED_100), 2);

            // A press on the outer ring of the last point, held while the mouse goes elsewhere: a
            // 1 px line from that point to the mouse, in the darker colour.
            press (*mGraph, { 316, 60 }, leftButton);
            ASSERT_TRUE (mGraph->getPath (0)->mIsAddingPoint);
            dragTo (*mGraph, { 300, 200 }, leftButton);
            juce::Desktop::setMousePosition (mGraph->localPointToGlobal (juce::Point<int> (300, 200)));   // the library reads the pointer itself
            const auto adding = shot();
            saveOnPanel (adding, "tiravo-graph-adding-point");
            const auto linePixel = adding.getPixelAt (300, 150);
            EXPECT_GT (linePixel.getAlpha(), 100);
            EXPECT_LE (rgbDistance (linePixel, darkerRed), 4);
            EXPECT_EQ (adding.getPixelAt (295, 150).getAlpha(), 0) << "one pixel wide";
            release (*mGraph, { 300, 200 });
            EXPECT_EQ (mGraph->getPath (0)->getNumPoints(), 3);
            EXPECT_EQ (shot().getPixelAt (290, 150).getAlpha(), 0) << "the line goes with the release";
        }

        //==============================================================================
        /** Three filters at each scale, one selected, one hovered and one routed left. */
        TEST_F (TiravoGraphPaint, PicturesOfThreeFiltersAtEachScale)
        {
            for (const auto scale : { QRVTiravo::Scale6dB, QRVTiravo::Scale18dB, QRVTiravo::Scale36dB })
            {
                const double maxGain = QRVTiravo::DBYScaleFloat[(size_t) scale];
                auto chain = QRVGraphRecords::recordAt ({ { 330, juce::roundToInt (rowOf (4, maxGain)) },
                                                          { 420, juce::roundToInt (rowOf (-4, maxGain)) },
                                                          { 520, juce::roundToInt (rowOf (2, maxGain)) } });
                openRunning ({ filterAt (120, 0, maxGain, 2), chain, filterAt (640, -5, maxGain, 4, 1) }, scale);
                mGraph->setCurrentSelection (mGraph->getPath (1), mGraph->getPath (1)->getPoint (1));
                mGraph->onVBlankCallback();
                hover (filterPointOf (2));
                ASSERT_EQ (mGraph->getHoveredPathIndex(), 2);

                const auto image = shot();
                saveOnPanel (image, "tiravo-graph-three-filters-" + juce::String ((int) maxGain) + "dB");
                if (scale == QRVTiravo::Scale18dB)
                    saveOnPanel (mGraph->createComponentSnapshot (mGraph->getLocalBounds(), true, 2.0f), "tiravo-graph-three-filters-18dB-x2");

                mGraph.reset();
                mProcessor.releaseResources();
            }
        }

        /** The graph, counting the paints the window gives it. */
        struct CountingGraph : QRVTiravoComponent
        {
            using QRVTiravoComponent::QRVTiravoComponent;
            void paint (juce::Graphics& g) override
            {
                ++paints;

                // The scene paints first, when a paint covers it too.
                if (auto* scene = dynamic_cast<Scene*> (getParentComponent()))
                {
                    if (getBoundsInParent().contains (scene->lastPainted))
                        ++askedPaints;
                    scene->lastPainted = {};
                }

                QRVTiravoComponent::paint (g);
            }
            int paints = 0;
            int askedPaints = 0;   ///< paints that a repaint of the graph alone asked for
        };

        TEST_F (TiravoGraphPaint, AFrameThatWouldShowNothingNewIsNotPainted)
        {
            mProcessor.prepareToPlay (48000.0, 64);
            node().setDSPPaths ({ QRVGraphRecords::recordAt ({ { 200, 60 }, { 400, 150 } }) }, QRVTiravo::Scale18dB, -1);
            CountingGraph graph (&mProcessor, QRVNodeDefines::EFFECT_NODE_ID);
            mScene.addAndMakeVisible (graph);
            graph.setBounds (10, 10, graphWidth, graphHeight);
            runBlocks (600);

            // The window's frames (its own per-frame callbacks run in the loop too) paint what is
            // pending; then the graph stands still.
            const auto runFrames = [] { qrvRunMessageLoopUntil ([] { return false; }, 150); };
            graph.onVBlankCallback();
            runFrames();
            ASSERT_GT (graph.paints, 0) << "the opening is painted";
            // The window's exposures reach it as late as a loaded machine delivers them, and are
            // painted whenever they come: what counts is that no frame asks for a paint (one that
            // an exposure's paint would cover as well goes uncounted).
            graph.askedPaints = 0;
            for (int frame = 0; frame < 5; ++frame)
            {
                graph.onVBlankCallback();
                runFrames();
            }
            EXPECT_EQ (graph.askedPaints, 0) << "nothing changed: no frame is painted";

            // What only a frame notices (the segment under the mouse) is painted at the next one.
            graph.getPath (0)->mHoveredSegment = 1;
            graph.onVBlankCallback();
            runFrames();
            EXPECT_GT (graph.askedPaints, 0) << "the hovered segment";

            graph.askedPaints = 0;
            graph.setPointPressed (true);
            runFrames();
            EXPECT_GT (graph.askedPaints, 0) << "a held point: its curve may take the solo colour";
            graph.setPointPressed (false);
            mScene.removeChildComponent (&graph);
        }

        TEST_F (TiravoGraphPaint, SpectraOfTheRunningNodeAreDrawnBehindTheCurves)
        {
            mProcessor.prepareToPlay (48000.0, 64);
            open ({ filterAt (362, 6, 18) });
            QRVTestAudioThread audio (mProcessor);
            mGraph->onVBlankCallback();   // a shown graph asks for the spectra

            auto& input = node().getAnalyzers().getInputAnalyzer();
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
            {
                const juce::ScopedLock lock (input.getPathLock());
                return ! input.getSpectrumPath().isEmpty();
            }, 10000));
            mGraph->onVBlankCallback();
            const auto image = shot();
            saveOnPanel (image, "tiravo-graph-spectra");

            // A pixel inside the input spectrum, away from lines and curves, is blue.
            juce::Path spectrum;
            {
                const juce::ScopedLock lock (input.getPathLock());
                spectrum = input.getSpectrumPath();
            }
            int bluePixels = 0, inside = 0;
            for (int y = 10; y < graphHeight - 20; y += 3)
                for (int x = 45; x < graphWidth - 5; x += 3)
                    if (spectrum.contains ((float) x + 0.5f, (float) y + 0.5f) && isClearOfFrequencyLines (x))
                    {
                        ++inside;
                        const auto pixel = image.getPixelAt (x, y);
                        bluePixels += pixel.getAlpha() > 0 && rgbDistance (pixel, BLUE_100) <= 40 ? 1 : 0;
                    }
            EXPECT_GT (inside, 0);
            EXPECT_GT (bluePixels, inside / 2) << "the fill, in BLUE_100";
        }
    }
}
