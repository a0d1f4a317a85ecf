#pragma once

#include "ui/widgets/controls/QRVButton.h"
#include "ui/widgets/bases/QRVComponent.h"
#include "ui/widgets/controls/QRVDropdown.h"
#include "ui/widgets/controls/QRVValueReadoutSlider.h"

#include <memory>

class QRVTiravoComponent;
class QRVTiravo_UIPath;
class QRVTiravo_UIPointBase;

/** The strip under the equaliser graph that shows and edits the selected filter: its number, type,
    frequency, Q and gain, its routing, and the undo, redo and delete commands.

    The vertical position of a point means the gain for the types with gain (peak and shelves)
    and the Q for the others: the read-outs show whichever it is. The bar shows a selection without
    recording anything (updateFromPoint); a change of one of its controls moves the selected point
    or changes the filter and records one edit (_updateTo). Typed "nan" or "inf" never reaches a
    filter: the read-out keeps its value.

    Message thread only. */
class QRVTiravo_UIControlBar : public QRVComponent
{
public:
    QRVTiravo_UIControlBar (QRVProcessorInterface* processorInterface, QRVTiravoComponent* graph);
    ~QRVTiravo_UIControlBar() override;

    /** Shows a selection; either may be null. */
    void updateFromPoint (QRVTiravo_UIPath* path, QRVTiravo_UIPointBase* point);
    /** Refills the filter selector when the number of filters changed and selects the graph's
        selected filter. */
    void _updateFilterSelector();
    /** Writes the controls' values into the selected filter and point and records the edit. */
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
    QRVTiravo_UIPath* mSelectedPath = nullptr;
    QRVTiravo_UIPointBase* mSelectedPoint = nullptr;
    QRVTiravoComponent* mGraphComponent = nullptr;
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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravo_UIControlBar)
};
