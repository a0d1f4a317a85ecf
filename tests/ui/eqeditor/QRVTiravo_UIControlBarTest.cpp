/*
 * Drives the bar, the graph and the Y-scale option together and checks the outcome in three
 * places: the controls, the graph's paths and a copy of the node's own paths. A fixture puts the
 * components into one scene inside a window; a test first opens the graph on chosen paths, then
 * types, chooses, drags or clicks through its helpers. Edits travel from a control through the
 * graph to the node, and the graph's undo manager takes them back. Positions in the node are
 * fractions of the graph's width and height, while the graph's points use pixels, so many checks
 * convert between the two.
 */
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravo_UIControlBar.h"
#include "ui/eqeditor/QRVYScaleOption.h"
#include "ui/support/QRVGraphRecords.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

// The control bar under the equaliser graph and the Y-scale option beside it, on a real effect
// node in a real window: the layout, what a selection shows, typed and dragged values written back
// to the filter (and never "nan" or "inf"), type changes that keep the point, the delete, undo
// and redo buttons, the filter selector, and the gain range that keeps every point's gain.

namespace QRVTiravo_UIControlBarTest
{
    namespace
    {
        using namespace QRVViewTestSupport;
        namespace Colors = QRVInterfaceDefines::Colors;

        using QRVGraphRecords::graphWidth;
        using QRVGraphRecords::graphHeight;
        using QRVGraphRecords::recordAt;
        // Mouse helpers take the modifiers explicitly, so presses and drags carry the left button
        // as a real gesture would.
        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

        /** The frequency at a pixel of the 724-pixel axis and back, computed here on their own. */
        double frequencyAt (double x) { return (std::pow (1000.0, x / graphWidth) - 1.0) / 999.0 * 21990.0 + 10.0; }
        // The inverse of frequencyAt; the 3.0 is log10 (1000). The ends are 10 Hz at 0 and 22000
        // Hz at graphWidth, and 2000 Hz lands at about 473.25, so a point on whole pixels sits at
        // 473.
        double pixelOf (double frequency) { return graphWidth * std::log10 ((frequency - 10.0) / 21990.0 * 999.0 + 1.0) / 3.0; }

        // Owns a fresh processor and user interface for each test. Members are built in
        // declaration order and destroyed in reverse: the data home is there before the processor
        // and outlives it, and the bar and the option are built from pointers to members declared
        // above them.
        class TiravoControlBar : public ::testing::Test
        {
        protected:
            // Connects the bar and the option to the graph before the graph has a parent; open()
            // adds it later, once the node holds its paths. The edit callback only counts, so
            // tests compare the counter before and after an action. The window comes last, when
            // the scene already has its size and children.
            TiravoControlBar()
            {
                mScene.setSize (graphWidth + 20, 320);
                mScene.addAndMakeVisible (mBar);
                mScene.addAndMakeVisible (mOption);
                mBar.setBounds (10, 260, graphWidth, 20);
                mOption.setBounds (10, 290, 56, 18);
                mGraph.setControlBar (&mBar);
                mOption.setGraph (&mGraph);
                mGraph.mOnEditRecorded = [this] { ++mEditChecks; };
                mWindow = std::make_unique<QRVTestWindow> (mScene);
            }

            // Menus and the window go first, while the scene and the components in it still exist;
            // the members are destroyed only after this body.
            ~TiravoControlBar() override
            {
                juce::PopupMenu::dismissAllActiveMenus();
                mWindow.reset();
            }

            // The cast result is dereferenced at once, so the processor's effect node must exist
            // and be a QRVTiravoNode.
            static QRVTiravoNode& nodeOf (TiravoAudioProcessor& processor)
            {
                return *dynamic_cast<QRVTiravoNode*> (processor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            }

            QRVTiravoNode& node() { return nodeOf (mProcessor); }

            // The node gets its paths before the graph is added and sized, so the first call shows
            // them without a further update. On a repeated call the graph already has its parent
            // and bounds, which is why the tests that open in a loop call updateFromModel()
            // afterwards.
            void open (std::vector<QRVTiravo_DSPPath> paths, QRVTiravo::DBYScale scale = QRVTiravo::Scale18dB)
            {
                node().setDSPPaths (std::move (paths), scale, -1);
                mScene.addAndMakeVisible (mGraph);
                mGraph.setBounds (10, 10, graphWidth, graphHeight);
            }

            /** Paths loaded into the open graph, as after a preset load. */
            void load (std::vector<QRVTiravo_DSPPath> paths)
            {
                // Without a parent the graph has not been opened yet, so the first load goes
                // through open(); later ones replace the paths and refresh the graph explicitly.
                // Both ways use the 18 dB scale.
                if (mGraph.getParentComponent() == nullptr)
                    return open (std::move (paths));
                node().setDSPPaths (std::move (paths), QRVTiravo::Scale18dB, -1);
                mGraph.updateFromModel();
            }

            // Returns a copy, completed while the callback lock is still held. A result kept by a
            // test therefore stays as it was when later edits change the node, which the before
            // and after comparisons depend on.
            std::vector<QRVTiravo_DSPPath> nodePaths()
            {
                const juce::ScopedLock lock (node().getCallbackLock());
                return node().getDSPPaths();
            }

            // Formats the slider's current value with the read-out's own converter, so the
            // expected strings cover both the value and its rounding and unit.
            static juce::String shown (QRVValueReadoutSlider& readout)
            {
                return readout.mReadoutLookAndFeel.mValueToText ((float) readout.mSlider.getValue(), true);
            }

            /** Text typed into a read-out's field and confirmed. */
            void type (QRVValueReadoutSlider& readout, const juce::String& text)
            {
                // The synchronous notification runs the label's listeners before setText returns;
                // the short message loop then lets anything they posted arrive before the test
                // reads the result.
                readout.mLabel->setText (text, juce::sendNotificationSync);
                qrvRunMessageLoopFor (50);
            }

            // Takes an item id, not an index. Ids start at 1, and 0 means that nothing is
            // selected; in the filter type list the id is the type plus one, so id 5 gives type 4,
            // the peak.
            void choose (QRVDropdown& dropdown, int id) { dropdown.getComboBox().setSelectedId (id, juce::sendNotificationSync); }

            QRVTiravo_UIPath& path (int index) { return *mGraph.getPath (index); }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            juce::Component mScene;
            QRVTiravoComponent mGraph { &mProcessor, QRVNodeDefines::EFFECT_NODE_ID };
            QRVTiravo_UIControlBar mBar { &mProcessor, &mGraph };
            QRVYScaleOption mOption { &mProcessor };
            std::unique_ptr<QRVTestWindow> mWindow;
            int mEditChecks = 0;
        };

        //==============================================================================
        TEST_F (TiravoControlBar, LaysItsControlsOutLeftToRight)
        {
            // Expected bounds are in the bar's coordinates. The three read-outs adjoin each other,
            // as do the three buttons, and gaps of 10 pixels part the other groups; the last
            // button ends at 684 + 40 = 724, the full graph width.
            open ({ recordAt ({ { 300, 100 } }) });
            const std::pair<juce::Component*, juce::Rectangle<int>> expected[] {
                { mBar.mFilterSelector.get(), { 0, 0, 75, 20 } },      { mBar.mFilterTypeDropdown.get(), { 85, 0, 114, 20 } },
                { mBar.mFreqReadout.get(), { 209, 0, 113, 20 } },      { mBar.mQReadout.get(), { 322, 0, 70, 20 } },
                { mBar.mGainReadout.get(), { 392, 0, 101, 20 } },      { mBar.mRoutingDropdown.get(), { 503, 0, 111, 20 } },
                { mBar.mUndoButton.get(), { 624, 0, 30, 20 } },        { mBar.mRedoButton.get(), { 654, 0, 30, 20 } },
                { mBar.mDeleteButton.get(), { 684, 0, 40, 20 } },
            };
            for (const auto& [component, bounds] : expected)
                EXPECT_EQ (component->getBounds(), bounds) << component->getName();

            // The picture: separators and the selected filter's two dots, read back as colours.
            const auto shot = mScene.createComponentSnapshot (mBar.getBounds(), true, 1.0f);
            QRVScreenshots::save (shot, "tiravo-control-bar");
            QRVScreenshots::save (mScene.createComponentSnapshot (mBar.getBounds(), true, 2.0f), "tiravo-control-bar-x2");
            // At scale 1 an x in the picture is an x in the bar, and row 10 is the middle of its
            // 20 pixels. Most separators stand at a control's left edge; those at 75 and 493 stand
            // at the right edge of the selector and of the gain read-out.
            for (const auto x : { 75, 209, 322, 392, 493, 624, 684 })
                EXPECT_LE (channelDistance (shot.getPixelAt (x, 10), Colors::MONO_400), 3) << "separator at " << x;
            EXPECT_LE (channelDistance (shot.getPixelAt (23, 10), Colors::RED_100), 40) << "the left dot";
            EXPECT_LE (channelDistance (shot.getPixelAt (52, 10), Colors::RED_100), 40) << "the right dot";
        }

        TEST_F (TiravoControlBar, ShowsAPeaksGainAndQAndTheSameHeightAsQOfALowPass)
        {
            // 3/8 of the height under the 18 dB scale: 4.5 dB.
            QRVTiravo_DSPPath peak;
            // An x of 0.5 is pixel 362, where the axis gives (sqrt (1000) - 1) / 999 * 21990 + 10,
            // about 684 Hz. The height gives 18 * (1 - 2 * 0.375) = 4.5 dB.
            peak.points.add ({ 0.5f, 0.375f, 0.0f, 0.0f });
            open ({ peak });
            const auto pointBefore = path (0).getPoint (0)->getPosition();

            EXPECT_EQ (shown (*mBar.mGainReadout), "4.5 dB");
            EXPECT_EQ (shown (*mBar.mQReadout), "-8%") << "the path's own Q, -3.0103 dB";
            EXPECT_EQ (shown (*mBar.mFreqReadout), "684 Hz");
            EXPECT_EQ (mBar.mFilterTypeDropdown->getComboBox().getText(), "Peak");
            EXPECT_EQ (mBar.mRoutingDropdown->getComboBox().getText(), "Stereo");
            EXPECT_TRUE (mBar.mGainReadout->isEnabled());
            EXPECT_EQ (mBar.mSelectedPoint, path (0).getPoint (0)) << "a filter of one point shows its point";

            // For a low pass the point's height stands for Q instead of gain. The unmoved point
            // still means 4.5 dB, but the Q read-out now shows it: 4.5 / 36 is 12.5%, shown as
            // 13%, just as the peak's -3.0103 / 36 gave -8%.
            choose (*mBar.mFilterTypeDropdown, 1);
            EXPECT_EQ (path (0).mFilterType, 0);
            EXPECT_EQ (shown (*mBar.mQReadout), "13%");
            EXPECT_FALSE (mBar.mGainReadout->isEnabled());
            EXPECT_EQ (mBar.mGainReadout->mSlider.getValue(), 0.0);
            EXPECT_EQ (path (0).getPoint (0)->getPosition(), pointBefore) << "the point stays where it is";
            EXPECT_EQ (nodePaths()[0].filterType, 0);
            EXPECT_EQ (mBar.mFilterTypeDropdown->getComboBox().getText(), "Low Pass");
            QRVScreenshots::save (mScene.createComponentSnapshot (mBar.getBounds(), true, 2.0f), "tiravo-control-bar-low-pass");

            // Back to a type with gain keeps the Q it had.
            choose (*mBar.mFilterTypeDropdown, 6);
            // While the type was a low pass, the height served as Q and the path's own value was
            // left alone, so it is still there when the height means gain again.
            EXPECT_NEAR (path (0).mQdB, -3.0103f, 1.0e-3f);
            EXPECT_EQ (path (0).getPoint (0)->getPosition(), pointBefore);
            choose (*mBar.mFilterTypeDropdown, 5);
            EXPECT_EQ (path (0).getPoint (0)->getPosition(), pointBefore) << "shelf to peak: the point stays";

            auto& undo = mGraph.getUndoManager();
            // The choices took the type from 4 to 0, then 5, then 4. The three undos walk back
            // through 5 and 0 to the 4 the filter was opened with.
            undo.undo();
            undo.undo();
            undo.undo();
            EXPECT_EQ (nodePaths()[0].filterType, 4) << "each choice is a step";
        }

        TEST_F (TiravoControlBar, AFilterOfATypeTheListDoesNotOfferShowsItsNameAndKeepsItsType)
        {
            // The node's further types, which a stored state or sub-preset may carry.
            const std::pair<int, const char*> cases[] { { 7, "BP 0 dB" }, { 8, "All Pass" }, { 9, "LP 6 dB" },
                                                        { 10, "HP 6 dB" }, { 11, "AP 1st" } };
            for (const auto& [filterType, name] : cases)
            {
                // The first pass opens the graph and the later ones reload it, so each type
                // arrives in a bar that has already shown another filter.
                load ({ recordAt ({ { 362, 119 } }, filterType) });
                auto& box = mBar.mFilterTypeDropdown->getComboBox();
                EXPECT_EQ (box.getText(), juce::String (name)) << filterType;
                EXPECT_EQ (box.getSelectedId(), 0) << "not offered, so nothing is ticked: " << filterType;
                EXPECT_EQ (box.getNumItems(), 7) << filterType;

                // The name is drawn: the text area right of the label holds bright pixels that an
                // empty box does not.
                const auto area = mBar.mFilterTypeDropdown->getBounds().translated (mBar.getX(), mBar.getY());
                const auto shot = mScene.createComponentSnapshot (area, true, 2.0f);
                QRVScreenshots::save (shot, "tiravo-control-bar-type-" + juce::String (filterType));
                // Clears only the displayed text. Without a notification the filter is not edited,
                // and the two pictures differ by the name alone.
                box.setText ({}, juce::dontSendNotification);
                const auto empty = mScene.createComponentSnapshot (area, true, 2.0f);
                EXPECT_GT (largestDifference (shot, empty), 100) << filterType;

                // Other edits keep the type; choosing one of the list changes it.
                load ({ recordAt ({ { 362, 119 } }, filterType) });
                type (*mBar.mFreqReadout, "2k");
                EXPECT_EQ (nodePaths()[0].filterType, filterType);
                EXPECT_EQ (box.getText(), juce::String (name));
                choose (*mBar.mFilterTypeDropdown, 5);
                EXPECT_EQ (nodePaths()[0].filterType, 4) << filterType;
                EXPECT_EQ (box.getText(), "Peak");
            }
        }

        // The point starts at pixel 119, half the height and so 0 dB. Two separate moves before
        // the release show that a whole gesture, not each move, becomes one undo step.
        TEST_F (TiravoControlBar, DraggingTheQReadoutOfALowPassMovesItsPointAsOneStep)
        {
            open ({ recordAt ({ { 362, 119 } }, 0) });
            auto& readout = *mBar.mQReadout;
            const auto centre = readout.getLocalBounds().getCentre();

            press (readout, centre, leftButton);
            dragTo (readout, centre.translated (0, -20), leftButton);
            dragTo (readout, centre.translated (0, -40), leftButton);
            release (readout, centre.translated (0, -40));

            const auto y = nodePaths()[0].points[0].y * graphHeight;
            EXPECT_LT (y, 118.0f) << "up";
            // Uses the exact position because whole pixels are too coarse here: one pixel is 36 /
            // 238, about 0.15 dB, against a tolerance of 0.001.
            EXPECT_NEAR (18.0 - 36.0 * path (0).getPoint (0)->mExactPosition.y / graphHeight, readout.mSlider.getValue(), 1.0e-3)
                << "the point's height is the read-out's value";
            EXPECT_NEAR (path (0).mQdB, -3.0103f, 1.0e-3f) << "a low pass keeps its own Q";

            mGraph.getUndoManager().undo();
            EXPECT_FLOAT_EQ (nodePaths()[0].points[0].y, 119.0f / graphHeight);
            EXPECT_FALSE (mGraph.getUndoManager().canUndo()) << "the drag is one step";
        }

        TEST_F (TiravoControlBar, TypedFrequenciesMoveThePointAndNanOrInfNeverReachesIt)
        {
            open ({ recordAt ({ { 362, 119 } }) });
            const auto before = nodePaths();

            // The first three texts must leave the node's paths untouched. The last one is read as
            // 0, which the range lifts to 10 Hz, so it does move the point; it stands at the end
            // so that the earlier comparisons still hold and its result can be checked after the
            // loop.
            for (const auto* text : { "nan", "inf", "-inf", "abcnan" })
            {
                type (*mBar.mFreqReadout, text);
                if (juce::String (text) == "abcnan")
                    continue;
                EXPECT_EQ (nodePaths(), before) << text;
            }
            EXPECT_FLOAT_EQ (nodePaths()[0].points[0].x, 0.0f) << "text without a number reads 0: the left edge";

            type (*mBar.mFreqReadout, "2k");
            EXPECT_EQ (path (0).getPoint (0)->getPosition().x, juce::roundToInt (pixelOf (2000.0)));
            type (*mBar.mFreqReadout, "30000");
            EXPECT_FLOAT_EQ (nodePaths()[0].points[0].x, 1.0f) << "limited to 22 kHz, the right edge";
            type (*mBar.mGainReadout, "nan");
            type (*mBar.mGainReadout, "12");
            // 12 dB under the 18 dB scale is 238 * 6 / 36 = 39.67 pixels from the top; half a
            // pixel of tolerance allows for a point on whole pixels.
            EXPECT_NEAR (nodePaths()[0].points[0].y * graphHeight, 238.0 * (18.0 - 12.0) / 36.0, 0.5);
            type (*mBar.mGainReadout, "80");
            // The gain limit is wider than the visible range: 36 dB lies at -119 pixels, a stored
            // height of -0.5. Under this scale a height outside 0 to 1 is therefore valid.
            EXPECT_NEAR (nodePaths()[0].points[0].y * graphHeight, 238.0 * (18.0 - 36.0) / 36.0, 0.5) << "limited to 36 dB";

            for (const auto& p : nodePaths())
                for (const auto& point : p.points)
                    EXPECT_TRUE (std::isfinite (point.x) && std::isfinite (point.y));

            // Each typed value is a step of its own.
            mGraph.getUndoManager().undo();
            // Only the last gain is taken back, from 36 to 12 dB; the frequency typed before it
            // stays at 22 kHz.
            EXPECT_NEAR (nodePaths()[0].points[0].y * graphHeight, 238.0 * (18.0 - 12.0) / 36.0, 0.5);
            EXPECT_NEAR (frequencyAt (nodePaths()[0].points[0].x * graphWidth), 22000.0, 1.0);
        }

        TEST_F (TiravoControlBar, TypingAFilterPointsFrequencyMovesItsWholeChain)
        {
            open ({ recordAt ({ { 200, 119 }, { 400, 119 } }) });
            mGraph.setCurrentSelection (&path (0), path (0).getFilterPoint());
            // The filter point is separate from the path's own points. Its distance to the second
            // point is noted before the edit, since afterwards both have moved, and the same
            // distance shows that the chain was shifted rather than stretched.
            const auto offset = path (0).getPoint (1)->getPosition().x - path (0).getFilterPoint()->getPosition().x;

            type (*mBar.mFreqReadout, "1k");
            const auto filterX = path (0).getFilterPoint()->getPosition().x;
            EXPECT_EQ (filterX, juce::roundToInt (pixelOf (1000.0)));
            EXPECT_EQ (path (0).getPoint (1)->getPosition().x - filterX, offset);
        }

        TEST_F (TiravoControlBar, AFilterPointsChainTakenAlongByATypedValueStaysWithinTheFrameAndThe36DecibelRows)
        {
            // The filter point sits on the first point (Morph at 0); the chain's other point lies
            // farther from the edge it is typed to than that edge is from the filter point. A drag
            // of the filter point brings its chain back at the release; a typed value is the
            // whole edit, so it must do the same at once. At the 36 dB scale the rows of +-36 dB
            // are the frame's edges: a point above it would give the node a gain beyond 36 dB.
            struct Case { const char* typed; juce::Point<int> other; bool gain; float expected; };
            const Case cases[] { { "10", { 100, 119 }, false, 0.0f },       // x: 400 - 300 -> -200 without the limit
                                 { "22k", { 600, 119 }, false, 1.0f },      // x: 724 + 200 without the limit
                                 { "36", { 300, 20 }, true, 0.0f },         // y: 20 - 119 = -99 without the limit
                                 { "-36", { 300, 218 }, true, 1.0f } };     // y: 218 + 119 = 337 without the limit
            for (const auto& c : cases)
            {
                open ({ recordAt ({ { 300, 119 }, c.other }) }, QRVTiravo::Scale36dB);
                // Morph has to be 0 for the filter point to lie on the first point, and the graph
                // must read the model again before its position is used. The assertion below
                // confirms this starting point, on which the distances in the table depend.
                node().getParameterHandler().setNormalisedValue (QRVParameters::MORPH_INDEX, 0.0f);
                mGraph.updateFromModel();
                mGraph.setCurrentSelection (&path (0), path (0).getFilterPoint());
                ASSERT_EQ (path (0).getFilterPoint()->getPosition(), juce::Point<int> (300, 119)) << c.typed;

                type (c.gain ? *mBar.mGainReadout : *mBar.mFreqReadout, c.typed);

                const auto paths = nodePaths();
                ASSERT_EQ (paths.size(), 1u) << c.typed;
                ASSERT_EQ (paths[0].points.size(), 2) << c.typed;
                const auto& filterPoint = paths[0].points[0];
                const auto& other = paths[0].points[1];
                EXPECT_FLOAT_EQ (c.gain ? filterPoint.y : filterPoint.x, c.expected) << c.typed << ": the typed value";
                EXPECT_FLOAT_EQ (c.gain ? other.y : other.x, c.expected) << c.typed << ": the chain stops at the edge";
                // Checks both coordinates of both points, so a limit on the edited axis cannot
                // push a point out along the other one.
                for (const auto& point : paths[0].points)
                {
                    EXPECT_TRUE (point.x >= 0.0f && point.x <= 1.0f) << c.typed << ": x " << point.x;
                    EXPECT_TRUE (point.y >= 0.0f && point.y <= 1.0f) << c.typed << ": y " << point.y;
                }
            }
        }

        TEST_F (TiravoControlBar, AFrequencyTypedAndLeftByAClickElsewhereMovesTheFilterItWasTypedFor)
        {
            // The field confirms what it holds when it loses the keyboard focus, which a click on
            // the graph takes before the click selects anything: the typed value is the filter's
            // that the bar showed, not lost to what the click selects next.
            struct Case { const char* clicked; juce::Point<int> at; int selectedAfter; };
            // The first click lands on the second filter's point and selects index 1; the second
            // hits nothing, and -1 stands for no selection.
            const Case cases[] { { "the second filter", { 500, 119 }, 1 }, { "the empty graph", { 100, 40 }, -1 } };
            for (const auto& c : cases)
            {
                open ({ recordAt ({ { 200, 119 } }), recordAt ({ { 500, 119 } }) });
                mGraph.updateFromModel();
                mGraph.setCurrentSelection (&path (0), path (0).getFilterPoint());

                click (*mBar.mFreqReadout, { 20, 10 }, leftButton);
                // A label has a text editor only while it is being edited, so the click above must
                // come first. The pointer is not used after the click on the graph, which ends the
                // editing.
                auto* field = mBar.mFreqReadout->mLabel->getCurrentTextEditor();
                ASSERT_NE (field, nullptr) << c.clicked;
                ASSERT_TRUE (field->hasKeyboardFocus (false)) << c.clicked;
                // Puts text into the open field without confirming it; the value takes effect only
                // when the click on the graph takes the focus away.
                field->setText ("2k", true);

                click (mGraph, c.at, leftButton);
                qrvRunMessageLoopFor (50);
                EXPECT_FALSE (mBar.mFreqReadout->isEditingText()) << c.clicked;
                EXPECT_EQ (mGraph.indexOfPath (mGraph.getSelectedPath()), c.selectedAfter) << c.clicked;

                const auto paths = nodePaths();
                ASSERT_EQ (paths.size(), 2u) << c.clicked;
                // Both filters are checked: the first moved to about pixel 473, while the second,
                // which the click may have selected, still stands exactly at 500.
                EXPECT_NEAR (paths[0].points[0].x * graphWidth, pixelOf (2000.0), 0.5) << c.clicked;
                EXPECT_FLOAT_EQ (paths[1].points[0].x, 500.0f / graphWidth) << c.clicked;
            }
        }

        TEST_F (TiravoControlBar, DeleteRemovesTheFilterOrTheSelectedLaterMorphPoint)
        {
            open ({ recordAt ({ { 100, 119 }, { 300, 119 }, { 500, 119 } }), recordAt ({ { 600, 60 } }) });
            // Presses the real button, so its enablement and click handling are part of the check,
            // not just the deletion behind it.
            const auto clickDelete = [this] { click (*mBar.mDeleteButton, mBar.mDeleteButton->getLocalBounds().getCentre(), leftButton); };

            // The third point: it goes, and the second is selected.
            mGraph.setCurrentSelection (&path (0), path (0).getPoint (2));
            clickDelete();
            ASSERT_EQ (nodePaths()[0].points.size(), 2);
            EXPECT_EQ (mGraph.getSelectedPoint(), path (0).getPoint (1));

            // The first point: the whole filter goes.
            mGraph.setCurrentSelection (&path (0), path (0).getPoint (0));
            clickDelete();
            ASSERT_EQ (nodePaths().size(), 1u);
            EXPECT_EQ (nodePaths()[0].points[0].x, 600.0f / graphWidth);

            // The filter point: the whole filter.
            mGraph.setCurrentSelection (&path (0), path (0).getFilterPoint());
            clickDelete();
            EXPECT_TRUE (nodePaths().empty());
            EXPECT_FALSE (mBar.mDeleteButton->isEnabled()) << "nothing left to delete";
            EXPECT_FALSE (mBar.mFilterSelector->isVisible()) << "no filter, no selector";

            // Undo and redo by their buttons, each followed by the enablement check.
            const auto checks = mEditChecks;
            click (*mBar.mUndoButton, mBar.mUndoButton->getLocalBounds().getCentre(), leftButton);
            EXPECT_EQ (nodePaths().size(), 1u);
            EXPECT_EQ (mEditChecks, checks + 1);
            click (*mBar.mRedoButton, mBar.mRedoButton->getLocalBounds().getCentre(), leftButton);
            EXPECT_TRUE (nodePaths().empty());
            EXPECT_EQ (mEditChecks, checks + 2);
        }

        TEST_F (TiravoControlBar, TheFilterSelectorListsTheFiltersAndSelectsOne)
        {
            open ({ recordAt ({ { 100, 119 } }), recordAt ({ { 300, 119 } }), recordAt ({ { 500, 119 } }) });
            auto& selector = mBar.mFilterSelector->getComboBox();
            qrvRunMessageLoopFor (20);

            ASSERT_EQ (selector.getNumItems(), 3);
            EXPECT_EQ (selector.getItemText (2), "3");
            EXPECT_EQ (selector.getSelectedId(), 1);

            // Item ids count from 1 and paths from 0, so id 3 selects path 2, together with its
            // filter point.
            choose (*mBar.mFilterSelector, 3);
            EXPECT_EQ (mGraph.getSelectedPath(), &path (2));
            EXPECT_EQ (mGraph.getSelectedPoint(), path (2).getFilterPoint());
            EXPECT_FALSE (mGraph.getUndoManager().canUndo()) << "showing a filter records nothing";

            // With filters but no selection the selector shows "-" over its empty box.
            mGraph.setCurrentSelection (nullptr, nullptr);
            qrvRunMessageLoopFor (20);
            EXPECT_EQ (selector.getSelectedId(), 0);
            EXPECT_FALSE (mBar.mFreqReadout->mSlider.isVisible());
            EXPECT_FALSE (mBar.mFilterTypeDropdown->isVisible());
            const auto shot = mScene.createComponentSnapshot (mBar.getBounds(), true, 1.0f);
            QRVScreenshots::save (shot, "tiravo-control-bar-no-selection");
            int light = 0;
            // Scans the middle row between the places of the two dots, 23 and 52. One pixel close
            // to the light colour is enough, so the dash's exact width and smoothing do not
            // matter.
            for (int x = 30; x < 45; ++x)
                light += channelDistance (shot.getPixelAt (x, 10), Colors::MONO_000) < 60 ? 1 : 0;
            EXPECT_GT (light, 0) << "the dash";
        }

        //==============================================================================
        TEST_F (TiravoControlBar, TheYScaleOptionKeepsEveryGainAndFollowsUndo)
        {
            // The first point's gain is 6 * (1 - 2 * 40 / 238), about 3.98 dB. Keeping it at the
            // 36 dB scale needs a height near 0.445 instead of 0.168, or about pixel 106.
            open ({ recordAt ({ { 200, 40 }, { 400, 180 } }) }, QRVTiravo::Scale6dB);
            auto& box = mOption.getDropdown().getComboBox();
            EXPECT_EQ (box.getSelectedId(), 1) << "the option shows the node's range";
            const auto before = nodePaths()[0];

            choose (mOption.getDropdown(), 1);
            EXPECT_FALSE (mGraph.getUndoManager().canUndo()) << "the range in force again records nothing";

            choose (mOption.getDropdown(), 3);
            EXPECT_EQ (node().getYScale(), QRVTiravo::Scale36dB);
            const auto after = nodePaths()[0];
            // The tolerance is half a pixel at the new scale: 72 dB over 238 pixels is about 0.30
            // dB each, so rounding to whole pixels can shift a gain by up to 0.15 dB.
            for (int i = 0; i < 2; ++i)
                EXPECT_NEAR (36.0 * (1.0 - 2.0 * after.points[i].y), 6.0 * (1.0 - 2.0 * before.points[i].y), 36.0 / graphHeight) << i;
            EXPECT_LT (std::abs (after.points[0].y - 0.5f), std::abs (before.points[0].y - 0.5f)) << "towards the middle line";

            mGraph.getUndoManager().undo();
            EXPECT_EQ (box.getSelectedId(), 1) << "set back by the undo";
            EXPECT_FALSE (mGraph.getUndoManager().canUndo()) << "without a new step";
            // Lets a late message from the dropdown arrive. If setting it back counted as a user's
            // choice, it would record a new step and the redo would be lost.
            qrvRunMessageLoopFor (20);
            EXPECT_TRUE (mGraph.getUndoManager().canRedo());
        }

        TEST_F (TiravoControlBar, TheYScaleOptionSpansPastItsEdgesWithACentredPurpleChevron)
        {
            open ({});
            // The dropdown starts 10 pixels left of the option and ends at 51, inside the option's
            // width of 56.
            EXPECT_EQ (mOption.getDropdown().getBounds(), juce::Rectangle<int> (-10, 0, 61, 18));
            EXPECT_EQ (mOption.getDropdown().getComboBox().getTooltip(), QRVTiravoTooltips::GainScale);

            const auto shot = mScene.createComponentSnapshot (mOption.getBounds(), true, 1.0f);
            QRVScreenshots::save (shot, "tiravo-y-scale-option");
            QRVScreenshots::save (mScene.createComponentSnapshot (mOption.getBounds(), true, 6.0f), "tiravo-y-scale-option-x6");
            // Sums the coordinates of the purple pixels in the right part of the option; the sums
            // divided by the count give the chevron's centre. The assertion that some were found
            // comes before the divisions, which would otherwise divide by zero.
            int purple = 0, purpleX = 0, purpleY = 0;
            for (int y = 0; y < 18; ++y)
                for (int x = 30; x < 56; ++x)
                    if (channelDistance (shot.getPixelAt (x, y), Colors::PURPS_200) < 40)
                    {
                        ++purple;
                        purpleX += x;
                        purpleY += y;
                    }
            ASSERT_GT (purple, 0);
            EXPECT_NEAR ((double) purpleX / purple, 45.0, 1.0) << "the chevron's centre";
            EXPECT_NEAR ((double) purpleY / purple, 9.0, 1.5);
        }
    }
}
