#pragma once

#include "ui/widgets/skins/QRVKnobLayerBase.h"

/** A layer of every slider skin: the value bar inside the track and, when the parameter is
    modulated by the modulator that the container's depth knob shows, the amount and depth range
    as bars along or beside the track. A knob that is not bound draws nothing. The factory writes
    every setting. Message thread. */
class QRVSliderModulationLines : public QRVKnobLayerBase
{
public:
    explicit QRVSliderModulationLines (QRVParameterKnob* knob);

    void paint (juce::Graphics& g) override;
    /** The amount bar of modulator M from the value; adds its outline to `outline` when that is
        empty. */
    void paintModulationAmount (juce::Graphics& g, int modulatorIndex, juce::Colour colour, juce::Path& outline);

    juce::Rectangle<float> mTrackBounds;
    float mModulationThickness = 0.0f;
    float mModulationCornerSize = 1.0f;
    float mTrackCornerSize = 0.0f;
    /** Bars beside the track (above a horizontal one, right of a vertical one), without outline;
        otherwise inside it, clipped to it and outlined. */
    bool mModulationOutsideTrack = false;
    bool mIsVertical = false;
    /** Horizontal only: bars on the track's mid-line, else above it. */
    bool mCentreModulationInTrack = true;
    bool mRoundedValueBar = true;
    juce::Colour mValueBarColour;

protected:
    /** Saves the state and clips to the track (along its direction across the layer when the bars
        lie outside it); the caller restores. */
    void _clipToSliderBounds (juce::Graphics& g);

private:
    void _paintValueBar (juce::Graphics& g);
    void _paintDepthModulation (juce::Graphics& g, int modulatorIndex, juce::Path& outline);
    /** A bar of thickness t across the track, from `from` along it for `length` (either sign). */
    juce::Rectangle<float> _barAlongTrack (float from, float length) const;
    /** Position along the track of a proportion. */
    float _positionOf (float proportion) const;
    float _trackLength() const;

    float mValueProportion = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSliderModulationLines)
};
