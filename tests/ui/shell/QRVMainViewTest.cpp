#include "BinaryData.h"
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "processor/TiravoAudioProcessor.h"
#include "services/issues/QRVIssueBase.h"
#include "services/issues/QRVIssueConnectionFailed.h"
#include "support/QRVTestAudioThread.h"
#include "support/QRVTestEnvironment.h"
#include "ui/shell/QRVActionableIssueView.h"
#include "ui/shell/QRVEffectPanelBase.h"
#include "ui/shell/QRVEffectPanelPresetBar.h"
#include "ui/shell/QRVFloatingPanelBase.h"
#include "ui/shell/QRVMainView.h"
#include "ui/support/QRVScreenshots.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/support/QRVViewTestSupport.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

#include <gtest/gtest.h>

// The main view of a real instance whose processor runs audio on another thread, in a real window:
// the effect panel beneath, the issue popup above it, shown at construction when the queue asks
// for it or holds an unskippable issue, the stacking that keeps each panel's visibility, and the
// floating panel's dim layer, shadow and card read back from pictures.

namespace QRVMainViewTest
{
    namespace
    {
        namespace Colors = QRVInterfaceDefines::Colors;

        /** An issue that demands an answer but does not itself ask to be shown when an editor
            opens. */
        class SilentUnskippable : public QRVIssues::IssueBase
        {
        public:
            using IssueBase::IssueBase;
            std::vector<ButtonDescription> getButtonDescriptions() const override { return { { "Dismiss", [] { return true; } } }; }
            juce::String getMessageToUser() const override { return "Update required"; }
            bool isUnskippable() const override { return true; }
            bool shouldShowOnEditorConstruction() const override { return false; }
        };

        /** An issue that neither demands an answer nor asks to be shown. */
        class QuietIssue : public QRVIssues::IssueBase
        {
        public:
            using IssueBase::IssueBase;
            std::vector<ButtonDescription> getButtonDescriptions() const override { return {}; }
            juce::String getMessageToUser() const override { return "Nothing urgent"; }
            bool shouldShowOnEditorConstruction() const override { return false; }
        };

        class MainView : public ::testing::Test
        {
        protected:
            MainView()
            {
                QRVTestWindow::prepareWindowSystem();
                mProcessor.prepareToPlay (48000.0, 64);
                mAudio = std::make_unique<QRVTestAudioThread> (mProcessor);
            }

            ~MainView() override
            {
                mWindow.reset();
                mView.reset();
                mAudio.reset();
                mProcessor.releaseResources();
            }

            QRVActionableIssueManagerInterface& issues() { return *mProcessor.getActionableIssueManager(); }

            void open()
            {
                mView = std::make_unique<QRVMainView> (&mProcessor);
                mView->setBounds (0, 0, 746, 431);
                mWindow = std::make_unique<QRVTestWindow> (*mView);
            }

            QRVActionableIssueView& popup() { return mView->getActionableIssueView(); }

            /** The popup lies above every other child; the effect panel (with its shadow) beneath all. */
            void expectPopupOnTop()
            {
                const int count = mView->getNumChildComponents();
                EXPECT_EQ (mView->getChildComponent (count - 1), &popup());
                EXPECT_LT (mView->getIndexOfChildComponent (&mView->getEffectPanel()), mView->getIndexOfChildComponent (&popup()));
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            std::unique_ptr<QRVTestAudioThread> mAudio;
            std::unique_ptr<QRVMainView> mView;
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        TEST_F (MainView, WithoutIssuesThePopupIsHiddenAndThePanelTakesTheInput)
        {
            open();
            EXPECT_EQ (mView->getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
            auto& panel = mView->getEffectPanel();
            EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
            EXPECT_EQ (popup().getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
            EXPECT_TRUE (panel.isVisible());
            // Beneath everything but its own shadow, which always lies directly behind it.
            EXPECT_EQ (mView->getIndexOfChildComponent (&panel), 1);
            EXPECT_EQ (mView->getChildComponent (0), panel.mComponentShadow.get());

            // Completed by the main view: the effect's node, a visible preset bar of its own.
            EXPECT_EQ (panel.mNodeID, 3);
            ASSERT_NE (panel.mPresetBar, nullptr);
            EXPECT_EQ (panel.mPresetBar->getParentComponent(), &panel);
            EXPECT_TRUE (panel.mPresetBar->isVisible());

            EXPECT_FALSE (popup().isVisible());
            ASSERT_EQ (mView->getFloatingPanels().size(), 1u);
            EXPECT_EQ (mView->getFloatingPanels().front(), &popup());
            expectPopupOnTop();

            // Every point of the view reaches the panel's tree, none the popup.
            for (const auto point : { juce::Point<int> (10, 10), juce::Point<int> (373, 215), juce::Point<int> (740, 425) })
            {
                auto* hit = mView->getComponentAt (point);
                EXPECT_TRUE (hit == &panel || panel.isParentOf (hit)) << point.toString();
            }
            QRVScreenshots::save (mWindow->snapshot(), "MainView_NoIssues");
        }

        TEST_F (MainView, AnIssueThatAsksToBeShownOpensThePopupOverTheDimmedPanel)
        {
            issues().addActionableIssue (std::make_shared<QRVIssues::ConnectionFailed> (&mProcessor), true, true);
            open();
            ASSERT_TRUE (popup().isVisible());
            expectPopupOnTop();

            // The popup takes every point of the view, the card's and the dimmed panel's alike.
            for (const auto point : { juce::Point<int> (10, 10), juce::Point<int> (373, 215) })
            {
                auto* hit = mView->getComponentAt (point);
                EXPECT_TRUE (hit == &popup() || popup().isParentOf (hit)) << point.toString();
            }

            // Beside the card the panel shows through MONO_900 at alpha 0x80.
            const auto withPopup = mWindow->snapshot();
            popup().setVisible (false);
            const auto without = mWindow->snapshot();
            for (const auto point : { juce::Point<int> (5, 5), juce::Point<int> (100, 400), juce::Point<int> (700, 30) })
            {
                const auto expected = without.getPixelAt (point.x, point.y).overlaidWith (Colors::MONO_900.withAlpha ((juce::uint8) 0x80));
                EXPECT_LE (QRVViewTestSupport::channelDistance (withPopup.getPixelAt (point.x, point.y), expected), 2) << point.toString();
            }
            QRVScreenshots::save (withPopup, "MainView_PopupAtConstruction");
        }

        TEST_F (MainView, AnUnskippableIssueOpensThePopupEvenWhenNoIssueAsksForIt)
        {
            issues().addActionableIssue (std::make_shared<SilentUnskippable> (&mProcessor), false, false);
            open();
            EXPECT_TRUE (popup().isVisible());
            expectPopupOnTop();
            ASSERT_EQ (popup().getPanels().size(), 1);
            EXPECT_TRUE (popup().getPanels()[0]->isVisible());
        }

        TEST_F (MainView, AQuietIssueLeavesThePopupHiddenAndStackingKeepsEachVisibility)
        {
            issues().addActionableIssue (std::make_shared<QuietIssue> (&mProcessor), false, false);
            open();
            EXPECT_FALSE (popup().isVisible()) << "re-stacked twice, still hidden";
            expectPopupOnTop();

            // A popup shown by the bell stays shown through a new view's stacking of its own.
            mWindow.reset();
            mView.reset();
            issues().addActionableIssue (std::make_shared<QRVIssues::ConnectionFailed> (&mProcessor), true, true);
            open();
            EXPECT_TRUE (popup().isVisible());
            expectPopupOnTop();
        }

        //==============================================================================
        /** A floating panel over a backdrop of known colours, with its card where the test puts it. */
        class TestPanel : public QRVFloatingPanelBase
        {
        public:
            using QRVFloatingPanelBase::QRVFloatingPanelBase;
            juce::Rectangle<int> getCardBounds() const override { return mCard; }
            void paint (juce::Graphics& g) override { paintFloatingPanelBase (g); }
            juce::Rectangle<int> mCard;
        };

        class Backdrop : public juce::Component
        {
        public:
            void paint (juce::Graphics& g) override
            {
                g.setGradientFill (juce::ColourGradient (Colors::ORANGE_100, 0.0f, 0.0f, Colors::TEAL_200, (float) getWidth(), (float) getHeight(), false));
                g.fillAll();
            }
        };

        class FloatingPanel : public ::testing::Test
        {
        protected:
            FloatingPanel()
            {
                QRVTestWindow::prepareWindowSystem();
                mScene.setSize (400, 300);
                mScene.addAndMakeVisible (mBackdrop);
                mBackdrop.setBounds (mScene.getLocalBounds());
                mScene.addChildComponent (mPanel);
                mPanel.setBounds (mScene.getLocalBounds());
                mWindow = std::make_unique<QRVTestWindow> (mScene);
            }

            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            juce::Component mScene;
            Backdrop mBackdrop;
            TestPanel mPanel { &mProcessor };
            std::unique_ptr<QRVTestWindow> mWindow;
        };

        TEST_F (FloatingPanel, AnEmptyCardPaintsOnlyTheDimLayer)
        {
            const auto beneath = mWindow->snapshot();
            mPanel.setVisible (true);
            const auto dimmed = mWindow->snapshot();

            EXPECT_TRUE (mPanel.getCardPath().getBounds().isEmpty());
            for (int y = 0; y < 300; y += 7)
                for (int x = 0; x < 400; x += 7)
                {
                    const auto expected = beneath.getPixelAt (x, y).overlaidWith (Colors::MONO_900.withAlpha ((juce::uint8) 0x80));
                    ASSERT_LE (QRVViewTestSupport::channelDistance (dimmed.getPixelAt (x, y), expected), 2) << x << "," << y;
                }
        }

        TEST_F (FloatingPanel, ACardIsPaintedWithItsShadowOverTheDimLayer)
        {
            mPanel.mCard = { 100, 80, 200, 140 };
            mPanel.setVisible (true);
            mPanel.resized();
            EXPECT_EQ (mPanel.getCardPath().getBounds(), juce::Rectangle<float> (100.0f, 80.0f, 200.0f, 140.0f));

            const auto beneath = mBackdrop.createComponentSnapshot (mBackdrop.getLocalBounds());
            const auto image = mWindow->snapshot();
            QRVScreenshots::save (image, "FloatingPanel_Card");

            // Inside the card its own backplate, whatever lies beneath.
            juce::Image card (juce::Image::ARGB, 200, 140, true);
            {
                juce::Graphics g (card);
                QRVGraphicHelpers::paintPopupPanelBackplate (g, { 0, 0, 200, 140 }, 8.0f);
            }
            for (const auto point : { juce::Point<int> (150, 100), juce::Point<int> (200, 150), juce::Point<int> (280, 200) })
                EXPECT_LE (QRVViewTestSupport::channelDistance (image.getPixelAt (point.x, point.y), card.getPixelAt (point.x - 100, point.y - 80)), 2)
                    << point.toString();

            // Far from the card only the dim layer; just below it the shadow darkens it further.
            const auto dimOnly = [&] (int x, int y) { return beneath.getPixelAt (x, y).overlaidWith (Colors::MONO_900.withAlpha ((juce::uint8) 0x80)); };
            EXPECT_LE (QRVViewTestSupport::channelDistance (image.getPixelAt (5, 5), dimOnly (5, 5)), 2);
            EXPECT_LE (QRVViewTestSupport::channelDistance (image.getPixelAt (395, 295), dimOnly (395, 295)), 2);
            EXPECT_LT (image.getPixelAt (200, 223).getBrightness(), dimOnly (200, 223).getBrightness() - 0.01f);
        }
    }
}
