#pragma once

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorAccess.h"

#include <juce_core/juce_core.h>
#include <optional>

/** The instance's queue of user-facing issues and its active issue.

    Notes:
    - An issue's identity in the queue is the hash of its unique hashable string, computed once when
      the issue is accepted and stored in it; no two queued issues share one.
    - The active issue is kept as its stored hash, never as an iterator or a pointer into the
      queue, so inserts and removals cannot leave it dangling.
    - mLock (re-entrant) guards the queue and the active key and is taken by every operation, the
      queries included, so no thread ever sees the queue in the middle of a change. Bus messages
      are posted after it is released: a listener that reads the queue, or that takes a lock of its
      own that another thread holds while it adds an issue, cannot deadlock with a change. */
class QRVActionableIssueManager : public QRVActionableIssueManagerInterface,
                                  public QRVProcessorAccess
{
public:
    explicit QRVActionableIssueManager (QRVProcessorInterface* processorInterface);
    ~QRVActionableIssueManager() override;

    void addActionableIssue (std::shared_ptr<QRVIssues::IssueBase> issue, bool show, bool notify) override;
    void popActionableIssue (std::shared_ptr<QRVIssues::IssueBase const> issue) override;
    void setActiveIssue (std::shared_ptr<QRVIssues::IssueBase> issue) override;
    void incrementActiveIssue (bool previous) override;

    std::shared_ptr<QRVIssues::IssueBase> getActiveIssue() override;
    bool containsIssue (std::shared_ptr<QRVIssues::IssueBase> issue) override;
    bool hasIssuesInQueue() override;
    IssueQueue getAllIssues() override;
    int getNumIssues() override;
    int getActiveIssuePosition() override;
    bool shouldShowOnEditorConstruction() override;
    void editorDestroyed() override;
    bool hasAnyUnskippableIssues() const override;

    void addNotification (QRVNotificationIcon icon,
                          const juce::String& message,
                          const juce::String& subMessage,
                          const juce::String& prompt) override;

    inline static const juce::String queueChangedMessage { "ACTIONABLE_ISSUE_QUEUE_CHANGED" };
    inline static const juce::String showPopupMessage { "SHOW_ACTIONABLE_ISSUE_POPUP" };

private:
    /** The messages one operation posts once it has let go of the lock, in order. */
    using PendingMessages = juce::StringArray;

    /** The queue index of the issue with this stored hash; -1 when none. Under mLock. */
    int _indexOf (size_t hash) const;
    int _activeIndex() const;
    bool _anyUnskippable() const;
    /** Moves the active key one step, wrapping; false on an empty queue. Under mLock. */
    bool _stepActive (bool previous);
    void _post (const PendingMessages& messages);

    std::optional<size_t> mActiveKey;
    juce::CriticalSection mLock;

    JUCE_DECLARE_NON_COPYABLE (QRVActionableIssueManager)
};
