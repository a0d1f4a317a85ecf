#pragma once

#include "ui/widgets/bases/QRVComponent.h"

#include <list>
#include <memory>

class QRVActionableIssueView;
class QRVFloatingPanelBase;

/** The framework's main view: the editor's single child, 746 x 431, scaled by the editor as a
    whole. It owns the floating panels (here the issue popup) and keeps them above everything a
    product adds beneath them; each one covers the whole view.

    The popup is shown at once when the issue queue holds an unskippable issue; otherwise it is
    left as its own constructor left it. Message thread. */
class QRVMainViewBase : public QRVComponent
{
public:
    explicit QRVMainViewBase (QRVProcessorInterface* processorInterface);
    ~QRVMainViewBase() override;

    /** Every floating panel covers the whole view. */
    void resized() override;

    QRVActionableIssueView& getActionableIssueView() const noexcept { return *mActionableIssueView; }
    /** Most recently registered first. */
    const std::list<QRVFloatingPanelBase*>& getFloatingPanels() const noexcept { return mFloatingPanels; }

protected:
    /** Puts every floating panel back on top of the other children, the earliest registered one
        topmost, each as visible or hidden as it was. */
    void _restackFloatingPanels();

private:
    void _registerFloatingPanel (QRVFloatingPanelBase* panel);

    std::unique_ptr<QRVActionableIssueView> mActionableIssueView;
    std::list<QRVFloatingPanelBase*> mFloatingPanels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVMainViewBase)
};
