// The graph's own mouse gestures, its filter menu and the deletion of filters: each becomes an
// operation of the edit model, whose hand-over places the filters on screen from its records.

#include "ui/eqeditor/QRVTiravoComponent.h"

namespace
{
    enum FilterMenuItem
    {
        deleteFilterItem = 1,
        deleteMorphPointItem = 2,
        deleteMorphPathItem = 3,
        straightenMorphPathItem = 4
    };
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
    const auto selected = indexOfPath (mSelectedPath);
    const auto position = getLocalPoint (event.eventComponent, event.position);

    // A segment of the selected filter is the path's to bend.
    if (selected >= 0 && mModel.segmentAt (selected, position) >= 1)
        return;

    if (event.mods.isCommandDown() && selected >= 0)
    {
        mModel.insertMorphPoint (selected, -1, event.getPosition());
        return;
    }

    setCurrentSelection (nullptr, nullptr);
}

void QRVTiravoComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    auto* path = mSelectedPath;
    const auto selected = indexOfPath (path);
    const auto segment = selected >= 0 ? mModel.segmentAt (selected, getLocalPoint (event.eventComponent, event.position)) : -1;

    if (segment >= 1)
    {
        mModel.insertMorphPoint (selected, segment, event.getPosition());
        path->mHoveredSegment = -1;
        return;
    }

    mModel.setGraphSize (getWidth(), getHeight());
    mModel.addFilterAt (event.getMouseDownPosition());
}

//==============================================================================
void QRVTiravoComponent::showFilterPopup (const juce::MouseEvent& event, QRVTiravo_UIPointBase* point)
{
    if (point == nullptr || indexOfPath (point->getPath()) < 0)
        return;

    // At the pointer, and held by the graph: JUCE scales a menu with its target component (the
    // editor's scale and the host's), and ends it when that component goes.
    const auto screenPosition = localPointToGlobal (getLocalPoint (event.eventComponent, event.position)).roundToInt();
    const auto options = juce::PopupMenu::Options().withTargetComponent (this)
                                                   .withTargetScreenArea ({ screenPosition.x, screenPosition.y, 1, 1 });

    // What is chosen runs later, from the message loop, after every mouse handler has returned:
    // it may delete the point that opened the menu. A rebuild from the records (an undo, a load)
    // meanwhile drops it, as it drops the point when it builds the point's filter anew.
    createFilterMenu (point).showMenuAsync (options, [graph = SafePointer<QRVTiravoComponent> (this),
                                                      target = SafePointer<QRVTiravo_UIPointBase> (point),
                                                      rebuild = mRebuildCount] (int itemID)
    {
        if (itemID == 0)
            return;

        juce::MessageManager::callAsync ([graph, target, itemID, rebuild]
        {
            if (graph != nullptr && target != nullptr && graph->mRebuildCount == rebuild)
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
    const auto index = indexOfPath (path);
    mModel.setGraphSize (getWidth(), getHeight());

    switch (itemID)
    {
        case deleteFilterItem:          mModel.deletePath (index); break;
        case deleteMorphPointItem:      mModel.deleteMorphPoint (index, path->indexOfPoint (point)); break;
        case deleteMorphPathItem:       mModel.deleteMorphPath (index); break;
        case straightenMorphPathItem:   mModel.straightenMorphPath (index); break;
        default:                        break;
    }
}

void QRVTiravoComponent::deletePath (QRVTiravo_UIPath* path)
{
    const auto index = indexOfPath (path);
    if (index < 0)
        return;

    mModel.setGraphSize (getWidth(), getHeight());
    mModel.deletePath (index);
}
