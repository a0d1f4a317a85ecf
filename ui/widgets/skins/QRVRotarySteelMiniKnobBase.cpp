/*
 * Paints the body shared by the steel mini knobs, which differ in the two stripe colours given to
 * the constructor. Each paint reads the slider into mProportion and mAngle, then draws from back
 * to front: shadows and discs, the striped cap with its edge lights, and the pointer. The
 * proportion turns the stripes and the angle turns the pointer; the discs and edge lights stay
 * still.
 */
#include "ui/widgets/skins/QRVRotarySteelMiniKnobBase.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"
#include "ui/widgets/skins/QRVParameterKnob.h"
#include "ui/widgets/skins/QRVRotaryKnobPainting.h"

using namespace QRVInterfaceDefines;

namespace
{
    // A negative radius becomes an empty disc; an inset larger than the radius could otherwise
    // give a negative size.
    juce::Path disc (juce::Point<float> centre, float radius)
    {
        juce::Path path;
        const auto diameter = juce::jmax (0.0f, 2.0f * radius);
        path.addEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
        return path;
    }
}

QRVRotarySteelMiniKnobBase::QRVRotarySteelMiniKnobBase (QRVParameterKnob* knob, juce::Colour stripeColourA, juce::Colour stripeColourB)
    : QRVKnobLayerBase (knob),
      mStripeColourA (stripeColourA),
      mStripeColourB (stripeColourB)
{
}

void QRVRotarySteelMiniKnobBase::paint (juce::Graphics& g)
{
    // Comes before the clip test, so the fields are up to date even when nothing is drawn.
    std::tie (mProportion, mAngle) = QRVRotaryKnobPainting::readProportionAndAngle (*mKnob);
    if (g.isClipEmpty())
        return;

    _paintDiscs (g);
    _paintCap (g);
    QRVRotaryKnobPainting::paintPointer (g, mCentre, mAngle, 9.0f, 5.5f, 2.0f);
}

void QRVRotarySteelMiniKnobBase::_paintDiscs (juce::Graphics& g)
{
    const auto knobArea = mKnob->getLocalBounds();
    const auto radius = mDiameter / 2.0f;
    // The shadows' disc shrinks with the knob's width.
    const auto inset = 0.005f * (float) mKnob->getWidth();
    // At a knob width of 46 the inset is 0.23 pixels, so the shadows start just inside the rim of
    // the disc drawn over them.
    const auto shadowDisc = disc (mCentre, radius - inset);
    mOuterShadowA.renderForPath (g, knobArea, shadowDisc);
    mOuterShadowB.renderForPath (g, knobArea, shadowDisc);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF99A7BE), mCentre.x, mCentre.y - radius,
                                             juce::Colour (0xFF656F81), mCentre.x, mCentre.y + radius, false));
    g.fillPath (disc (mCentre, radius));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF4B5461), mCentre.x, mCentre.y - 14.0f,
                                             juce::Colour (0xFF1D2127), mCentre.x, mCentre.y + 14.0f, false));
    // The dark inner disc has a fixed radius of 14, whatever mDiameter is; the lighter disc shows
    // around it as a rim if its own radius is larger.
    g.fillPath (disc (mCentre, 14.0f));
}

void QRVRotarySteelMiniKnobBase::_paintCap (juce::Graphics& g)
{
    // Drawn before the stripes, which then cover the shadow within the cap's radius of 10.
    mCapShadow.renderForPath (g, mKnob->getLocalBounds(), disc (mCentre, 10.0f));

    const auto stripes = QRVRotaryKnobPainting::makeStripes (mCentre.translated (-10.0f, 0.0f), mCentre.translated (10.0f, 0.0f),
                                                             { { 0.0, mStripeColourA }, { 0.25, mStripeColourB }, { 0.5, mStripeColourA },
                                                               { 0.75, mStripeColourB }, { 1.0, mStripeColourA } });
    // The stripes fill a square of radius 12 but are clipped to 10, so rounding the square to
    // whole pixels cannot bare the cap's edge. The rotation runs from 0.9 at the bottom of the
    // range to 0 at the top.
    QRVRotaryKnobPainting::paintStripedDisc (g, stripes, mCentre, 10.0f, 12.0f, (1.0f - mProportion) * 0.9f);

    // The crescents use pi / 4 and 5 pi / 4, half a turn apart, so they sit on opposite sides of
    // the cap. Neither depends on the value.
    const auto quarter = juce::MathConstants<float>::pi / 4.0f;
    g.setColour (juce::Colour (0xB29280FE));
    g.fillPath (QRVGraphicHelpers::createCrescent (mCentre.x, mCentre.y, 9.0f, 10.0f, quarter));
    g.setColour (juce::Colour (0xFFA3AEC2));
    g.fillPath (QRVGraphicHelpers::createCrescent (mCentre.x, mCentre.y, 9.5f, 10.0f, 5.0f * quarter));
}
