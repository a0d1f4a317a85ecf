#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravoContainer.h"
#include "ui/eqeditor/QRVTiravo_UIControlBar.h"
#include "ui/support/QRVEffectPanelScene.h"
#include "ui/support/QRVGraphRecords.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVButton.h"

#include <gtest/gtest.h>

#include <sstream>

// The graph's rebuild from the records (every step of the history, every load) in the open panel,
// driven by the mouse and the keyboard through its window: what it shows afterwards, filter by
// filter and point by point, with the selection, the stacking of the points and the picture, is
// what a graph built anew on the same records with the same selection shows; the filters whose
// records it shows already keep their views; the node receives the recorded lists.

namespace QRVTiravoComponentRebuildTest
{
    namespace
    {
        using namespace QRVViewTestSupport;
        using QRVGraphRecords::recordAt;

        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
        const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };
        const juce::ModifierKeys ctrl { juce::ModifierKeys::ctrlModifier };
        const juce::ModifierKeys ctrlShift { juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier };

        /** Six filters of four points with bent segments, each lower than the one before and
            overlapping its neighbours' points. */
        std::vector<QRVTiravo_DSPPath> sixFilters()
        {
            std::vector<QRVTiravo_DSPPath> records;
            for (int f = 0; f < 6; ++f)
            {
                const auto x = 60 + 15 * f;
                const auto y = 40 + 30 * f;
                auto record = recordAt ({ { x, y }, { x + 110, y + 12 }, { x + 220, y - 12 }, { x + 330, y + 12 } }, f % 7,
                                        0.5f + 0.1f * (float) f);
                for (int p = 1; p < record.points.size(); ++p)
                    record.points.getReference (p).controlY -= 15.0f / QRVGraphRecords::graphHeight;
                record.routing = 1 + f % 5;
                records.push_back (record);
            }
            return records;
        }

        std::string exact (float value)
        {
            std::ostringstream text;
            text << std::hexfloat << value;
            return text.str();
        }

        std::string exact (juce::Point<float> point) { return exact (point.x) + "," + exact (point.y); }

        /** Everything a graph shows of its filters, a line each: type, routing, Q, selection and
            gestures of each filter; place, exact place, control point and visibility of each of
            its points; the selection; the visible points from the bottom to the top. */
        std::vector<std::string> shown (QRVTiravoComponent& graph)
        {
            std::vector<std::string> lines;
            lines.push_back ("scale " + std::to_string ((int) graph.getYScale()));
            const auto selected = graph.locate (graph.getSelectedPoint());
            lines.push_back ("selected " + std::to_string (graph.indexOfPath (graph.getSelectedPath())) + " point "
                             + std::to_string (selected.point));

            for (int i = 0; i < graph.getNumPaths(); ++i)
            {
                const auto& path = *graph.getPath (i);
                lines.push_back ("filter " + std::to_string (i) + " type " + std::to_string (path.mFilterType) + " routing "
                                 + std::to_string (path.mRouting) + " q " + exact (path.mQdB) + " selected "
                                 + std::to_string (path.mIsSelected) + " segment " + std::to_string (path.mHoveredSegment)
                                 + " adding " + std::to_string (path.mIsAddingPoint));
                for (int p = 0; p < path.getNumPoints(); ++p)
                {
                    const auto& point = *path.getPoint (p);
                    lines.push_back ("  point " + std::to_string (p) + " at " + point.getBounds().toString().toStdString() + " exact "
                                     + exact (point.mExactPosition) + " control " + exact (point.mControlPoint) + " visible "
                                     + std::to_string (point.isVisible()));
                }
                const auto& filterPoint = *path.getFilterPoint();
                lines.push_back ("  filter point at " + filterPoint.getBounds().toString().toStdString() + " exact "
                                 + exact (filterPoint.mExactPosition) + " visible " + std::to_string (filterPoint.isVisible()));
            }

            std::string stacking = "stacking";
            for (auto* child : graph.getChildren())
            {
                if (const auto* point = dynamic_cast<const QRVTiravo_UIPointBase*> (child); point != nullptr && point->isVisible())
                {
                    const auto at = graph.locate (point);
                    stacking += " " + std::to_string (at.path) + "." + (at.point == QRVTiravoEditModel::filterPoint ? "F" : std::to_string (at.point));
                }
            }
            lines.push_back (stacking);
            return lines;
        }

        /** Marks every view of the graph's filters (filter points and morph points) with a number
            of its own, which only that view carries: a view built anew carries none. */
        void markViews (QRVTiravoComponent& graph)
        {
            static int next = 0;
            for (int i = 0; i < graph.getNumPaths(); ++i)
            {
                const auto& path = *graph.getPath (i);
                path.getFilterPoint()->getProperties().set ("view", ++next);
                for (int p = 0; p < path.getNumPoints(); ++p)
                    path.getPoint (p)->getProperties().set ("view", ++next);
            }
        }

        /** The marks of each filter's views, its filter point's first; 0 for a view unmarked. */
        std::vector<std::vector<int>> marksOf (QRVTiravoComponent& graph)
        {
            std::vector<std::vector<int>> marks;
            for (int i = 0; i < graph.getNumPaths(); ++i)
            {
                const auto& path = *graph.getPath (i);
                std::vector<int> filter { (int) path.getFilterPoint()->getProperties()["view"] };
                for (int p = 0; p < path.getNumPoints(); ++p)
                    filter.push_back ((int) path.getPoint (p)->getProperties()["view"]);
                marks.push_back (filter);
            }
            return marks;
        }

        class TiravoGraphRebuild : public ::testing::Test
        {
        protected:
            TiravoGraphRebuild()
            {
                // Morph 0: each filter point sits on its filter's first point.
                node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);
            }

            void open (std::vector<QRVTiravo_DSPPath> paths)
            {
                node().setDSPPaths (std::move (paths), QRVTiravo::Scale18dB, -1);
                mScene = std::make_unique<QRVEffectPanelScene> (mProcessor);
            }

            QRVTiravoNode& node()
            {
                return *dynamic_cast<QRVTiravoNode*> (mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            }

            std::vector<QRVTiravo_DSPPath> nodePaths()
            {
                const juce::ScopedLock lock (node().getCallbackLock());
                return node().getDSPPaths();
            }

            QRVTiravoComponent& graph() { return *mScene->mPanel.getGraph(); }
            juce::Point<int> filterPointOf (int path) { return graph().getPath (path)->getFilterPoint()->getPosition(); }
            juce::Point<int> pointOf (int path, int point) { return graph().getPath (path)->getPoint (point)->getPosition(); }

            /** A key through the window's peer, as the system delivers it, with the focus wherever it is. */
            void key (int code, juce::ModifierKeys modifiers)
            {
                ASSERT_TRUE (mScene->mScene.getPeer()->handleKeyPress (juce::KeyPress (code, modifiers, 0)));
            }

            void drag (juce::Point<int> from, juce::Point<int> by)
            {
                press (graph(), from, leftButton);
                dragTo (graph(), from + by / 2, leftButton);
                dragTo (graph(), from + by, leftButton);
                release (graph(), from + by);
            }

            /** The node's paths and Y scale loaded as a preset load ends. */
            void load (std::vector<QRVTiravo_DSPPath> paths)
            {
                node().setDSPPaths (std::move (paths), node().getYScale(), -1);
                mProcessor.getMessageManagerInterface()->postMessage ("PRESET_LOAD_FINISHED");
            }

            /** What a panel opened on the node's records shows, given the open graph's selection:
                every filter built anew, then selected as an undo selects after its rebuild. */
            std::vector<std::string> builtAnew (juce::Image* picture = nullptr)
            {
                const auto selection = graph().getModel().getSelection();
                QRVEffectPanelScene fresh (mProcessor);
                auto& freshGraph = *fresh.mPanel.getGraph();
                freshGraph.select (selection);
                if (picture != nullptr)
                    *picture = freshGraph.createComponentSnapshot (freshGraph.getLocalBounds(), true, 1.0f);
                return shown (freshGraph);
            }

            /** The open graph shows what a graph built anew shows, line by line, and draws it. */
            void expectShownAsBuiltAnew (const std::string& when, const juce::String& pictureName = {})
            {
                juce::Image expectedPicture;
                const auto expected = builtAnew (&expectedPicture);
                const auto actual = shown (graph());
                ASSERT_EQ (actual.size(), expected.size()) << when;
                for (size_t i = 0; i < actual.size(); ++i)
                    EXPECT_EQ (actual[i], expected[i]) << when;

                const auto picture = graph().createComponentSnapshot (graph().getLocalBounds(), true, 1.0f);
                if (pictureName.isNotEmpty())
                    QRVScreenshots::save (picture, pictureName);
                EXPECT_TRUE (identical (picture, expectedPicture)) << when << ", largest difference " << largestDifference (picture, expectedPicture);
            }

            /** Marks the views now; their marks. */
            std::vector<std::vector<int>> marked()
            {
                markViews (graph());
                return marksOf (graph());
            }

            /** The filters at these indices (before, now) show the views they showed. */
            void expectKept (const std::vector<std::vector<int>>& before, const std::vector<std::pair<int, int>>& keptFromTo, const std::string& when)
            {
                const auto now = marksOf (graph());
                for (auto [from, to] : keptFromTo)
                    EXPECT_EQ (now[(size_t) to], before[(size_t) from]) << when << ": filter " << from << " at " << to;
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            std::unique_ptr<QRVEffectPanelScene> mScene;
        };

        //==============================================================================
        TEST_F (TiravoGraphRebuild, EveryStepOfTheHistoryShowsWhatAGraphBuiltAnewShowsAndHandsTheRecordedListsOver)
        {
            open (sixFilters());
            std::vector<std::vector<QRVTiravo_DSPPath>> states { nodePaths() };
            const auto recorded = [&] { states.push_back (nodePaths()); };

            // A point of the third filter moved; a point of the fifth moved and its Q changed by
            // the wheel; a filter added by a double-click; the second filter deleted by the
            // control bar; the Y scale changed.
            click (graph(), filterPointOf (2), leftButton);
            drag (pointOf (2, 2), { 12, -20 });
            recorded();
            click (graph(), filterPointOf (4), leftButton);
            drag (pointOf (4, 1), { -10, 15 });
            recorded();
            wheel (graph(), filterPointOf (4), 0.25f);
            recorded();
            click (graph(), { 700, 225 }, leftButton);
            click (graph(), { 700, 225 }, leftButton, ClickCount::continuesPrevious);
            recorded();
            click (graph(), filterPointOf (1), leftButton);
            auto& deleteButton = *mScene->mPanel.mGraphContainer->mControlBar->mDeleteButton;
            click (deleteButton, deleteButton.getLocalBounds().getCentre(), leftButton);
            recorded();
            graph().setCurrentYScale (QRVTiravo::Scale6dB, true);
            recorded();

            ASSERT_EQ (states.size(), 7u);
            ASSERT_EQ (states[4].size(), 7u) << "the double-click added a filter";
            ASSERT_EQ (states[5].size(), 6u) << "the button deleted one";
            for (size_t i = 1; i < states.size(); ++i)
                ASSERT_NE (states[i], states[i - 1]) << "each gesture is a step";

            // Back to the opening state, then forth again, by the keys.
            for (auto step = states.size() - 1; step > 0; --step)
            {
                key ('z', ctrl);
                const auto when = "undo to state " + std::to_string (step - 1);
                EXPECT_EQ (nodePaths(), states[step - 1]) << when;
                expectShownAsBuiltAnew (when, step == 1 ? "tiravo-graph-rebuilt-opening" : juce::String());
            }
            for (size_t step = 1; step < states.size(); ++step)
            {
                key (step % 2 == 0 ? 'y' : 'Z', step % 2 == 0 ? ctrl : ctrlShift);
                const auto when = "redo to state " + std::to_string (step);
                EXPECT_EQ (nodePaths(), states[step]) << when;
                expectShownAsBuiltAnew (when, step == states.size() - 1 ? "tiravo-graph-rebuilt-last" : juce::String());
            }
            EXPECT_EQ (node().getYScale(), QRVTiravo::Scale6dB);

            // Each filter whose record an undo or a redo leaves as it was keeps its views: an edit
            // of one filter builds that filter anew; a deletion brought back moves the filters
            // after it up again, and their views with them.
            for (int i = 0; i < 2; ++i)
                key ('z', ctrl);
            auto before = marked();   // state 4: seven filters, the last one added
            key ('z', ctrl);
            expectKept (before, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 } }, "the added filter taken back");
            before = marked();
            key ('z', ctrl);
            expectKept (before, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 5, 5 } }, "the wheel on the fifth filter taken back");
            EXPECT_EQ (marksOf (graph())[4], std::vector<int> (before[4].size(), 0)) << "the fifth filter is built anew";
            for (int i = 0; i < 2; ++i)
                key ('y', ctrl);
            before = marked();   // state 4 again: the second filter there
            key ('y', ctrl);
            expectKept (before, { { 0, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 }, { 5, 4 }, { 6, 5 } }, "the second filter deleted again");
            before = marked();
            key ('z', ctrl);
            expectKept (before, { { 0, 0 }, { 1, 2 }, { 2, 3 }, { 3, 4 }, { 4, 5 }, { 5, 6 } }, "the second filter brought back");
        }

        TEST_F (TiravoGraphRebuild, ALoadKeepsTheViewsOfTheFiltersItLeavesAsTheyWereAndShowsWhatAGraphBuiltAnewShows)
        {
            const auto opening = sixFilters();
            open (opening);
            click (graph(), filterPointOf (3), leftButton);
            const auto before = marked();

            // The fourth filter's last point moved: the filters before it keep their views.
            auto loaded = opening;
            loaded[3].points.getReference (3).y += 20.0f / QRVGraphRecords::graphHeight;
            load (loaded);
            EXPECT_EQ (nodePaths(), loaded);
            expectKept (before, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 4, 4 }, { 5, 5 } }, "the fourth filter loaded");
            EXPECT_EQ (graph().getSelectedPath(), graph().getPath (0)) << "a load selects the first filter";
            expectShownAsBuiltAnew ("after the load");

            // The same state again (a sub-preset of other settings): every view stays.
            const auto again = marked();
            load (loaded);
            expectKept (again, { { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 } }, "the same state loaded");
            expectShownAsBuiltAnew ("after the same state's load");
            EXPECT_FALSE (graph().getUndoManager().canUndo());
        }

        TEST_F (TiravoGraphRebuild, AMenuChoiceMadeAfterARebuildIsDroppedAsForAFilterBuiltAnew)
        {
            open ({ recordAt ({ { 100, 119 } }), recordAt ({ { 300, 119 } }), recordAt ({ { 500, 119 } }) });
            // The menu stays open only while a view of the window has the keyboard focus.
            graph().setWantsKeyboardFocus (true);
            graph().grabKeyboardFocus();
            press (graph(), { 300, 119 }, rightButton);
            release (graph(), { 300, 119 });

            juce::Component* menuWindow = nullptr;
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&]
            {
                auto& desktop = juce::Desktop::getInstance();
                for (int i = desktop.getNumComponents(); --i >= 0;)
                    if (auto* c = desktop.getComponent (i); c != &mScene->mScene && c->isShowing())
                        menuWindow = c;
                return menuWindow != nullptr;
            }, 2000));
            qrvRunMessageLoopFor (100);

            // The state loaded again while the menu is open: the filter keeps its views, but the
            // menu offered what the graph showed before.
            const auto before = marked();
            load (nodePaths());
            ASSERT_EQ (marksOf (graph()), before);

            auto* item = menuWindow->getChildren()[0];
            ASSERT_NE (item, nullptr);
            auto* handler = item->getAccessibilityHandler();
            ASSERT_NE (handler, nullptr);
            ASSERT_EQ (handler->getTitle(), "DELETE FILTER 2");
            ASSERT_TRUE (handler->getActions().invoke (juce::AccessibilityActionType::press));
            qrvRunMessageLoopFor (200);
            EXPECT_EQ (graph().getNumPaths(), 3);
            EXPECT_EQ (nodePaths().size(), 3u);
            EXPECT_FALSE (graph().getUndoManager().canUndo());
        }
    }
}
