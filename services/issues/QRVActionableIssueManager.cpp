/*
 * Keeps a queue of issues for the user and remembers which one is active. The active issue is held
 * as a hash, not a position, so it survives insertions and removals around it. Methods that change
 * the queue do so under mLock, collect the names of the messages to send, and hand them to _post
 * once the lock is released, so that no message bus code runs while it is held. The private
 * helpers other than _post expect the caller to hold mLock.
 */
#include "services/issues/QRVActionableIssueManager.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "services/issues/QRVIssueBase.h"
#include "services/issues/QRVIssueNoDiskAccess.h"
#include "services/issues/QRVIssueNotification.h"
#include "services/issues/QRVIssueYesNo.h"

#include "BinaryData.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

QRVActionableIssueManager::QRVActionableIssueManager (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface)
{
}

QRVActionableIssueManager::~QRVActionableIssueManager() = default;

//==============================================================================
void QRVActionableIssueManager::addActionableIssue (std::shared_ptr<QRVIssues::IssueBase> issue, bool show, bool notify)
{
    if (issue == nullptr)
        return;

    const bool newIsUnskippable = issue->isUnskippable();
    PendingMessages messages;
    {
        const juce::ScopedLock lock (mLock);
        // The hash of this text is the issue's identity: a different object with the same text
        // counts as the same issue. It is stored in the issue on insertion, and removal and
        // activation look it up there.
        const auto hash = std::hash<std::string>() (issue->getUniqueHashableString());

        if (_indexOf (hash) >= 0)
        {
            // The same issue again: the user is only reminded of it.
            if (show)
                messages.add (showPopupMessage);
        }
        else
        {
            const bool wasEmpty = mQueue.empty();
            issue->mHash = hash;

            // A new issue goes right after the active one: with A, B, C queued and B active at
            // index 1, it lands at index 2, giving A, B, new, C. With no active issue the index is
            // -1, which means the front.
            const auto insertAt = wasEmpty ? mQueue.end() : mQueue.begin() + _activeIndex() + 1;
            mQueue.insert (insertAt, issue);

            // A skippable issue may not take over while an unskippable one is queued. The new
            // issue is already in the queue here, which is why its own flag is tested first.
            if (show && (newIsUnskippable || ! _anyUnskippable()))
            {
                const auto noDiskAccess = std::find_if (mQueue.begin(), mQueue.end(), [] (const auto& queued)
                                                        { return dynamic_cast<const QRVIssues::NoDiskAccess*> (queued.get()) != nullptr; });
                // A queued disk access issue takes precedence over the new one, whichever of them
                // came first.
                mActiveKey = noDiskAccess != mQueue.end() ? (*noDiskAccess)->mHash : hash;
            }
            else if (wasEmpty)
            {
                // Reached only when the issue is not to be shown: the first issue becomes active
                // anyway, so that a queue with content has an active issue.
                mActiveKey = hash;
            }

            if (notify)
                messages.add (queueChangedMessage);
            if (notify && show)
                messages.add (showPopupMessage);
        }
    }
    _post (messages);
}

void QRVActionableIssueManager::popActionableIssue (std::shared_ptr<QRVIssues::IssueBase const> issue)
{
    if (issue == nullptr)
        return;

    PendingMessages messages;
    {
        const juce::ScopedLock lock (mLock);
        const auto index = _indexOf (issue->mHash);
        if (index < 0)
            return;

        // Leaving the active issue steps forward first, as the popup's arrow would.
        if (index == _activeIndex() && _stepActive (false))
            messages.add (queueChangedMessage);
        // Taken after the step above, so it names the issue that follows the removed one. With A,
        // B, C and B active, removing B leaves C active. If the removed issue was the only one,
        // the step came back to it, and the empty queue clears the key below.
        const auto rememberedActive = mActiveKey;

        mQueue.erase (mQueue.begin() + index);

        // Searched from the back: the unskippable issue nearest the end becomes active after any
        // removal, even if another issue was active and stays queued.
        const auto lastUnskippable = std::find_if (mQueue.rbegin(), mQueue.rend(), [] (const auto& queued)
                                                   { return queued->isUnskippable(); });
        if (mQueue.empty())
            mActiveKey.reset();
        else if (lastUnskippable != mQueue.rend())
            mActiveKey = (*lastUnskippable)->mHash;
        else
            mActiveKey = rememberedActive;

        messages.add (queueChangedMessage);
    }
    _post (messages);
}

void QRVActionableIssueManager::setActiveIssue (std::shared_ptr<QRVIssues::IssueBase> issue)
{
    if (issue == nullptr)
        return;

    {
        const juce::ScopedLock lock (mLock);
        // An issue that is not queued is ignored and no message goes out, so the active key cannot
        // point outside the queue.
        if (_indexOf (issue->mHash) < 0)
            return;
        mActiveKey = issue->mHash;
    }
    _post ({ queueChangedMessage });
}

void QRVActionableIssueManager::incrementActiveIssue (bool previous)
{
    {
        const juce::ScopedLock lock (mLock);
        // False only for an empty queue. With a single issue the step returns to it, and the
        // message is still posted.
        if (! _stepActive (previous))
            return;
    }
    _post ({ queueChangedMessage });
}

//==============================================================================
std::shared_ptr<QRVIssues::IssueBase> QRVActionableIssueManager::getActiveIssue()
{
    const juce::ScopedLock lock (mLock);
    const auto index = _activeIndex();
    return index >= 0 ? mQueue[(size_t) index] : nullptr;
}

bool QRVActionableIssueManager::containsIssue (std::shared_ptr<QRVIssues::IssueBase> issue)
{
    const juce::ScopedLock lock (mLock);
    // Compares the pointers, unlike the hash lookup elsewhere: a second object with the same text
    // is not reported as contained.
    return issue != nullptr && std::find (mQueue.begin(), mQueue.end(), issue) != mQueue.end();
}

bool QRVActionableIssueManager::hasIssuesInQueue()
{
    const juce::ScopedLock lock (mLock);
    return ! mQueue.empty();
}

QRVActionableIssueManagerInterface::IssueQueue QRVActionableIssueManager::getAllIssues()
{
    const juce::ScopedLock lock (mLock);
    return mQueue;
}

int QRVActionableIssueManager::getNumIssues()
{
    const juce::ScopedLock lock (mLock);
    return (int) mQueue.size();
}

int QRVActionableIssueManager::getActiveIssuePosition()
{
    const juce::ScopedLock lock (mLock);
    // Counted from 1 for display, so 0 means that no issue is active.
    return _activeIndex() + 1;
}

bool QRVActionableIssueManager::shouldShowOnEditorConstruction()
{
    const juce::ScopedLock lock (mLock);
    return std::any_of (mQueue.begin(), mQueue.end(), [] (const auto& queued)
                        { return queued->shouldShowOnEditorConstruction() || queued->isUnskippable(); });
}

void QRVActionableIssueManager::editorDestroyed()
{
    // Collected first because popActionableIssue erases from mQueue, which would invalidate a loop
    // running over it. Removing them after the lock is released also keeps the posting outside it.
    std::vector<std::shared_ptr<QRVIssues::IssueBase>> questions;
    {
        const juce::ScopedLock lock (mLock);
        for (const auto& queued : mQueue)
            if (dynamic_cast<const QRVIssues::YesNo*> (queued.get()) != nullptr)
                questions.push_back (queued);
    }

    for (const auto& question : questions)
        popActionableIssue (question);
}

bool QRVActionableIssueManager::hasAnyUnskippableIssues() const
{
    const juce::ScopedLock lock (mLock);
    return _anyUnskippable();
}

//==============================================================================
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

    // Queued like any other issue, so a notification whose hashable text matches a queued one only
    // brings up the popup again.
    addActionableIssue (std::make_shared<QRVIssues::Notification> (mProcessorInterface, iconData, message, subMessage, prompt),
                        true,
                        true);
}

//==============================================================================
int QRVActionableIssueManager::_indexOf (size_t hash) const
{
    for (size_t i = 0; i < mQueue.size(); ++i)
        if (mQueue[i]->mHash == hash)
            return (int) i;
    return -1;
}

int QRVActionableIssueManager::_activeIndex() const
{
    // Also -1 when the key matches no queued issue, so callers need not tell that from having no
    // key.
    return mActiveKey.has_value() ? _indexOf (*mActiveKey) : -1;
}

bool QRVActionableIssueManager::_anyUnskippable() const
{
    return std::any_of (mQueue.begin(), mQueue.end(), [] (const auto& queued) { return queued->isUnskippable(); });
}

bool QRVActionableIssueManager::_stepActive (bool previous)
{
    if (mQueue.empty())
        return false;

    const auto size = (int) mQueue.size();
    // Without an active issue the step starts from the first one.
    const auto index = juce::jmax (0, _activeIndex());
    // Wraps at both ends. With three issues, back from 0 gives (0 + 3 - 1) % 3 = 2 and forward
    // from 2 gives 3 % 3 = 0; adding the size keeps the left side from going negative.
    const auto next = previous ? (index + size - 1) % size : (index + 1) % size;
    mActiveKey = mQueue[(size_t) next]->mHash;
    return true;
}

void QRVActionableIssueManager::_post (const PendingMessages& messages)
{
    // Must be called without mLock held. Without an instance or a message bus the messages are
    // dropped, while the change to the queue stands.
    if (messages.isEmpty() || mProcessorInterface == nullptr)
        return;

    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        for (const auto& name : messages)
            bus->postMessage (name);
}
