/*
 * Shows one issue from the queue as a card, or the update status when the card has no issue. The
 * constructor makes the child components and one button per action the issue describes, resized()
 * places them, and paint() draws the icon and texts around them. The texts are fetched from the
 * issue, or from running jobs and the update record, at each paint, so the card follows their
 * state without storing it. A button click runs the issue's action and takes the issue out of the
 * queue once that action reports success. Closing only hides the parent popup and leaves the queue
 * alone.
 */
#include "ui/shell/QRVActionableIssueView.h"

#include "BinaryData.h"
#include "core/helpers/QRVVersion.h"
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/threads/QRVThreadPoolManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "services/issues/QRVIssueBase.h"
#include "services/issues/QRVIssueDownloadNewVersion.h"
#include "services/issues/QRVIssueInstallNewVersion.h"
#include "services/updates/QRVCheckForUpdateJob.h"
#include "services/updates/QRVDownloadUpdateJob.h"
#include "services/updates/QRVUpdateCheckRecord.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_ActionableIssuePanelButton.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"
#include "ui/shell/QRVChangelogViewport.h"
#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

namespace Colors = QRVInterfaceDefines::Colors;
namespace Fonts = QRVInterfaceDefines::Fonts;

namespace
{
    // Shared by the painted backplate and the shadow outline, so that the shadow follows the
    // card's edge.
    constexpr float cardCornerSize = 8.0f;
    /** From this card height on, the change log takes the tall layout. */
    constexpr int tallCardHeight = 433;
    constexpr int buttonRowHeight = 39;
    constexpr int buttonGap = 2;
    /** The icon's centre: above the change log, or above the plain texts. */
    constexpr float changelogIconCentreY = 45.0f;
    constexpr float plainIconCentreY = 89.0f;
    constexpr int maximumSubTextLines = 4;

    /** The version of an update offer, or empty for any other issue. */
    juce::String offeredVersionOf (const QRVIssues::IssueBase& issue)
    {
        if (const auto* download = dynamic_cast<const QRVIssues::DownloadNewVersion*> (&issue))
            return download->getVersion();
        if (const auto* install = dynamic_cast<const QRVIssues::InstallNewVersion*> (&issue))
            return install->getVersion();
        return {};
    }

    // Casting the address rather than the reference gives a null pointer for another issue type
    // instead of throwing.
    bool isOfferWithChangelog (const QRVIssues::IssueBase& issue)
    {
        return dynamic_cast<const QRVIssues::DownloadNewVersion*> (&issue) != nullptr
               || dynamic_cast<const QRVIssues::InstallNewVersion*> (&issue) != nullptr;
    }
}

QRVActionableIssueView::Panel::Panel (QRVProcessorInterface* processorInterface, std::shared_ptr<QRVIssues::IssueBase> issue)
    : QRVComponent (processorInterface),
      mIssue (std::move (issue))
{
    mCloseButton = std::make_unique<QRVButton> (processorInterface);
    mCloseButton->setButtonStyle (QRVButtonStyle::FlatSVGAlt);
    // The icon is kept in the style object, so the style has to be chosen before this line.
    mCloseButton->mButtonStyle->mIcon.setData (BinaryData::Floating_Panel_Exit_Icon_svg, (size_t) BinaryData::Floating_Panel_Exit_Icon_svgSize);
    mCloseButton->setClickingTogglesState (false);
    mCloseButton->onClick = [this] { _hidePopup(); };
    addAndMakeVisible (*mCloseButton);

    mNavigator = std::make_unique<IssueNavigator> (processorInterface);
    addAndMakeVisible (*mNavigator);

    setWantsKeyboardFocus (true);

    // The viewer needs an offered version to find its text, hence the type test on top of
    // hasChangelog(). mChangelog stays null for any other issue, and resized() checks for that.
    if (mIssue != nullptr && mIssue->hasChangelog() && isOfferWithChangelog (*mIssue))
    {
        mChangelog = std::make_unique<QRVChangelogViewport> (processorInterface, offeredVersionOf (*mIssue));
        addAndMakeVisible (*mChangelog);
    }

    if (mIssue != nullptr)
        _addIssueButtons();
    else
        _addCloseDefaultButton();
}

QRVActionableIssueView::Panel::~Panel()
{
    // This drops only the card's share of the issue, which lives on while another shared_ptr holds
    // it.
    mIssue.reset();
    mChangelog.reset();
    mNavigator.reset();
    mCloseButton.reset();
    mButtons.clear();
}

// Selects the painted layout alone and does not tell whether mChangelog exists, because the
// constructor also tests the issue's type.
bool QRVActionableIssueView::Panel::usesChangelogLayout() const
{
    return mIssue != nullptr && mIssue->hasChangelog();
}

//==============================================================================
void QRVActionableIssueView::Panel::_addIssueButtons()
{
    // Needs a non-null mIssue, which the constructor checks before calling.
    for (const auto& description : mIssue->getButtonDescriptions())
    {
        auto* button = mButtons.add (std::make_unique<QRVButton> (mProcessorInterface));
        button->setButtonStyle (QRVButtonStyle::ActionableIssuePanelButton);
        button->setClickingTogglesState (false);
        button->setButtonText (description.label);
        // The action is copied into the lambda, since the description is only a reference inside
        // this loop and the click comes later.
        button->onClick = [this, action = description.action] { _runButtonAction (action); };
        addAndMakeVisible (*button);
    }
}

// Gives a card without an issue its single button, so the bottom row is never empty in that state.
void QRVActionableIssueView::Panel::_addCloseDefaultButton()
{
    auto* button = mButtons.add (std::make_unique<QRVButton> (mProcessorInterface));
    button->setButtonStyle (QRVButtonStyle::ActionableIssuePanelButton);
    button->setClickingTogglesState (false);
    button->setButtonText ("Close");
    button->onClick = [this] { _hidePopup(); };
    addAndMakeVisible (*button);
}

void QRVActionableIssueView::Panel::_runButtonAction (const std::function<bool()>& action)
{
    // While the flag is up, the popup's updates keep this card, whatever the action or the pop
    // below do to the queue: the card is deleted at the first update after the click.
    mIsHandlingClick = true;
    // An empty function is not called, as that would throw, and counts as not dealt with. An
    // action returning false likewise leaves the issue in the queue, so the user can try again.
    const bool dealtWith = action != nullptr && action();

    if (dealtWith)
        if (auto* issues = mProcessorInterface->getActionableIssueManager())
            issues->popActionableIssue (mIssue);

    mIsHandlingClick = false;
}

void QRVActionableIssueView::Panel::_hidePopup()
{
    // The card is a child of the popup, so the parent is hidden and not the card itself. Without a
    // parent nothing happens.
    if (auto* popup = getParentComponent())
        popup->setVisible (false);
}

//==============================================================================
void QRVActionableIssueView::Panel::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    // The path outlives each call, so without clearing it every resize would add another rectangle
    // to the shadow's shape.
    mOutline.clear();
    // The half-pixel inset keeps the outline inside the bounds: a width of 300 spans 0.5 to 299.5.
    // The lower limit of 0 covers a card that has no size yet.
    mOutline.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), cardCornerSize);
    mComponentShadow->setShadowEnabled (true);
    mComponentShadow->setMode (QRVNewShadowsMode_21);
    mComponentShadow->setShadowPath (mOutline);

    _layOutButtonRow();

    mCloseButton->setBounds (width - 30, 10, 20, 20);
    mNavigator->setBounds (8, 4, 39, 16);

    if (mChangelog != nullptr)
    {
        if (height < tallCardHeight)
            mChangelog->setBounds (8, 164, width - 16, 165);
        else
            mChangelog->setBounds (8, 170, width - 16, 214);
    }
}

void QRVActionableIssueView::Panel::_layOutButtonRow()
{
    // An empty row must leave here, because the count is the divisor below.
    const int count = mButtons.size();
    if (count == 0)
        return;

    // One gap per button is taken off, which covers the gaps between buttons plus one pixel at
    // each side. For a width of 302 and two buttons, each is (302 - 4) / 2 = 149 wide; they start
    // at 1 and 152, and the last ends at 301. A remainder of the division stays free on the right.
    const int buttonWidth = juce::jmax (0, (getWidth() - buttonGap * count) / count);
    int x = 1;

    for (int i = 0; i < count; ++i)
    {
        auto* button = mButtons.getUnchecked (i);
        // The extra pixel keeps the row off the card's bottom edge, as x = 1 does on the left.
        button->setBounds (x, getHeight() - (buttonRowHeight + 1), buttonWidth, buttonRowHeight);
        x += buttonWidth + buttonGap;

        // The row follows the card's rounded bottom: the first button rounds its left corner,
        // the last its right one.
        if (auto* style = dynamic_cast<QRVBS_ActionableIssuePanelButton*> (button->getButtonStyle()))
        {
            // A single button is both first and last and so rounds both corners.
            style->mRoundBottomLeftCorner = (i == 0);
            style->mRoundBottomRightCorner = (i == count - 1);
            button->repaint();
        }
    }
}

//==============================================================================
juce::String QRVActionableIssueView::Panel::getTitleText() const
{
    if (mIssue != nullptr)
        return mIssue->getMessageToUser();

    return QRVVersion::PRODUCT_NAME + " v" + QRVVersion::VERSION;
}

juce::String QRVActionableIssueView::Panel::getSubText() const
{
    if (mIssue != nullptr)
        return mIssue->getSubMessageToUser();

    // A running job outranks the stored record, and a download outranks a check when both are
    // active. Without a pool manager the record alone decides.
    auto* pools = mProcessorInterface->getThreadPoolManagerInterface();
    if (pools != nullptr && pools->anyActiveJobsMatchingType<QRVDownloadUpdateJob>())
        return "Downloading update...";

    if (pools != nullptr && pools->anyActiveJobsMatchingType<QRVCheckForUpdateJob>())
        return "Checking for updates...";

    // Up to date only when the last check said so: a check that could not be made says that.
    const auto record = QRVUpdateCheckRecord::read (mProcessorInterface);
    // Asked before neverChecked(), so a failed check is reported even when no earlier one
    // succeeded; lastSuccess may therefore be empty here.
    if (record.lastCheckFailed())
        return "Could not check for updates.\n"
               + (record.lastSuccess.has_value() ? "Last successful check: " + record.lastSuccess->formatted ("%d %b %Y, %H:%M") + "."
                                                 : juce::String ("No check has succeeded yet."));

    if (record.neverChecked())
        return "Not checked for updates yet.";

    return "You're up to date!";
}

juce::String QRVActionableIssueView::Panel::getPromptText() const
{
    return mIssue != nullptr ? mIssue->getPromptToUser() : juce::String();
}

// Measures the text as a single line, rounded up: with a limit of 252, a width of 251.2 fits and
// 252.1 moves on to the next font. When none fits, the last font is returned anyway, and the
// caller's drawing call has to wrap or shorten the text.
juce::Font QRVActionableIssueView::Panel::chooseFittingFont (const juce::String& text, int limit)
{
    const juce::Font* const steps[] = { &Fonts::INTERTEXT_BASE(), &Fonts::INTERTEXT_SM(), &Fonts::INTERTEXT_XSM() };

    for (const auto* font : steps)
        if (std::ceil (font->getStringWidthFloat (text)) <= (float) limit)
            return *font;

    return *steps[2];
}

//==============================================================================
void QRVActionableIssueView::Panel::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    QRVGraphicHelpers::paintPopupPanelBackplate (g, getLocalBounds(), cardCornerSize);

    if (mIssue != nullptr)
    {
        const auto icon = mIssue->getPanelIconData();
        // A negative size would turn into a huge size_t, so it is raised to 0 first.
        mIcon.setData (icon.first, (size_t) juce::jmax (icon.second, 0));
    }
    else
    {
        mIcon.setData (BinaryData::actionable_issue_panel_logo_icon_svg, (size_t) BinaryData::actionable_issue_panel_logo_icon_svgSize);
    }

    const auto iconCentreY = usesChangelogLayout() ? changelogIconCentreY : plainIconCentreY;
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) width * 0.5f, iconCentreY });

    if (mIssue != nullptr)
    {
        // An issue that demands an answer can neither be closed nor paged away from.
        const bool skippable = ! mIssue->isUnskippable();
        // Set at each paint so that it follows the issue's current answer. JUCE ignores
        // setVisible() when nothing changes, so this does not set off endless repaints. Without an
        // issue both controls stay visible, as the constructor left them.
        mCloseButton->setVisible (skippable);
        mNavigator->setVisible (skippable);
    }

    if (usesChangelogLayout())
        _paintChangelogTexts (g);
    else
        _paintPlainTexts (g);
}

void QRVActionableIssueView::Panel::_paintChangelogTexts (juce::Graphics& g)
{
    const auto width = getWidth();
    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_LG());
    g.drawText (getTitleText(), 12, 79, width - 24, 22, juce::Justification::centred, true);
    g.drawText (getSubText(), 24, 113, width - 48, 22, juce::Justification::centred, true);

    g.setColour (Colors::MONO_400);
    // The rule lies between the texts, which end at 135, and the change log, which starts at 164
    // or 170.
    g.fillRect (0, 154, width, 1);
}

void QRVActionableIssueView::Panel::_paintPlainTexts (juce::Graphics& g)
{
    const auto width = getWidth();
    g.setColour (Colors::MONO_100);
    g.setFont (Fonts::INTERTEXT_LG());
    g.drawText (getTitleText(), 12, 146, width - 24, 22, juce::Justification::centred, true);

    // Fetched once, so that the text measured for the font is the same one that is drawn, even if
    // a job ends in between.
    const auto subText = getSubText();
    g.setFont (chooseFittingFont (subText, width - 48));
    g.drawFittedText (subText, 24, 172, width - 48, 48, juce::Justification::centred, maximumSubTextLines);

    _paintDottedDivider (g);

    const auto prompt = getPromptText();
    // The divider left its own colour in the graphics context, so the text colour has to be set
    // again.
    g.setColour (Colors::MONO_100);
    g.setFont (chooseFittingFont (prompt, width - 24));
    g.drawText (prompt, 12, 256, width - 24, 24, juce::Justification::centred, true);
}

void QRVActionableIssueView::Panel::_paintDottedDivider (juce::Graphics& g)
{
    g.setColour (Colors::MONO_900);
    // Nineteen dots, 4 apart and 2 wide, cover 74 pixels: on a card 300 wide they run from 112 to
    // 186. The four rows run from 228 to 242, between the sub text's box and the prompt.
    const float left = (float) (getWidth() / 2 - 38);

    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 19; ++column)
            g.fillEllipse (left + 4.0f * (float) column, 228.0f + 4.0f * (float) row, 2.0f, 2.0f);
}
