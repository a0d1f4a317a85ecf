#pragma once

#include "core/locator/QRVProcessorAccess.h"

#include <juce_core/juce_core.h>

class QRVComponent;
class QRVNodeInterface;

/** Turns the peak levels that a processor node publishes into what a stereo meter draws: per
    channel a fast and a slow reading in decibels and a clip indicator that lights at full scale
    and fades out over one second.

    The owning view calls updateLevels once per frame while it is showing, repaints when
    mRepaintNeeded is set and clears it. A rise moves each reading halfway to the new level per
    frame; a fall moves it halfway but never faster than 90 dB/s (fast) or 45 dB/s (slow). Falls
    and the clip's fade follow the time measured between frames, so a late or dropped frame does
    not slow the meter down.

    The levels are written by the audio thread; each is one atomic float under a name the node
    fixed when it was built, read here without a lock and without adding names (a name the node
    does not publish reads 0). Message thread only. */
class QRVMeterBallistics : public QRVProcessorAccess
{
public:
    /** The readings of one channel. */
    struct Channel
    {
        /** Decibels, between the floor and the ceiling. */
        float mFast = -60.0f;
        float mSlow = -60.0f;
        /** Running average of the linear peaks. */
        float mAverage = 0.0f;
        /** Brightness of the clip indicator, 0 to 1. */
        float mClip = 0.0f;
        /** Seconds since the last clip; 1 or more once the indicator has faded. */
        float mClipTime = 1.0f;
    };

    QRVMeterBallistics (QRVProcessorInterface* processorInterface, QRVComponent* owner);
    ~QRVMeterBallistics();

    /** Reads the node's levels under the one key given for each channel from now on. */
    void setNodeCache (QRVNodeInterface* node, juce::String leftKey, juce::String rightKey);
    QRVNodeInterface* getNode() const noexcept { return mNode; }
    QRVComponent* getOwner() const noexcept { return mOwner; }

    /** One step over the time since the previous step (the frame interval of the frame-rate
        setting for the first one). Nothing while no node is set. */
    void updateLevels();
    /** One step over the given seconds. Nothing while no node is set. */
    void updateLevels (float elapsedSeconds);

    /** Readings at the floor, averages and clips cleared, repaint needed; the next step counts
        as a first one. Owners call it while they are not showing. */
    void resetLevels();

    float mFloor = -60.0f;
    float mCeiling = 0.0f;
    /** A linear peak at or above it is a clip. */
    float mClipThreshold = 1.0f;
    Channel mLeft, mRight;
    juce::StringArray mLeftKeys, mRightKeys;
    bool mRepaintNeeded = true;

private:
    void _updateChannel (Channel& channel, const juce::StringArray& keys, float elapsedSeconds);
    /** The largest level under the keys; 0 without keys, and for a value that is not a number. */
    float _readPeak (const juce::StringArray& keys) const;
    double _getNominalFrameSeconds() const;

    QRVNodeInterface* mNode = nullptr;
    QRVComponent* const mOwner;
    /** Millisecond counter of the previous step; negative before the first. */
    double mLastUpdateTime = -1.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVMeterBallistics)
};
