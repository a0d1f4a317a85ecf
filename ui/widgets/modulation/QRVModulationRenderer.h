#pragma once

#include "ui/widgets/bases/QRVComponent.h"

#include <memory>

class QRVModulationSlider;
class QRVModulationAssignmentDropdown;

/** What a modulation container shows of its parameter's focused connection: a depth knob bound to
    the connection's amount, beside the assignment dropdown, which stays hidden. The container
    shows the renderer only while that connection exists, which in this product it never does.

    The renderer owns both controls: the knob fills a square at the right end, as tall as the
    renderer; the dropdown, when shown, the strip left of it. It paints nothing itself. Message
    thread only. */
class QRVModulationRenderer : public QRVComponent
{
public:
    explicit QRVModulationRenderer (QRVProcessorInterface* processorInterface);
    ~QRVModulationRenderer() override;

    /** Binds the depth knob to the focused connection of the parameter (or to none when the
        connection does not exist) and hides the dropdown. Nothing without a parameter. */
    void updateModulationState();

    void resized() override;

    //==============================================================================
    std::unique_ptr<QRVModulationSlider> mModulationSlider;
    std::unique_ptr<QRVModulationAssignmentDropdown> mModulationAssignmentDropdown;
    /** The parameter, or -1 while none is given. */
    int mParameterIndex = -1;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVModulationRenderer)
};
