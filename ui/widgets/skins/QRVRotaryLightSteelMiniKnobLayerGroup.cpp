/*
 * Fixes the light steel mini skin's layout: a container of 88 by 66 with a knob 46 pixels square
 * at (21, 7).
 */
#include "ui/widgets/skins/QRVRotaryLightSteelMiniKnobLayerGroup.h"

QRVRotaryLightSteelMiniKnobLayerGroup::QRVRotaryLightSteelMiniKnobLayerGroup (std::unique_ptr<QRVKnobLayerBase> body,
                                                          std::unique_ptr<QRVRotaryModulationRings> rings)
    : QRVRotaryKnobLayerGroupBase (Geometry { { 0, 0, 88, 66 }, { 21, 7, 46, 46 }, { 6, 8, 15, 15 }, { 6, 23, 15, 15 }, 0.85f }, std::move (body), std::move (rings))
{
}
