#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A host's timeline playing at 120 beats a minute from where the test moves it. */
class QRVTimelinePlayHead : public juce::AudioPlayHead
{
public:
    void moveTo (juce::int64 sample) { mSample = sample; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo position;
        position.setIsPlaying (true);
        position.setBpm (120.0);
        position.setTimeInSamples (mSample);
        return position;
    }

private:
    juce::int64 mSample = 0;
};
