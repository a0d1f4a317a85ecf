/*
 * Turns clicks on a JUCE toggle button into writes of a two-way choice, and shows the choice
 * through a style object. JUCE flips the toggle state before it calls buttonClicked, which then
 * only reads the result and stores it. Updates from the binding set the toggle state silently, so
 * they do not return as writes.
 */
#include "ui/widgets/controls/QRVTwoOptionRadioButton.h"

#include "core/locator/QRVProcessorInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/widgets/controls/QRVTORB_Vertical.h"

QRVTwoOptionRadioButton::QRVTwoOptionRadioButton (QRVProcessorInterface* processorInterface)
    : juce::Button ("Button"),
      QRVParameterControlBase (processorInterface),
      QRVValueTreeControlBase (processorInterface)
{
    setBufferedToImage (true);
    // The button is its own listener, which is how its clicks reach buttonClicked.
    addListener (this);
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    setStyle (QRVTwoOptionRadioButtonStyle::Vertical);
    // setStyle has to run first, since it creates mStyle. A later setStyle builds a new object, so
    // settings made on the old one, this font included, are not carried over.
    mStyle->mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    repaint();
}

QRVTwoOptionRadioButton::~QRVTwoOptionRadioButton()
{
    removeListener (this);
    mStyle.reset();
}

void QRVTwoOptionRadioButton::setStyle (QRVTwoOptionRadioButtonStyle style)
{
    mStyleType = style;
    switch (style)
    {
        case QRVTwoOptionRadioButtonStyle::Vertical:
            mStyle = std::make_unique<QRVTORB_Vertical> (this);
            break;
    }
    repaint();
}

//==============================================================================
void QRVTwoOptionRadioButton::paintButton (juce::Graphics& g, bool, bool)
{
    juce::Path container;
    // Built from the present size and the style's radius at each paint, so a resize needs no
    // separate update.
    container.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), mStyle->mCornerRadius);
    mStyle->paintContainer (g, getLocalBounds(), container, mFirstOptionText, mSecondOptionText, mProcessorInterface);
}

void QRVTwoOptionRadioButton::buttonClicked (juce::Button*)
{
    // The toggle state has already flipped. Held apart: the fade-in is owed whatever happens.
    auto* const processor = mFadeAroundClick ? mProcessorInterface : nullptr;
    if (processor != nullptr)
        processor->waitForFadeout();

    const bool second = getToggleState();
    if (mIsListening && mParameter != nullptr)
    {
        // 0 and 1 are the two ends of the normalised range, so no mapping is needed.
        const auto value = second ? 1.0f : 0.0f;
        mParameter->beginChangeGesture();
        mParameter->setValue (value);
        mParameter->sendValueChangedMessageToListeners (value);
        mParameter->endChangeGesture();
    }
    else if (! mPropertyID.isNull())
    {
        setCurrentPropertyValue (juce::var (second), processor != nullptr ? FadeBracket::heldByCaller : FadeBracket::asConfigured);
    }

    if (processor != nullptr)
        processor->fadeIn();
}

void QRVTwoOptionRadioButton::enablementChanged()
{
    setAlpha (isEnabled() ? 1.0f : 0.75f);
}

//==============================================================================
void QRVTwoOptionRadioButton::updateFromParameter (float, float mappedValue)
{
    // Any mapped value other than 0 selects the second option. With a notification, JUCE would
    // call buttonClicked and write the value straight back.
    setToggleState (mappedValue != 0.0f, juce::dontSendNotification);
}

void QRVTwoOptionRadioButton::updateFromValueTree (const juce::Identifier&)
{
    setToggleState ((bool) getCurrentPropertyValue(), juce::dontSendNotification);
}
