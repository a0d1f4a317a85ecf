#pragma once

#include "ui/lookandfeel/QRVDD_LookAndFeel.h"
#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/controls/QRVDropdownBase.h"
#include "ui/widgets/controls/QRVDropdownStyle.h"
#include "ui/widgets/controls/QRVDropdownStyleBase.h"

#include <functional>
#include <memory>

/** The widget kit's selection control: a combo box (QRVDropdownBase) between two arrow buttons,
    over a body that an exchangeable style record paints (QRVDD_DarkPrimary unless set otherwise).
    The combo box gets a private look-and-feel built from the style, so its text box carries the
    style's font, colours and label text.

    The arrow buttons step to the previous or next enabled item, wrapping around at both ends and
    skipping the combo box's excluded ids; the change reaches the combo box's listeners
    asynchronously, like a choice from the list.

    The owner fills, binds and configures the combo box (getComboBox); after changing any field of
    the style it calls updateFromDropdownStyle. Message thread only. */
class QRVDropdown : public QRVComponent
{
public:
    explicit QRVDropdown (QRVProcessorInterface* processorInterface);
    ~QRVDropdown() override;

    /** Replaces the style by a new one of the number's class (FlatTextWithLabel, or FlatText for
        any other number), with the text darkening on hover, and applies it. */
    void setStyle (QRVDropdownStyle style);
    /** Applies the style: a new look-and-feel for the combo box (and so a new text box), the arrow
        buttons' style, icons and colours, the shadow and the layout. */
    void updateFromDropdownStyle();

    QRVDropdownBase& getComboBox() noexcept { return *mComboBox; }
    QRVDropdownStyleBase& getStyle() noexcept { return *mStyle; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;

    //==============================================================================
    /** Run on a press anywhere in the dropdown but on the arrow buttons. */
    std::function<void (const juce::MouseEvent&)> onMouseDown;
    std::unique_ptr<QRVDropdownBase> mComboBox;
    std::unique_ptr<QRVButton> mLeftArrowButton;
    std::unique_ptr<QRVButton> mRightArrowButton;
    /** The pill, rebuilt by resized; the style fills it and the shadow follows it. */
    juce::Path mOutline;
    std::unique_ptr<QRVDD_LookAndFeel> mDropdownLookAndFeel;
    std::unique_ptr<QRVDropdownStyleBase> mStyle;

private:
    /** Hears every press in the dropdown and its children once (the dropdown listening to itself
        would hear its own presses twice). */
    class PressListener;

    /** Runs onMouseDown for a press that did not start on an arrow button. */
    void _pressed (const juce::MouseEvent& event);
    /** Selects the next (or previous) enabled item that is not excluded, wrapping around. */
    void _step (bool forward);
    void _applyStyleToArrowButtons();

    std::unique_ptr<PressListener> mPressListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVDropdown)
};
