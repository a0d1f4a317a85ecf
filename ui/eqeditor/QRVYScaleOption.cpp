/*
 * Lets the user choose the graph's gain range and shows the one in force. A choice goes from the
 * combo box through _chosen to the edit model; the way back is the callback that setGraph installs
 * on the graph, which selects without a notification, so following a range never counts as a
 * choice.
 */
#include "ui/eqeditor/QRVYScaleOption.h"

#include "definitions/QRVInterfaceDefines.h"
#include "definitions/tooltips/QRVTiravoTooltips.h"

namespace
{
    namespace Colors = QRVInterfaceDefines::Colors;
}

QRVYScaleOption::QRVYScaleOption (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface),
      mDropdown (std::make_unique<QRVDropdown> (processorInterface))
{
    mComponentShadow->setShadowEnabled (true);
    mComponentShadow->setMode ((QRVNewShadowsMode) 19);

    // The text across the whole dropdown, the down arrow 6 pixels in from its right edge.
    mDropdown->setStyle (QRVDropdownStyle::FlatText);
    auto& style = mDropdown->getStyle();
    style.mJustification = juce::Justification::centred;
    style.mTextColour = Colors::MONO_000;
    style.mShowShadow = false;
    style.mShowArrowButtons = false;
    style.mShowDividers = false;
    style.mShowDownArrow = true;
    style.mArrowButtonColours.mOffColour = Colors::PURPS_200;
    style.mArrowButtonColours.mOffHoverColour = Colors::PURPS_200;
    style.mArrowMargin = 0;
    style.mArrowButtonWidth = 0;
    style.mFont = QRVInterfaceDefines::Fonts::INTERTEXT_SM();
    mDropdown->updateFromDropdownStyle();

    auto& box = mDropdown->getComboBox();
    // The order matters, as the position is cast to the scale: "18 dB" has id 2 but position 1, so
    // it becomes scale 1. Ids start at 1 because JUCE keeps 0 for no selection.
    box.addItem ("6 dB", 1);
    box.addItem ("18 dB", 2);
    box.addItem ("36 dB", 3);
    box.onChange = [this] { _chosen(); };
    box.setTooltip (QRVTiravoTooltips::GainScale);
    addAndMakeVisible (*mDropdown);
}

QRVYScaleOption::~QRVYScaleOption()
{
    // _graph() gives null once the graph's component has gone, so a dead graph is not touched
    // here.
    if (auto* graph = _graph())
        graph->mOnYScaleFollowed = nullptr;
}

void QRVYScaleOption::setGraph (QRVTiravo_GraphFace* graph)
{
    mGraph = graph;
    // The face is a plain pointer that cannot tell when it dangles, so its component is watched in
    // its place.
    mGraphComponent = graph != nullptr ? &graph->getGraphComponent() : nullptr;
    if (graph == nullptr)
        return;

    graph->mOnYScaleFollowed = [option = SafePointer<QRVYScaleOption> (this)] (QRVTiravo::DBYScale scale)
    {
        if (option != nullptr)
            option->mDropdown->getComboBox().setSelectedItemIndex ((int) scale, juce::dontSendNotification);
    };
    // The callback reports only later changes, so the present range is shown at once.
    mDropdown->getComboBox().setSelectedItemIndex ((int) graph->getEditModel().getYScale(), juce::dontSendNotification);
}

void QRVYScaleOption::_chosen()
{
    const auto index = mDropdown->getComboBox().getSelectedItemIndex();
    // The index is -1 when nothing is selected. Passing true marks the user's own edit, which
    // keeps every point's gain and can be undone.
    if (auto* graph = _graph(); graph != nullptr && index >= 0)
        graph->getEditModel().setYScale ((QRVTiravo::DBYScale) index, true);
}

void QRVYScaleOption::resized()
{
    // Cleared first, as adding a rectangle appends to the path; the shadow and paint share this
    // outline.
    mBackgroundPath.clear();
    mBackgroundPath.addRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) getHeight(), 6.0f);
    mComponentShadow->setShadowPath (mBackgroundPath);

    // Reaching past both edges: the text centres in the wider span.
    mDropdown->setBounds (-10, 0, getWidth() + 5, getHeight());
}

void QRVYScaleOption::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    g.setGradientFill (juce::ColourGradient::vertical (Colors::MONO_600, 0.0f, Colors::MONO_700, h));
    g.fillPath (mBackgroundPath);
    g.setGradientFill (juce::ColourGradient::vertical (Colors::MONO_400, 0.0f, Colors::MONO_600, h));
    g.strokePath (mBackgroundPath, juce::PathStrokeType (1.0f));
}
