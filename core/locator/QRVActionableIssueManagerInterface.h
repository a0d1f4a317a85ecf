#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <memory>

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

/** The face of the instance's queue of user-facing issues, which the editor's issue popup pages
    through. One issue of the queue is the active one, the one the popup shows.

    Every operation may be called from any thread but the audio thread (they lock and allocate);
    the change messages reach their listeners on the message thread. */
class QRVActionableIssueManagerInterface
{
public:
    using IssueQueue = std::deque<std::shared_ptr<QRVIssues::IssueBase>>;

    virtual ~QRVActionableIssueManagerInterface() = default;

    /** Queues the issue directly behind the active one, unless an issue with the same unique
        hashable string is queued already. `show` asks for the popup ("SHOW_ACTIONABLE_ISSUE_POPUP",
        also for a duplicate) and lets the new issue become active; `notify` announces the change
        ("ACTIONABLE_ISSUE_QUEUE_CHANGED"). */
    virtual void addActionableIssue (std::shared_ptr<QRVIssues::IssueBase> issue, bool show, bool notify) = 0;

    /** Takes the queued issue with the same identity out of the queue and announces the change;
        an issue that is not queued changes nothing. */
    virtual void popActionableIssue (std::shared_ptr<QRVIssues::IssueBase const> issue) = 0;

    /** Makes the queued issue with the same identity the active one. */
    virtual void setActiveIssue (std::shared_ptr<QRVIssues::IssueBase> issue) = 0;

    /** Steps the active issue to the next one (false) or the previous one (true), wrapping. */
    virtual void incrementActiveIssue (bool previous) = 0;

    /** The active issue; null while the queue is empty. */
    virtual std::shared_ptr<QRVIssues::IssueBase> getActiveIssue() = 0;
    /** Whether this very object is queued. */
    virtual bool containsIssue (std::shared_ptr<QRVIssues::IssueBase> issue) = 0;
    virtual bool hasIssuesInQueue() = 0;
    /** A copy of the queue in display order. */
    virtual IssueQueue getAllIssues() = 0;
    virtual int getNumIssues() = 0;
    /** The active issue's place counted from 1; 0 while the queue is empty. */
    virtual int getActiveIssuePosition() = 0;
    /** Whether a new editor should show the popup at once. */
    virtual bool shouldShowOnEditorConstruction() = 0;
    /** An editor went away: the questions that only made sense to it leave the queue. */
    virtual void editorDestroyed() = 0;
    virtual bool hasAnyUnskippableIssues() const = 0;

    /** Queues a notification: a message, a sub-message and an optional prompt with one button that
        closes it; shown and announced at once. The one way the framework's lower layers tell the
        user of a failure or a requirement that needs no other answer. */
    virtual void addNotification (QRVNotificationIcon icon,
                                  const juce::String& message,
                                  const juce::String& subMessage,
                                  const juce::String& prompt) = 0;

protected:
    /** The issues in display order. Implementations guard it with their lock; everybody else reads
        it through getAllIssues. */
    IssueQueue mQueue;
};
