#include "ui/widgets/controls/QRVParameterLabel.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/modulation/QRVModulationManager.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVParameters.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

#include <cmath>

QRVParameterLabel::QRVParameterLabel (QRVProcessorInterface* processorInterface)
    : QRVLabel (processorInterface),
      QRVParameterControlBase (processorInterface)
{
    setEditable (true, false, false);
    setWantsKeyboardFocus (false);
    setJustificationType (juce::Justification::centred);
    setBufferedToImage (true);
}

QRVParameterLabel::~QRVParameterLabel() = default;

void QRVParameterLabel::update (DisplayValueType type, int modulatorIndex, float factor)
{
    if (mForceDisplayValueType)
        type = mForcedDisplayValueType;
    mDisplayValueType = type;

    const bool showsModulation = (type == ValueWithModulation || type == ValueWithScaledModulation)
                                 && modulatorIndex >= 0 && _isBound();
    juce::String text;

    if (showsModulation)
        text = _getModulatedValueText (type, modulatorIndex, factor);
    else if (type == RandomAmount)
    {
        if (mRandomAmountSource == nullptr)
            return;
        text = _getRandomAmountText();
    }
    else
    {
        text = type == Value && _isBound() ? _getValueText() : _getNameText();
        if (_isParameterLocked())
            text = "[" + text + "]";
    }

    // Also closes an open editor without taking its text.
    setText (text.trim(), juce::dontSendNotification);
}

//==============================================================================
void QRVParameterLabel::updateFromParameter (float, float)
{
    update (mDisplayValueType, -1, 1.0f);
}

void QRVParameterLabel::updateParameterMapping()
{
    update (mDisplayValueType, -1, 1.0f);
}

void QRVParameterLabel::updateLockedParameterDisplay()
{
    update (mDisplayValueType, -1, 1.0f);
}

//==============================================================================
void QRVParameterLabel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // JUCE's own handling would store the typed text as the label's text; the text is a value.
    textWasChanged();
}

void QRVParameterLabel::textWasChanged()
{
    // setText calls this too, after it closed the editor: only a commit from the editor counts.
    auto* editor = getCurrentTextEditor();
    if (editor == nullptr)
        return;

    const auto typed = editor->getText();

    if (_isBound())
    {
        const auto value = mParameter->getValueForText (typed);
        mParameter->beginChangeGesture();
        mParameter->setValue (value);
        mParameter->sendValueChangedMessageToListeners (value);
        mParameter->endChangeGesture();
    }

    update (_isPointerOverLabel() ? Value : Name, -1, 1.0f);
}

void QRVParameterLabel::editorShown (juce::TextEditor* editor)
{
    editor->setJustification (juce::Justification::centred);
    editor->setFont (getFont());
    editor->applyFontToAllText (getFont());
    editor->setText (QRVGraphicHelpers::getEscapedMusicNoteString (editor->getText()), false);
    juce::Label::editorShown (editor);
}

//==============================================================================
juce::String QRVParameterLabel::_getNameText() const
{
    if (mCustomName.isNotEmpty() || ! _isBound())
        return mCustomName;

    return mParameter->getParamInfo().displayName;
}

juce::String QRVParameterLabel::_getValueText() const
{
    return mParameter->getText (mParameter->getValue(), 1);
}

juce::String QRVParameterLabel::_getModulatedValueText (DisplayValueType type, int modulatorIndex, float factor) const
{
    const auto amount = _getModulationAmount (modulatorIndex);
    const auto scaledAmount = type == ValueWithScaledModulation ? amount * factor : amount;
    const auto modulated = juce::jlimit (0.0f, 1.0f, mParameter->getValue() + scaledAmount);
    return mParameter->getText (modulated, 1);
}

juce::String QRVParameterLabel::_getRandomAmountText() const
{
    auto* source = mRandomAmountSource->getParameter();
    const auto value = source != nullptr ? source->getValue() : 0.0f;

    // The small offset makes a value that lands on a half in single precision round up.
    const auto percent = std::lround (value * 100.0f + 1.5e-8f);
    return juce::String ((int) percent) + "% Random";
}

float QRVParameterLabel::_getModulationAmount (int modulatorIndex) const
{
    auto* modulation = mParameterProcessorInterface->getModulationManager();
    auto* graph = mParameterProcessorInterface->getAudioGraphManagerInterface();
    const auto& info = mParameter->getParamInfo();

    // A connection that has a depth link of its own shows its depth range as its amount.
    const bool hasDepthLink = info.isModulatable && graph != nullptr
                              && graph->destinationContainsAnyConnections (info.nodeID, info.modulationChannelOffset + modulatorIndex);

    if (modulation == nullptr)
        return 0.0f;

    return hasDepthLink ? modulation->getDepthModulationRange (mParameterIndex, modulatorIndex)
                        : modulation->getModulationAmount (mParameterIndex, modulatorIndex);
}

bool QRVParameterLabel::_isPointerOverLabel() const
{
    // By position: the editor covered the label, and it may already be gone (the write above
    // refreshed the text), so JUCE's notion of the component under the pointer does not help.
    return isShowing() && getLocalBounds().contains (getMouseXYRelative());
}

bool QRVParameterLabel::_isParameterLocked() const
{
    auto* session = mParameterProcessorInterface != nullptr ? mParameterProcessorInterface->getSessionInfo() : nullptr;
    return session != nullptr && session->isParameterLocked (QRVParameters::StringID[mParameterIndex]);
}
