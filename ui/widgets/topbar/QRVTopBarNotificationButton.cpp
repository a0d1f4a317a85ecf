/*
 * Runs the notification bell: a press posts messages that ask for the issue popup, and a badge
 * shows that issues are queued. The badge keeps no state of its own: incoming messages just cause
 * a repaint, and painting asks the issue manager afresh. The base class's timer calls
 * hasActiveJobs() to decide when the spinner replaces the bell and badge.
 */
#include "ui/widgets/topbar/QRVTopBarNotificationButton.h"

#include "BinaryData.h"
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessage.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/threads/QRVThreadPoolManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "services/updates/QRVDownloadUpdateJob.h"
#include "ui/widgets/topbar/QRVTopBarButtonHelpers.h"

namespace
{
    const juce::String queueChangedMessage { "ACTIONABLE_ISSUE_QUEUE_CHANGED" };
    const juce::String showPopupMessage { "SHOW_ACTIONABLE_ISSUE_POPUP" };
    const juce::String hidePopupMessage { "HIDE_ACTIONABLE_ISSUE_POPUP" };
    const juce::String closeModMatrixMessage { "CLOSE_MOD_MATRIX" };
}

QRVTopBarNotificationButton::QRVTopBarNotificationButton (QRVProcessorInterface* processorInterface)
    : QRVTopBarAnimatedButton (processorInterface),
      QRVMessageListener (processorInterface)
{
    QRVTopBarButtonHelpers::setUp (*this, QRVButtonStyle::FlatSVG,
                                   BinaryData::Strova_TopBar_Notification_Bell_svg, BinaryData::Strova_TopBar_Notification_Bell_svgSize);

    for (const auto& name : { queueChangedMessage, showPopupMessage, hidePopupMessage })
        listenToMessage (name);

    setTooltip ("Notifications");
}

QRVTopBarNotificationButton::~QRVTopBarNotificationButton() = default;

void QRVTopBarNotificationButton::mouseDown (const juce::MouseEvent& event)
{
    QRVButton::mouseDown (event);

    // Without a processor interface or message manager the press still gets its normal button
    // handling, but posts nothing.
    if (auto* bus = mProcessorInterface != nullptr ? mProcessorInterface->getMessageManagerInterface() : nullptr)
    {
        // Posted before the popup request, so the request to close the matrix is queued first.
        bus->postMessage (closeModMatrixMessage);
        bus->postMessage (showPopupMessage);
    }
}

juce::Rectangle<float> QRVTopBarNotificationButton::getBadgeBounds() const
{
    // The offsets are fixed from the button's centre: at 40 by 30 the badge starts at (24, 5), and
    // its own centre (27, 8) lies 7 pixels right of and 7 above the middle.
    return { (float) getWidth() * 0.5f + 4.0f, (float) getHeight() * 0.5f - 10.0f, 6.0f, 6.0f };
}

void QRVTopBarNotificationButton::paintOverChildren (juce::Graphics& g)
{
    if (mAnimating)
        return;

    // No processor interface or no issue manager counts as an empty queue.
    auto* issues = mProcessorInterface != nullptr ? mProcessorInterface->getActionableIssueManager() : nullptr;
    if (issues == nullptr || ! issues->hasIssuesInQueue())
        return;

    g.setColour (QRVInterfaceDefines::Colors::RED_100);
    g.fillEllipse (getBadgeBounds());
}

bool QRVTopBarNotificationButton::hasActiveJobs()
{
    auto* pools = mProcessorInterface != nullptr ? mProcessorInterface->getThreadPoolManagerInterface() : nullptr;
    // A missing pool manager counts as no download, so the bell stays visible.
    return pools != nullptr && pools->anyActiveJobsMatchingType<QRVDownloadUpdateJob>();
}

void QRVTopBarNotificationButton::messageReceived (const QRVMessage* message)
{
    // The message serves just as a trigger; a null or differently named one is ignored.
    if (message != nullptr
        && (message->mName == queueChangedMessage || message->mName == showPopupMessage || message->mName == hidePopupMessage))
        repaint();
}
