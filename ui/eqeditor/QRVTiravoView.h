#pragma once

#include "ui/eqeditor/QRVYScaleOption.h"
#include "ui/shell/QRVEffectPanelBase.h"

#include <memory>

class QRVTiravoComponent;
class QRVTiravoContainer;
class QRVTiravoNodeInterface;
class QRVTwoOptionRadioButton;

/** The product's effect panel: the frame with the five macro knobs, the series/parallel switch,
    filter solo, adaptive Q, the Y-scale option and, once connected, the equaliser (graph above
    control bar), every control bound to the effect's node.

    Enablement follows the graph: the macros that move filters need a filter, Morph a filter with
    a morph path, Spread a stereo-routed filter; undo and redo follow the history. It is checked
    after connecting, after each recorded edit and after each preset or sub-preset load, which also
    rebuilds the graph from the node and clears its undo history. Message thread. */
class QRVTiravoView : public QRVEffectPanelBase
{
public:
    using QRVYScaleOption = ::QRVYScaleOption;

    explicit QRVTiravoView (QRVProcessorInterface* processorInterface);
    ~QRVTiravoView() override;

    void paintOverChildren (juce::Graphics&) override {}
    void resized() override;

    void resetNode() override {}
    /** Builds the equaliser and binds every control to the node under mNodeID; once, after
        mNodeID is set. */
    void connectToNode() override;
    juce::String getSubPresetGroupName() override;
    void verifyEnablementStates() override;
    /** "PRESET_LOAD_FINISHED" and "SUB_PRESET_LOAD_FINISHED": the graph from the node, recorded
        once, with no undo step back past the load. */
    void messageReceived (const QRVMessage* message) override;

    /** The graph; null before connectToNode. */
    QRVTiravoComponent* getGraph() const noexcept;

    std::unique_ptr<QRVTiravoContainer> mGraphContainer;
    std::unique_ptr<QRVKnobContainer> mShiftKnob;
    std::unique_ptr<QRVKnobContainer> mPinchKnob;
    std::unique_ptr<QRVKnobContainer> mMorphKnob;
    std::unique_ptr<QRVKnobContainer> mSpreadKnob;
    std::unique_ptr<QRVKnobContainer> mScaleKnob;
    std::unique_ptr<QRVTwoOptionRadioButton> mRoutingModeSwitch;
    std::unique_ptr<QRVButton> mFilterSoloButton;
    std::unique_ptr<QRVButton> mAdaptiveQButton;
    std::unique_ptr<QRVYScaleOption> mYScaleOption;

private:
    std::unique_ptr<QRVKnobContainer> _makeMacroKnob (const juce::String& tooltip);
    std::unique_ptr<QRVButton> _makeIconButton (const void* svg, int svgSize, const juce::String& tooltip);
    QRVTiravoNodeInterface* _findNode() const;
    void _connectEqualiser();
    void _bindParameters (QRVTiravoNodeInterface* node);
    void _bindProperties();
    void _followNodeYScale (QRVTiravoNodeInterface* node);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravoView)
};
