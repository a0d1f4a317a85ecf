/*
 * Shows the selected filter in a row of controls and turns the user's changes into operations of
 * the edit model. updateFromPoint stores the selected views and fills the controls from the
 * filter's record without notifications, so showing a filter does not edit it. In the other
 * direction a control's callback begins a gesture and calls _updateTo, which gathers the values of
 * the controls into one setFilterValues call. The filter selector stands apart: it changes the
 * graph's selection and no filter values. The layout in resized also fixes where paint draws the
 * dividers and the selection dots.
 */
#include "ui/eqeditor/QRVTiravo_UIControlBar.h"

#include "BinaryData.h"
#include "core/parameters/QRVParameterCustomCurve_Hz.h"
#include "core/parameters/QRVTextToValue_DecibelNoSilence.h"
#include "core/parameters/QRVTextToValue_Hz.h"
#include "core/parameters/QRVTextToValue_PercentScaledBipolar.h"
#include "definitions/QRVInterfaceDefines.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"
#include "engine/dsp/filters/QRVTiravo.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"

#include <cmath>

namespace
{
    namespace Colors = QRVInterfaceDefines::Colors;

    const juce::NormalisableRange<double> frequencyRange { QRVTiravo::lowestFrequency, QRVTiravo::highestFrequency };
    // One range serves both Q and gain, because the Q read-out also carries the height of a point
    // whose filter has no gain.
    const juce::NormalisableRange<double> decibelRange { -36.0, 36.0 };
    /** The frequency read-out drags evenly along the graph's exponential axis. */
    constexpr float frequencyCurveExponent = 3.0f;

    /** Widths of the controls from left to right; the delete button takes the rest. */
    constexpr int selectorWidth = 75;
    // The slices of the type and routing dropdowns include mDropdownInset on both sides, so 134
    // pixels hold a dropdown of 114.
    constexpr int typeSliceWidth = 134;
    constexpr int frequencyWidth = 113;
    constexpr int qWidth = 70;
    constexpr int gainWidth = 101;
    constexpr int routingSliceWidth = 131;
    constexpr int undoRedoWidth = 30;

    /** The types the type list offers, in the order of their numbers (id = type + 1). */
    const juce::StringArray offeredTypeNames { "Low Pass", "Band Pass", "High Pass", "Notch", "Peak", "Low Shelf", "High Shelf" };
    /** Short names of the node's further types, 7 to 11 (band pass of 0 dB peak, all pass, and
        the first-order low pass, high pass and all pass), which a stored state or sub-preset may
        carry: shown for such a filter, never offered. Short, to fit before the chevron. */
    const juce::StringArray furtherTypeNames { "BP 0 dB", "All Pass", "LP 6 dB", "HP 6 dB", "AP 1st" };

    /** The horizontal fraction of the graph at a frequency (10 Hz and below at the left edge,
        22 kHz and above at the right). */
    float frequencyToFraction (double frequency) noexcept
    {
        // Position within the range on a linear scale, 0 to 1; the clamping at both ends keeps the
        // logarithm below from seeing a value under 1.
        const auto t = frequency < QRVTiravo::lowestFrequency
                           ? 0.0
                           : (juce::jmin (frequency, (double) QRVTiravo::highestFrequency) - QRVTiravo::lowestFrequency)
                                 / (QRVTiravo::highestFrequency - QRVTiravo::lowestFrequency);
        // Maps 0 to log10(1) / 3 = 0 and 1 to log10(1000) / 3 = 1. Between them low frequencies
        // get more room: about 684 Hz, only 3 percent of the way up the linear scale, lands in the
        // middle at 0.5.
        return (float) (std::log10 (t * 999.0 + 1.0) / 3.0);
    }

    // Cuts the slice out of the caller's area, so the order of the calls is the order from left to
    // right. When 20 pixels are left, a request for 30 yields 20 and the slices after it are
    // empty.
    juce::Rectangle<int> takeSlice (juce::Rectangle<int>& area, int width)
    {
        return area.removeFromLeft (juce::jmin (width, area.getWidth()));
    }
}

// The graph must already be able to hand out its edit model, since the last step here reads the
// number of filters from it.
QRVTiravo_UIControlBar::QRVTiravo_UIControlBar (QRVProcessorInterface* processorInterface, QRVTiravo_GraphFace* graph)
    : QRVComponent (processorInterface),
      mGraph (graph)
{
    mComponentShadow->setShadowEnabled (true);
    mComponentShadow->setMode ((QRVNewShadowsMode) 19);

    mFreqReadout = _makeReadout ("Freq", QRVTiravoTooltips::FilterFreq);
    const QRVParameterCustomCurve_Hz curve (frequencyCurveExponent);
    mFreqReadout->mSlider.setNormalisableRange ({ frequencyRange.start, frequencyRange.end, curve.from0to1(), curve.to0to1() });
    mFreqReadout->setMappingType (QRVTextToValue_Hz (frequencyRange), QRVTextToValue_Hz (frequencyRange));
    // Zero lies below the frequency range, so the slider starts at its lower end.
    mFreqReadout->mSlider.setValue (0.0, juce::dontSendNotification);

    mQReadout = _makeReadout ("Q", QRVTiravoTooltips::FilterQ);
    mQReadout->mSlider.setRange (decibelRange.start, decibelRange.end, 0.0);
    mQReadout->setMappingType (QRVTextToValue_PercentScaledBipolar (decibelRange), QRVTextToValue_PercentScaledBipolar (decibelRange));
    mQReadout->mSlider.setValue (0.0, juce::dontSendNotification);

    mGainReadout = _makeReadout ("Gain", QRVTiravoTooltips::FilterGain);
    mGainReadout->mSlider.setRange (decibelRange.start, decibelRange.end, 0.0);
    mGainReadout->setMappingType (QRVTextToValue_DecibelNoSilence (decibelRange), QRVTextToValue_DecibelNoSilence (decibelRange));
    mGainReadout->mSlider.setValue (0.0, juce::dontSendNotification);

    // The filter number between two arrows that step through the filters.
    mFilterSelector = std::make_unique<QRVDropdown> (processorInterface);
    mFilterSelector->setStyle (QRVDropdownStyle::FlatText);
    auto& selectorStyle = mFilterSelector->getStyle();
    selectorStyle.mJustification = juce::Justification::centred;
    selectorStyle.mShowShadow = false;
    selectorStyle.mShowArrowButtons = true;
    selectorStyle.mArrowMargin = 5;
    selectorStyle.mArrowButtonWidth = 15;
    selectorStyle.mShowDividers = false;
    selectorStyle.mShowDownArrow = false;
    mFilterSelector->updateFromDropdownStyle();
    mFilterSelector->getComboBox().setSelectedId (0, juce::sendNotificationAsync);
    mFilterSelector->getComboBox().onChange = [this] { _selectorChosen(); };
    mFilterSelector->getComboBox().setTooltip (QRVTiravoTooltips::FilterSelector);
    addAndMakeVisible (*mFilterSelector);

    mFilterTypeDropdown = _makeLabelledDropdown ("Type", offeredTypeNames, QRVTiravoTooltips::FilterType);
    mFilterTypeDropdown->getComboBox().onChange = [this] { _typeChosen(); };

    // The order is part of the data: ids 1 to 5 are the routing numbers of the record, written and
    // read without conversion, so Stereo has to stay third.
    mRoutingDropdown = _makeLabelledDropdown ("Mode", { "Left", "Right", "Stereo", "Mid", "Side" }, QRVTiravoTooltips::FilterRouting);
    mRoutingDropdown->getComboBox().onChange = [this] { _routingChosen(); };

    mUndoButton = _makeButton (BinaryData::Undo_Left_Icon_24x24_svg, BinaryData::Undo_Left_Icon_24x24_svgSize, QRVTiravoTooltips::FilterUndo);
    mUndoButton->onClick = [this] { _undo(); };
    mRedoButton = _makeButton (BinaryData::Undo_Right_Icon_24x24_svg, BinaryData::Undo_Right_Icon_24x24_svgSize, QRVTiravoTooltips::FilterRedo);
    mRedoButton->onClick = [this] { _redo(); };
    mDeleteButton = _makeButton (BinaryData::trash_svg, BinaryData::trash_svgSize, QRVTiravoTooltips::FilterDelete);
    mDeleteButton->onClick = [this] { _delete(); };

    _updateFilterSelector();
}

QRVTiravo_UIControlBar::~QRVTiravo_UIControlBar() = default;

std::unique_ptr<QRVValueReadoutSlider> QRVTiravo_UIControlBar::_makeReadout (const juce::String& label, const juce::String& tooltip)
{
    auto readout = std::make_unique<QRVValueReadoutSlider> (mProcessorInterface);
    // Handing the unique_ptr to the caller does not move the read-out itself, so the address
    // captured by the callback stays valid.
    auto* slider = &readout->mSlider;

    // A typed value is an edit of its own; a drag is one edit from its start.
    slider->onValueChange = [this, slider]
    {
        if (! slider->isMouseButtonDown())
            mGraph->getEditModel().beginGesture();
        _updateTo();
    };
    slider->onDragStart = [this] { mGraph->getEditModel().beginGesture(); };

    readout->mReadoutLookAndFeel.mLabelText = label;
    readout->mReadoutLookAndFeel.mLabelColour = Colors::MONO_300;
    readout->setFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM());
    slider->setTooltip (tooltip);
    addAndMakeVisible (*readout);
    return readout;
}

std::unique_ptr<QRVDropdown> QRVTiravo_UIControlBar::_makeLabelledDropdown (const juce::String& label, const juce::StringArray& items,
                                                                            const juce::String& tooltip)
{
    auto dropdown = std::make_unique<QRVDropdown> (mProcessorInterface);
    // Ids start at 1 because a JUCE combo box keeps 0 for no selection. The type code takes the 1
    // off again, while routing uses the id as it is.
    for (int i = 0; i < items.size(); ++i)
        dropdown->getComboBox().addItem (items[i], i + 1);

    dropdown->setStyle (QRVDropdownStyle::FlatTextWithLabel);
    auto& style = dropdown->getStyle();
    style.mLabelText = label;
    style.mLabelColour = Colors::MONO_300;
    style.mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    style.mJustification = juce::Justification::centredLeft;
    style.mShowDownArrow = true;
    dropdown->updateFromDropdownStyle();
    dropdown->getComboBox().setTooltip (tooltip);
    addAndMakeVisible (*dropdown);
    return dropdown;
}

std::unique_ptr<QRVButton> QRVTiravo_UIControlBar::_makeButton (const void* svg, int svgSize, const juce::String& tooltip)
{
    auto button = std::make_unique<QRVButton> (mProcessorInterface);
    button->setButtonStyle (QRVButtonStyle::FlatSVG);
    // The buttons are commands, so a click must not leave them in an on state.
    button->setClickingTogglesState (false);
    if (auto* style = button->getButtonStyle())
        style->mIcon.setData (svg, (size_t) svgSize);
    button->setTooltip (tooltip);
    addAndMakeVisible (*button);
    return button;
}

//==============================================================================
bool QRVTiravo_UIControlBar::hasGain (int filterType) noexcept
{
    // These are Peak, Low Shelf and High Shelf in offeredTypeNames. The further types 7 to 11 give
    // false, so their height is read as Q too.
    return filterType == 4 || filterType == 5 || filterType == 6;
}

void QRVTiravo_UIControlBar::updateFromPoint (QRVTiravo_UIPath* path, QRVTiravo_UIPointBase* point)
{
    // Stored before anything else, because the helpers called below read these members instead of
    // taking arguments.
    mSelectedPath = path;
    mSelectedPoint = point;
    // A null point and a view the graph does not know both end with a path below 0 and take the
    // empty branch.
    auto at = point != nullptr ? mGraph->locate (point) : QRVTiravoEditModel::Selection {};
    const auto& model = mGraph->getEditModel();

    if (path == nullptr || at.path < 0)
    {
        // Undo and redo are left as they are, since they do not depend on a selected filter.
        _showValues (false);
        mDeleteButton->setEnabled (false);
        _updateFilterSelector();
        repaint();
        return;
    }

    // A filter of one point is always shown through that point.
    const auto& record = model.getPaths()[(size_t) at.path];
    // From here on edits address point 0 of the chain and not filterPoint. Only the point is
    // replaced, so at.path still holds for the lines below.
    if (record.points.size() == 1)
        mSelectedPoint = mGraph->getPointView ({ at.path, 0 });

    _showValues (true);
    mDeleteButton->setEnabled (true);
    _updateFilterSelector();

    mRoutingDropdown->getComboBox().setSelectedId (record.routing, juce::dontSendNotification);
    _showType (record.filterType);
    // Has to follow the replacement of mSelectedPoint above, because it locates that point again.
    _showPointValues (record.filterType);
    repaint();
}

// The type is a parameter because _typeChosen passes one that the record does not have yet;
// everything else comes from the model.
void QRVTiravo_UIControlBar::_showPointValues (int filterType)
{
    const auto at = _shownPoint();
    if (at.path < 0)
        return;

    const auto& model = mGraph->getEditModel();
    const auto height = (float) model.getHeight();
    const auto position = model.getPointPosition (at.path, at.point);
    // A graph that has no height yet reads as 0 dB instead of being converted with a height of
    // zero.
    const auto vertical = height > 0.0f ? QRVTiravo_Helpers::yToGain (position.y, model.getMaxGain(), height) : 0.0f;
    mFreqReadout->mSlider.setValue (model.frequencyAt (position.x), juce::dontSendNotification);

    // A point 6 dB up shows as Gain 6 beside the filter's own Q for type 4, but as a Q value of 6
    // with the gain disabled at 0 for type 0.
    if (hasGain (filterType))
    {
        mQReadout->mSlider.setValue (model.getQDecibels (at.path), juce::dontSendNotification);
        mGainReadout->setEnabled (true);
        mGainReadout->mSlider.setValue (vertical, juce::dontSendNotification);
    }
    else
    {
        mQReadout->mSlider.setValue (vertical, juce::dontSendNotification);
        mGainReadout->setEnabled (false);
        mGainReadout->mSlider.setValue (0.0, juce::dontSendNotification);
    }
}

void QRVTiravo_UIControlBar::_showType (int filterType)
{
    // A type the list does not offer shows its name with nothing selected: the filter keeps its
    // type until another is chosen (_updateTo keeps the record's type while none is).
    auto& box = mFilterTypeDropdown->getComboBox();
    // Type 4 selects id 5. Type 8 takes entry 8 - 7 = 1, "All Pass", and leaves the selected id at
    // 0. A number beyond both lists gives an empty text, as a StringArray does for an index out of
    // range.
    if (juce::isPositiveAndBelow (filterType, offeredTypeNames.size()))
        box.setSelectedId (filterType + 1, juce::dontSendNotification);
    else
        box.setText (furtherTypeNames[filterType - offeredTypeNames.size()], juce::dontSendNotification);
}

// Asks the graph on each call instead of keeping an index, which would go stale when filters or
// points before this one are added or removed.
QRVTiravoEditModel::Selection QRVTiravo_UIControlBar::_shownPoint() const noexcept
{
    return mSelectedPath != nullptr && mSelectedPoint != nullptr ? mGraph->locate (mSelectedPoint) : QRVTiravoEditModel::Selection {};
}

// Does not begin a gesture: the callbacks do so beforehand, which lets the many calls of one drag
// share a single undo step.
void QRVTiravo_UIControlBar::_updateTo()
{
    const auto at = _shownPoint();
    if (at.path < 0)
        return;

    auto& model = mGraph->getEditModel();
    const auto& record = model.getPaths()[(size_t) at.path];
    QRVTiravoEditModel::FilterValues values;
    const auto typeId = mFilterTypeDropdown->getComboBox().getSelectedId();
    const auto routing = mRoutingDropdown->getComboBox().getSelectedId();
    // Id 0 means that nothing is selected, as for type 8 shown by name alone; the record's own
    // number then goes back unchanged.
    values.filterType = typeId > 0 ? typeId - 1 : record.filterType;
    values.routing = routing > 0 ? routing : record.routing;

    const auto frequency = mFreqReadout->mSlider.getValue();
    // The same choice as in _showPointValues: the read-out that shows the height is the one that
    // sets it.
    const auto vertical = (float) (hasGain (values.filterType) ? mGainReadout : mQReadout)->mSlider.getValue();
    const auto qDecibels = (float) mQReadout->mSlider.getValue();
    // Checked before any write, so one unusable read-out leaves the whole filter untouched.
    if (! (std::isfinite (frequency) && std::isfinite (vertical) && std::isfinite (qDecibels)))
        return;

    // The Q read-out holds the height of a filter without gain: its own Q stays.
    if (hasGain (values.filterType))
        values.qDecibels = qDecibels;

    const juce::Point<float> size ((float) model.getWidth(), (float) model.getHeight());
    // The reverse of _showPointValues, with the same maximum gain and height, or showing and
    // writing would disagree. A fraction of 0.5 on a graph 800 pixels wide gives x = 400.
    values.position = { size.x * frequencyToFraction (frequency), QRVTiravo_Helpers::gainToY (vertical, model.getMaxGain(), size.y) };
    // The record is a reference into the model's own list, so it is read before this call and not
    // after it.
    model.setFilterValues (at.path, at.point, values);
}

void QRVTiravo_UIControlBar::_updateFilterSelector()
{
    auto& selector = mFilterSelector->getComboBox();
    const auto count = mGraph->getEditModel().getNumPaths();

    // The items are plain numbers, so only a new count needs a refill. The cached count starts at
    // -1, which makes the first call fill the list even when there are no filters.
    if (count != mCachedPathCount)
    {
        mCachedPathCount = count;
        selector.clear (juce::dontSendNotification);
        for (int i = 0; i < count; ++i)
            selector.addItem (juce::String (i + 1), i + 1);
    }

    // Follows the refill, because clearing the list drops the selection. No selected filter gives
    // -1 + 1 = 0, the id for none. The notification arrives later in _selectorChosen, which
    // ignores it when it names the filter already selected.
    selector.setSelectedId (mGraph->indexOfPath (mSelectedPath) + 1, juce::sendNotificationAsync);
    mFilterSelector->setVisible (selector.getNumItems() > 0);
}

// Hidden controls keep their bounds, so the dividers that paint derives from them stay in place.
void QRVTiravo_UIControlBar::_showValues (bool shouldShow)
{
    for (auto* readout : { mFreqReadout.get(), mQReadout.get(), mGainReadout.get() })
        readout->mSlider.setVisible (shouldShow);
    mRoutingDropdown->setVisible (shouldShow);
    mFilterTypeDropdown->setVisible (shouldShow);
}

//==============================================================================
void QRVTiravo_UIControlBar::_selectorChosen()
{
    // The index is -1 when nothing is selected. As notifications can arrive late, filters may have
    // gone in the meantime, hence the comparison with the present count.
    const auto index = mFilterSelector->getComboBox().getSelectedItemIndex();
    if (index < 0 || index >= mGraph->getEditModel().getNumPaths() || index == mGraph->indexOfPath (mSelectedPath))
        return;

    mGraph->select ({ index, QRVTiravoEditModel::filterPoint });
}

// Changing a peak at 6 dB to a low pass first puts 6 into the Q read-out, and _updateTo then reads
// it back as the same height; otherwise the peak's own Q would become the height. The other way
// round, the gain read-out still holds the 0 of a type without gain, and the point would jump to 0
// dB.
void QRVTiravo_UIControlBar::_typeChosen()
{
    const auto at = _shownPoint();
    if (at.path < 0)
        return;

    mGraph->getEditModel().beginGesture();
    const auto chosen = mFilterTypeDropdown->getComboBox().getSelectedId() - 1;
    // Still the former type: the combo box has changed, but the record does so only in _updateTo.
    const auto type = mGraph->getEditModel().getPaths()[(size_t) at.path].filterType;

    // Between a type with gain and one without, the point's height changes its meaning: the
    // read-outs take it in its new meaning first, so that the point stays where it is.
    if (chosen >= 0 && hasGain (chosen) != hasGain (type))
        _showPointValues (chosen);

    _updateTo();
}

// Routing does not change what the height means, so the read-outs need no refill as they do in
// _typeChosen.
void QRVTiravo_UIControlBar::_routingChosen()
{
    mGraph->getEditModel().beginGesture();
    _updateTo();
}

// As with redo and delete, the bar does not refresh itself here; the graph hears of the change
// through the model's listener.
void QRVTiravo_UIControlBar::_undo()
{
    mGraph->getEditModel().undo();
}

void QRVTiravo_UIControlBar::_redo()
{
    mGraph->getEditModel().redo();
}

// Deletes what the model has selected and does not pass the bar's own view pointers, so both must
// stand for the same selection.
void QRVTiravo_UIControlBar::_delete()
{
    mGraph->getEditModel().deleteSelection();
}

//==============================================================================
void QRVTiravo_UIControlBar::resized()
{
    mBackgroundPath.clear();
    // The half-pixel offset centres the one-pixel outline on whole pixels: a width of 700 runs
    // from 0.5 to 699.5. The lower limit of 0 keeps a bar without size from giving a negative
    // rectangle.
    mBackgroundPath.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (getWidth() - 1, 0), (float) juce::jmax (getHeight() - 1, 0), 4.0f);
    mComponentShadow->setShadowPath (mBackgroundPath);

    auto area = getLocalBounds();
    mFilterSelector->setBounds (takeSlice (area, selectorWidth));
    mFilterTypeDropdown->setBounds (takeSlice (area, typeSliceWidth).reduced (mDropdownInset, 0));
    mFreqReadout->setBounds (takeSlice (area, frequencyWidth));
    mQReadout->setBounds (takeSlice (area, qWidth));
    mGainReadout->setBounds (takeSlice (area, gainWidth));
    mRoutingDropdown->setBounds (takeSlice (area, routingSliceWidth).reduced (mDropdownInset, 0));
    mUndoButton->setBounds (takeSlice (area, undoRedoWidth));
    mRedoButton->setBounds (takeSlice (area, undoRedoWidth));
    // The slices before add up to 684 pixels, so a bar 720 wide leaves 36 for the delete button.
    mDeleteButton->setBounds (area);
}

void QRVTiravo_UIControlBar::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient::vertical (Colors::MONO_600, 0.0f, Colors::MONO_700, h));
    g.fillPath (mBackgroundPath);
    g.setGradientFill (juce::ColourGradient::vertical (Colors::MONO_400, 0.0f, Colors::MONO_600, h));
    g.strokePath (mBackgroundPath, juce::PathStrokeType (1.0f));

    g.setColour (Colors::MONO_400);
    // Adding the inset back to a dropdown's right edge gives the end of its slice: the type
    // dropdown ends at 199, its divider stands at 209. Undo and redo share one section, so there
    // is no line between them.
    for (const auto x : { mFilterSelector->getRight(), mFilterTypeDropdown->getRight() + mDropdownInset, mFreqReadout->getRight(),
                          mQReadout->getRight(), mGainReadout->getRight(), mRoutingDropdown->getRight() + mDropdownInset,
                          mRedoButton->getRight() })
        g.fillRect ((float) x, 3.0f, 1.0f, h - 6.0f);

    // Two dots in the selected filter's colour on either side of its number.
    const auto& selector = mFilterSelector->getComboBox();
    const auto selected = mGraph->indexOfPath (mSelectedPath);
    if (selector.getNumItems() > 0 && mFilterSelector->isVisible() && selector.getSelectedId() != 0 && selected >= 0)
    {
        g.setColour (QRVTiravo_Helpers::getColourForIndex (selected));
        const auto y = h / 2.0f - 1.5f;
        // The dots mirror each other: each begins 21 pixels in from its side of the selector and
        // is 4 wide, hence the 25 on the right.
        g.fillEllipse ((float) mFilterSelector->getX() + 21.0f, y, 4.0f, 4.0f);
        g.fillEllipse ((float) mFilterSelector->getRight() - 25.0f, y, 4.0f, 4.0f);
    }
}

// Puts a dash in place of the number when there are filters but no point is shown. It is drawn
// here because the selector is a child and would cover anything drawn there by paint.
void QRVTiravo_UIControlBar::paintOverChildren (juce::Graphics& g)
{
    if ((mSelectedPath != nullptr && mSelectedPoint != nullptr) || mFilterSelector->getComboBox().getNumItems() == 0)
        return;

    g.setFont (QRVInterfaceDefines::Fonts::INTERTEXT_SM());
    g.setColour (Colors::MONO_000);
    g.drawText ("-", mFilterSelector->getBounds(), juce::Justification::centred, false);
}
