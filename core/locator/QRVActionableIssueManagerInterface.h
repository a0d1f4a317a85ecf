#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace QRVIssues
{
    class IssueBase;
}

/** The icon of a notification: the bell for news, the urgent sign for a failure. */
enum class QRVNotificationIcon
{
    bell,
    urgent
};

/** The face of the instance's queue of user-facing issues, which the editor's issue popup shows. */
class QRVActionableIssueManagerInterface
{
public:
    virtual ~QRVActionableIssueManagerInterface() = default;

    /** Queues the issue unless one with the same unique hashable string is already queued.
        `announceQueueChange` posts "ACTIONABLE_ISSUE_QUEUE_CHANGED" and `showPopup`
        "SHOW_ACTIONABLE_ISSUE_POPUP" on the bus when the issue was queued. Any thread but the
        audio thread (it locks and allocates). */
    virtual void addActionableIssue (std::shared_ptr<QRVIssues::IssueBase> issue,
                                     bool announceQueueChange,
                                     bool showPopup) = 0;

    /** Queues a notification: a message, a sub-message and an optional prompt with one button that
        closes it; announced and shown at once. The one way the framework tells the user of a
        failure or a requirement that needs no other answer. Any thread but the audio thread. */
    virtual void addNotification (QRVNotificationIcon icon,
                                  const juce::String& message,
                                  const juce::String& subMessage,
                                  const juce::String& prompt) = 0;

    /** Takes the issue out of the queue (the popup closed it); announces the change. Any thread
        but the audio thread. */
    virtual void removeActionableIssue (const QRVIssues::IssueBase* issue) = 0;

    /** A copy of the queue, oldest first. */
    virtual std::vector<std::shared_ptr<QRVIssues::IssueBase>> getQueuedIssues() const = 0;
};
