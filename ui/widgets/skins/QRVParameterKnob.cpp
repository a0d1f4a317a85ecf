/*
 * Ties a slider to one host parameter in both directions and leaves the drawing to a replaceable
 * skin. User input reaches the parameter through the slider's own notifications: the drag
 * callbacks open and close a change gesture, and sliderValueChanged writes the value. Changes from
 * elsewhere come back through updateFromParameter, which sets the slider silently so that the two
 * directions do not feed each other. Size follows the skin: setKnobStyle and resized both end in
 * _takeSkinGeometry, which needs a skin to exist. The parameter may be absent, so code that uses
 * it checks for null first.
 */
#include "ui/widgets/skins/QRVParameterKnob.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "ui/widgets/controls/QRVKnobContainer.h"
#include "ui/widgets/skins/QRVKnobStyleFactory.h"

namespace
{
    /** Pixels of drag that cover the whole range. */
    constexpr int fullRangeDragPixels = 185;
    /** Rotary travel: 225 to 495 degrees clockwise from twelve o'clock. */
    constexpr float rotaryStartAngle = 1.25f * juce::MathConstants<float>::pi;
    // The travel is 1.5 pi, or 270 degrees, so the middle of the range lands on 2 pi: straight up.
    constexpr float rotaryEndAngle = 2.75f * juce::MathConstants<float>::pi;
}

QRVParameterKnob::QRVParameterKnob (QRVProcessorInterface* processorInterface, QRVKnobContainer* owningContainer)
    : QRVParameterControlBase (processorInterface),
      mOwningContainer (owningContainer)
{
    // The knob listens to itself; this is how the slider's notifications reach the
    // sliderValueChanged and drag methods below.
    addListener (this);

    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // In the linear styles a press beside the thumb leaves the value where it is; the drag
    // distance moves it.
    setSliderSnapsToMousePosition (false);
    setMouseDragSensitivity (fullRangeDragPixels);
    // Velocity mode stays off; Shift held during a drag switches to it.
    setVelocityModeParameters (1.0, 1, 0.0, true, juce::ModifierKeys::shiftModifier);
    setRotaryParameters (rotaryStartAngle, rotaryEndAngle, true);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
}

QRVParameterKnob::~QRVParameterKnob()
{
    // Gone mid-drag (a host may close the editor while the mouse holds the knob): the host hears
    // the gesture end as the release would have told it, or it takes the parameter as held.
    if (mGestureOpen && mParameter != nullptr)
        mParameter->endChangeGesture();
    // The skin's layers reach back to the knob through a plain pointer, so they go while the knob
    // is still whole.
    mLayerGroup.reset();
    removeListener (this);
}

//==============================================================================
void QRVParameterKnob::setKnobStyle (QRVParameterKnobStyle style)
{
    // The new skin is built before the old one is touched, so the early return leaves the knob as
    // it was.
    auto skin = QRVKnobStyleFactory::createSkin (style, this);
    if (skin == nullptr)
        return;

    // The assignment destroys the old group, and a destroyed component leaves its parent's child
    // list, so just the new skin remains on the knob.
    mLayerGroup = std::move (skin);
    addAndMakeVisible (*mLayerGroup);
    // getDragType() has to give a number of juce::Slider::SliderStyle, since the cast checks
    // nothing.
    setSliderStyle ((juce::Slider::SliderStyle) mLayerGroup->getDragType());
    _takeSkinGeometry();
}

// Gives the knob the size its skin asks for, then fits the skin to the knob. With the gear skin a
// knob of 50 by 50 is set to 110 by 72; that calls resized() and comes back here, where the sizes
// now match and the skin gets its bounds. A width of 0 accepts the present size. The rectangle's
// position is not used here. Callers check mLayerGroup first.
void QRVParameterKnob::_takeSkinGeometry()
{
    const auto knobBounds = mLayerGroup->getParameterKnobBounds();
    if (knobBounds.getWidth() != 0 && (knobBounds.getWidth() != getWidth() || knobBounds.getHeight() != getHeight()))
    {
        // The nested resized() lays the skin out.
        setSize (knobBounds.getWidth(), knobBounds.getHeight());
        return;
    }

    mLayerGroup->setBounds (getLocalBounds());
}

// A size set from outside is put back to the skin's size when the skin names one.
void QRVParameterKnob::resized()
{
    juce::Slider::resized();
    if (mLayerGroup != nullptr)
        _takeSkinGeometry();
}

// Left empty on purpose: the slider's own painting would otherwise show beneath the skin.
void QRVParameterKnob::paint (juce::Graphics&)
{
}

void QRVParameterKnob::enablementChanged()
{
    // A component's alpha covers its children too, so the skin fades with the knob.
    setAlpha (isEnabled() ? 1.0f : 0.75f);
}

int QRVParameterKnob::getShownModulator() const
{
    return mOwningContainer != nullptr ? mOwningContainer->getShownModulator() : -1;
}

void QRVParameterKnob::mouseDown (const juce::MouseEvent& event)
{
    // The right button opens the control's options (the container's); it moves nothing.
    if (event.mods.isRightButtonDown())
        return;

    juce::Slider::mouseDown (event);
}

// Filtered like the press: the slider must not get the drag or release of a press it never saw.
void QRVParameterKnob::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        juce::Slider::mouseDrag (event);
}

void QRVParameterKnob::mouseUp (const juce::MouseEvent& event)
{
    if (! event.mods.isRightButtonDown())
        juce::Slider::mouseUp (event);
}

//==============================================================================
void QRVParameterKnob::repaintAnimatedComponents()
{
    // The stored state starts at -1, outside the normalised range, so the first reading of a
    // connected parameter differs and repaints. Without a parameter the reading stays at the
    // defaults.
    auto state = _readPaintableState();
    if (state == mPaintableState)
        return;

    mPaintableState = std::move (state);
    if (mLayerGroup != nullptr)
        mLayerGroup->repaintAnimatedLayers();
}

QRVPaintableState QRVParameterKnob::_readPaintableState() const
{
    QRVPaintableState state;
    auto* parameters = mParameterProcessorInterface != nullptr ? mParameterProcessorInterface->getParameterManagerInterface() : nullptr;
    if (parameters == nullptr || mParameter == nullptr)
        return state;

    state.mParameterValue = mParameter->getValue();
    state.mLiveValue = parameters->getLiveParameterValue (mParameterIndex);
    // Without a linked control this is a constant 0, so it causes no further repaints once stored.
    state.mLinkedLiveValue = mLinkedRangeControl != nullptr ? parameters->getLiveParameterValue (mLinkedRangeControl->getParameterIndex()) : 0.0f;
    return state;
}

//==============================================================================
void QRVParameterKnob::connectedParameterChanged()
{
    updateParameterMapping();
}

void QRVParameterKnob::updateParameterMapping()
{
    if (mParameter == nullptr)
        return;

    setName (mParameter->getName (1024));

    const auto& mapping = mParameter->getCurrentMapping();
    // A copy, so the step override changes this slider's range and leaves the parameter's mapping
    // alone.
    auto range = mapping.mRange;
    if (mUseStepOverride)
        range.interval = mStepOverride;

    setDoubleClickReturnValue (true, mapping.mDefaultValue, juce::ModifierKeys::altModifier);
    setNormalisableRange (range);
}

void QRVParameterKnob::updateFromParameter (float, float mappedValue)
{
    // While the user holds the knob only the drag moves it; its end re-reads the parameter.
    if (_isHeldByMouse())
        return;

    // A notification here would run sliderValueChanged and write the value back to the parameter.
    // Being silent, it also skips that method's repaint, so the skin is repainted below.
    setValue (mappedValue, juce::dontSendNotification);
    if (mLayerGroup != nullptr)
        mLayerGroup->repaintAllLayers();
}

// Goes through all mouse sources, because with touch input there can be several at once.
bool QRVParameterKnob::_isHeldByMouse() const
{
    for (const auto& source : juce::Desktop::getInstance().getMouseSources())
        if (source.isDragging() && source.getComponentUnderMouse() == this)
            return true;

    return false;
}

void QRVParameterKnob::updateDisplayedModulators()
{
    if (mLayerGroup != nullptr)
        mLayerGroup->repaintAllLayers();
}

//==============================================================================
void QRVParameterKnob::sliderValueChanged (juce::Slider*)
{
    if (mIsListening && mParameter != nullptr)
    {
        // Turns mapped units into the host's 0 to 1: in a linear range of 0 to 200, a slider value
        // of 50 becomes 0.25. The limit keeps a mapping's custom conversion from passing on a
        // result outside that range.
        const auto normalised = (float) juce::jlimit (0.0, 1.0, mParameter->getCurrentMapping().mRange.convertTo0to1 (getValue()));
        mParameter->setValue (normalised);
        // setValue stores the value; this call is what tells the host and other listeners about
        // it.
        mParameter->sendValueChangedMessageToListeners (normalised);
    }

    // Outside the condition because the slider has moved even when the parameter is not written.
    if (mLayerGroup != nullptr)
        mLayerGroup->repaintAllLayers();
}

void QRVParameterKnob::sliderDragStarted (juce::Slider*)
{
    if (mIsListening && mParameter != nullptr)
    {
        mParameter->beginChangeGesture();
        // Remembered so that the destructor can close the gesture if the knob goes before the drag
        // ends.
        mGestureOpen = true;
    }
}

void QRVParameterKnob::sliderDragEnded (juce::Slider*)
{
    if (! mIsListening || mParameter == nullptr)
        return;

    // A gesture must end once; with the flag cleared the destructor will not end it again.
    mGestureOpen = false;
    mParameter->endChangeGesture();
    updateFromParameter (mParameter->getValue(), mParameter->getMappedValue());
}
