#pragma once

#include "ui/eqeditor/QRVTiravo_UIPointBase.h"

/** A morph point: one point of a filter's chain. It holds the control point of the curved segment
    that ends at it and its offsets from the filter point, so that the chain follows the filter
    point when that is dragged. Dragging it keeps a neighbouring segment straight when it was
    straight at the press; a bent segment keeps its control point. Message thread only. */
class QRVTiravo_UIPathPoint : public QRVTiravo_UIPointBase
{
public:
    QRVTiravo_UIPathPoint (QRVProcessorInterface* processorInterface, QRVTiravo_UIPath* path, QRVTiravoComponent* graph);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Recomputes both offsets from the filter point's exact position, as fractions of the graph. */
    void updateOffsetsFromFilterPoint();

    bool mKeepIncomingStraight = true;
    bool mKeepOutgoingStraight = true;
    juce::Point<float> mControlPoint;
    juce::Point<float> mOffsetFromFilterPoint;
    juce::Point<float> mControlOffsetFromFilterPoint;

private:
    juce::MouseCursor _cursorFor (juce::Point<float> position) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravo_UIPathPoint)
};
