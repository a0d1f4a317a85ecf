/*
 * Turns a press into one write, and an outside change into a new toggle state. A press passes
 * mouseDown(), which hands it to a gesture callback or lets the base button toggle; clicked() then
 * writes the state to the parameter or, failing that, to the tree property. Changes come back
 * through updateFromParameter() or updateFromValueTree() to _showState(), which sets the toggle
 * without a click notification, so that following a change writes nothing back. Painting and
 * layout are left to the owned style object.
 */
#include "ui/widgets/controls/QRVButton.h"

#include "core/locator/QRVProcessorInterface.h"
#include "ui/lookandfeel/buttonstyles/QRVBS_NeumorphicText.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleFactory.h"

QRVButton::QRVButton (QRVProcessorInterface* processorInterface)
    : QRVParameterControlBase (processorInterface),
      QRVValueTreeControlBase (processorInterface)
{
    setClickingTogglesState (true);
    setTriggeredOnMouseDown (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // The style must exist before the first paint or state change: paintButton() and
    // buttonStateChanged() use it directly.
    mButtonStyle = std::make_unique<QRVBS_NeumorphicText> (this);
    resized();
    repaint();
    setBufferedToImage (true);
}

QRVButton::~QRVButton()
{
    // The style was built with a pointer to this button, so it goes first, while the other members
    // still exist.
    mButtonStyle.reset();
}

void QRVButton::setButtonStyle (QRVButtonStyle style, bool)
{
    if (style == mButtonStyleType)
        return;

    mButtonStyleType = style;
    if (auto replacement = QRVButtonStyleFactory::createStyle (style, this))
        mButtonStyle = std::move (replacement);

    resized();
    repaint();
}

//==============================================================================
void QRVButton::mouseDown (const juce::MouseEvent& event)
{
    // A gesture that has its function returns before the base class sees the press, so the state
    // neither toggles nor is written.
    if (event.mods.isRightButtonDown() && onPopupMenuClick != nullptr)
    {
        onPopupMenuClick (event);
        return;
    }

    // Command is Ctrl on Linux, so Ctrl with the left button is the Command-click.
    if (event.mods.isLeftButtonDown() && event.mods.isCommandDown() && onCommandClick != nullptr)
    {
        onCommandClick (event);
        return;
    }

    _pressNormally (event);
}

// Works because the button triggers on mouse-down: the whole click, onClick included, runs inside
// TextButton::mouseDown().
void QRVButton::_pressNormally (const juce::MouseEvent& event)
{
    if (! mSkipOnClickForMultipleClicks || event.getNumberOfClicks() < 2)
    {
        juce::TextButton::mouseDown (event);
        return;
    }

    // The toggle and clicked() still run; onClick sits this press out.
    auto onClickDuringPress = std::move (onClick);
    // A moved-from std::function may still hold a target, so it is emptied by hand. The null also
    // shows afterwards whether the click installed a new onClick, which is then kept.
    onClick = nullptr;
    // The click may delete the button, and then nothing may be put back.
    const juce::Component::SafePointer<QRVButton> safeThis (this);
    juce::TextButton::mouseDown (event);
    if (safeThis != nullptr && onClick == nullptr)
        onClick = std::move (onClickDuringPress);
}

void QRVButton::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (onDoubleClick != nullptr)
        onDoubleClick (event);
}

void QRVButton::enablementChanged()
{
    setAlpha (isEnabled() ? 1.0f : 0.75f);
}

void QRVButton::resized()
{
    if (mButtonStyle == nullptr)
        return;

    if (mButtonStyle->hasFixedSize())
    {
        // A 40 x 40 button at (10, 10) with a 20 x 20 style becomes 20 x 20 at (20, 20). The
        // nested call finds the sizes equal and goes on to the style.
        const auto size = mButtonStyle->getButtonSize();
        if (size.getWidth() != getWidth() || size.getHeight() != getHeight())
        {
            // Re-centred where the owner placed it; the nested resized() tells the style.
            setBounds (juce::Rectangle<int> (size.getWidth(), size.getHeight()).withCentre (getBounds().getCentre()));
            return;
        }
    }

    mButtonStyle->resized();
}

//==============================================================================
void QRVButton::clicked()
{
    // Held apart from the button: the faded click may delete it, and the fade-in is owed anyway.
    auto* const processor = mFadeAroundClick ? mProcessorInterface : nullptr;

    // One bracket around the whole click: a property that fades on its own is written inside it.
    if (processor != nullptr)
        processor->waitForFadeout();

    // The base class has toggled already. With inversion, a button now on gives true != true, so
    // off is written.
    _writeState (getToggleState() != mInvertState);

    if (processor == nullptr)
        return;

    // Runs a copy, as the function may delete the button and its own member with it; no member is
    // touched afterwards.
    if (auto fadedClick = onFadedClick)
        fadedClick();

    processor->fadeIn();
}

void QRVButton::_writeState (bool isOn)
{
    // A connected parameter takes precedence over the property. The gesture calls frame the change
    // as one user edit for the host.
    if (mIsListening && mParameter != nullptr)
    {
        mParameter->beginChangeGesture();
        mParameter->setValueNotifyingHost (isOn ? 1.0f : 0.0f);
        mParameter->endChangeGesture();
        return;
    }

    if (! mPropertyID.isNull())
        setCurrentPropertyValue (isOn, mFadeAroundClick ? FadeBracket::heldByCaller : FadeBracket::asConfigured);
}

//==============================================================================
void QRVButton::updateFromParameter (float, float mappedValue)
{
    _showState (mappedValue != 0.0f);
}

void QRVButton::updateFromValueTree (const juce::Identifier&)
{
    // A stored true casts to 1, and the 0 returned for a missing property shows as off.
    _showState ((int) getCurrentPropertyValue() == 1);
}

void QRVButton::_showState (bool isOn)
{
    // Applies the same inversion as clicked(), so the two cancel out and a written state is shown
    // as it was clicked.
    setToggleState (isOn != mInvertState, juce::dontSendNotification);
    if (onStateUpdated != nullptr)
        onStateUpdated();
}

void QRVButton::connectedParameterChanged()
{
    const auto& name = mParameter->getParamInfo().displayName;
    if (name != getButtonText())
    {
        setButtonText (name);
        repaint();
    }
}

//==============================================================================
void QRVButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    mButtonStyle->paint (g, isMouseOver, isButtonDown);
}

void QRVButton::buttonStateChanged()
{
    mButtonStyle->mIcon.setRotation (getToggleState() ? mIconRotationWhenOn : mIconRotationWhenOff);
}
