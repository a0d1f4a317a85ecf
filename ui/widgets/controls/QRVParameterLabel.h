#pragma once

#include "ui/widgets/controls/QRVLabel.h"
#include "ui/widgets/bases/QRVParameterControlBase.h"

/** A label bound to one host parameter. It shows the parameter's name or a value text, by a
    display type that its owner (the knob container) chooses; the control's refreshes keep the
    type last shown.

    A single click opens the editor. Return, or leaving the editor (focus lost, a click
    elsewhere), reads the typed text through the parameter's own text conversion and writes the
    value inside one change gesture; Escape closes the editor without writing. A locked parameter
    shows its name and value between "[" and "]". Message thread only. */
class QRVParameterLabel : public QRVLabel,
                          public QRVParameterControlBase
{
public:
    enum DisplayValueType : int
    {
        Name = 0,
        Value = 1,
        ValueWithModulation = 2,
        ValueWithScaledModulation = 3,
        RandomAmount = 4
    };

    explicit QRVParameterLabel (QRVProcessorInterface* processorInterface);
    ~QRVParameterLabel() override;

    /** Sets the text for the display type (any other value shows the name). The modulated
        values read the connection from `modulatorIndex` (none below 0), its amount scaled by
        `factor` for ValueWithScaledModulation. */
    void update (DisplayValueType type, int modulatorIndex, float factor);

    //==============================================================================
    void updateFromParameter (float value, float mappedValue) override;
    void updateParameterMapping() override;
    void updateLockedParameterDisplay() override;

    //==============================================================================
    /** The control whose parameter value RandomAmount shows; not owned. */
    QRVParameterControlBase* mRandomAmountSource = nullptr;
    DisplayValueType mDisplayValueType = Name;
    /** Shown instead of the parameter's name when not empty. */
    juce::String mCustomName;
    /** Shown instead of every requested type while mForceDisplayValueType is set. */
    DisplayValueType mForcedDisplayValueType = Value;
    bool mForceDisplayValueType = false;

protected:
    /** Commits the editor's text (not JUCE's handling, which would keep it as the label's text). */
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    /** Writes the open editor's text to the parameter; nothing when no editor is open. */
    void textWasChanged() override;
    void editorShown (juce::TextEditor* editor) override;

private:
    bool _isBound() const noexcept { return mIsListening && mParameter != nullptr; }
    juce::String _getNameText() const;
    juce::String _getValueText() const;
    juce::String _getModulatedValueText (DisplayValueType type, int modulatorIndex, float factor) const;
    /** The source's value in percent, a half rounded up; the label keeps its text without one. */
    juce::String _getRandomAmountText() const;
    float _getModulationAmount (int modulatorIndex) const;
    bool _isParameterLocked() const;
    bool _isPointerOverLabel() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVParameterLabel)
};
