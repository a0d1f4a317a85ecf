/*
 * Fixes the gear skin's layout: a container of 110 by 89 whose top 72 pixels, at full width, are
 * the knob.
 */
#include "ui/widgets/skins/QRVRotaryGearKnobLayerGroup.h"

QRVRotaryGearKnobLayerGroup::QRVRotaryGearKnobLayerGroup (std::unique_ptr<QRVKnobLayerBase> body,
                                                          std::unique_ptr<QRVRotaryModulationRings> rings)
    : QRVRotaryKnobLayerGroupBase (Geometry { { 0, 0, 110, 89 }, { 0, 0, 110, 72 }, { 7, 13, 15, 15 }, { 7, 28, 15, 15 }, 0.8f }, std::move (body), std::move (rings))
{
}
