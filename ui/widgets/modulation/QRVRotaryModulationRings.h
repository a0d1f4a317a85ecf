#pragma once

#include "core/modulation/QRVModulationHighlightState.h"
#include "core/modulation/QRVModulationManager.h"
#include "ui/widgets/skins/QRVKnobLayerBase.h"

/** The top layer of every rotary skin: the value track as an arc split at the live (modulated)
    value, a pointer tick at the knob's own value and, when the parameter is modulated by the
    modulator that the container's depth knob shows, the amount and depth range as arcs on a ring
    around the body. Angles follow the knob's rotary parameters and never leave them. The factory
    writes the six settings right after construction. Message thread. */
class QRVRotaryModulationRings : public QRVKnobLayerBase,
                                 public QRVModulationManager::Listener,
                                 public QRVModulationHighlightState::Listener
{
public:
    explicit QRVRotaryModulationRings (QRVParameterKnob* knob);
    ~QRVRotaryModulationRings() override;

    void paint (juce::Graphics& g) override;
    void modulatorsHighlightStateChanged() override;
    void connectionBypassStateChanged (int parameterIndex, int modulatorIndex) override;

    /** The amount as an arc from the value (centred on it when bipolar) at the radius. */
    void paintModulationAmount (juce::Graphics& g, bool isBipolar, float radius, float amount, juce::Colour colour);
    /** Marks of 0.01 of the range where the amount ends (both ends when bipolar). */
    void paintRangeIndicatorLine (juce::Graphics& g, bool isBipolar, float radius, float amount, juce::Colour colour);

    juce::Point<float> mCentre;
    float mRingThickness = 0.0f;
    float mRingGap = 0.0f;
    float mIndicatorWidth = 0.0f;
    float mInnerDiameter = 0.0f;
    float mRangeLineRadius = 0.0f;

private:
    /** The angle of a proportion of the range, limited to the rotary travel. */
    float _angle (float proportion) const;
    void _strokeArc (juce::Graphics& g, float radius, float fromAngle, float toAngle, juce::Colour colour,
                     const juce::PathStrokeType& stroke);
    juce::Point<float> _pointAt (float angle, float radius) const;
    void _paintModulation (juce::Graphics& g);
    void _paintDepthModulation (juce::Graphics& g, int modulatorIndex, float amount, bool isBipolar);
    void _paintValueTrack (juce::Graphics& g);
    void _paintLinkedRange (juce::Graphics& g);

    float mValueProportion = 0.0f;
    float mValueAngle = 0.0f;
    float mLiveAngle = 0.0f;
    float mRingRadius = 0.0f;
    juce::Path mRemainderPath;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVRotaryModulationRings)
};
