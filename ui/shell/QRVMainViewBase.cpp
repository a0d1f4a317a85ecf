/*
 * Owns the issue popup and keeps the list that sets the stacking and size of the floating panels.
 * The constructor registers the popup and stacks it; a derived view restacks after adding its own
 * children.
 */
#include "ui/shell/QRVMainViewBase.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "ui/shell/QRVActionableIssueView.h"

QRVMainViewBase::QRVMainViewBase (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface)
{
    mActionableIssueView = std::make_unique<QRVActionableIssueView> (processorInterface);
    addChildComponent (*mActionableIssueView);

    if (auto* issues = mProcessorInterface->getActionableIssueManager(); issues != nullptr && issues->hasAnyUnskippableIssues())
        mActionableIssueView->setVisible (true);

    _registerFloatingPanel (mActionableIssueView.get());
    _restackFloatingPanels();
}

QRVMainViewBase::~QRVMainViewBase()
{
    // The list holds bare pointers, so it is emptied before the popup is destroyed.
    mFloatingPanels.clear();
    mActionableIssueView.reset();
}

void QRVMainViewBase::_registerFloatingPanel (QRVFloatingPanelBase* panel)
{
    mFloatingPanels.push_front (panel);
}

void QRVMainViewBase::_restackFloatingPanels()
{
    // Each panel is added on top of the last: registering A, then B gives the list B, A and leaves
    // A topmost.
    for (auto* panel : mFloatingPanels)
    {
        const bool wasVisible = panel->isVisible();
        removeChildComponent (panel);
        addChildComponent (panel);
        panel->setVisible (wasVisible);
    }
}

void QRVMainViewBase::resized()
{
    for (auto* panel : mFloatingPanels)
        panel->setBounds (getLocalBounds());
}
