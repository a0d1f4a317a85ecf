/*
 * Supplies the fixed layout of the large horizontal slider and passes it to the base group
 * together with the layers. The knob takes the upper part of the container, and the modulation
 * controls sit in a row below it.
 */
#include "ui/widgets/skins/QRVSliderHorizontalLargeLayerGroup.h"

#include "definitions/QRVInterfaceDefines.h"

namespace
{
    QRVSliderKnobLayerGroupBase::Geometry geometry()
    {
        QRVSliderKnobLayerGroupBase::Geometry geometry;
        geometry.containerSize = { 0, 0, 189, 48 };
        geometry.knobBounds = { 0, 4, 189, 26 };
        // The knob ends at y = 4 + 26 = 30, so this row starts one pixel lower.
        geometry.modSliderBounds = { 6, 31, 15, 15 };
        geometry.modDropdownBounds = { 24, 31, 15, 15 };
        geometry.labelWidth = 0.5f;
        geometry.labelY = 31;
        geometry.labelFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
        return geometry;
    }
}

QRVSliderHorizontalLargeLayerGroup::QRVSliderHorizontalLargeLayerGroup (std::unique_ptr<QRVKnobLayerBase> track,
                                                                    std::unique_ptr<QRVSliderModulationLines> lines,
                                                                    std::unique_ptr<QRVKnobLayerBase> thumb)
    : QRVSliderKnobLayerGroupBase (geometry(), std::move (track), std::move (lines), std::move (thumb))
{
}
