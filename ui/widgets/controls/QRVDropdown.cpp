/*
 * Assembles a combo box, two arrow buttons and a replaceable style object into one dropdown.
 * updateFromDropdownStyle() carries the style's settings into a new look-and-feel, the buttons and
 * the shadow, then lays out again; it must run after the style object is altered in place. Arrow
 * clicks go to _step(), which moves the selection past disabled items, while presses elsewhere
 * reach onMouseDown through a listener that also covers the children.
 */
#include "ui/widgets/controls/QRVDropdown.h"

#include "ui/widgets/controls/QRVDD_DarkPrimary.h"
#include "ui/widgets/controls/QRVDD_FlatText.h"
#include "ui/widgets/controls/QRVDD_FlatTextWithLabel.h"

namespace
{
    // Any style other than FlatTextWithLabel gives the plain flat one; the dark default is made by
    // the constructor, not here.
    std::unique_ptr<QRVDropdownStyleBase> createStyle (QRVDropdownStyle style)
    {
        if (style == QRVDropdownStyle::FlatTextWithLabel)
            return std::make_unique<QRVDD_FlatTextWithLabel>();
        return std::make_unique<QRVDD_FlatText>();
    }

    /** Whether any item of the box is enabled, asked item by item, whatever the ids are. */
    bool hasEnabledItem (const juce::ComboBox& box)
    {
        for (int index = 0; index < box.getNumItems(); ++index)
            if (box.isItemEnabled (box.getItemId (index)))
                return true;
        return false;
    }
}

// Keeps the children's presses apart from the dropdown's own mouseDown(). It holds a plain
// reference, so it must not outlive the dropdown.
class QRVDropdown::PressListener : public juce::MouseListener
{
public:
    explicit PressListener (QRVDropdown& owner) : mOwner (owner) {}
    void mouseDown (const juce::MouseEvent& event) override { mOwner._pressed (event); }

private:
    QRVDropdown& mOwner;
};

QRVDropdown::QRVDropdown (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface),
      mComboBox (std::make_unique<QRVDropdownBase> (processorInterface)),
      mLeftArrowButton (std::make_unique<QRVButton> (processorInterface)),
      mRightArrowButton (std::make_unique<QRVButton> (processorInterface)),
      mStyle (std::make_unique<QRVDD_DarkPrimary>())
{
    addAndMakeVisible (*mComboBox);

    for (auto* button : { mLeftArrowButton.get(), mRightArrowButton.get() })
    {
        // QRVButton turns toggling on in its constructor; the arrows are plain push buttons.
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
    }

    mLeftArrowButton->onClick = [this] { _step (false); };
    mRightArrowButton->onClick = [this] { _step (true); };

    updateFromDropdownStyle();

    mPressListener = std::make_unique<PressListener> (*this);
    // The true makes the listener hear presses on nested children as well.
    addMouseListener (mPressListener.get(), true);
    setBufferedToImage (true);
}

QRVDropdown::~QRVDropdown()
{
    removeMouseListener (mPressListener.get());
    // The combo box must not point at its look-and-feel once that is gone.
    mComboBox->setLookAndFeel (nullptr);
}

//==============================================================================
void QRVDropdown::setStyle (QRVDropdownStyle style)
{
    mStyle = createStyle (style);
    mComboBox->mDarkenTextOnHover = true;
    updateFromDropdownStyle();
}

void QRVDropdown::updateFromDropdownStyle()
{
    // The move below deletes the old look-and-feel, so the combo box has to let go of it first.
    mComboBox->setLookAndFeel (nullptr);

    auto lookAndFeel = std::make_unique<QRVDD_LookAndFeel> (mProcessorInterface);
    lookAndFeel->mJustification = mStyle->mJustification;
    lookAndFeel->mFont = mStyle->mFont;
    lookAndFeel->mTextColour = mStyle->mTextColour;
    lookAndFeel->mLabelText = mStyle->mLabelText;
    lookAndFeel->mLabelColour = mStyle->mLabelColour;
    lookAndFeel->mPopupOffsetX = mStyle->mPopupOffsetX;
    lookAndFeel->mPopupOffsetY = mStyle->mPopupOffsetY;
    lookAndFeel->mPopupDirection = mStyle->mPopupDirection;
    mDropdownLookAndFeel = std::move (lookAndFeel);
    // Set only once its fields are filled, because the combo box rebuilds its text box from the
    // look-and-feel at this point.
    mComboBox->setLookAndFeel (mDropdownLookAndFeel.get());

    _applyStyleToArrowButtons();

    mComponentShadow->setShadowEnabled (mStyle->mShowShadow, false);
    mComponentShadow->setMode ((QRVNewShadowsMode) mStyle->mShadowMode);

    // Called directly because margins and insets may have changed while the size has not.
    resized();
    repaint();
}

void QRVDropdown::_applyStyleToArrowButtons()
{
    for (auto* button : { mLeftArrowButton.get(), mRightArrowButton.get() })
    {
        button->setButtonStyle (mStyle->mArrowButtonStyle);
        button->setVisible (mStyle->mShowArrowButtons);
    }

    // Fetched after setButtonStyle(), which may replace the style object; a reference taken
    // earlier would dangle, and a new object needs its icon and colours again.
    auto& left = *mLeftArrowButton->getButtonStyle();
    auto& right = *mRightArrowButton->getButtonStyle();
    left.mIcon.setData (mStyle->mLeftArrowSvg.mData, mStyle->mLeftArrowSvg.mSize);
    right.mIcon.setData (mStyle->mRightArrowSvg.mData, mStyle->mRightArrowSvg.mSize);
    right.mIcon.setColouringMode (mStyle->mRightArrowIconColourMode);
    left.mColors = mStyle->mArrowButtonColours;
    right.mColors = mStyle->mArrowButtonColours;

    // setButtonStyle() returns early for an unchanged number, so new icons or colours need their
    // own repaint.
    mLeftArrowButton->repaint();
    mRightArrowButton->repaint();
}

//==============================================================================
void QRVDropdown::_pressed (const juce::MouseEvent& event)
{
    // The original component is the one pressed, even though the listener sits on the dropdown.
    // Arrow presses are left to _step().
    const auto* origin = event.originalComponent;
    if (origin == mLeftArrowButton.get() || origin == mRightArrowButton.get())
        return;

    if (onMouseDown != nullptr)
        onMouseDown (event);
}

void QRVDropdown::paint (juce::Graphics& g)
{
    mStyle->paintContainer (g, getBounds(), mOutline, isMouseOverOrDragging (true), mComboBox->getText(), mProcessorInterface);
}

void QRVDropdown::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int margin = mStyle->mArrowMargin;
    const int buttonWidth = mStyle->mArrowButtonWidth;

    mLeftArrowButton->setBounds (margin, 0, buttonWidth, h);
    mRightArrowButton->setBounds (w - margin - buttonWidth, 0, buttonWidth, h);

    // The inset applies on both sides. With margin 5, button width 20 and text inset 15 it is 40,
    // so a dropdown 200 wide gets a box of 120.
    const int inset = (mStyle->mShowArrowButtons ? margin + buttonWidth : 0) + mStyle->mTextInset;
    mComboBox->setBounds (inset, 0, w - 2 * inset, h);

    mOutline.clear();
    // The half-pixel offset keeps a 1 px rim inside the component: at 100 x 30 the outline runs
    // from 0.5 to 99.5 and from 0.5 to 29.5. The lower limit of 0 covers an empty component.
    const auto pillHeight = (float) juce::jmax (0, h - 1);
    mOutline.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (0, w - 1), pillHeight, (float) h * 0.5f, (float) h * 0.5f,
                                  true, true, true, true);
    mComponentShadow->setShadowPath (mOutline);
}

//==============================================================================
void QRVDropdown::_step (bool forward)
{
    auto& box = *mComboBox;
    // These ids are disabled for the search only and enabled again at the end; items disabled for
    // another reason stay so.
    const auto disabled = box._disableExcludedIds();

    // Without an enabled item the search would end on a disabled one and select it.
    if (hasEnabledItem (box))
    {
        const int n = box.getNumItems();
        int index = box.getSelectedItemIndex();

        // At most one full round, so a sole enabled item that is already selected is found again
        // on the last try.
        for (int tries = 0; tries < n; ++tries)
        {
            // Wraps at both ends. With 3 items, forward from 2 gives 0 and back from 0 gives 2;
            // with nothing selected (-1), forward gives 0 and back gives 2.
            index = forward ? (index < n - 1 ? index + 1 : 0)
                            : (index <= 0 ? n : index) - 1;
            if (box.isItemEnabled (box.getItemId (index)))
                break;
        }

        // The asynchronous notification reaches listeners after this method has returned, when the
        // excluded items are enabled again.
        box.setSelectedId (box.getItemId (index), juce::sendNotificationAsync);
    }

    for (const auto itemId : disabled)
        box.setItemEnabled (itemId, true);
}
