#pragma once

#include "ui/eqeditor/QRVTiravo_UIMorphPoint.h"
#include "ui/eqeditor/QRVTiravo_UIPathPoint.h"

#include "engine/dsp/filters/QRVTiravo_DSPPath.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QRVTiravoComponent;

/** One filter of the equaliser graph: its type, routing and Q, its chain of morph points joined
    by quadratic segments (the control point of segment i lives on point i) and its filter point,
    which sits on the chain at the Morph fraction of the chain's length.

    It listens to the mouse events of the graph and of all the graph's children:
    - a press on the graph near a segment of the selected filter grabs the segment, and dragging
      bends it (Shift straightens it instead; Ctrl, which is Command on Linux, leaves it to the
      graph, where a Ctrl-click appends a point);
    - a press on the outer ring of the last morph point adds a point where the mouse is released
      (an operation of the graph's edit model).
    Presses on a point's inner area belong to the point alone.

    Message thread only. */
class QRVTiravo_UIPath : public juce::MouseListener
{
public:
    /** Makes the path with its filter point (40 x 40, visible, a child of the graph) and listens to
        the graph. */
    QRVTiravo_UIPath (QRVProcessorInterface* processorInterface, QRVTiravoComponent* graph);
    ~QRVTiravo_UIPath() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** Brings the path to a record of the edit model (after one of its operations): type,
        routing and Q, morph points removed from or added at the end of the chain, every point
        placed at its record's position and control point, the filter point at the Morph
        position. Records nothing. */
    void placeFromRecord (const QRVTiravo_DSPPath& record, float width, float height);

    /** Appends a morph point read from a path record: its position (in pixels) limited to x
        0..width and to the rows of +36 dB and -36 dB under the given maximum gain, its control
        point as given. Records nothing. */
    void addPathPointFromRecord (juce::Point<float> position, juce::Point<float> controlPoint, float maxGain);

    /** Places the filter point at the Morph position of the chain; when it moved, every morph
        point's offsets follow and a selected filter point shows its new values. */
    void updateMorphPosition();

    /** Removes and deletes a morph point; the following point keeps its control point. */
    void removePoint (QRVTiravo_UIPathPoint* point);
    /** Makes segment index (from 1) straight. */
    void straightenSegment (int segmentIndex);

    /** Whether the segment ending at point index (from 1) is straight: its control point is the
        exact midpoint of its two ends. */
    bool isSegmentStraight (int segmentIndex) const;

    /** The chain as drawn: quadratic segments through the points' centres, in graph pixels. */
    juce::Path createMorphCurve() const;

    int getNumPoints() const noexcept { return mPoints.size(); }
    QRVTiravo_UIPathPoint* getPoint (int index) const noexcept { return mPoints[index]; }
    int indexOfPoint (const QRVTiravo_UIPointBase* point) const noexcept;
    QRVTiravo_UIMorphPoint* getFilterPoint() const noexcept { return mFilterPoint.get(); }
    QRVTiravoComponent* getGraph() const noexcept { return mGraph; }

    juce::Component mDragProxy;
    juce::ComponentDragger mDragger;
    bool mIsSelected = true;
    int mHoveredSegment = -1;
    bool mIsAddingPoint = false;
    float mQdB = -3.0103f;
    int mFilterType = 4;
    int mRouting = 3;

private:
    void _insertPoint (juce::Point<float> position, int insertIndex, juce::Point<float> controlPoint, bool straighten);
    juce::Point<float> _graphSize() const;

    QRVProcessorInterface* mProcessorInterface = nullptr;
    QRVTiravoComponent* mGraph = nullptr;
    juce::OwnedArray<QRVTiravo_UIPathPoint> mPoints;
    std::unique_ptr<QRVTiravo_UIMorphPoint> mFilterPoint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravo_UIPath)
};
