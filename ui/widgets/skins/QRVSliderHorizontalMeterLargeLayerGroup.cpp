/*
 * Supplies the fixed layout of the horizontal meter slider and passes it to the meter group base
 * with two lines layers, a track and a thumb, whose ownership moves along. The two modulation
 * controls are stacked at the left, and the knob takes the space to their right.
 */
#include "ui/widgets/skins/QRVSliderHorizontalMeterLargeLayerGroup.h"

#include "definitions/QRVInterfaceDefines.h"

namespace
{
    QRVSliderMeterKnobLayerGroupBase::Geometry geometry()
    {
        QRVSliderMeterKnobLayerGroupBase::Geometry geometry;
        constexpr int width = 180, height = 30;
        geometry.dragType = juce::Slider::LinearHorizontal;
        geometry.containerSize = { 0, 0, width, height };
        // The controls end at x = 16, which leaves three pixels before the knob; its right edge is
        // at 19 + 156 = 175 of 180.
        geometry.knobBounds = { 19, 0, 156, 30 };
        geometry.modSliderBounds = { 1, 1, 15, 15 };
        // This gives y = 30 - 14 = 16, right where the control above ends (1 + 15).
        geometry.modDropdownBounds = { 1, height - 14, 15, 15 };
        geometry.labelWidth = 1.0f;
        geometry.labelY = 224;
        geometry.labelFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
        return geometry;
    }
}

QRVSliderHorizontalMeterLargeLayerGroup::QRVSliderHorizontalMeterLargeLayerGroup (std::unique_ptr<QRVSliderModulationLines> linesA,
                                                                                  std::unique_ptr<QRVSliderModulationLines> linesB,
                                                                                  std::unique_ptr<QRVKnobLayerBase> track,
                                                                                  std::unique_ptr<QRVKnobLayerBase> thumb)
    : QRVSliderMeterKnobLayerGroupBase (geometry(), std::move (linesA), std::move (linesB), std::move (track), std::move (thumb))
{
}
