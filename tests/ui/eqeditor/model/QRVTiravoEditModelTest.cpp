/*
 * Runs editing scenarios against a Tiravo effect node and checks how filters, their points and the
 * undo history come out. A fixture builds one processor, finds its node's interface and sets a
 * model on it; open() gives the node known filters and empties the history, a test then performs
 * edits, and the outcome is read from the model and, through nodePaths(), from the node. Points
 * are stored as fractions of the graph, so small helpers turn them back into pixels for
 * comparison, while a listener counts callbacks. Order matters: the graph size comes before the
 * reading, a gesture is begun before the edits that shall share one undo step, and a held point
 * must be released before undo works.
 */
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/face/QRVTiravoNodeInterface.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/eqeditor/model/QRVTiravoEditModel.h"
#include "ui/support/QRVGraphRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

// The equaliser's editing rules as tables, through the edit model alone: no window, no view. The
// model edits the real effect node of a whole instance through the node's face; each expected
// frequency and gain comes from the axis formulas written out here, not from the code under test.

namespace QRVTiravoEditModelTest
{
    namespace
    {
        using Model = QRVTiravoEditModel;
        using QRVGraphRecords::graphWidth;
        using QRVGraphRecords::graphHeight;
        using QRVGraphRecords::recordAt;

        // These numbers are compared with, and written into, a record's filterType, so they must
        // agree with the node's own numbering. They do not follow the order of the names in this
        // line.
        constexpr int peak = 4, lowPass = 0, bandPass = 1, highPass = 2, lowShelf = 5, highShelf = 6;

        /** The frequency of a horizontal pixel and the gain of a vertical one (independent). */
        double frequencyOf (double x, double width) { return (std::pow (1000.0, x / width) - 1.0) / 999.0 * 21990.0 + 10.0; }
        // Gain falls linearly from +maxGain at the top row to -maxGain at the bottom, with 0 dB at
        // half height. On a graph 238 high with an 18 dB scale, row 60 gives 18 * (1 - 120 / 238)
        // = 8.92 dB. Rows outside the frame simply continue the line, which the tests with gains
        // beyond the scale rely on.
        double gainOf (double y, double height, double maxGain) { return maxGain * (1.0 - 2.0 * y / height); }

        /** What the view hears; the tables count the steps recorded and the hand-overs. */
        struct Log : Model::Listener
        {
            // historyHandOvers counts a subset of handOvers: the hand-overs that an undo or a redo
            // caused.
            void editModelHandedOver (bool fromHistory) override { ++handOvers; historyHandOvers += fromHistory ? 1 : 0; }
            void editModelSelectionRestored() override { ++selectionsRestored; }
            void editModelRecorded() override { ++recorded; }
            void editModelYScaleFollowed (QRVTiravo::DBYScale) override { ++followed; }

            // The counters only grow, and open() does not reset them. A test that wants the effect
            // of one edit therefore reads a counter before it and compares the difference.
            int handOvers = 0, historyHandOvers = 0, selectionsRestored = 0, recorded = 0, followed = 0;
        };

        // Googletest builds a new fixture for each test, so processor, node, model and counters
        // start fresh there. Within one test they live on across the table rows, which is why the
        // loops call open() again or set the node's properties anew.
        class TiravoEditModel : public ::testing::Test
        {
        protected:
            // The listener is taken off again in the destructor because mLog is declared last and
            // so is destroyed first: without that, the model would still hold the address of a
            // dead listener while it is torn down.
            TiravoEditModel() { mModel.setListener (&mLog); }
            ~TiravoEditModel() override { mModel.setListener (nullptr); }

            QRVTiravoNode& node()
            {
                // The node is looked up on each call instead of being kept as a member. The cast
                // result is dereferenced unchecked, so the effect node of the processor has to be
                // a QRVTiravoNode.
                return *dynamic_cast<QRVTiravoNode*> (mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            }

            /** Gives the node its paths and lets a model of a graph of the size take them as the
                panel does after a load: read, recorded, the history cleared. */
            void open (std::vector<QRVTiravo_DSPPath> paths, int width = graphWidth, int height = graphHeight,
                       QRVTiravo::DBYScale scale = QRVTiravo::Scale18dB)
            {
                // The order counts. The node needs its paths before the model can read them, and
                // the model needs its size before the reading, since without one it records
                // nothing. Recording the paths just read notes them with their selection as the
                // state an undo returns to, and clearing the history last means the first undo in
                // a test takes back the test's own edit.
                node().setDSPPaths (std::move (paths), scale, -1);
                mModel.setGraphSize (width, height);
                mModel.readFromNode();
                mModel.record (mModel.getPaths());
                mModel.getUndoManager().clearUndoHistory();
            }

            std::vector<QRVTiravo_DSPPath> nodePaths()
            {
                // The paths are copied under the node's callback lock: the returned vector is
                // built before the local lock goes out of scope, so callers may compare it without
                // holding anything.
                const juce::ScopedLock lock (node().getCallbackLock());
                return node().getDSPPaths();
            }

            /** A point's pixel: points sit on whole pixels. */
            juce::Point<float> pixelOf (int path, int point) const
            {
                // The stored fraction times the size can miss the whole number by a float error,
                // so the result is rounded before tests compare it exactly. A point that really
                // lies between pixels would be hidden by this; exactYOf() is there for those.
                const auto& p = mModel.getPaths()[(size_t) path].points[point];
                return juce::Point<float> (p.x * (float) mModel.getWidth(), p.y * (float) mModel.getHeight()).roundToInt().toFloat();
            }

            float exactYOf (int path, int point) const
            {
                // Left unrounded, because a change of the Y scale moves points to rows that need
                // not be whole, and rounding would shift the gain computed from them.
                return mModel.getPaths()[(size_t) path].points[point].y * (float) mModel.getHeight();
            }

            juce::Point<float> controlOf (int path, int point) const
            {
                // Segment n runs from point n - 1 to point n and keeps its control point in the
                // record of point n. The value is not rounded, as control points may lie between
                // pixels.
                const auto& p = mModel.getPaths()[(size_t) path].points[point];
                return { p.controlX * (float) mModel.getWidth(), p.controlY * (float) mModel.getHeight() };
            }

            // A segment counts as straight when its control point is the midpoint of its two ends:
            // (100, 119) to (300, 119) needs (200, 119). Segments are numbered from 1, since the
            // first point has no segment leading to it.
            void expectStraight (int path, int segment, const char* what) const
            {
                const auto midpoint = (pixelOf (path, segment - 1) + pixelOf (path, segment)) * 0.5f;
                EXPECT_NEAR (controlOf (path, segment).x, midpoint.x, 1.0e-3f) << what;
                EXPECT_NEAR (controlOf (path, segment).y, midpoint.y, 1.0e-3f) << what;
            }

            // Declaration order is construction order here. The data home exists before the
            // processor is built, and the processor before the model that looks up its interface
            // in it; destruction runs the other way, so the model goes before the processor it
            // works on.
            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            Model mModel { QRVTiravoNodeInterface::find (&mProcessor, QRVNodeDefines::EFFECT_NODE_ID) };
            Log mLog;
        };

        //==============================================================================
        TEST_F (TiravoEditModel, ADoubleClickGivesTheFilterOfItsFrequencyAtItsGainInsideTheFrame)
        {
            struct Case
            {
                // hz belongs to the expected pixel, not to the click, which matters for clicks
                // outside the frame. qdB is turned into the stored factor by 10^(qdB / 20), so
                // -3.0103 dB stands for 0.7071 and 0 dB for 1.
                int width, height;
                juce::Point<int> click;
                bool parallel;
                juce::Point<int> expectedPixel;
                double hz;
                int type;
                float qdB;
            };

            // The rows sit in pairs on neighbouring pixels around the frequencies where the filter
            // type changes: 90 and 91 around 40 Hz, 170 and 171 around 100 Hz, 568 and 569 around
            // 5 kHz, 641 and 642 around 10 kHz. Pixel 90 gives (1000^(90 / 724) - 1) / 999 * 21990
            // + 10 = 39.94 Hz and so a high pass, pixel 91 gives 40.44 Hz and a low shelf.
            const Case cases[] {
                { 724, 238, { 362, 119 }, false, { 362, 119 }, 684.069, peak, 0.0f },
                { 724, 238, { 362, 60 }, false, { 362, 60 }, 684.069, peak, 0.0f },
                { 724, 238, { 362, 119 }, true, { 362, 119 }, 684.069, bandPass, -3.0103f },
                { 724, 238, { 90, 119 }, false, { 90, 119 }, 39.938, highPass, -3.0103f },
                { 724, 238, { 91, 200 }, false, { 91, 200 }, 40.436, lowShelf, 0.0f },
                { 724, 238, { 170, 119 }, false, { 170, 119 }, 99.438, lowShelf, 0.0f },
                { 724, 238, { 171, 119 }, false, { 171, 119 }, 100.506, peak, 0.0f },
                { 724, 238, { 568, 119 }, false, { 568, 119 }, 4956.781, peak, 0.0f },
                { 724, 238, { 569, 119 }, false, { 569, 119 }, 5004.416, highShelf, 0.0f },
                { 724, 238, { 641, 119 }, false, { 641, 119 }, 9958.951, highShelf, 0.0f },
                { 724, 238, { 642, 119 }, false, { 642, 119 }, 10054.54, lowPass, -3.0103f },
                // Outside the graph: limited to its frame.
                { 724, 238, { -40, -9 }, false, { 0, 0 }, 10.0, highPass, -3.0103f },
                { 724, 238, { 900, 400 }, false, { 724, 238 }, 22000.0, lowPass, -3.0103f },
                // Another size: the same fractions.
                { 400, 200, { 200, 50 }, false, { 200, 50 }, 684.069, peak, 0.0f },
                { 400, 200, { 300, 150 }, false, { 300, 150 }, 3902.339, peak, 0.0f },
            };

            for (const auto& c : cases)
            {
                const auto what = juce::String (c.click.x) + "," + juce::String (c.click.y) + " on " + juce::String (c.width) + "x" + juce::String (c.height)
                                  + (c.parallel ? " parallel" : " series");
                // Set on every row, for false as well, because the node survives the loop and
                // would otherwise keep the mode of the row before. At the centre of the graph the
                // mode alone decides between a peak and a band pass.
                node().getStateTree().setProperty (QRVTiravoNodeInfo::ParallelModePropertyIdentifier, c.parallel, nullptr);
                open ({}, c.width, c.height);

                // addFilterAt() returns the index of the new filter. It is 0 because open() has
                // just emptied the node, and the assertion stops the test before paths[0] could be
                // read from an empty list.
                ASSERT_EQ (mModel.addFilterAt (c.click), 0) << what;
                const auto paths = nodePaths();
                ASSERT_EQ (paths.size(), 1u) << what;
                ASSERT_EQ (paths[0].points.size(), 1) << what;
                EXPECT_EQ (paths[0].filterType, c.type) << what;
                EXPECT_NEAR (paths[0].q, std::pow (10.0f, c.qdB / 20.0f), 1.0e-5f) << what;

                const auto& point = paths[0].points[0];
                EXPECT_FLOAT_EQ (point.x, (float) c.expectedPixel.x / (float) c.width) << what;
                EXPECT_FLOAT_EQ (point.y, (float) c.expectedPixel.y / (float) c.height) << what;
                // The frequency is checked twice: here by the formula of this test on the stored
                // fraction, and below by the model's own conversion. The second tolerance grows
                // with the frequency, to about 0.23 Hz at 22 kHz, since a fixed one would be too
                // tight for the upper end.
                EXPECT_NEAR (frequencyOf (point.x * c.width, c.width), c.hz, 1.0e-2) << what;
                EXPECT_NEAR (mModel.frequencyAt ((float) c.expectedPixel.x), c.hz, 1.0e-2 + 1.0e-5 * c.hz) << what;
                EXPECT_NEAR (mModel.gainAt ((float) c.expectedPixel.y), gainOf (c.expectedPixel.y, c.height, 18.0), 1.0e-4) << what;

                EXPECT_EQ (mModel.getSelection(), (Model::Selection { 0, Model::filterPoint })) << what;

                // The new filter is one step.
                ASSERT_TRUE (mModel.undo()) << what;
                EXPECT_TRUE (nodePaths().empty()) << what;
                // open() left an empty history, so nothing may remain after one undo; a second
                // step would mean that the double-click was recorded in pieces.
                EXPECT_FALSE (mModel.getUndoManager().canUndo()) << what;
            }
        }

        TEST_F (TiravoEditModel, APeakAtAGivenFrequencyAndGain)
        {
            // 1 kHz at +6 dB on the 18 dB scale of a 724 x 238 graph: x from the inverse of the
            // axis, y from the gain; the point sits on the nearest whole pixel.
            open ({});
            // Solving the axis formula for x: 990 / 21990 * 999 + 1 = 45.98, its base-10 logarithm
            // is 1.6625, and 724 * 1.6625 / 3 = 401.2. The row is 238 * 12 / 36 = 79.3. Rounding
            // gives the pixel asserted below.
            const auto x = 724.0 * std::log10 ((1000.0 - 10.0) / 21990.0 * 999.0 + 1.0) / 3.0;
            const auto y = 238.0 * (18.0 - 6.0) / 36.0;
            const juce::Point<int> at ((int) std::lround (x), (int) std::lround (y));
            ASSERT_EQ (at, juce::Point<int> (401, 79));

            mModel.addFilterAt (at);
            const auto& record = mModel.getPaths().at (0);
            EXPECT_EQ (record.filterType, peak);
            // The tolerances follow from the pixel grid. Near 1 kHz one column is about 9.7 Hz
            // wide and one row is 36 / 238 = 0.15 dB high, and rounding to the nearest pixel costs
            // at most half of that.
            EXPECT_NEAR (frequencyOf (record.points[0].x * 724.0, 724.0), 1000.0, 10.0);
            EXPECT_NEAR (gainOf (record.points[0].y * 238.0, 238.0, 18.0), 6.0, 0.1);
        }

        //==============================================================================
        TEST_F (TiravoEditModel, FiltersAndMorphPointsAreAddedOnlyAsFarAsASavedStateBringsThemBack)
        {
            // Double-clicks and appended points far beyond what a state carries (64 filters of
            // at most 64 points): a save and a restore bring back exactly what the editor shows.
            open ({ recordAt ({ { 100, 100 } }) });
            // One filter exists already, so the double-click of turn i would make index i + 1.
            // Turn 62 makes index 63, the last allowed, and the turns from 63 on must answer -1.
            std::vector<int> added;
            for (int i = 0; i < 70; ++i)
                added.push_back (mModel.addFilterAt ({ 30 + 9 * i, 150 }));
            for (int i = 0; i < 70; ++i)
                mModel.insertMorphPoint (0, -1, { 30 + 9 * i, 60 });

            // The 64th filter is the last one made; the double-clicks after it make none.
            EXPECT_EQ (added[62], 63);
            EXPECT_EQ (added[63], -1);
            EXPECT_EQ (added[69], -1);
            ASSERT_EQ (mModel.getPaths().size(), 64u);
            // The chain began with one point, so 63 of the 70 insertions fit and the last seven
            // leave it as it is.
            EXPECT_EQ (mModel.getPaths()[0].points.size(), 64);
            EXPECT_TRUE (nodePaths() == mModel.getPaths());

            // The round trip goes through the processor's own state functions into a second
            // processor, so a limit that the editor and the stored state did not share would show
            // up as a difference here.
            juce::MemoryBlock state;
            mProcessor.getStateInformation (state);
            TiravoAudioProcessor restored;
            restored.setStateInformation (state.getData(), (int) state.getSize());
            auto& restoredNode = *dynamic_cast<QRVTiravoNode*> (restored.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            EXPECT_EQ (restoredNode.getDSPPaths().size(), mModel.getPaths().size());
            EXPECT_TRUE (restoredNode.getDSPPaths() == mModel.getPaths());
        }

        TEST_F (TiravoEditModel, ABentChainTypedHighUnderTheSmallestScaleKeepsItsControlPointWhereAStoredStateKeepsIt)
        {
            // Under the 6 dB scale the rows of +36 dB lie 2.5 heights above the graph's top, where
            // a coordinate's span ends. A segment bent up to the frame's top, its filter point
            // typed up by 2.4 heights: the chain follows; kept inside the rows, the curve would
            // need its control point 2.9 heights above the top. It takes the span's edge, and its
            // middle (a quarter of each end and half the control point) stays within the rows.
            open ({ recordAt ({ { 362, 119 }, { 500, 119 } }) }, graphWidth, graphHeight, QRVTiravo::Scale6dB);
            // With both ends on row 119 and the control point on row -119, the middle of the curve
            // is (119 - 238 + 119) / 4 = 0, exactly the top of the frame. The bend is thus as far
            // up as it can go without being limited.
            mModel.bendSegment (0, 1, { 431.0f, -119.0f });
            Model::FilterValues raised;
            raised.position = { 362.0f, 119.0f - 2.4f * graphHeight };
            mModel.beginGesture();
            mModel.setFilterValues (0, Model::filterPoint, raised);

            // On the 6 dB scale +36 dB lies at (1 - 36 / 6) / 2 = -2.5 heights, which is row -595.
            // The typed move is -571.2 rows, so the control point would go from -119 to about -690
            // if nothing held it.
            const float rowsTop = -2.5f * graphHeight;
            EXPECT_FLOAT_EQ (controlOf (0, 1).y, rowsTop);
            EXPECT_EQ (pixelOf (0, 0).y, -452.0f);
            EXPECT_EQ (pixelOf (0, 1).y, -452.0f);
            // The curve's middle at t = 1/2 weighs the ends by a quarter each and the control
            // point by a half: (-452 - 1190 - 452) / 4 = -523.5, which is below the limit row of
            // -595 on screen and so inside.
            EXPECT_GE ((pixelOf (0, 0).y + 2.0f * controlOf (0, 1).y + pixelOf (0, 1).y) / 4.0f, rowsTop);

            // A save and a restore, and an editor opened on it, bring back the same curve.
            juce::MemoryBlock state;
            mProcessor.getStateInformation (state);
            TiravoAudioProcessor restored;
            restored.setStateInformation (state.getData(), (int) state.getSize());
            auto& restoredNode = *dynamic_cast<QRVTiravoNode*> (restored.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            EXPECT_TRUE (restoredNode.getDSPPaths() == mModel.getPaths());

            // The second model is declared after the restored processor, so it is gone before the
            // processor it works on. readFromNode() returns the number of repairs it had to make;
            // 0 shows that the stored curve already fits the limits a reading applies.
            Model reopened { QRVTiravoNodeInterface::find (&restored, QRVNodeDefines::EFFECT_NODE_ID) };
            reopened.setGraphSize (graphWidth, graphHeight);
            EXPECT_EQ (reopened.readFromNode(), 0) << "repairs";
            EXPECT_TRUE (reopened.getPaths() == mModel.getPaths());
        }

        TEST_F (TiravoEditModel, DraggingAMorphPointKeepsItInTheFrameAndItsStraightSegmentsStraight)
        {
            struct Case
            {
                juce::Point<int> to, expected;
            };

            // One row stays inside and three leave the frame by the top, the right edge and the
            // bottom left corner. Each coordinate is limited by itself: (1000, 119) becomes (724,
            // 119) and keeps its row.
            const Case cases[] {
                { { 250, 80 }, { 250, 80 } },
                { { 250, -50 }, { 250, 0 } },
                { { 1000, 119 }, { 724, 119 } },
                { { -3, 300 }, { 0, 238 } },
            };

            for (const auto& c : cases)
            {
                const auto what = juce::String (c.to.x) + "," + juce::String (c.to.y);
                open ({ recordAt ({ { 100, 119 }, { 300, 119 }, { 500, 119 } }) });

                // Both moves fall into the gesture begun here. The undo further down must
                // therefore skip the place (200, 100) in between and go straight back to (300,
                // 119).
                mModel.beginGesture();
                mModel.movePoint (0, 1, { 200, 100 });
                mModel.movePoint (0, 1, c.to);

                EXPECT_EQ (pixelOf (0, 1), c.expected.toFloat()) << what;
                expectStraight (0, 1, what.toRawUTF8());
                // Point 1 ends segment 1 and starts segment 2, so both control points have to be
                // moved to new midpoints when it moves.
                expectStraight (0, 2, what.toRawUTF8());
                EXPECT_EQ (pixelOf (0, 0), juce::Point<float> (100.0f, 119.0f)) << what;
                EXPECT_EQ (pixelOf (0, 2), juce::Point<float> (500.0f, 119.0f)) << what;
                EXPECT_EQ (mModel.getSelection(), (Model::Selection { 0, 1 })) << what;
                EXPECT_EQ (nodePaths().at (0).points[1], mModel.getPaths()[0].points[1]) << what << ": handed to the node";

                // The gesture is one step.
                ASSERT_TRUE (mModel.undo());
                EXPECT_EQ (pixelOf (0, 1), juce::Point<float> (300.0f, 119.0f)) << what;
                EXPECT_FALSE (mModel.getUndoManager().canUndo()) << what;
            }
        }

        TEST_F (TiravoEditModel, ABentSegmentStaysBentWhenItsPointMoves)
        {
            auto record = recordAt ({ { 100, 119 }, { 300, 119 } });
            record.points.getReference (1).controlY = 20.0f / graphHeight;   // bent up
            open ({ record });

            mModel.beginGesture();
            mModel.movePoint (0, 1, { 320, 150 });
            // The control point is expected where it was, at (200, 20), although the end of its
            // segment moved. Had the segment been treated as straight, it would have gone to the
            // new midpoint (210, 134.5).
            EXPECT_EQ (pixelOf (0, 1), juce::Point<float> (320.0f, 150.0f));
            EXPECT_NEAR (controlOf (0, 1).x, 200.0f, 1.0e-3f);
            EXPECT_NEAR (controlOf (0, 1).y, 20.0f, 1.0e-3f);
        }

        //==============================================================================
        TEST_F (TiravoEditModel, DeletingAFilterSelectsTheOneBeforeAndUndoBringsEverythingBack)
        {
            struct Case
            {
                int deleted;
                Model::Selection expected;
            };

            // A recorded state holds no "no point": the filter point of the filter before is selected.
            const Case cases[] { { 0, { -1, Model::noPoint } }, { 1, { 0, Model::filterPoint } }, { 2, { 1, Model::filterPoint } } };

            for (const auto& c : cases)
            {
                open ({ recordAt ({ { 100, 60 } }, lowShelf), recordAt ({ { 362, 119 } }, peak), recordAt ({ { 600, 180 } }, highShelf) });
                const auto before = mModel.getPaths();
                // Setting a selection records nothing. That is why the undo below ends on the
                // selection of the reading, filter 0, even in the rows where another filter was
                // selected before the deletion.
                mModel.setSelection ({ c.deleted, Model::filterPoint });

                mModel.deletePath (c.deleted);
                ASSERT_EQ (mModel.getNumPaths(), 2) << "deleted " << c.deleted;
                // The node is read separately from the model, since an edit that changed the model
                // alone would not be heard.
                EXPECT_EQ (nodePaths().size(), 2u);
                EXPECT_EQ (mModel.getSelection(), c.expected) << "deleted " << c.deleted;
                // The later filters move up.
                for (int i = c.deleted; i < 2; ++i)
                    EXPECT_EQ (mModel.getPaths()[(size_t) i].filterType, before[(size_t) i + 1].filterType);

                ASSERT_TRUE (mModel.undo());
                ASSERT_EQ (mModel.getNumPaths(), 3);
                for (size_t i = 0; i < 3; ++i)
                    EXPECT_EQ (mModel.getPaths()[i].points, before[i].points) << "deleted " << c.deleted;
                EXPECT_EQ (mModel.getSelection(), (Model::Selection { 0, Model::filterPoint })) << "the selection recorded last (the reading)";
            }
        }

        TEST_F (TiravoEditModel, DeletingAMorphPointKeepsTheSelectionOnTheSamePoint)
        {
            struct Case
            {
                int deleted;
                Model::Selection selected, expected;
                int remaining;
            };

            // Deleting by index must keep the selection on the same point, not on the same number.
            // With point 2 selected, deleting point 0 turns the selection into index 1; with the
            // selected point itself deleted, the filter point takes over.
            const Case cases[] {
                { 1, { 0, 1 }, { 0, Model::filterPoint }, 2 },   // the selected point: its filter point instead
                { 0, { 0, 2 }, { 0, 1 }, 2 },                    // a point before the selection: the index follows
                { 2, { 0, 1 }, { 0, 1 }, 2 },                    // a point after it: unchanged
                { 5, { 0, 1 }, { 0, 1 }, 3 },                    // no such point: nothing
            };

            for (const auto& c : cases)
            {
                open ({ recordAt ({ { 100, 119 }, { 300, 60 }, { 500, 119 } }) });
                // A copy of the points, taken before the deletion, as the comparison below needs
                // the chain as it was.
                const auto kept = mModel.getPaths()[0].points;
                mModel.setSelection (c.selected);
                mModel.deleteMorphPoint (0, c.deleted);

                ASSERT_EQ (mModel.getPaths()[0].points.size(), c.remaining) << "deleted " << c.deleted;
                EXPECT_EQ (mModel.getSelection(), c.expected) << "deleted " << c.deleted;
                if (c.remaining == 2)
                {
                    // i walks the old chain and k the shortened one, skipping the deleted index:
                    // after deleting point 0, new point 0 is compared with old point 1. Whole
                    // points are compared, so a control point that was recalculated on the way
                    // would fail as well.
                    for (int i = 0, k = 0; i < 3; ++i)
                    {
                        if (i != c.deleted)
                        {
                            EXPECT_EQ (mModel.getPaths()[0].points[k], kept[i]) << "the others keep their points and control points";
                            ++k;
                        }
                    }
                }
            }

            open ({ recordAt ({ { 100, 119 } }) });
            // The count is taken after open(), so equality below means the refused deletion did
            // not record anything.
            const auto recorded = mLog.recorded;
            mModel.deleteMorphPoint (0, 0);
            EXPECT_EQ (mModel.getPaths()[0].points.size(), 1) << "a chain keeps its last point";
            EXPECT_EQ (mLog.recorded, recorded);
        }

        TEST_F (TiravoEditModel, TheFilterPointFollowsEveryChangeOfItsChain)
        {
            // Straight chains of two points: the filter point lies at the morph's share of the
            // line between them. It is asked after each change, as every frame asks it.
            open ({ recordAt ({ { 100, 200 }, { 500, 40 } }), recordAt ({ { 600, 100 }, { 700, 180 } }) });
            node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.5f);
            // The value is read back from the node instead of being assumed to equal the 0.5 that
            // was set. The check that it is above 0.1 keeps the test meaningful: at morph 0 the
            // filter point would sit on the first point, and a change of the second point could
            // not be seen.
            const auto morph = node().getMorphValue();
            ASSERT_GT (morph, 0.1f);
            // The expected place is from + (to - from) * morph on each axis. At a morph of 0.5 the
            // first chain, (100, 200) to (500, 40), would give (300, 120).
            const auto expectNear = [&] (juce::Point<float> from, juce::Point<float> to, const char* what)
            {
                const auto filterPoint = mModel.getPointPosition (0, Model::filterPoint);
                EXPECT_NEAR (filterPoint.x, from.x + (to.x - from.x) * morph, 0.5f) << what;
                EXPECT_NEAR (filterPoint.y, from.y + (to.y - from.y) * morph, 0.5f) << what;
            };
            expectNear ({ 100, 200 }, { 500, 40 }, "opened");

            // Dragging the far end changes the line under an unmoved morph value, so a filter
            // point remembered from the query before would be wrong here.
            mModel.pressPoint ({ 0, 1 });
            mModel.dragPointTo ({ 300, 200 });
            expectNear ({ 100, 200 }, { 300, 200 }, "dragged");
            // The release has to come before the undo, which is refused while a point is held.
            mModel.releasePoint();
            ASSERT_TRUE (mModel.undo());
            expectNear ({ 100, 200 }, { 500, 40 }, "undone");

            mModel.deletePath (0);
            expectNear ({ 600, 100 }, { 700, 180 }, "the second filter, first now");
        }

        TEST_F (TiravoEditModel, DeletingAMorphPathLeavesOnePointAtTheFilterPoint)
        {
            open ({ recordAt ({ { 100, 200 }, { 500, 40 } }) });
            mModel.setSelection ({ 0, 1 });
            // Asked before the deletion, because the chain that defines this place is gone
            // afterwards. The remaining point must land on its nearest whole pixel.
            const auto filterPoint = mModel.getPointPosition (0, Model::filterPoint);
            // On a straight chain of two points the filter point lies on the line between them.
            const auto morph = node().getMorphValue();
            EXPECT_NEAR (filterPoint.x, 100.0f + 400.0f * morph, 0.5f);
            EXPECT_NEAR (filterPoint.y, 200.0f - 160.0f * morph, 0.5f);

            mModel.deleteMorphPath (0);
            ASSERT_EQ (mModel.getPaths()[0].points.size(), 1);
            EXPECT_EQ (pixelOf (0, 0), filterPoint.roundToInt().toFloat());
            EXPECT_EQ (mModel.getSelection(), (Model::Selection { 0, Model::filterPoint }));

            ASSERT_TRUE (mModel.undo());
            // Both points come back with one undo, so replacing the chain by a single point is one
            // step.
            EXPECT_EQ (mModel.getPaths()[0].points.size(), 2);
            EXPECT_EQ (mModel.getSelection(), (Model::Selection { 0, Model::filterPoint })) << "the selection recorded last (the reading)";
        }

        //==============================================================================
        TEST_F (TiravoEditModel, InsertingAMorphPointStraightensBothItsSegments)
        {
            struct Case
            {
                int index;
                juce::Point<int> at, expected;
                int expectedIndex;
            };

            // The index names the place the new point will take in the chain, and the two old
            // points make 2 the highest. -1 and 9 both append, so they are expected at index 2.
            const Case cases[] {
                { 1, { 300, 50 }, { 300, 50 }, 1 },      // into the segment
                { -1, { 650, 100 }, { 650, 100 }, 2 },   // appended
                { 9, { 650, 100 }, { 650, 100 }, 2 },    // beyond the end: appended
                { 0, { 20, 119 }, { 20, 119 }, 0 },      // before the first
                { 1, { 300, -80 }, { 300, 0 }, 1 },      // outside: limited to the frame
            };

            for (const auto& c : cases)
            {
                auto record = recordAt ({ { 100, 119 }, { 500, 119 } });
                record.points.getReference (1).controlY = 10.0f / graphHeight;   // bent: the insertion straightens it
                open ({ record });

                mModel.insertMorphPoint (0, c.index, c.at);
                ASSERT_EQ (mModel.getPaths()[0].points.size(), 3) << "at " << c.index;
                EXPECT_EQ (pixelOf (0, c.expectedIndex), c.expected.toFloat()) << "at " << c.index;
                // The first point of a chain has no segment leading to it, and the last of the
                // three has none leaving it, so the two conditions leave out the segment that does
                // not exist.
                if (c.expectedIndex > 0)
                    expectStraight (0, c.expectedIndex, "incoming");
                if (c.expectedIndex < 2)
                    expectStraight (0, c.expectedIndex + 1, "outgoing");
                EXPECT_EQ (mModel.getSelection(), (Model::Selection { 0, c.expectedIndex }));

                ASSERT_TRUE (mModel.undo());
                // The chain is compared as a whole with the record given to open(), so the bend
                // that the insertion had straightened must be back too.
                EXPECT_EQ (mModel.getPaths()[0].points, record.points) << "one step";
            }
        }

        //==============================================================================
        TEST_F (TiravoEditModel, UndoAndRedoWalkTheHistoryAndANewEditDropsWhatWasUndone)
        {
            open ({});
            using Paths = std::vector<QRVTiravo_DSPPath>;
            // states[n] is the model after n steps, with the empty graph as states[0]. The five
            // edits below make six entries, and the walks back and forward use them as the
            // expected results.
            std::vector<Paths> states { mModel.getPaths() };

            mModel.addFilterAt ({ 362, 119 });          states.push_back (mModel.getPaths());
            mModel.addFilterAt ({ 100, 60 });           states.push_back (mModel.getPaths());
            mModel.insertMorphPoint (1, -1, { 200, 30 }); states.push_back (mModel.getPaths());
            // One gesture around both moves makes them a single step, so only the place after the
            // second move is noted. Noting the place in between would make the walk back one state
            // too long.
            mModel.beginGesture();
            mModel.movePoint (1, 1, { 220, 40 });
            mModel.movePoint (1, 1, { 240, 50 });       states.push_back (mModel.getPaths());
            mModel.deletePath (0);                      states.push_back (mModel.getPaths());

            // A fatal assertion in here leaves only this lambda and not the test, so the loops go
            // on after a failed state. Model and node are compared side by side, as each history
            // step must reach both.
            const auto expectState = [this] (const Paths& expected, const juce::String& what)
            {
                ASSERT_EQ (mModel.getNumPaths(), (int) expected.size()) << what;
                const auto handed = nodePaths();
                ASSERT_EQ (handed.size(), expected.size()) << what << ": the node has it too";
                for (size_t i = 0; i < expected.size(); ++i)
                {
                    EXPECT_EQ (mModel.getPaths()[i].points, expected[i].points) << what;
                    EXPECT_EQ (mModel.getPaths()[i].filterType, expected[i].filterType) << what;
                    EXPECT_EQ (handed[i].points, expected[i].points) << what;
                }
            };

            for (int step = (int) states.size() - 2; step >= 0; --step)
            {
                ASSERT_TRUE (mModel.undo());
                expectState (states[(size_t) step], "undo to " + juce::String (step));
            }
            EXPECT_FALSE (mModel.undo()) << "nothing before the first reading";

            for (size_t step = 1; step < states.size(); ++step)
            {
                ASSERT_TRUE (mModel.redo());
                expectState (states[step], "redo to " + juce::String ((int) step));
            }
            EXPECT_FALSE (mModel.redo());
            // Six actions (the drag's two moves are two actions of one step), each undone and redone.
            EXPECT_EQ (mLog.historyHandOvers, 2 * 6) << "every action of a step hands its state over";

            // Two back, then a new edit: the two are gone.
            mModel.undo();
            // From states[5] these two undos lead to states[3]. The new edit branches off there,
            // which is why the last check expects states[size - 3] after one further undo.
            mModel.undo();
            mModel.addFilterAt ({ 700, 10 });
            EXPECT_FALSE (mModel.getUndoManager().canRedo());
            ASSERT_TRUE (mModel.undo());
            expectState (states[states.size() - 3], "back before the new edit");
        }

        TEST_F (TiravoEditModel, RecordsThatChangeNothingAreNoStepButStillReachTheNode)
        {
            struct Case
            {
                const char* what;
                Model::Selection selection;
                bool pressed;
            };

            const Case cases[] {
                { "a press on the filter point", { 1, Model::filterPoint }, true },
                { "its release", { 1, Model::filterPoint }, false },
                { "a press on a morph point", { 0, 1 }, true },
                { "a click elsewhere", {}, false },
            };

            // Two filters are opened and a third is added, so there is exactly one real step in
            // the history, with the selection (2, filter point) recorded in it. The loop below
            // must leave both untouched.
            open ({ recordAt ({ { 100, 60 }, { 200, 30 } }), recordAt ({ { 362, 119 } }) });
            mModel.addFilterAt ({ 600, 119 });
            const auto edited = mModel.getPaths();

            for (const auto& c : cases)
            {
                const auto recorded = mLog.recorded;
                // Both counters are noted before each row. Exactly one more hand-over is expected,
                // so setSelection() and setPointPressed() do not hand over themselves; the record
                // does, and takes the solo index along.
                const auto handOvers = mLog.handOvers;
                mModel.beginGesture();
                mModel.setSelection (c.selection);
                mModel.setPointPressed (c.pressed);
                mModel.record (mModel.getPaths());

                EXPECT_EQ (mLog.recorded, recorded) << c.what;
                EXPECT_EQ (mLog.handOvers, handOvers + 1) << c.what << ": handed over all the same";
                EXPECT_EQ (node().getSelectedPathIndex(), c.pressed ? c.selection.path : -1) << c.what << ": the held filter is soloed";
                EXPECT_EQ (mModel.getSelection(), c.selection) << c.what;
            }

            // A change of the Q alone is a step; undoing it brings back the selection of the edit
            // before it (the clicks left none), and the next undo takes back that edit.
            mModel.setPointPressed (false);
            // This selection is set without being recorded and so is not what the undo brings
            // back; the undo returns to filter 2, selected when the third filter was added.
            mModel.setSelection ({ 1, Model::filterPoint });
            auto paths = mModel.getPaths();
            // Only the Q of a copy is changed and then recorded, so the comparison of old and new
            // records has to look beyond points and filter types to see a change at all.
            paths[1].q = 2.0f;
            mModel.record (paths);
            ASSERT_TRUE (mModel.undo());
            EXPECT_EQ (mModel.getPaths(), edited);
            EXPECT_EQ (mModel.getSelection(), (Model::Selection { 2, Model::filterPoint }));
            ASSERT_TRUE (mModel.undo());
            EXPECT_EQ (mModel.getNumPaths(), 2);
            EXPECT_FALSE (mModel.getUndoManager().canUndo());
        }

        // The held point affects two things at once: the selected filter becomes the solo index
        // that the next hand-over takes to the node, and the history refuses to move. The added
        // filter gives the history a step that could be undone, so the refusal can only come from
        // the held point.
        TEST_F (TiravoEditModel, HoldingAPointSolosItsFilterAndHoldsTheHistory)
        {
            open ({ recordAt ({ { 100, 60 } }), recordAt ({ { 362, 119 } }) });
            mModel.addFilterAt ({ 600, 119 });
            mModel.setSelection ({ 1, Model::filterPoint });

            mModel.setPointPressed (true);
            EXPECT_EQ (mModel.getSoloIndex(), 1);
            // The node learns of the solo only with this hand-over; setPointPressed() on its own
            // changes just the model. The same holds for the release below.
            mModel.handOver();
            EXPECT_EQ (node().getSelectedPathIndex(), 1) << "the node solos the held filter";
            EXPECT_FALSE (mModel.undo()) << "no step while a point is held";
            EXPECT_EQ (mModel.getNumPaths(), 3);

            mModel.setPointPressed (false);
            mModel.handOver();
            EXPECT_EQ (node().getSelectedPathIndex(), -1);
            // The very undo that was refused above succeeds once the point is let go, which shows
            // that the refusal did not drop the step.
            EXPECT_TRUE (mModel.undo());
            EXPECT_EQ (mModel.getNumPaths(), 2);
        }

        //==============================================================================
        TEST_F (TiravoEditModel, AnotherYScaleByTheUserKeepsEveryGainInOneStep)
        {
            struct Case
            {
                QRVTiravo::DBYScale from, to;
                float gain;
            };

            // The first rows narrow and widen the range, and the last one puts a gain three times
            // the new maximum on the chain, which the change must not cut off.
            const Case cases[] {
                { QRVTiravo::Scale18dB, QRVTiravo::Scale6dB, 6.0f },
                { QRVTiravo::Scale18dB, QRVTiravo::Scale36dB, -12.0f },
                { QRVTiravo::Scale6dB, QRVTiravo::Scale36dB, 3.0f },
                { QRVTiravo::Scale36dB, QRVTiravo::Scale6dB, 18.0f },   // above the new frame: kept all the same
            };

            for (const auto& c : cases)
            {
                const auto fromGain = QRVTiravo::DBYScaleFloat[(size_t) c.from];
                const auto toGain = QRVTiravo::DBYScaleFloat[(size_t) c.to];
                // The row for the wished gain is rounded to a whole pixel, and the gain is then
                // worked out again from that row. For +6 dB on the 18 dB scale it is 238 * 12 / 36
                // = 79.3, so row 79, whose gain is 6.05 dB. On the 6 dB scale this gain lies at
                // row -1, just above the frame.
                const auto y = (int) std::lround (238.0 * (fromGain - c.gain) / (2.0 * fromGain));
                const auto gain = gainOf (y, 238.0, fromGain);   // on its whole pixel
                open ({ recordAt ({ { 100, y }, { 300, y } }) }, graphWidth, graphHeight, c.from);
                // The model took this scale from the node in readFromNode(), as open() never sets
                // it on the model itself.
                ASSERT_EQ (mModel.getYScale(), c.from);
                const auto before = mLog.recorded;

                // The second argument tells a choice by the user, which is recorded, from a scale
                // merely taken over from the node, which is not.
                mModel.setYScale (c.to, true);
                EXPECT_EQ (mModel.getYScale(), c.to);
                EXPECT_EQ (node().getYScale(), c.to);
                EXPECT_EQ (mLog.recorded, before + 1);
                // Unrounded rows are used, since the converted points may fall between pixels and
                // rounding to one could change a gain by up to half a row.
                for (int i = 0; i < 2; ++i)
                    EXPECT_NEAR (gainOf (exactYOf (0, i), 238.0, toGain), gain, 1.0e-3) << c.from << " to " << c.to;
                EXPECT_NEAR (gainOf (controlOf (0, 1).y, 238.0, toGain), gain, 1.0e-3) << "the control point keeps its gain too";

                // The range in force again records nothing; following the node records nothing.
                mModel.setYScale (c.to, true);
                mModel.setYScale (c.from, false);
                EXPECT_EQ (mLog.recorded, before + 1);

                // One undo brings back the range together with the rows, so a point never has to
                // be read under the wrong scale. The row is compared as the whole pixel it had at
                // the start.
                ASSERT_TRUE (mModel.undo());
                EXPECT_EQ (mModel.getYScale(), c.from);
                EXPECT_EQ (pixelOf (0, 0), juce::Point<float> (100.0f, (float) y));
            }
        }

        TEST_F (TiravoEditModel, WithoutASizeNothingIsRecordedAndTheFirstReadingIsWhereTheHistoryStarts)
        {
            node().setDSPPaths ({ recordAt ({ { 362, 119 } }) }, QRVTiravo::Scale18dB, -1);
            mModel.readFromNode();
            // The node has a filter and the model has read it, but no graph size was set, so a
            // pixel cannot be turned into a fraction and the edit is refused with -1.
            EXPECT_EQ (mModel.addFilterAt ({ 10, 10 }), -1);
            // Recording an empty list would remove the node's only filter if it went through; the
            // check below still finds one.
            mModel.record ({});
            EXPECT_FALSE (mModel.getUndoManager().canUndo());
            EXPECT_EQ (nodePaths().size(), 1u);

            mModel.setGraphSize (graphWidth, graphHeight);
            // Unlike open(), this reading is not followed by a record or by clearing the history.
            // The undo after the next edit must nevertheless return to it, selection included.
            mModel.readFromNode();
            mModel.addFilterAt ({ 600, 60 });
            ASSERT_TRUE (mModel.undo());
            ASSERT_EQ (nodePaths().size(), 1u);
            EXPECT_EQ (mModel.getSelection(), (Model::Selection { 0, Model::filterPoint })) << "the first reading's selection";
        }

        //==============================================================================
        /** The pixels of a filter's points, as the model puts them. */
        std::vector<juce::Point<int>> pixelsOf (const Model& model, int path)
        {
            // getPointPosition() may report a place between pixels, where a value was typed, so
            // each position is rounded before it joins the list.
            std::vector<juce::Point<int>> pixels;
            for (int i = 0; i < model.getPaths()[(size_t) path].points.size(); ++i)
                pixels.push_back (model.getPointPosition (path, i).roundToInt());
            return pixels;
        }

        TEST_F (TiravoEditModel, APressItsDragsAndItsReleaseAreOneStepThatSolosAndEndsInsideTheRows)
        {
            using Pixels = std::vector<juce::Point<int>>;
            // A press, its drags and its release are played as a view would send them. whileHeld
            // and afterRelease differ only where a chain runs out of the frame: its first point
            // goes from column 300 to the limit of 724, a shift of 424, which takes the second
            // from 600 to 1024; the release then brings that one back to 724.
            struct Case
            {
                const char* what;
                Pixels chain;
                Model::Selection pressed;
                std::vector<juce::Point<int>> drags;
                Pixels whileHeld, afterRelease;
            };

            // Morph 0: the filter point sits on the first point of its chain.
            const Case cases[] {
                { "a filter point alone", { { 362, 119 } }, { 0, Model::filterPoint }, { { 400, 100 }, { 462, 69 } },
                  { { 462, 69 } }, { { 462, 69 } } },
                { "past the top right corner: held at the corner", { { 362, 119 } }, { 0, Model::filterPoint }, { { 900, -50 } },
                  { { 724, 0 } }, { { 724, 0 } } },
                { "past the bottom left corner", { { 362, 119 } }, { 0, Model::filterPoint }, { { -30, 400 } },
                  { { 0, 238 } }, { { 0, 238 } } },
                { "a filter point takes its chain beyond the edge; the release brings it back",
                  { { 300, 119 }, { 600, 119 } }, { 0, Model::filterPoint }, { { 600, 119 }, { 900, 119 } },
                  { { 724, 119 }, { 1024, 119 } }, { { 724, 119 }, { 724, 119 } } },
                { "a morph point below the frame", { { 100, 119 }, { 300, 119 }, { 500, 119 } }, { 0, 1 }, { { 320, 400 } },
                  { { 100, 119 }, { 320, 238 }, { 500, 119 } }, { { 100, 119 }, { 320, 238 }, { 500, 119 } } },
                { "the first morph point", { { 100, 119 }, { 300, 119 } }, { 0, 0 }, { { -10, 60 } },
                  { { 0, 60 }, { 300, 119 } }, { { 0, 60 }, { 300, 119 } } },
            };

            for (const auto& c : cases)
            {
                QRVTiravo_DSPPath chain;
                for (auto pixel : c.chain)
                {
                    // The record is built here by hand: pixels become fractions, and the control
                    // point of each further point is the mean of the previous point and this one,
                    // which makes the segment straight. From column 300 to 600 that is 450 / 724.
                    // The first point has no segment, so its control point is just zero.
                    const juce::Point<float> p ((float) pixel.x / graphWidth, (float) pixel.y / graphHeight);
                    const auto control = chain.points.isEmpty() ? juce::Point<float>()
                                                                : (juce::Point<float> (chain.points.getLast().x, chain.points.getLast().y) + p) * 0.5f;
                    chain.points.add ({ p.x, p.y, control.x, control.y });
                }
                // The second filter takes no part in the drag. It is there to show that the edits
                // touch only the filter pressed.
                open ({ chain, recordAt ({ { 600, 200 } }) });
                node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);
                const auto opening = mModel.getPaths();

                mModel.pressPoint (c.pressed);
                EXPECT_EQ (mModel.getSelection(), c.pressed) << c.what;
                // pressPoint() makes the node solo the filter straight away, without waiting for
                // the first drag.
                EXPECT_EQ (node().getSelectedPathIndex(), 0) << c.what << ": the held filter is soloed";
                for (auto to : c.drags)
                    mModel.dragPointTo (to);
                EXPECT_EQ (pixelsOf (mModel, 0), c.whileHeld) << c.what;
                EXPECT_FALSE (mModel.undo()) << c.what << ": the history waits while a point is held";

                mModel.releasePoint();
                EXPECT_EQ (pixelsOf (mModel, 0), c.afterRelease) << c.what;
                EXPECT_EQ (nodePaths()[0].points, mModel.getPaths()[0].points) << c.what << ": handed to the node";
                EXPECT_EQ (node().getSelectedPathIndex(), -1) << c.what << ": released, no solo";
                EXPECT_EQ (mModel.getPaths()[1], opening[1]) << c.what << ": the other filter as it was";

                ASSERT_TRUE (mModel.undo()) << c.what;
                // One undo must take back every drag and also the pull into the frame made at the
                // release. If the release had opened a step of its own, the chain would stop at
                // its place from the drag.
                EXPECT_EQ (mModel.getPaths(), opening) << c.what;
                EXPECT_FALSE (mModel.getUndoManager().canUndo()) << c.what << ": one step";
            }
        }

        TEST_F (TiravoEditModel, ChainsComeBackWithinTheRowsOnReleaseAndSegmentsTakenStraightAtThePressStayStraight)
        {
            // A chain dragged by its filter point to the right edge, with a segment bent far to
            // the right: on release its points are at the edge and its curve within a pixel of it.
            auto bent = recordAt ({ { 300, 119 }, { 600, 119 } });
            // The control point is moved from the midpoint, column 450, to 700, which makes the
            // segment bend to the right.
            bent.points.getReference (1).controlX = 700.0f / graphWidth;
            open ({ bent });
            // At morph 0 the filter point is the first point of the chain. Dragging it towards 900
            // stops at column 724, so the chain and its control point shift by 424: 700 becomes
            // 1124.
            node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);
            mModel.pressPoint ({ 0, Model::filterPoint });
            mModel.dragPointTo ({ 900, 119 });
            EXPECT_NEAR (controlOf (0, 1).x, 1124.0f, 1.0e-3f) << "the control point follows the chain";
            mModel.releasePoint();
            // The middle of the curve is a quarter of each end plus half the control point. Left
            // at 1124 it would be (724 + 2248 + 724) / 4 = 924, far outside. The two bounds below
            // allow control columns from 720 to 727, so the pull must neither stop short nor
            // flatten the bend much further than the edge asks.
            const auto apex = (pixelOf (0, 0).x + 2.0f * controlOf (0, 1).x + pixelOf (0, 1).x) / 4.0f;
            EXPECT_LE (apex, 725.5f);
            EXPECT_GE (apex, 722.0f) << "pulled in only as far as needed";

            // A bent segment that the drag passes through its straight shape stays bent: what is
            // straight is decided at the press.
            auto chain = recordAt ({ { 100, 119 }, { 400, 119 } });
            chain.points.getReference (1).controlY = 60.0f / graphHeight;
            chain.points.getReference (1).controlX = 250.0f / graphWidth;
            open ({ chain });
            mModel.pressPoint ({ 0, 1 });
            mModel.dragPointTo ({ 400, 1 });     // the midpoint of (100, 119) and (400, 1) is (250, 60)
            mModel.dragPointTo ({ 400, 30 });
            mModel.releasePoint();
            // Testing for straightness at each move would find the segment straight at (400, 1)
            // and then carry its control point along to (250, 74.5) at the next move. The expected
            // (250, 60) is the control point of the start.
            EXPECT_NEAR (controlOf (0, 1).x, 250.0f, 1.0e-3f);
            EXPECT_NEAR (controlOf (0, 1).y, 60.0f, 1.0e-3f);

            // The menu's press: nothing held, nothing recorded.
            open ({ recordAt ({ { 362, 119 } }) });
            mModel.pressPoint ({ 0, Model::filterPoint });
            // Read after the press, so that equality below covers the cancelling alone.
            // cancelPress() must clear both the held state and the node's solo without leaving a
            // step behind.
            const auto recorded = mLog.recorded;
            mModel.cancelPress();
            EXPECT_FALSE (mModel.isPointPressed());
            EXPECT_EQ (node().getSelectedPathIndex(), -1);
            EXPECT_EQ (mLog.recorded, recorded);
            EXPECT_FALSE (mModel.getUndoManager().canUndo());
        }

        TEST_F (TiravoEditModel, QChangesStayWithin36DecibelsAndNamedGesturesShareOneStep)
        {
            // The rows build on one another, as the filter is opened once before the loop.
            // Gestures that carry the same name one after another go on with the same step, and a
            // new name starts the next one.
            struct Case
            {
                const char* gesture;
                float qDecibels, expected;
            };

            // The first three rows end at +36 dB, the limit, and form one step; the last two form
            // the second. A value that is not a number leaves the 27 dB of the row before in
            // place.
            const Case cases[] {
                { "wheel_1", -40.0f, -36.0f },
                { "wheel_1", -18.0f, -18.0f },
                { "wheel_1", 100.0f, 36.0f },
                { "wheel_2", 27.0f, 27.0f },
                { "wheel_2", std::numeric_limits<float>::quiet_NaN(), 27.0f },
            };

            open ({ recordAt ({ { 362, 119 } }) });
            for (const auto& c : cases)
            {
                mModel.beginGesture (c.gesture);
                mModel.changeQ (0, c.qDecibels);
                EXPECT_NEAR (mModel.getQDecibels (0), c.expected, 1.0e-4f) << c.qDecibels;
                // The model answers in decibels but stores a factor, and it is the stored factor
                // that has to be equal in the node.
                EXPECT_FLOAT_EQ (nodePaths()[0].q, mModel.getPaths()[0].q);
            }

            ASSERT_TRUE (mModel.undo());
            EXPECT_NEAR (mModel.getQDecibels (0), 36.0f, 1.0e-4f) << "the second gesture was one step";
            ASSERT_TRUE (mModel.undo());
            // The second undo takes back all three changes of the first gesture at once, so the Q
            // is again the one the filter was opened with.
            EXPECT_FLOAT_EQ (mModel.getPaths()[0].q, QRVTiravo_DSPPath::defaultQ);
            EXPECT_FALSE (mModel.getUndoManager().canUndo());
        }

        TEST_F (TiravoEditModel, BentSegmentsStayInsideTheFrameAndAShiftClickStraightensWithinTheGestureBeforeIt)
        {
            struct Case
            {
                float controlY;
                /** The control point's row when the curve stays inside as bent; else the edge
                    that the curve's apex comes to, within a pixel. */
                std::optional<float> exactY;
                // Looked at only when exactY is empty; in the other rows its value has no effect.
                float edge;
            };

            // Between ends on row 119 a control point at row 60 puts the middle of the curve at
            // (119 + 120 + 119) / 4 = 89.5, and one at 200 puts it at 159.5, both inside. The two
            // large values would leave the frame; the middle reaches row 0 with the control point
            // at -119 and row 238 with it at 357.
            const Case cases[] {
                { 60.0f, 60.0f, 0.0f },
                { 200.0f, 200.0f, 0.0f },
                { -5000.0f, std::nullopt, 0.0f },
                { 5000.0f, std::nullopt, 238.0f },
            };

            for (const auto& c : cases)
            {
                open ({ recordAt ({ { 100, 119 }, { 400, 119 } }) });
                // Naming the gesture "bend" both times joins the two bends, as the moves of one
                // drag would be joined.
                mModel.beginGesture ("bend");
                mModel.bendSegment (0, 1, { 250.0f, 90.0f });
                mModel.beginGesture ("bend");
                mModel.bendSegment (0, 1, { 250.0f, c.controlY });

                const auto control = controlOf (0, 1);
                EXPECT_FLOAT_EQ (control.x, 250.0f) << c.controlY;
                if (c.exactY.has_value())
                {
                    EXPECT_FLOAT_EQ (control.y, *c.exactY);
                }
                else
                {
                    // Half of any change of the control point shows in the middle of the curve, so
                    // a deviation of 2 rows here allows 4 rows for the control point.
                    EXPECT_LE (std::abs ((119.0f + 2.0f * control.y + 119.0f) / 4.0f - c.edge), 2.0f) << c.controlY << ": the apex at the edge";
                }
                EXPECT_EQ (pixelOf (0, 0), juce::Point<float> (100.0f, 119.0f)) << "the points stay";

                // A Shift-click straightens and, opening no transaction, joins the gesture before
                // it: the two bends and the straightening are one step.
                mModel.straightenSegment (0, 1);
                expectStraight (0, 1, "straightened");
                ASSERT_TRUE (mModel.undo());
                // If the straightening were a step of its own, this undo would bring the bend back
                // and the check would fail. Going back past the bends to the straight segment
                // shows that all three edits are one step.
                expectStraight (0, 1, "as opened");
                EXPECT_FALSE (mModel.getUndoManager().canUndo());
                ASSERT_TRUE (mModel.redo());
                expectStraight (0, 1, "redone: straight again");
            }
        }

        // Typed values differ from dragged ones: the position is not held inside the frame, and
        // the exact place given is remembered for display, while the record gets the nearest whole
        // pixel. A value for the filter point shifts the whole chain: from (100, 119) to (150,
        // 100) is +50 and -19, which every point of the chain follows.
        TEST_F (TiravoEditModel, TheControlBarsValuesSetTheFilterAndPlaceItsPointUnlimited)
        {
            struct Case
            {
                const char* what;
                int point;
                Model::FilterValues values;
                std::vector<juce::Point<int>> expectedPixels;
                // The Q the filter must have afterwards, which may differ from the value given: 50
                // dB is held at the limit of 36.
                float expectedQdB;
            };

            const auto values = [] (int type, int routing, std::optional<float> q, juce::Point<float> at)
            {
                Model::FilterValues v;
                v.filterType = type;
                v.routing = routing;
                v.qDecibels = q;
                v.position = at;
                return v;
            };

            // Morph 0: the filter point sits on the first point (100, 119).
            const Case cases[] {
                { "a morph point to a sub-pixel position", 1, values (peak, 3, 6.0f, { 320.4f, 60.6f }),
                  { { 100, 119 }, { 320, 61 }, { 500, 119 } }, 6.0f },
                { "above the frame: not limited", 2, values (lowPass, 1, std::nullopt, { 500.0f, -50.0f }),
                  { { 100, 119 }, { 300, 119 }, { 500, -50 } }, -3.0103f },
                { "the filter point takes its chain", Model::filterPoint, values (highShelf, 5, 50.0f, { 150.0f, 100.0f }),
                  { { 150, 100 }, { 350, 100 }, { 550, 100 } }, 36.0f },
            };

            for (const auto& c : cases)
            {
                open ({ recordAt ({ { 100, 119 }, { 300, 119 }, { 500, 119 } }) });
                node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);

                mModel.beginGesture();
                mModel.setFilterValues (0, c.point, c.values);
                const auto& record = mModel.getPaths()[0];
                EXPECT_EQ (record.filterType, c.values.filterType) << c.what;
                EXPECT_EQ (record.routing, c.values.routing) << c.what;
                EXPECT_NEAR (mModel.getQDecibels (0), c.expectedQdB, 1.0e-3f) << c.what;
                EXPECT_EQ (pixelsOf (mModel, 0), c.expectedPixels) << c.what;
                // pixelsOf() has rounded already and would hide a point stored between pixels, so
                // the stored fractions are multiplied out here once more without rounding.
                for (int i = 0; i < record.points.size(); ++i)
                    EXPECT_FLOAT_EQ (record.points[i].x * graphWidth, (float) c.expectedPixels[(size_t) i].x) << c.what << ": on whole pixels";
                // Indices from 0 on name morph points. For these the model must answer with the
                // place as typed, such as (320.4, 60.6), while the record holds (320, 61).
                if (c.point >= 0)
                {
                    EXPECT_EQ (mModel.getPointPosition (0, c.point), c.values.position) << c.what << ": shown where it was given";
                }
                EXPECT_EQ (nodePaths()[0], record) << c.what;

                ASSERT_TRUE (mModel.undo());
                EXPECT_EQ (pixelsOf (mModel, 0), (std::vector<juce::Point<int>> { { 100, 119 }, { 300, 119 }, { 500, 119 } })) << c.what;
                EXPECT_EQ (mModel.getPaths()[0].filterType, peak) << c.what;
            }

            // A read-out dragged: every value of one gesture is one step; the point's exact place
            // holds until another edit moves it.
            open ({ recordAt ({ { 100, 119 } }, lowPass) });
            // The gesture is begun once before the loop, not within it, so that the three values
            // share a step.
            mModel.beginGesture();
            for (float y : { 110.25f, 100.5f, 90.75f })
                mModel.setFilterValues (0, 0, values (lowPass, 3, std::nullopt, { 100.0f, y }));
            EXPECT_EQ (mModel.getPointPosition (0, 0), juce::Point<float> (100.0f, 90.75f));
            // Any recorded edit, even of another filter, ends the exact place: the point is then
            // reported from its record, where 90.75 was stored as row 91.
            mModel.addFilterAt ({ 600, 60 });
            EXPECT_EQ (mModel.getPointPosition (0, 0), juce::Point<float> (100.0f, 91.0f)) << "after another edit, its whole pixel";
            // The first undo removes the added filter, the second the whole drag of the read-out
            // with its three values.
            ASSERT_TRUE (mModel.undo());
            ASSERT_TRUE (mModel.undo());
            EXPECT_EQ (pixelOf (0, 0), juce::Point<float> (100.0f, 119.0f));
            EXPECT_FALSE (mModel.getUndoManager().canUndo());
        }

        // The limits of a reading are wider for gain than the visible scale: a point may lie above
        // or below the frame as long as it stays within 36 dB, whereas its column has to be
        // inside. 20 dB on the 18 dB scale is therefore kept, at y = -0.056.
        TEST_F (TiravoEditModel, AReadingKeepsGainsWithinThe36DecibelRowsAndXWithinTheFrame)
        {
            struct Case
            {
                float x, gain, expectedX, expectedGain;
            };

            // Under the 18 dB scale: a gain of g dB lies at y = (1 - g / 18) / 2, all of these within
            // what a record may hold.
            const Case cases[] {
                { 0.2f, 20.0f, 0.2f, 20.0f },
                { 0.6f, 50.0f, 0.6f, 36.0f },
                { 0.6f, -80.0f, 0.6f, -36.0f },
                { 1.4f, 0.0f, 1.0f, 0.0f },
                { -0.3f, 3.0f, 0.0f, 3.0f },
            };

            for (const auto& c : cases)
            {
                QRVTiravo_DSPPath record;
                // A gain of 50 dB gives y = (1 - 50 / 18) / 2 = -0.89 and must be read as 36 dB,
                // which is y = -0.5.
                record.points.add ({ c.x, (1.0f - c.gain / 18.0f) / 2.0f, 0.0f, 0.0f });
                node().setDSPPaths ({ record }, QRVTiravo::Scale18dB, -1);
                mModel.setGraphSize (graphWidth, graphHeight);
                // The limits act on the model's copy only. They are not counted as repairs, and
                // the node still holds the record exactly as it was given, which the next line
                // checks.
                EXPECT_EQ (mModel.readFromNode(), 0) << "no repair: the node keeps what it has until an edit";
                EXPECT_EQ (nodePaths()[0], record);

                const auto& point = mModel.getPaths()[0].points[0];
                EXPECT_FLOAT_EQ (point.x, c.expectedX) << c.x;
                EXPECT_NEAR (18.0 * (1.0 - 2.0 * point.y), c.expectedGain, 1.0e-4) << c.gain;
            }
        }

        TEST_F (TiravoEditModel, DeletingTheSelectionTakesALaterMorphPointAloneOrElseTheWholeFilter)
        {
            struct Case
            {
                const char* what;
                Model::Selection selected;
                // paths is the number of filters left, and pointsOfFirst counts the points of
                // whichever filter is first then. When the first filter goes, the one-point filter
                // behind it moves up, so the count is 1.
                int paths, pointsOfFirst;
                Model::Selection expected;
            };

            // The morph point at index 0 stands for its filter, just as the filter point does, so
            // deleting either removes the filter. For later points the selection goes to the point
            // before, unlike deleteMorphPoint(), which falls back to the filter point.
            const Case cases[] {
                { "the third morph point: the second is selected", { 0, 2 }, 2, 2, { 0, 1 } },
                { "the second morph point", { 0, 1 }, 2, 2, { 0, 0 } },
                { "the first morph point: the whole filter", { 0, 0 }, 1, 1, { -1, Model::noPoint } },
                { "the filter point: the whole filter", { 0, Model::filterPoint }, 1, 1, { -1, Model::noPoint } },
                { "the second filter: the first is selected", { 1, Model::filterPoint }, 1, 3, { 0, Model::filterPoint } },
                { "a filter without a point shown", { 1, Model::noPoint }, 1, 3, { 0, Model::filterPoint } },
                { "nothing selected: nothing goes", {}, 2, 3, {} },
            };

            for (const auto& c : cases)
            {
                open ({ recordAt ({ { 100, 119 }, { 300, 119 }, { 500, 119 } }), recordAt ({ { 600, 60 } }) });
                const auto opening = mModel.getPaths();
                mModel.setSelection (c.selected);

                mModel.deleteSelection();
                ASSERT_EQ (mModel.getNumPaths(), c.paths) << c.what;
                EXPECT_EQ (mModel.getPaths()[0].points.size(), c.pointsOfFirst) << c.what;
                EXPECT_EQ (mModel.getSelection(), c.expected) << c.what;
                EXPECT_EQ (nodePaths(), mModel.getPaths()) << c.what;

                // Two filters with three points in the first is the opening state, so this picks
                // the row where nothing was selected. There is no step to undo in it, and the undo
                // checks below would fail.
                if (c.paths == 2 && c.pointsOfFirst == 3)
                {
                    EXPECT_FALSE (mModel.getUndoManager().canUndo()) << c.what;
                    continue;
                }
                ASSERT_TRUE (mModel.undo()) << c.what;
                EXPECT_EQ (mModel.getPaths(), opening) << c.what;
                EXPECT_FALSE (mModel.getUndoManager().canUndo()) << c.what << ": one step";
            }
        }

        TEST_F (TiravoEditModel, EveryGestureOfTheViewsIsOneStepBackAndForward)
        {
            using Paths = std::vector<QRVTiravo_DSPPath>;
            struct Gesture
            {
                const char* what;
                // Performs the calls a view would make for one gesture, including those that begin
                // it: either a press or beginGesture(). A single edit such as insertMorphPoint()
                // needs neither.
                std::function<void (Model&)> perform;
            };

            const auto barValues = [] (juce::Point<float> at)
            {
                Model::FilterValues values;
                values.filterType = lowShelf;
                values.routing = QRVTiravo_DSPPath::midRouting;
                values.qDecibels = 3.0f;
                values.position = at;
                return values;
            };

            // The gestures run one after another on the same model, so their order is part of the
            // test: the last one deletes the morph point at index 1, which is the one inserted
            // just before it. Wheel steps and bends begin a gesture at every turn, but under the
            // same name, and still have to end up as one step.
            const Gesture gestures[] {
                { "a filter point dragged", [] (Model& m) { m.pressPoint ({ 0, Model::filterPoint }); m.dragPointTo ({ 150, 100 }); m.dragPointTo ({ 160, 90 }); m.releasePoint(); } },
                { "a Q dragged", [] (Model& m) { m.pressPoint ({ 1, Model::filterPoint }); m.changeQ (1, 4.0f); m.changeQ (1, 8.0f); m.releasePoint(); } },
                { "wheel steps in place", [] (Model& m) { for (int i = 0; i < 3; ++i) { m.beginGesture ("wheel_600_60"); m.changeQ (1, m.getQDecibels (1) + 1.0f); } } },
                { "a read-out dragged", [barValues] (Model& m) { m.beginGesture(); m.setFilterValues (0, 1, barValues ({ 320.0f, 80.0f })); m.setFilterValues (0, 1, barValues ({ 330.5f, 70.0f })); } },
                { "a segment bent twice", [] (Model& m) { for (float y : { 60.0f, 40.0f }) { m.beginGesture ("SegmentDrag_2"); m.bendSegment (0, 2, { 420.0f, y }); } } },
                { "a morph point inserted", [] (Model& m) { m.insertMorphPoint (0, 1, { 200, 150 }); } },
                { "the selection deleted", [] (Model& m) { m.setSelection ({ 0, 1 }); m.deleteSelection(); } },
            };

            open ({ recordAt ({ { 100, 119 }, { 300, 119 }, { 500, 119 } }), recordAt ({ { 600, 60 } }) });
            node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);
            // Holds the state before the first gesture and after each one, so it has one entry
            // more than there are gestures, and states[n] is what undoing gestures[n] must
            // restore.
            std::vector<Paths> states { mModel.getPaths() };
            for (const auto& gesture : gestures)
            {
                gesture.perform (mModel);
                // Without a visible change the walk back would compare two equal states and could
                // pass for a gesture that recorded nothing.
                ASSERT_NE (mModel.getPaths(), states.back()) << gesture.what << " changed something";
                states.push_back (mModel.getPaths());
            }

            for (int step = (int) states.size() - 2; step >= 0; --step)
            {
                ASSERT_TRUE (mModel.undo()) << step;
                EXPECT_EQ (mModel.getPaths(), states[(size_t) step]) << "undone: " << gestures[step].what;
                EXPECT_EQ (nodePaths(), states[(size_t) step]) << "the node too";
            }
            // The history must be used up after exactly as many undos as there were gestures; one
            // more available would mean that a gesture was recorded as several steps.
            EXPECT_FALSE (mModel.undo());

            for (size_t step = 1; step < states.size(); ++step)
            {
                ASSERT_TRUE (mModel.redo());
                EXPECT_EQ (mModel.getPaths(), states[step]) << "redone: " << gestures[step - 1].what;
            }
            EXPECT_FALSE (mModel.redo());
        }
    }
}
