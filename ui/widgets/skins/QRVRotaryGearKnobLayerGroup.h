#pragma once

#include "ui/widgets/skins/QRVRotaryKnobLayerGroupBase.h"

/** The skin of the gear knob (style 3): the default skin and the look of the effect's five main knobs. */
class QRVRotaryGearKnobLayerGroup : public QRVRotaryKnobLayerGroupBase
{
public:
    QRVRotaryGearKnobLayerGroup (std::unique_ptr<QRVKnobLayerBase> body, std::unique_ptr<QRVRotaryModulationRings> rings);
};
