#pragma once

#include "core/messaging/QRVMessageListener.h"
#include "ui/widgets/topbar/QRVTopBarAnimatedButton.h"

/** The notification bell of the top bar: opens the issue popup when pressed, shows a red badge
    while issues are queued, and spins while an installer downloads. Message thread. */
class QRVTopBarNotificationButton : public QRVTopBarAnimatedButton,
                                    public QRVMessageListener
{
public:
    explicit QRVTopBarNotificationButton (QRVProcessorInterface* processorInterface);
    ~QRVTopBarNotificationButton() override;

    /** The button's own press handling, then, for any mouse button, "CLOSE_MOD_MATRIX" and
        "SHOW_ACTIONABLE_ISSUE_POPUP". */
    void mouseDown (const juce::MouseEvent& event) override;
    /** The badge, while not spinning and while the queue holds an issue. */
    void paintOverChildren (juce::Graphics& g) override;
    /** True while an installer download job runs. */
    bool hasActiveJobs() override;
    /** Queue changes and the popup's showing and hiding repaint the badge. */
    void messageReceived (const QRVMessage* message) override;

    /** The badge's circle in the button's coordinates. */
    juce::Rectangle<float> getBadgeBounds() const;
};
