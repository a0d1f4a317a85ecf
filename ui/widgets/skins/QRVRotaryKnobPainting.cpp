/*
 * Holds the stateless steps from which the rotary bodies build their picture. A body reads its
 * proportion and angle first, then passes them on: the proportion sets the rotation of the
 * stripes, the angle the direction of the pointer.
 */
#include "ui/widgets/skins/QRVRotaryKnobPainting.h"

#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

std::pair<float, float> QRVRotaryKnobPainting::readProportionAndAngle (juce::Slider& knob)
{
    // The slider's own conversion is used, so a skewed range turns the knob as it moves the drag.
    const auto proportion = (float) knob.valueToProportionOfLength (knob.getValue());
    const auto rotary = knob.getRotaryParameters();
    const auto start = rotary.startAngleRadians;
    const auto end = rotary.endAngleRadians;
    // With a travel of 1.25 pi to 2.75 pi, a proportion of 0.5 gives 1.25 pi + 1.5 pi * 0.5 = 2
    // pi. Sorting the two ends keeps the limits valid for a travel that runs backwards.
    const auto angle = juce::jlimit (juce::jmin (start, end), juce::jmax (start, end), start + (end - start) * proportion);
    return { proportion, angle };
}

juce::ColourGradient QRVRotaryKnobPainting::makeStripes (juce::Point<float> from, juce::Point<float> to,
                                                         std::initializer_list<std::pair<double, juce::Colour>> stops)
{
    // Starts without any colours, so the stops must cover the gradient from 0.0 to 1.0.
    juce::ColourGradient gradient;
    gradient.point1 = from;
    gradient.point2 = to;
    gradient.isRadial = true;
    for (const auto& [position, colour] : stops)
        gradient.addColour (position, colour);
    return gradient;
}

void QRVRotaryKnobPainting::paintStripedDisc (juce::Graphics& g, const juce::ColourGradient& stripes, juce::Point<float> centre,
                                              float clipRadius, float squareRadius, float rotation)
{
    // Restores the clip on return; otherwise later drawing would stay confined to this disc.
    juce::Graphics::ScopedSaveState saved (g);
    juce::Path disc;
    disc.addEllipse (centre.x - clipRadius, centre.y - clipRadius, 2.0f * clipRadius, 2.0f * clipRadius);
    g.reduceClipRegion (disc);
    if (g.isClipEmpty())
        return;

    // The fill takes whole pixels: a square radius of 13 around x = 55 gives a side of 26 starting
    // at 42. The clip above, not the square, shapes the round edge.
    const auto side = juce::roundToInt (2.0f * squareRadius);
    const juce::Rectangle<int> square { juce::roundToInt (centre.x - squareRadius), juce::roundToInt (centre.y - squareRadius), side, side };
    QRVGraphicHelpers::fillAngleGradient (g, stripes, square, rotation);
}

void QRVRotaryKnobPainting::paintPointer (juce::Graphics& g, juce::Point<float> centre, float angle, float outerRadius,
                                          float innerRadius, float width)
{
    // Slider angles start at twelve o'clock, cosine and sine at three, hence the quarter turn. An
    // angle of 2 pi becomes 1.5 pi, where the cosine is 0 and the sine -1: straight up, as y grows
    // downwards.
    const auto theta = angle - juce::MathConstants<float>::halfPi;
    juce::Path pointer;
    pointer.startNewSubPath (centre.x + outerRadius * std::cos (theta), centre.y + outerRadius * std::sin (theta));
    pointer.lineTo (centre.x + innerRadius * std::cos (theta), centre.y + innerRadius * std::sin (theta));

    g.setColour (QRVInterfaceDefines::Colors::MONO_200);
    g.strokePath (pointer, juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    QRVGraphicHelpers::drawInnerShadow (g, pointer, juce::Colour (0x40000000), 3, { 0, 1 });
}
