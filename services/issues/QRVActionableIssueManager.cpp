#include "services/issues/QRVActionableIssueManager.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "services/issues/QRVIssueBase.h"
#include "services/issues/QRVIssueNotification.h"

#include "BinaryData.h"

#include <algorithm>
#include <functional>
#include <string>

QRVActionableIssueManager::QRVActionableIssueManager (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
}

QRVActionableIssueManager::~QRVActionableIssueManager() = default;

void QRVActionableIssueManager::addActionableIssue (std::shared_ptr<QRVIssues::IssueBase> issue,
                                                    bool announceQueueChange,
                                                    bool showPopup)
{
    if (issue == nullptr)
        return;

    {
        const std::lock_guard<std::mutex> lock (mQueueLock);
        // The strings themselves decide, not only their hashes: two different issues whose
        // strings happen to hash alike are both queued.
        const auto text = issue->getUniqueHashableString();
        const auto alreadyQueued = std::any_of (mQueue.begin(), mQueue.end(), [&text] (const auto& queued)
                                                { return queued->getUniqueHashableString() == text; });
        if (alreadyQueued)
            return;

        issue->mHash = std::hash<std::string>() (text);
        mQueue.push_back (std::move (issue));
    }

    if (announceQueueChange)
        _postMessage (queueChangedMessage);
    if (showPopup)
        _postMessage (showPopupMessage);
}

void QRVActionableIssueManager::addNotification (QRVNotificationIcon icon,
                                                 const juce::String& message,
                                                 const juce::String& subMessage,
                                                 const juce::String& prompt)
{
    const auto iconData = icon == QRVNotificationIcon::bell
                              ? QRVIssues::IssueBase::IconData { BinaryData::actionable_issue_panel_bell_icon_svg,
                                                                 BinaryData::actionable_issue_panel_bell_icon_svgSize }
                              : QRVIssues::IssueBase::IconData { BinaryData::actionable_issue_panel_urgent_icon_svg,
                                                                 BinaryData::actionable_issue_panel_urgent_icon_svgSize };

    addActionableIssue (std::make_shared<QRVIssues::Notification> (mProcessorInterface, iconData, message, subMessage, prompt),
                        true,
                        true);
}

void QRVActionableIssueManager::removeActionableIssue (const QRVIssues::IssueBase* issue)
{
    {
        const std::lock_guard<std::mutex> lock (mQueueLock);
        const auto found = std::find_if (mQueue.begin(), mQueue.end(), [issue] (const auto& queued)
                                         { return queued.get() == issue; });
        if (found == mQueue.end())
            return;

        mQueue.erase (found);
    }

    _postMessage (queueChangedMessage);
}

std::vector<std::shared_ptr<QRVIssues::IssueBase>> QRVActionableIssueManager::getQueuedIssues() const
{
    const std::lock_guard<std::mutex> lock (mQueueLock);
    return mQueue;
}

void QRVActionableIssueManager::_postMessage (const juce::String& name)
{
    if (mProcessorInterface == nullptr)
        return;

    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (name);
}
