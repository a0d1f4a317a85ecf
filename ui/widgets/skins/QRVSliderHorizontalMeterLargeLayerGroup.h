#pragma once

#include "ui/widgets/skins/QRVSliderMeterKnobLayerGroupBase.h"

/** The skin of the horizontal meter slider (style 10): the track is a stereo level meter of the
    node that owns the parameter, with a modulation lines layer above and below it. */
class QRVSliderHorizontalMeterLargeLayerGroup : public QRVSliderMeterKnobLayerGroupBase
{
public:
    QRVSliderHorizontalMeterLargeLayerGroup (std::unique_ptr<QRVSliderModulationLines> linesA,
                                             std::unique_ptr<QRVSliderModulationLines> linesB,
                                             std::unique_ptr<QRVKnobLayerBase> track,
                                             std::unique_ptr<QRVKnobLayerBase> thumb);
};
