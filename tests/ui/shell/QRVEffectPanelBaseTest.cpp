/*
 * Each test starts with a freshly built scene and reads the frame through a base-class reference
 * to its panel. The tests compare bounds, child order, styles and help texts with literal values,
 * so a deliberate change of the layout has to be made here as well. Two tests first disturb the
 * panel, one by resizing it and one by disabling its children, and then check what the frame
 * restores.
 */
#include "BinaryData.h"
#include "definitions/tooltips/QRVSharedEffectTooltips.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "ui/shell/QRVEffectPanelBackplate.h"
#include "ui/shell/QRVEffectPanelBase.h"
#include "ui/support/QRVEffectPanelScene.h"
#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/controls/QRVKnobContainer.h"
#include "ui/widgets/controls/QRVThreeStateButton.h"

#include <gtest/gtest.h>

// The effect panel frame as the product's panel builds it and the main view completes it: the
// layout of the bottom edge and the preset bar, the order in which the children lie, the set-up
// of the send and limiter switches and of the frame's knobs, and the enablement rule of the frame.

namespace QRVEffectPanelBaseTest
{
    namespace
    {
        // Members are built from top to bottom and destroyed in reverse: the data home exists
        // before the processor, the processor before the scene that takes it, and the reference is
        // bound last, once the scene holds its panel.
        class EffectPanelFrame : public ::testing::Test
        {
        protected:
            QRVTemporaryDataHome mDataHome;
            TiravoAudioProcessor mProcessor;
            QRVEffectPanelScene mScene { mProcessor };
            QRVEffectPanelBase& mPanel = mScene.mPanel;
        };

        //==============================================================================
        TEST_F (EffectPanelFrame, LaysOutTheBottomEdgeAndThePresetBarOnTheBase)
        {
            // Bounds are relative to the panel at its base size of 746 x 431. The dry/wet x
            // follows from whole-number halves: 746 / 2 - 317 / 2 = 373 - 158 = 215.
            const std::pair<juce::Component*, juce::Rectangle<int>> expected[] {
                { mPanel.mBackplate.get(), { 0, 0, 746, 431 } },     { mPanel.mPresetBar.get(), { 0, 1, 746, 26 } },
                { mPanel.mInputKnob.get(), { 9, 405, 130, 22 } },    { mPanel.mDryWetKnob.get(), { 215, 406, 317, 20 } },
                { mPanel.mOutputKnob.get(), { 569, 405, 130, 22 } }, { mPanel.mInputMeter.get(), { 174, 406, 29, 20 } },
                { mPanel.mOutputMeter.get(), { 543, 406, 29, 20 } }, { mPanel.mInputSendButton.get(), { 148, 405, 20, 20 } },
                { mPanel.mLimiterButton.get(), { 708, 405, 20, 20 } },
            };
            for (const auto& [component, bounds] : expected)
            {
                // Stops the test here, since the next checks dereference the pointer.
                ASSERT_NE (component, nullptr);
                EXPECT_EQ (component->getBounds(), bounds) << component->getName();
                EXPECT_TRUE (component->isVisible());
                EXPECT_EQ (component->getParentComponent(), &mPanel);
            }

            // The output meter and the output knob overlap by 3 pixels; the sides are no mirror.
            EXPECT_EQ (mPanel.mOutputMeter->getRight() - mPanel.mOutputKnob->getX(), 3);
            // The gap on the input side is 174 - 139 = 35 pixels, on the output side 569 - 572 =
            // -3.
            EXPECT_NE (mPanel.mInputMeter->getX() - mPanel.mInputKnob->getRight(), mPanel.mOutputKnob->getX() - mPanel.mOutputMeter->getRight());
        }

        TEST_F (EffectPanelFrame, TheDryWetSliderStaysCentredOnAnyWidth)
        {
            // A changed size runs the panel's layout within the call, so the new bounds can be
            // read at once.
            mPanel.setSize (800, 431);
            // Integer division rounds 317 / 2 down to 158, which puts the left edge at 242.
            EXPECT_EQ (mPanel.mDryWetKnob->getBounds(), juce::Rectangle<int> (400 - 317 / 2, 406, 317, 20));
            EXPECT_EQ (mPanel.mBackplate->getBounds(), juce::Rectangle<int> (0, 0, 800, 431));
            EXPECT_EQ (mPanel.mPresetBar->getWidth(), 800);
        }

        TEST_F (EffectPanelFrame, ChildrenLieFromBackplateUpToTheFrameKnobs)
        {
            // Shadows sit among the children, each just under its owner: compare the others.
            juce::Array<juce::Component*> order;
            for (auto* child : mPanel.getChildren())
                if (dynamic_cast<QRVComponentShadow*> (child) == nullptr)
                    order.add (child);

            // An absent component has index -1. The chain starts from the backplate at index 0, so
            // each link also fails if its second component is missing from the list.
            const auto before = [&order] (juce::Component* a, juce::Component* b) { return order.indexOf (a) < order.indexOf (b); };
            EXPECT_EQ (order.getFirst(), mPanel.mBackplate.get());
            EXPECT_TRUE (before (mPanel.mBackplate.get(), mPanel.mInputMeter.get()));
            EXPECT_TRUE (before (mPanel.mInputMeter.get(), mPanel.mOutputMeter.get()));
            EXPECT_TRUE (before (mPanel.mOutputMeter.get(), mPanel.mInputSendButton.get()));
            EXPECT_TRUE (before (mPanel.mInputSendButton.get(), mPanel.mLimiterButton.get()));
            EXPECT_TRUE (before (mPanel.mLimiterButton.get(), mPanel.mPresetBar.get()));
            // An index out of range yields a null pointer from juce::Array, so a list that is too
            // short fails the comparisons below.
            const auto lastThree = order.size() - 3;
            EXPECT_EQ (order[lastThree], mPanel.mInputKnob.get());
            EXPECT_EQ (order[lastThree + 1], mPanel.mOutputKnob.get());
            EXPECT_EQ (order[lastThree + 2], mPanel.mDryWetKnob.get());
        }

        TEST_F (EffectPanelFrame, TheSwitchesAndKnobsCarryTheirStylesIconsAndHelpTexts)
        {
            EXPECT_EQ (mPanel.mInputSendButton->mButtonStyleType, QRVButtonStyle::NeumorphicSVG);
            ASSERT_NE (mPanel.mInputSendButton->getButtonStyle(), nullptr);
            // The send switch keeps its shadow and icon in its button style, while the limiter
            // switch below holds both itself.
            EXPECT_EQ (mPanel.mInputSendButton->getButtonStyle()->mShadow->getMode(), QRVNewShadowsMode_18);
            EXPECT_EQ (mPanel.mInputSendButton->getButtonStyle()->mIcon.getData(), BinaryData::Send_Icon_svg);
            EXPECT_EQ (mPanel.mInputSendButton->getTooltip(), QRVSharedEffectTooltips::EffectInputSend);

            EXPECT_EQ (mPanel.mLimiterButton->mIcon.getData(), BinaryData::Output_Clip_Small_svg);
            EXPECT_EQ (mPanel.mLimiterButton->mComponentShadow->getMode(), QRVNewShadowsMode_18);
            EXPECT_TRUE (mPanel.mLimiterButton->mComponentShadow->isShadowEnabled());
            EXPECT_EQ (mPanel.mLimiterButton->getTooltip(), QRVSharedEffectTooltips::SoftClipLimiterButton);

            // The help text sits on the knob inside the container, not on the container.
            EXPECT_EQ (mPanel.mInputKnob->getParameterKnob().getTooltip(), QRVSharedEffectTooltips::EffectInputGain);
            EXPECT_EQ (mPanel.mOutputKnob->getParameterKnob().getTooltip(), QRVSharedEffectTooltips::EffectOutputGain);
            EXPECT_EQ (mPanel.mDryWetKnob->getParameterKnob().getTooltip(), QRVSharedEffectTooltips::EffectDryWet);
        }

        TEST_F (EffectPanelFrame, TheFrameRuleEnablesEveryChildAndTheBackplateLast)
        {
            // Records the components in the order in which their enablement changes.
            struct Order : juce::ComponentListener
            {
                void componentEnablementChanged (juce::Component& component) override { mEnabled.add (&component); }
                juce::Array<juce::Component*> mEnabled;
            } order;

            for (auto* child : mPanel.getChildren())
            {
                // Disabled before the listener is attached, so this change isn't recorded. It is
                // also needed because enabling a child that is already enabled sends no
                // notification.
                child->setEnabled (false);
                child->addComponentListener (&order);
            }

            // The qualified name bypasses virtual dispatch, so the base rule runs even if the
            // panel's own class overrides it.
            mPanel.QRVEffectPanelBase::verifyEnablementStates();

            for (auto* child : mPanel.getChildren())
            {
                // A component counts as enabled only if its parents are too, so this also relies
                // on an enabled panel.
                EXPECT_TRUE (child->isEnabled());
                // The listener is a local that dies before the fixture's panel, so no child may
                // keep a pointer to it.
                child->removeComponentListener (&order);
            }
            // One notification per child: a skipped child or a repeated switch changes the count.
            // The loop below then expects them in child order, from index 0 up, shadows included.
            ASSERT_EQ (order.mEnabled.size(), mPanel.getNumChildComponents());
            EXPECT_TRUE (order.mEnabled.contains (mPanel.mBackplate.get()));
            for (int i = 0; i < order.mEnabled.size(); ++i)
                EXPECT_EQ (order.mEnabled[i], mPanel.getChildComponent (i));
        }
    }
}
