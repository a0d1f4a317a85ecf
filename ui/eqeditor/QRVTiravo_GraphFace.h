#pragma once

#include "ui/eqeditor/model/QRVTiravoEditModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QRVTiravo_UIPath;
class QRVTiravo_UIPointBase;

/** What the views of the equaliser's filters (points, paths), its control bar and its Y-scale
    option see of the graph they belong to: the document they edit, the component whose pixels are the model's and whose
    children they are, where a view stands in the model and the view that stands somewhere, the
    selection on screen and the filter menu. Views turn mouse gestures into operations of the
    model; the graph hears of every change through the model's listener and places them anew.

    Message thread only. */
class QRVTiravo_GraphFace
{
public:
    using Selection = QRVTiravoEditModel::Selection;

    virtual ~QRVTiravo_GraphFace() = default;

    /** The document the views show and edit. */
    virtual QRVTiravoEditModel& getEditModel() noexcept = 0;
    /** The component the points are children of; its coordinates are the model's pixels. */
    virtual juce::Component& getGraphComponent() noexcept = 0;

    /** Where a point's view stands: its filter's index and its own (filterPoint for the filter
        point); an empty selection when the view is none of the graph's. */
    virtual Selection locate (const QRVTiravo_UIPointBase* point) const noexcept = 0;
    /** A path view's index, -1 for none of the graph's. */
    virtual int indexOfPath (const QRVTiravo_UIPath* path) const noexcept = 0;
    /** The view that stands at a place of the model; null for none. */
    virtual QRVTiravo_UIPointBase* getPointView (Selection at) const noexcept = 0;

    /** Selects on screen and in the model, recording nothing. */
    virtual void select (Selection selection) = 0;
    /** Opens the filter menu of a point at the mouse, asynchronously. */
    virtual void showFilterMenu (const juce::MouseEvent& event, QRVTiravo_UIPointBase* point) = 0;

    /** Runs when the graph follows the node's Y scale (the Y-scale option shows it). */
    std::function<void (QRVTiravo::DBYScale)> mOnYScaleFollowed;
};
