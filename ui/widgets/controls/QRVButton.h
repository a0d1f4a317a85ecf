#pragma once

#include "ui/lookandfeel/buttonstyles/QRVButtonStyle.h"
#include "ui/lookandfeel/buttonstyles/QRVButtonStyleBase.h"
#include "ui/widgets/bases/QRVParameterControlBase.h"
#include "ui/widgets/bases/QRVValueTreeControlBase.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** The widget kit's push and toggle button. Bound to a two-state host parameter (off 0, on 1) or
    to a boolean property of a value tree, it writes every click there and follows every change
    from outside; unbound, it only toggles and runs onClick.

    It draws nothing itself: one owned style object (QRVButtonStyleBase, chosen by number) paints
    it and may fix its size. Clicks fire on the press, and clicking toggles the state.

    Mouse gestures on Linux (Command is Ctrl there):
    - right button: onPopupMenuClick when set (the secondary click of every platform);
    - Ctrl with the left button: onCommandClick when set (what Command-click is elsewhere);
    - anything else, and either gesture without its function: an ordinary press.

    Fading: with mFadeAroundClick set, a click runs between the processor's fade-out and fade-in,
    and onFadedClick runs inside that one bracket, on faded audio. A bound property that fades on
    its own does not open a second bracket inside it.

    Message thread only. */
class QRVButton : public juce::TextButton,
                  public QRVParameterControlBase,
                  public QRVValueTreeControlBase
{
public:
    explicit QRVButton (QRVProcessorInterface* processorInterface);
    ~QRVButton() override;

    /** Replaces the style by a new one of the number's class, lays the button out again and
        repaints. The present number again does nothing; a number outside 0 to 40 is recorded,
        keeps the present style object and still lays out and repaints. The bool has no effect. */
    void setButtonStyle (QRVButtonStyle style, bool unused = false);
    QRVButtonStyleBase* getButtonStyle() const noexcept { return mButtonStyle.get(); }

    QRVProcessorInterface* getProcessorInterface() const noexcept { return mProcessorInterface; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void enablementChanged() override;
    void resized() override;

    void updateFromParameter (float value, float mappedValue) override;
    void connectedParameterChanged() override;
    void updateFromValueTree (const juce::Identifier& property) override;

    //==============================================================================
    std::function<void (const juce::MouseEvent&)> onDoubleClick;
    std::function<void (const juce::MouseEvent&)> onPopupMenuClick;
    std::function<void (const juce::MouseEvent&)> onCommandClick;
    /** Runs inside the fade bracket of a click when mFadeAroundClick is set. */
    std::function<void()> onFadedClick;
    /** Runs after the toggle state followed the parameter or the property. */
    std::function<void()> onStateUpdated;

    /** The first icon's rotation in radians, by toggle state. */
    float mIconRotationWhenOn = 0.0f;
    float mIconRotationWhenOff = 0.0f;
    bool mFadeAroundClick = false;
    /** On is written and shown as off, and the reverse. */
    bool mInvertState = false;
    QRVButtonStyle mButtonStyleType = QRVButtonStyle::NeumorphicText;
    std::unique_ptr<QRVButtonStyleBase> mButtonStyle;
    /** The second and later presses of a multiple click toggle but do not run onClick. */
    bool mSkipOnClickForMultipleClicks = false;

protected:
    void clicked() override;
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void buttonStateChanged() override;

private:
    void _pressNormally (const juce::MouseEvent& event);
    /** Writes the state to the parameter or the property it is bound to. */
    void _writeState (bool isOn);
    void _showState (bool isOn);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVButton)
};
