#pragma once

#include "ui/shell/QRVFloatingPanelBase.h"
#include "ui/widgets/drawing/QRVSvg.h"

#include <memory>

namespace QRVIssues
{
    class IssueBase;
}

class QRVButton;
class QRVChangelogViewport;

/** The editor's notification popup: a floating panel over the whole main view that shows one
    card for the active issue of the instance's issue queue, with the issue's icon, texts and
    buttons, and for an update offer the change log of the offered version. A navigator in the
    card's corner pages through the queue. Opened with an empty queue (by the notification bell)
    it shows a default card with the product's name, version and update status.

    Cards follow the queue only through update(), which runs on every change message of the queue
    and before every showing: a card is made the first time its issue is seen and deleted at the
    first update after its issue left the queue, unless one of its buttons is still running its
    action (an action that changes the queue never deletes the card that runs it).

    The view shows, hides and refreshes itself on "SHOW_ACTIONABLE_ISSUE_POPUP",
    "HIDE_ACTIONABLE_ISSUE_POPUP" and "ACTIONABLE_ISSUE_QUEUE_CHANGED"; hiding never changes the
    queue. Message thread. */
class QRVActionableIssueView : public QRVFloatingPanelBase
{
public:
    class Panel;

    /** Built hidden, unless the queue asks for the popup when an editor opens. */
    explicit QRVActionableIssueView (QRVProcessorInterface* processorInterface);
    ~QRVActionableIssueView() override;

    /** Brings the cards in line with the queue, shows the active issue's card (or the default
        card), hides the view when the queue is empty, lays out and repaints. */
    void update();

    void visibilityChanged() override;
    /** The dim layer only: the cards draw themselves. */
    void paint (juce::Graphics& g) override;
    /** Centres every card: change-log cards 420 x 376 (420 x 440 in a view 433 or more high),
        the others 332 x 340. */
    void resized() override;
    void messageReceived (const QRVMessage* message) override;

    /** The issue cards in the order they were made. */
    const juce::OwnedArray<Panel>& getPanels() const noexcept { return mPanels; }
    Panel& getDefaultPanel() const noexcept { return *mDefaultPanel; }
    /** The card that holds this very issue; null when none does. */
    Panel* findPanel (const std::shared_ptr<QRVIssues::IssueBase>& issue) const;

    inline static const juce::String showMessage { "SHOW_ACTIONABLE_ISSUE_POPUP" };
    inline static const juce::String hideMessage { "HIDE_ACTIONABLE_ISSUE_POPUP" };
    inline static const juce::String queueChangedMessage { "ACTIONABLE_ISSUE_QUEUE_CHANGED" };

private:
    void _addPanelsForNewIssues();
    void _removePanelsOfDepartedIssues();
    void _showActivePanel();
    /** The active issue's card takes the keyboard focus while it is showing. */
    void _grabFocusIfVisible();

    juce::OwnedArray<Panel> mPanels;
    std::unique_ptr<Panel> mDefaultPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVActionableIssueView)
};

//==============================================================================
/** One card of the popup: the issue's icon, headline, sub-message and prompt (or, for an update
    offer, headline and sub-message above the change log), a row of buttons along the bottom edge,
    the close cross and the navigator in the top corners. A card without an issue is the default
    card. Clicking a button runs its action; an action that answers true takes the issue out of
    the queue. Message thread. */
class QRVActionableIssueView::Panel : public QRVComponent
{
public:
    class IssueNavigator;

    Panel (QRVProcessorInterface* processorInterface, std::shared_ptr<QRVIssues::IssueBase> issue);
    ~Panel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    const std::shared_ptr<QRVIssues::IssueBase>& getIssue() const noexcept { return mIssue; }
    /** True only while one of the card's buttons runs its action. */
    bool isHandlingClick() const noexcept { return mIsHandlingClick; }
    /** Whether the card lays its texts out above a change log (an update offer). */
    bool usesChangelogLayout() const;

    const juce::OwnedArray<QRVButton>& getButtons() const noexcept { return mButtons; }
    QRVButton& getCloseButton() const noexcept { return *mCloseButton; }
    IssueNavigator& getNavigator() const noexcept { return *mNavigator; }
    /** Null unless the card shows a change log. */
    QRVChangelogViewport* getChangelog() const noexcept { return mChangelog.get(); }

    /** The headline, sub-message and prompt the card shows: the issue's, or the default card's
        product name and version, update status and no prompt. */
    juce::String getTitleText() const;
    juce::String getSubText() const;
    juce::String getPromptText() const;

    /** INTERTEXT_BASE, INTERTEXT_SM or INTERTEXT_XSM: the largest in which the text's one-line
        width, rounded up, is at most `limit`; the smallest when none is. */
    static juce::Font chooseFittingFont (const juce::String& text, int limit);

private:
    void _addIssueButtons();
    void _addCloseDefaultButton();
    void _runButtonAction (const std::function<bool()>& action);
    void _hidePopup();
    void _layOutButtonRow();
    void _paintChangelogTexts (juce::Graphics& g);
    void _paintPlainTexts (juce::Graphics& g);
    void _paintDottedDivider (juce::Graphics& g);

    // Owned children go in reverse order of declaration; the issue is released first.
    juce::Path mOutline;
    QRVSvg mIcon;
    juce::OwnedArray<QRVButton> mButtons;
    std::unique_ptr<QRVButton> mCloseButton;
    std::unique_ptr<IssueNavigator> mNavigator;
    std::unique_ptr<QRVChangelogViewport> mChangelog;
    std::shared_ptr<QRVIssues::IssueBase> mIssue;
    bool mIsHandlingClick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};

//==============================================================================
/** The card's pager: an arrow to the previous issue, the position counter ("2/5") and an arrow
    to the next issue; nothing while the queue holds fewer than two issues. Message thread. */
class QRVActionableIssueView::Panel::IssueNavigator : public QRVComponent
{
public:
    explicit IssueNavigator (QRVProcessorInterface* processorInterface);
    ~IssueNavigator() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    QRVButton& getPreviousButton() const noexcept { return *mPreviousButton; }
    QRVButton& getNextButton() const noexcept { return *mNextButton; }
    /** "position/count", or empty while fewer than two issues are queued. */
    juce::String getCounterText() const;

private:
    void _step (bool previous);

    std::unique_ptr<QRVButton> mPreviousButton;
    std::unique_ptr<QRVButton> mNextButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IssueNavigator)
};
