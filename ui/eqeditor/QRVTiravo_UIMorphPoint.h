#pragma once

#include "ui/eqeditor/QRVTiravo_UIPointBase.h"

/** The filter point: where the filter sits on its chain at the present Morph value. Dragging it
    moves the whole chain (the edit model's rule); it answers the mouse only within its inner
    circle grown by 4, so that a press on its ring reaches the morph point beneath (whose ring
    extends the chain). Message thread only. */
class QRVTiravo_UIMorphPoint : public QRVTiravo_UIPointBase
{
public:
    QRVTiravo_UIMorphPoint (QRVProcessorInterface* processorInterface, QRVTiravo_UIPath* path, QRVTiravo_GraphFace& graph);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    /** The routing letters by routing - 1: "L", "R", "" (stereo), "M", "S". */
    const juce::StringArray mRoutingLabels { "L", "R", "", "M", "S" };

private:
    juce::MouseCursor _cursorFor (juce::Point<float> position) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravo_UIMorphPoint)
};
