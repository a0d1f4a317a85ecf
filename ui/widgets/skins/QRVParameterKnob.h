#pragma once

#include "ui/widgets/bases/QRVParameterControlBase.h"
#include "ui/widgets/skins/QRVKnobLayerGroupBase.h"
#include "ui/widgets/skins/QRVPaintableState.h"
#include "ui/widgets/skins/QRVParameterKnobStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class QRVKnobContainer;

/** The input element of every parameter control: a slider bound to one host parameter.

    Drags, wheel steps and resets become parameter writes, each inside a change gesture (the
    slider's drag notifications bracket them), and the knob follows the parameter when it changes
    elsewhere, except while the user holds it: the end of the drag re-reads the parameter.

    The slider works in the parameter's mapped units (its mapping's range). 185 pixels of drag
    cover the whole range; Shift switches a drag to velocity mode. A double-click, or a click with
    Alt alone, returns it to the mapping's default.

    It draws nothing: a skin (QRVKnobLayerGroupBase) chosen by number stacks its paint layers over
    it. Message thread only. */
class QRVParameterKnob : public juce::Slider,
                         public juce::Slider::Listener,
                         public QRVParameterControlBase
{
public:
    QRVParameterKnob (QRVProcessorInterface* processorInterface, QRVKnobContainer* owningContainer);
    ~QRVParameterKnob() override;

    /** Builds a new skin of the style and drops the old one; the knob takes the skin's drag
        direction and knob size. A style without a skin keeps the present one. */
    void setKnobStyle (QRVParameterKnobStyle style);
    QRVKnobLayerGroupBase* getSkin() const noexcept { return mLayerGroup.get(); }

    /** Once per frame while something moves: repaints the animated layers when the value, the live
        value or the linked live value changed since their last repaint. */
    void repaintAnimatedComponents();

    QRVProcessorInterface* getProcessorInterface() const noexcept { return mParameterProcessorInterface; }
    QRVKnobContainer* getOwningContainer() const noexcept { return mOwningContainer; }
    /** The modulator whose connection the owning container's depth knob shows; -1 for none. */
    int getShownModulator() const;
    const QRVPaintableState& getPaintableState() const noexcept { return mPaintableState; }

    //==============================================================================
    /** The right button is the container's (its options); the knob ignores it. */
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void connectedParameterChanged() override;
    void updateParameterMapping() override;
    void updateFromParameter (float value, float mappedValue) override;
    void updateDisplayedModulators() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    /** A second parameter-bound control whose live value widens the rotary display into a range;
        nothing sets one yet. */
    QRVParameterControlBase* mLinkedRangeControl = nullptr;
    /** When set, the mapping's interval is replaced by mStepOverride. */
    bool mUseStepOverride = false;
    float mStepOverride = 1.0f;

private:
    QRVPaintableState _readPaintableState() const;
    /** Whether a pressed mouse button holds this knob. */
    bool _isHeldByMouse() const;
    void _takeSkinGeometry();

    QRVPaintableState mPaintableState;
    std::unique_ptr<QRVKnobLayerGroupBase> mLayerGroup;
    /** Between the drag's start and end notifications: a gesture of the parameter is open. */
    bool mGestureOpen = false;
    QRVKnobContainer* const mOwningContainer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVParameterKnob)
};
