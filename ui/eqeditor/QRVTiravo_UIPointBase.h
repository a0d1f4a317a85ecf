#pragma once

#include "ui/eqeditor/QRVDragHandCursor.h"
#include "ui/eqeditor/QRVTiravo_GraphFace.h"
#include "ui/widgets/bases/QRVComponent.h"

class QRVTiravo_UIPath;

/** A draggable point of the equaliser graph: a 40 x 40 child of the graph with a 13 x 13 inner
    circle. A press inside the inner area (the inner circle grown by 4.5) selects the point's
    filter and either moves the point or, with Ctrl, changes the filter's Q by dragging up and
    down; the wheel changes Q too. Both ways keep Q within -36..36 dB. A press on the outer ring
    is left to the path (it extends the chain from the last point).

    Mouse gestures on Linux, where Ctrl is what Command is elsewhere:
    - left button: move the point;
    - Ctrl with the left button: drag Q;
    - right button: the filter menu, and nothing else: the press neither holds the point nor
      solos its filter.

    Each gesture is an operation of the edit model (pressPoint, dragPointTo, changeQ,
    releasePoint), which places the point anew through the graph; a press, its drags and its
    release are one undo step. The point knows where it stands only through the graph's face.

    Message thread only. */
class QRVTiravo_UIPointBase : public QRVComponent,
                              public juce::SettableTooltipClient
{
public:
    /** The path is the owner that the graph knows the point by; the point never calls it. */
    QRVTiravo_UIPointBase (QRVProcessorInterface* processorInterface, QRVTiravo_UIPath* path, QRVTiravo_GraphFace& graph);
    ~QRVTiravo_UIPointBase() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void resized() override;

    /** The point's centre: its left edge plus half its width, its top plus half its height. */
    juce::Point<int> getPosition() const noexcept { return getBounds().getCentre(); }

    /** Whether a position (in the point's coordinates) lies in the inner area. */
    bool isInInnerArea (juce::Point<float> position) const noexcept;

    QRVTiravo_UIPath* getPath() const noexcept { return mPath; }
    bool isDraggingPosition() const noexcept { return mIsDraggingPosition; }
    bool isDraggingQ() const noexcept { return mIsDraggingQ; }

    /** Places the point: its exact centre, and its bounds centred there to whole pixels. */
    void placeAt (juce::Point<float> exactPosition);

    /** Ends a press without recording: the drag modes are cleared and the model no longer holds a
        point (the node stops soloing it). */
    void cancelPress();

    juce::Path mInnerCircle;
    juce::Rectangle<float> mInnerBounds;
    bool mIsDraggingPosition = false;
    juce::Point<float> mExactPosition;
    float mQdBAtPress = 0.0f;
    bool mIsDraggingQ = false;

protected:
    /** Whether the mouse is over the point and inside its inner area. */
    bool _isMouseInInnerArea() const;
    /** The gesture that opens the filter menu (the right button). */
    static bool _isMenuGesture (const juce::MouseEvent& event) noexcept;
    /** The gesture that drags Q (Ctrl, which is Command on Linux, with the left button). */
    static bool _isQGesture (const juce::MouseEvent& event) noexcept;

    /** The cursor over the inner area: the open hand, drawn by us (QRVDragHandCursor). */
    juce::MouseCursor _dragHandCursor() const;

    /** Where the point stands in the model now (the graph's face answers). */
    QRVTiravoEditModel::Selection _locate() const noexcept { return mGraph.locate (this); }
    /** The record of the point's filter; null when it stands nowhere. */
    const QRVTiravo_DSPPath* _record() const noexcept;
    /** Whether the model has this point selected. */
    bool _isSelected() const noexcept;
    /** The colour of the point's filter. */
    juce::Colour _colour() const;

    QRVTiravo_UIPath* mPath = nullptr;
    QRVTiravo_GraphFace& mGraph;

private:
    void _updateCursor (const juce::MouseEvent& event);
    /** The centre at the press, which a drag moves by the mouse's way. */
    juce::Point<int> mCentreAtPress;
    virtual juce::MouseCursor _cursorFor (juce::Point<float> position) const;

    juce::SharedResourcePointer<QRVDragHandCursor> mDragHandCursor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravo_UIPointBase)
};
