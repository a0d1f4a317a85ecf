#pragma once

#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/controls/QRVMeterBallistics.h"

/** Which of a node's levels a mini meter shows. */
enum class QRVMiniMeterTarget
{
    Input = 0,
    Output = 1
};

/** A small stereo level meter of the effect panel's bottom edge: two slanted strips, leaning
    right for the input and left for the output, lit from the bottom by each channel's fast
    reading between -60 and 0 dB, in the accent colour that turns red at a clip and fades back
    over one second.

    Once per frame while showing it steps the ballistics and repaints only when they changed;
    while hidden it holds the readings at the floor, so it shows again from silence. The levels
    are the node's atomic floats, read without a lock. Message thread. */
class QRVEffectPanelMiniMeter : public QRVComponent
{
public:
    explicit QRVEffectPanelMiniMeter (QRVProcessorInterface* processorInterface);
    ~QRVEffectPanelMiniMeter() override;

    /** Binds the meter to the input or output levels of the node under `nodeID`; with no node
        there the meter stays at the floor. */
    void setNodeAndIO (int nodeID, QRVMiniMeterTarget target);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void onVBlankCallback() override;

    /** The rows lit for a fast reading in dB, of the meter's height. */
    int litRowsFor (float fastLevel) const;
    /** The lit colour for a clip indicator between 0 and 1. */
    static juce::Colour litColourFor (float clip);

    int getNodeID() const noexcept { return mNodeID; }
    QRVMiniMeterTarget getTarget() const noexcept { return mTarget; }
    const juce::Path& getLeftStrip() const noexcept { return mLeftStrip; }
    const juce::Path& getRightStrip() const noexcept { return mRightStrip; }

    QRVMeterBallistics mBallistics;

private:
    void _paintChannel (juce::Graphics& g, const QRVMeterBallistics::Channel& channel, const juce::Path& strip) const;
    static juce::Path _strip (std::initializer_list<juce::Point<float>> corners);

    juce::Path mLeftStrip, mRightStrip;
    int mNodeID = -1;
    QRVMiniMeterTarget mTarget = QRVMiniMeterTarget::Input;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVEffectPanelMiniMeter)
};
