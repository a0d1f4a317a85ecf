#pragma once

#include "ui/widgets/QRVComponent.h"

#include <array>

/** A spinner: eight dots on a circle, one bright and the ones behind it fading, turning clockwise
    once per second. It advances on the per-frame callback, which its owner switches on while
    something is in progress, and only while it is showing. It takes no mouse clicks, so they reach
    what lies below. Message thread. */
class QRVLoadingAnimation : public QRVComponent
{
public:
    enum class AnimationStyle { Dots = 0 };

    explicit QRVLoadingAnimation (QRVProcessorInterface* processorInterface);
    ~QRVLoadingAnimation() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Repaints and advances the phase by one frame interval of the frame-rate setting. */
    void onVBlankCallback() override;

    /** The dots' bounds, from the last resize. */
    const std::array<juce::Rectangle<float>, 8>& getDotBounds() const noexcept { return mDotBounds; }
    /** The colour dot k has at the present phase. */
    juce::Colour getDotColour (int dotIndex) const;

    std::array<juce::Rectangle<float>, 8> mDotBounds;
    /** Diameter of each dot; owners set it right after construction. */
    float mDotSize = 12.0f;
    /** Position in the one-second turn, 0 <= phase < 1000 milliseconds. */
    float mPhaseMs = 0.0f;
    AnimationStyle mAnimationStyle = AnimationStyle::Dots;
};
