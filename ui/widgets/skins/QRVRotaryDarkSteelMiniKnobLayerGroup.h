#pragma once

#include "ui/widgets/skins/QRVRotaryKnobLayerGroupBase.h"

/** The skin of the dark steel mini knob (style 5). */
class QRVRotaryDarkSteelMiniKnobLayerGroup : public QRVRotaryKnobLayerGroupBase
{
public:
    QRVRotaryDarkSteelMiniKnobLayerGroup (std::unique_ptr<QRVKnobLayerBase> body, std::unique_ptr<QRVRotaryModulationRings> rings);
};
