/*
 * Supplies the fixed layout of the small horizontal slider and passes it to the base group with
 * the layers. The modulation controls sit below the knob, one near each side of the container.
 */
#include "ui/widgets/skins/QRVSliderHorizontalSmallLayerGroup.h"

#include "definitions/QRVInterfaceDefines.h"

namespace
{
    QRVSliderKnobLayerGroupBase::Geometry geometry()
    {
        QRVSliderKnobLayerGroupBase::Geometry geometry;
        geometry.containerSize = { 0, 0, 115, 46 };
        geometry.knobBounds = { 0, 4, 115, 20 };
        // The knob ends at y = 4 + 20 = 24, where this row begins.
        geometry.modSliderBounds = { 4, 24, 15, 15 };
        // x = 96 and a width of 15 end at 111, leaving the same 4-pixel margin as on the left.
        geometry.modDropdownBounds = { 115 - 19, 24, 15, 15 };
        geometry.labelWidth = 0.7f;
        geometry.labelY = 20;
        geometry.labelFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
        return geometry;
    }
}

QRVSliderHorizontalSmallLayerGroup::QRVSliderHorizontalSmallLayerGroup (std::unique_ptr<QRVKnobLayerBase> track,
                                                                    std::unique_ptr<QRVSliderModulationLines> lines,
                                                                    std::unique_ptr<QRVKnobLayerBase> thumb)
    : QRVSliderKnobLayerGroupBase (geometry(), std::move (track), std::move (lines), std::move (thumb))
{
}
