/*
 * Turns a table of layout values and three layers into a complete slider skin. A subclass fills a
 * Geometry and passes it to the constructor with the layers; the group keeps a copy and answers
 * the layout queries of its base class from it. Those answers therefore stay the same for the life
 * of the skin, whatever the component's actual size.
 */
#pragma once

#include "ui/widgets/modulation/QRVSliderModulationLines.h"
#include "ui/widgets/skins/QRVKnobLayerGroupBase.h"

#include <memory>

/** A slider skin of three layers over the whole knob, bottom to top: the track, the modulation
    lines (the animated layer) and the thumb; with the container's fixed geometry and the label
    settings. Message thread. */
class QRVSliderKnobLayerGroupBase : public QRVKnobLayerGroupBase
{
public:
    /* The layout a subclass must supply. The rectangles have no defaults of their own and start
       out empty, so one left unset yields a zero-sized area. */
    struct Geometry
    {
        /* Holds a juce::Slider style as an int. */
        int dragType = juce::Slider::LinearHorizontal;
        juce::Rectangle<int> containerSize, knobBounds, modSliderBounds, modDropdownBounds;
        float labelWidth = 0.8f;
        int labelY = 0;
        juce::Font labelFont;
        /* Holds juce::Justification flags as an int. */
        int labelJustification = juce::Justification::centredBottom;
        int labelLayout = 0;
    };

    /* Takes ownership of the layers, which must all be non-null. */
    QRVSliderKnobLayerGroupBase (const Geometry& geometry, std::unique_ptr<QRVKnobLayerBase> track,
                                 std::unique_ptr<QRVSliderModulationLines> lines, std::unique_ptr<QRVKnobLayerBase> thumb);
    ~QRVSliderKnobLayerGroupBase() override;

    void repaintAnimatedLayers() override;
    void repaintAllLayers() override;
    int getDragType() override { return mGeometry.dragType; }
    juce::Rectangle<int> getKnobContainerSize() override { return mGeometry.containerSize; }
    juce::Rectangle<int> getParameterKnobBounds() override { return mGeometry.knobBounds; }
    juce::Rectangle<int> getModSliderBounds() override { return mGeometry.modSliderBounds; }
    juce::Rectangle<int> getModDropdownBounds() override { return mGeometry.modDropdownBounds; }
    float getLabelWidth() override { return mGeometry.labelWidth; }
    int getLabelY() override { return mGeometry.labelY; }
    juce::Font getLabelFont() override { return mGeometry.labelFont; }
    int getLabelJustification() override { return mGeometry.labelJustification; }
    int getLabelLayout() override { return mGeometry.labelLayout; }
    void resized() override;

    /* The returned pointers stay owned by the group and are valid only while it lives. */
    QRVKnobLayerBase* getTrack() const noexcept { return mTrack.get(); }
    QRVSliderModulationLines* getLines() const noexcept { return mLines.get(); }
    QRVKnobLayerBase* getThumb() const noexcept { return mThumb.get(); }

private:
    const Geometry mGeometry;
    std::unique_ptr<QRVKnobLayerBase> mTrack;
    std::unique_ptr<QRVSliderModulationLines> mLines;
    std::unique_ptr<QRVKnobLayerBase> mThumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderKnobLayerGroupBase)
};
