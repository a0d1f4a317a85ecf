#pragma once

#include "core/locator/QRVActionableIssueManagerInterface.h"

#include <juce_core/juce_core.h>
#include <mutex>

class QRVProcessorInterface;

/** The instance's queue of user-facing issues.

    The queue lock guards the list only: bus messages are posted after it is released, so a
    listener that reads the queue never meets it held by the same change. */
class QRVActionableIssueManager : public QRVActionableIssueManagerInterface
{
public:
    explicit QRVActionableIssueManager (QRVProcessorInterface* processorInterface);
    ~QRVActionableIssueManager() override;

    void addActionableIssue (std::shared_ptr<QRVIssues::IssueBase> issue,
                             bool announceQueueChange,
                             bool showPopup) override;
    void addNotification (QRVNotificationIcon icon,
                          const juce::String& message,
                          const juce::String& subMessage,
                          const juce::String& prompt) override;
    void removeActionableIssue (const QRVIssues::IssueBase* issue) override;
    std::vector<std::shared_ptr<QRVIssues::IssueBase>> getQueuedIssues() const override;

    inline static const juce::String queueChangedMessage { "ACTIONABLE_ISSUE_QUEUE_CHANGED" };
    inline static const juce::String showPopupMessage { "SHOW_ACTIONABLE_ISSUE_POPUP" };

private:
    void _postMessage (const juce::String& name);

    QRVProcessorInterface* const mProcessorInterface;
    mutable std::mutex mQueueLock;
    std::vector<std::shared_ptr<QRVIssues::IssueBase>> mQueue;

    JUCE_DECLARE_NON_COPYABLE (QRVActionableIssueManager)
};
