/*
 * Supplies the fixed measurements of the large vertical meter slider and hands them, with the four
 * layers, to the shared base, which does the stacking and repainting.
 */
#include "ui/widgets/skins/QRVSliderVerticalMeterLargeLayerGroup.h"

#include "definitions/QRVInterfaceDefines.h"

namespace
{
    QRVSliderMeterKnobLayerGroupBase::Geometry geometry()
    {
        QRVSliderMeterKnobLayerGroupBase::Geometry geometry;
        constexpr int width = 40, height = 176;
        geometry.dragType = juce::Slider::LinearVertical;
        geometry.containerSize = { 0, 0, width, height };
        // Five pixels stay free on each side of the 30-pixel knob, as 5 + 30 + 5 = 40.
        geometry.knobBounds = { 5, 0, 30, 156 };
        // Sits in the bottom left corner: y is 176 - 15 = 161, five pixels below the knob's end at
        // 156.
        geometry.modSliderBounds = { 0, height - 15, 15, 15 };
        geometry.modDropdownBounds = { width - 19, height - 16, 17, 17 };
        geometry.labelWidth = 1.0f;
        geometry.labelY = 224;
        geometry.labelFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
        return geometry;
    }
}

// geometry() is a free function, so it can run before the base exists; the base keeps its own copy
// of the result.
QRVSliderVerticalMeterLargeLayerGroup::QRVSliderVerticalMeterLargeLayerGroup (std::unique_ptr<QRVSliderModulationLines> linesA,
                                                                              std::unique_ptr<QRVSliderModulationLines> linesB,
                                                                              std::unique_ptr<QRVKnobLayerBase> track,
                                                                              std::unique_ptr<QRVKnobLayerBase> thumb)
    : QRVSliderMeterKnobLayerGroupBase (geometry(), std::move (linesA), std::move (linesB), std::move (track), std::move (thumb))
{
}
