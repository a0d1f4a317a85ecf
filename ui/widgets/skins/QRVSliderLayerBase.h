#pragma once

#include "ui/widgets/skins/QRVKnobLayerBase.h"

/** A track or thumb layer of a slider skin: the track rectangle it draws or travels along, in the
    layer's coordinates (the layer has the knob's size). The factory sets it. */
class QRVSliderLayerBase : public QRVKnobLayerBase
{
public:
    explicit QRVSliderLayerBase (QRVParameterKnob* knob) : QRVKnobLayerBase (knob) {}

    juce::Rectangle<float> mTrackBounds;

protected:
    /** The knob's value as a proportion of its range. */
    float _proportion() const;
    /** Where the thumb stands along a horizontal track. */
    float _thumbX() const { return mTrackBounds.getX() + _proportion() * mTrackBounds.getWidth(); }
    juce::Rectangle<int> _knobArea() const;
};
