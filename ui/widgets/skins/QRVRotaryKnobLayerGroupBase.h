#pragma once

#include "ui/widgets/modulation/QRVRotaryModulationRings.h"
#include "ui/widgets/skins/QRVKnobLayerBase.h"
#include "ui/widgets/skins/QRVKnobLayerGroupBase.h"

#include <memory>

/** A rotary skin: a body below and the modulation rings above, both over the whole knob, and the
    fixed geometry of the container. The rings are the animated layer. Dragged up and down (the
    base's drag type). Message thread. */
class QRVRotaryKnobLayerGroupBase : public QRVKnobLayerGroupBase
{
public:
    /** The skin's fixed rectangles and label width. */
    struct Geometry
    {
        juce::Rectangle<int> containerSize, knobBounds, modSliderBounds, modDropdownBounds;
        float labelWidth = 0.8f;
    };

    QRVRotaryKnobLayerGroupBase (const Geometry& geometry, std::unique_ptr<QRVKnobLayerBase> body,
                                 std::unique_ptr<QRVRotaryModulationRings> rings);
    ~QRVRotaryKnobLayerGroupBase() override;

    void repaintAnimatedLayers() override;
    void repaintAllLayers() override;
    juce::Rectangle<int> getKnobContainerSize() override { return mGeometry.containerSize; }
    juce::Rectangle<int> getParameterKnobBounds() override { return mGeometry.knobBounds; }
    juce::Rectangle<int> getModSliderBounds() override { return mGeometry.modSliderBounds; }
    juce::Rectangle<int> getModDropdownBounds() override { return mGeometry.modDropdownBounds; }
    float getLabelWidth() override { return mGeometry.labelWidth; }
    void resized() override;

    QRVKnobLayerBase* getBody() const noexcept { return mBody.get(); }
    QRVRotaryModulationRings* getRings() const noexcept { return mRings.get(); }

private:
    const Geometry mGeometry;
    std::unique_ptr<QRVKnobLayerBase> mBody;
    std::unique_ptr<QRVRotaryModulationRings> mRings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVRotaryKnobLayerGroupBase)
};
