#pragma once

#include "ui/widgets/skins/QRVSliderKnobLayerGroupBase.h"

/** The skin of the dry/wet slider (style 13): "Dry" at its left end, the container's label "Wet" at its right. */
class QRVSliderHorizontalDryWetLayerGroup : public QRVSliderKnobLayerGroupBase
{
public:
    QRVSliderHorizontalDryWetLayerGroup (std::unique_ptr<QRVKnobLayerBase> track, std::unique_ptr<QRVSliderModulationLines> lines,
                                          std::unique_ptr<QRVKnobLayerBase> thumb);
};
