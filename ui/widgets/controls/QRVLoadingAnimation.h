#pragma once

#include "ui/widgets/bases/QRVComponent.h"

#include <array>
#include <juce_gui_basics/juce_gui_basics.h>

/** A spinner that shows that something is in progress: eight dots on a circle, the head bright and
    the dots behind it fading, turning clockwise once a second; or, as a bar, a short segment
    sweeping to and fro along a faint line.

    It advances on the per-frame callback, by the machine-wide frame interval at each call (never
    by the clock), so a turn takes one second at every frame rate and dropped frames slow it down
    rather than make it jump. The owner switches the callback on and off
    (setCallVBlankCallback); a spinner that is not showing does not advance. Clicks pass through
    to what lies below. Message thread only. */
class QRVLoadingAnimation : public QRVComponent
{
public:
    enum class AnimationStyle
    {
        Dots = 0,
        Bar = 1
    };

    static constexpr int numDots = 8;
    /** One turn, or one sweep of the bar. */
    static constexpr float cycleMilliseconds = 1000.0f;

    explicit QRVLoadingAnimation (QRVProcessorInterface* processorInterface);
    ~QRVLoadingAnimation() override;

    void paint (juce::Graphics& g) override;
    /** Places the dots (only for Dots). */
    void resized() override;
    /** Repaints and advances by one frame interval while showing. */
    void onVBlankCallback() override;

    /** Bounds of dot k (0 at twelve o'clock, then clockwise), as the last layout placed them. */
    juce::Rectangle<float> getDotBounds (int dot) const { return mDotBounds[(size_t) dot]; }
    /** The colour dot k takes at the present phase. */
    juce::Colour getDotColour (int dot) const;

    /** Diameter of each dot in pixels; owners set it before the first layout. */
    float mDotSize = 12.0f;
    /** Position in the cycle, 0 to less than cycleMilliseconds. */
    float mPhaseMs = 0.0f;
    /** Any value other than the two named draws nothing. */
    AnimationStyle mAnimationStyle = AnimationStyle::Dots;

private:
    void _paintDots (juce::Graphics& g);
    void _paintBar (juce::Graphics& g);

    std::array<juce::Rectangle<float>, numDots> mDotBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVLoadingAnimation)
};
