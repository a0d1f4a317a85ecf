/*
 * Supplies the fixed measurements of the vertical small slider and passes them, with its three
 * layers, to the shared slider base.
 */
#include "ui/widgets/skins/QRVSliderVerticalSmallLayerGroup.h"

#include "definitions/QRVInterfaceDefines.h"

namespace
{
    QRVSliderKnobLayerGroupBase::Geometry geometry()
    {
        QRVSliderKnobLayerGroupBase::Geometry geometry;
        geometry.dragType = juce::Slider::LinearVertical;
        geometry.containerSize = { 0, 0, 34, 92 };
        // Leaves 6 pixels above the knob and 92 - 6 - 72 = 14 below it.
        geometry.knobBounds = { 0, 6, 34, 72 };
        geometry.modSliderBounds = { 1, 8, 12, 12 };
        // Starts where the modulation slider ends, at 8 + 12 = 20, in the same column.
        geometry.modDropdownBounds = { 1, 20, 12, 12 };
        geometry.labelWidth = 0.9f;
        geometry.labelY = 0;
        geometry.labelFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
        return geometry;
    }
}

QRVSliderVerticalSmallLayerGroup::QRVSliderVerticalSmallLayerGroup (std::unique_ptr<QRVKnobLayerBase> track,
                                                                    std::unique_ptr<QRVSliderModulationLines> lines,
                                                                    std::unique_ptr<QRVKnobLayerBase> thumb)
    : QRVSliderKnobLayerGroupBase (geometry(), std::move (track), std::move (lines), std::move (thumb))
{
}
