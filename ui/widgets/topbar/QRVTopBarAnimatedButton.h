#pragma once

#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/controls/QRVLoadingAnimation.h"

/** A top-bar button that swaps its icon for a spinner while some background job runs: every
    100 ms it asks hasActiveJobs(), shows and runs the spinner while the answer is true and paints
    nothing of its own meanwhile. Message thread. */
class QRVTopBarAnimatedButton : public QRVButton,
                                public juce::Timer
{
public:
    explicit QRVTopBarAnimatedButton (QRVProcessorInterface* processorInterface);
    ~QRVTopBarAnimatedButton() override;

    void timerCallback() override;
    /** Whether the job this button follows is running now. */
    virtual bool hasActiveJobs() = 0;
    /** Called after every tick; nothing by default. */
    virtual void onTimerTick() {}

    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isAnimating() const noexcept { return mAnimating; }
    QRVLoadingAnimation& getSpinner() noexcept { return *mSpinner; }

    static constexpr int tickMilliseconds = 100;
    static constexpr int spinnerSize = 14;

protected:
    /** The last answer of hasActiveJobs(). */
    bool mAnimating = false;
    std::unique_ptr<QRVLoadingAnimation> mSpinner;
};
