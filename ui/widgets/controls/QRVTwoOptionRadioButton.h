#pragma once

#include "ui/widgets/bases/QRVParameterControlBase.h"
#include "ui/widgets/controls/QRVTwoOptionRadioButtonStyle.h"
#include "ui/widgets/controls/QRVTwoOptionRadioButtonStyleBase.h"
#include "ui/widgets/bases/QRVValueTreeControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** A switch between two named options: a rounded plate of two cells with a raised highlight over
    the chosen one. Toggle state false is the first option, true the second; every click flips it,
    also a click on the chosen cell. The editor shell builds one as the series/parallel switch,
    bound to the effect node's "ParallelMode" with the fade flag set.

    A click writes the new choice to the bound parameter (1.0 or 0.0, inside one change gesture)
    or, when none is bound, to the bound property as a bool; with the fade flag set, between the
    processor's fade-out and fade-in, also when nothing is bound. Changes from the binding only
    show. Drawn by an owned style object (QRVTwoOptionRadioButtonStyleBase).

    Message thread only. */
class QRVTwoOptionRadioButton : public juce::Button,
                                public juce::Button::Listener,
                                public QRVParameterControlBase,
                                public QRVValueTreeControlBase
{
public:
    explicit QRVTwoOptionRadioButton (QRVProcessorInterface* processorInterface);
    ~QRVTwoOptionRadioButton() override;

    /** Builds a fresh style object of the number, replacing the present one. */
    void setStyle (QRVTwoOptionRadioButtonStyle style);
    QRVTwoOptionRadioButtonStyleBase* getStyle() const noexcept { return mStyle.get(); }

    QRVProcessorInterface* getProcessorInterface() const noexcept { return mProcessorInterface; }

    //==============================================================================
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void buttonClicked (juce::Button* button) override;
    void enablementChanged() override;

    void updateFromParameter (float value, float mappedValue) override;
    void updateFromValueTree (const juce::Identifier& property) override;

    //==============================================================================
    QRVTwoOptionRadioButtonStyle mStyleType = QRVTwoOptionRadioButtonStyle::Vertical;
    std::unique_ptr<QRVTwoOptionRadioButtonStyleBase> mStyle;
    juce::String mFirstOptionText;
    juce::String mSecondOptionText;
    /** When set, every click runs between the processor's fade-out and fade-in. */
    bool mFadeAroundClick = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTwoOptionRadioButton)
};
