#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class QRVProcessorInterface;

/** Loads a sub-preset of a group picked at random into a node: the random button's use case,
    without the button. Never picks the "User" folder's "Default" nor a file named like the
    sub-preset the node holds now, so every load changes the sound. The disk is read afresh on
    every call.

    Holds nothing but the locator. Message thread only. */
class QRVRandomSubPresetAction
{
public:
    /** Answers an index from 0 to numCandidates - 1. */
    using RandomIndexSource = std::function<int (int numCandidates)>;

    explicit QRVRandomSubPresetAction (QRVProcessorInterface* processorInterface);

    /** The files a pick chooses from, in the group's master order: every sub-preset except the
        "User" folder's "Default" and those named like the node's present sub-preset (case
        ignored, in any folder). */
    juce::Array<juce::File> getCandidateFiles (int nodeID, const juce::String& group);

    /** Picks one candidate (through the source, or a freshly seeded juce::Random when it is empty;
        an answer out of range is clamped) and loads it with the fade bracket through
        QRVSubPresetActions::loadSubPreset, which reports a refused file itself. Without a
        candidate nothing happens. Returns whether a sub-preset was applied. */
    bool loadRandomSubPreset (int nodeID, const juce::String& group, const RandomIndexSource& randomIndexSource = {});

    inline static const juce::String defaultSubPresetName { "Default" };

private:
    QRVProcessorInterface* const mProcessorInterface;

    JUCE_DECLARE_NON_COPYABLE (QRVRandomSubPresetAction)
};
