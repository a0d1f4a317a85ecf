#pragma once

#include "ui/widgets/skins/QRVSliderKnobLayerGroupBase.h"

/** The skin of the large horizontal slider (style 9) with its grip thumb. */
class QRVSliderHorizontalLargeLayerGroup : public QRVSliderKnobLayerGroupBase
{
public:
    QRVSliderHorizontalLargeLayerGroup (std::unique_ptr<QRVKnobLayerBase> track, std::unique_ptr<QRVSliderModulationLines> lines,
                                          std::unique_ptr<QRVKnobLayerBase> thumb);
};
