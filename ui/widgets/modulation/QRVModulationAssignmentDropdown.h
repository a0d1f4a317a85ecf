#pragma once

#include "ui/widgets/bases/QRVComponent.h"

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

/** The small arrow of a knob container whose menu leads to the modulation matrix for the
    parameter ("View in Mod Matrix", only while the matrix is enabled) and to the panel of an
    assigned modulator. Message thread. */
class QRVModulationAssignmentDropdown : public QRVComponent,
                                        public juce::SettableTooltipClient
{
public:
    explicit QRVModulationAssignmentDropdown (QRVProcessorInterface* processorInterface);
    ~QRVModulationAssignmentDropdown() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Called before the matrix opens. */
    std::function<void()> mViewInModMatrixCallback;
    /** The arrow, rebuilt by resized. */
    juce::Path mArrowPath;
    int mParameterIndex = -1;

private:
    void _runMenuChoice (int result);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVModulationAssignmentDropdown)
};
