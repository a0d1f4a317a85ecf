/*
 * Steps a small integer state on mouse presses and paints it as a coloured disc or a coloured
 * icon. mouseDown derives the next state from getCurrentState and writes it to whichever store is
 * bound; paint asks getCurrentState again, so no copy of the state is kept for drawing. Changes
 * from the parameter or the value tree therefore need only a repaint. resized builds the ellipse
 * shared by the disc and the shadow, so a disc appears only after the button has been given a
 * size.
 */
#include "ui/widgets/controls/QRVThreeStateButton.h"

#include "core/locator/QRVProcessorInterface.h"
#include "definitions/QRVInterfaceDefines.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleHelpers.h"

#include <cmath>

namespace Colors = QRVInterfaceDefines::Colors;

QRVThreeStateButton::QRVThreeStateButton (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface),
      QRVParameterControlBase (processorInterface),
      QRVValueTreeControlBase (processorInterface)
{
    // The painted image is cached, so a new state or hover colour shows only after a repaint.
    setBufferedToImage (true);
    // Drawn also while the button is disabled.
    mComponentShadow->setShadowEnabled (true, false);
    setSize (24, 24);
    repaint();
    setOpaque (false);
    // paint picks the hover colours from isMouseOver, so the mouse entering or leaving has to
    // trigger a repaint.
    setRepaintsOnMouseActivity (true);
    mComponentShadow->setMode (QRVNewShadowsMode_20);
}

QRVThreeStateButton::~QRVThreeStateButton() = default;

//==============================================================================
int QRVThreeStateButton::getCurrentState()
{
    if (_isParameterBound())
    {
        const auto mapped = mParameter->getMappedValue();
        // Casting NaN or a float beyond int's range is undefined, so non-finite values become 0
        // and the rest are limited first. 1.9 gives 1, and -0.5 gives 0.
        return std::isfinite (mapped) ? (int) juce::jlimit (-1.0e9f, 1.0e9f, mapped) : 0;
    }

    if (_isPropertyBound())
        return (int) getCurrentPropertyValue();

    return mLocalState;
}

float QRVThreeStateButton::normalisedValueOfState (const QRVParameter& parameter, int state)
{
    // The inverse of the range's convertFrom0to1: its own function when set, else the proportion
    // with the skew (symmetric or not), as juce::NormalisableRange::convertTo0to1 does.
    const auto normalised = parameter.getCurrentMapping().mRange.convertTo0to1 ((double) state);
    // NaN would pass through jlimit unchanged, so it is caught first. In a linear range of 0 to 2,
    // state 1 gives 0.5 and state 2 gives 1.
    return std::isfinite (normalised) ? (float) juce::jlimit (0.0, 1.0, normalised) : 0.0f;
}

void QRVThreeStateButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // Held apart from the button: onStateCycled may delete it, and the fade-in is owed anyway.
    auto* const processor = mFadeAroundClick ? _processor() : nullptr;
    // The pointer taken above also decides the fade-in below, so the two calls stay paired even if
    // a listener changes mFadeAroundClick in between.
    if (processor != nullptr)
        processor->waitForFadeout();

    const auto next = getNextState (getCurrentState());

    // One write per press: the parameter inside its gesture, else the property, else the local state.
    if (_isParameterBound())
    {
        const auto value = normalisedValueOfState (*mParameter, next);
        mParameter->beginChangeGesture();
        // setValue alone tells no listener; the message after it does, with the same normalised
        // number.
        mParameter->setValue (value);
        mParameter->sendValueChangedMessageToListeners (value);
        mParameter->endChangeGesture();
    }
    else if (_isPropertyBound())
    {
        // When the fade is already held here, the write is told so; otherwise the control's own
        // setting decides.
        setCurrentPropertyValue (next, processor != nullptr ? FadeBracket::heldByCaller : FadeBracket::asConfigured);
    }
    else
    {
        mLocalState = next;
    }
    repaint();

    if (processor != nullptr)
        processor->fadeIn();

    // The copy keeps the function alive while it runs, even if it deletes the button and with it
    // the member. No member may be touched after this call.
    if (auto cycled = onStateCycled)
        cycled();
}

//==============================================================================
void QRVThreeStateButton::resized()
{
    mShape.clear();
    // The half-pixel inset leaves room for the rim: at 24 pixels the ellipse spans 0.5 to 23.5,
    // and its 1 pixel stroke reaches exactly 0 and 24.
    mShape.addEllipse (0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0), (float) juce::jmax (getHeight() - 1, 0));
    mComponentShadow->setShadowPath (mShape);
}

void QRVThreeStateButton::enablementChanged()
{
    setAlpha (isEnabled() ? 1.0f : 0.75f);
}

void QRVThreeStateButton::updateFromParameter (float, float)
{
    repaint();
}

void QRVThreeStateButton::updateFromValueTree (const juce::Identifier&)
{
    repaint();
}

//==============================================================================
void QRVThreeStateButton::paint (juce::Graphics& g)
{
    const auto state = getCurrentState();
    const bool isHovered = isMouseOver (false);

    if (mDisplayMode == 0)
        _paintDisc (g, state, isHovered);
    else
        _colourIconAlone (state, isHovered);

    // Drawn last, because the branch above has just set the icon's colour and the disc must lie
    // underneath.
    QRVButtonStyleHelpers::paintIconCentredOn (g, mIcon, { (float) (getWidth() / 2), (float) (getHeight() / 2) });
}

void QRVThreeStateButton::_colourIconAlone (int state, bool isHovered)
{
    switch (state)
    {
        case 0: mIcon.setColour (isHovered ? Colors::MONO_200 : Colors::MONO_000, false); break;
        case 1: mIcon.setColour (isHovered ? darkenedForHover (Colors::BLUE_100) : Colors::BLUE_100, false); break;
        case 2: mIcon.setColour (isHovered ? darkenedForHover (Colors::ORANGE_100) : Colors::ORANGE_100, false); break;
        default: break; // The icon keeps the colour it had.
    }
}

void QRVThreeStateButton::_paintDisc (juce::Graphics& g, int state, bool isHovered)
{
    juce::Colour fillFrom, fillTo, rimFrom, rimTo;
    switch (state)
    {
        case 0:
            fillFrom = Colors::MONO_700, fillTo = Colors::MONO_800;
            rimFrom = rimTo = isHovered ? Colors::PURPS_200 : Colors::MONO_900;
            break;
        case 1:
            fillFrom = Colors::BLUE_300, fillTo = Colors::PURPS_200;
            rimFrom = isHovered ? Colors::PURPS_100 : Colors::PURPS_200;
            rimTo = isHovered ? Colors::PURPS_100 : Colors::PURPS_400;
            break;
        case 2:
            fillFrom = Colors::RED_100, fillTo = Colors::ORANGE_100;
            rimFrom = isHovered ? Colors::RED_100 : Colors::ORANGE_100;
            rimTo = Colors::RED_100;
            break;
        default:
            return; // No disc, and the icon keeps its colour.
    }

    if (! g.isClipEmpty() && ! mShape.isEmpty() && ! mShape.getBounds().isEmpty())
    {
        // The gradients run from corner to corner; at 24 by 24 that is from (1, 1) to (22, 22).
        const juce::Point<float> start { 1.0f, 1.0f }, end { (float) (getWidth() - 2), (float) (getHeight() - 2) };
        // A gradient needs two distinct points; a button of 3 pixels or less takes the end colour.
        const auto setFill = [&g, start, end] (juce::Colour from, juce::Colour to)
        {
            if (start == end)
                g.setColour (to.withAlpha (1.0f));
            else
                g.setGradientFill (juce::ColourGradient (from.withAlpha (1.0f), start, to.withAlpha (1.0f), end, false));
        };

        setFill (fillFrom, fillTo);
        g.fillPath (mShape);
        setFill (rimFrom, rimTo);
        g.strokePath (mShape, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    }

    // Set outside the clip test, so the icon takes this colour even when no disc could be drawn.
    mIcon.setColour (Colors::MONO_000, false);
}
