/*
 * Pages through the issue queue with two arrow buttons around a counter. A click only asks the
 * issue manager to move its active issue; the position is not stored here but read back from the
 * manager whenever the counter text is needed. Painting also decides whether the arrows are
 * visible, so a change in the number of issues reaches them with the next repaint.
 */
#include "ui/shell/QRVActionableIssueView.h"

#include "BinaryData.h"
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/controls/QRVButton.h"

namespace
{
    std::unique_ptr<QRVButton> makeArrow (QRVProcessorInterface* processorInterface, const char* icon, int iconSize)
    {
        auto arrow = std::make_unique<QRVButton> (processorInterface);
        arrow->setButtonStyle (QRVButtonStyle::FlatSVG);
        // The icon belongs to the style object, so the style has to be set before this line.
        arrow->mButtonStyle->mIcon.setData (icon, (size_t) iconSize);
        arrow->setClickingTogglesState (false);
        return arrow;
    }
}

QRVActionableIssueView::Panel::IssueNavigator::IssueNavigator (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface)
{
    mPreviousButton = makeArrow (processorInterface, BinaryData::Arrow_Icon_Left_svg, BinaryData::Arrow_Icon_Left_svgSize);
    // Capturing this is sound because the navigator owns the button and destroys it in its own
    // destructor.
    mPreviousButton->onClick = [this] { _step (true); };
    addAndMakeVisible (*mPreviousButton);

    mNextButton = makeArrow (processorInterface, BinaryData::Arrow_Icon_Right_svg, BinaryData::Arrow_Icon_Right_svgSize);
    mNextButton->onClick = [this] { _step (false); };
    addAndMakeVisible (*mNextButton);
}

QRVActionableIssueView::Panel::IssueNavigator::~IssueNavigator()
{
    mNextButton.reset();
    mPreviousButton.reset();
}

void QRVActionableIssueView::Panel::IssueNavigator::_step (bool previous)
{
    auto* issues = mProcessorInterface->getActionableIssueManager();
    if (issues == nullptr)
        return;

    // The step's change message updates the popup at once. Should this card's issue have left
    // the queue on another thread, with its message still on the way, that update would delete
    // the card and this navigator inside their own click: the card stays until the next update.
    auto* card = dynamic_cast<Panel*> (getParentComponent());
    // With a parent that is not a Panel the step still runs, only without the mark.
    if (card != nullptr)
        card->mIsHandlingClick = true;

    issues->incrementActiveIssue (previous);

    // The card still exists here because _removePanelsOfDepartedIssues() skips cards marked as
    // handling a click.
    if (card != nullptr)
        card->mIsHandlingClick = false;
}

juce::String QRVActionableIssueView::Panel::IssueNavigator::getCounterText() const
{
    auto* issues = mProcessorInterface->getActionableIssueManager();
    const int count = issues != nullptr ? issues->getNumIssues() : 0;
    // A null manager counts as 0 and returns here too, which is why the pointer needs no further
    // check below.
    if (count < 2)
        return {};

    return juce::String (issues->getActiveIssuePosition()) + "/" + juce::String (count);
}

void QRVActionableIssueView::Panel::IssueNavigator::resized()
{
    mPreviousButton->setBounds (0, 3, 7, 11);
    mNextButton->setBounds (31, 3, 7, 11);
}

void QRVActionableIssueView::Panel::IssueNavigator::paint (juce::Graphics& g)
{
    const auto counter = getCounterText();
    const bool paging = counter.isNotEmpty();
    // Derived from the same text as the counter, so arrows and counter appear and vanish together.
    mPreviousButton->setVisible (paging);
    mNextButton->setVisible (paging);

    if (! paging)
        return;

    g.setColour (QRVInterfaceDefines::Colors::MONO_100);
    g.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM());
    // The text area runs from x 6 to 33 and so overlaps the arrows, at 0 to 7 and 31 to 38, by a
    // pixel or two; centring keeps short counters clear of them.
    g.drawText (counter, 6, 0, 27, getHeight(), juce::Justification::centred, true);
}
