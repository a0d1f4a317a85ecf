/*
 * Draws an endless busy indicator, either a ring of dots with a bright head and fading tail or a
 * segment sweeping along a thin line. Both styles are drawn from one shared phase in milliseconds,
 * which the vertical blank callback advances and wraps at the cycle length. The dot rectangles are
 * worked out in resized() for the dot style only, so a change of style or dot size after layout
 * needs another resized() before it shows properly.
 */
#include "ui/widgets/controls/QRVLoadingAnimation.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVInterfaceDefines.h"

#include <cmath>
#include <juce_dsp/juce_dsp.h>

namespace Colors = QRVInterfaceDefines::Colors;

namespace
{
    // Half the square root of two, which puts the diagonal dots on the same circle as the straight
    // ones.
    constexpr float diagonal = 0.70711f;
    /** Unit offsets of the eight dots from the centre, clockwise from twelve o'clock. */
    constexpr std::array<std::array<float, 2>, QRVLoadingAnimation::numDots> dotDirections { {
        { 0.0f, -1.0f }, { diagonal, -diagonal }, { 1.0f, 0.0f }, { diagonal, diagonal },
        { 0.0f, 1.0f }, { -diagonal, diagonal }, { -1.0f, 0.0f }, { -diagonal, -diagonal } } };

    /** The bar's segment: this wide in the middle of its sweep, 12 narrower at the ends. */
    constexpr float segmentWidth = 36.0f;
    constexpr float segmentNarrowing = 12.0f;
}

QRVLoadingAnimation::QRVLoadingAnimation (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface)
{
    setInterceptsMouseClicks (false, false);
}

QRVLoadingAnimation::~QRVLoadingAnimation() = default;

void QRVLoadingAnimation::resized()
{
    if (mAnimationStyle != AnimationStyle::Dots)
        return;

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // Leaves room for half a dot at each side, so the ring touches the shorter edges without being
    // cut. At 40 by 40 with dots of 8 the radius is 16, and the top dot spans 0 to 8.
    const auto radius = (juce::jmin (width, height) - mDotSize) / 2.0f;
    const juce::Point<float> centre (width / 2.0f, height / 2.0f);

    for (size_t dot = 0; dot < mDotBounds.size(); ++dot)
    {
        const juce::Point<float> point (centre.x + dotDirections[dot][0] * radius, centre.y + dotDirections[dot][1] * radius);
        mDotBounds[dot] = juce::Rectangle<float> (mDotSize, mDotSize).withCentre (point);
    }
}

void QRVLoadingAnimation::onVBlankCallback()
{
    // While hidden the phase stands still too, so the animation resumes where it stopped.
    if (! isShowing())
        return;

    repaint();

    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    const auto interval = settings != nullptr ? (float) settings->getFrameRateIntervalMilliseconds() : 0.0f;
    // A broken interval leaves the phase where it is: it must stay a position inside the cycle.
    if (! std::isfinite (interval) || interval < 0.0f)
        return;

    // The remainder is carried over to keep the speed even: 5 ms before the end, a step of 16 ms
    // lands on 11 ms.
    mPhaseMs = std::fmod (mPhaseMs + interval, cycleMilliseconds);
}

//==============================================================================
void QRVLoadingAnimation::paint (juce::Graphics& g)
{
    if (mAnimationStyle == AnimationStyle::Dots)
        _paintDots (g);
    else if (mAnimationStyle == AnimationStyle::Bar)
        _paintBar (g);
}

juce::Colour QRVLoadingAnimation::getDotColour (int dot) const
{
    // A phase set from outside may lie anywhere: the head must name one of the dots.
    const auto phase = std::isfinite (mPhaseMs) ? juce::jlimit (0.0f, std::nextafter (cycleMilliseconds, 0.0f), mPhaseMs) : 0.0f;
    const auto position = phase / cycleMilliseconds * (float) numDots;
    const auto head = juce::jlimit (0, numDots - 1, (int) position);
    if (dot == head)
        return Colors::MONO_100;

    // Falls from 1 to 0 while the head stays on one dot, so the tail dims smoothly between steps.
    const auto fade = juce::jlimit (0.0f, 1.0f, (float) head - position + 1.0f);
    // Counts clockwise from the head, so the dot it has just left gets 7, the highest. Adding
    // numDots keeps the remainder from being negative. At position 2.25 the head is 2 and fade
    // 0.75: dot 1 gets 7.75 / 8, cubed about 0.91, while dot 3 gets 1.75 / 8, cubed about 0.01.
    const auto stepsBehind = ((dot - head) % numDots + numDots) % numDots;
    const auto brightness = ((float) stepsBehind + fade) / (float) numDots;
    return Colors::MONO_400.interpolatedWith (Colors::MONO_100, brightness * brightness * brightness);
}

void QRVLoadingAnimation::_paintDots (juce::Graphics& g)
{
    for (int dot = 0; dot < numDots; ++dot)
    {
        g.setColour (getDotColour (dot));
        g.fillEllipse (mDotBounds[(size_t) dot]);
    }
}

void QRVLoadingAnimation::_paintBar (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    const auto faint = Colors::MONO_400.withAlpha (0.0f);
    juce::ColourGradient track (faint, 0.0f, 0.0f, faint, width, 0.0f, false);
    track.addColour (0.4, Colors::MONO_400);
    track.addColour (0.6, Colors::MONO_400);
    g.setGradientFill (track);
    g.drawLine (0.0f, height / 2.0f, width, height / 2.0f, 1.0f);

    // The segment appears only while the callback runs; at rest just the line is left. The width
    // test also protects the divisions by width below.
    if (! isCallingVBlankCallback() || width <= 0.0f)
        return;

    const auto sweep = mPhaseMs / cycleMilliseconds;
    // Maps the cycle to minus to plus a quarter turn, so the segment moves fastest in the middle
    // and slows at both ends. A quarter through, the sine is about -0.71 and the position about
    // 0.15. The limits also keep the angle where the fast sine is accurate.
    const auto angle = sweep < 0.0f ? -juce::MathConstants<float>::halfPi
                                    : (juce::jmin (sweep, 1.0f) - 0.5f) * juce::MathConstants<float>::pi;
    const auto sine = juce::dsp::FastMathApproximations::sin (angle);
    const auto position = juce::jlimit (0.0f, 1.0f, (sine + 1.0f) / 2.0f);
    const auto swing = std::abs (sine);

    const auto segmentW = segmentWidth - segmentNarrowing * swing;
    // Full height in the middle, shrinking to one pixel at either end.
    const auto segmentH = height + (1.0f - height) * swing;
    const auto segment = juce::Rectangle<float> (segmentW, segmentH).withCentre ({ position * width, height / 2.0f });

    const auto trackColourAt = [&track] (float proportion) { return track.getColourAtPosition (juce::jlimit (0.0, 1.0, (double) proportion)); };
    juce::ColourGradient fill (trackColourAt (position - segmentW / width), segment.getX(), 0.0f,
                               trackColourAt (position + segmentW / width), segment.getRight(), 0.0f, false);
    // Takes the line's alpha at this point, so the segment fades out towards the ends and its jump
    // back to the start hardly shows.
    fill.addColour (0.5, Colors::MONO_300.withAlpha (trackColourAt (position).getFloatAlpha()));
    g.setGradientFill (fill);
    // JUCE limits the corner size to half of each side, so this gives fully rounded ends.
    g.fillRoundedRectangle (segment, segmentW);
}
