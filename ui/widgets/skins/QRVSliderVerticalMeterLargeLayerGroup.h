#pragma once

#include "ui/widgets/skins/QRVSliderMeterKnobLayerGroupBase.h"

/** The skin of the vertical meter slider (style 11): the track is a stereo level meter of the
    node that owns the parameter, with a modulation lines layer on each side of it. */
class QRVSliderVerticalMeterLargeLayerGroup : public QRVSliderMeterKnobLayerGroupBase
{
public:
    QRVSliderVerticalMeterLargeLayerGroup (std::unique_ptr<QRVSliderModulationLines> linesA,
                                           std::unique_ptr<QRVSliderModulationLines> linesB,
                                           std::unique_ptr<QRVKnobLayerBase> track,
                                           std::unique_ptr<QRVKnobLayerBase> thumb);
};
