/*
 * Draws the arcs around a parameter knob: the reach of the shown modulator, the value track with
 * its tick, and the span of a linked range control. paint() first stores the value's proportion,
 * its angles and the ring radius in members, which the painting helpers then read, so those
 * helpers depend on it having run. Positions are proportions of the knob's range until _angle()
 * turns them into limited angles. Changes of highlight or bypass only ask for a repaint; the state
 * itself is read while painting.
 */
#include "ui/widgets/modulation/QRVRotaryModulationRings.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/modulation/QRVModulationViewHelpers.h"
#include "ui/widgets/skins/QRVParameterKnob.h"

using namespace QRVInterfaceDefines;

namespace
{
    /** Length of a range mark, as a proportion of the range. */
    constexpr float rangeMarkLength = 0.01f;
    // Half opaque, so the coloured arcs beneath the marks show through.
    const juce::Colour rangeMarkColour = juce::Colour (0xFF1E1E1E).withAlpha ((juce::uint8) 0x80);
    const juce::Colour linkedRangeColour = Colors::MONO_000.withAlpha ((juce::uint8) 0xE6);
}

// The knob must not be null: both listener bases are given its processor during construction.
QRVRotaryModulationRings::QRVRotaryModulationRings (QRVParameterKnob* knob)
    : QRVKnobLayerBase (knob),
      QRVModulationManager::Listener (knob->getProcessorInterface()),
      QRVModulationHighlightState::Listener (knob->getProcessorInterface())
{
}

QRVRotaryModulationRings::~QRVRotaryModulationRings() = default;

void QRVRotaryModulationRings::modulatorsHighlightStateChanged()
{
    repaint();
}

// Bypassing changes the colour pair, but this layer draws just one connection, so messages about
// others are ignored.
void QRVRotaryModulationRings::connectionBypassStateChanged (int parameterIndex, int modulatorIndex)
{
    if (parameterIndex == mKnob->getParameterIndex() && modulatorIndex == mKnob->getShownModulator())
        repaint();
}

//==============================================================================
float QRVRotaryModulationRings::_angle (float proportion) const
{
    const auto rotary = mKnob->getRotaryParameters();
    const auto start = rotary.startAngleRadians;
    const auto end = rotary.endAngleRadians;
    // An arc that would leave the travel stops at its end: between 210 and 510 degrees, a
    // proportion of 1.2 gives 570 and is limited to 510. An arc wholly beyond the end shrinks to
    // nothing. The smaller and larger angles are sorted out first, so a knob whose start lies
    // above its end works too.
    return juce::jlimit (juce::jmin (start, end), juce::jmax (start, end), start + proportion * (end - start));
}

juce::Point<float> QRVRotaryModulationRings::_pointAt (float angle, float radius) const
{
    // Angles run clockwise from twelve o'clock, hence sine for x and a subtracted cosine for y,
    // which grows downwards.
    return { mCentre.x + radius * std::sin (angle), mCentre.y - radius * std::cos (angle) };
}

void QRVRotaryModulationRings::_strokeArc (juce::Graphics& g, float radius, float fromAngle, float toAngle, juce::Colour colour,
                                           const juce::PathStrokeType& stroke)
{
    juce::Path arc;
    arc.addCentredArc (mCentre.x, mCentre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.setColour (colour);
    g.strokePath (arc, stroke);
}

//==============================================================================
void QRVRotaryModulationRings::paint (juce::Graphics& g)
{
    mValueProportion = (float) mKnob->valueToProportionOfLength (mKnob->getValue());
    mValueAngle = _angle (mValueProportion);
    // The live angle falls back to the set value when the knob does not follow a parameter or no
    // parameter manager exists.
    mLiveAngle = mValueAngle;

    auto* parameters = mKnob->getProcessorInterface() != nullptr ? mKnob->getProcessorInterface()->getParameterManagerInterface() : nullptr;
    if (mKnob->isListeningToParameter() && parameters != nullptr)
        mLiveAngle = _angle (parameters->getLiveParameterValue (mKnob->getParameterIndex()));

    // The radius of the stroke's middle line. With an inner diameter of 40, a gap of 2 and a
    // thickness of 4 it is 24, so the ring covers 22 to 26 and leaves the gap free.
    mRingRadius = mRingThickness / 2.0f + mInnerDiameter / 2.0f + mRingGap;

    // Later calls paint over earlier ones: the linked range has to follow the value track, since
    // both use the same radius.
    _paintModulation (g);
    _paintValueTrack (g);
    _paintLinkedRange (g);
}

void QRVRotaryModulationRings::_paintModulation (juce::Graphics& g)
{
    const auto parameterIndex = mKnob->getParameterIndex();
    const auto modulatorIndex = mKnob->getShownModulator();
    // connectionExists() is also false without a processor, so the code below may use the
    // processor unchecked.
    if (! mKnob->isListeningToParameter() || mKnob->getOwningContainer() == nullptr
        || ! QRVModulationViewHelpers::connectionExists (mKnob->getProcessorInterface(), parameterIndex, modulatorIndex))
        return;

    auto* manager = mKnob->getProcessorInterface()->getModulationManager();
    const bool isBipolar = manager->isModulationBiPolar (parameterIndex, modulatorIndex);
    auto amount = manager->getModulationAmount (parameterIndex, modulatorIndex);
    // A bipolar amount reaches to both sides of the value, so it is doubled into the full width,
    // which the painting helpers halve again. A stored 0.3 becomes 0.6 and is drawn from 0.3 below
    // the value to 0.3 above it.
    if (isBipolar)
        amount *= 2.0f;

    if (! QRVModulationViewHelpers::hasDepthDisplay (mKnob->getProcessorInterface(), parameterIndex, modulatorIndex))
    {
        const auto colours = QRVModulationViewHelpers::getColourPair (mKnob->getProcessorInterface(), parameterIndex, modulatorIndex, false);
        paintModulationAmount (g, isBipolar, mRingRadius, amount, colours[0]);
        return;
    }

    _paintDepthModulation (g, modulatorIndex, amount, isBipolar);
}

void QRVRotaryModulationRings::_paintDepthModulation (juce::Graphics& g, int modulatorIndex, float amount, bool isBipolar)
{
    const auto parameterIndex = mKnob->getParameterIndex();
    auto depth = mKnob->getProcessorInterface()->getModulationManager()->getDepthModulationRange (parameterIndex, modulatorIndex);
    // Doubled like the amount, so that the two can be added for the outer marks.
    if (isBipolar)
        depth *= 2.0f;

    const auto colours = QRVModulationViewHelpers::getColourPair (mKnob->getProcessorInterface(), parameterIndex, modulatorIndex, true);
    paintModulationAmount (g, isBipolar, mRingRadius, amount, colours[0]);

    const juce::PathStrokeType stroke (mRingThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto v = mValueProportion;
    // The depth arc continues from where the amount ends. With the value at 0.4, a stored amount
    // of 0.2 and a depth of 0.1, the unipolar depth covers 0.6 to 0.7; the bipolar one adds a
    // mirrored arc from 0.2 to 0.1. A negative depth runs back over a positive amount.
    if (isBipolar)
    {
        _strokeArc (g, mRingRadius, _angle (v + amount / 2.0f), _angle (v + amount / 2.0f + depth / 2.0f), colours[1], stroke);
        _strokeArc (g, mRingRadius, _angle (v - amount / 2.0f), _angle (v - amount / 2.0f - depth / 2.0f), colours[1], stroke);
    }
    else
    {
        _strokeArc (g, mRingRadius, _angle (v + amount), _angle (v + amount + depth), colours[1], stroke);
    }

    // Drawn last so the marks lie on top of the arcs: one where the amount ends, one where the
    // depth ends.
    paintRangeIndicatorLine (g, isBipolar, mRingRadius, amount, rangeMarkColour);
    paintRangeIndicatorLine (g, isBipolar, mRingRadius, amount + depth, rangeMarkColour);
}

void QRVRotaryModulationRings::_paintValueTrack (juce::Graphics& g)
{
    const auto rotary = mKnob->getRotaryParameters();
    const juce::PathStrokeType trackStroke (mIndicatorWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);

    // The path is a member and adding an arc appends to it; without clearing, the arcs of earlier
    // paints would be stroked again.
    mRemainderPath.clear();
    mRemainderPath.addCentredArc (mCentre.x, mCentre.y, mRangeLineRadius, mRangeLineRadius, 0.0f, mLiveAngle, rotary.endAngleRadians, true);
    g.setColour (Colors::MONO_400);
    g.strokePath (mRemainderPath, trackStroke);

    // Painted after the remainder, so its rounded cap covers the join at the live angle.
    _strokeArc (g, mRangeLineRadius, rotary.startAngleRadians, mLiveAngle, Colors::MONO_200, trackStroke);

    juce::Path tick;
    // The tick stands at the set value while the track follows the live one, so the two part when
    // the live value moves away. It runs from the inner circle to the outer edge of the track.
    tick.startNewSubPath (_pointAt (mValueAngle, mInnerDiameter / 2.0f));
    tick.lineTo (_pointAt (mValueAngle, mIndicatorWidth / 2.0f + mRangeLineRadius));
    g.setColour (Colors::MONO_200);
    g.strokePath (tick, juce::PathStrokeType (mIndicatorWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void QRVRotaryModulationRings::_paintLinkedRange (juce::Graphics& g)
{
    auto* linked = mKnob->mLinkedRangeControl;
    auto* parameters = mKnob->getProcessorInterface() != nullptr ? mKnob->getProcessorInterface()->getParameterManagerInterface() : nullptr;
    if (linked == nullptr || linked->getParameter() == nullptr || parameters == nullptr)
        return;

    const auto linkedLive = parameters->getLiveParameterValue (linked->getParameterIndex());
    // The linked control's live value is converted to its own units and then used directly as a
    // proportion of this knob's range. A width of 0.4 around a live value of 0.5 covers 0.3 to
    // 0.7; around 0.9 it covers 0.7 up to the end of the travel.
    const auto width = (float) linked->getParameter()->getCurrentMapping().mRange.convertFrom0to1 (linkedLive);
    if (width == 0.0f)
        return;

    const auto live = parameters->getLiveParameterValue (mKnob->getParameterIndex());
    _strokeArc (g, mRangeLineRadius, _angle (live - width / 2.0f), _angle (live + width / 2.0f), linkedRangeColour,
                juce::PathStrokeType (mIndicatorWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

//==============================================================================
void QRVRotaryModulationRings::paintModulationAmount (juce::Graphics& g, bool isBipolar, float radius, float amount, juce::Colour colour)
{
    // `amount` is the whole width of the arc: 0.6 at a value of 0.5 gives 0.2 to 0.8 when bipolar.
    // When unipolar the arc starts at the value, and a negative amount runs anticlockwise from it.
    const auto start = isBipolar ? mValueProportion - amount / 2.0f : mValueProportion;
    _strokeArc (g, radius, _angle (start), _angle (start + amount), colour,
                juce::PathStrokeType (mRingThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void QRVRotaryModulationRings::paintRangeIndicatorLine (juce::Graphics& g, bool isBipolar, float radius, float amount, juce::Colour colour)
{
    // A mark is a short arc as thick as the ring, beginning at the amount's edge and running
    // clockwise. With the value at 0.5 and a bipolar amount of 0.4, the marks cover 0.70 to 0.71
    // and 0.30 to 0.31. An edge at or past the end of the travel leaves no visible mark, because
    // _angle() limits both of its ends to the same angle.
    const juce::PathStrokeType stroke (mRingThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const auto v = mValueProportion;
    if (isBipolar)
    {
        _strokeArc (g, radius, _angle (v + amount / 2.0f), _angle (v + amount / 2.0f + rangeMarkLength), colour, stroke);
        _strokeArc (g, radius, _angle (v - amount / 2.0f), _angle (v - amount / 2.0f + rangeMarkLength), colour, stroke);
        return;
    }

    _strokeArc (g, radius, _angle (v + amount), _angle (v + amount + rangeMarkLength), colour, stroke);
}
