#pragma once

#include "ui/widgets/skins/QRVRotaryKnobLayerGroupBase.h"

/** The skin of the light steel mini knob (style 4). */
class QRVRotaryLightSteelMiniKnobLayerGroup : public QRVRotaryKnobLayerGroupBase
{
public:
    QRVRotaryLightSteelMiniKnobLayerGroup (std::unique_ptr<QRVKnobLayerBase> body, std::unique_ptr<QRVRotaryModulationRings> rings);
};
