/*
 * Lays a spinner and a loading text over an ordinary button and switches between the idle and the
 * loading look. A click on the inner button runs the wrapper that setOnClick stored, which enters
 * the loading state before the owner's action; stopLoading leaves it again. mIsLoading is the
 * state they share: it ignores repeated starts and stops, decides whether the button carries its
 * own text, and lets paintOverChildren draw the loading text. Layout and painting work out the
 * position from the same group width, so the spinner and the text stay side by side.
 */
#include "ui/widgets/controls/QRVLoadingButton.h"

#include "definitions/QRVInterfaceDefines.h"

namespace Colors = QRVInterfaceDefines::Colors;
namespace Fonts = QRVInterfaceDefines::Fonts;

namespace
{
    constexpr float spinnerDotSize = 3.0f;
    constexpr int spinnerSize = 16;
    /** Between the spinner and the text. */
    constexpr float textGap = 8.0f;
}

QRVLoadingButton::QRVLoadingButton (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface),
      mButton (std::make_unique<QRVButton> (processorInterface))
{
    mButton->setButtonStyle (QRVButtonStyle::NeumorphicV2);
    mButton->setClickingTogglesState (false);
    if (auto* style = mButton->getButtonStyle(); style != nullptr && style->mShadow != nullptr)
        style->mShadow->setShadowEnabled (false, true);
    addAndMakeVisible (*mButton);

    mLoadingAnimation = std::make_unique<QRVLoadingAnimation> (processorInterface);
    mLoadingAnimation->mDotSize = spinnerDotSize;
    // Added after the button, so it is drawn above it, and left hidden until startLoading shows
    // it.
    addChildComponent (*mLoadingAnimation);

    mComponentShadow->setShadowEnabled (true, false);
}

QRVLoadingButton::~QRVLoadingButton()
{
    mLoadingAnimation.reset();
    mButton.reset();
}

void QRVLoadingButton::setButtonTexts (const juce::String& buttonText, const juce::String& loadingText)
{
    mButtonText = buttonText;
    mLoadingText = loadingText;
    // While loading, the new idle text is only stored; stopLoading puts it on the button.
    mButton->setButtonText (mIsLoading ? juce::String() : mButtonText);
    // The width of the loading text decides where the spinner goes, so the layout runs again
    // although the size has not changed.
    resized();
}

void QRVLoadingButton::startLoading()
{
    if (mIsLoading)
        return;

    mIsLoading = true;
    mLoadingAnimation->setVisible (true);
    // Each run starts from the same phase, wherever the last one stopped.
    mLoadingAnimation->mPhaseMs = 0.0f;
    mLoadingAnimation->setCallVBlankCallback (true);
    mLoadingAnimation->repaint();

    mButton->setButtonText ({});
    // Disabled so that no click reaches the action again, yet drawn at full strength.
    mButton->setEnabled (false);
    mButton->setAlpha (1.0f);
    repaint();
}

void QRVLoadingButton::stopLoading()
{
    if (! mIsLoading)
        return;

    mLoadingAnimation->setCallVBlankCallback (false);
    mLoadingAnimation->setVisible (false);
    mButton->setButtonText (mButtonText);
    mButton->setEnabled (true);
    mIsLoading = false;
    repaint();
}

void QRVLoadingButton::setOnClick (std::function<void()> action)
{
    // Calling an empty function fails only at the click, so debug builds catch it here.
    jassert (action != nullptr);
    mButton->onClick = [this, action = std::move (action)] {
        // Loading starts first, so an action that finishes at once can call stopLoading itself and
        // leave the button idle.
        startLoading();
        action();
    };
}

//==============================================================================
float QRVLoadingButton::_getLoadingTextWidth() const
{
    return Fonts::INTERTEXT_BASE().getStringWidthFloat (mLoadingText);
}

int QRVLoadingButton::getLoadingTextX() const
{
    const auto textWidth = _getLoadingTextWidth();
    const auto spinnerWidth = (float) mLoadingAnimation->getWidth();
    // With a width of 200, a text 60 wide and a spinner of 16, the group is 84 wide and starts at
    // 100 - 42 = 58; the text then starts at 58 + 16 + 8 = 82.
    const auto spinnerLeft = (float) getWidth() / 2.0f - (textWidth + spinnerWidth + textGap) / 2.0f;
    return (int) (spinnerLeft + spinnerWidth + textGap);
}

void QRVLoadingButton::resized()
{
    mButton->setBounds (getLocalBounds());
    mLoadingAnimation->setSize (spinnerSize, spinnerSize);

    const auto centreY = juce::roundToInt ((float) getHeight() / 2.0f);
    if (mLoadingText.isEmpty())
    {
        mLoadingAnimation->setCentrePosition (juce::roundToInt ((float) getWidth() / 2.0f), centreY);
        return;
    }

    // The spinner and the text form one group centred on the button, 8 pixels apart.
    const auto textWidth = _getLoadingTextWidth();
    const auto spinnerWidth = (float) spinnerSize;
    const auto spinnerLeft = (float) getWidth() / 2.0f - (textWidth + spinnerWidth + textGap) / 2.0f;
    // In the same example the spinner is centred at 58 + 8 = 66.
    mLoadingAnimation->setCentrePosition (juce::roundToInt (spinnerLeft + spinnerWidth / 2.0f), centreY);
}

void QRVLoadingButton::paintOverChildren (juce::Graphics& g)
{
    if (! mIsLoading || mLoadingText.isEmpty())
        return;

    const auto x = getLoadingTextX();
    g.setFont (Fonts::INTERTEXT_BASE());
    g.setColour (Colors::MONO_100);
    g.drawText (mLoadingText, juce::Rectangle<int> (x, 0, getWidth(), getHeight()), juce::Justification::centredLeft, true);
}
