/*
 * Supplies the fixed measurements of the vertical mini slider and passes them, with its three
 * layers, to the shared slider base.
 */
#include "ui/widgets/skins/QRVSliderVerticalMiniLayerGroup.h"

#include "definitions/QRVInterfaceDefines.h"

namespace
{
    QRVSliderKnobLayerGroupBase::Geometry geometry()
    {
        QRVSliderKnobLayerGroupBase::Geometry geometry;
        geometry.dragType = juce::Slider::LinearVertical;
        geometry.containerSize = { 0, 0, 40, 64 };
        // The knob fills the container's width and leaves 64 - 44 = 20 pixels below it.
        geometry.knobBounds = { 0, 0, 40, 44 };
        geometry.modSliderBounds = { 1, 1, 12, 12 };
        // Starts where the modulation slider ends, at 1 + 12 = 13, so the two stack without
        // overlapping.
        geometry.modDropdownBounds = { 1, 13, 12, 12 };
        geometry.labelWidth = 1.0f;
        geometry.labelY = 0;
        geometry.labelFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
        return geometry;
    }
}

QRVSliderVerticalMiniLayerGroup::QRVSliderVerticalMiniLayerGroup (std::unique_ptr<QRVKnobLayerBase> track,
                                                                  std::unique_ptr<QRVSliderModulationLines> lines,
                                                                  std::unique_ptr<QRVKnobLayerBase> thumb)
    : QRVSliderKnobLayerGroupBase (geometry(), std::move (track), std::move (lines), std::move (thumb))
{
}
