#pragma once

#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/controls/QRVLabel.h"
#include "ui/widgets/bases/QRVParameterControlBase.h"
#include "ui/widgets/bases/QRVValueTreeControlBase.h"
#include "ui/widgets/modulation/QRVModulationContainer.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** A numeric read-out that the user edits like a slider: the value shown as text (optionally with
    a short label such as "Freq"), a vertical drag changes it (Shift for the velocity mode), a
    click without dragging opens an in-place text field, a double click resets it, a right click
    offers lock and reset for a bound property.

    It binds to a host parameter or to a value-tree property, or to neither: then the owner
    listens to the inner slider (`mSlider.onValueChange`, `onDragStart`) and gives it a range and
    a text conversion through setMappingType.

    Writes to a parameter go inside a change gesture: a drag is one gesture, a typed value and a
    double-click reset each make their own. Typed text whose number is not finite ("nan", "inf") writes
    nothing; a finite one is limited to the slider's range. A click without moving writes nothing.

    Message thread only. */
class QRVValueReadoutSlider : public QRVComponent,
                              public juce::Label::Listener,
                              public juce::Slider::Listener,
                              public QRVParameterControlBase,
                              public QRVValueTreeControlBase
{
public:
    /** Draws the inner slider as text: the value, and the label in front of it or after it. */
    class QRVLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        explicit QRVLookAndFeel (QRVValueReadoutSlider* owner);
        ~QRVLookAndFeel() override;

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

        /** The value, label and separator as they are drawn, coloured. */
        juce::AttributedString createText (float value) const;

        /** JUCE's own number formatting; the bool has no effect. */
        static juce::String defaultValueToText (float value, bool withUnit);
        /** As much of a decimal number as the text holds, else 0. */
        static float defaultTextToValue (const juce::String& text);

        juce::Font mFont;
        /** The value's colour now: darker while the pointer is over the read-out. */
        juce::Colour mTextColour;
        juce::Colour mBaseTextColour;
        juce::String mLabelText;
        /** A label in mBaseTextColour darkens together with the value. */
        juce::Colour mLabelColour { juce::Colours::transparentBlack };
        QRVValueReadoutSlider* mOwner;
        int mJustification = juce::Justification::centred;
        std::function<juce::String (float, bool)> mValueToText;
        std::function<float (const juce::String&)> mTextToValue;
        bool mValueBeforeLabel = false;
        juce::String mSeparator { "  " };
        /** Brackets the label (or, without one, the value) while the binding is locked. */
        bool mShowLockBrackets = true;

    private:
        JUCE_DECLARE_NON_COPYABLE (QRVLookAndFeel)
    };

    /** The inner slider. JUCE's slider sets its value again on every press, through a round trip
        to a proportion of its length that may move it by a rounding step: here a press that has
        not moved yet keeps the value exactly, so a click changes nothing. The right button drags
        nothing (it opens the menu). */
    class DragSlider : public juce::Slider
    {
    public:
        DragSlider() = default;

        void mouseDown (const juce::MouseEvent& event) override;
        void mouseDrag (const juce::MouseEvent& event) override;
        void mouseUp (const juce::MouseEvent& event) override;
        double snapValue (double attemptedValue, DragMode dragMode) override;

    private:
        bool mIsPressing = false;
        double mValueAtPress = 0.0;

        JUCE_DECLARE_NON_COPYABLE (DragSlider)
    };

    explicit QRVValueReadoutSlider (QRVProcessorInterface* processorInterface);
    ~QRVValueReadoutSlider() override;

    /** Both conversions at once; a pair with an empty function is refused. */
    void setMappingType (std::function<juce::String (float, bool)> valueToText,
                         std::function<float (const juce::String&)> textToValue);
    /** The font of the shown text and of the text field. */
    void setFont (const juce::Font& font);

    /** Whether the bound property, or else the bound parameter, is locked in the session data. */
    bool isLocked();
    /** Whether the text field is open in place of the slider. */
    bool isEditingText() const;

    //==============================================================================
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;

    void connectedParameterChanged() override;
    void updateParameterMapping() override;
    void updateFromParameter (float value, float mappedValue) override;
    void updateFromValueTree (const juce::Identifier& property) override;

    //==============================================================================
    std::unique_ptr<QRVLabel> mLabel;
    DragSlider mSlider;
    QRVLookAndFeel mReadoutLookAndFeel { this };
    /** The modulation drop zone over the whole read-out, a child only while the bound parameter
        takes modulation. Declared last of the parts so that it goes first. */
    std::unique_ptr<QRVModulationContainer> mModulationContainer;
    /** Paints a MONO_800 plate behind the text. */
    bool mDrawBackground = false;
    /** What a reset writes to a bound property, in the slider's (or parameter's) units. */
    float mResetValue = 0.0f;
    /** A double click and the menu's "Reset" reset a bound property. */
    bool mResetEnabled = false;

private:
    bool _isBoundToProperty() const noexcept { return ! getPropertyID().isNull(); }
    bool _isBoundToParameter() const noexcept { return mIsListening && mParameter != nullptr; }
    bool _isEnabledHere() const { return isEnabled(); }

    void _openTextEntry();
    /** Closes the text field without taking its text. */
    void _closeTextEntry();
    void _showPropertyMenu (const juce::MouseEvent& event);
    void _resetProperty();
    void _resetParameter();
    /** The slider's value into the parameter, through the range of the mapping in use. */
    void _writeSliderValueToParameter();
    /** The text of the slider's value, as the read-out shows it. */
    juce::String _getValueText() const;

    /** Whether a drag began a gesture that its end has not closed yet. */
    bool mGestureOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVValueReadoutSlider)
};
