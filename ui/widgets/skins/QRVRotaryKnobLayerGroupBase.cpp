/*
 * Owns a rotary skin's two layers and keeps both at the group's full size. Frame updates go
 * through repaintAnimatedLayers, which asks the rings alone to repaint; value changes use
 * repaintAllLayers.
 */
#include "ui/widgets/skins/QRVRotaryKnobLayerGroupBase.h"

QRVRotaryKnobLayerGroupBase::QRVRotaryKnobLayerGroupBase (const Geometry& geometry, std::unique_ptr<QRVKnobLayerBase> body,
                                                          std::unique_ptr<QRVRotaryModulationRings> rings)
    : mGeometry (geometry),
      mBody (std::move (body)),
      mRings (std::move (rings))
{
    // Children draw in the order they were added, so the rings lie over the body. Neither pointer
    // may be null.
    addAndMakeVisible (*mBody);
    addAndMakeVisible (*mRings);
}

QRVRotaryKnobLayerGroupBase::~QRVRotaryKnobLayerGroupBase() = default;

void QRVRotaryKnobLayerGroupBase::repaintAnimatedLayers()
{
    mRings->repaint();
}

void QRVRotaryKnobLayerGroupBase::repaintAllLayers()
{
    mBody->repaint();
    mRings->repaint();
}

void QRVRotaryKnobLayerGroupBase::resized()
{
    mBody->setBounds (getLocalBounds());
    mRings->setBounds (getLocalBounds());
}
