#pragma once

#include "ui/eqeditor/QRVTiravo_GraphFace.h"
#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/controls/QRVDropdown.h"
#include "ui/widgets/controls/QRVValueReadoutSlider.h"

#include <memory>

/** The strip under the equaliser graph that shows and edits the selected filter: its number, type,
    frequency, Q and gain, its routing, and the undo, redo and delete commands.

    The vertical position of a point means the gain for the types with gain (peak and shelves)
    and the Q for the others: the read-outs show whichever it is. The bar shows a selection without
    recording anything (updateFromPoint), reading the edit model; a change of one of its controls
    is an operation of the model (_updateTo: setFilterValues; delete, undo, redo), which moves the
    selected point or changes the filter and records one edit. Typed "nan" or "inf" never reaches
    a filter: the read-out keeps its value. It knows the graph only through its face.

    Message thread only. */
class QRVTiravo_UIControlBar : public QRVComponent
{
public:
    QRVTiravo_UIControlBar (QRVProcessorInterface* processorInterface, QRVTiravo_GraphFace* graph);
    ~QRVTiravo_UIControlBar() override;

    /** Shows a selection of the graph's views; either may be null. */
    void updateFromPoint (QRVTiravo_UIPath* path, QRVTiravo_UIPointBase* point);
    /** Refills the filter selector when the number of filters changed and selects the graph's
        selected filter. */
    void _updateFilterSelector();
    /** Hands the controls' values for the selected filter and point to the model, which records
        the edit. */
    void _updateTo();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Whether a filter type uses the gain (peak, low shelf, high shelf). */
    static bool hasGain (int filterType) noexcept;

    int mCachedPathCount = -1;
    const int mDropdownInset = 10;
    std::unique_ptr<QRVDropdown> mFilterSelector;
    std::unique_ptr<QRVDropdown> mFilterTypeDropdown;
    std::unique_ptr<QRVDropdown> mRoutingDropdown;
    std::unique_ptr<QRVValueReadoutSlider> mFreqReadout;
    std::unique_ptr<QRVValueReadoutSlider> mQReadout;
    std::unique_ptr<QRVValueReadoutSlider> mGainReadout;
    std::unique_ptr<QRVButton> mDeleteButton;
    std::unique_ptr<QRVButton> mUndoButton;
    std::unique_ptr<QRVButton> mRedoButton;
    /** The views shown, as the graph gave them (a filter of one point through that point); the
        bar only compares them and asks the graph's face where they stand. */
    QRVTiravo_UIPath* mSelectedPath = nullptr;
    QRVTiravo_UIPointBase* mSelectedPoint = nullptr;
    QRVTiravo_GraphFace* mGraph = nullptr;
    juce::Path mBackgroundPath;

private:
    std::unique_ptr<QRVValueReadoutSlider> _makeReadout (const juce::String& label, const juce::String& tooltip);
    std::unique_ptr<QRVDropdown> _makeLabelledDropdown (const juce::String& label, const juce::StringArray& items,
                                                        const juce::String& tooltip);
    std::unique_ptr<QRVButton> _makeButton (const void* svg, int svgSize, const juce::String& tooltip);

    void _selectorChosen();
    void _typeChosen();
    void _routingChosen();
    void _undo();
    void _redo();
    void _delete();
    void _showValues (bool shouldShow);
    /** Shows a filter's type: its item, or the name of a type the list does not offer. */
    void _showType (int filterType);
    /** Fills the read-outs from the shown point as a filter of the type reads its height. */
    void _showPointValues (int filterType);
    /** Where the shown point stands in the model; path -1 for nowhere. */
    QRVTiravoEditModel::Selection _shownPoint() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravo_UIControlBar)
};
