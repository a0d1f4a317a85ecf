/*
 * Converts a node's linear peaks into smoothed decibel readings. The updateLevels without
 * arguments measures the seconds since the previous step and passes them to the other overload,
 * which runs _updateChannel for the left and the right channel. There the largest peak under the
 * channel's keys either counts as a clip and puts both readings at the ceiling, or is averaged,
 * converted to decibels and approached by the fast and the slow reading. Without a node a step
 * changes nothing, not even the stored time.
 */
#include "ui/widgets/controls/QRVMeterBallistics.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "core/nodes/QRVNodeInterface.h"

#include <cmath>

namespace
{
    constexpr float fastFallDecibelsPerSecond = 90.0f;
    constexpr float slowFallDecibelsPerSecond = 45.0f;
    constexpr float clipFadeSeconds = 1.0f;
    /** Frame times add up in single precision: a fade this close to its end has ended. */
    constexpr float clipTimeTolerance = 1.0e-4f;

    /** Halfway from the reading to the level, falling no faster than the limit allows. */
    float approach (float reading, float level, float maximumFall, float floor, float ceiling)
    {
        // From 0 dB towards -60 in a frame of 1/60 s, halfway would be -30, but the fast limit of
        // 90 / 60 = 1.5 stops the fall at -1.5. From -59 the halfway point -59.5 is within the
        // limit and is taken as it is.
        auto next = (level + reading) * 0.5f;
        if (next < reading)
            next = juce::jmax (next, reading - maximumFall);
        // The inner maximum keeps the range valid when the ceiling lies below the floor; the
        // result is then the floor.
        return juce::jlimit (floor, juce::jmax (floor, ceiling), next);
    }
}

QRVMeterBallistics::QRVMeterBallistics (QRVProcessorInterface* processorInterface, QRVComponent* owner)
    : QRVProcessorAccess (processorInterface),
      mOwner (owner)
{
}

QRVMeterBallistics::~QRVMeterBallistics() = default;

void QRVMeterBallistics::setNodeCache (QRVNodeInterface* node, juce::String leftKey, juce::String rightKey)
{
    // Only the source changes: the readings stay, so the meter moves on from where the previous
    // node left it.
    mNode = node;
    mLeftKeys = juce::StringArray (leftKey);
    mRightKeys = juce::StringArray (rightKey);
}

void QRVMeterBallistics::updateLevels()
{
    if (mNode == nullptr)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = mLastUpdateTime < 0.0 ? _getNominalFrameSeconds() : (now - mLastUpdateTime) / 1000.0;
    mLastUpdateTime = now;
    // A negative time would turn the fall limit into a rise, so it counts as zero.
    updateLevels ((float) juce::jmax (0.0, elapsed));
}

void QRVMeterBallistics::updateLevels (float elapsedSeconds)
{
    if (mNode == nullptr)
        return;

    _updateChannel (mLeft, mLeftKeys, elapsedSeconds);
    _updateChannel (mRight, mRightKeys, elapsedSeconds);
}

void QRVMeterBallistics::resetLevels()
{
    for (auto* channel : { &mLeft, &mRight })
    {
        channel->mFast = mFloor;
        channel->mSlow = mFloor;
        channel->mAverage = 0.0f;
        channel->mClip = 0.0f;
        // At this value the fade counts as finished, so the next step does not run it.
        channel->mClipTime = clipFadeSeconds;
    }

    mRepaintNeeded = true;
    mLastUpdateTime = -1.0;
}

void QRVMeterBallistics::_updateChannel (Channel& channel, const juce::StringArray& keys, float elapsedSeconds)
{
    const auto peak = _readPeak (keys);

    if (peak >= mClipThreshold)
    {
        // A clip skips the smoothing. mAverage keeps its value from before the clip, and the next
        // peak below the threshold is averaged with that.
        channel.mClip = 1.0f;
        channel.mClipTime = 0.0f;
        channel.mFast = mCeiling;
        channel.mSlow = mCeiling;
        mRepaintNeeded = true;
        return;
    }

    if (channel.mClipTime < clipFadeSeconds)
    {
        channel.mClipTime += elapsedSeconds;
        const bool faded = channel.mClipTime + clipTimeTolerance >= clipFadeSeconds;
        // A quarter of a second after the clip the brightness is 0.75.
        channel.mClip = faded ? 0.0f : 1.0f - juce::jlimit (0.0f, 1.0f, channel.mClipTime / clipFadeSeconds);
        if (faded)
            channel.mClipTime = clipFadeSeconds;
        mRepaintNeeded = true;
    }

    channel.mAverage = (peak + channel.mAverage) * 0.5f;
    // A peak of 0.5 after silence gives an average of 0.25, about -12 dB; held for another step it
    // gives 0.375, about -8.5 dB. Zero has no logarithm and maps to the floor.
    const auto level = channel.mAverage > 0.0f ? juce::jmax (mFloor, 20.0f * std::log10 (channel.mAverage)) : mFloor;

    const auto fast = approach (channel.mFast, level, fastFallDecibelsPerSecond * elapsedSeconds, mFloor, mCeiling);
    const auto slow = approach (channel.mSlow, level, slowFallDecibelsPerSecond * elapsedSeconds, mFloor, mCeiling);

    // A meter resting at the floor stays exactly there and asks for no repaint.
    if (fast != channel.mFast || slow != channel.mSlow)
    {
        channel.mFast = fast;
        channel.mSlow = slow;
        mRepaintNeeded = true;
    }
}

float QRVMeterBallistics::_readPeak (const juce::StringArray& keys) const
{
    float peak = 0.0f;

    for (const auto& key : keys)
    {
        // A broken block upstream must not stick the readings at not-a-number.
        const auto level = mNode->getLevel (key);
        if (! std::isnan (level))
            peak = juce::jmax (peak, level);
    }

    return peak;
}

double QRVMeterBallistics::_getNominalFrameSeconds() const
{
    auto* settings = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    // Without settings the first step assumes 60 frames per second.
    return settings != nullptr ? settings->getFrameRateIntervalMilliseconds() / 1000.0 : 1.0 / 60.0;
}
