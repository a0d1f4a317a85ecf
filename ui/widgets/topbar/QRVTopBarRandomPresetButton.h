#pragma once

#include "core/presets/QRVRandomSubPresetAction.h"
#include "ui/widgets/controls/QRVButton.h"

/** The preset bar's random button: a press loads a sub-preset of the group picked at random
    through QRVRandomSubPresetAction (never the user's "DEFAULT", never one named like the
    sub-preset the node holds now). Message thread. */
class QRVTopBarRandomPresetButton : public QRVButton
{
public:
    using RandomIndexSource = QRVRandomSubPresetAction::RandomIndexSource;

    explicit QRVTopBarRandomPresetButton (QRVProcessorInterface* processorInterface);
    ~QRVTopBarRandomPresetButton() override;

    /** Runs the button's press handling, then picks and loads (with the fade bracket); for any
        mouse button. No candidate: nothing happens. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** The files a press picks from (QRVRandomSubPresetAction::getCandidateFiles). */
    juce::Array<juce::File> getCandidateFiles();

    /** Replaces the freshly seeded juce::Random of each press (tests pick themselves). */
    void setRandomIndexSource (RandomIndexSource source);

    /** Set by the preset bar right after construction. */
    int mNodeID = -1;
    juce::String mSubPresetGroupName;

private:
    QRVRandomSubPresetAction mAction;
    RandomIndexSource mRandomIndexSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTopBarRandomPresetButton)
};
