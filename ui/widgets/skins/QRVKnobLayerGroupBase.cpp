/*
 * Turns off mouse clicks for the group and its child components.
 */
#include "ui/widgets/skins/QRVKnobLayerGroupBase.h"

QRVKnobLayerGroupBase::QRVKnobLayerGroupBase()
{
    setInterceptsMouseClicks (false, false);
}
