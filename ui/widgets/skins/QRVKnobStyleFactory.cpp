#include "ui/widgets/skins/QRVKnobStyleFactory.h"

std::unique_ptr<QRVKnobLayerGroupBase> QRVKnobStyleFactory::createSkin (QRVParameterKnobStyle style, QRVParameterKnob* knob)
{
    juce::ignoreUnused (style, knob);
    return nullptr;
}
