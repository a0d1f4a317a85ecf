#pragma once

#include "ui/widgets/skins/QRVSliderKnobLayerGroupBase.h"

/** The skin of the small horizontal slider (style 6) with its grip thumb. */
class QRVSliderHorizontalSmallLayerGroup : public QRVSliderKnobLayerGroupBase
{
public:
    QRVSliderHorizontalSmallLayerGroup (std::unique_ptr<QRVKnobLayerBase> track, std::unique_ptr<QRVSliderModulationLines> lines,
                                          std::unique_ptr<QRVKnobLayerBase> thumb);
};
