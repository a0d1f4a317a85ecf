/*
 * Supplies the fixed layout of the dry/wet slider and hands it, with the three layers, to the base
 * group, which takes ownership of them. The knob spans x 38 to 277 of the 317-pixel container,
 * with both modulation controls to its left.
 */
#include "ui/widgets/skins/QRVSliderHorizontalDryWetLayerGroup.h"

#include "definitions/QRVInterfaceDefines.h"

namespace
{
    QRVSliderKnobLayerGroupBase::Geometry geometry()
    {
        QRVSliderKnobLayerGroupBase::Geometry geometry;
        geometry.containerSize = { 0, 0, 317, 20 };
        // Integer arithmetic gives y = 10 - 7 = 3, so the 15-pixel box ends at 18.
        geometry.knobBounds = { 38, 0, 239, 20 };
        // Centred on the container's height.
        geometry.modSliderBounds = { 17, 20 / 2 - 7, 15, 15 };
        geometry.modDropdownBounds = { 0, 20 / 2 - 7, 15, 15 };
        geometry.labelWidth = 0.8f;
        geometry.labelFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
        geometry.labelJustification = juce::Justification::centredLeft;
        return geometry;
    }
}

QRVSliderHorizontalDryWetLayerGroup::QRVSliderHorizontalDryWetLayerGroup (std::unique_ptr<QRVKnobLayerBase> track,
                                                                    std::unique_ptr<QRVSliderModulationLines> lines,
                                                                    std::unique_ptr<QRVKnobLayerBase> thumb)
    : QRVSliderKnobLayerGroupBase (geometry(), std::move (track), std::move (lines), std::move (thumb))
{
}
