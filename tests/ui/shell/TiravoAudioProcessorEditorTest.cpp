#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "definitions/QRVInterfaceDefines.h"
#include "processor/TiravoAudioProcessor.h"
#include "services/issues/QRVIssueYesNo.h"
#include "support/QRVScopedFileSizeLimit.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "ui/lookandfeel/QRVLookAndFeel.h"
#include "ui/shell/TiravoAudioProcessorEditor.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/support/QRVWindowPixels.h"

#include <gtest/gtest.h>
#include <iostream>

// The product's editor on the test display, with the instance playing blocks on another thread:
// the stored scale factor (clamped when read, rounded sizes, resizes by the host), the messages
// that resize it, OpenGL following its setting and the window, tooltips following theirs, the
// shared look-and-feel across two instances, the screenshot and the drag messages. The snap to
// screens of other sizes runs on screens of its own (TiravoAudioProcessorEditorScreenTest).

namespace TiravoAudioProcessorEditorTest
{
    namespace
    {
        using Editor = TiravoAudioProcessorEditor;
        const juce::Identifier& scaleKey = QRVGlobalInfoDefines::EDITOR_SCALE_FACTOR;

        /** The height that goes with a width at the base's aspect ratio, halves up. */
        int heightFor (int width)
        {
            return (int) std::floor (width * 431.0 / 746.0 + 0.5);
        }

        class EditorWithAudio : public ::testing::Test
        {
        protected:
            EditorWithAudio()
            {
                QRVTestWindow::prepareWindowSystem();
                mProcessor.prepareToPlay (48000.0, 64);
                mAudio = std::make_unique<QRVTestAudioThread> (mProcessor);
            }

            ~EditorWithAudio() override { mAudio.reset(); }

            QRVGlobalInfoInterface& settings() { return *mProcessor.getGlobalInfo(); }
            double storedFactor() { return (double) settings().getSetting (scaleKey, 0.0); }
            std::unique_ptr<Editor> open() { return std::make_unique<Editor> (mProcessor); }

            void post (const juce::String& name) { mProcessor.getMessageManagerInterface()->postMessage (name); }

            static juce::Rectangle<int> size (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }
            static juce::Rectangle<int> rect (int w, int h) { return { w, h }; }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            std::unique_ptr<QRVTestAudioThread> mAudio;
        };

        //==============================================================================
        TEST_F (EditorWithAudio, OpensAtTheStoredFactorRoundedAndScalesTheMainViewAsAWhole)
        {
            settings().setSetting (scaleKey, 1.1);
            auto editor = open();
            QRVTestWindow window (*editor);

            // 746 x 1.1 = 820.6 and 431 x 1.1 = 474.1, each to the nearest pixel.
            EXPECT_EQ (size (*editor), rect (821, 474));
            EXPECT_DOUBLE_EQ (storedFactor(), 821.0 / 746.0);

            auto& view = editor->getMainView();
            EXPECT_EQ (view.getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
            EXPECT_FLOAT_EQ (view.getTransform().mat00, (float) (821.0 / 746.0));
            EXPECT_FLOAT_EQ (view.getTransform().mat11, (float) (821.0 / 746.0));
            // One uniform scale, from the width: the height comes out at 431 x 821 / 746.
            const auto scaled = view.getLocalBounds().toFloat().transformedBy (view.getTransform());
            EXPECT_FLOAT_EQ (scaled.getWidth(), 821.0f);
            EXPECT_FLOAT_EQ (scaled.getHeight(), (float) (431.0 * 821.0 / 746.0));
            EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), 821);
        }

        TEST_F (EditorWithAudio, ReopeningNeverShrinksTheWindow)
        {
            // Widths a user may leave the window at; each stores width / 746, which the next
            // opening turns back into the same width.
            for (const int width : { 373, 436, 601, 745, 821, 1001, 1119 })
            {
                {
                    auto editor = open();
                    QRVTestWindow window (*editor);
                    editor->setSize (width, heightFor (width));
                    EXPECT_DOUBLE_EQ (storedFactor(), width / 746.0) << width;
                }

                for (int reopening = 0; reopening < 3; ++reopening)
                {
                    auto editor = open();
                    EXPECT_EQ (editor->getWidth(), width) << "reopening " << reopening;
                    EXPECT_EQ (editor->getHeight(), heightFor (width)) << width;
                }
            }
        }

        TEST_F (EditorWithAudio, AStoredFactorIsClampedWhenRead)
        {
            struct Case { juce::var stored; double read; };
            // "nan" and "inf" are no factors at all: the first-use snap near 1.0 stands in (1.0
            // fits here).
            const Case cases[] { { 5.0, 2.0 }, { 2.0, 2.0 }, { 0.1, 0.5 }, { -3.0, 0.5 }, { 0.0, 0.5 },
                                 { "abc", 0.5 }, { "nan", 1.0 }, { "inf", 1.0 }, { 0.75, 0.75 } };

            auto editor = open();
            for (const auto& c : cases)
            {
                settings().setSetting (scaleKey, c.stored);
                EXPECT_DOUBLE_EQ (editor->getScaleFactor(), c.read) << c.stored.toString();
            }

            // A window opened from a tiny stored factor is the smallest allowed, not 75 x 43.
            settings().setSetting (scaleKey, 0.1);
            auto small = open();
            EXPECT_EQ (size (*small), rect (373, 216));
        }

        TEST_F (EditorWithAudio, AHostResizeOutsideTheLimitsIsIgnored)
        {
            auto editor = open();
            QRVTestWindow window (*editor);
            ASSERT_DOUBLE_EQ (storedFactor(), 1.0);

            editor->setSize (200, 116);
            EXPECT_DOUBLE_EQ (storedFactor(), 1.0);
            EXPECT_FLOAT_EQ (editor->getMainView().getTransform().mat00, 1.0f);

            // Above the largest factor likewise: the content could not follow it.
            editor->setSize (2238, 1293);
            EXPECT_DOUBLE_EQ (storedFactor(), 1.0);
            EXPECT_FLOAT_EQ (editor->getMainView().getTransform().mat00, 1.0f);

            editor->setSize (1119, 647);
            EXPECT_DOUBLE_EQ (storedFactor(), 1.5);
            EXPECT_EQ (editor->getMainView().getBoundsInParent(), juce::Rectangle<int> (0, 0, 1119, 647));   // 646.5 enclosed

            // The window's own limits: the smallest to the largest factor, at the base's aspect ratio.
            auto* limits = editor->getConstrainer();
            ASSERT_NE (limits, nullptr);
            EXPECT_EQ (juce::Rectangle<int> (limits->getMinimumWidth(), limits->getMinimumHeight()), rect (373, 216));
            EXPECT_EQ (juce::Rectangle<int> (limits->getMaximumWidth(), limits->getMaximumHeight()), rect (1492, 862));
            EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 746.0 / 431.0);
        }

        TEST_F (EditorWithAudio, AHostsScaleIsCountedWhenTheWindowMustFitTheScreen)
        {
            // JUCE's LV2 and VST3 wrappers hand the host's scale to the editor, which then shows
            // at its own factor times the host's on a 1280 x 1024 screen. Where that would not
            // fit (99 % of the width, 95 % of the height), the factor snaps to the defined one
            // nearest to the stored one that fits with the host's scale.
            struct Case { double stored; float hostScale; int width; };
            // 746 x 1.5 x 1.5 = 1678.5 > 1267.2: within, f <= 1.132 wide and 1.504 high, so 1.1.
            // 746 x 1.0 x 2.0 = 1492 > 1267.2: f <= 0.849 wide, so 0.8.
            // 746 x 1.1 x 1.25 = 1025.75 fits and stays.
            const Case cases[] { { 1.5, 1.5f, 821 }, { 1.0, 2.0f, 597 }, { 1.1, 1.25f, 821 } };
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (c.stored) + " under a host's " + juce::String (c.hostScale));
                settings().setSetting (scaleKey, c.stored);
                juce::Component frame;
                frame.setSize (1200, 900);
                QRVTestWindow window (frame);
                auto editor = open();
                frame.addAndMakeVisible (*editor);

                editor->setScaleFactor (c.hostScale);
                EXPECT_EQ (size (*editor), rect (c.width, heightFor (c.width)));
                const auto onScreen = editor->localAreaToGlobal (editor->getLocalBounds());
                EXPECT_LE (onScreen.getWidth(), 0.99 * 1280);
                EXPECT_LE (onScreen.getHeight(), 0.95 * 1024);
                EXPECT_FLOAT_EQ (editor->getMainView().getTransform().mat00, (float) (c.width / 746.0)) << "the content fills the editor";
            }
        }

        TEST_F (EditorWithAudio, TheCornerResizerScalesTheWindowAtItsAspectRatio)
        {
            settings().setSetting (scaleKey, 1.0);
            auto editor = open();
            QRVTestWindow window (*editor);

            juce::ResizableCornerComponent* corner = nullptr;
            for (auto* child : editor->getChildren())
                if (auto* found = dynamic_cast<juce::ResizableCornerComponent*> (child))
                    corner = found;
            ASSERT_NE (corner, nullptr);
            EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (746 - 18, 431 - 18, 18, 18));
            EXPECT_TRUE (corner->isAlwaysOnTop());

            // Its look draws nothing: the corner shows the editor's own paint.
            editor->getMainView().setVisible (false);
            EXPECT_EQ (window.snapshot().getPixelAt (740, 425), QRVInterfaceDefines::Colors::MONO_900);

            // Dragged down and right by a user: larger at the base's aspect ratio, and stored.
            QRVViewTestSupport::press (*corner, { 9, 9 }, juce::ModifierKeys::leftButtonModifier);
            QRVViewTestSupport::dragTo (*corner, { 60, 40 }, juce::ModifierKeys::leftButtonModifier);
            QRVViewTestSupport::dragTo (*corner, { 160, 90 }, juce::ModifierKeys::leftButtonModifier);
            QRVViewTestSupport::release (*corner, { 160, 90 });

            EXPECT_GT (editor->getWidth(), 746 + 100);
            EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 746.0 / 431.0, 0.005);
            EXPECT_DOUBLE_EQ (storedFactor(), editor->getWidth() / 746.0);
            EXPECT_FLOAT_EQ (editor->getMainView().getTransform().mat00, (float) (editor->getWidth() / 746.0));
            EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (editor->getWidth() - 18, editor->getHeight() - 18, 18, 18));
        }

        TEST_F (EditorWithAudio, ScaleChangesAndPresetLoadsResizeToTheStoredFactor)
        {
            settings().setSetting (scaleKey, 1.0);
            auto editor = open();
            QRVTestWindow window (*editor);

            settings().setSetting (scaleKey, 1.25);   // as the settings menu does
            post (QRVEditorBase::scaleFactorChangedMessage);
            EXPECT_EQ (size (*editor), rect (933, 539));   // 932.5 and 538.75, rounded

            settings().setSetting (scaleKey, 0.7);
            post (QRVEditorBase::presetLoadFinishedMessage);
            EXPECT_EQ (size (*editor), rect (522, 302));   // 522.2 and 301.7
            EXPECT_DOUBLE_EQ (storedFactor(), 522.0 / 746.0);
        }

        TEST_F (EditorWithAudio, PaintsMono900BeneathItsContent)
        {
            auto editor = open();
            QRVTestWindow window (*editor);
            editor->getMainView().setVisible (false);

            const auto image = window.snapshot();
            for (const auto point : { juce::Point<int> (0, 0), juce::Point<int> (373, 215), juce::Point<int> (745, 430) })
                EXPECT_EQ (image.getPixelAt (point.x, point.y), QRVInterfaceDefines::Colors::MONO_900) << point.toString();
        }

        //==============================================================================
        /** A host's window around the editor, as the plug-in wrappers make one: the editor is a
            child of a component on the desktop, and leaves it (or is deleted) before the window
            goes. */
        class HostFrame
        {
        public:
            explicit HostFrame (juce::Component& editor)
            {
                mFrame.setSize (editor.getWidth(), editor.getHeight());
                mWindow = std::make_unique<QRVTestWindow> (mFrame);
                mFrame.addAndMakeVisible (editor);
            }

            ~HostFrame()
            {
                mFrame.removeAllChildren();
                mWindow.reset();
            }

            juce::Component mFrame;

        private:
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        TEST_F (EditorWithAudio, OpenGLIsAttachedOnlyInAWindowAndWhileSwitchedOn)
        {
            auto editor = open();
            EXPECT_FALSE (editor->isOpenGLAttached());

            // Switched on without a window: nothing yet.
            settings().setSetting (QRVGlobalInfoDefines::ENABLE_OPEN_GL, true);
            post (QRVEditorBase::openGLChangedMessage);
            EXPECT_FALSE (editor->isOpenGLAttached());

            HostFrame host (*editor);
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return editor->isOpenGLAttached(); }));
            qrvRunMessageLoopFor (300);   // Mesa renders frames meanwhile, audio keeps playing

            settings().setSetting (QRVGlobalInfoDefines::ENABLE_OPEN_GL, false);
            post (QRVEditorBase::openGLChangedMessage);
            EXPECT_FALSE (editor->isOpenGLAttached());

            settings().setSetting (QRVGlobalInfoDefines::ENABLE_OPEN_GL, true);
            post (QRVEditorBase::openGLChangedMessage);
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return editor->isOpenGLAttached(); }));
            qrvRunMessageLoopFor (200);

            // Out of its window it lets go, and takes it up again in the next one.
            host.mFrame.removeChildComponent (editor.get());
            EXPECT_FALSE (editor->isOpenGLAttached());
            host.mFrame.addAndMakeVisible (*editor);
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return editor->isOpenGLAttached(); }));
            editor.reset();
        }

        /** The share of the window's pixels, read back from the X server, that are MONO_900. */
        double mono900Share (juce::Component& windowContent)
        {
            const auto pixels = qrvReadWindowPixels (windowContent.getPeer()->getNativeHandle());
            if (! pixels.isValid())
                return 0.0;

            int matching = 0;
            for (int y = 0; y < pixels.getHeight(); ++y)
                for (int x = 0; x < pixels.getWidth(); ++x)
                    matching += pixels.getPixelAt (x, y) == QRVInterfaceDefines::Colors::MONO_900 ? 1 : 0;
            return (double) matching / (pixels.getWidth() * pixels.getHeight());
        }

        TEST_F (EditorWithAudio, AnEditorOpenedWithOpenGLOnPaintsThroughItAndClosesCleanly)
        {
            settings().setSetting (QRVGlobalInfoDefines::ENABLE_OPEN_GL, true);
            for (int opening = 0; opening < 3; ++opening)
            {
                auto editor = open();
                editor->getMainView().setVisible (false);
                HostFrame host (*editor);
                EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return editor->isOpenGLAttached(); })) << opening;

                // The render thread's frames reach the screen: the editor's fill, read back from X.
                EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return mono900Share (host.mFrame) > 0.95; })) << opening;
                editor.reset();   // as the wrappers do: the editor goes while its window stands
            }
        }

        //==============================================================================
        TEST_F (EditorWithAudio, TooltipsFollowTheirSetting)
        {
            auto editor = open();
            QRVTestWindow window (*editor);
            juce::TextButton control ("control");
            control.setTooltip ("Morph\n\nMoves every filter along its path.");
            control.setBounds (300, 200, 80, 30);
            editor->addAndMakeVisible (control);
            auto& tips = editor->getTooltipWindow();

            // Hover alone shows them: the window never had the keyboard focus, and the process
            // does not count as in the foreground (no window manager hands focus out here).
            // (JUCE clears its foreground flag only when a window it saw focused loses the focus:
            // focused first, then the focus goes to no window at all.)
            editor->getPeer()->grabFocus();
            qrvRunMessageLoopUntil ([&] { return editor->getPeer()->isFocused(); }, 2000);
            qrvRunMessageLoopFor (100);
            qrvDropKeyboardFocus();
            qrvRunMessageLoopUntil ([] { return ! juce::Process::isForegroundProcess(); }, 2000);
            EXPECT_FALSE (editor->getPeer()->isFocused());
            // JUCE's stock rule shows nothing outside the foreground (Xvfb without a window
            // manager does not always let the flag go once an earlier window of this process
            // held the focus; then only the hover below is checked).
            juce::TooltipWindow stock (nullptr, 10);
            if (! juce::Process::isForegroundProcess())
                EXPECT_EQ (stock.getTipFor (control), juce::String());
            else
                std::cout << "[ NOTE     ] the process still counts as in the foreground\n";

            // Tooltips are on by default.
            EXPECT_TRUE (tips.areTooltipsEnabled());
            EXPECT_EQ (tips.getTipFor (control), control.getTooltip());

            QRVViewTestSupport::moveTo (control, { 40, 15 });
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return tips.isVisible(); }, 4000));
            qrvRunMessageLoopFor (100);
            QRVScreenshots::save (window.snapshot(), "editor_tooltip");
            EXPECT_FALSE (editor->getPeer()->isFocused()) << "no focus taken";
            QRVViewTestSupport::moveAway (control);
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return ! tips.isVisible(); }, 4000));

            settings().setSetting (QRVGlobalInfoDefines::TOOLTIP_STATE, false);
            post (QRVEditorBase::tooltipStateChangedMessage);
            EXPECT_FALSE (tips.areTooltipsEnabled());
            EXPECT_EQ (tips.getTipFor (control), juce::String());

            QRVViewTestSupport::moveTo (control, { 40, 15 });
            qrvRunMessageLoopFor (1500);
            EXPECT_FALSE (tips.isVisible());
            QRVViewTestSupport::moveAway (control);

            qrvLetKeyboardFocusFollowThePointer();

            // A new editor reads the setting too.
            editor->removeChildComponent (&control);
            auto next = open();
            EXPECT_FALSE (next->getTooltipWindow().areTooltipsEnabled());
        }

        //==============================================================================
        /** A button that counts the pointer's entries and exits. */
        struct HoverCounter : public juce::TextButton
        {
            using juce::TextButton::TextButton;
            void mouseEnter (const juce::MouseEvent& e) override { ++entries; juce::TextButton::mouseEnter (e); }
            void mouseExit (const juce::MouseEvent& e) override { ++exits; juce::TextButton::mouseExit (e); }
            int entries = 0, exits = 0;
        };

        TEST_F (EditorWithAudio, APointerLeaveTheWindowMissedEndsTheHoverAndTheTooltip)
        {
            auto editor = open();
            QRVTestWindow window (*editor);
            HoverCounter control ("control");
            control.setTooltip ("Filter Point\n\nThis point represents an individual EQ filter.");
            control.setBounds (300, 200, 80, 30);
            editor->addAndMakeVisible (control);
            auto& tips = editor->getTooltipWindow();
            auto source = juce::Desktop::getInstance().getMainMouseSource();

            // The real pointer rests over the control: the watch leaves the hover alone.
            QRVViewTestSupport::moveTo (control, { 40, 15 });
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return tips.isVisible(); }, 4000));
            qrvRunMessageLoopFor (3 * QRVPointerLeaveWatch::intervalMs);
            EXPECT_EQ (source.getComponentUnderMouse(), &control);
            EXPECT_EQ (control.exits, 0);
            EXPECT_TRUE (tips.isVisible());
            QRVViewTestSupport::moveAway (control);
            ASSERT_TRUE (qrvRunMessageLoopUntil ([&] { return ! tips.isVisible() && control.exits == 1; }, 4000));

            // The host's embedding swallowed the leave: the window was told of a move onto the
            // control, while the real pointer lies far outside. Hover and tip show as in jalv.gtk3.
            auto* peer = editor->getPeer();
            ASSERT_NE (peer, nullptr);
            const auto onControl = peer->globalToLocal (control.localPointToGlobal (juce::Point<float> (40.0f, 15.0f)));
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onControl, {}, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
            EXPECT_EQ (control.entries, 2);
            EXPECT_FALSE (editor->getScreenBounds().contains (source.getScreenPosition().roundToInt()));

            // While the real pointer rests, nothing is known to have been missed.
            qrvRunMessageLoopFor (3 * QRVPointerLeaveWatch::intervalMs);
            EXPECT_EQ (control.exits, 1);

            // The hand moves on outside the window, which hears nothing of it.
            juce::Desktop::setMousePosition (editor->getScreenBounds().getBottomRight() + juce::Point<int> (120, 90));

            // Within a few of the watch's rounds the control has its exit and no tip stays up.
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return control.exits == 2; }, 10 * QRVPointerLeaveWatch::intervalMs));
            EXPECT_EQ (source.getComponentUnderMouse(), nullptr);
            qrvRunMessageLoopFor (QRVEditorBase::tooltipDelayMs + 300);
            EXPECT_FALSE (tips.isVisible());
            EXPECT_FALSE (control.isOver());

            // Later tests' windows open where the editor was: the pointer rests far away.
            juce::Desktop::setMousePosition ({ 1270, 1010 });
            qrvRunMessageLoopFor (50);
        }

        TEST_F (EditorWithAudio, APointerEntryTheWindowMissedGivesTheViewUnderThePointerItsEntry)
        {
            auto editor = open();
            QRVTestWindow window (*editor);
            HoverCounter control ("control");
            control.setBounds (300, 200, 80, 30);
            editor->addAndMakeVisible (control);
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            auto* peer = editor->getPeer();
            ASSERT_NE (peer, nullptr);

            // The pointer went far outside the window, and the window heard of it: JUCE places it
            // on no view.
            const auto outside = editor->getScreenBounds().getBottomRight() + juce::Point<int> (120, 90);
            juce::Desktop::setMousePosition (outside);
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, peer->globalToLocal (outside.toFloat()), {},
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
            qrvRunMessageLoopFor (50);
            ASSERT_EQ (source.getComponentUnderMouse(), nullptr);

            // The real pointer comes to rest on the control, and the window hears nothing of it (no
            // message loop runs, as if the host's embedding had swallowed the crossing).
            juce::Desktop::setMousePosition (control.localPointToGlobal (juce::Point<int> (40, 15)));
            QRVPointerLeaveWatch watch (*editor);
            EXPECT_TRUE (watch.checkNow());
            EXPECT_EQ (source.getComponentUnderMouse(), &control);
            EXPECT_EQ (control.entries, 1);
            EXPECT_TRUE (control.isOver());

            // Once JUCE places the pointer on a view, the watch has nothing to mend.
            EXPECT_FALSE (watch.checkNow());
            EXPECT_EQ (control.entries, 1);

            // Later tests' windows open where the editor was: the pointer rests far away.
            juce::Desktop::setMousePosition ({ 1270, 1010 });
            qrvRunMessageLoopFor (50);
        }

        //==============================================================================
        TEST_F (EditorWithAudio, TheScreenshotIsAPngOfTwiceTheSizeOnTheDesktop)
        {
            const auto desktop = mDataHome.getRoot().getChildFile ("Desktop");
            ASSERT_EQ (juce::File::getSpecialLocation (juce::File::userDesktopDirectory), desktop);

            auto editor = open();
            QRVTestWindow window (*editor);
            juce::Array<juce::File> revealed;
            editor->setFileRevealer ([&] (const juce::File& file) { revealed.add (file); });

            post (QRVEditorBase::takeScreenshotMessage);

            const auto files = desktop.findChildFiles (juce::File::findFiles, false, "*.png");
            ASSERT_EQ (files.size(), 1);
            EXPECT_TRUE (files[0].getFileName().startsWith ("Tiravo ")) << files[0].getFileName();
            EXPECT_EQ (revealed, files);

            const auto picture = juce::ImageFileFormat::loadFrom (files[0]);
            ASSERT_TRUE (picture.isValid());
            EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (1492, 862));

            // The same picture as the window's, at two pixels per unit.
            const auto onScreen = window.snapshot();
            for (const auto point : { juce::Point<int> (2, 2), juce::Point<int> (600, 400), juce::Point<int> (740, 425) })
                EXPECT_LE (QRVViewTestSupport::channelDistance (picture.getPixelAt (point.x * 2, point.y * 2),
                                                                onScreen.getPixelAt (point.x, point.y)), 24)
                    << point.toString();
        }

        TEST_F (EditorWithAudio, AScreenshotTheDiskCutsShortLeavesNoPictureAndShowsNone)
        {
            const auto desktop = mDataHome.getRoot().getChildFile ("Desktop");
            auto editor = open();
            QRVTestWindow window (*editor);
            juce::Array<juce::File> revealed;
            editor->setFileRevealer ([&] (const juce::File& file) { revealed.add (file); });

            {
                const QRVScopedFileSizeLimit fullDisk (1000);
                post (QRVEditorBase::takeScreenshotMessage);
            }

            EXPECT_EQ (desktop.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
                << desktop.findChildFiles (juce::File::findFiles, false).getFirst().getFileName();
            EXPECT_TRUE (revealed.isEmpty());
        }

        //==============================================================================
        /** A view that starts a drag-and-drop as the mouse drags it. */
        class DragSource : public juce::Component
        {
        public:
            void mouseDrag (const juce::MouseEvent&) override
            {
                if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
                    if (! container->isDragAndDropActive())
                        container->startDragging ("filter", this);
            }
        };

        TEST_F (EditorWithAudio, DragsAreAnnouncedOnTheBus)
        {
            juce::StringArray heard;
            QRVMessageListener recorder (&mProcessor);
            recorder.listenToMessage (QRVEditorBase::dragStartedMessage);
            recorder.listenToMessage (QRVEditorBase::dragFinishedMessage);
            recorder.mMessageCallback = [&] (const QRVMessage* message) { heard.add (message->mName); };

            auto editor = open();
            QRVTestWindow window (*editor);
            DragSource source;
            source.setBounds (100, 100, 60, 40);
            editor->addAndMakeVisible (source);

            QRVViewTestSupport::press (source, { 10, 10 }, juce::ModifierKeys::leftButtonModifier);
            QRVViewTestSupport::dragTo (source, { 30, 20 }, juce::ModifierKeys::leftButtonModifier);
            QRVViewTestSupport::dragTo (source, { 80, 60 }, juce::ModifierKeys::leftButtonModifier);
            EXPECT_EQ (heard.joinIntoString (","), "GLOBAL_DRAG_STARTED");

            QRVViewTestSupport::release (source, { 80, 60 });
            EXPECT_TRUE (qrvRunMessageLoopUntil ([&] { return heard.size() == 2; }));
            EXPECT_EQ (heard.joinIntoString (","), "GLOBAL_DRAG_STARTED,GLOBAL_DRAG_FINISHED");
            editor->removeChildComponent (&source);
        }

        //==============================================================================
        /** Counts the presses that reach a component or any of its views. */
        struct PressCounter : juce::MouseListener
        {
            void mouseDown (const juce::MouseEvent&) override { ++presses; }
            int presses = 0;
        };

        /** Pointer events as JUCE's X11 window handles them: a button press adds the button to the
            modifiers JUCE keeps, a release takes it away, and every event, a motion included,
            carries the modifiers kept. */
        struct X11Pointer
        {
            enum class Event { motion, press, release };

            static void send (juce::Component& component, juce::Point<int> position, Event event)
            {
                auto& kept = juce::ModifierKeys::currentModifiers;
                if (event == Event::press)
                    kept = kept.withFlags (juce::ModifierKeys::leftButtonModifier);
                else if (event == Event::release)
                    kept = kept.withoutFlags (juce::ModifierKeys::leftButtonModifier);

                static juce::int64 time = juce::Time::currentTimeMillis();
                time += 1000;
                auto* peer = component.getPeer();
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                        component.getTopLevelComponent()->getLocalPoint (&component, position).toFloat(),
                                        kept, juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, time);
            }
        };

        TEST_F (EditorWithAudio, AnEditorClosedWhileTheButtonHoldsItLeavesTheNextEditorItsFirstPress)
        {
            // A host closes the editor while the user holds a view of it: the release reaches no
            // window of the plug-in. The next editor, here in the same window, still takes the
            // user's first press as a press, not as the end of a drag that went with the editor.
            settings().setSetting (scaleKey, 1.0);
            juce::Component frame;
            frame.setSize (746, 431);
            QRVTestWindow window (frame);
            const juce::Point<int> graphCentre { 373, 155 };
            using Event = X11Pointer::Event;

            auto editor = open();
            frame.addAndMakeVisible (*editor);
            X11Pointer::send (*editor, graphCentre, Event::motion);
            X11Pointer::send (*editor, graphCentre, Event::press);
            X11Pointer::send (*editor, graphCentre.translated (0, 20), Event::motion);
            editor.reset();

            auto reopened = open();
            frame.addAndMakeVisible (*reopened);
            PressCounter counter;
            reopened->addMouseListener (&counter, true);
            const auto elsewhere = graphCentre.translated (0, 60);
            X11Pointer::send (*reopened, elsewhere, Event::motion);
            X11Pointer::send (*reopened, elsewhere, Event::press);
            X11Pointer::send (*reopened, elsewhere, Event::release);
            reopened->removeMouseListener (&counter);
            juce::ModifierKeys::currentModifiers = {};

            EXPECT_EQ (counter.presses, 1);
            EXPECT_FALSE (juce::Desktop::getInstance().getMainMouseSource().isDragging());
        }

        //==============================================================================
        TEST_F (EditorWithAudio, ClosingTheEditorDropsTheQuestionsThatNeededIt)
        {
            auto* issues = mProcessor.getActionableIssueManager();
            ASSERT_NE (issues, nullptr);
            auto question = std::make_shared<QRVIssues::YesNo> (&mProcessor, "Install now?", "", "", [] {}, nullptr, "Yes", "No",
                                                                QRVIssues::IssueBase::IconData {});
            {
                auto editor = open();
                issues->addActionableIssue (question, false, false);
                ASSERT_TRUE (issues->containsIssue (question));
            }
            EXPECT_FALSE (issues->containsIssue (question));
        }

        //==============================================================================
        QRVLookAndFeel* currentDefault()
        {
            return dynamic_cast<QRVLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
        }

        TEST (EditorLookAndFeel, IsSharedAndNeverKeepsTheLocatorOfAClosedEditor)
        {
            QRVTestWindow::prepareWindowSystem();
            QRVTemporaryDataHome dataHome;

            for (const bool closeNewestFirst : { true, false })
            {
                auto first = std::make_unique<TiravoAudioProcessor>();
                auto second = std::make_unique<TiravoAudioProcessor>();
                QRVProcessorInterface* const firstLocator = first.get();
                QRVProcessorInterface* const secondLocator = second.get();

                auto firstEditor = std::make_unique<Editor> (*first);
                auto* shared = currentDefault();
                ASSERT_NE (shared, nullptr);
                EXPECT_EQ (shared->mProcessorInterface, firstLocator);

                auto secondEditor = std::make_unique<Editor> (*second);
                EXPECT_EQ (currentDefault(), shared);
                EXPECT_EQ (shared->mProcessorInterface, secondLocator);

                if (closeNewestFirst)
                {
                    secondEditor.reset();
                    second.reset();
                    EXPECT_EQ (shared->mProcessorInterface, firstLocator);
                    firstEditor.reset();
                }
                else
                {
                    firstEditor.reset();
                    first.reset();
                    EXPECT_EQ (shared->mProcessorInterface, secondLocator);
                    secondEditor.reset();
                }

                // The last editor took the look with it: it is no longer JUCE's default, and a
                // component made now draws with JUCE's own.
                EXPECT_EQ (currentDefault(), nullptr) << closeNewestFirst;
                juce::Label label;
                EXPECT_EQ (dynamic_cast<QRVLookAndFeel*> (&label.getLookAndFeel()), nullptr);
            }
        }
    }
}
