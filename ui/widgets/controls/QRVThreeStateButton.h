#pragma once

#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/bases/QRVParameterControlBase.h"
#include "ui/widgets/drawing/QRVSvg.h"
#include "ui/widgets/bases/QRVValueTreeControlBase.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/** A small round switch that steps through the states 0, 1 and 2 on each press (0 -> 1 -> 2 -> 0)
    and shows the state by colour: grey for 0, blue to purple for 1, red to orange for 2, with an
    icon on top (or, in display mode 1, the icon alone in the state's colour). The editor shell
    builds one as the output limiter switch, bound to the effect node's "LimitingOption".

    It binds to one host parameter or to one integer property of a value tree, or keeps the state
    itself while unbound. The state is read in one way everywhere (getCurrentState): the bound
    parameter's mapped value truncated toward zero, else the property as an int, else the local
    state.

    A press writes the next state once: to the parameter inside one change gesture (value, then
    the value-changed message), else to the property; with the fade flag set, between the
    processor's fade-out and fade-in, taken while the button holds no lock. onStateCycled runs
    last. A disabled button (or one in a disabled parent) ignores presses.

    Message thread only. */
class QRVThreeStateButton : public QRVComponent,
                            public juce::SettableTooltipClient,
                            public QRVParameterControlBase,
                            public QRVValueTreeControlBase
{
public:
    explicit QRVThreeStateButton (QRVProcessorInterface* processorInterface);
    ~QRVThreeStateButton() override;

    /** The bound parameter's mapped value truncated toward zero, else the bound property as an
        int, else the local state. */
    int getCurrentState();
    /** The state after s: s + 1 below 2, else 0. */
    static int getNextState (int state) noexcept { return state < 2 ? state + 1 : 0; }

    /** The normalised value of a state in the parameter's current mapping, clamped to 0..1. */
    static float normalisedValueOfState (const QRVParameter& parameter, int state);

    /** BLUE_100 or ORANGE_100 darkened for the hovered icon of display mode 1. */
    static juce::Colour darkenedForHover (juce::Colour colour) { return colour.darker (0.4f); }

    //==============================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void enablementChanged() override;

    void updateFromParameter (float value, float mappedValue) override;
    void updateFromValueTree (const juce::Identifier& property) override;

    //==============================================================================
    QRVSvg mIcon;
    /** The ellipse half a pixel inside the bounds; its shadow's path too. */
    juce::Path mShape;
    /** 0 draws the disc; any other value the icon alone. */
    int mDisplayMode = 0;
    /** When set, a press runs between the processor's fade-out and fade-in. */
    bool mFadeAroundClick = false;
    /** Runs at the end of every press. */
    std::function<void()> onStateCycled;
    /** The state while neither a parameter nor a property is bound. */
    int mLocalState = 0;

private:
    QRVProcessorInterface* _processor() const noexcept { return QRVValueTreeControlBase::mProcessorInterface; }
    bool _isParameterBound() const noexcept { return mIsListening && mParameter != nullptr; }
    bool _isPropertyBound() const noexcept { return ! mPropertyID.isNull(); }
    void _paintDisc (juce::Graphics& g, int state, bool isHovered);
    void _colourIconAlone (int state, bool isHovered);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVThreeStateButton)
};
