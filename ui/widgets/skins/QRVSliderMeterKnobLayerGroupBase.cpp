/*
 * Stacks the four layers of a meter slider skin, owns them and gives each the group's whole area,
 * so the order of adding alone decides what covers what.
 */
#include "ui/widgets/skins/QRVSliderMeterKnobLayerGroupBase.h"

QRVSliderMeterKnobLayerGroupBase::QRVSliderMeterKnobLayerGroupBase (const Geometry& geometry,
                                                                    std::unique_ptr<QRVSliderModulationLines> linesA,
                                                                    std::unique_ptr<QRVSliderModulationLines> linesB,
                                                                    std::unique_ptr<QRVKnobLayerBase> track,
                                                                    std::unique_ptr<QRVKnobLayerBase> thumb)
    : mGeometry (geometry),
      mLinesA (std::move (linesA)),
      mLinesB (std::move (linesB)),
      mTrack (std::move (track)),
      mThumb (std::move (thumb))
{
    // The lines lie below the meter.
    addAndMakeVisible (*mLinesA);
    // The constructor dereferences all four pointers, so none may be null.
    addAndMakeVisible (*mLinesB);
    // The track goes above both lines layers, and the thumb comes last so that the meter never
    // covers it.
    addAndMakeVisible (*mTrack);
    addAndMakeVisible (*mThumb);
}

QRVSliderMeterKnobLayerGroupBase::~QRVSliderMeterKnobLayerGroupBase() = default;

void QRVSliderMeterKnobLayerGroupBase::repaintAnimatedLayers()
{
    mTrack->repaint();
    mLinesA->repaint();
    mLinesB->repaint();
}

void QRVSliderMeterKnobLayerGroupBase::repaintAllLayers()
{
    repaintAnimatedLayers();
    mThumb->repaint();
}

void QRVSliderMeterKnobLayerGroupBase::resized()
{
    // The casts give the braced list a single element type, which the two kinds of layer pointer
    // would not do by themselves.
    for (auto* layer : { (juce::Component*) mLinesA.get(), (juce::Component*) mLinesB.get(), (juce::Component*) mTrack.get(),
                         (juce::Component*) mThumb.get() })
        layer->setBounds (getLocalBounds());
}
