#pragma once

#include "ui/widgets/skins/QRVSliderKnobLayerGroupBase.h"

/** The skin of the vertical small slider (style 7): track, modulation lines and thumb. */
class QRVSliderVerticalSmallLayerGroup : public QRVSliderKnobLayerGroupBase
{
public:
    QRVSliderVerticalSmallLayerGroup (std::unique_ptr<QRVKnobLayerBase> track,
                                      std::unique_ptr<QRVSliderModulationLines> lines,
                                      std::unique_ptr<QRVKnobLayerBase> thumb);
};
