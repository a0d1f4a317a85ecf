/*
 * Stacks the three layers of a slider skin as children of one component, keeps them at its full
 * size and passes repaint requests on to them.
 */
#include "ui/widgets/skins/QRVSliderKnobLayerGroupBase.h"

QRVSliderKnobLayerGroupBase::QRVSliderKnobLayerGroupBase (const Geometry& geometry, std::unique_ptr<QRVKnobLayerBase> track,
                                                          std::unique_ptr<QRVSliderModulationLines> lines,
                                                          std::unique_ptr<QRVKnobLayerBase> thumb)
    : mGeometry (geometry),
      mTrack (std::move (track)),
      mLines (std::move (lines)),
      mThumb (std::move (thumb))
{
    // The order of adding sets the stacking, with the thumb on top. All three pointers are
    // dereferenced, so none may be null.
    addAndMakeVisible (*mTrack);
    addAndMakeVisible (*mLines);
    addAndMakeVisible (*mThumb);
}

QRVSliderKnobLayerGroupBase::~QRVSliderKnobLayerGroupBase() = default;

void QRVSliderKnobLayerGroupBase::repaintAnimatedLayers()
{
    // Track and thumb are left out; a change that affects them needs repaintAllLayers().
    mLines->repaint();
}

void QRVSliderKnobLayerGroupBase::repaintAllLayers()
{
    mTrack->repaint();
    mLines->repaint();
    mThumb->repaint();
}

void QRVSliderKnobLayerGroupBase::resized()
{
    mTrack->setBounds (getLocalBounds());
    mLines->setBounds (getLocalBounds());
    mThumb->setBounds (getLocalBounds());
}
