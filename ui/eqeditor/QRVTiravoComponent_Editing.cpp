// The graph's own mouse gestures, its filter menu and the deletion of filters.

#include "ui/eqeditor/QRVTiravoComponent.h"

#include "engine/node/QRVTiravoNode.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"

namespace
{
    enum FilterMenuItem
    {
        deleteFilterItem = 1,
        deleteMorphPointItem = 2,
        deleteMorphPathItem = 3,
        straightenMorphPathItem = 4
    };

    /** The type of a new filter by its frequency, and whether its Q becomes 0 dB. */
    struct NewFilterKind
    {
        int filterType;
        bool qAtZeroDecibels;
    };

    NewFilterKind kindForFrequency (float frequency, bool parallel) noexcept
    {
        if (frequency < 40.0f)     return { 2, false };   // high pass
        if (frequency < 100.0f)    return { 5, true };    // low shelf
        if (frequency < 5000.0f)   return parallel ? NewFilterKind { 1, false } : NewFilterKind { 4, true };  // band pass or peak
        if (frequency < 10000.0f)  return { 6, true };    // high shelf
        return { 0, false };                              // low pass
    }
}

//==============================================================================
void QRVTiravoComponent::mouseMove (const juce::MouseEvent& event)
{
    // A crosshair says that a Ctrl-click (Command elsewhere) adds a point here.
    const bool addsPoint = mSelectedPath != nullptr && event.mods.isCommandDown() && mSelectedPath->mHoveredSegment < 1;
    setMouseCursor (addsPoint ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
}

void QRVTiravoComponent::mouseDown (const juce::MouseEvent& event)
{
    // A segment of the selected filter is the path's to bend.
    if (mSelectedPath != nullptr && QRVTiravo_Helpers::hitTestCurve (mSelectedPath, event) >= 1)
        return;

    if (event.mods.isCommandDown() && mSelectedPath != nullptr)
    {
        mSelectedPath->addPathPoint (event.getPosition(), -1, true);
        return;
    }

    setCurrentSelection (nullptr, nullptr);
}

void QRVTiravoComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    const auto segment = QRVTiravo_Helpers::hitTestCurve (mSelectedPath, event);

    if (segment >= 1)
    {
        mSelectedPath->addPathPoint (event.getPosition(), segment, true);
        mSelectedPath->mHoveredSegment = -1;
    }
    else
    {
        _createFilterAt (event.getMouseDownPosition());
    }

    updateToModel();
}

void QRVTiravoComponent::_createFilterAt (juce::Point<int> position)
{
    auto* path = _createPath();
    path->addPathPoint (position, -1, true);
    _chooseTypeForNewFilter (*path);
    setCurrentSelection (path, path->getFilterPoint());
}

void QRVTiravoComponent::_chooseTypeForNewFilter (QRVTiravo_UIPath& path) const
{
    if (path.getNumPoints() == 0 || getWidth() <= 0)
        return;

    const auto fraction = path.getPoint (0)->mExactPosition.x / (float) getWidth();
    const bool parallel = mNode != nullptr && mNode->getLivePropertyCache().isParallelMode();
    const auto kind = kindForFrequency (QRVTiravo_Helpers::fractionToFrequency (fraction), parallel);

    path.mFilterType = kind.filterType;
    if (kind.qAtZeroDecibels)
        path.mQdB = 0.0f;
}

//==============================================================================
void QRVTiravoComponent::showFilterPopup (const juce::MouseEvent& event, QRVTiravo_UIPointBase* point)
{
    if (point == nullptr || indexOfPath (point->getPath()) < 0)
        return;

    const auto screenPosition = localPointToGlobal (getLocalPoint (event.eventComponent, event.position)).roundToInt();
    const auto options = juce::PopupMenu::Options().withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 });

    // What is chosen runs later, from the message loop, after every mouse handler has returned:
    // it may delete the point that opened the menu.
    createFilterMenu (point).showMenuAsync (options, [graph = SafePointer<QRVTiravoComponent> (this),
                                                      target = SafePointer<QRVTiravo_UIPointBase> (point)] (int itemID)
    {
        if (itemID == 0)
            return;

        juce::MessageManager::callAsync ([graph, target, itemID]
        {
            if (graph != nullptr && target != nullptr)
                graph->performFilterMenuItem (target.getComponent(), itemID);
        });
    });
}

juce::PopupMenu QRVTiravoComponent::createFilterMenu (QRVTiravo_UIPointBase* point) const
{
    juce::PopupMenu menu;
    auto* path = point != nullptr ? point->getPath() : nullptr;
    if (path == nullptr)
        return menu;

    const auto filterNumber = indexOfPath (path) + 1;
    const auto pointNumber = mSelectedPath != nullptr ? mSelectedPath->indexOfPoint (point) + 1 : 0;
    const bool isMorphPoint = dynamic_cast<QRVTiravo_UIPathPoint*> (point) != nullptr;

    menu.addItem (deleteFilterItem, "DELETE FILTER " + juce::String (filterNumber));
    if (path->getNumPoints() < 2)
        return menu;

    menu.addSeparator();
    if (isMorphPoint)
    {
        menu.addItem (deleteMorphPointItem, "DELETE MORPH POINT " + juce::String (pointNumber));
        menu.addSeparator();
    }
    menu.addItem (deleteMorphPathItem, "DELETE MORPH PATH");
    menu.addItem (straightenMorphPathItem, "STRAIGHTEN MORPH PATH");
    return menu;
}

void QRVTiravoComponent::performFilterMenuItem (QRVTiravo_UIPointBase* point, int itemID)
{
    auto* path = point != nullptr ? point->getPath() : nullptr;
    if (path == nullptr || indexOfPath (path) < 0)
        return;

    // The press that opened the menu recorded nothing: the chosen item is an undo step of its own.
    mUndoManager.beginNewTransaction();
    auto* morphPoint = dynamic_cast<QRVTiravo_UIPathPoint*> (point);
    const bool selectionIsInChain = path->indexOfPoint (mSelectedPoint) >= 0;

    switch (itemID)
    {
        case deleteFilterItem:
            deletePath (path);
            return;

        case deleteMorphPointItem:
            if (morphPoint == nullptr || path->getNumPoints() < 2)
                return;
            if (mSelectedPoint == morphPoint)
                setCurrentSelection (path, path->getFilterPoint());
            path->removePoint (morphPoint);
            path->updateMorphPosition();
            break;

        case deleteMorphPathItem:
            if (selectionIsInChain)
                setCurrentSelection (path, path->getFilterPoint());
            path->resetToSinglePoint();
            path->updateMorphPosition();
            break;

        case straightenMorphPathItem:
            path->straightenAllSegments();
            break;

        default:
            break;
    }

    updateToModel();
    repaint();
}

void QRVTiravoComponent::deletePath (QRVTiravo_UIPath* path)
{
    const auto index = indexOfPath (path);
    if (index < 0)
        return;

    // The filter before it is selected; the one after it takes its number and colour.
    setCurrentSelection (getPath (index - 1), nullptr);
    mPaths.erase (mPaths.begin() + index);
    updateToModel();
    repaint();
}
