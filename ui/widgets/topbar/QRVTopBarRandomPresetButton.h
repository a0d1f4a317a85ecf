#pragma once

#include "ui/widgets/controls/QRVButton.h"

#include <functional>

/** The preset bar's random button: a press loads a sub-preset of the group picked at random, never
    the user's "DEFAULT" and never one named like the sub-preset the node holds now, so every press
    changes the sound. The disk is read afresh on every press; nothing is remembered between
    presses. Message thread. */
class QRVTopBarRandomPresetButton : public QRVButton
{
public:
    /** Answers an index from 0 to numCandidates - 1. */
    using RandomIndexSource = std::function<int (int numCandidates)>;

    explicit QRVTopBarRandomPresetButton (QRVProcessorInterface* processorInterface);
    ~QRVTopBarRandomPresetButton() override;

    /** Runs the button's press handling, then picks and loads (with the fade bracket); for any
        mouse button. No candidate: nothing happens. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** The files a press picks from, in the group's master order: every sub-preset except the
        "User" folder's "Default" and those named like the node's present sub-preset (case
        ignored, in any folder). */
    juce::Array<juce::File> getCandidateFiles();

    /** Replaces the freshly seeded juce::Random of each press (tests pick themselves). */
    void setRandomIndexSource (RandomIndexSource source);

    /** Set by the preset bar right after construction. */
    int mNodeID = -1;
    juce::String mSubPresetGroupName;

    inline static const juce::String defaultSubPresetName { "Default" };

private:
    int _pickIndex (int numCandidates) const;

    RandomIndexSource mRandomIndexSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTopBarRandomPresetButton)
};
