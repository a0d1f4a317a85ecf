/*
 * Supplies the fixed layout of the tiny horizontal slider and passes it to the base group with the
 * layers. Both modulation controls sit to the left of the knob, which reaches the container's
 * right edge at 37 + 93 = 130.
 */
#include "ui/widgets/skins/QRVSliderHorizontalTinyLayerGroup.h"

#include "definitions/QRVInterfaceDefines.h"

namespace
{
    QRVSliderKnobLayerGroupBase::Geometry geometry()
    {
        QRVSliderKnobLayerGroupBase::Geometry geometry;
        geometry.containerSize = { 0, 0, 130, 22 };
        geometry.knobBounds = { 37, 0, 93, 10 };
        geometry.modSliderBounds = { 16, 4, 15, 15 };
        geometry.modDropdownBounds = { 0, 4, 15, 15 };
        geometry.labelWidth = 0.7f;
        // The label starts where the 10-pixel-high knob ends.
        geometry.labelY = 10;
        geometry.labelFont = QRVInterfaceDefines::Fonts::INTERTEXT_XSM();
        geometry.labelJustification = juce::Justification::centred;
        // This replaces the default layout 0 that Geometry would otherwise pass on.
        geometry.labelLayout = 1;
        return geometry;
    }
}

QRVSliderHorizontalTinyLayerGroup::QRVSliderHorizontalTinyLayerGroup (std::unique_ptr<QRVKnobLayerBase> track,
                                                                    std::unique_ptr<QRVSliderModulationLines> lines,
                                                                    std::unique_ptr<QRVKnobLayerBase> thumb)
    : QRVSliderKnobLayerGroupBase (geometry(), std::move (track), std::move (lines), std::move (thumb))
{
}
