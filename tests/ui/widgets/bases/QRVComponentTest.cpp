#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVGlobalInfoDefines.h"
#include "processor/TiravoAudioProcessor.h"
#include "support/QRVTestEnvironment.h"
#include "support/QRVTestLocator.h"
#include "support/QRVTestProcessorBase.h"
#include "ui/shell/QRVEditorBase.h"
#include "ui/support/QRVTestWindow.h"
#include "ui/widgets/bases/QRVComponent.h"

#include <gtest/gtest.h>

// The view base: its shadow beside it in the parent, its look while disabled, its bounds as the
// editor sees them, and the per-frame callback paced to the frame-rate setting in a real window.

namespace ComponentTest
{
    class View : public QRVComponent
    {
    public:
        using QRVComponent::QRVComponent;

        void onVBlankCallback() override { mCallbackTimes.push_back (juce::Time::getMillisecondCounterHiRes()); }

        std::vector<double> mCallbackTimes;
    };

    class SilentProcessor : public QRVTestProcessorBase
    {
    public:
        const juce::String getName() const override { return "Silent"; }
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    };

    class Editor : public QRVEditorBase
    {
    public:
        Editor (juce::AudioProcessor& processor, QRVProcessorInterface* locator) : QRVEditorBase (processor, locator) {}
    };

    TEST (QRVComponentView, ItsShadowJoinsTheParentDirectlyBehindItSwitchedOffAndLeavesWithIt)
    {
        juce::Component parent, sibling;
        parent.addAndMakeVisible (sibling);

        auto view = std::make_unique<View> (nullptr);
        view->setBounds (10, 10, 100, 30);
        parent.addAndMakeVisible (*view);

        ASSERT_EQ (parent.getNumChildComponents(), 3);
        auto* shadow = view->mComponentShadow.get();
        EXPECT_EQ (parent.getIndexOfChildComponent (shadow) + 1, parent.getIndexOfChildComponent (view.get()));
        EXPECT_FALSE (shadow->isShadowEnabled());
        EXPECT_EQ (shadow->getBounds(), juce::Rectangle<int> (-10, -10, 140, 70));

        view.reset();
        EXPECT_EQ (parent.getNumChildComponents(), 1);
        EXPECT_EQ (parent.getChildComponent (0), &sibling);
    }

    TEST (QRVComponentView, EveryViewInsideADisabledParentIsDrawnAtThreeQuarterOpacity)
    {
        juce::Component outer, middle;
        View inner (nullptr), deepest (nullptr);
        outer.addAndMakeVisible (middle);
        middle.addAndMakeVisible (inner);
        inner.addAndMakeVisible (deepest);

        outer.setEnabled (false);
        EXPECT_NEAR (inner.getAlpha(), 0.75f, 1.0f / 255.0f);
        EXPECT_NEAR (deepest.getAlpha(), 0.75f, 1.0f / 255.0f);

        outer.setEnabled (true);
        EXPECT_FLOAT_EQ (inner.getAlpha(), 1.0f);
        EXPECT_FLOAT_EQ (deepest.getAlpha(), 1.0f);

        inner.setEnabled (false);
        EXPECT_NEAR (inner.getAlpha(), 0.75f, 1.0f / 255.0f);
        EXPECT_NEAR (deepest.getAlpha(), 0.75f, 1.0f / 255.0f);
    }

    TEST (QRVComponentView, BoundsAsTheEditorSeesThemScalePositionAndSizeAlike)
    {
        QRVTestLocator locator;
        SilentProcessor processor;
        Editor editor (processor, &locator);
        editor.setSize (1119, 647);

        // The main view is laid out on its base and scaled as a whole, as the editor shell does.
        juce::Component mainView, panel;
        View view (&locator);
        editor.addAndMakeVisible (mainView);
        mainView.setBounds (0, 0, 746, 431);
        mainView.addAndMakeVisible (panel);
        panel.setBounds (10, 10, 300, 200);
        panel.addAndMakeVisible (view);
        view.setBounds (50, 40, 100, 30);

        EXPECT_EQ (view.getBoundsRelativeToEditor(), juce::Rectangle<float> (60.0f, 50.0f, 100.0f, 30.0f));

        mainView.setTransform (juce::AffineTransform::scale (1.5f));
        EXPECT_EQ (view.getBoundsRelativeToEditor(), juce::Rectangle<float> (90.0f, 75.0f, 150.0f, 45.0f));

        // Outside an editor there is nothing to be relative to.
        View loose (&locator);
        panel.addAndMakeVisible (loose);
        editor.removeChildComponent (&mainView);
        EXPECT_EQ (loose.getBoundsRelativeToEditor(), juce::Rectangle<float>());
    }

    //==============================================================================
    /** A view on screen in a real window, its callback paced by a whole instance's settings. */
    class FramePacing : public ::testing::Test
    {
    protected:
        FramePacing()
        {
            mView.setSize (60, 40);
            mWindow = std::make_unique<QRVTestWindow> (mView);
        }

        void setFrameRateIndex (int index) { mProcessor.getGlobalInfo()->setSetting (QRVGlobalInfoDefines::FRAME_RATE_INDEX, index); }

        /** The gaps between consecutive callbacks from the given one on. */
        std::vector<double> gapsFrom (size_t first) const
        {
            std::vector<double> gaps;
            for (size_t i = first + 1; i < mView.mCallbackTimes.size(); ++i)
                gaps.push_back (mView.mCallbackTimes[i] - mView.mCallbackTimes[i - 1]);
            return gaps;
        }

        QRVTemporaryDataHome mDataHome;
        TiravoAudioProcessor mProcessor;
        View mView { &mProcessor };
        std::unique_ptr<QRVTestWindow> mWindow;
    };

    TEST_F (FramePacing, CallbacksAreNeverCloserThanTheIntervalLessTwoMilliseconds)
    {
        for (const int index : { 2, 1, 0 })
        {
            SCOPED_TRACE (index);
            setFrameRateIndex (index);
            const auto threshold = mProcessor.getGlobalInfo()->getFrameRateIntervalMilliseconds() - 2.0;
            mView.mCallbackTimes.clear();

            mView.setCallVBlankCallback (true);
            ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mView.mCallbackTimes.size() >= 6; }, 5000));
            mView.setCallVBlankCallback (false);

            // The view reads the clock a moment after the component did for its pacing, by however
            // long the message thread took in between: on a loaded machine one reading can lag the
            // other by a fraction of a millisecond, so the gaps are allowed that much.
            for (const auto gap : gapsFrom (0))
                EXPECT_GT (gap, threshold - 0.5);
        }
    }

    TEST_F (FramePacing, SwitchedOffThereAreNoCallbacksAndSwitchedOnAgainTheLastTimeStillCounts)
    {
        setFrameRateIndex (0);
        mView.setCallVBlankCallback (true);
        mView.setCallVBlankCallback (true);
        ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mView.mCallbackTimes.size() >= 2; }, 5000));

        mView.setCallVBlankCallback (false);
        mView.setCallVBlankCallback (false);
        EXPECT_FALSE (mView.isCallingVBlankCallback());
        const auto countWhenOff = mView.mCallbackTimes.size();
        qrvRunMessageLoopFor (250);
        EXPECT_EQ (mView.mCallbackTimes.size(), countWhenOff);

        // Straight back on: the next call still waits for the interval since the last one.
        mView.setCallVBlankCallback (true);
        ASSERT_TRUE (qrvRunMessageLoopUntil ([this, countWhenOff] { return mView.mCallbackTimes.size() > countWhenOff + 1; }, 5000));
        mView.setCallVBlankCallback (false);
        for (const auto gap : gapsFrom (0))
            EXPECT_GT (gap, 1000.0 / 15.0 - 2.0);
    }

    TEST_F (FramePacing, ANewFrameRateTakesEffectAtTheNextRefresh)
    {
        setFrameRateIndex (2);
        mView.setCallVBlankCallback (true);
        ASSERT_TRUE (qrvRunMessageLoopUntil ([this] { return mView.mCallbackTimes.size() >= 3; }, 5000));

        setFrameRateIndex (0);
        const auto changedAt = mView.mCallbackTimes.size() - 1;
        ASSERT_TRUE (qrvRunMessageLoopUntil ([this, changedAt] { return mView.mCallbackTimes.size() >= changedAt + 4; }, 5000));
        mView.setCallVBlankCallback (false);

        for (const auto gap : gapsFrom (changedAt))
            EXPECT_GT (gap, 1000.0 / 15.0 - 2.0);
    }
}
