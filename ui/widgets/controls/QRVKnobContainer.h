#pragma once

#include "core/modulation/QRVModulationHighlightState.h"
#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/bases/QRVParameterControlBase.h"
#include "ui/widgets/controls/QRVParameterLabel.h"
#include "ui/widgets/controls/QRVPropertyLabel.h"
#include "ui/widgets/modulation/QRVModulationAssignmentDropdown.h"
#include "ui/widgets/modulation/QRVModulationSlider.h"
#include "ui/widgets/skins/QRVParameterKnob.h"

#include <functional>
#include <memory>

/** One whole parameter control: a knob with its skin, a label with the parameter's name (its
    value while the mouse is over the control), and the modulation depth knob and assignment
    arrow, which stay hidden while the parameter has no modulation connection. The owner binds
    the container (connectToParameter) and the container binds the rest.

    It takes its size and layout from the skin, resets the parameter on a double-click of the knob
    (the knob's own reset, inside one gesture), accepts dropped modulation sources, and once per
    frame compares the knob's live value: a moving knob is drawn live, a still one from a cached
    image.

    Mouse gestures on Linux, where Command is Ctrl: the right button stands for the secondary
    click (the parameter options); the Command-click of the modulation matrix is Ctrl with the
    left button, and acts only while the matrix is enabled.

    Message thread only. */
class QRVKnobContainer : public QRVComponent,
                         public QRVParameterControlBase,
                         public juce::DragAndDropTarget,
                         public juce::Slider::Listener,
                         public QRVModulationHighlightState::Listener
{
public:
    explicit QRVKnobContainer (QRVProcessorInterface* processorInterface);
    ~QRVKnobContainer() override;

    /** Gives the knob a new skin of the style, takes the skin's size (keeping the top-left corner)
        and lays out again. A style without a skin keeps the present one. */
    void setKnobStyle (QRVParameterKnobStyle style);
    /** Tells the matrix state that this control's parameter is selected, with its geometry. */
    void setSelectedModMatrixParameter();
    /** The same for a container that stands for a macro. */
    void setSelectedMacro();

    /** The modulator whose connection the depth knob shows; -1 for none. */
    int getShownModulator() const noexcept { return mModulationSlider->mModulatorIndex; }
    QRVParameterKnob& getParameterKnob() noexcept { return mParameterKnob; }
    QRVParameterLabel& getParameterLabel() noexcept { return *mParameterLabel; }
    QRVModulationSlider& getModulationSlider() noexcept { return *mModulationSlider; }
    QRVModulationAssignmentDropdown& getModulationAssignmentDropdown() noexcept { return *mModulationAssignmentDropdown; }
    bool isAnimating() const noexcept { return mIsAnimating; }

    //==============================================================================
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void onVBlankCallback() override;

    void updateParameterMapping() override {}
    void updateFromParameter (float value, float mappedValue) override;
    void updateDisplayedModulators() override;
    void connectedParameterChanged() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    void messageReceived (const QRVMessage* message) override;
    void modulatorsHighlightStateChanged() override;

    //==============================================================================
    /** A randomisation control attached to this one; while the mouse is over it the label shows
        the random amount. Nothing sets one yet. */
    QRVParameterControlBase* mRandomisationControl = nullptr;
    /** 0 or more when the container stands for a macro. */
    int mMacroIndex = -1;
    /** The component whose ellipse marks the macro in the matrix. */
    juce::Component* mMacroIndicator = nullptr;
    /** When set, resized keeps the size the owner gave. */
    bool mKeepOwnSize = false;
    std::function<void()> onMouseEnter, onMouseExit;
    /** Drawn behind visible modulation controls; transparent draws nothing. */
    juce::Colour mBackdropColour { 0x00000000 };

private:
    QRVProcessorInterface* _processor() const noexcept { return QRVComponent::mProcessorInterface; }
    bool _isBound() const noexcept { return mIsListening && mParameter != nullptr; }
    /** Whether the event came from the component or one inside it. */
    static bool _comesFrom (const juce::MouseEvent& event, const juce::Component* component);
    bool _isDisabledHere() const;
    bool _isLabelBeingEdited() const;
    bool _isMouseOverOrDragging() const;
    void _show (QRVParameterLabel::DisplayValueType type);
    void _showValueWithModulation();
    void _placeLabels();
    void _beginAnimation();
    void _endAnimation();
    /** Whether the live values moved since the knob's last animated repaint; `remember` stores
        the randomisation control's value. */
    bool _liveValuesChanged (bool remember);
    bool _opensParameterOptions (const juce::MouseEvent& event) const;
    void _macroOnEnter (const juce::MouseEvent& event);
    void _macroOnExit (const juce::MouseEvent& event);
    void _macroOnDown (const juce::MouseEvent& event);
    void _matrixOnDown (const juce::MouseEvent& event);
    /** The rectangle of the container or knob in the editor, corrected per style. */
    juce::Rectangle<float> _correctedBounds (juce::Rectangle<float> bounds, bool knobRow) const;

    bool mIsAnimating = false;
    QRVParameterKnob mParameterKnob;
    QRVParameterKnobStyle mKnobStyle = RotaryGear;
    std::unique_ptr<QRVPropertyLabel> mPropertyLabel;
    std::unique_ptr<QRVParameterLabel> mParameterLabel;
    std::unique_ptr<QRVModulationSlider> mModulationSlider;
    std::unique_ptr<QRVModulationAssignmentDropdown> mModulationAssignmentDropdown;
    float mLastRandomisationValue = 0.0f;
    bool mIsShowingMacroValue = false;
    bool mIsLayingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVKnobContainer)
};
