/*
 * Builds a whole processor with its effect node, puts the equaliser graph for that node into a
 * window, and checks both ends of the link between them. The fixture's open() stores path records
 * in the node first and then sizes the graph, which reads them. Simulated gestures go through the
 * graph, and nodePaths() copies back what the node holds, so the checks compare stored fractions
 * of the graph's width and height with pixel positions. Tests that depend on where the filter
 * point stands set the morph parameter and run a frame callback before they press. The last two
 * tests repeat the exchange while a second thread processes audio, so they read shared data under
 * its lock.
 */
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "ui/eqeditor/QRVDragHandCursor.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"
#include "ui/support/QRVGraphRecords.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// The equaliser graph on a real effect node of a whole instance, in a real window, driven by mouse
// events through the window: after each gesture the node's path list holds the expected fractions;
// a press, its drags and its release are one undo step; undo and redo bring back paths, selection
// and Y scale; the node solos the held filter only while it is held; double-clicks create the
// filter type of the frequency; the filter menu deletes, renumbers and recolours; the Y scale keeps
// every gain; records the node holds are cleaned before they are shown.

namespace QRVTiravoComponentTest
{
    namespace
    {
        using namespace QRVViewTestSupport;
        using Point = QRVTiravo_DSPPath::Point;

        using QRVGraphRecords::graphWidth;
        using QRVGraphRecords::graphHeight;
        using QRVGraphRecords::recordAt;

        // JUCE reports mouse buttons and modifier keys in one flag set, so a Ctrl or Shift gesture
        // must carry the button's flag as well as the key's.
        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
        const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
        const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };
        const juce::ModifierKeys shiftLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier };

        /** The gain in dB that a vertical fraction means under a maximum gain (independent of the
            code under test). */
        double gainOf (double y, double maxGain) { return maxGain * (1.0 - 2.0 * y); }

        /** The graph paints no background: its picture is saved over the panel's dark grey, for
            people to look at. */
        void saveOnPanel (const juce::Image& shot, const juce::String& name)
        {
            juce::Image picture (juce::Image::ARGB, shot.getWidth(), shot.getHeight(), true);
            {
                // The inner scope destroys the Graphics object before the picture is saved, so
                // drawing that the context may still hold back has reached the image by then.
                juce::Graphics g (picture);
                g.fillAll (QRVInterfaceDefines::Colors::MONO_900);
                g.drawImageAt (shot, 0, 0);
            }
            QRVScreenshots::save (picture, name);
        }

        // Gives each test a fresh processor, scene and window. The graph itself is made only by
        // open(), since it must find its paths in the node, so a test calls open() before it uses
        // mGraph, path() or a gesture. The helpers below take pixel positions within the graph,
        // not within the scene.
        class TiravoGraph : public ::testing::Test
        {
        protected:
            // The scene is 20 pixels larger each way than the graph, which open() places at (10,
            // 10). That leaves a margin of 10 pixels on each side, so a point on the graph's edge
            // still lies inside the window.
            TiravoGraph()
            {
                mScene.setSize (graphWidth + 20, graphHeight + 20);
                mWindow = std::make_unique<QRVTestWindow> (mScene);
            }

            // The body runs before the members are destroyed, which fixes the order: an open menu
            // goes first, then the graph, then the window. Left to the members' own order, the
            // window would go before the graph. The processor outlives them all, so the graph can
            // still let go of its node.
            ~TiravoGraph() override
            {
                juce::PopupMenu::dismissAllActiveMenus();
                mGraph.reset();
                mWindow.reset();
            }

            // Looks the node up on each call instead of keeping a pointer. The effect slot has to
            // hold a QRVTiravoNode, because the result of the cast is dereferenced directly.
            QRVTiravoNode& node()
            {
                return *dynamic_cast<QRVTiravoNode*> (mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            }

            /** Gives the node its paths, then opens the graph on them (the graph reads the node
                when it is sized). */
            void open (std::vector<QRVTiravo_DSPPath> paths, QRVTiravo::DBYScale scale = QRVTiravo::Scale18dB)
            {
                node().setDSPPaths (std::move (paths), scale, -1);
                // When a test calls open() twice, the assignment builds the new graph before it
                // destroys the old one, so for a moment both exist for the same node. The new one
                // gets its size only after the old one has gone.
                mGraph = std::make_unique<QRVTiravoComponent> (&mProcessor, QRVNodeDefines::EFFECT_NODE_ID);
                mScene.addAndMakeVisible (*mGraph);
                // Comes last because sizing is what makes the graph read its node. Paths stored
                // after this line do not show until updateFromModel() is called.
                mGraph->setBounds (10, 10, graphWidth, graphHeight);
            }

            // Returns a copy made while the callback lock is held, so the caller can compare it at
            // leisure while audio runs. The copy is complete before the lock is released.
            std::vector<QRVTiravo_DSPPath> nodePaths()
            {
                const juce::ScopedLock lock (node().getCallbackLock());
                return node().getDSPPaths();
            }

            // The index must be in range, as the pointer is dereferenced directly. Tests call this
            // anew after an edit or an undo instead of keeping the reference, so a comparison of
            // addresses uses the path the graph holds at that moment.
            QRVTiravo_UIPath& path (int index) { return *mGraph->getPath (index); }
            // The position of a point is its centre on the graph, not the corner of its component:
            // a point at (0, 0) has the bounds (-20, -20, 40, 40).
            juce::Point<int> filterPointOf (int index) { return path (index).getFilterPoint()->getPosition(); }
            juce::Point<int> pointOf (int pathIndex, int pointIndex) { return path (pathIndex).getPoint (pointIndex)->getPosition(); }

            // Sends two drag events, one halfway and one at the end, so the tests also see that
            // intermediate moves add no undo steps of their own. From (362, 119) to (462, 69) the
            // first drag event lands on (412, 94).
            void drag (juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys modifiers = leftButton)
            {
                press (*mGraph, from, modifiers);
                dragTo (*mGraph, (from + to) / 2, modifiers);
                dragTo (*mGraph, to, modifiers);
                release (*mGraph, to);
            }

            // Two clicks at the same place count as a double-click only because the second is
            // marked as continuing the first. Without the mark they would be two single clicks, as
            // in the tests that merely select.
            void doubleClick (juce::Point<int> at)
            {
                click (*mGraph, at, leftButton);
                click (*mGraph, at, leftButton, ClickCount::continuesPrevious);
            }

            // Turns the pixel into the fraction the node stores: (462, 69) on the 724 by 238 graph
            // is about (0.638, 0.290). The comparison allows only float rounding, so a point that
            // is one pixel off fails.
            static void expectPoint (const Point& actual, juce::Point<int> pixel, const char* what)
            {
                EXPECT_FLOAT_EQ (actual.x, (float) pixel.x / graphWidth) << what;
                EXPECT_FLOAT_EQ (actual.y, (float) pixel.y / graphHeight) << what;
            }

            // Declared ahead of mProcessor so that it is set up before the processor is built and
            // is taken down only after the processor has been destroyed.
            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            // The window is built on this component and the graph becomes its child, so it is
            // declared before both and outlives them.
            juce::Component mScene;
            std::unique_ptr<QRVTiravoComponent> mGraph;
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        //==============================================================================
        TEST_F (TiravoGraph, OpensOnTheNodesPathsWithTheFirstFilterSelected)
        {
            // The first record leaves type and Q to the defaults of recordAt(), while the second
            // sets type 5 and Q 1.0. The two Q checks below follow from that: 20 log10 (1.0) is 0
            // dB, and the default of about 0.7071 is -3.0103 dB.
            open ({ recordAt ({ { 362, 119 } }), recordAt ({ { 100, 60 }, { 300, 60 } }, 5, 1.0f) });

            ASSERT_EQ (mGraph->getNumPaths(), 2);
            // Compares addresses, so the selection has to be the very path object at index 0 and
            // not one with equal contents.
            EXPECT_EQ (mGraph->getSelectedPath(), &path (0));
            EXPECT_EQ (mGraph->getSelectedPoint(), path (0).getFilterPoint());
            EXPECT_EQ (pointOf (1, 1), juce::Point<int> (300, 60));
            EXPECT_EQ (path (1).mFilterType, 5);
            EXPECT_NEAR (path (1).mQdB, 0.0f, 1.0e-5f);
            EXPECT_NEAR (path (0).mQdB, -3.0103f, 1.0e-4f);
            EXPECT_TRUE (path (0).getPoint (0)->isVisible()) << "the selected filter shows its morph points";
            EXPECT_FALSE (path (1).getPoint (0)->isVisible());
            EXPECT_TRUE (path (1).getFilterPoint()->isVisible()) << "filter points always show";
            // Reading the node's paths on opening must not count as an edit, or the first Ctrl+Z
            // would take away the filters the user started with.
            EXPECT_FALSE (mGraph->getUndoManager().canUndo());
        }

        TEST_F (TiravoGraph, PressDragReleaseIsOneUndoStepThatRestoresTheOpeningState)
        {
            const auto opening = recordAt ({ { 362, 119 } });
            open ({ opening });

            // Height 119 is the middle of 238 pixels and so 0 dB. Moving up to 69 gives 18 x (1 -
            // 2 x 69 / 238), about +7.6 dB, and 100 columns to the right raise the frequency.
            drag ({ 362, 119 }, { 462, 69 });

            auto paths = nodePaths();
            ASSERT_EQ (paths.size(), 1u);
            expectPoint (paths[0].points[0], { 462, 69 }, "the dragged point");

            auto& undo = mGraph->getUndoManager();
            ASSERT_TRUE (undo.canUndo());
            undo.undo();
            EXPECT_FALSE (undo.canUndo()) << "press, drags and release form one step";
            // The records are compared whole and exactly, so undo has to put back the stored
            // floats. Values converted to pixels and back again could differ in their last bits.
            EXPECT_EQ (nodePaths(), std::vector<QRVTiravo_DSPPath> { opening }) << "exactly the filters the editor opened with";
            EXPECT_EQ (filterPointOf (0), juce::Point<int> (362, 119));

            undo.redo();
            expectPoint (nodePaths()[0].points[0], { 462, 69 }, "redone");
        }

        TEST_F (TiravoGraph, CtrlZUndoesAndCtrlShiftZOrCtrlYRedoesThroughTheWindow)
        {
            const auto opening = recordAt ({ { 362, 119 } });
            open ({ opening });
            drag ({ 362, 119 }, { 462, 69 });

            // Keys go to the window's peer, as the system delivers them, with the focus elsewhere.
            auto* peer = mScene.getPeer();
            ASSERT_NE (peer, nullptr);
            const auto ctrl = juce::ModifierKeys::ctrlModifier;
            // handleKeyPress() returns whether something in the window consumed the key. The
            // checks below use that answer to tell keys the graph claims from keys it leaves to
            // others.
            const auto key = [peer] (int key, juce::ModifierKeys modifiers) { return peer->handleKeyPress (juce::KeyPress (key, modifiers, 0)); };

            EXPECT_TRUE (key ('z', ctrl));
            EXPECT_EQ (nodePaths(), std::vector<QRVTiravo_DSPPath> { opening }) << "Ctrl+Z";
            EXPECT_TRUE (key ('Z', juce::ModifierKeys (ctrl | juce::ModifierKeys::shiftModifier)));
            expectPoint (nodePaths()[0].points[0], { 462, 69 }, "Ctrl+Shift+Z");
            // Undoes by a direct call to leave a step that Ctrl+Y can redo, because Ctrl+Shift+Z
            // has just used up the earlier one.
            mGraph->undo();
            EXPECT_TRUE (key ('y', ctrl));
            expectPoint (nodePaths()[0].points[0], { 462, 69 }, "Ctrl+Y");

            EXPECT_TRUE (key ('z', ctrl));
            // The second Ctrl+Z finds an empty history and must still be consumed. If it were
            // passed on, something outside the graph could act on it.
            EXPECT_TRUE (key ('z', ctrl)) << "the key stays the graph's with nothing left to undo";
            EXPECT_EQ (nodePaths(), std::vector<QRVTiravo_DSPPath> { opening });
            EXPECT_FALSE (key ('z', juce::ModifierKeys())) << "a plain z is not the graph's";

            // While a point is held the history stays as it is.
            key ('Z', juce::ModifierKeys (ctrl | juce::ModifierKeys::shiftModifier));
            // The redo just before put the point back at (462, 69) and left one step to undo.
            // Ctrl+Z therefore has something to take back here, and only the held point stops it.
            press (*mGraph, { 462, 69 }, leftButton);
            key ('z', ctrl);
            release (*mGraph, { 462, 69 });
            expectPoint (nodePaths()[0].points[0], { 462, 69 }, "held");
        }

        TEST_F (TiravoGraph, AClickOnAPointRecordsNothingAndCtrlZUndoesTheEditBeforeIt)
        {
            const auto opening = recordAt ({ { 362, 119 } });
            // The second filter gives the first click a point that changes the selection without
            // moving anything. That shows a change of selection alone is not a step in the
            // history.
            open ({ opening, recordAt ({ { 600, 60 } }) });
            drag ({ 362, 119 }, { 462, 69 });
            const auto dragged = nodePaths();

            // A click on the other filter's point, then one on the dragged one: selections only.
            click (*mGraph, { 600, 60 }, leftButton);
            EXPECT_EQ (mGraph->getSelectedPath(), &path (1));
            click (*mGraph, { 462, 69 }, leftButton);
            EXPECT_EQ (mGraph->getSelectedPath(), &path (0));
            // The whole lists are compared, so a click that shifted a point by rounding it to a
            // pixel again would also fail.
            EXPECT_EQ (nodePaths(), dragged);

            auto* peer = mScene.getPeer();
            ASSERT_NE (peer, nullptr);
            EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
            const auto undone = nodePaths();
            // Asserted before undone[0] is read, since indexing an empty list would crash the run
            // instead of failing the test.
            ASSERT_EQ (undone.size(), 2u);
            EXPECT_EQ (undone[0], opening) << "one Ctrl+Z takes back the drag, not a click";
            EXPECT_EQ (filterPointOf (0), juce::Point<int> (362, 119));
            EXPECT_FALSE (mGraph->getUndoManager().canUndo()) << "the clicks left no step behind";
        }

        TEST_F (TiravoGraph, TheNodeSolosTheHeldFilterOnlyWhileItIsHeld)
        {
            open ({ recordAt ({ { 100, 119 } }), recordAt ({ { 500, 119 } }) });
            // The property goes straight into the node's state tree, with no undo manager, so
            // switching solo on adds no step to a history.
            node().getStateTree().setProperty (QRVTiravoNodeInfo::SoloFilterDifferencePropertyIdentifier, true, nullptr);

            press (*mGraph, { 500, 119 }, leftButton);
            // Index 1 is the second filter and -1 stands for none. Node and graph are asked
            // separately, because the node needs the index to solo while the graph keeps its own.
            EXPECT_EQ (node().getSelectedPathIndex(), 1);
            EXPECT_EQ (mGraph->getSoloIndex(), 1);
            // A drag in the middle of the gesture must leave the solo in place. The mouse is still
            // down, so the node has to go on reporting index 1.
            dragTo (*mGraph, { 520, 100 }, leftButton);
            EXPECT_EQ (node().getSelectedPathIndex(), 1);

            release (*mGraph, { 520, 100 });
            EXPECT_EQ (node().getSelectedPathIndex(), -1);
            EXPECT_EQ (mGraph->getSelectedPath(), &path (1)) << "the filter stays selected";
        }

        TEST_F (TiravoGraph, AGraphClosedWhileAFilterIsHeldLetsGoOfItAsAReleaseWould)
        {
            // A host may close the editor while the mouse holds a filter: the node must not keep
            // soloing it, nor keep a chain that the drag took beyond the frame, once no graph is
            // left to release it. The second filter's chain runs from 500 to 650 at Morph 0; its
            // filter point is dragged within the frame, then to the edge with the chain beyond.
            struct Case { juce::Point<int> dragTo; float firstX, lastX; };
            // The first case moves the filter point by 20 pixels, so the chain ends at 520 and
            // 670, still inside the frame. In the second the filter point stops at 724, which
            // carries the far end to 650 + 224 = 874. Closing has to bring both ends to the right
            // edge, the fraction 1.0.
            const Case cases[] { { { 520, 100 }, 520.0f / graphWidth, 670.0f / graphWidth },
                                 { { 900, 119 }, 1.0f, 1.0f } };
            for (const auto& c : cases)
            {
                open ({ recordAt ({ { 100, 119 } }), recordAt ({ { 500, 119 }, { 650, 119 } }) });
                // At morph 0 the filter point stands on the chain's first point, at x = 500. The
                // morph has to be set before the press, which would otherwise not be sure to take
                // hold of the filter point there.
                node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);
                node().getStateTree().setProperty (QRVTiravoNodeInfo::SoloFilterDifferencePropertyIdentifier, true, nullptr);
                mGraph->onVBlankCallback();

                press (*mGraph, { 500, 119 }, leftButton);
                dragTo (*mGraph, { (500 + c.dragTo.x) / 2, (119 + c.dragTo.y) / 2 }, leftButton);
                dragTo (*mGraph, c.dragTo, leftButton);
                // Confirms that the filter is held before the graph is destroyed. Without this,
                // the -1 expected afterwards could also come from a press that had missed.
                ASSERT_EQ (node().getSelectedPathIndex(), 1);

                // Destroys the graph with no release event before it, so its destruction alone has
                // to end the solo and tidy the chain. The next round's open() then starts from a
                // node that nothing holds.
                mGraph.reset();
                EXPECT_EQ (node().getSelectedPathIndex(), -1) << c.dragTo.toString();
                const auto paths = nodePaths();
                ASSERT_EQ (paths.size(), 2u);
                ASSERT_EQ (paths[1].points.size(), 2);
                EXPECT_FLOAT_EQ (paths[1].points[0].x, c.firstX) << c.dragTo.toString();
                EXPECT_FLOAT_EQ (paths[1].points[1].x, c.lastX) << c.dragTo.toString();
            }
        }

        TEST_F (TiravoGraph, UndoAndRedoRestorePathsSelectionAndYScale)
        {
            open ({ recordAt ({ { 100, 119 } }), recordAt ({ { 500, 119 } }) });
            const auto opening = nodePaths();

            drag ({ 500, 119 }, { 550, 60 });
            // Saved between the two edits, because the first undo must land exactly here: the drag
            // kept, the scale change gone.
            const auto moved = nodePaths();
            mGraph->setCurrentYScale (QRVTiravo::Scale6dB, true);
            ASSERT_EQ (node().getYScale(), QRVTiravo::Scale6dB);

            auto& undo = mGraph->getUndoManager();
            // Cleared just before the undo, so that the request found afterwards can only come
            // from the undo and not from the drag or the scale change.
            node().getFilterBank().clearDisplayRefreshRequest();
            undo.undo();
            EXPECT_TRUE (node().getFilterBank().isDisplayRefreshRequested()) << "every curve is drawn anew after an undo";
            EXPECT_EQ (mGraph->getYScale(), QRVTiravo::Scale18dB);
            EXPECT_EQ (node().getYScale(), QRVTiravo::Scale18dB);
            EXPECT_EQ (nodePaths(), moved);
            // A scale change does not touch the selection, so undoing it leaves the dragged filter
            // selected. The next undo goes back to the state before the drag, when the first
            // filter was selected.
            EXPECT_EQ (mGraph->getSelectedPath(), &path (1));
            EXPECT_EQ (mGraph->getSelectedPoint(), path (1).getFilterPoint());

            undo.undo();
            EXPECT_EQ (nodePaths(), opening);
            EXPECT_EQ (mGraph->getSelectedPath(), &path (0)) << "the selection of the state before the drag";
            EXPECT_FALSE (undo.canUndo());

            undo.redo();
            EXPECT_EQ (nodePaths(), moved);
            EXPECT_EQ (mGraph->getSelectedPath(), &path (1));
            undo.redo();
            EXPECT_EQ (mGraph->getYScale(), QRVTiravo::Scale6dB);
            EXPECT_EQ (node().getYScale(), QRVTiravo::Scale6dB);
            // Height 60 lies 59 pixels above the 0 dB line, about +8.9 dB at 18 dB. The 6 dB scale
            // stretches that threefold to 177 pixels, so the point ends at 119 - 177 = -58. It
            // lies above the frame, and its gain is not cut to 6 dB.
            EXPECT_EQ (filterPointOf (1).y, juce::roundToInt (graphHeight * (6.0 - gainOf (60.0 / graphHeight, 18.0)) / 12.0));
        }

        TEST_F (TiravoGraph, YScaleChangesKeepEveryPointsGainAndChoosingTheSameScaleRecordsNothing)
        {
            // Gains +12, -6 and +30 dB under the 18 dB scale, with a bent segment.
            auto record = recordAt ({ { 100, 40 }, { 300, 159 }, { 600, 99 } });
            record.points.getReference (2).controlY = 20.0f / graphHeight;
            open ({ record });
            // Heights 40, 159 and 99 give about +12, -6 and +3 dB at 18 dB, and the control height
            // 20 about +15 dB. Each later scale is compared with this first list and not with the
            // one before it, so errors that add up are caught.
            const auto before = nodePaths()[0];

            mGraph->setCurrentYScale (QRVTiravo::Scale18dB, true);
            EXPECT_FALSE (mGraph->getUndoManager().canUndo()) << "the scale in force again records nothing";

            for (auto [scale, maxGain] : { std::pair { QRVTiravo::Scale6dB, 6.0 }, std::pair { QRVTiravo::Scale36dB, 36.0 },
                                           std::pair { QRVTiravo::Scale6dB, 6.0 }, std::pair { QRVTiravo::Scale18dB, 18.0 } })
            {
                mGraph->setCurrentYScale (scale, true);
                const auto after = nodePaths()[0];
                ASSERT_EQ (after.points.size(), before.points.size());
                for (int i = 0; i < before.points.size(); ++i)
                {
                    // A whole pixel is the record's resolution.
                    const auto tolerance = maxGain / graphHeight + 1.0e-4;
                    // The tolerance is half a pixel in dB: 36 / 238 is 0.15 dB at the 36 dB scale
                    // and 6 / 238 is 0.025 dB at the 6 dB scale. Height 40 becomes 79.5 at 36 dB
                    // and loses about 0.15 dB when it is rounded. Carried on to the next 6 dB
                    // step, that loss would fail, so the gain must not be taken from the rounded
                    // pixel.
                    EXPECT_NEAR (gainOf (after.points[i].y, maxGain), gainOf (before.points[i].y, 18.0), tolerance) << "point " << i << " at " << maxGain;
                    EXPECT_NEAR (gainOf (after.points[i].controlY, maxGain), gainOf (before.points[i].controlY, 18.0), tolerance) << "control " << i;
                    // Frequency has nothing to do with the gain scale, so the horizontal fractions
                    // must come through unchanged.
                    EXPECT_FLOAT_EQ (after.points[i].x, before.points[i].x);
                }
            }

            EXPECT_EQ (node().getYScale(), QRVTiravo::Scale18dB);
            // The last change went from 6 dB to 18 dB, so a single undo has to stop at 6 dB. Had
            // the changes been merged, it would go back further.
            mGraph->getUndoManager().undo();
            EXPECT_EQ (mGraph->getYScale(), QRVTiravo::Scale6dB) << "each change is one step";
        }

        TEST_F (TiravoGraph, AGainOutsideTheSmallerFrameStaysWhenAnotherPointOfItsPathIsReleased)
        {
            open ({ recordAt ({ { 100, 40 }, { 400, 119 } }) });   // +12 dB and 0 dB under 18 dB
            mGraph->setCurrentYScale (QRVTiravo::Scale6dB, true);
            // Height 40 lies 79 pixels above the middle, and three times that is 237, so the point
            // now stands at 119 - 237 = -118.
            ASSERT_LT (pointOf (0, 0).y, 0) << "+12 dB lies above the 6 dB frame";

            path (0).getPoint (0)->setVisible (true);
            // Moves only the second point, sideways. The first point is the one under test: the
            // release writes the whole path to the node and must not pull that point down to the
            // frame on the way.
            drag (pointOf (0, 1), pointOf (0, 1) + juce::Point<int> (10, 0));

            const auto record = nodePaths()[0];
            EXPECT_NEAR (gainOf (record.points[0].y, 6.0), gainOf (40.0 / graphHeight, 18.0), 6.0 / graphHeight + 1.0e-4);
        }

        TEST_F (TiravoGraph, OpeningKeepsPointsWithinThe36DecibelRowsNotTheFrame)
        {
            // Under the 6 dB scale: +20 dB lies above the frame and is kept; +50 dB is not a gain
            // the editor keeps and comes back at +36 dB.
            QRVTiravo_DSPPath record;
            // This is gainOf() solved for the height: y = (1 - gain / maxGain) / 2. For +20 dB at
            // 6 dB that is about -1.17 and for +50 dB about -3.67, while the limit of +36 dB lies
            // at -2.5.
            record.points.add ({ 0.2f, (float) ((1.0 - 20.0 / 6.0) / 2.0), 0.0f, 0.0f });
            record.points.add ({ 0.6f, (float) ((1.0 - 50.0 / 6.0) / 2.0), 0.4f, 0.0f });
            open ({ record }, QRVTiravo::Scale6dB);

            // Writes the graph's points to the node, so that the list read next shows what the
            // graph has kept and not merely what open() stored.
            mGraph->updateToModel();
            const auto shown = nodePaths()[0];
            EXPECT_NEAR (gainOf (shown.points[0].y, 6.0), 20.0, 6.0 / graphHeight + 1.0e-4);
            EXPECT_NEAR (gainOf (shown.points[1].y, 6.0), 36.0, 6.0 / graphHeight + 1.0e-4);
        }

        TEST_F (TiravoGraph, RecordsThatTheEditorCannotUseAreCleanedWhenItOpens)
        {
            const auto nan = std::numeric_limits<float>::quiet_NaN();
            const auto inf = std::numeric_limits<float>::infinity();

            QRVTiravo_DSPPath empty;
            // One record combines several kinds of damage: type 99, a negative Q, routing 0, a
            // point whose x is not a number and a point whose control height is infinite. The
            // cleaning has to treat each of them separately and keep the rest of the filter.
            auto wild = recordAt ({ { 100, 100 }, { 200, 100 }, { 300, 100 } }, 99, -1.0f);
            wild.routing = 0;
            wild.points.getReference (1).x = nan;
            wild.points.getReference (2).controlY = inf;
            auto silentQ = recordAt ({ { 500, 50 } });
            silentQ.q = nan;
            open ({ empty, wild, silentQ });

            ASSERT_EQ (mGraph->getNumPaths(), 2) << "the path without points is dropped";
            // Of the three points only the middle one goes. The third has an infinite control
            // height but a usable position, so it stays and gets a finite control point.
            EXPECT_EQ (path (0).getNumPoints(), 2) << "the point without a finite x is dropped";
            // A type beyond the range is brought to 11 and routing 0 becomes 1. A Q that is
            // negative or not a number falls back to -3.0103 dB, a factor of about 0.7071.
            EXPECT_EQ (path (0).mFilterType, 11);
            EXPECT_EQ (path (0).mRouting, 1);
            EXPECT_NEAR (path (0).mQdB, -3.0103f, 1.0e-3f);
            EXPECT_NEAR (path (1).mQdB, -3.0103f, 1.0e-3f);

            // The node has the cleaned list at once: nothing it holds is not finite.
            for (const auto& p : nodePaths())
            {
                // The finite test alone would let zero or a negative Q through, and neither has a
                // value in dB, so the sign is checked as well.
                EXPECT_TRUE (std::isfinite (p.q) && p.q > 0.0f);
                for (const auto& point : p.points)
                    EXPECT_TRUE (std::isfinite (point.x) && std::isfinite (point.y) && std::isfinite (point.controlX) && std::isfinite (point.controlY));
            }
            EXPECT_EQ (nodePaths().size(), 2u);
        }

        //==============================================================================
        struct DoubleClickCase
        {
            // A column on the 724-pixel axis. The value 724 is one past the last column and is
            // brought to 723 before the click.
            int x;
            // Whether the node's parallel property is set for the case. In the table it changes
            // the type only between 100 and 5000 Hz.
            bool parallel;
            int type;
            // The expected Q in dB, compared after conversion by 10^(dB / 20): 0 dB is the factor
            // 1 and -3.0103 dB about 0.7071.
            float qdB;
        };

        /** The frequency of a pixel of the 724-pixel axis, computed here on its own. */
        double frequencyAt (int x) { return (std::pow (1000.0, x / 724.0) - 1.0) / 999.0 * 21990.0 + 10.0; }

        TEST_F (TiravoGraph, ADoubleClickCreatesTheFilterTypeOfItsFrequency)
        {
            // The boundaries 40, 100, 5000 and 10000 Hz lie at x = 90.1, 170.5, 568.9 and 641.4.
            ASSERT_LT (frequencyAt (90), 40.0);
            // Each boundary is checked from both sides, so the table can use the last column below
            // it and the first column at or above it. For orientation, column 0 is 10 Hz, column
            // 362 about 684 Hz and column 724 is 22000 Hz.
            ASSERT_GE (frequencyAt (91), 40.0);
            ASSERT_LT (frequencyAt (170), 100.0);
            ASSERT_GE (frequencyAt (171), 100.0);
            ASSERT_LT (frequencyAt (568), 5000.0);
            ASSERT_GE (frequencyAt (569), 5000.0);
            ASSERT_LT (frequencyAt (641), 10000.0);
            ASSERT_GE (frequencyAt (642), 10000.0);

            // Reading upwards, the types are 2 below 40 Hz, 5 up to 100 Hz, 6 from 5000 Hz and 0
            // from 10000 Hz. From 100 to 5000 Hz the mode decides: 4 in series and 1 in parallel,
            // and there the expected Q differs too.
            const DoubleClickCase cases[] {
                { 0, false, 2, -3.0103f }, { 90, false, 2, -3.0103f }, { 91, false, 5, 0.0f }, { 170, true, 5, 0.0f },
                { 171, false, 4, 0.0f }, { 362, false, 4, 0.0f }, { 362, true, 1, -3.0103f }, { 568, true, 1, -3.0103f },
                { 569, false, 6, 0.0f }, { 641, true, 6, 0.0f }, { 642, false, 0, -3.0103f }, { 724, false, 0, -3.0103f },
            };

            open ({});
            for (const auto& c : cases)
            {
                // Empties the node behind the graph's back, so updateFromModel() has to follow.
                // Without it the graph would still show its old list, and the next click would be
                // judged against that.
                node().setDSPPaths ({}, QRVTiravo::Scale18dB, -1);
                mGraph->updateFromModel();
                node().getStateTree().setProperty (QRVTiravoNodeInfo::ParallelModePropertyIdentifier, c.parallel, nullptr);

                // The height 150 is arbitrary as far as the type goes, since only the column
                // decides it. The new point must still take this height, which the check on the
                // point confirms.
                const juce::Point<int> at (juce::jmin (c.x, graphWidth - 1), 150);
                doubleClick (at);

                const auto paths = nodePaths();
                ASSERT_EQ (paths.size(), 1u) << "x " << c.x;
                EXPECT_EQ (paths[0].filterType, c.type) << "x " << c.x << (c.parallel ? " parallel" : " series");
                EXPECT_NEAR (paths[0].q, std::pow (10.0f, c.qdB / 20.0f), 1.0e-4f) << "x " << c.x;
                ASSERT_EQ (paths[0].points.size(), 1);
                expectPoint (paths[0].points[0], at, "the new filter's point");
                EXPECT_EQ (mGraph->getSelectedPoint(), path (0).getFilterPoint());

                // The creation and its first point are one step.
                mGraph->getUndoManager().undo();
                EXPECT_TRUE (nodePaths().empty()) << "x " << c.x;
            }
        }

        TEST_F (TiravoGraph, ADoubleClickOnASegmentOfTheSelectedFilterInsertsAPointThere)
        {
            // The first filter is selected on opening. Both filters have a segment across the same
            // columns, so the two double-clicks differ only in whose segment they hit.
            open ({ recordAt ({ { 100, 119 }, { 500, 119 } }), recordAt ({ { 100, 200 }, { 500, 200 } }) });

            // Two pixels below the straight segment still counts as a hit. The new point goes
            // where the mouse is, at height 121, and not to the nearest place on the line at 119.
            doubleClick ({ 300, 121 });
            auto paths = nodePaths();
            ASSERT_EQ (paths.size(), 2u);
            ASSERT_EQ (paths[0].points.size(), 3);
            expectPoint (paths[0].points[1], { 300, 121 }, "inserted between the two");
            // A straight segment keeps its control point halfway between its ends: (100 + 300) / 2
            // = 200 for the first half and (300 + 500) / 2 = 400 for the second.
            EXPECT_FLOAT_EQ (paths[0].points[1].controlX, 200.0f / graphWidth) << "both halves straight";
            EXPECT_FLOAT_EQ (paths[0].points[2].controlX, 400.0f / graphWidth);

            // The second filter's segment is not the selected filter's: a new filter.
            doubleClick ({ 300, 200 });
            EXPECT_EQ (nodePaths().size(), 3u);
        }

        TEST_F (TiravoGraph, CtrlClicksAppendPointsAndPlainClicksClearTheSelection)
        {
            open ({ recordAt ({ { 100, 119 }, { 300, 119 } }) });

            click (*mGraph, { 600, 30 }, ctrlLeft);
            auto paths = nodePaths();
            ASSERT_EQ (paths[0].points.size(), 3);
            expectPoint (paths[0].points[2], { 600, 30 }, "appended far from the last point");

            // One pixel off the segment between 100 and 300, so it counts as being on it. The
            // whole list is compared afterwards to show that no point was added and no control
            // point moved.
            click (*mGraph, { 200, 120 }, ctrlLeft);
            EXPECT_EQ (nodePaths()[0].points.size(), 3) << "a Ctrl-click on a segment does nothing at all";
            EXPECT_EQ (nodePaths(), paths);

            // A click on empty graph clears the selection, which sets up the last step: the same
            // place, clicked with Ctrl, would have added a point while a filter was selected.
            click (*mGraph, { 650, 200 }, leftButton);
            EXPECT_EQ (mGraph->getSelectedPath(), nullptr);
            click (*mGraph, { 650, 200 }, ctrlLeft);
            EXPECT_EQ (nodePaths(), paths) << "with nothing selected a Ctrl-click adds nothing";
        }

        TEST_F (TiravoGraph, SegmentsBendStraightenAndStayInsideTheFrame)
        {
            open ({ recordAt ({ { 100, 119 }, { 400, 119 } }) });

            // Pressing a segment away from its points takes hold of its control point, which then
            // follows the mouse exactly, here to (250, 60).
            drag ({ 250, 119 }, { 250, 60 });
            auto paths = nodePaths();
            EXPECT_FLOAT_EQ (paths[0].points[1].controlX, 250.0f / graphWidth);
            EXPECT_FLOAT_EQ (paths[0].points[1].controlY, 60.0f / graphHeight);

            // Far above the graph: the control point comes back until the curve stays within a pixel.
            press (*mGraph, { 250, 90 }, leftButton);
            // The press at (250, 90) lies on the curve itself. With ends at 119 and the control
            // point at 60, the middle of the curve is at (119 + 2 x 60 + 119) / 4 = 89.5, not at
            // the control point.
            dragTo (*mGraph, { 250, -5000 }, leftButton);
            release (*mGraph, { 250, -5000 });
            paths = nodePaths();
            const auto controlY = paths[0].points[1].controlY * graphHeight;
            // The height of a quadratic curve at its middle, where the ends count a quarter each
            // and the control point a half. The limits of -2 and 1 below therefore place the
            // control point between about -123 and -117, far from the -5000 that was asked for.
            const auto apex = (119.0f + 2.0f * controlY + 119.0f) / 4.0f;
            EXPECT_GE (apex, -2.0f) << "the curve as flattened stays below the line a pixel above the frame";
            EXPECT_LT (apex, 1.0f) << "moved only as far as needed";

            auto& undo = mGraph->getUndoManager();
            undo.undo();
            EXPECT_FLOAT_EQ (nodePaths()[0].points[1].controlY, 119.0f / graphHeight) << "both drags of the segment are one step";

            // Shift-click straightens a bent segment.
            undo.redo();
            // Height 2 is close enough to hit, because the bent curve now has its top at about the
            // frame's edge. Straightening puts the control point back to the middle of the two
            // ends, (250, 119).
            click (*mGraph, { 250, 2 }, shiftLeft);
            EXPECT_FLOAT_EQ (nodePaths()[0].points[1].controlY, 119.0f / graphHeight);
            EXPECT_FLOAT_EQ (nodePaths()[0].points[1].controlX, 250.0f / graphWidth);
        }

        TEST_F (TiravoGraph, AControlPointDraggedFarPastACornerBendsTheCurveOnlyUpToTheFrame)
        {
            open ({ recordAt ({ { 100, 119 }, { 400, 119 } }) });

            // The target lies far to the left as well as above, so two edges of the frame limit
            // the curve at once, and the control point has to give way in both directions.
            drag ({ 250, 119 }, { -20000, -30000 });
            const auto record = nodePaths()[0];
            const juce::Point<double> p0 (100.0, 119.0), p1 (400.0, 119.0);
            // The record holds fractions, so they are scaled back to pixels in order to compare
            // the curve with the frame.
            const juce::Point<double> c (record.points[1].controlX * graphWidth, record.points[1].controlY * graphHeight);

            // The curve itself, sampled finely: within about a pixel of the frame, and still bent
            // towards the corner.
            double lowestX = 1.0e9, lowestY = 1.0e9;
            for (int i = 0; i <= 1000; ++i)
            {
                const auto t = i / 1000.0;
                // The usual weights of a quadratic curve, (1 - t)^2, 2t(1 - t) and t^2. At t = 0
                // and t = 1 only an end point counts, so the sampled curve starts at 100 and ends
                // at 400.
                const auto point = p0 * ((1 - t) * (1 - t)) + c * (2 * t * (1 - t)) + p1 * (t * t);
                lowestX = std::min (lowestX, point.x);
                lowestY = std::min (lowestY, point.y);
            }
            EXPECT_GE (lowestX, -2.0);
            EXPECT_GE (lowestY, -2.0);
            EXPECT_LT (lowestY, 5.0) << "bent up to the top";
            // A control point left of the first end shows that the limit kept the direction of the
            // drag. Pulling it straight up from the middle would also have met the height checks.
            EXPECT_LT (c.x, 100.0) << "and towards the left";
        }

        TEST_F (TiravoGraph, APressOnTheLastPointsRingAddsAPointWhereTheMouseIsReleased)
        {
            open ({ recordAt ({ { 200, 119 } }) });
            EXPECT_EQ (nodePaths()[0].points.size(), 1);

            // The filter point covers the point's centre; its ring lies beyond the filter point's reach.
            drag ({ 200 + 16, 119 }, { 400, 80 });
            const auto paths = nodePaths();
            ASSERT_EQ (paths[0].points.size(), 2);
            expectPoint (paths[0].points[1], { 400, 80 }, "the new last point");
            // The added segment starts out straight, with its control point halfway: (200 + 400) /
            // 2 = 300.
            EXPECT_FLOAT_EQ (paths[0].points[1].controlX, 300.0f / graphWidth);
        }

        TEST_F (TiravoGraph, DraggingMorphPointsKeepsStraightSegmentsStraightAndBentOnesBent)
        {
            auto record = recordAt ({ { 100, 119 }, { 300, 119 }, { 500, 119 } });
            record.points.getReference (2).controlY = 30.0f / graphHeight;   // the second segment bent
            open ({ record });
            // At morph 1 the filter point stands on the last chain point at 500. That keeps it
            // clear of the middle point, which the drag has to grab.
            node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 1.0f);
            mGraph->onVBlankCallback();

            drag (pointOf (0, 1), { 320, 150 });
            const auto paths = nodePaths();
            expectPoint (paths[0].points[1], { 320, 150 }, "the dragged point");
            // The first segment was straight, so its control point moves to the new middle: (100 +
            // 320) / 2 = 210 and (119 + 150) / 2 = 134.5. The half pixel survives because control
            // points are not rounded here.
            EXPECT_FLOAT_EQ (paths[0].points[1].controlX, 210.0f / graphWidth);
            EXPECT_FLOAT_EQ (paths[0].points[1].controlY, 134.5f / graphHeight);
            EXPECT_FLOAT_EQ (paths[0].points[2].controlY, 30.0f / graphHeight) << "the bent segment keeps its control point";
        }

        TEST_F (TiravoGraph, TheFilterPointSitsAtTheMorphFractionOfItsChain)
        {
            mProcessor.prepareToPlay (48000.0, 64);   // the per-frame refresh waits for a prepared node
            open ({ recordAt ({ { 100, 119 }, { 200, 119 }, { 400, 119 } }), recordAt ({ { 600, 50 } }) });
            auto& handler = node().getParameterHandler();

            // The morph measures distance along the chain and does not count points. The chain is
            // 100 + 200 = 300 pixels long, so 0.5 is 150 pixels in, at x = 250. Halfway by number
            // of points would be the second point, at 200.
            for (auto [morph, x] : { std::pair { 0.0f, 100 }, std::pair { 0.5f, 250 }, std::pair { 1.0f, 400 } })
            {
                handler.setNormalisedValue (QRVParameters::MORPH_INDEX, morph);
                mGraph->onVBlankCallback();
                EXPECT_EQ (filterPointOf (0), juce::Point<int> (x, 119)) << "morph " << morph;
                EXPECT_EQ (filterPointOf (1), juce::Point<int> (600, 50)) << "a single point whatever the morph";
            }
        }

        TEST_F (TiravoGraph, AFilterPointOnTheTopLeftCornerSitsThere)
        {
            // 10 Hz at the top of the range: the filter point's first place is (0, 0), where a new
            // point stands before it is placed at all.
            node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);
            // Covers a chain of one point and a chain of two, since both place their filter point
            // at the corner at morph 0.
            open ({ recordAt ({ { 0, 0 } }), recordAt ({ { 0, 0 }, { 200, 100 } }) });

            EXPECT_EQ (filterPointOf (0), juce::Point<int> (0, 0));
            EXPECT_EQ (filterPointOf (1), juce::Point<int> (0, 0));
            // The bounds prove that the point really was placed: its 40-pixel square is centred on
            // the corner and hangs 20 pixels over each edge. A position of (0, 0) alone would look
            // the same for a point that had not been placed.
            EXPECT_EQ (path (1).getFilterPoint()->getBounds(), juce::Rectangle<int> (-20, -20, 40, 40));
        }

        TEST_F (TiravoGraph, AFilterPointDraggedToTheEdgeTakesItsChainAlongAndTheReleaseBringsItBack)
        {
            open ({ recordAt ({ { 300, 119 }, { 600, 119 } }) });
            node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);
            mGraph->onVBlankCallback();

            press (*mGraph, { 300, 119 }, leftButton);
            // Stops first at 600, where the filter point is still within the frame and the chain's
            // end is already at 900. The next move then starts with part of the chain outside.
            dragTo (*mGraph, { 600, 119 }, leftButton);
            dragTo (*mGraph, { 900, 119 }, leftButton);
            EXPECT_EQ (filterPointOf (0).x, graphWidth) << "the filter point stops at the edge";
            // The chain follows the filter point and not the mouse. The filter point moves by 724
            // - 300 = 424, so the far end reaches 600 + 424 = 1024, and the distance of 300 is
            // kept as long as the mouse is down.
            EXPECT_EQ (pointOf (0, 1).x, graphWidth + 300) << "its chain follows beyond it";
            release (*mGraph, { 900, 119 });

            const auto paths = nodePaths();
            EXPECT_FLOAT_EQ (paths[0].points[0].x, 1.0f);
            // Both points end on the edge, so the release gives up the distance between them. The
            // node is left with points inside the frame.
            EXPECT_FLOAT_EQ (paths[0].points[1].x, 1.0f) << "the release brings the chain within the frame";
        }

        TEST_F (TiravoGraph, WheelStepsWithoutMovingAreOneStepAndQStaysWithin36Decibels)
        {
            open ({ recordAt ({ { 362, 119 } }) });
            auto& undo = mGraph->getUndoManager();

            wheel (*mGraph, { 362, 119 }, 1.0f);      // -36 dB a step: limited at -36
            EXPECT_FLOAT_EQ (path (0).mQdB, -36.0f);
            // Half a step the other way adds 18 dB, counted from the limited value: -36 + 18 =
            // -18. The part cut off by the limit is not remembered.
            wheel (*mGraph, { 362, 119 }, -0.5f);
            EXPECT_FLOAT_EQ (path (0).mQdB, -18.0f);
            // Asks for +72 dB, which would be 54, and stops at 36. As a factor that is 10^1.8,
            // about 63.1.
            wheel (*mGraph, { 362, 119 }, -2.0f);
            EXPECT_FLOAT_EQ (path (0).mQdB, 36.0f);
            EXPECT_NEAR (nodePaths()[0].q, std::pow (10.0f, 36.0f / 20.0f), 1.0e-3f);

            wheel (*mGraph, { 363, 119 }, 0.25f);     // a pixel further: a new step
            EXPECT_FLOAT_EQ (path (0).mQdB, 27.0f);

            // The first undo takes back only the step made one pixel further on. The second takes
            // back the three steps at (362, 119) together and returns to the opening Q.
            undo.undo();
            EXPECT_FLOAT_EQ (path (0).mQdB, 36.0f);
            undo.undo();
            EXPECT_NEAR (path (0).mQdB, -3.0103f, 1.0e-4f);
            EXPECT_FALSE (undo.canUndo());
        }

        TEST_F (TiravoGraph, SidewaysWheelStepsOnAPointChangeNothing)
        {
            // Some Qs of this walk do not come back bit for bit from their dB: only a step up or
            // down may touch the filter, and each row's step up is one step of the history.
            open ({ recordAt ({ { 362, 119 } }) });
            // Each row is one pixel lower than the last, so the upward steps do not merge. Eight
            // of them at 1.08 dB each lead from -3.01 to about 5.63 dB, well short of the limit,
            // where a step would change nothing.
            constexpr int rows = 8;
            for (int row = 1; row <= rows; ++row)
            {
                SCOPED_TRACE (row);
                wheel (*mGraph, { 362, 119 + row }, -0.03f);
                const auto q = nodePaths()[0].q;
                // No vertical movement here, only a sideways one. The second sideways step comes
                // at another column, where a step that counted would open an entry of its own in
                // the history.
                wheel (*mGraph, { 362, 119 + row }, 0.0f, 50.0f / 256.0f);
                wheel (*mGraph, { 363, 119 + row }, 0.0f, -50.0f / 256.0f);
                // Compares the floats exactly, because a Q converted to dB and back could change
                // in its last bit, and a tolerance would hide that.
                EXPECT_EQ (nodePaths()[0].q, q);
            }

            int steps = 0;
            // Counts by undoing until undo() reports that nothing is left. More than eight would
            // mean that sideways steps had been recorded, and fewer that rows had merged.
            while (mGraph->undo())
                ++steps;
            EXPECT_EQ (steps, rows);
            EXPECT_NEAR (path (0).mQdB, -3.0103f, 1.0e-4f);
        }

        TEST_F (TiravoGraph, WheelStepsOrSegmentBendsOnTwoFiltersAreTwoSteps)
        {
            // The mouse at the same place of each point: a step on the second filter is another
            // place on the graph, so Ctrl+Z takes back that one alone.
            open ({ recordAt ({ { 200, 119 } }), recordAt ({ { 500, 119 } }) });
            const auto opening = -3.0103f;

            // A quarter of a step is 9 dB, with the sign turned round, and it takes the Q from
            // -3.01 to about 5.99 dB.
            wheel (*mGraph, { 200, 119 }, -0.25f);
            wheel (*mGraph, { 500, 119 }, -0.25f);
            EXPECT_NEAR (path (0).mQdB, opening + 9.0f, 1.0e-4f);
            EXPECT_NEAR (path (1).mQdB, opening + 9.0f, 1.0e-4f);

            // If steps were merged by their place within the point alone, this undo would take
            // back both filters. The next check guards against that.
            ASSERT_TRUE (mGraph->undo());
            EXPECT_NEAR (path (0).mQdB, opening + 9.0f, 1.0e-4f) << "the first filter's step stays";
            EXPECT_NEAR (path (1).mQdB, opening, 1.0e-4f);
            ASSERT_TRUE (mGraph->undo());
            EXPECT_NEAR (path (0).mQdB, opening, 1.0e-4f);
            EXPECT_FALSE (mGraph->getUndoManager().canUndo());

            // The first segment of one filter bent, then, with the other filter selected as the
            // control bar's selector selects it (no press), its first segment bent too.
            open ({ recordAt ({ { 100, 60 }, { 300, 60 } }), recordAt ({ { 100, 180 }, { 300, 180 } }) });
            drag ({ 200, 60 }, { 200, 30 });
            // Selecting by call keeps a mouse press from coming between the two bends, since a
            // press might separate them by itself. What remains to tell them apart is the filter,
            // as both bend the first segment of their chain.
            mGraph->select ({ 1, QRVTiravoEditModel::filterPoint });
            drag ({ 200, 180 }, { 200, 210 });
            EXPECT_FLOAT_EQ (nodePaths()[0].points[1].controlY, 30.0f / graphHeight);
            EXPECT_FLOAT_EQ (nodePaths()[1].points[1].controlY, 210.0f / graphHeight);

            ASSERT_TRUE (mGraph->undo());
            EXPECT_FLOAT_EQ (nodePaths()[0].points[1].controlY, 30.0f / graphHeight) << "the first filter's bend stays";
            EXPECT_FLOAT_EQ (nodePaths()[1].points[1].controlY, 180.0f / graphHeight);
            ASSERT_TRUE (mGraph->undo());
            EXPECT_FLOAT_EQ (nodePaths()[0].points[1].controlY, 60.0f / graphHeight);
        }

        TEST_F (TiravoGraph, ACtrlDragChangesQAndIsLimitedTo36Decibels)
        {
            open ({ recordAt ({ { 362, 119 } }) });

            press (*mGraph, { 362, 119 }, ctrlLeft);
            // The mouse moves up by 119 of 238 pixels for 5 dB, so the full height is worth 10 dB.
            // A Ctrl drag is thus far finer than the wheel, where one step is 36 dB.
            dragTo (*mGraph, { 362, 119 - 119 }, ctrlLeft);
            EXPECT_NEAR (path (0).mQdB, -3.0103f + 5.0f, 1.0e-4f) << "half the height up is 5 dB";
            EXPECT_EQ (filterPointOf (0), juce::Point<int> (362, 119)) << "a Q drag leaves the point in place";
            // 5000 pixels up would ask for about 210 dB, so the result can only be the limit.
            dragTo (*mGraph, { 362, 119 - 5000 }, ctrlLeft);
            release (*mGraph, { 362, 119 - 5000 });

            EXPECT_FLOAT_EQ (path (0).mQdB, 36.0f);
            EXPECT_NEAR (nodePaths()[0].q, std::pow (10.0f, 36.0f / 20.0f), 1.0e-3f);
            mGraph->getUndoManager().undo();
            EXPECT_FALSE (mGraph->getUndoManager().canUndo());
        }

        //==============================================================================
        juce::StringArray menuTexts (const juce::PopupMenu& menu)
        {
            // Each item becomes its number and its text, and a separator becomes two dashes.
            // Comparing these lists checks the order, the grouping and the item numbers together.
            juce::StringArray texts;
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                texts.add (it.getItem().isSeparator ? juce::String ("--") : juce::String (it.getItem().itemID) + ": " + it.getItem().text);
            return texts;
        }

        TEST_F (TiravoGraph, TheFilterMenuOffersWhatThePointAndItsPathAllow)
        {
            open ({ recordAt ({ { 100, 119 } }), recordAt ({ { 300, 119 }, { 500, 119 }, { 600, 60 } }) });
            // The menu is asked for points that are not selected as well, so its contents must
            // follow from the point passed in and not from the selection.
            mGraph->setCurrentSelection (&path (1), path (1).getPoint (1));

            EXPECT_EQ (menuTexts (mGraph->createFilterMenu (path (0).getFilterPoint())), juce::StringArray ({ "1: DELETE FILTER 1" }));
            EXPECT_EQ (menuTexts (mGraph->createFilterMenu (path (0).getPoint (0))), juce::StringArray ({ "1: DELETE FILTER 1" }));
            // Item 2 appears only for a chain point, and 3 and 4 only for a chain of several
            // points. The numbers stay the same when an item is left out, because
            // performFilterMenuItem() acts on the number. The texts count from 1, so point index 1
            // reads as 2.
            EXPECT_EQ (menuTexts (mGraph->createFilterMenu (path (1).getPoint (1))),
                       juce::StringArray ({ "1: DELETE FILTER 2", "--", "2: DELETE MORPH POINT 2", "--", "3: DELETE MORPH PATH", "4: STRAIGHTEN MORPH PATH" }));
            EXPECT_EQ (menuTexts (mGraph->createFilterMenu (path (1).getFilterPoint())),
                       juce::StringArray ({ "1: DELETE FILTER 2", "--", "3: DELETE MORPH PATH", "4: STRAIGHTEN MORPH PATH" }));
        }

        TEST_F (TiravoGraph, TheMorphPointItemsDeleteAPointResetTheChainAndStraightenIt)
        {
            auto record = recordAt ({ { 100, 119 }, { 300, 119 }, { 500, 119 } });
            record.points.getReference (2).controlY = 30.0f / graphHeight;
            open ({ record });
            auto& undo = mGraph->getUndoManager();

            mGraph->setCurrentSelection (&path (0), path (0).getPoint (1));
            mGraph->performFilterMenuItem (path (0).getPoint (1), 2);
            auto paths = nodePaths();
            ASSERT_EQ (paths[0].points.size(), 2);
            // The control point belongs to the point at the end of its segment. After the deletion
            // the last point, now at index 1, still brings its own bend along.
            EXPECT_FLOAT_EQ (paths[0].points[1].controlY, 30.0f / graphHeight) << "the following point keeps its control point";
            EXPECT_EQ (mGraph->getSelectedPoint(), path (0).getFilterPoint()) << "nothing refers to the deleted point";

            undo.undo();
            // The undo before this brought back the three points, which straightening needs. It
            // sets the bent segment's control point to (300 + 500) / 2 = 400 and leaves the points
            // themselves alone.
            mGraph->performFilterMenuItem (path (0).getPoint (0), 4);
            paths = nodePaths();
            EXPECT_FLOAT_EQ (paths[0].points[2].controlY, 119.0f / graphHeight);
            EXPECT_FLOAT_EQ (paths[0].points[2].controlX, 400.0f / graphWidth);

            undo.undo();
            // Read before the item runs, because the reset replaces the chain and the expected
            // place could not be read from it afterwards.
            const auto filterPoint = filterPointOf (0);
            mGraph->performFilterMenuItem (path (0).getFilterPoint(), 3);
            paths = nodePaths();
            ASSERT_EQ (paths[0].points.size(), 1);
            expectPoint (paths[0].points[0], filterPoint, "one point where the filter point was");
        }

        TEST_F (TiravoGraph, DeletingRenumbersAndRecoloursTheFiltersAfterIt)
        {
            open ({ recordAt ({ { 100, 119 } }), recordAt ({ { 300, 119 } }), recordAt ({ { 500, 119 } }) });
            const auto before = nodePaths();

            mGraph->performFilterMenuItem (path (0).getFilterPoint(), 1);
            ASSERT_EQ (mGraph->getNumPaths(), 2);
            EXPECT_EQ (mGraph->getSelectedPath(), nullptr) << "no filter before the first";
            // The remaining records must be the old second and third exactly. Only their numbers
            // and colours change, not their contents.
            EXPECT_EQ (nodePaths(), std::vector<QRVTiravo_DSPPath> (before.begin() + 1, before.end()));
            EXPECT_EQ (menuTexts (mGraph->createFilterMenu (path (0).getFilterPoint())), juce::StringArray ({ "1: DELETE FILTER 1" }));

            // The colours read back from the picture: the inner circle beside each filter point's dot.
            mGraph->onVBlankCallback();
            // The snapshot covers just the graph's bounds at a scale of 1, so a pixel of the
            // picture has the same coordinates as a point on the graph.
            const auto shot = mScene.createComponentSnapshot (mGraph->getBounds(), true, 1.0f);
            saveOnPanel (shot, "tiravo-graph-after-delete");
            using namespace QRVInterfaceDefines::Colors;
            // Five pixels beside the centre misses the dot and hits the coloured circle. The first
            // filter is red and the second green, so the colour follows the place in the list. The
            // allowed distance of 2 covers rounding in the drawing.
            EXPECT_LE (channelDistance (shot.getPixelAt (300 + 5, 119), RED_100), 2) << "the old second filter is now the first";
            EXPECT_LE (channelDistance (shot.getPixelAt (500 + 5, 119), GREEN_100), 2);

            // Undo brings it back with its colour and the selection it had.
            mGraph->getUndoManager().undo();
            EXPECT_EQ (nodePaths(), before);
            EXPECT_EQ (mGraph->getSelectedPath(), &path (0));
        }

        TEST_F (TiravoGraph, ARightPressOpensTheMenuHoldingNothingAndItsDeletionRunsAfterTheMouse)
        {
            open ({ recordAt ({ { 100, 119 } }), recordAt ({ { 400, 119 } }) });
            // With solo on, a press that held the filter would show as index 1 in the node, so the
            // -1 checked below is worth something.
            node().getStateTree().setProperty (QRVTiravoNodeInfo::SoloFilterDifferencePropertyIdentifier, true, nullptr);
            mGraph->setWantsKeyboardFocus (true);
            mGraph->grabKeyboardFocus();

            press (*mGraph, { 400, 119 }, rightButton);
            EXPECT_FALSE (mGraph->mIsPointPressed);
            EXPECT_EQ (node().getSelectedPathIndex(), -1) << "a right press solos nothing";
            EXPECT_EQ (mGraph->getSelectedPath(), &path (1));
            EXPECT_FALSE (mGraph->getUndoManager().canUndo()) << "and records nothing";
            release (*mGraph, { 400, 119 });
            EXPECT_FALSE (mGraph->getUndoManager().canUndo());

            juce::Component* menuWindow = nullptr;
            // The menu opens from the message loop, so the loop has to run until a window shows
            // up. It is recognised as a showing desktop component other than mScene, and the wait
            // ends after 2000 ms.
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
            {
                auto& desktop = juce::Desktop::getInstance();
                for (int i = desktop.getNumComponents(); --i >= 0;)
                    if (auto* c = desktop.getComponent (i); c != &mScene && c->isShowing())
                        menuWindow = c;
                return menuWindow != nullptr;
            }, 2000));
            qrvRunMessageLoopFor (100);

            // The first item, "DELETE FILTER 2", chosen in the menu's own window by its press action.
            auto* item = menuWindow->getChildren()[0];
            ASSERT_NE (item, nullptr);
            auto* handler = item->getAccessibilityHandler();
            ASSERT_NE (handler, nullptr);
            EXPECT_EQ (handler->getTitle(), "DELETE FILTER 2");
            ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
            // Choosing the item only queues the deletion. Checked before the loop runs again, the
            // list must still have both filters.
            EXPECT_EQ (mGraph->getNumPaths(), 2) << "the deletion waits for the message loop";
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return mGraph->getNumPaths() == 1; }, 2000));
            EXPECT_EQ (nodePaths().size(), 1u);
            // Deleting a filter selects the one before it. Deleting the first, as in the test
            // above, leaves nothing selected.
            EXPECT_EQ (mGraph->getSelectedPath(), &path (0));
        }

        TEST_F (TiravoGraph, APictureOfThreeFiltersOneWithAMorphPath)
        {
            mProcessor.prepareToPlay (48000.0, 64);   // the per-frame refresh waits for a prepared node
            open ({ recordAt ({ { 120, 150 } }, 2), recordAt ({ { 300, 80 }, { 450, 60 }, { 600, 140 } }), recordAt ({ { 650, 200 } }, 0) });
            auto record = nodePaths();
            mGraph->setCurrentSelection (&path (1), path (1).getPoint (1));
            // At 0.3 the filter point stands on the first segment, some 55 pixels to the left of
            // the middle chain point. It does not cover the selected point, whose dot and ring are
            // read below.
            node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.3f);
            mGraph->onVBlankCallback();

            const auto shot = mScene.createComponentSnapshot (mGraph->getBounds(), true, 1.0f);
            saveOnPanel (shot, "tiravo-graph-three-filters");

            using namespace QRVInterfaceDefines::Colors;
            EXPECT_LE (channelDistance (shot.getPixelAt (120 + 5, 150), RED_100), 2);
            EXPECT_LE (channelDistance (shot.getPixelAt (650 + 5, 200), YELLOW_100), 2);
            const auto selected = pointOf (1, 1);
            EXPECT_LE (channelDistance (shot.getPixelAt (selected.x, selected.y), MONO_000), 2) << "the selected point's dot";
            EXPECT_LE (channelDistance (shot.getPixelAt (selected.x + 5, selected.y), GREEN_100), 2);
        }

        TEST_F (TiravoGraph, TheFrameNotesTheFilterUnderTheMouseAFilterPointWinning)
        {
            mProcessor.prepareToPlay (48000.0, 64);   // the per-frame refresh waits for a prepared node
            // Morph 0: the second filter's point sits on its first chain point, which lies on the
            // first filter's third chain point.
            open ({ recordAt ({ { 100, 119 }, { 200, 119 }, { 400, 119 } }), recordAt ({ { 400, 119 }, { 600, 50 } }) });
            // This puts the first filter's point at 100 and the second's at 400, where it shares a
            // place with a chain point of the first. Only then does the second case test which of
            // the two wins.
            node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);
            mGraph->onVBlankCallback();

            const struct { juce::Point<int> at; int hovered; const char* what; } cases[] = {
                { { 200, 119 }, 0, "a chain point of the first filter" },
                { { 400, 119 }, 1, "the second filter's point over the first filter's chain point" },
                { { 100, 119 }, 0, "the first filter's point" },
                { { 600, 50 }, -1, "a chain point of the unselected filter, hidden" },
                { { 300, 200 }, -1, "empty graph" },
            };
            // The real pointer is moved during the test, so its place is kept and put back at the
            // end.
            const auto pointerBefore = juce::Desktop::getMousePosition();
            for (const auto& testCase : cases)
            {
                // The library asks the window system where the pointer is, so the pointer moves too.
                juce::Desktop::setMousePosition (mGraph->localPointToGlobal (testCase.at));
                moveTo (*mGraph, testCase.at);
                // The hovered filter is worked out in the frame callback and not in the mouse
                // event, so each case needs a frame after its move.
                mGraph->onVBlankCallback();
                EXPECT_EQ (mGraph->getHoveredPathIndex(), testCase.hovered) << testCase.what;
            }
            juce::Desktop::setMousePosition (pointerBefore);   // later windows open under an untouched pointer
        }

        TEST_F (TiravoGraph, PointsShowTheDrawnOpenHandOverTheirInnerArea)
        {
            // Morph 0: the filter point sits on the first chain point; the last chain point is
            // shown because its filter is selected.
            open ({ recordAt ({ { 100, 119 }, { 300, 119 } }) });
            node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);
            mGraph->onVBlankCallback();

            // A shared resource pointer hands out the one object in use, so the cursor compared
            // here is the one the points show, not a second copy drawn alike.
            const juce::SharedResourcePointer<QRVDragHandCursor> hand;
            const struct { juce::Point<int> at; bool showsHand; const char* what; } cases[] = {
                { { 100, 119 }, true, "the filter point" },
                { { 300, 119 }, true, "the last chain point" },
                { { 300, 200 }, false, "empty graph" },
            };
            const auto pointerBefore = juce::Desktop::getMousePosition();
            for (const auto& testCase : cases)
            {
                juce::Desktop::setMousePosition (mGraph->localPointToGlobal (testCase.at));
                moveTo (*mGraph, testCase.at);
                // Asks the mouse source which component lies under the pointer, so the check
                // covers which child receives the mouse as well as which cursor that child has.
                auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
                ASSERT_NE (under, nullptr) << testCase.what;
                EXPECT_EQ (under->getMouseCursor() == hand->getCursor(), testCase.showsHand) << testCase.what;
            }
            juce::Desktop::setMousePosition (pointerBefore);
        }

        //==============================================================================
        /** The graph edited while the instance runs audio on a thread of its own. */
        class TiravoGraphAudioTsan : public TiravoGraph
        {
        };

        TEST_F (TiravoGraphAudioTsan, EditsAndUndoReachTheNodeWhileItProcesses)
        {
            mProcessor.prepareToPlay (48000.0, 64);
            open ({ recordAt ({ { 100, 119 }, { 300, 119 } }) });
            // A local of the test body, so it is destroyed before the fixture's destructor takes
            // down the graph and the processor it works on.
            QRVTestAudioThread audio (mProcessor);
            // Waits until more than ten blocks have gone by, so the edits really meet a running
            // thread and not one that is still starting.
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 10; }));

            doubleClick ({ 500, 60 });
            drag ({ 500, 60 }, { 560, 90 });
            drag ({ 200, 119 }, { 200, 40 });
            click (*mGraph, { 650, 200 }, ctrlLeft);
            // Undo and redo cancel each other out, so the final state is that of the last edit,
            // while the node has received two more whole lists during processing.
            mGraph->getUndoManager().undo();
            mGraph->getUndoManager().redo();

            // The counter is read after the last edit. Ten more blocks from there give the audio
            // side time to take over the final list before the two sides are compared.
            const auto blocks = audio.mBlocks.load();
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return audio.mBlocks > blocks + 10; }));

            // Held across the checks that follow, so no block can change the node between one
            // reading and the next. The filter bank, the record list and the graph must agree at
            // one moment.
            const juce::ScopedLock lock (node().getCallbackLock());
            EXPECT_EQ (node().getFilterBank().getNumPaths(), (size_t) mGraph->getNumPaths());
            EXPECT_EQ (node().getDSPPaths().size(), 2u);
            EXPECT_EQ (node().getSelectedPathIndex(), -1) << "no point is held";
        }

        TEST_F (TiravoGraphAudioTsan, TheResponseOfARunningNodeIsDrawnAndTheAnalysersFollowTheGraphsVisibility)
        {
            mProcessor.prepareToPlay (48000.0, 64);
            // A +6 dB peak at the middle column (18 dB scale: y = (1 - 24 / 36) x 238), a high pass
            // routed left only, a low pass.
            auto highPass = recordAt ({ { 80, 100 } }, 2);
            highPass.routing = 1;
            open ({ recordAt ({ { 362, 79 } }), highPass, recordAt ({ { 640, 120 } }, 0) });
            QRVTestAudioThread audio (mProcessor);
            // 400 blocks of 64 samples at 48000 Hz are about half a second of audio. The longer
            // limit of 10000 ms is for the waiting itself, which depends on the speed of the
            // machine.
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 400; }, 10000)) << "the filters reach their targets";

            mGraph->onVBlankCallback();
            auto& analysers = node().getAnalyzers();
            EXPECT_TRUE (analysers.getInputAnalyzer().isActive() && analysers.getOutputAnalyzer().isActive()) << "a shown graph asks for spectra";

            const auto* response = mGraph->getResponse();
            ASSERT_NE (response, nullptr);
            {
                // The stroke paths are shared with the code that redraws them, so the lock stays
                // held for as long as the iterator walks through one.
                const juce::ScopedLock lock (response->getLock());
                ASSERT_EQ (response->getStrokePaths (0).size(), 3);
                // The peak's own curve at its centre column: one vertex before the columns.
                juce::Path::Iterator it (response->getStrokePaths (0).getReference (0));
                // Vertex 0 is the extra one, so column n is vertex n + 1. The loop takes 364 steps
                // and leaves the iterator on column 362, where y1 is the height of the curve at
                // the peak.
                for (int vertex = 0; vertex <= 1 + 362 && it.next();)
                    ++vertex;
                EXPECT_NEAR (it.y1, (1.0f - 24.0f / 36.0f) * graphHeight, 1.5f) << "the +6 dB peak at its centre";
            }

            const auto shot = mScene.createComponentSnapshot (mGraph->getBounds(), true, 1.0f);
            saveOnPanel (shot, "tiravo-graph-response-curves");
            using namespace QRVInterfaceDefines::Colors;
            // The graph paints no background of its own: an opaque white pixel in column 340, beside
            // the peak's point, above the 0 dB line is the combined curve on its way up to the peak.
            bool curvePasses = false;
            // The 0 dB line is at row 119 and the peak near row 79, so the rows from 60 to 111
            // take in the rise but not a flat curve. Column 340 is 22 pixels from the peak, just
            // beyond the 20-pixel reach of its point, so the white found there is not the point's
            // dot.
            for (int row = 60; row < 112 && ! curvePasses; ++row)
                curvePasses = shot.getPixelAt (340, row).getAlpha() > 200 && channelDistance (shot.getPixelAt (340, row), MONO_000) <= 30;
            EXPECT_TRUE (curvePasses) << "a curve passes beside the peak's top";

            mGraph->setVisible (false);
            // Hiding the graph is not enough by itself for this check: the frame callback run next
            // gives the graph its chance to withdraw the request for spectra.
            mGraph->onVBlankCallback();
            EXPECT_FALSE (analysers.getInputAnalyzer().isActive() || analysers.getOutputAnalyzer().isActive()) << "a hidden graph withdraws";
        }
    }
}
