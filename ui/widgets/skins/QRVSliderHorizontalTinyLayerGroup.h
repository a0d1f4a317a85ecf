#pragma once

#include "ui/widgets/skins/QRVSliderKnobLayerGroupBase.h"

/** The skin of the tiny horizontal slider (style 12): the effect's input and output gain. */
class QRVSliderHorizontalTinyLayerGroup : public QRVSliderKnobLayerGroupBase
{
public:
    QRVSliderHorizontalTinyLayerGroup (std::unique_ptr<QRVKnobLayerBase> track, std::unique_ptr<QRVSliderModulationLines> lines,
                                          std::unique_ptr<QRVKnobLayerBase> thumb);
};
