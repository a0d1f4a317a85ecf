/*
 * Polls for a running job on a timer and switches between the button's own drawing and a spinner
 * when the answer changes.
 */
#include "ui/widgets/topbar/QRVTopBarAnimatedButton.h"

QRVTopBarAnimatedButton::QRVTopBarAnimatedButton (QRVProcessorInterface* processorInterface)
    : QRVButton (processorInterface)
{
    setClickingTogglesState (false);

    mSpinner = std::make_unique<QRVLoadingAnimation> (processorInterface);
    mSpinner->mDotSize = 2.5f;
    // Lets presses on the spinner reach the button beneath.
    mSpinner->setInterceptsMouseClicks (false, false);
    addChildComponent (*mSpinner);

    // Ticks come through the message loop, so the first one finds the derived class constructed
    // and its hasActiveJobs() in place.
    startTimer (tickMilliseconds);
}

QRVTopBarAnimatedButton::~QRVTopBarAnimatedButton()
{
    stopTimer();
}

void QRVTopBarAnimatedButton::timerCallback()
{
    const bool active = hasActiveJobs();
    // Acting on changes alone keeps the spinner's phase from restarting at every tick.
    if (active != mAnimating)
    {
        mAnimating = active;
        mSpinner->setVisible (active);

        if (active)
        {
            mSpinner->mPhaseMs = 0.0f;
            mSpinner->setCallVBlankCallback (true);
            mSpinner->repaint();
        }
        else
        {
            // A hidden spinner needs no frame callbacks.
            mSpinner->setCallVBlankCallback (false);
        }
        repaint();
    }

    onTimerTick();
}

void QRVTopBarAnimatedButton::paint (juce::Graphics& g)
{
    // While the spinner turns only the spinner shows.
    if (! mAnimating)
        QRVButton::paint (g);
}

void QRVTopBarAnimatedButton::resized()
{
    QRVButton::resized();
    mSpinner->setSize (spinnerSize, spinnerSize);
    mSpinner->setCentrePosition (getLocalBounds().getCentre());
}
