/*
 * Paints the gear knob from back to front: shadowed disc, striped ring, gear, striped cap and
 * pointer. Each paint first reads the slider into mProportion and mAngle, which the helper methods
 * then use, so they must run after that read. The gear and the pointer turn by the angle, while
 * the stripes take their rotation from 1 - mProportion. Everything is placed around mCentre.
 */
#include "ui/widgets/skins/QRVRotaryGearKnob.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/skins/QRVParameterKnob.h"
#include "ui/widgets/skins/QRVRotaryKnobPainting.h"

using namespace QRVInterfaceDefines;

QRVRotaryGearKnob::QRVRotaryGearKnob (QRVParameterKnob* knob)
    : QRVKnobLayerBase (knob)
{
}

void QRVRotaryGearKnob::paint (juce::Graphics& g)
{
    // Read before the clip test, so both fields follow the slider even when there is nothing to
    // draw.
    std::tie (mProportion, mAngle) = QRVRotaryKnobPainting::readProportionAndAngle (*mKnob);
    mDiameter = 42.0f;
    if (g.isClipEmpty())
        return;

    _paintBody (g);
    _paintGear (g);

    // The first and last stops share a colour, so the stripes meet without a seam when swept round
    // the disc.
    const auto cap = QRVRotaryKnobPainting::makeStripes (mCentre.translated (-13.0f, 0.0f), mCentre.translated (13.0f, 0.0f),
                                                         { { 0.0, Colors::MONO_600 }, { 0.2, Colors::MONO_800 }, { 0.4, Colors::MONO_600 },
                                                           { 0.6, Colors::MONO_800 }, { 0.8, Colors::MONO_600 }, { 0.9, Colors::MONO_800 },
                                                           { 1.0, Colors::MONO_600 } });
    QRVRotaryKnobPainting::paintStripedDisc (g, cap, mCentre, 13.0f, 13.0f, 1.0f - mProportion);

    // The pointer runs from radius 10 to 6 and so stays within the cap's radius of 13.
    QRVRotaryKnobPainting::paintPointer (g, mCentre, mAngle, 10.0f, 6.0f, 2.5f);
}

void QRVRotaryGearKnob::_paintBody (juce::Graphics& g)
{
    // The skin and its body cover the whole knob from its origin, so the knob's local bounds are
    // valid in this layer's coordinates.
    const auto knobArea = mKnob->getLocalBounds();
    const auto radius = mDiameter / 2.0f;
    juce::Path disc;
    disc.addEllipse (mCentre.x - radius, mCentre.y - radius, mDiameter, mDiameter);
    // The shadow goes first, so that the disc covers its inner part.
    mBodyShadow.renderForPath (g, knobArea, disc);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF5A6475), mCentre.x, mCentre.y - radius,
                                             juce::Colour (0xFF444D59), mCentre.x, mCentre.y + radius, false));
    g.fillPath (disc);

    const auto ring = QRVRotaryKnobPainting::makeStripes (mCentre.translated (-20.0f, 0.0f), mCentre.translated (20.0f, 0.0f),
                                                          { { 0.0, Colors::MONO_700 }, { 0.2, Colors::MONO_800 }, { 0.4, Colors::MONO_700 },
                                                            { 0.6, Colors::MONO_800 }, { 0.8, Colors::MONO_700 }, { 0.9, Colors::MONO_800 },
                                                            { 1.0, Colors::MONO_700 } });
    // The disc's radius is 42 / 2 = 21 and the ring's is 20, which leaves a one-pixel rim of the
    // disc's gradient.
    QRVRotaryKnobPainting::paintStripedDisc (g, ring, mCentre, 20.0f, 20.0f, 1.0f - mProportion);
}

void QRVRotaryGearKnob::_paintGear (juce::Graphics& g)
{
    // Turning a copy keeps mGearOutline at its rest position; turning the member would add up the
    // angles from paint to paint.
    auto gear = mGearOutline;
    gear.applyTransform (juce::AffineTransform::rotation (mAngle, mCentre.x, mCentre.y));
    if (gear.isEmpty())
        return;

    // A turned gear casts a new shadow; a resting one reuses the cached image.
    if (gear != mGearShadow.getLastPath())
        mGearShadow.invalidateCache();
    mGearShadow.renderForPath (g, mKnob->getLocalBounds(), gear);

    // Two copies shifted half a pixel, down-right and up-left, peek out from under the final fill
    // as thin edges. The shift comes after the rotation, so the edges keep their direction while
    // the gear turns.
    g.setColour (Colors::PURPS_200);
    g.fillPath (gear, juce::AffineTransform::translation (0.5f, 0.5f));
    g.setColour (Colors::MONO_100.withAlpha ((juce::uint8) 0xBF));
    g.fillPath (gear, juce::AffineTransform::translation (-0.5f, -0.5f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF6C788C), mCentre.x - 16.0f, mCentre.y - 16.0f,
                                             juce::Colour (0xFF0B0C0E), mCentre.x + 16.0f, mCentre.y + 16.0f, false));
    g.fillPath (gear);
}
