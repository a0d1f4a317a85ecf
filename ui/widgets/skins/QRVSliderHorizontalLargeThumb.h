#pragma once

#include "ui/widgets/skins/QRVSliderGripThumbBase.h"

/** The grip thumb of the large slider (style 9). */
class QRVSliderHorizontalLargeThumb : public QRVSliderGripThumbBase
{
public:
    explicit QRVSliderHorizontalLargeThumb (QRVParameterKnob* knob);
};
