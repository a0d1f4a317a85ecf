#pragma once

#include "ui/widgets/skins/QRVKnobLayerGroupBase.h"
#include "ui/widgets/skins/QRVParameterKnobStyle.h"

#include <memory>

class QRVParameterKnob;

/** Builds the skins of QRVParameterKnob::setKnobStyle: the layer group of a style with its layers,
    each layer given the skin's settings. */
namespace QRVKnobStyleFactory
{
    /** The skin of the style for the knob, or null for a number that has no skin. */
    std::unique_ptr<QRVKnobLayerGroupBase> createSkin (QRVParameterKnobStyle style, QRVParameterKnob* knob);
}
