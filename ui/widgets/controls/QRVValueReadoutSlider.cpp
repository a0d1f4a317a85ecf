/*
 * Shows a value as plain text that can be dragged up and down, clicked to type a number, or
 * double-clicked to reset. A JUCE slider holds the value and handles the drag, while its
 * look-and-feel draws text instead of a knob; a label takes the slider's place during typing.
 * Slider changes leave through sliderValueChanged, to the bound property first and otherwise to
 * the bound parameter. Changes from the binding set the slider without notification, so they are
 * not written back. The outer component listens to its children's mouse events and decides there
 * between menu, typing and reset.
 */
#include "ui/widgets/controls/QRVValueReadoutSlider.h"

#include "ui/shell/QRVParameterOptionsPopupMenu.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/parameters/QRVTextToValueBase.h"
#include "core/settings/QRVSessionInfo.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/QRVParameters.h"
#include "ui/widgets/drawing/QRVGraphicHelpers.h"

#include <cmath>

namespace Colors = QRVInterfaceDefines::Colors;
namespace Fonts = QRVInterfaceDefines::Fonts;

namespace
{
    constexpr float hoverDarkening = 0.4f;
    constexpr float backgroundCornerSize = 4.0f;
    // 191 of 255, about three quarters opaque.
    constexpr juce::uint8 disabledBackgroundAlpha = 0xBF;

    enum MenuItem
    {
        // Numbering starts at 1 because JUCE reports 0 when a menu is dismissed without a choice.
        resetItem = 1,
        lockItem = 2
    };
}

//==============================================================================
QRVValueReadoutSlider::QRVLookAndFeel::QRVLookAndFeel (QRVValueReadoutSlider* owner)
    : mFont (Fonts::INTERTEXT_SM()),
      mTextColour (Colors::MONO_100),
      mBaseTextColour (Colors::MONO_100),
      mOwner (owner),
      mValueToText (&QRVLookAndFeel::defaultValueToText),
      mTextToValue (&QRVLookAndFeel::defaultTextToValue)
{
}

QRVValueReadoutSlider::QRVLookAndFeel::~QRVLookAndFeel() = default;

juce::String QRVValueReadoutSlider::QRVLookAndFeel::defaultValueToText (float value, bool)
{
    return juce::String ((double) value);
}

// Reads the number at the start of the text and ignores what follows: "-3.5 x" gives -3.5, and
// text without a number gives 0.
float QRVValueReadoutSlider::QRVLookAndFeel::defaultTextToValue (const juce::String& text)
{
    return text.getFloatValue();
}

juce::AttributedString QRVValueReadoutSlider::QRVLookAndFeel::createText (float value) const
{
    auto valueText = mValueToText (value, true);
    auto labelText = mLabelText;

    // The brackets go round the label when there is one, otherwise round the value: a locked 3.0
    // shows as "[Gain]" beside 3.0, or as "[3.0]" alone.
    if (mShowLockBrackets && mOwner != nullptr && mOwner->isLocked())
    {
        if (labelText.isNotEmpty())
            labelText = "[" + labelText + "]";
        else
            valueText = "[" + valueText + "]";
    }

    // A label in the base text colour follows the value's colour, hover darkening included; a
    // label with a colour of its own keeps it.
    const auto labelColour = mLabelColour == mBaseTextColour ? mTextColour : mLabelColour;

    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);

    if (labelText.isEmpty())
    {
        text.append (QRVGraphicHelpers::escapeMusicalNotes (valueText, mFont, mTextColour));
    }
    else if (mValueBeforeLabel)
    {
        text.append (QRVGraphicHelpers::escapeMusicalNotes (valueText, mFont, mTextColour));
        text.append (mSeparator);
        text.append (QRVGraphicHelpers::escapeMusicalNotes (labelText, mFont, labelColour));
    }
    else
    {
        text.append (QRVGraphicHelpers::escapeMusicalNotes (labelText, mFont, labelColour));
        text.append (mSeparator);
        text.append (QRVGraphicHelpers::escapeMusicalNotes (valueText, mFont, mTextColour));
    }

    text.setJustification (juce::Justification (mJustification));
    return text;
}

// JUCE calls this for the rotary style set in the constructor. The knob's position and angles are
// ignored, and the text gets the slider's whole bounds.
void QRVValueReadoutSlider::QRVLookAndFeel::drawRotarySlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                                             juce::Slider& slider)
{
    createText ((float) slider.getValue()).draw (g, slider.getLocalBounds().toFloat());
}

//==============================================================================
void QRVValueReadoutSlider::DragSlider::mouseDown (const juce::MouseEvent& event)
{
    // A menu press must not start a drag. The outer component still hears it as a mouse listener
    // and opens the menu.
    if (event.mods.isPopupMenu())
        return;

    // Both members must be set before the base call, which already asks snapValue for a value
    // during the press.
    mValueAtPress = getValue();
    mIsPressing = true;
    juce::Slider::mouseDown (event);
    // Cleared at once, so that the real drag steps that follow snap as usual.
    mIsPressing = false;
}

void QRVValueReadoutSlider::DragSlider::mouseDrag (const juce::MouseEvent& event)
{
    // The slider did not get the menu press, so the drag and the release belonging to it are held
    // back as well.
    if (! event.mods.isPopupMenu())
        juce::Slider::mouseDrag (event);
}

void QRVValueReadoutSlider::DragSlider::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isPopupMenu())
        juce::Slider::mouseUp (event);
}

// Answering with the value from before the press keeps a plain click, such as one that opens the
// text entry, from moving the value.
double QRVValueReadoutSlider::DragSlider::snapValue (double attemptedValue, DragMode dragMode)
{
    // The press itself runs one drag step at the pressed position.
    return mIsPressing ? mValueAtPress : juce::Slider::snapValue (attemptedValue, dragMode);
}

//==============================================================================
QRVValueReadoutSlider::QRVValueReadoutSlider (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface),
      QRVParameterControlBase (processorInterface),
      QRVValueTreeControlBase (processorInterface),
      mLabel (std::make_unique<QRVLabel> (processorInterface))
{
    mSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // This style makes JUCE paint through drawRotarySlider, where the text is drawn, and turns
    // vertical mouse movement into value changes.
    mSlider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    mSlider.setLookAndFeel (&mReadoutLookAndFeel);
    mSlider.addListener (this);
    // JUCE's own double-click reset stays off, because mouseUp handles the double click itself.
    mSlider.setDoubleClickReturnValue (false, 0.0, juce::ModifierKeys::altModifier);
    // Velocity mode stays off; Shift held during a drag switches to it.
    mSlider.setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    addAndMakeVisible (mSlider);

    mLabel->setJustificationType (juce::Justification::centred);
    mLabel->setFont (Fonts::INTERTEXT_SM());
    mLabel->addListener (this);
    mLabel->mLabelLookAndFeel.mShowBackground = false;
    // Added hidden; _openTextEntry swaps it with the slider.
    addChildComponent (*mLabel);

    // Clicks pass through it to the slider; a drop on it also opens the modulation matrix.
    mModulationContainer = std::make_unique<QRVModulationContainer> (processorInterface);
    mModulationContainer->mOpenModMatrixOnDrop = true;

    // Presses on the slider, the label and its text field all reach mouseDown and mouseUp here.
    addMouseListener (this, true);
    setWantsKeyboardFocus (false);
    // Both control bases have a member of this name, so each has to be set by its qualified name.
    QRVParameterControlBase::mIsLockable = true;
    QRVValueTreeControlBase::mIsLockable = true;
    setBufferedToImage (true);
}

QRVValueReadoutSlider::~QRVValueReadoutSlider()
{
    // Gone mid-drag (a host may close the editor while the mouse holds the read-out): the host
    // hears the gesture end as the release would have told it, or it takes the parameter as held.
    if (mGestureOpen && mParameter != nullptr)
        mParameter->endChangeGesture();
    // JUCE asserts when a look-and-feel is destroyed while a component still uses it, so the
    // slider lets go of it first.
    mSlider.setLookAndFeel (nullptr);
    mSlider.removeListener (this);
    mLabel->removeListener (this);
    removeMouseListener (this);
}

//==============================================================================
void QRVValueReadoutSlider::setMappingType (std::function<juce::String (float, bool)> valueToText,
                                            std::function<float (const juce::String&)> textToValue)
{
    // Painting and typing call both: an empty one keeps the pair in use.
    if (valueToText == nullptr || textToValue == nullptr)
    {
        jassertfalse;
        return;
    }

    // The two functions belong together: typed text is read by the counterpart of what was shown.
    // updateParameterMapping replaces both with the parameter's own, so a custom pair has to be
    // set after it has run.
    mReadoutLookAndFeel.mValueToText = std::move (valueToText);
    mReadoutLookAndFeel.mTextToValue = std::move (textToValue);
    mSlider.repaint();
}

void QRVValueReadoutSlider::setFont (const juce::Font& font)
{
    mReadoutLookAndFeel.mFont = font;
    if (mLabel->getFont() != font)
        mLabel->setFont (font);
    mSlider.repaint();
}

bool QRVValueReadoutSlider::isLocked()
{
    auto* session = mParameterProcessorInterface != nullptr ? mParameterProcessorInterface->getSessionInfo() : nullptr;
    if (session == nullptr)
        return false;

    // The property is asked before the parameter, the same precedence as in sliderValueChanged. An
    // empty node list is looked up as node 0.
    if (_isBoundToProperty())
        return session->isPropertyLocked (getNodeIDs().isEmpty() ? 0 : getNodeIDs().getFirst(), getPropertyID());

    if (_isBoundToParameter())
        return session->isParameterLocked (QRVParameters::StringID[mParameterIndex]);

    return false;
}

bool QRVValueReadoutSlider::isEditingText() const
{
    // The label's visibility is the only record of an open text entry, so the code that shows or
    // hides it must switch the slider the opposite way.
    return mLabel->isVisible();
}

juce::String QRVValueReadoutSlider::_getValueText() const
{
    // The same conversion as in createText, but without the label and the lock brackets.
    return mReadoutLookAndFeel.mValueToText ((float) mSlider.getValue(), true);
}

//==============================================================================
void QRVValueReadoutSlider::mouseEnter (const juce::MouseEvent&)
{
    if (_isEnabledHere())
    {
        // Darkened from the base colour and not from the present one, so entering again, for
        // instance from a child component, does not darken it further.
        mReadoutLookAndFeel.mTextColour = mReadoutLookAndFeel.mBaseTextColour.darker (hoverDarkening);
        mSlider.setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    }
    else
    {
        mSlider.setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void QRVValueReadoutSlider::mouseExit (const juce::MouseEvent&)
{
    mReadoutLookAndFeel.mTextColour = mReadoutLookAndFeel.mBaseTextColour;
}

void QRVValueReadoutSlider::mouseDown (const juce::MouseEvent& event)
{
    if (! _isEnabledHere())
        return;

    // The hover colour ends with the press, whichever button was used.
    mReadoutLookAndFeel.mTextColour = mReadoutLookAndFeel.mBaseTextColour;

    if (! event.mods.isPopupMenu())
        return;

    if (_isBoundToProperty())
        _showPropertyMenu (event);
    else if (_isBoundToParameter())
        QRVParameterOptionsPopupMenu (this, true).showAt (this, event);

    repaint();
}

void QRVValueReadoutSlider::mouseUp (const juce::MouseEvent& event)
{
    // Only a plain click counts here: a drag has already changed the value, and a menu click was
    // dealt with in mouseDown.
    if (! _isEnabledHere() || event.mouseWasDraggedSinceMouseDown() || event.mods.isPopupMenu())
        return;

    // A command click on a modulatable parameter neither opens the text entry nor resets the
    // value.
    if (_isBoundToParameter() && mParameter->getParamInfo().isModulatable && event.mods.isCommandDown())
        return;

    // A double click arrives as two releases. The first, with a count of 1, opens the text entry;
    // the second, with a count of 2, closes it again and resets.
    const auto clicks = event.getNumberOfClicks();

    // Clicks inside the open text field arrive here too and must not start the entry afresh.
    if (clicks == 1 && ! mLabel->isVisible())
    {
        _openTextEntry();
    }
    else if (clicks == 2)
    {
        // Closed before the reset, so that the reset value is the last one written.
        if (mLabel->isVisible())
            _closeTextEntry();

        if (_isBoundToProperty())
        {
            if (mResetEnabled)
                _resetProperty();
        }
        else if (_isBoundToParameter())
        {
            _resetParameter();
        }
    }
}

void QRVValueReadoutSlider::_openTextEntry()
{
    // The label starts from the shown value, so that typing the text it held last time still
    // counts as a change.
    mLabel->setText (_getValueText(), juce::dontSendNotification);
    mSlider.setVisible (false);
    mLabel->setVisible (true);
    // A component can take the keyboard focus only while it is showing, so the label is made
    // visible beforehand.
    mLabel->grabKeyboardFocus();
    // JUCE answers with editorShown, which fills the field and selects its text.
    mLabel->showEditor();
}

void QRVValueReadoutSlider::_closeTextEntry()
{
    mSlider.setVisible (true);
    mLabel->setVisible (false);
    mLabel->giveAwayKeyboardFocus();
    // True discards what was typed. If the editor is still open, JUCE calls editorHidden, which
    // sets the same visibilities once more.
    mLabel->hideEditor (true);
}

void QRVValueReadoutSlider::_showPropertyMenu (const juce::MouseEvent& event)
{
    // Without locking there is no menu at all, so the reset item goes with it.
    if (! QRVValueTreeControlBase::mIsLockable)
        return;

    juce::PopupMenu menu;
    if (mResetEnabled)
        menu.addItem (resetItem, "Reset");
    menu.addItem (lockItem, isLocked() ? "Unlock" : "Lock");

    // One pixel at the click: JUCE puts the menu's corner beside it.
    const auto click = event.getEventRelativeTo (this).getPosition();
    const juce::Rectangle<int> target (click.x, click.y, 1, 1);
    // Held by the readout, so that JUCE scales the menu with it and ends it when the readout goes.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withTargetScreenArea (localAreaToGlobal (target)),
                        [safe = juce::Component::SafePointer<QRVValueReadoutSlider> (this)] (int result) {
                            // The menu answers later, when the readout may be gone or bound to
                            // something else, so both are checked again.
                            if (safe == nullptr || ! safe->_isBoundToProperty())
                                return;

                            if (result == lockItem)
                            {
                                // The lock is read again at the moment of the choice, so the item
                                // flips the state as it is then, not as it was when the menu
                                // opened.
                                if (auto* session = safe->mParameterProcessorInterface->getSessionInfo())
                                    session->setPropertyLocked (safe->getNodeIDs().getFirst(), safe->getPropertyID(), ! safe->isLocked());
                                // The lock brackets are part of the painted text, so the slider
                                // has to be drawn again.
                                safe->mSlider.repaint();
                            }
                            else if (result == resetItem)
                            {
                                safe->_resetProperty();
                            }
                        });
}

void QRVValueReadoutSlider::_resetProperty()
{
    auto value = (double) mResetValue;
    if (! std::isfinite (value))
        return;

    // JUCE's slider keeps its range to itself: its ends and interval stand in for it.
    const auto range = _isBoundToParameter() ? mParameter->getCurrentMapping().mRange
                                             : juce::NormalisableRange<double> (mSlider.getMinimum(), mSlider.getMaximum(), mSlider.getInterval());
    // Rounds to the interval and limits to the ends: in a range of 0 to 10 with interval 0.5, 3.3
    // becomes 3.5 and 12 becomes 10.
    value = range.snapToLegalValue (value);
    setCurrentPropertyValue (value);

    // The property is written without passing through the slider, and updateFromValueTree sets the
    // slider silently, so the callback has to be called by hand.
    if (mSlider.onValueChange != nullptr)
        mSlider.onValueChange();
}

void QRVValueReadoutSlider::_resetParameter()
{
    // JUCE gives the default as a normalised value, so it can be passed to setValue without
    // conversion. Callers must have checked that a parameter is bound.
    const auto defaultValue = mParameter->getDefaultValue();
    mParameter->beginChangeGesture();
    mParameter->setValue (defaultValue);
    mParameter->sendValueChangedMessageToListeners (defaultValue);
    mParameter->endChangeGesture();
}

void QRVValueReadoutSlider::paint (juce::Graphics& g)
{
    // Only the background depends on this flag; the text is painted by the slider, a child
    // component.
    if (! mDrawBackground)
        return;

    const auto colour = isEnabled() ? Colors::MONO_800 : Colors::MONO_800.withAlpha (disabledBackgroundAlpha);
    g.setColour (colour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), backgroundCornerSize);
}

void QRVValueReadoutSlider::resized()
{
    const auto area = getLocalBounds();
    // The slider, the label and the modulation container share the same bounds, so swapping slider
    // and label does not shift the text's area.
    mSlider.setBounds (area);
    mLabel->setBounds (area);
    mModulationContainer->setBounds (area);
}

//==============================================================================
void QRVValueReadoutSlider::sliderValueChanged (juce::Slider*)
{
    // Reached by drags and by the synchronous notification from labelTextChanged. With both
    // bindings present, only the property is written.
    if (_isBoundToProperty())
        setCurrentPropertyValue (mSlider.getValue());
    else if (_isBoundToParameter())
        _writeSliderValueToParameter();
}

void QRVValueReadoutSlider::_writeSliderValueToParameter()
{
    const auto& range = mParameter->getCurrentMapping().mRange;
    // Turns the slider's mapped value into the parameter's 0 to 1: in a linear range of -60 to 0,
    // -15 gives 0.75. The gesture is not opened here; the drag callbacks and labelTextChanged see
    // to that.
    const auto normalised = (float) juce::jlimit (0.0, 1.0, range.convertTo0to1 (mSlider.getValue()));
    mParameter->setValue (normalised);
    mParameter->sendValueChangedMessageToListeners (normalised);
}

void QRVValueReadoutSlider::sliderDragStarted (juce::Slider*)
{
    if (_isBoundToParameter())
    {
        mParameter->beginChangeGesture();
        // Remembered so that the destructor can end a gesture whose release will not arrive.
        mGestureOpen = true;
    }
}

void QRVValueReadoutSlider::sliderDragEnded (juce::Slider*)
{
    if (_isBoundToParameter())
    {
        // Cleared before the call, so that if ending the gesture leads to the destructor, the
        // gesture is not ended a second time.
        mGestureOpen = false;
        mParameter->endChangeGesture();
    }
}

//==============================================================================
void QRVValueReadoutSlider::labelTextChanged (juce::Label* label)
{
    const auto text = label->getText();
    // "nan" and "inf" read as numbers: a conversion would turn them into 0 or the range's end,
    // and the limits below would pass them untouched. Either way they keep the old value.
    if (! std::isfinite (QRVTextToValueBase::readLeadingNumber (text)))
        return;

    const auto typed = (double) mReadoutLookAndFeel.mTextToValue (text);
    // The conversion can itself give a non-finite result, which would pass through the limits
    // below; the old value stays in that case.
    if (! std::isfinite (typed))
        return;

    const auto start = mSlider.getMinimum();
    // jlimit needs its lower end not to exceed the upper one, hence the jmax. With a range of 0 to
    // 10, a typed 12 becomes 10.
    const auto value = juce::jlimit (start, juce::jmax (start, mSlider.getMaximum()), typed);

    if (_isBoundToParameter() && ! _isBoundToProperty())
    {
        // One gesture around the one write, as a host expects of every edit.
        mSlider.setValue (value, juce::dontSendNotification);
        // The slider was set silently, because sliderValueChanged would otherwise write the
        // parameter a second time, outside this gesture.
        mParameter->beginChangeGesture();
        _writeSliderValueToParameter();
        mParameter->endChangeGesture();
        return;
    }

    // At once, not from the message loop: the field also confirms when it loses the keyboard
    // focus, which a click takes before it acts, and a click that changes what the slider shows
    // (another filter selected) would otherwise have the typed value replaced before it was heard.
    mSlider.setValue (value, juce::sendNotificationSync);
}

void QRVValueReadoutSlider::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.setJustification (juce::Justification::centred);
    // The field takes the escaped form of the value text in place of the label's own; false keeps
    // this from counting as an edit by the user.
    editor.setText (QRVGraphicHelpers::getEscapedMusicNoteString (_getValueText()), false);
    // With everything selected, the first key typed replaces the old value.
    editor.selectAll();
}

void QRVValueReadoutSlider::editorHidden (juce::Label*, juce::TextEditor&)
{
    // Runs whenever the editor closes, after Return, Escape or a loss of focus, and is what brings
    // the slider back after typing.
    mLabel->giveAwayKeyboardFocus();
    mLabel->setVisible (false);
    mSlider.setVisible (true);
}

//==============================================================================
void QRVValueReadoutSlider::connectedParameterChanged()
{
    updateParameterMapping();
}

void QRVValueReadoutSlider::updateParameterMapping()
{
    // Without a parameter the slider keeps its present range and text functions.
    if (mParameter == nullptr)
        return;

    setName (mParameter->getName (1024));

    const auto& mapping = mParameter->getCurrentMapping();
    // The range brings the parameter's ends, interval and skew along, so drags and typed values
    // follow the same steps as the parameter.
    mSlider.setNormalisableRange (mapping.mRange);
    mReadoutLookAndFeel.mValueToText = mapping.mValueToText;
    mReadoutLookAndFeel.mTextToValue = mapping.mTextToValue;
    mSlider.repaint();

    if (mParameter->getParamInfo().isModulatable)
    {
        mModulationContainer->bindParameter (mParameterIndex);
        addAndMakeVisible (*mModulationContainer);
    }
    else
    {
        mModulationContainer->bindParameter (-1);
        // The container only leaves the child list; the object stays, so a later modulatable
        // parameter can bind it and add it again.
        removeChildComponent (mModulationContainer.get());
    }
}

void QRVValueReadoutSlider::updateFromParameter (float, float mappedValue)
{
    // The slider works in mapped values, so the normalised argument is ignored. A notification
    // would send the value back to the parameter through sliderValueChanged.
    mSlider.setValue (mappedValue, juce::dontSendNotification);
}

void QRVValueReadoutSlider::updateFromValueTree (const juce::Identifier&)
{
    const auto value = (double) (float) getCurrentPropertyValue();
    // A tree may come from a file or a host: a value that is no number leaves the read-out as it is.
    if (std::isfinite (value))
        mSlider.setValue (value, juce::dontSendNotification);
}
