#pragma once

#include "ui/widgets/skins/QRVSliderKnobLayerGroupBase.h"

/** A meter slider skin: four layers over the whole knob, bottom to top: two modulation lines
    layers (one on each side of the meter), the track with its level meter, and the thumb. The
    meter moves with the audio, so the skin is never buffered to an image. Message thread. */
class QRVSliderMeterKnobLayerGroupBase : public QRVKnobLayerGroupBase
{
public:
    using Geometry = QRVSliderKnobLayerGroupBase::Geometry;

    QRVSliderMeterKnobLayerGroupBase (const Geometry& geometry, std::unique_ptr<QRVSliderModulationLines> linesA,
                                      std::unique_ptr<QRVSliderModulationLines> linesB, std::unique_ptr<QRVKnobLayerBase> track,
                                      std::unique_ptr<QRVKnobLayerBase> thumb);
    ~QRVSliderMeterKnobLayerGroupBase() override;

    /** The track (with its meter) and both lines layers. */
    void repaintAnimatedLayers() override;
    void repaintAllLayers() override;
    int getDragType() override { return mGeometry.dragType; }
    juce::Rectangle<int> getKnobContainerSize() override { return mGeometry.containerSize; }
    juce::Rectangle<int> getParameterKnobBounds() override { return mGeometry.knobBounds; }
    juce::Rectangle<int> getModSliderBounds() override { return mGeometry.modSliderBounds; }
    juce::Rectangle<int> getModDropdownBounds() override { return mGeometry.modDropdownBounds; }
    bool shouldBufferToImage() override { return false; }
    float getLabelWidth() override { return mGeometry.labelWidth; }
    int getLabelY() override { return mGeometry.labelY; }
    juce::Font getLabelFont() override { return mGeometry.labelFont; }
    void resized() override;

    QRVSliderModulationLines* getLinesA() const noexcept { return mLinesA.get(); }
    QRVSliderModulationLines* getLinesB() const noexcept { return mLinesB.get(); }
    QRVKnobLayerBase* getTrack() const noexcept { return mTrack.get(); }
    QRVKnobLayerBase* getThumb() const noexcept { return mThumb.get(); }

private:
    const Geometry mGeometry;
    std::unique_ptr<QRVSliderModulationLines> mLinesA, mLinesB;
    std::unique_ptr<QRVKnobLayerBase> mTrack, mThumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderMeterKnobLayerGroupBase)
};
