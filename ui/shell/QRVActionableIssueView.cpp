/*
 * Keeps a set of cards in step with the issue queue and shows the one for the active issue.
 * Messages drive it: each change or show request runs update(), which adds missing cards, drops
 * departed ones, picks the visible card and lays everything out. The queue is asked for again in
 * each step and may be null, which counts as having no active issue. update() can hide the view
 * but never shows it, so showing is a separate step that has to come after it.
 */
#include "ui/shell/QRVActionableIssueView.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "services/issues/QRVIssueBase.h"

namespace
{
    /** The plain card, and the change-log card of an update offer in a short and a tall view. */
    constexpr int plainCardWidth = 332;
    constexpr int plainCardHeight = 340;
    constexpr int changelogCardWidth = 420;
    constexpr int changelogCardHeight = 376;
    constexpr int tallChangelogCardHeight = 440;
    /** From this view height on, change-log cards take the tall size. */
    constexpr int tallViewHeight = 433;
}

QRVActionableIssueView::QRVActionableIssueView (QRVProcessorInterface* processorInterface)
    : QRVFloatingPanelBase (processorInterface)
{
    setVisible (false);

    // Has to exist before update(), which dereferences it when choosing a card and again in
    // resized().
    mDefaultPanel = std::make_unique<Panel> (processorInterface, nullptr);
    addChildComponent (*mDefaultPanel);

    update();

    // Comes after update(), which hides the view when there is no active issue and would undo an
    // earlier setVisible (true).
    if (auto* issues = mProcessorInterface->getActionableIssueManager(); issues != nullptr && issues->shouldShowOnEditorConstruction())
        setVisible (true);

    for (const auto* name : { &queueChangedMessage, &showMessage, &hideMessage })
        listenToMessage (*name);
}

QRVActionableIssueView::~QRVActionableIssueView()
{
    mDefaultPanel.reset();
    mPanels.clear();
}

QRVActionableIssueView::Panel* QRVActionableIssueView::findPanel (const std::shared_ptr<QRVIssues::IssueBase>& issue) const
{
    // Compares the shared pointers, so two issues with equal contents still get a card each.
    for (auto* panel : mPanels)
        if (panel->getIssue() == issue)
            return panel;

    return nullptr;
}

//==============================================================================
void QRVActionableIssueView::update()
{
    _addPanelsForNewIssues();
    _removePanelsOfDepartedIssues();
    _showActivePanel();
    _grabFocusIfVisible();

    auto* issues = mProcessorInterface->getActionableIssueManager();
    if (issues == nullptr || issues->getActiveIssue() == nullptr)
        setVisible (false);

    // Called directly because a change in the queue does not alter the view's own size, and a card
    // just added has no bounds until it is laid out.
    resized();
    repaint();
}

void QRVActionableIssueView::_addPanelsForNewIssues()
{
    auto* issues = mProcessorInterface->getActionableIssueManager();
    if (issues == nullptr)
        return;

    for (const auto& issue : issues->getAllIssues())
    {
        // Keeps repeated updates from making a second card for the same issue.
        if (findPanel (issue) != nullptr)
            continue;

        auto* panel = mPanels.add (std::make_unique<Panel> (mProcessorInterface, issue));
        addChildComponent (*panel);
    }
}

void QRVActionableIssueView::_removePanelsOfDepartedIssues()
{
    auto* issues = mProcessorInterface->getActionableIssueManager();

    // Runs backwards because removing an entry shifts the later ones down; going forwards would
    // skip the card after each removed one. Without an issue manager, all cards that hold an issue
    // and are not running an action go.
    for (int i = mPanels.size(); --i >= 0;)
    {
        auto* panel = mPanels.getUnchecked (i);
        const auto& issue = panel->getIssue();

        // A card whose action runs survives: it may be the very caller of this update.
        if (issue == nullptr || panel->isHandlingClick())
            continue;

        if (issues != nullptr && issues->containsIssue (issue))
            continue;

        removeChildComponent (panel);
        // Deletes the card, since the array owns it; panel and the issue reference taken from it
        // are invalid afterwards.
        mPanels.remove (i);
    }
}

void QRVActionableIssueView::_showActivePanel()
{
    auto* issues = mProcessorInterface->getActionableIssueManager();
    const auto active = issues != nullptr ? issues->getActiveIssue() : nullptr;

    for (auto* panel : mPanels)
        panel->setVisible (false);

    // The default card is never hidden here: the issue cards, added after it and at least as
    // large, lie above it.
    if (auto* panel = active != nullptr ? findPanel (active) : nullptr)
        panel->setVisible (true);
    else
        mDefaultPanel->setVisible (true);
}

void QRVActionableIssueView::_grabFocusIfVisible()
{
    auto* issues = mProcessorInterface->getActionableIssueManager();
    if (issues == nullptr)
        return;

    // isShowing() also requires the parents to be visible, so a card selected while the popup is
    // hidden gets the focus later, through visibilityChanged().
    if (auto* panel = findPanel (issues->getActiveIssue()); panel != nullptr && panel->isShowing())
        panel->grabKeyboardFocus();
}

//==============================================================================
void QRVActionableIssueView::visibilityChanged()
{
    _grabFocusIfVisible();
}

void QRVActionableIssueView::paint (juce::Graphics& g)
{
    paintFloatingPanelBase (g);
}

void QRVActionableIssueView::resized()
{
    QRVFloatingPanelBase::resized();

    const juce::Point<int> centre { getWidth() / 2, getHeight() / 2 };
    // A view 432 high gives change-log cards a height of 376, one 433 high gives 440.
    const auto changelogHeight = getHeight() < tallViewHeight ? changelogCardHeight : tallChangelogCardHeight;

    for (auto* panel : mPanels)
    {
        if (panel->usesChangelogLayout())
            panel->setSize (changelogCardWidth, changelogHeight);
        else
            panel->setSize (plainCardWidth, plainCardHeight);

        panel->setCentrePosition (centre);
    }

    mDefaultPanel->setSize (plainCardWidth, plainCardHeight);
    mDefaultPanel->setCentrePosition (centre);
}

void QRVActionableIssueView::messageReceived (const QRVMessage* message)
{
    if (message == nullptr)
        return;

    if (message->mName == showMessage)
    {
        // Refreshing first matters with an empty queue: update() hides the view, and the next line
        // then shows it with the default card.
        update();
        setVisible (true);
    }
    else if (message->mName == hideMessage)
    {
        setVisible (false);
    }
    else if (message->mName == queueChangedMessage)
    {
        update();
    }
}
