#pragma once

#include "ui/widgets/skins/QRVSliderGripThumbBase.h"

/** The grip thumb of the small slider (style 6). */
class QRVSliderHorizontalSmallThumb : public QRVSliderGripThumbBase
{
public:
    explicit QRVSliderHorizontalSmallThumb (QRVParameterKnob* knob);
};
