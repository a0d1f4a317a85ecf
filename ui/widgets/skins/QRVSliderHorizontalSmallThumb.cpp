/*
 * Passes the shared grip painter a thumb 8 pixels wide and 16 high.
 */
#include "ui/widgets/skins/QRVSliderHorizontalSmallThumb.h"

QRVSliderHorizontalSmallThumb::QRVSliderHorizontalSmallThumb (QRVParameterKnob* knob)
    : QRVSliderGripThumbBase (knob, Grip { 4.0f, 16.0f, 2.0f, 1.5f, 0.85f, 3.0f, 3.0f })
{
}
