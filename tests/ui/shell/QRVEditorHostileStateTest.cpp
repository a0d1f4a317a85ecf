#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/messaging/QRVMessageListener.h"
#include "core/presets/QRVPresetActions.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "definitions/QRVNodeDefines.h"
#include "engine/node/QRVTiravoNode.h"
#include "processor/QRVPluginStateChunk.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVStateMutator.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTiravoPathsElement.h"
#include "ui/eqeditor/QRVTiravoComponent.h"
#include "ui/eqeditor/QRVTiravoContainer.h"
#include "ui/eqeditor/QRVTiravoView.h"
#include "ui/eqeditor/QRVTiravo_UIControlBar.h"
#include "ui/shell/QRVEffectPanelPresetBar.h"
#include "ui/shell/TiravoAudioProcessorEditor.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

// The product's editor open on an instance that plays on another thread, while damaged and
// hostile states are restored into it one after another (from the message thread and from a host
// thread): the states a user's views must bear are the fuzzer's mutants of a few that hold what
// draws hardest (the most paths and points, chains of coincident points and zero-length segments,
// coordinates and Q at their limits, unknown filter types and routings, very long names), and
// sub-preset files damaged alike. After each one (now and then in an editor opened anew on it)
// the editor paints, the graph shows the paths the node holds, the read-outs show numbers, and
// mouse, menu and keys over the graph and the control bar leave the node with finite paths within
// their span. Longer runs of the same are disabled, to run by hand.

namespace QRVEditorHostileStateTest
{
    namespace
    {
        using namespace QRVViewTestSupport;
        using Document = std::unique_ptr<juce::XmlElement>;

        const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

        juce::MemoryBlock chunkOf (const juce::XmlElement& document)
        {
            juce::MemoryBlock chunk;
            juce::AudioProcessor::copyXmlToBinary (document, chunk);
            return chunk;
        }

        Document documentOf (const juce::MemoryBlock& chunk)
        {
            return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
        }

        bool isRefused (const juce::MemoryBlock& chunk)
        {
            juce::String error;
            const auto document = QRVPluginStateChunk::read (chunk.getData(), (int) chunk.getSize(), error);
            return document == nullptr
                   || QRVPresetActions::requiresUpdate (QRVPresetActions::getDocumentVersion (juce::ValueTree::fromXml (*document)));
        }

        juce::XmlElement* nodeElementOf (juce::XmlElement& document)
        {
            auto* state = document.getChildByName ("App_State");
            auto* nodes = state != nullptr ? state->getChildByName ("Node_Properties") : nullptr;
            return nodes != nullptr ? nodes->getChildByName ("QRVTiravoNode_Main") : nullptr;
        }

        /** One stored path: type, routing, Q and points (x, y, control x, control y), written as
            text so that values no float holds can be stored. */
        struct StoredPath
        {
            juce::String type, routing, q;
            std::vector<std::array<juce::String, 4>> points;
        };

        /** Replaces the equaliser's paths of a plug-in document with the stored ones. */
        void putPaths (juce::XmlElement& document, const std::vector<StoredPath>& paths, const juce::String& yScale = "1")
        {
            auto* node = nodeElementOf (document);
            ASSERT_NE (node, nullptr);
            if (auto* old = node->getChildByName ("TIRAVO"))
                node->removeChildElement (old, true);

            auto* tiravo = node->createNewChildElement ("TIRAVO");
            tiravo->setAttribute ("NUM_GROUPS", (int) paths.size());
            tiravo->setAttribute ("CURRENT_Y_SCALE", yScale);
            qrvWriteTiravoPaths (*tiravo, paths);
        }

        juce::String number (double value) { return juce::String (value, 6); }

        /** The states the mutants start from: what draws hardest, stored as an instance writes it.
            The most paths and points a state may hold (64 x 64) take a second or more per state
            and gesture; without `fullSize` they come as 64 paths of 2 points and one of 64. */
        std::vector<juce::MemoryBlock> makeSeeds (const juce::MemoryBlock& fresh, bool fullSize)
        {
            std::vector<std::function<void (juce::XmlElement&)>> recipes;

            // As a new instance saves it.
            recipes.push_back ([] (juce::XmlElement&) {});

            // Every path and point a state may hold, spread over the whole span of a coordinate.
            recipes.push_back ([fullSize] (juce::XmlElement& document)
            {
                juce::Random random (5);
                std::vector<StoredPath> paths;
                for (int i = 0; i < 64; ++i)
                {
                    StoredPath path { juce::String (i % 7), juce::String (1 + i % 5), number (0.001 + random.nextDouble() * 20.0), {} };
                    for (int j = 0, points = fullSize || i == 0 ? 64 : 2; j < points; ++j)
                        path.points.push_back ({ number (random.nextDouble() * 6.0 - 2.5), number (random.nextDouble() * 6.0 - 2.5),
                                                 number (random.nextDouble() * 6.0 - 2.5), number (random.nextDouble() * 6.0 - 2.5) });
                    paths.push_back (path);
                }
                putPaths (document, paths, "2");
            });

            // Chains whose points all coincide, whose segments have no length or whose control
            // points lie on their ends, and a chain folded back onto itself.
            recipes.push_back ([] (juce::XmlElement& document)
            {
                StoredPath same { "4", "3", "0.7", {} }, zeroSegments { "5", "1", "1.0", {} }, folded { "1", "4", "2.0", {} };
                for (int j = 0; j < 12; ++j)
                    same.points.push_back ({ "0.5", "0.5", "0.5", "0.5" });
                for (int j = 0; j < 12; ++j)
                {
                    const auto x = number (0.1 + 0.05 * (j / 2));
                    zeroSegments.points.push_back ({ x, "0.3", x, "0.3" });
                }
                for (int j = 0; j < 12; ++j)
                    folded.points.push_back ({ j % 2 == 0 ? "0.2" : "0.8", "0.5", "0.5", j % 2 == 0 ? "-2.5" : "3.5" });
                putPaths (document, { same, zeroSegments, folded }, "0");
            });

            // Values at and beyond their limits: coordinates, Q, filter types and routings no
            // editor writes, the Y scale out of its range.
            recipes.push_back ([] (juce::XmlElement& document)
            {
                std::vector<StoredPath> paths;
                const char* types[] { "-1", "7", "99", "-2147483648", "2147483647", "4", "6", "0" };
                const char* routings[] { "0", "6", "-5", "2147483647", "3", "1", "5", "2" };
                const char* qs[] { "0.001", "1000", "1e-30", "1e30", "0", "-1", "1000", "0.001" };
                const char* corners[] { "-2.5", "3.5", "0", "1", "-1e30", "1e30", "0.5", "3.4e38" };
                for (int i = 0; i < 8; ++i)
                    paths.push_back ({ types[i], routings[i], qs[i],
                                       { { corners[i], corners[7 - i], corners[(i + 3) % 8], corners[(i + 5) % 8] },
                                         { corners[(i + 1) % 8], corners[(i + 2) % 8], corners[(i + 6) % 8], corners[i] } } });
                putPaths (document, paths, "7");
            });

            // Very long texts where the views show names.
            recipes.push_back ([] (juce::XmlElement& document)
            {
                const auto longName = juce::String::repeatedString ("Wide name with spaces ", 2000) + "\n\t\xe2\x80\xae\xf0\x9f\x8e\x9b";
                if (auto* node = nodeElementOf (document))
                    node->setAttribute ("SubPresetName", longName);
                putPaths (document, { { "4", "3", "0.7", { { "0.45", "0.3", "0", "0" } } } });
            });

            std::vector<juce::MemoryBlock> seeds;
            for (const auto& recipe : recipes)
            {
                auto document = documentOf (fresh);
                recipe (*document);
                seeds.push_back (chunkOf (*document));
            }
            return seeds;
        }

        bool isFinitePoint (const QRVTiravo_DSPPath::Point& point)
        {
            for (const auto value : { point.x, point.y, point.controlX, point.controlY })
                if (! std::isfinite (value) || value < QRVTiravo_DSPPath::lowestCoordinate || value > QRVTiravo_DSPPath::highestCoordinate)
                    return false;
            return true;
        }

        class EditorUnderHostileStates : public ::testing::Test
        {
        protected:
            EditorUnderHostileStates()
            {
                QRVTestWindow::prepareWindowSystem();
                mProcessor.prepareToPlay (48000.0, 64);
                mAudio = std::make_unique<QRVTestAudioThread> (mProcessor);
                mEditor = std::make_unique<TiravoAudioProcessorEditor> (mProcessor);
                mWindow = std::make_unique<QRVTestWindow> (*mEditor);
            }

            /** Closes the editor and opens a new one on the state the instance holds now, as a
                host does. */
            void reopen()
            {
                mWindow.reset();
                mEditor.reset();
                mEditor = std::make_unique<TiravoAudioProcessorEditor> (mProcessor);
                mWindow = std::make_unique<QRVTestWindow> (*mEditor);
            }

            ~EditorUnderHostileStates() override
            {
                juce::PopupMenu::dismissAllActiveMenus();
                mWindow.reset();
                mEditor.reset();
                mAudio.reset();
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

            QRVTiravoView& panel() { return dynamic_cast<QRVTiravoView&> (mEditor->getMainView().getEffectPanel()); }
            QRVTiravoComponent& graph() { return *panel().getGraph(); }
            QRVTiravo_UIControlBar& bar() { return *panel().mGraphContainer->mControlBar; }

            juce::MemoryBlock save()
            {
                juce::MemoryBlock chunk;
                mProcessor.getStateInformation (chunk);
                return chunk;
            }

            /** Restores the chunk on a host thread or on this one, and runs the message loop until
                the panel has heard the end of the load (of an accepted state). */
            void restore (const juce::MemoryBlock& chunk, bool onHostThread)
            {
                const bool accepted = ! isRefused (chunk);
                bool finished = false;
                QRVMessageListener witness (&mProcessor);
                witness.listenToMessage ("PRESET_LOAD_FINISHED");
                witness.mMessageCallback = [&finished] (const QRVMessage*) { finished = true; };

                if (onHostThread)
                {
                    std::atomic<bool> done { false };
                    std::thread host ([&] { mProcessor.setStateInformation (chunk.getData(), (int) chunk.getSize()); done = true; });
                    const bool returned = qrvRunMessageLoopUntil ([&done] { return done.load(); }, qrvHangGuardMs);
                    host.join();
                    ASSERT_TRUE (returned) << "the restore hung";
                }
                else
                {
                    mProcessor.setStateInformation (chunk.getData(), (int) chunk.getSize());
                }

                if (accepted)
                    ASSERT_TRUE (qrvRunMessageLoopUntil ([&finished] { return finished; }, qrvHangGuardMs)) << "the load never finished";
                else
                    qrvRunMessageLoopFor (5);
            }

            /** The read-outs' texts as they are drawn. */
            juce::StringArray readoutTexts()
            {
                juce::StringArray texts;
                for (auto* readout : { bar().mFreqReadout.get(), bar().mQReadout.get(), bar().mGainReadout.get() })
                    texts.add (readout->mReadoutLookAndFeel.createText ((float) readout->mSlider.getValue()).getText());
                return texts;
            }

            /** What the editor shows of the state now: every view paints (a fault there crashes, or
                reports under the sanitizers), the graph holds the node's paths, the read-outs show
                numbers. */
            void expectShownSoundly (const juce::String& what)
            {
                mWindow->snapshot();
                EXPECT_EQ (graph().getNumPaths(), (int) nodePaths().size()) << what;
                for (const auto& text : readoutTexts())
                    EXPECT_FALSE (text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf")) << what << ": " << text;
            }

            /** The popup of a refusal goes, as its button sends it, so that the gestures reach the
                panel. */
            void dismissIssues()
            {
                auto* issues = mProcessor.getActionableIssueManager();
                for (const auto& issue : issues->getAllIssues())
                    issues->popActionableIssue (issue);
                qrvRunMessageLoopFor (2);
            }

            /** Gestures over the graph's points and empty area, an item of the filter menu, drags of
                the control bar's read-outs, its buttons, and the keys of undo and redo. */
            void drive (juce::Random& random)
            {
                auto& g = graph();
                const auto bounds = g.getLocalBounds();

                if (auto* point = g.getSelectedPoint())
                {
                    const auto at = point->getBounds().getCentre();
                    moveTo (g, at);
                    press (g, at, leftButton);
                    dragTo (g, at + juce::Point<int> (random.nextInt (61) - 30, random.nextInt (61) - 30), leftButton);
                    dragTo (g, at + juce::Point<int> (random.nextInt (401) - 200, random.nextInt (401) - 200), leftButton);
                    release (g, at);
                    wheel (g, at, random.nextBool() ? 0.5f : -0.5f);
                }

                for (int i = 0; i < 4; ++i)
                    moveTo (g, { random.nextInt (bounds.getWidth()), random.nextInt (bounds.getHeight()) });

                const juce::Point<int> empty { random.nextInt (bounds.getWidth()), random.nextInt (bounds.getHeight()) };
                click (g, empty, leftButton);
                click (g, empty, leftButton, ClickCount::continuesPrevious);

                for (auto* readout : { bar().mFreqReadout.get(), bar().mQReadout.get(), bar().mGainReadout.get() })
                {
                    if (! readout->isShowing())
                        continue;
                    auto& slider = readout->mSlider;
                    const auto centre = slider.getLocalBounds().getCentre();
                    press (slider, centre, leftButton);
                    dragTo (slider, centre + juce::Point<int> (0, random.nextInt (81) - 40), leftButton);
                    release (slider, centre + juce::Point<int> (0, 10));
                }

                // An item of the selected point's filter menu, as the menu hands it on.
                if (auto* point = g.getSelectedPoint())
                {
                    std::vector<int> items;
                    const auto menu = g.createFilterMenu (point);
                    for (juce::PopupMenu::MenuItemIterator item (menu); item.next();)
                        if (item.getItem().itemID != 0)
                            items.push_back (item.getItem().itemID);
                    if (! items.empty())
                        g.performFilterMenuItem (point, items[(size_t) random.nextInt ((int) items.size())]);
                }

                // The bar's undo, redo and delete buttons.
                for (auto* button : { bar().mUndoButton.get(), bar().mRedoButton.get(), bar().mDeleteButton.get() })
                    if (button->isShowing() && random.nextBool())
                        click (*button, button->getLocalBounds().getCentre(), leftButton);

                auto* peer = mEditor->getPeer();
                const auto command = juce::ModifierKeys::commandModifier;
                peer->handleKeyPress (juce::KeyPress ('z', command, 0));
                peer->handleKeyPress (juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0));
                moveAway (g);
                qrvRunMessageLoopFor (2);
            }

            void expectNodePathsSound (const juce::String& what)
            {
                for (const auto& path : nodePaths())
                {
                    EXPECT_TRUE (std::isfinite (path.q) && path.q > 0.0f) << what << ": Q " << path.q;
                    for (const auto& point : path.points)
                        ASSERT_TRUE (isFinitePoint (point)) << what << ": " << point.x << " " << point.y << " " << point.controlX << " " << point.controlY;
                }
            }

            void run (int seed, int mutants, int picturesEvery, bool fullSize)
            {
                const auto seeds = makeSeeds (save(), fullSize);
                juce::Random random (seed);
                QRVStateMutator mutator (random);

                for (int i = 0; i < mutants; ++i)
                {
                    // The seeds themselves first, then their mutants.
                    const bool plain = i < (int) seeds.size();
                    const auto& origin = seeds[(size_t) (plain ? i : random.nextInt ((int) seeds.size()))];
                    const auto mutant = plain ? origin
                                        : random.nextInt (5) == 0 ? mutator.mutateBytes (origin)
                                                                  : chunkOf (*mutator.mutate (*documentOf (origin)));

                    const auto what = "state " + juce::String (i);
                    SCOPED_TRACE (what.toStdString());
                    restore (mutant, i % 2 == 1);
                    if (::testing::Test::HasFatalFailure())
                        return;
                    if (i % 8 == 7)
                        reopen();

                    checkThenDrive (what, random, picturesEvery > 0 && (plain || i % picturesEvery == 0), "HostileState_" + juce::String (i));
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }

            /** What each loaded state gets: the editor shown soundly (pictured, when asked), then
                gestures, after which the node's paths and the editor are sound still. */
            void checkThenDrive (const juce::String& what, juce::Random& random, bool picture, const juce::String& pictureName)
            {
                expectShownSoundly (what);
                if (picture)
                    QRVScreenshots::save (mWindow->snapshot(), pictureName);

                dismissIssues();
                drive (random);
                expectNodePathsSound (what);
                expectShownSoundly (what + " after the gestures");
            }

            /** Sub-preset files made from the seeds' node states and damaged as the states are,
                loaded one after another as the preset bar loads them (with a fade). */
            void runSubPresets (int seed, int mutants, int picturesEvery, bool fullSize)
            {
                auto& actions = *mProcessor.getPresetManagerInterface()->getSubPresetActions();
                const auto group = panel().getSubPresetGroupName();
                const auto folder = QRVFolderManager::getSubPresetsFolder (group);
                ASSERT_TRUE (folder.createDirectory());

                std::vector<Document> documents;
                for (const auto& state : makeSeeds (save(), fullSize))
                {
                    restore (state, false);
                    documents.push_back (actions.getStandardSubPreset (QRVNodeDefines::EFFECT_NODE_ID, "Seed").createXml());
                }

                juce::Random random (seed);
                QRVStateMutator mutator (random);
                bool finished = false;
                QRVMessageListener witness (&mProcessor);
                witness.listenToMessage (QRVSubPresetActions::subPresetLoadFinishedMessage);
                witness.mMessageCallback = [&finished] (const QRVMessage*) { finished = true; };

                for (int i = 0; i < mutants; ++i)
                {
                    const auto& origin = *documents[(size_t) random.nextInt ((int) documents.size())];
                    const auto text = mutator.mutate (origin)->toString();
                    juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
                    if (random.nextInt (5) == 0)
                        bytes = mutator.mutateBytes (bytes);

                    const auto file = folder.getChildFile ("Damaged " + juce::String (i) + ".xml");
                    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

                    const auto what = "sub-preset " + juce::String (i);
                    SCOPED_TRACE (what.toStdString());
                    finished = false;
                    const bool loadedIt = actions.loadSubPreset (file, actions.getStandardSubPresetLoadFunction (QRVNodeDefines::EFFECT_NODE_ID), group, true);
                    if (loadedIt)
                        ASSERT_TRUE (qrvRunMessageLoopUntil ([&finished] { return finished; }, qrvHangGuardMs)) << "the load never finished";
                    else
                        qrvRunMessageLoopFor (5);

                    checkThenDrive (what, random, picturesEvery > 0 && i % picturesEvery == 0, "HostileSubPreset_" + juce::String (i));
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            std::unique_ptr<QRVTestAudioThread> mAudio;
            std::unique_ptr<TiravoAudioProcessorEditor> mEditor;
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        //==============================================================================
        TEST_F (EditorUnderHostileStates, AVeryLongSubPresetNameLoadsAndTheBarShowsItsStart)
        {
            // A million characters of words, as a state may store for the name: the bar shows it
            // capitalised, as it shows any name.
            auto document = documentOf (save());
            nodeElementOf (*document)->setAttribute ("SubPresetName", juce::String::repeatedString ("long name ", 100000));
            restore (chunkOf (*document), true);
            ASSERT_FALSE (HasFatalFailure());

            auto& name = *panel().mPresetBar->mPresetNameButton;
            EXPECT_TRUE (name.getButtonText().startsWith ("Long Name Long Name")) << name.getButtonText().substring (0, 40);
            expectShownSoundly ("the long name");
            QRVScreenshots::save (mWindow->snapshot(), "HostileState_LongSubPresetName");
        }

        TEST_F (EditorUnderHostileStates, EveryMutantPaintsShowsTheNodesPathsAndBearsTheGestures)
        {
            run (31, 72, 12, false);
        }

        TEST_F (EditorUnderHostileStates, EveryDamagedSubPresetFileLoadsPaintsAndBearsTheGestures)
        {
            runSubPresets (43, 40, 8, false);
        }

        TEST_F (EditorUnderHostileStates, DISABLED_ManyMoreMutants)
        {
            run (juce::SystemStats::getEnvironmentVariable ("TIRAVO_FUZZ_SEED", "977").getIntValue(),
                 juce::SystemStats::getEnvironmentVariable ("TIRAVO_FUZZ_STATES", "3000").getIntValue(), 0,
                 juce::SystemStats::getEnvironmentVariable ("TIRAVO_FUZZ_FULL_SIZE", "1") == "1");
        }

        TEST_F (EditorUnderHostileStates, DISABLED_ManyMoreSubPresetFiles)
        {
            runSubPresets (juce::SystemStats::getEnvironmentVariable ("TIRAVO_FUZZ_SEED", "979").getIntValue(),
                           juce::SystemStats::getEnvironmentVariable ("TIRAVO_FUZZ_STATES", "1000").getIntValue(), 0,
                           juce::SystemStats::getEnvironmentVariable ("TIRAVO_FUZZ_FULL_SIZE", "1") == "1");
        }
    }
}
