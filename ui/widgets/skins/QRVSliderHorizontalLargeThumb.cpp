/*
 * Passes the shared grip painter a thumb 12 pixels wide and 24 high.
 */
#include "ui/widgets/skins/QRVSliderHorizontalLargeThumb.h"

QRVSliderHorizontalLargeThumb::QRVSliderHorizontalLargeThumb (QRVParameterKnob* knob)
    : QRVSliderGripThumbBase (knob, Grip { 6.0f, 24.0f, 4.0f, 2.0f, 1.3f, 5.0f, 4.0f })
{
}
