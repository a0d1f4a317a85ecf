#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing steps that the rotary bodies share. Inside paint calls. */
namespace QRVRotaryKnobPainting
{
    /** The value's proportion of the knob's range and the pointer angle for it, limited to the
        knob's rotary travel. */
    std::pair<float, float> readProportionAndAngle (juce::Slider& knob);

    /** A gradient between two points with the given stops (position, colour), radial flag set. */
    juce::ColourGradient makeStripes (juce::Point<float> from, juce::Point<float> to,
                                      std::initializer_list<std::pair<double, juce::Colour>> stops);

    /** The stripes clipped to the disc around the centre, over the whole-pixel square of side
        2 * radius at (centre - radius). */
    void paintStripedDisc (juce::Graphics& g, const juce::ColourGradient& stripes, juce::Point<float> centre,
                           float clipRadius, float squareRadius, float rotation);

    /** A pointer from the outer to the inner radius at the angle, with a soft inner shadow. */
    void paintPointer (juce::Graphics& g, juce::Point<float> centre, float angle, float outerRadius, float innerRadius,
                       float width);
}
