/*
 * Drives the complete equaliser panel with mouse gestures, messages, parameters and state
 * restores, and checks panel, graph and node against each other. The fixture puts filters in the
 * node first and then builds a scene around the same processor, so the panel reads them as it
 * opens. From there edits run from graph to node, while a load runs from node to graph and is
 * noticed through a load message. Much of the suite concerns that hand-over: a held point, the
 * undo history and edits made halfway through a restore must not disturb the loaded filters. The
 * largest states are checked by comparing pictures with those of a freshly opened panel.
 */
#include "BinaryData.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVNodeDefines.h"
#include "definitions/QRVParameters.h"
#include "definitions/QRVTiravoNodeInfo.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"
#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravoContainer.h"
#include "ui/eqeditor/QRVTiravoView.h"
#include "ui/eqeditor/QRVTiravo_UIControlBar.h"
#include "ui/shell/QRVEffectPanelPresetBar.h"
#include "ui/support/QRVEffectPanelScene.h"
#include "ui/support/QRVGraphRecords.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/support/QRVWindowPixels.h"
#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/controls/QRVKnobContainer.h"
#include "ui/widgets/controls/QRVThreeStateButton.h"
#include "ui/widgets/controls/QRVTwoOptionRadioButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

// The product's panel completed as the main view completes it, on the real effect node: its
// layout, its controls' set-up, the bindings of the eight parameters and five properties both
// ways, the enablement that follows the graph and its history, the loads that reset the graph and
// its history, the faded series/parallel switch, and a picture of the whole panel.

namespace QRVTiravoViewTest
{
    namespace
    {
        using namespace QRVViewTestSupport;
        using QRVGraphRecords::recordAt;
        namespace Colors = QRVInterfaceDefines::Colors;

        // A plain click presses and releases, and a second one that continues it adds a filter.
        // With Ctrl held, a click appends a morph point to the selected filter.
        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
        const juce::ModifierKeys ctrlLeft { juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier };

        // Takes the record by value, so a routing can be put on a temporary from recordAt within
        // an initialiser list.
        QRVTiravo_DSPPath routed (QRVTiravo_DSPPath record, int routing)
        {
            record.routing = routing;
            return record;
        }

        // The scene is declared last and so is destroyed first, while the processor its panel
        // refers to still exists. A test may open several panels one after another, each on
        // whatever the node holds at that moment.
        class TiravoView : public ::testing::Test
        {
        protected:
            /** Puts the paths and Y scale in the node, then opens the panel on it. */
            void open (std::vector<QRVTiravo_DSPPath> paths = {}, QRVTiravo::DBYScale scale = QRVTiravo::Scale18dB)
            {
                // The filters go in before the panel is built, so the panel finds them on opening
                // and no load message is needed.
                node().setDSPPaths (std::move (paths), scale, -1);
                // The new scene is built before the assignment destroys an earlier one, so for a
                // moment two panels share the processor. Tests that must not have this reset the
                // scene themselves.
                mScene = std::make_unique<QRVEffectPanelScene> (mProcessor);
            }

            QRVTiravoNode& node()
            {
                // Relies on the effect node being a QRVTiravoNode, as the cast is dereferenced
                // without a check.
                return *dynamic_cast<QRVTiravoNode*> (mProcessor.getAudioGraphManagerInterface()->getNodeProcessor (QRVNodeDefines::EFFECT_NODE_ID));
            }

            std::vector<QRVTiravo_DSPPath> nodePaths()
            {
                // The audio thread shares these paths through the callback lock. The returned list
                // is complete before the lock goes, since locals are destroyed after the return
                // value has been made.
                const juce::ScopedLock lock (node().getCallbackLock());
                return node().getDSPPaths();
            }

            juce::ValueTree& nodeTree() { return mProcessor.getParameterManagerInterface()->getNodeValueTree (QRVNodeDefines::EFFECT_NODE_ID); }
            QRVParameter& parameter (int index) { return *mProcessor.getParameterManagerInterface()->getParameterForID (index); }
            // The tests look at the graph straight after a post, so they count on the panel having
            // handled the message by the time this returns.
            void post (const juce::String& name) { mProcessor.getMessageManagerInterface()->postMessage (name); }

            QRVTiravoView& panel() { return mScene->mPanel; }
            QRVTiravoComponent& graph() { return *panel().getGraph(); }
            QRVTiravo_UIControlBar& bar() { return *panel().mGraphContainer->mControlBar; }

            /** Morph, Shift, Pinch, Scale and Spread enabled, in that order. */
            std::array<bool, 5> macrosEnabled()
            {
                // The order is that of the expected arrays, not of the knobs on screen, where
                // Spread comes before Scale.
                auto& p = panel();
                return { p.mMorphKnob->isEnabled(), p.mShiftKnob->isEnabled(), p.mPinchKnob->isEnabled(), p.mScaleKnob->isEnabled(),
                         p.mSpreadKnob->isEnabled() };
            }

            /** The plug-in state with the paths in the node, written on the message thread. */
            juce::MemoryBlock stateWith (std::vector<QRVTiravo_DSPPath> paths)
            {
                // The paths stay in the node afterwards. Callers therefore make the state first
                // and then open the panel on other filters, which replaces them.
                node().setDSPPaths (std::move (paths), QRVTiravo::Scale18dB, -1);
                juce::MemoryBlock state;
                mProcessor.getStateInformation (state);
                return state;
            }

            /** Restores the state on a host thread, as JUCE's LV2 wrapper does, while this thread
                runs the message loop. The load's first message is delivered after the restore has
                landed and before its last one, which the panel rebuilds the graph on: `between`
                runs there, in the message loop. Returns once the panel has heard the last one. */
            void restoreOnHostThread (const juce::MemoryBlock& state, const std::function<void()>& between)
            {
                // A plain bool is enough: the callback that sets it and the condition that reads
                // it both run in the message loop on this thread.
                bool finished = false;
                // The witness listens before the host thread starts, so the first message of the
                // load cannot slip past it.
                QRVMessageListener witness (&mProcessor);
                witness.listenToMessage ("PRESET_LOAD_STARTED");
                witness.listenToMessage ("PRESET_LOAD_FINISHED");
                witness.mMessageCallback = [&] (const QRVMessage* message)
                {
                    // Two messages are listened to, so whatever is not the start of the load is
                    // its end.
                    if (message->mName == "PRESET_LOAD_STARTED")
                        between();
                    else
                        finished = true;
                };

                // State and flags are captured by reference, which holds because the thread is
                // joined before this function returns.
                std::thread host ([&] { mProcessor.setStateInformation (state.getData(), (int) state.getSize()); });
                const bool heard = qrvRunMessageLoopUntil ([&finished] { return finished; }, qrvHangGuardMs);
                // Joined before the assertion, which returns from the function on failure:
                // destroying a thread that is still joinable would end the whole test program.
                host.join();
                ASSERT_TRUE (heard);
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            std::unique_ptr<QRVEffectPanelScene> mScene;
        };

        /** Whether two lists hold the same filters at the same points, up to what the stored
            text keeps of a float. */
        bool samePaths (const std::vector<QRVTiravo_DSPPath>& a, const std::vector<QRVTiravo_DSPPath>& b)
        {
            // Checked first, so the loops below can use one index for both lists.
            if (a.size() != b.size())
                return false;
            for (size_t i = 0; i < a.size(); ++i)
            {
                // Filter type, number of points and positions are compared. The routing and the
                // remaining values of a point are left out, so a difference in those does not show
                // here.
                if (a[i].filterType != b[i].filterType || a[i].points.size() != b[i].points.size())
                    return false;
                for (int j = 0; j < a[i].points.size(); ++j)
                    if (std::abs (a[i].points[j].x - b[i].points[j].x) > 1.0e-6f || std::abs (a[i].points[j].y - b[i].points[j].y) > 1.0e-6f)
                        return false;
            }
            return true;
        }

        //==============================================================================
        TEST_F (TiravoView, LaysOutTheEqualiserAndItsControlsOnTheBase)
        {
            open();
            auto& p = panel();
            const std::pair<juce::Component*, juce::Rectangle<int>> bounds[] {
                { p.mGraphContainer.get(), { 6, 31, 734, 282 } },  { p.mYScaleOption.get(), { 23, 311, 56, 18 } },
                { p.mRoutingModeSwitch.get(), { 17, 343, 68, 43 } }, { p.mFilterSoloButton.get(), { 700, 314, 27, 27 } },
                { p.mAdaptiveQButton.get(), { 700, 350, 27, 27 } },  { p.mGraphContainer->mGraph.get(), { 5, 5, 724, 238 } },
                { p.mGraphContainer->mControlBar.get(), { 5, 245, 724, 20 } },
            };
            for (const auto& [component, expected] : bounds)
            {
                EXPECT_EQ (component->getBounds(), expected);
                EXPECT_TRUE (component->isVisible());
            }

            // The macro knobs are placed by their top-left corner and keep their skin's size.
            const std::pair<QRVKnobContainer*, juce::Point<int>> corners[] {
                { p.mMorphKnob.get(), { 86, 301 } }, { p.mShiftKnob.get(), { 229, 301 } }, { p.mPinchKnob.get(), { 345, 301 } },
                { p.mSpreadKnob.get(), { 461, 301 } }, { p.mScaleKnob.get(), { 577, 301 } },
            };
            // A container fresh from its constructor supplies the expected size, so the check
            // holds when the skin's size changes.
            QRVKnobContainer reference (&mProcessor);
            for (const auto& [knob, corner] : corners)
            {
                EXPECT_EQ (knob->getPosition(), corner);
                EXPECT_EQ (knob->getBounds().getWidth(), reference.getWidth());
                EXPECT_EQ (knob->getBounds().getHeight(), reference.getHeight());
                EXPECT_TRUE (knob->isVisible());
            }
        }

        TEST_F (TiravoView, TheEqualiserLiesAboveThePresetBarAndBelowTheFrameKnobs)
        {
            open();
            auto& p = panel();
            // In JUCE a higher child index is drawn further to the front. The order expected is
            // limiter button, equaliser controls, preset bar, graph container, input knob.
            const auto index = [&p] (juce::Component* c) { return p.getIndexOfChildComponent (c); };
            for (juce::Component* control : { (juce::Component*) p.mMorphKnob.get(), (juce::Component*) p.mRoutingModeSwitch.get(),
                                              (juce::Component*) p.mYScaleOption.get(), (juce::Component*) p.mAdaptiveQButton.get() })
            {
                EXPECT_GT (index (control), index (p.mLimiterButton.get()));
                EXPECT_LT (index (control), index (p.mPresetBar.get()));
            }
            EXPECT_GT (index (p.mGraphContainer.get()), index (p.mPresetBar.get()));
            EXPECT_LT (index (p.mGraphContainer.get()), index (p.mInputKnob.get()));
        }

        TEST_F (TiravoView, ControlsCarryTheirTextsStylesIconsAndHelpTexts)
        {
            open();
            auto& p = panel();
            EXPECT_EQ (p.getSubPresetGroupName(), "Tiravo");

            const std::pair<QRVKnobContainer*, juce::String> knobs[] {
                { p.mMorphKnob.get(), QRVTiravoTooltips::Morph }, { p.mShiftKnob.get(), QRVTiravoTooltips::Shift },
                { p.mPinchKnob.get(), QRVTiravoTooltips::Pinch }, { p.mSpreadKnob.get(), QRVTiravoTooltips::Spread },
                { p.mScaleKnob.get(), QRVTiravoTooltips::Scale },
            };
            for (const auto& [knob, tooltip] : knobs)
                EXPECT_EQ (knob->getParameterKnob().getTooltip(), tooltip);

            EXPECT_EQ (p.mRoutingModeSwitch->mFirstOptionText, "Series");
            EXPECT_EQ (p.mRoutingModeSwitch->mSecondOptionText, "Parallel");
            EXPECT_EQ (p.mRoutingModeSwitch->mStyleType, QRVTwoOptionRadioButtonStyle::Vertical);
            EXPECT_TRUE (p.mRoutingModeSwitch->mFadeAroundClick);
            EXPECT_EQ (p.mRoutingModeSwitch->getTooltip(), QRVTiravoTooltips::SeriesParallel);

            const std::tuple<QRVButton*, const void*, juce::String> buttons[] {
                { p.mFilterSoloButton.get(), BinaryData::Headphones_svg, QRVTiravoTooltips::FilterSolo },
                { p.mAdaptiveQButton.get(), BinaryData::Adaptive_Q_Icon_svg, QRVTiravoTooltips::AdaptiveQ },
            };
            for (const auto& [button, icon, tooltip] : buttons)
            {
                EXPECT_EQ (button->mButtonStyleType, QRVButtonStyle::NeumorphicSVG);
                // Compares addresses, not contents: the button has to use the embedded icon
                // itself, and another icon with equal bytes would fail.
                EXPECT_EQ (button->getButtonStyle()->mIcon.getData(), icon);
                EXPECT_EQ (button->getTooltip(), tooltip);
            }

            auto& box = p.mYScaleOption->getDropdown().getComboBox();
            ASSERT_EQ (box.getNumItems(), 3);
            EXPECT_EQ (box.getItemText (0), "6 dB");
            EXPECT_EQ (box.getItemText (2), "36 dB");
        }

        TEST_F (TiravoView, TheYScaleOptionShowsTheNodesScaleAndAChoiceReachesTheGraph)
        {
            open ({ recordAt ({ { 300, 100 } }) }, QRVTiravo::Scale36dB);
            auto& box = panel().mYScaleOption->getDropdown().getComboBox();
            EXPECT_EQ (box.getSelectedItemIndex(), 2);
            EXPECT_EQ (graph().getYScale(), QRVTiravo::Scale36dB);
            EXPECT_FALSE (graph().getUndoManager().canUndo()) << "following the node records nothing";

            // The synchronous notification runs the panel's handler before the call returns, so
            // graph, node and undo button can be checked at once. Item 0 stands for the 6 dB scale
            // and item 2 for 36 dB.
            box.setSelectedItemIndex (0, juce::sendNotificationSync);
            EXPECT_EQ (graph().getYScale(), QRVTiravo::Scale6dB);
            EXPECT_EQ (node().getYScale(), QRVTiravo::Scale6dB);
            EXPECT_TRUE (bar().mUndoButton->isEnabled()) << "the user's choice is one step, and the panel hears of it";
        }

        //==============================================================================
        TEST_F (TiravoView, TheMacrosFollowWhatTheLoadedGraphHolds)
        {
            open();
            struct Case
            {
                const char* what;
                std::vector<QRVTiravo_DSPPath> paths;
                std::array<bool, 5> expected;   // Morph, Shift, Pinch, Scale, Spread
            };
            // Taken together the rows fix the rules. Morph needs a filter with at least two
            // points, Spread needs a filter with routing 3, and the other three need just one
            // filter of any kind. The fourth row has a two-point filter but no stereo one, which
            // gives Morph without Spread; the fifth has the reverse.
            const Case cases[] {
                { "no filter", {}, { false, false, false, false, false } },
                { "one stereo point", { recordAt ({ { 300, 100 } }) }, { false, true, true, true, true } },
                { "a stereo morph path", { recordAt ({ { 300, 100 }, { 500, 60 } }) }, { true, true, true, true, true } },
                { "left, right, mid and side only",
                  { routed (recordAt ({ { 100, 100 } }), 1), routed (recordAt ({ { 200, 100 }, { 250, 90 } }), 2),
                    routed (recordAt ({ { 300, 100 } }), 4), routed (recordAt ({ { 400, 100 } }), 5) },
                  { true, true, true, true, false } },
                { "one side filter among them stereo", { routed (recordAt ({ { 100, 100 } }), 5), recordAt ({ { 400, 100 } }) },
                  { false, true, true, true, true } },
            };
            for (const auto& c : cases)
            {
                // The same panel stays open for all rows, so each starts from the enablement of
                // the one before, and knobs have to switch off as well as on. The node alone
                // changes here; the panel follows with the message.
                node().setDSPPaths (c.paths, QRVTiravo::Scale18dB, -1);
                post ("PRESET_LOAD_FINISHED");
                EXPECT_EQ (graph().getNumPaths(), (int) c.paths.size()) << c.what;
                EXPECT_EQ (macrosEnabled(), c.expected) << c.what;
                // The frame's own controls stay enabled whatever the graph holds.
                EXPECT_TRUE (panel().mInputKnob->isEnabled());
                EXPECT_TRUE (panel().mRoutingModeSwitch->isEnabled());
            }
        }

        TEST_F (TiravoView, APointAddedWithTheMouseEnablesMorphAndAStereoRoutingEnablesSpread)
        {
            // A single point routed to the left channel: Shift, Pinch and Scale have something to
            // move, while Morph and Spread do not yet.
            open ({ routed (recordAt ({ { 300, 119 } }), 1) });
            EXPECT_EQ (macrosEnabled(), (std::array<bool, 5> { false, true, true, true, false }));

            // The first filter is selected on opening: a Ctrl-click appends a morph point to it.
            ASSERT_NE (graph().getSelectedPath(), nullptr);
            click (graph(), { 600, 40 }, ctrlLeft);
            ASSERT_EQ (graph().getPath (0)->getNumPoints(), 2);
            EXPECT_TRUE (panel().mMorphKnob->isEnabled());
            EXPECT_FALSE (panel().mSpreadKnob->isEnabled());

            // The dropdown's item id is the routing number itself, here 3 for stereo. The change
            // goes through the control so that the panel hears of it as it would from a user.
            bar().mRoutingDropdown->getComboBox().setSelectedId (3, juce::sendNotificationSync);
            ASSERT_EQ (graph().getPath (0)->mRouting, 3);
            EXPECT_TRUE (panel().mSpreadKnob->isEnabled());

            // Deleting the filter leaves nothing to move.
            graph().deletePath (graph().getPath (0));
            EXPECT_EQ (macrosEnabled(), (std::array<bool, 5> { false, false, false, false, false }));
        }

        TEST_F (TiravoView, UndoAndRedoFollowTheHistoryAndEitherLoadClearsIt)
        {
            for (const juce::String message : { "PRESET_LOAD_FINISHED", "SUB_PRESET_LOAD_FINISHED" })
            {
                open ({ recordAt ({ { 300, 119 } }) });
                EXPECT_FALSE (bar().mUndoButton->isEnabled()) << message;
                EXPECT_FALSE (bar().mRedoButton->isEnabled());

                // Two edits and one undo leave a step in each direction, so both buttons are
                // enabled before the load and the load has something to clear in each.
                click (graph(), { 600, 40 }, ctrlLeft);
                click (graph(), { 650, 200 }, ctrlLeft);
                EXPECT_TRUE (bar().mUndoButton->isEnabled());
                click (*bar().mUndoButton, { 10, 10 }, leftButton);
                EXPECT_TRUE (bar().mUndoButton->isEnabled());
                EXPECT_TRUE (bar().mRedoButton->isEnabled());

                // Another filter set arrives by a load: the graph shows it and cannot step back past it.
                const std::vector<QRVTiravo_DSPPath> loaded { recordAt ({ { 100, 50 } }), recordAt ({ { 500, 180 }, { 600, 200 } }) };
                // Imitates a load: the filters reach the node behind the graph's back, and the
                // message then makes the graph fetch them.
                node().setDSPPaths (loaded, QRVTiravo::Scale18dB, -1);
                post (message);
                EXPECT_EQ (graph().getNumPaths(), 2) << message;
                EXPECT_FALSE (graph().getUndoManager().canUndo());
                EXPECT_FALSE (bar().mUndoButton->isEnabled()) << message;
                EXPECT_FALSE (bar().mRedoButton->isEnabled()) << message;
                EXPECT_EQ (nodePaths().size(), 2u) << "the loaded state is recorded back to the node";
                EXPECT_TRUE (panel().mMorphKnob->isEnabled());
                // Removes this panel before the next round puts its own filters in the node, so
                // one panel at a time reacts.
                mScene.reset();
            }
        }

        TEST_F (TiravoView, ALoadWhileTheMouseHoldsAFilterLetsGoOfItAndKeepsTheLoadedFilters)
        {
            // The load builds the filters anew: the held point goes, and the release that follows
            // reaches no point. Nothing may stay held: the node would solo a filter of the loaded
            // set, and undo and redo, which wait for the release, would wait for ever.
            for (const juce::String message : { "PRESET_LOAD_FINISHED", "SUB_PRESET_LOAD_FINISHED" })
            {
                open ({ recordAt ({ { 300, 119 } }), recordAt ({ { 500, 119 } }) });
                // With solo switched on, a filter that stayed selected in the node would go on
                // being soloed, which is the state the checks after the release rule out.
                node().getStateTree().setProperty (QRVTiravoNodeInfo::SoloFilterDifferencePropertyIdentifier, true, nullptr);
                click (graph(), { 600, 40 }, ctrlLeft);   // an edit before, which the load makes unreachable

                press (graph(), { 500, 119 }, leftButton);
                dragTo (graph(), { 520, 100 }, leftButton);
                // Confirms that the second filter is really held in the node before the load.
                // Otherwise the -1 expected later would prove nothing.
                ASSERT_EQ (node().getSelectedPathIndex(), 1) << message;

                const std::vector<QRVTiravo_DSPPath> loaded { recordAt ({ { 100, 50 } }), recordAt ({ { 400, 180 } }) };
                node().setDSPPaths (loaded, QRVTiravo::Scale18dB, -1);
                post (message);
                // The button comes up where the drag ended, after the graph has already replaced
                // the point that was pressed.
                release (graph(), { 520, 100 });

                EXPECT_EQ (node().getSelectedPathIndex(), -1) << message;
                // Exact equality is possible because these records went directly into the node.
                // The tests that go through a stored state compare with samePaths.
                EXPECT_EQ (nodePaths(), loaded) << message;
                EXPECT_FALSE (graph().getModel().isPointPressed()) << message;

                // The history works on the loaded filters: a point appended to the selected first
                // one is undone, back to them, and no step leads back past the load.
                click (graph(), { 600, 40 }, ctrlLeft);
                ASSERT_EQ (nodePaths().size(), 2u) << message;
                EXPECT_EQ (nodePaths()[0].points.size(), 2) << message;
                EXPECT_TRUE (bar().mUndoButton->isEnabled()) << message;
                EXPECT_TRUE (graph().undo()) << message;
                EXPECT_EQ (nodePaths(), loaded) << message;
                // The second undo has to fail: the one step available is the point appended after
                // the load, and the Ctrl-click made before it is gone.
                EXPECT_FALSE (graph().undo()) << message;
                mScene.reset();
            }
        }

        TEST_F (TiravoView, OtherMessagesLeaveTheGraphAndItsHistoryAlone)
        {
            open ({ recordAt ({ { 300, 119 } }) });
            click (graph(), { 600, 40 }, ctrlLeft);
            ASSERT_TRUE (graph().getUndoManager().canUndo());

            // Empties the node without telling the graph. Had one of the messages below triggered
            // a rebuild, the graph would show no filter instead of one with two points.
            node().setDSPPaths ({}, QRVTiravo::Scale18dB, -1);
            post ("SUB_PRESET_SAVED");
            post ("TOOLTIP_STATE_CHANGED");
            QRVMessage other { "PERFORM_PRESET_LOAD_STATE_VALIDATIONS", {}, {}, {}, {} };
            panel().messageReceived (&other);
            // A null message must be ignored like any other that is not a load.
            panel().messageReceived (nullptr);

            EXPECT_EQ (graph().getNumPaths(), 1);
            EXPECT_EQ (graph().getPath (0)->getNumPoints(), 2);
            EXPECT_TRUE (graph().getUndoManager().canUndo());
            EXPECT_TRUE (bar().mUndoButton->isEnabled());
        }

        TEST_F (TiravoView, AGraphEditBetweenAHostThreadRestoreAndTheLoadsEndLeavesTheRestoredFilters)
        {
            // A host restores on its own thread while the message thread is held; the graph hears
            // of the load only from its last message. What the mouse does on the graph in between
            // works on the filters from before the restore and must not go back over the restored
            // ones; once the graph shows them, what the mouse does stays.
            const std::vector<QRVTiravo_DSPPath> saved { recordAt ({ { 100, 50 } }), recordAt ({ { 500, 180 }, { 600, 200 } }) };
            // Two filters, one of them with two points, so a comparison notices the graph's single
            // older filter as well as a lost morph point.
            struct Case
            {
                const char* what;
                // The three steps run before the restore, inside the message loop once the restore
                // has landed, and after the load's last message. A gesture can so be spread over
                // the whole load, as in the last case with its press, drag and release.
                std::function<void()> before, between, after;
            };
            const auto none = [] {};
            const Case cases[] {
                { "a double-click adds a filter", none,
                  [this] { click (graph(), { 650, 60 }, leftButton); click (graph(), { 650, 60 }, leftButton, ClickCount::continuesPrevious); },
                  none },
                { "a step back to before an edit made before the restore",
                  [this] { click (graph(), { 600, 40 }, ctrlLeft); },
                  [this] { click (*bar().mUndoButton, { 10, 10 }, leftButton); },
                  none },
                { "a filter point dragged", none,
                  [this] { press (graph(), { 300, 119 }, leftButton); dragTo (graph(), { 400, 80 }, leftButton); release (graph(), { 400, 80 }); },
                  none },
                { "a filter point held across the restore",
                  [this] { press (graph(), { 300, 119 }, leftButton); },
                  [this] { dragTo (graph(), { 400, 80 }, leftButton); },
                  [this] { release (graph(), { 400, 80 }); } },
            };
            for (const auto& c : cases)
            {
                // Writing the state puts the saved filters in the node; opening the panel then
                // replaces them with one other filter. In the reverse order the graph would
                // already show what the restore brings.
                const auto state = stateWith (saved);
                open ({ recordAt ({ { 300, 119 } }) });
                c.before();

                restoreOnHostThread (state, [&]
                {
                    // Proves that the gesture below meets a node that already holds the restored
                    // filters while the graph still shows the old one.
                    EXPECT_TRUE (samePaths (nodePaths(), saved)) << c.what << ": the restore has landed";
                    c.between();
                });
                c.after();

                // Compared within a small tolerance, since the state keeps its numbers as text.
                EXPECT_TRUE (samePaths (nodePaths(), saved)) << c.what << ": the node holds " << nodePaths().size() << " filters";
                EXPECT_EQ (graph().getNumPaths(), 2) << c.what;
                EXPECT_FALSE (graph().getUndoManager().canUndo()) << c.what;

                // What the mouse does once the graph shows the restored filters stays.
                click (graph(), { 650, 60 }, leftButton);
                // Continuing the previous click makes the pair a double-click, which adds a third
                // filter behind the two restored ones.
                click (graph(), { 650, 60 }, leftButton, ClickCount::continuesPrevious);
                const auto edited = nodePaths();
                EXPECT_EQ (edited.size(), 3u) << c.what;
                // The size is tested first so that the first two elements are read only when they
                // exist.
                EXPECT_TRUE (edited.size() == 3u && samePaths ({ edited[0], edited[1] }, saved)) << c.what;
                mScene.reset();
            }
        }

        TEST_F (TiravoView, AFilterHeldWhileTheGraphRebuildsItsFiltersIsLetGo)
        {
            // A load or a new size rebuilds the graph's filters while the mouse may hold one. The
            // view that the release would reach goes with them: the node must not keep soloing a
            // filter, nor the history stay held, once the button is up.
            const auto state = stateWith ({ recordAt ({ { 100, 50 } }), recordAt ({ { 500, 180 } }) });
            // Both cases make the graph replace its filters between the press and the release;
            // they differ in what sets it off, a restored state or a change of size.
            struct Case
            {
                const char* what;
                std::function<void()> rebuild;
            };
            const Case cases[] {
                { "a host state restored", [this, &state] { mProcessor.setStateInformation (state.getData(), (int) state.getSize()); } },
                { "a new size", [this] { graph().setSize (graph().getWidth() - 10, graph().getHeight()); } },
            };
            for (const auto& c : cases)
            {
                open ({ recordAt ({ { 300, 119 } }), recordAt ({ { 500, 119 } }) });
                // With solo on, the node's selected index decides what is heard, so an index left
                // at 1 would outlast the gesture.
                nodeTree().setProperty (QRVTiravoNodeInfo::SoloFilterDifferencePropertyIdentifier, true, nullptr);
                press (graph(), { 500, 119 }, leftButton);
                ASSERT_EQ (node().getSelectedPathIndex(), 1) << c.what;

                c.rebuild();
                // The release happens at the point of the press, but the view that took the press
                // has been replaced by then.
                release (graph(), { 500, 119 });
                EXPECT_EQ (node().getSelectedPathIndex(), -1) << c.what;
                EXPECT_FALSE (graph().getModel().isPointPressed()) << c.what;

                // A new edit and its undo show that the history is no longer waiting for a
                // release.
                click (graph(), { 650, 60 }, ctrlLeft);
                EXPECT_TRUE (graph().undo()) << c.what << ": the history takes a step back";
                mScene.reset();
            }
        }

        //==============================================================================
        TEST_F (TiravoView, EachKnobMovesItsParameterAndFollowsIt)
        {
            // A stereo filter with two points enables all five macro knobs, as the enablement
            // table above shows. A disabled knob would not follow the drag below.
            open ({ recordAt ({ { 300, 100 }, { 500, 60 } }) });
            auto& p = panel();
            const std::pair<QRVKnobContainer*, int> knobs[] {
                { p.mInputKnob.get(), QRVParameters::INPUT_GAIN_INDEX },  { p.mOutputKnob.get(), QRVParameters::OUTPUT_GAIN_INDEX },
                { p.mDryWetKnob.get(), QRVParameters::WET_DRY_INDEX },    { p.mMorphKnob.get(), QRVParameters::MORPH_INDEX },
                { p.mShiftKnob.get(), QRVParameters::OFFSET_INDEX },      { p.mPinchKnob.get(), QRVParameters::PINCH_INDEX },
                { p.mSpreadKnob.get(), QRVParameters::SPREAD_INDEX },     { p.mScaleKnob.get(), QRVParameters::SCALE_INDEX },
            };
            for (const auto& [knob, index] : knobs)
            {
                const juce::String id = QRVParameters::StringID[index];
                ASSERT_NE (knob->getParameter(), nullptr) << id;
                EXPECT_EQ (knob->getParameter()->getParameterIndex(), index) << id;
                EXPECT_EQ (knob->getParameter(), &parameter (index)) << id;
                EXPECT_TRUE (knob->isVisible()) << id;

                // The parameter moves the knob.
                parameter (index).setValueNotifyingHost (0.25f);
                // The parameter's change reaches the knob through the message loop, so the loop
                // runs for 20 ms before the knob is read.
                qrvRunMessageLoopFor (20);
                EXPECT_NEAR (knob->getParameterKnob().getValue(), parameter (index).getMappedValue(), 1.0e-4) << id;

                // A drag of the knob moves the parameter.
                auto& slider = knob->getParameterKnob();
                const auto centre = slider.getLocalBounds().getCentre();
                press (slider, centre, leftButton);
                // Four steps of 10 pixels to the right and up, ending at 40, -40 from the centre.
                // Both directions are used together, and the value has to rise from 0.25 to above
                // 0.26.
                for (int step = 1; step <= 4; ++step)
                    dragTo (slider, centre + juce::Point<int> (10 * step, -10 * step), leftButton);
                release (slider, centre + juce::Point<int> (40, -40));
                EXPECT_GT (parameter (index).getValue(), 0.25f + 0.01f) << id;
                // After the drag the comparison runs the other way: the parameter has to agree
                // with the position the user gave the knob.
                EXPECT_NEAR (slider.getValue(), parameter (index).getMappedValue(), 1.0e-4) << id;
            }
        }

        TEST_F (TiravoView, TheSwitchesWriteTheNodesPropertiesAndFollowThem)
        {
            open ({ recordAt ({ { 300, 100 } }) });
            auto& p = panel();
            using namespace QRVTiravoNodeInfo;

            struct Toggle
            {
                juce::Button* button;
                juce::Identifier property;
            };
            // All four buttons go through the same round: agree with the tree, change it by a
            // click, and follow it back.
            for (const auto& [button, property] : { Toggle { p.mFilterSoloButton.get(), SoloFilterDifferencePropertyIdentifier },
                                                    Toggle { p.mAdaptiveQButton.get(), AdaptiveQModePropertyIdentifier },
                                                    Toggle { p.mInputSendButton.get(), InputSendModePropertyIdentifier },
                                                    Toggle { p.mRoutingModeSwitch.get(), ParallelModePropertyIdentifier } })
            {
                const bool before = nodeTree()[property];
                EXPECT_EQ (button->getToggleState(), before) << property.toString();
                // The click lands 8 pixels above the bottom edge. On the routing switch, which is
                // 43 pixels high, that is y = 35 in its lower half; for plain buttons any place
                // inside would do.
                click (*button, { button->getWidth() / 2, button->getHeight() - 8 }, leftButton);
                EXPECT_EQ ((bool) nodeTree()[property], ! before) << property.toString();
                EXPECT_EQ (button->getToggleState(), ! before) << property.toString();

                // Writing the old value into the tree tests the opposite direction and also leaves
                // the property as the test found it.
                nodeTree().setProperty (property, before, nullptr);
                EXPECT_EQ (button->getToggleState(), before) << property.toString();
            }

            // The limiter steps through its three states.
            const int state = nodeTree()[LimitingOptionPropertyIdentifier];
            click (*p.mLimiterButton, { 10, 10 }, leftButton);
            // The starting state comes from the tree and the next one from the button's own rule,
            // so the check does not depend on the default. Afterwards 2 is written to the tree and
            // the button has to show it.
            EXPECT_EQ ((int) nodeTree()[LimitingOptionPropertyIdentifier], QRVThreeStateButton::getNextState (state));
            nodeTree().setProperty (LimitingOptionPropertyIdentifier, 2, nullptr);
            EXPECT_EQ (p.mLimiterButton->getCurrentState(), 2);
        }

        TEST_F (TiravoView, SeriesParallelIsWrittenOnSilenceAndTheAudioComesBack)
        {
            mProcessor.prepareToPlay (48000.0, 64);
            open ({ recordAt ({ { 300, 100 } }), recordAt ({ { 500, 60 } }) });
            QRVTestAudioThread audio (mProcessor);
            // Waits for more than 20 blocks, so that the audio is running when the switch is
            // clicked and there is output to fade.
            qrvRunMessageLoopUntil ([&audio] { return audio.mBlocks > 20; });

            // JUCE calls value tree listeners synchronously from setProperty, so this one sees the
            // fade stage at the very moment of the write, before the audio can come back.
            struct AtWrite : juce::ValueTree::Listener
            {
                explicit AtWrite (TiravoAudioProcessor& p) : processor (p) {}
                void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
                {
                    if (id != QRVTiravoNodeInfo::ParallelModePropertyIdentifier)
                        return;
                    // The audio thread moves the fade stage on, hence the processor's callback
                    // lock around the reading.
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    fadedOut = processor.getFadeOutStage().isFadedOut();
                    ++writes;
                }
                TiravoAudioProcessor& processor;
                bool fadedOut = false;
                int writes = 0;
            } atWrite { mProcessor };
            nodeTree().addListener (&atWrite);

            const bool before = nodeTree()[QRVTiravoNodeInfo::ParallelModePropertyIdentifier];
            auto& sw = *panel().mRoutingModeSwitch;
            click (sw, { 30, 32 }, leftButton);
            // Removed as soon as the click returns, so the write has to happen within the click
            // itself, and the tree keeps no pointer to a local object.
            nodeTree().removeListener (&atWrite);

            // Exactly one write: a switch that wrote once before the fade and again after it would
            // fail.
            EXPECT_EQ (atWrite.writes, 1);
            EXPECT_TRUE (atWrite.fadedOut) << "the property changes while the output is faded out";
            EXPECT_NE ((bool) nodeTree()[QRVTiravoNodeInfo::ParallelModePropertyIdentifier], before);
            // Both conditions are needed, since an output still on its way down is not yet faded
            // out but has not come back either.
            EXPECT_TRUE (qrvRunMessageLoopUntil ([this] {
                const juce::ScopedLock lock (mProcessor.getCallbackLock());
                return ! mProcessor.getFadeOutStage().isFadedOut() && ! mProcessor.getFadeOutStage().isFadingOut();
            })) << "and the audio fades back in";
        }

        //==============================================================================
        /** As many filters of as many points as a stored state carries, zigzagging across the
            graph with bent segments, each filter at a height of its own. */
        std::vector<QRVTiravo_DSPPath> largestState()
        {
            // Points run from x = 0.05 to 0.95. The filters' base heights start at 0.2 and stay
            // below 0.8, and neighbouring points lie 0.05 above and below the base: the first
            // filter alternates between y = 0.15 and 0.25. Everything therefore stays inside the
            // graph's unit range.
            std::vector<QRVTiravo_DSPPath> records;
            for (int p = 0; p < QRVTiravo_DSPPath::maxPaths; ++p)
            {
                QRVTiravo_DSPPath record;
                const auto base = 0.2f + 0.6f * (float) p / (float) QRVTiravo_DSPPath::maxPaths;
                for (int i = 0; i < QRVTiravo_DSPPath::maxPoints; ++i)
                {
                    const auto x = 0.05f + 0.9f * (float) i / (float) (QRVTiravo_DSPPath::maxPoints - 1);
                    record.points.add ({ x, base + ((i % 2) == 0 ? -0.05f : 0.05f), x - 0.005f, base });
                }
                // Cycles through the types 0 to 6, so the pictures contain each of these shapes
                // several times.
                record.filterType = p % 7;
                records.push_back (record);
            }
            return records;
        }

        /** The whole panel with the first filter selected, then the 41st; or only the graph. */
        std::vector<juce::Image> pictures (QRVEffectPanelScene& scene, bool graphOnly = false)
        {
            auto& graph = *scene.mPanel.getGraph();
            const auto area = graphOnly ? scene.mScene.getLocalArea (&graph, graph.getLocalBounds()) : scene.mScene.getLocalBounds();
            std::vector<juce::Image> taken;
            for (const auto selected : { 0, 40 })
            {
                // Takes effect on the graph and remains after the call: the 41st filter is still
                // selected when the pictures have been returned. The state has to hold at least 41
                // filters.
                graph.setCurrentSelection (graph.getPath (selected), graph.getPath (selected)->getFilterPoint());
                taken.push_back (scene.mScene.createComponentSnapshot (area, true, 1.0f));
            }
            return taken;
        }

        TEST_F (TiravoView, TheLargestStateLoadedIntoTheOpenPanelDrawsWhatAPanelOpenedOnItDraws)
        {
            // The panel opened on the state, with the first filter and then the 41st selected.
            const auto records = largestState();
            open (records);
            const auto opened = pictures (*mScene);
            // Counted with the 41st filter selected, the same selection as at the second count, so
            // a difference means views that were not removed.
            const auto children = graph().getNumChildComponents();

            // A panel open on one filter, into which the state is loaded.
            open ({ recordAt ({ { 300, 119 }, { 400, 60 } }) });
            node().setDSPPaths (records, QRVTiravo::Scale18dB, -1);
            // Without the message the graph would keep its single filter and its two points, and
            // the pictures would differ.
            post ("PRESET_LOAD_FINISHED");
            ASSERT_EQ (graph().getNumPaths(), QRVTiravo_DSPPath::maxPaths);
            const auto loaded = pictures (*mScene);

            EXPECT_EQ (graph().getNumChildComponents(), children) << "no view left behind";
            for (size_t i = 0; i < opened.size(); ++i)
            {
                // Saved before the comparison, so the picture is there to look at when the test
                // fails.
                QRVScreenshots::save (loaded[i], "tiravo-panel-largest-state-" + juce::String ((int) i));
                EXPECT_TRUE (identical (opened[i], loaded[i])) << "largest difference " << largestDifference (opened[i], loaded[i]);
            }

            // The selected filter's morph points are shown where their records put them.
            for (int i = 0; i < QRVTiravo_DSPPath::maxPoints; i += 9)
            {
                // Filter 40 is the one that the pictures left selected. Every ninth point is
                // checked, with the record's normalised position scaled by the graph's size and
                // rounded to whole pixels.
                const auto& point = *graph().getPath (40)->getPoint (i);
                const auto& record = records[40].points[i];
                EXPECT_TRUE (point.isVisible());
                EXPECT_EQ (point.getBounds().getCentre(), juce::Point<int> (juce::roundToInt (record.x * (float) graph().getWidth()),
                                                                            juce::roundToInt (record.y * (float) graph().getHeight())));
            }
            // Filter 0 was selected for the first picture and has lost the selection since, so its
            // morph points have to be hidden again.
            EXPECT_FALSE (graph().getPath (0)->getPoint (1)->isVisible());
        }

        TEST_F (TiravoView, TheLargestStateDrawsAfterEachStepOfItsHistoryWhatAPanelOpenedOnTheStepsOutcomeDraws)
        {
            // A drag of a morph point and a new Y scale, both stepped back and forth again: after
            // each step, the pictures of the graph (the history's buttons differ) and what the node
            // holds then. A step of the history builds the filters anew, as a panel opened on its
            // outcome does.
            open (largestState());
            auto& model = graph().getEditModel();
            // Goes through the model with press, drag and release, so the whole move of the first
            // filter's point 10 is one step of the history.
            model.pressPoint ({ 0, 10 });
            model.dragPointTo (model.getPointPosition (0, 10).roundToInt().translated (30, -40));
            model.releasePoint();
            // The second recorded step. Undo takes the two back in reverse order, the scale first
            // and then the drag, and redo repeats them in the order they were made.
            graph().setCurrentYScale (QRVTiravo::Scale36dB, true);

            struct Step { const char* name; std::vector<QRVTiravo_DSPPath> paths; QRVTiravo::DBYScale scale; std::vector<juce::Image> taken; };
            std::vector<Step> steps;
            // Takes undo or redo as a member pointer and stores the outcome under a name. An
            // assertion that fails in here leaves just this function, which is why the number of
            // steps is checked afterwards.
            const auto step = [&] (const char* name, bool (QRVTiravoComponent::*gesture)())
            {
                ASSERT_TRUE ((graph().*gesture)());
                // Runs the graph's frame callback by hand, so that what it does per frame is done
                // before the picture is taken and no display refresh has to be waited for.
                graph().onVBlankCallback();
                steps.push_back ({ name, nodePaths(), node().getYScale(), pictures (*mScene, true) });
            };
            step ("undo-scale", &QRVTiravoComponent::undo);
            step ("undo-drag", &QRVTiravoComponent::undo);
            step ("redo-drag", &QRVTiravoComponent::redo);
            step ("redo-scale", &QRVTiravoComponent::redo);
            ASSERT_EQ (steps.size(), 4u);
            EXPECT_EQ (steps[0].scale, QRVTiravo::Scale18dB);
            EXPECT_EQ (steps[3].scale, QRVTiravo::Scale36dB);
            // Step 0 has the scale undone but the drag still in place, and step 1 has both undone.
            // Equal paths would mean that the drag had changed nothing and the comparison was
            // empty.
            EXPECT_FALSE (samePaths (steps[0].paths, steps[1].paths)) << "the drag moved a point";

            for (const auto& taken : steps)
            {
                // A new panel on the recorded paths and scale gives the expected pictures. It has
                // no history, so the comparison is limited to the graph.
                open (taken.paths, taken.scale);
                const auto expected = pictures (*mScene, true);
                for (size_t i = 0; i < expected.size(); ++i)
                {
                    QRVScreenshots::save (taken.taken[i], "tiravo-largest-state-" + juce::String (taken.name) + "-" + juce::String ((int) i));
                    EXPECT_TRUE (identical (expected[i], taken.taken[i])) << taken.name << ", largest difference " << largestDifference (expected[i], taken.taken[i]);
                }
            }
        }

        TEST_F (TiravoView, TheGraphFollowsItsWindowMinimisedAndShownAgainByTheWindowManager)
        {
            // Read once the window is up, as every move of a point reads it; the window manager's
            // changes arrive later, as property events of the window.
            open ({ recordAt ({ { 300, 119 } }) });
            auto* const window = mScene->mScene.getPeer()->getNativeHandle();
            // Has to hold before minimising, or the wait below would end at once without any
            // change having arrived.
            ASSERT_TRUE (graph().isShowing());

            qrvSetWindowManagerState (window, true);
            // The state arrives as a window event, so the message loop has to run until the graph
            // notices. The guard time ends the wait if it does not.
            EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return ! graph().isShowing(); }, qrvHangGuardMs));
            EXPECT_TRUE (mScene->mScene.getPeer()->isMinimised());

            qrvSetWindowManagerState (window, false);
            EXPECT_TRUE (qrvRunMessageLoopUntil ([this] { return graph().isShowing(); }, qrvHangGuardMs));
        }

        TEST_F (TiravoView, APictureOfTheWholePanelWithThreeFilters)
        {
            mProcessor.prepareToPlay (48000.0, 64);
            // Three kinds of filter in one picture: a single stereo point, a morph path of three
            // points, and one routed to the left channel.
            open ({ recordAt ({ { 120, 150 } }, 2), recordAt ({ { 300, 80 }, { 450, 60 }, { 600, 140 } }),
                    routed (recordAt ({ { 650, 200 } }, 0), 1) });
            QRVTestAudioThread audio (mProcessor);
            // Selects the middle point of the morph path, so that the picture shows a selected
            // filter with its morph points.
            graph().setCurrentSelection (graph().getPath (1), graph().getPath (1)->getPoint (1));
            parameter (QRVParameters::MORPH_INDEX).setValueNotifyingHost (0.3f);
            // Gives the knob, the curves and the meter time to follow the new Morph value and the
            // audio before the picture is taken.
            qrvRunMessageLoopFor (400);
            // A half-scale signal is 20 * log10 (0.5), about -6.02 dB, so the meter passes -7
            // shortly before it reaches its final reading. Asserted, since the pixel check on the
            // meter below needs it lit.
            ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return panel().mInputMeter->mBallistics.mLeft.mFast > -7.0f; }));

            const auto picture = mScene->mWindow->snapshot();
            EXPECT_TRUE (QRVScreenshots::save (picture, "tiravo-panel").existsAsFile());
            const auto doubled = mScene->mScene.createComponentSnapshot (mScene->mScene.getLocalBounds(), true, 2.0f);
            EXPECT_TRUE (QRVScreenshots::save (doubled, "tiravo-panel-scale-2").existsAsFile());

            // The graph's first filter in its colour, the input meter lit by the half-scale input.
            const auto graphOrigin = graph().getScreenPosition() - mScene->mScene.getScreenPosition();
            // The first filter's point lies at 120, 150 in the graph; adding the graph's origin
            // turns this into picture coordinates. The pixel is taken 5 to the right of the
            // centre, and each small difference in colour is allowed up to 2.
            EXPECT_LE (channelDistance (picture.getPixelAt (graphOrigin.x + 120 + 5, graphOrigin.y + 150), Colors::RED_100), 2);
            const auto meter = panel().mInputMeter->getBounds();
            // Taken near the lower end of the meter, 5 pixels in from the left and 4 up from the
            // bottom, the part that lights first.
            EXPECT_LE (channelDistance (picture.getPixelAt (meter.getX() + 5, meter.getBottom() - 4), Colors::PURPS_200), 3);
        }
    }
}
