/*
 * Draws a turning ring of dots from two pieces of state: the dot bounds, laid out on resize, and
 * the phase, moved on by each frame callback. Painting only reads them, working out each colour
 * from the phase.
 */
#include "ui/widgets/QRVLoadingAnimation.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVInterfaceDefines.h"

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

    // Half the shorter side less half a dot, so the outermost dots touch the bounds: 100 x 60 with
    // dots of 12 gives 24. A new mDotSize shows only after the next resize.
    const float radius = ((float) juce::jmin (getWidth(), getHeight()) - mDotSize) / 2.0f;
    const juce::Point<float> centre ((float) getWidth() / 2.0f, (float) getHeight() / 2.0f);

    // Dot k at k times 45 degrees, clockwise from straight up; exact on the axes.
    constexpr float diagonal = 0.70711f;
    static constexpr std::array<std::pair<float, float>, 8> directions { {
        { 0.0f, -1.0f }, { diagonal, -diagonal }, { 1.0f, 0.0f }, { diagonal, diagonal },
        { 0.0f, 1.0f }, { -diagonal, diagonal }, { -1.0f, 0.0f }, { -diagonal, -diagonal } } };

    for (size_t k = 0; k < mDotBounds.size(); ++k)
    {
        const juce::Point<float> point (centre.x + radius * directions[k].first, centre.y + radius * directions[k].second);
        mDotBounds[k] = juce::Rectangle<float> (mDotSize, mDotSize).withCentre (point);
    }
}

juce::Colour QRVLoadingAnimation::getDotColour (int dotIndex) const
{
    using namespace QRVInterfaceDefines::Colors;

    const float position = mPhaseMs / 1000.0f * 8.0f;
    const int head = (int) position;
    if (dotIndex == head)
        return MONO_100;

    const float fade = juce::jlimit (0.0f, 1.0f, (float) head - position + 1.0f);
    // The wrapped distance is 7 just behind the head and 1 just ahead. At 437.5 ms the position is
    // 3.5, the head 3 and the fade 0.5: dot 2 gets t = 0.94, cubed 0.82, and dot 4 gets 0.19,
    // cubed 0.007.
    const float t = ((float) (((dotIndex - head) % 8 + 8) % 8) + fade) / 8.0f;
    return MONO_400.interpolatedWith (MONO_100, t * t * t);
}

void QRVLoadingAnimation::paint (juce::Graphics& g)
{
    if (mAnimationStyle != AnimationStyle::Dots)
        return;

    for (size_t k = 0; k < mDotBounds.size(); ++k)
    {
        g.setColour (getDotColour ((int) k));
        g.fillEllipse (mDotBounds[k]);
    }
}

void QRVLoadingAnimation::onVBlankCallback()
{
    if (! isShowing())
        return;

    // This only marks the area as dirty; the paint that follows already sees the phase advanced
    // below.
    repaint();

    // One interval per callback, not wall-clock time: one turn per second at any frame rate.
    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    mPhaseMs += settings != nullptr ? (float) settings->getFrameRateIntervalMilliseconds() : 1000.0f / 60.0f;
    while (mPhaseMs >= 1000.0f)
        mPhaseMs -= 1000.0f;
}
