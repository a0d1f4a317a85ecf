#pragma once

#include "ui/widgets/skins/QRVSliderKnobLayerGroupBase.h"

/** The skin of the vertical mini slider (style 8): track, modulation lines and thumb. */
class QRVSliderVerticalMiniLayerGroup : public QRVSliderKnobLayerGroupBase
{
public:
    QRVSliderVerticalMiniLayerGroup (std::unique_ptr<QRVKnobLayerBase> track,
                                     std::unique_ptr<QRVSliderModulationLines> lines,
                                     std::unique_ptr<QRVKnobLayerBase> thumb);
};
