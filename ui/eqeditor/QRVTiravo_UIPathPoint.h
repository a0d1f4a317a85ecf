#pragma once

#include "ui/eqeditor/QRVTiravo_UIPointBase.h"

/** A morph point: one point of a filter's chain. It holds the control point of the curved segment
    that ends at it, as its record places it. Dragging it keeps a neighbouring segment straight
    when it was straight at the press; a bent segment keeps its control point (the edit model's
    rule). Message thread only. */
class QRVTiravo_UIPathPoint : public QRVTiravo_UIPointBase
{
public:
    QRVTiravo_UIPathPoint (QRVProcessorInterface* processorInterface, QRVTiravo_UIPath* path, QRVTiravo_GraphFace& graph);

    void paint (juce::Graphics& g) override;

    /** Whether the point is the last of its chain, whose ring extends the chain. */
    bool isLastOfChain() const noexcept;

    /** The index among the graph's children just above its topmost morph point (or that point's
        shadow), 0 when it has none: new morph points go in there, so that every filter point stays
        above every morph point. */
    static int layerTopIn (const juce::Component& graph);

    juce::Point<float> mControlPoint;

private:
    juce::MouseCursor _cursorFor (juce::Point<float> position) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravo_UIPathPoint)
};
