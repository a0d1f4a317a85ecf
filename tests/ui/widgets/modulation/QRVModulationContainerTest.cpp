/*
 * Puts a drop zone exactly over a counting control in an editor, inside a window, and drives it
 * with simulated clicks and drags or by calling its drop methods directly. The results are read
 * from the control's press count, the OPEN_MOD_MATRIX messages counted by a listener, the
 * manager's matrix state, and the renderer's fields. Zone, renderer, listener and manager all hang
 * on the one processor of the fixture, so a change made through the manager is seen by the others.
 * Binding a parameter comes first in most scenarios: an unbound zone neither opens the matrix nor
 * accepts a drag. Tests that set the global modifier keys have to clear them again.
 */
#include "core/messaging/QRVMessageListener.h"
#include "core/modulation/QRVModulationManager.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVParameters.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/shell/QRVEditorBase.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/controls/QRVValueReadoutSlider.h"
#include "ui/widgets/modulation/QRVModulationAssignmentDropdown.h"
#include "ui/widgets/modulation/QRVModulationContainer.h"
#include "ui/widgets/modulation/QRVModulationRenderer.h"
#include "ui/widgets/modulation/QRVModulationSlider.h"

#include <gtest/gtest.h>

// The modulation drop zone over a control in a real editor window of a whole instance: clicks pass
// to the control beneath unless Command is held, a Command-click opens the matrix for the bound
// parameter, a real drag makes the zone take the pointer, drops and their modifiers, and the
// renderer following binding, connection notices and the highlight. The instance has no
// modulation source, so no connection ever shows: what is tested is what can be observed.

namespace QRVModulationContainerTest
{
    namespace
    {
        using namespace QRVViewTestSupport;

        /** What a modulation source's drag carries. */
        juce::var modulationSource (int modulatorIndex)
        {
            // The tag comes first and the index second. A drop is only considered with both in
            // place, as OnlyAModulationSourceOnABoundZoneIsConsidered shows.
            juce::Array<juce::var> description;
            description.add ("modulation source");
            description.add (modulatorIndex);
            return description;
        }

        /** Counts its presses. */
        class Control : public juce::Component
        {
        public:
            void mouseDown (const juce::MouseEvent&) override { ++mPresses; }
            int mPresses = 0;
        };

        /** Starts a drag of a modulation source when the mouse drags it. */
        class Source : public juce::Component
        {
        public:
            void mouseDrag (const juce::MouseEvent&) override
            {
                // Mouse drags arrive repeatedly during one gesture, so a drag is started only
                // while none is active. The container is looked up among the parents and is the
                // editor here; the small transparent image is what travels with the pointer.
                if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this); container != nullptr && ! container->isDragAndDropActive())
                    container->startDragging (modulationSource (0), this, juce::ScaledImage (juce::Image (juce::Image::ARGB, 4, 4, true)));
            }
        };

        // A plain editor that takes over the base's constructors and paints only a background, so
        // the fixture decides which components are in it.
        class Editor : public QRVEditorBase
        {
        public:
            using QRVEditorBase::QRVEditorBase;
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
        };

        // Members are built in the order declared and destroyed in reverse. The data home
        // therefore comes before the processor, and the processor before the editor, zone and
        // listener that hold a pointer to it.
        class ModulationContainer : public ::testing::Test
        {
        protected:
            ModulationContainer()
            {
                mEditor.setSize (300, 160);
                mControl.setBounds (100, 40, 60, 20);
                // The same bounds as the control's: x from 100 to 159 and y from 40 to 59 in the
                // editor. The coordinates in the tests depend on these.
                mContainer.setBounds (100, 40, 60, 20);
                mSource.setBounds (10, 100, 30, 30);
                mEditor.addAndMakeVisible (mControl);
                // Added after the control and so in front of it. A click gets through to the
                // control only when the zone's hitTest declines it.
                mEditor.addAndMakeVisible (mContainer);
                mEditor.addAndMakeVisible (mSource);
                mWindow = std::make_unique<QRVTestWindow> (mEditor);

                mMatrixRequests.listenToMessage ("OPEN_MOD_MATRIX");
                // Every request to open the matrix ends up in this count, whichever zone on this
                // processor sent it.
                mMatrixRequests.mMessageCallback = [this] (const QRVMessage*) { ++mOpenRequests; };
            }

            // The window shows mEditor, so it is closed before any member is destroyed.
            ~ModulationContainer() override { mWindow.reset(); }

            QRVModulationManager& manager() { return *mProcessor.getModulationManager(); }
            QRVParameter& morph() { return *mProcessor.getParameterManagerInterface()->getParameterForID (QRVParameters::MORPH_INDEX); }

            // Details for calling the zone's drag methods directly, with no source component and
            // position (0, 0): only the description matters in those tests.
            static juce::DragAndDropTarget::SourceDetails described (const juce::var& description)
            {
                return { description, nullptr, {} };
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            Editor mEditor { mProcessor, &mProcessor };
            Control mControl;
            QRVModulationContainer mContainer { &mProcessor };
            Source mSource;
            std::unique_ptr<QRVTestWindow> mWindow;
            QRVMessageListener mMatrixRequests { &mProcessor };
            int mOpenRequests = 0;
        };

        //==============================================================================
        TEST_F (ModulationContainer, ClicksReachTheControlBeneathUnlessCommandIsHeld)
        {
            // JUCE's commandModifier is the Command key on macOS and Ctrl on other desktop
            // systems.
            const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
            const juce::ModifierKeys commandLeft (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);

            // Unbound: a plain click reaches the control; a Command-click stops at the zone, which does nothing.
            click (mEditor, { 120, 50 }, left);
            EXPECT_EQ (mControl.mPresses, 1);
            click (mEditor, { 120, 50 }, commandLeft);
            EXPECT_EQ (mControl.mPresses, 1);
            EXPECT_EQ (mOpenRequests, 0);
            // -1 stands for no parameter selected.
            EXPECT_EQ (manager().mMatrixState->getSelectedParameter(), -1);

            // Bound: the Command-click selects the parameter with the zone's area in the editor and
            // asks for the matrix, whether or not the matrix is enabled.
            mContainer.bindParameter (QRVParameters::MORPH_INDEX);
            for (const bool matrixEnabled : { false, true })
            {
                // Each round adds one plain and one Command-click. With the plain click made while
                // unbound, that gives 3 presses, and 2 requests for the matrix.
                manager().mModMatrixEnabled = matrixEnabled;
                click (mEditor, { 120, 50 }, left);
                // The last pixel of the zone, 100 + 60 - 1 and 40 + 20 - 1, to show that its whole
                // area answers.
                click (mEditor, { 159, 59 }, commandLeft);
            }
            EXPECT_EQ (mControl.mPresses, 3);
            EXPECT_EQ (mOpenRequests, 2);
            EXPECT_EQ (manager().mMatrixState->getSelectedParameter(), (int) QRVParameters::MORPH_INDEX);
            // The bounds are in the editor's coordinates, not the zone's own, which would start at
            // (0, 0).
            EXPECT_EQ (manager().mMatrixState->getSelectionBounds(), juce::Rectangle<float> (100.0f, 40.0f, 60.0f, 20.0f));

            // Outside the zone a Command-click is none of its business.
            click (mEditor, { 170, 50 }, commandLeft);
            EXPECT_EQ (mOpenRequests, 2);
        }

        TEST_F (ModulationContainer, InsideAReadOutTheZoneOpensTheMatrixOnlyForACommandClick)
        {
            // A local object, destroyed before the fixture's editor and processor. JUCE takes a
            // component out of its parent when it is destroyed.
            QRVValueReadoutSlider readout (&mProcessor);
            readout.setBounds (100, 100, 80, 24);
            mEditor.addAndMakeVisible (readout);
            // The read-out holds this zone from the start and only makes it a child on binding, so
            // the reference serves before and after.
            auto& zone = *readout.mModulationContainer;
            EXPECT_EQ (zone.getParentComponent(), nullptr) << "not a child while unbound";

            readout.connectToParameter (QRVParameters::MORPH_INDEX);
            // Asserted, because the checks below say nothing about a zone that is not in place.
            ASSERT_EQ (zone.getParentComponent(), &readout);
            EXPECT_TRUE (zone.isVisible());
            EXPECT_EQ (zone.getBounds(), readout.getLocalBounds());
            EXPECT_EQ (zone.getParameter(), &morph());
            EXPECT_TRUE (zone.mOpenModMatrixOnDrop);

            // Command-click: the matrix for Morph, and no text entry.
            click (readout, { 40, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier));
            EXPECT_EQ (mOpenRequests, 1);
            EXPECT_EQ (manager().mMatrixState->getSelectedParameter(), (int) QRVParameters::MORPH_INDEX);
            // The read-out's place in the editor, although the click was given in the read-out's
            // own coordinates.
            EXPECT_EQ (manager().mMatrixState->getSelectionBounds(), juce::Rectangle<float> (100.0f, 100.0f, 80.0f, 24.0f));
            // The Command-click must stop at the zone: had it gone through to the slider, the text
            // field would be open.
            EXPECT_FALSE (readout.isEditingText());

            // A plain click reaches the read-out's slider, which opens its text field.
            click (readout, { 40, 12 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
            EXPECT_TRUE (readout.isEditingText());
            // Still the one request from the Command-click above.
            EXPECT_EQ (mOpenRequests, 1);
        }

        TEST_F (ModulationContainer, DuringARealDragTheZoneTakesThePointerButDeclinesWithoutASource)
        {
            mContainer.bindParameter (QRVParameters::MORPH_INDEX);
            // Records each hover notice in order, true for entering and false for leaving, so an
            // empty list means that neither came.
            juce::Array<bool> hovers;
            mContainer.mOnDragHover = [&hovers] (bool entered) { hovers.add (entered); };

            // No drag and no Command: the zone lets the pointer through to the control.
            EXPECT_FALSE (mContainer.hitTest (10, 10));

            const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
            // The press alone starts nothing. The movement that follows reaches Source::mouseDrag,
            // which starts the drag.
            press (mSource, { 15, 15 }, left);
            dragTo (mSource, { 20, 20 }, left);
            // Everything below relies on a running drag, so the test ends here without one.
            ASSERT_TRUE (mEditor.isDragAndDropActive());
            EXPECT_TRUE (mContainer.hitTest (10, 10)) << "the zone sees the drag over its whole area";

            // Over the zone: the manager finds no modulator node to take, so the zone shows no interest.
            dragTo (mSource, mSource.getLocalPoint (&mContainer, juce::Point<int> (30, 10)), left);
            // Gives the message loop time to deliver what the movement set off. Otherwise the
            // hover list could be empty merely because nothing had been handled yet.
            qrvRunMessageLoopFor (100);
            // Mouse events stay with the component that was pressed, so the place over the zone is
            // expressed in the source's coordinates: (30, 10) in the zone is (130, 50) in the
            // editor and (120, -50) in the source.
            release (mSource, mSource.getLocalPoint (&mContainer, juce::Point<int> (30, 10)));
            // The end of the drag may take a few messages, so the loop runs until it is over, with
            // an upper limit on the wait.
            qrvRunMessageLoopUntil ([this] { return ! mEditor.isDragAndDropActive(); }, 2000);

            // JUCE tells a target about entering only if it first said it was interested, so a
            // zone that declines gets no hover at all.
            EXPECT_TRUE (hovers.isEmpty());
            EXPECT_FALSE (manager().isModulationBiPolar (QRVParameters::MORPH_INDEX, 0));
            EXPECT_EQ (mOpenRequests, 0);
            EXPECT_FALSE (mContainer.hitTest (10, 10)) << "transparent again";
        }

        TEST_F (ModulationContainer, OnlyAModulationSourceOnABoundZoneIsConsidered)
        {
            const auto source = described (modulationSource (2));
            EXPECT_FALSE (mContainer.isInterestedInDragSource (source)) << "unbound";

            mContainer.bindParameter (QRVParameters::MORPH_INDEX);
            // Compared with the manager's own answer and not with a fixed value: once bound, the
            // zone passes the question on for its parameter and the dragged index.
            EXPECT_EQ (mContainer.isInterestedInDragSource (source), manager().isNewModConnectionAcceptable (QRVParameters::MORPH_INDEX, 2));

            // A bare string, an array without an index, an array with another tag, and an empty
            // value. The zone is bound by now, so only the description can be the cause of the
            // refusal.
            for (const auto& other : { juce::var ("modulation source"), juce::var (juce::Array<juce::var> ({ juce::var ("modulation source") })),
                                       juce::var (juce::Array<juce::var> ({ juce::var ("preset"), juce::var (2) })), juce::var() })
                EXPECT_FALSE (mContainer.isInterestedInDragSource (described (other))) << other.toString();

            // Entering and leaving are told to the owner.
            juce::Array<bool> hovers;
            mContainer.mOnDragHover = [&hovers] (bool entered) { hovers.add (entered); };
            // Called directly, because in this instance a real drag never gets as far as entering
            // the zone.
            mContainer.itemDragEnter (source);
            mContainer.itemDragExit (source);
            EXPECT_EQ (hovers, juce::Array<bool> ({ true, false }));
        }

        TEST_F (ModulationContainer, ADropReadsShiftAndAltAndOpensTheMatrixWhenAsked)
        {
            // keys and openOnDrop are the input, bipolar and openRequests the expected outcome.
            // The request count follows openOnDrop alone, whatever keys are held.
            struct Case { const char* name; int keys; bool openOnDrop; bool bipolar; int openRequests; };
            // Shift+Alt makes the connection bipolar, with or without Command. A mouse button
            // among the modifiers prevents it, and so does leaving out Alt.
            const Case cases[] {
                { "Shift+Alt", juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier, false, true, 0 },
                { "Shift+Alt+Command", juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier, false, true, 0 },
                { "Shift+Alt+right button", juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier | juce::ModifierKeys::rightButtonModifier, true, false, 1 },
                { "Shift only", juce::ModifierKeys::shiftModifier, true, false, 1 },
                { "none", 0, false, false, 0 },
            };

            mContainer.bindParameter (QRVParameters::MORPH_INDEX);
            for (const auto& c : cases)
            {
                SCOPED_TRACE (c.name);
                // One fixture serves all the cases, so what the case before left behind is cleared
                // first. A bipolar flag from "Shift+Alt+Command" would otherwise still stand when
                // "Shift+Alt+right button" expects none.
                manager().setModulationBipolar (QRVParameters::MORPH_INDEX, 1, false);
                mOpenRequests = 0;
                // Also clears the selected parameter: the "none" case follows one that selected
                // Morph and expects -1.
                manager().mMatrixState->setSelectedModulator (0, {}, {});
                mContainer.mOpenModMatrixOnDrop = c.openOnDrop;

                // The drag details carry no modifiers, so the zone reads JUCE's global state. It
                // is set just before the drop and cleared right after, to keep it out of the
                // checks and the cases that follow.
                juce::ModifierKeys::currentModifiers = juce::ModifierKeys (c.keys);
                mContainer.itemDropped (described (modulationSource (1)));
                juce::ModifierKeys::currentModifiers = {};

                // Index 1 is the one carried by the dropped description, the same that was reset
                // above.
                EXPECT_EQ (manager().isModulationBiPolar (QRVParameters::MORPH_INDEX, 1), c.bipolar);
                EXPECT_EQ (mOpenRequests, c.openRequests);
                EXPECT_EQ (manager().mMatrixState->getSelectedParameter(), c.openOnDrop ? (int) QRVParameters::MORPH_INDEX : -1);
            }

            // Unbound, a drop does nothing.
            mContainer.bindParameter (-1);
            // Opening is asked for and Shift+Alt is held below, so the absent binding is the only
            // thing that can hold the drop back.
            mContainer.mOpenModMatrixOnDrop = true;
            mOpenRequests = 0;
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier);
            mContainer.itemDropped (described (modulationSource (1)));
            juce::ModifierKeys::currentModifiers = {};
            EXPECT_FALSE (manager().isModulationBiPolar (QRVParameters::MORPH_INDEX, 1));
            EXPECT_EQ (mOpenRequests, 0);
        }

        //==============================================================================
        TEST_F (ModulationContainer, TheRendererFollowsBindingConnectionNoticesAndTheHighlight)
        {
            // Ownership passes to the zone. The reference taken next stays valid as long as the
            // zone keeps this renderer.
            mContainer.setRenderer (std::make_unique<QRVModulationRenderer> (&mProcessor));
            auto& renderer = *mContainer.getRenderer();
            EXPECT_EQ (renderer.getBounds(), mContainer.getLocalBounds());
            // A square as high as the zone at its right edge: 60 - 20 = 40 for x, and 20 x 20 in
            // size.
            EXPECT_EQ (renderer.mModulationSlider->getBounds(), juce::Rectangle<int> (40, 0, 20, 20));
            EXPECT_EQ (renderer.mParameterIndex, -1);

            // One call has to reach four places: the zone's own parameter, the renderer, its
            // slider and its dropdown.
            mContainer.bindParameter (QRVParameters::MORPH_INDEX);
            EXPECT_EQ (mContainer.getParameter(), &morph());
            EXPECT_EQ (renderer.mParameterIndex, (int) QRVParameters::MORPH_INDEX);
            EXPECT_EQ (renderer.mModulationSlider->mParameterIndex, (int) QRVParameters::MORPH_INDEX);
            EXPECT_EQ (renderer.mModulationAssignmentDropdown->mParameterIndex, (int) QRVParameters::MORPH_INDEX);
            EXPECT_FALSE (renderer.isVisible()) << "no connection exists";
            // Knowing the parameter is not enough for the slider: without a connection it has no
            // modulator and is attached to no property.
            EXPECT_EQ (renderer.mModulationSlider->mModulatorIndex, -1);
            EXPECT_TRUE (renderer.mModulationSlider->getPropertyID().isNull()) << "the knob is bound to nothing";
            EXPECT_FALSE (renderer.mModulationAssignmentDropdown->isVisible());

            // Each notice refreshes while bound: a renderer shown by hand is hidden again.
            const auto refreshedBy = [&renderer] (const std::function<void()>& notice)
            {
                // Shown by hand first, because a refresh without any connection hides the
                // renderer. If it is still visible afterwards, the notice was not followed. The
                // answer is read at once, so the refresh must happen within the notice itself.
                renderer.setVisible (true);
                notice();
                return ! renderer.isVisible();
            };
            // Two separate sources of notices: the highlight shared by the whole manager, and the
            // bound parameter itself.
            EXPECT_TRUE (refreshedBy ([this] { manager().mHighlightState->setSelectedModulator (3); }));
            EXPECT_TRUE (refreshedBy ([this] { morph().sendModulatorConnectionChangedMessage (3); }));
            EXPECT_FALSE (refreshedBy ([this]
            {
                mProcessor.getParameterManagerInterface()->getParameterForID (QRVParameters::SCALE_INDEX)->sendModulatorConnectionChangedMessage (3);
            })) << "another parameter's notice";

            // Unbound, nothing is followed any more.
            mContainer.bindParameter (-1);
            // Index 4 instead of 3, so that the highlight really changes and a renderer still
            // listening would be told.
            EXPECT_FALSE (refreshedBy ([this] { manager().mHighlightState->setSelectedModulator (4); }));
            EXPECT_FALSE (refreshedBy ([this] { morph().sendModulatorConnectionChangedMessage (4); }));

            // Bound again to another parameter, its notices count.
            mContainer.bindParameter (QRVParameters::SCALE_INDEX);
            // Binding again after -1 must take up the notices anew and not just store the index.
            EXPECT_EQ (renderer.mParameterIndex, (int) QRVParameters::SCALE_INDEX);
            EXPECT_TRUE (refreshedBy ([this] { manager().mHighlightState->resetToDefaultHighlight(); }));
        }

        TEST_F (ModulationContainer, WithoutARendererBindingAndNoticesChangeNothingVisible)
        {
            // The same binding and notices as in the test before, but with no renderer set, so
            // each of them has to cope with its absence.
            mContainer.bindParameter (QRVParameters::MORPH_INDEX);
            manager().mHighlightState->setSelectedModulator (2);
            morph().sendModulatorConnectionChangedMessage (2);
            // None of these steps may create a renderer or any other child as a side effect.
            EXPECT_EQ (mContainer.getNumChildComponents(), 0);
            EXPECT_EQ (mContainer.getRenderer(), nullptr);

            // The zone takes no click of its own without Command.
            EXPECT_FALSE (mContainer.hitTest (30, 10));
        }
    }
}
