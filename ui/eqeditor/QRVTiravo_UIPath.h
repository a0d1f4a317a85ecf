#pragma once

#include "ui/eqeditor/QRVTiravo_GraphFace.h"
#include "ui/eqeditor/QRVTiravo_UIMorphPoint.h"
#include "ui/eqeditor/QRVTiravo_UIPathPoint.h"

#include "engine/dsp/filters/QRVTiravo_DSPPath.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One filter of the equaliser graph on screen: its type, routing and Q as shown, its chain of
    morph points joined by quadratic segments (the control point of segment i lives on point i) and
    its filter point, which sits on the chain at the Morph fraction of the chain's length. The edit
    model holds the filter; the path shows it (placeFromRecord) and turns its gestures into the
    model's operations.

    It listens to the mouse events of the graph and of all the graph's children:
    - a press on the graph near a segment of the selected filter grabs the segment, and dragging
      bends it (bendSegment); Shift straightens it instead (straightenSegment); Ctrl, which is
      Command on Linux, leaves it to the graph, where a Ctrl-click appends a point;
    - a press on the outer ring of the last morph point adds a point where the mouse is released
      (insertMorphPoint).
    Presses on a point's inner area belong to the point alone.

    Message thread only. */
class QRVTiravo_UIPath : public juce::MouseListener
{
public:
    /** Makes the path with its filter point (40 x 40, visible, a child of the graph from the
        path's first placement on) and listens to the graph. */
    QRVTiravo_UIPath (QRVProcessorInterface* processorInterface, QRVTiravo_GraphFace& graph);
    ~QRVTiravo_UIPath() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** Brings the path to its record of the edit model (after one of its operations): type,
        routing and Q, morph points removed from or added at the end of the chain, every point
        placed where the model puts it with its record's control point, the filter point at the
        Morph position and brought to the front. Records nothing. */
    void placeFromRecord (const QRVTiravo_DSPPath& record);
    /** Shows the record as a path built anew from it would (the graph's rebuild): placed as
        placeFromRecord places, with the Q in dB taken from the record and no segment under the
        mouse; the filter point keeps its place among the graph's children. Records nothing. */
    void placeAsBuilt (const QRVTiravo_DSPPath& record);
    /** Whether the path was last placed from this record at the graph's present size and holds
        no gesture (a point held, a point being added): then placeAsBuilt shows what a path built
        anew from the record shows. */
    bool showsRecord (const QRVTiravo_DSPPath& record) const;

    /** Places the filter point at the Morph position of the chain, as the model computes it;
        whether it moved. */
    bool updateMorphPosition();

    /** The chain as drawn: quadratic segments through the points' centres, in graph pixels. */
    juce::Path createMorphCurve() const;

    int getNumPoints() const noexcept { return mPoints.size(); }
    QRVTiravo_UIPathPoint* getPoint (int index) const noexcept { return mPoints[index]; }
    int indexOfPoint (const QRVTiravo_UIPointBase* point) const noexcept;
    QRVTiravo_UIMorphPoint* getFilterPoint() const noexcept { return mFilterPoint.get(); }

    bool mIsSelected = true;
    int mHoveredSegment = -1;
    bool mIsAddingPoint = false;
    float mQdB = -3.0103f;
    int mFilterType = 4;
    int mRouting = 3;

private:
    int _index() const noexcept { return mGraph.indexOfPath (this); }
    /** placeFromRecord without bringing the filter point to the front. */
    void _place (const QRVTiravo_DSPPath& record);
    juce::Point<int> _graphSize() const noexcept;
    int _segmentAt (const juce::MouseEvent& event) const;

    QRVProcessorInterface* mProcessorInterface = nullptr;
    QRVTiravo_GraphFace& mGraph;
    juce::OwnedArray<QRVTiravo_UIPathPoint> mPoints;
    std::unique_ptr<QRVTiravo_UIMorphPoint> mFilterPoint;
    /** The grabbed segment's control point at the press, which a drag moves by the mouse's way. */
    juce::Point<int> mControlAtPress;
    /** The record last placed, and the graph's size then. */
    QRVTiravo_DSPPath mPlacedRecord;
    juce::Point<int> mPlacedSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravo_UIPath)
};
