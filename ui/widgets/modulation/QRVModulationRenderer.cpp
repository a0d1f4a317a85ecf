/*
 * Lays out a modulation slider and an assignment dropdown for one parameter and ties the slider to
 * the focused modulator's connection. The owner sets mParameterIndex and then calls
 * updateModulationState, again after each change of focus or connection. Each update detaches the
 * slider first and attaches it anew only if a connection exists.
 */
#include "ui/widgets/modulation/QRVModulationRenderer.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "ui/widgets/modulation/QRVModulationAssignmentDropdown.h"
#include "ui/widgets/modulation/QRVModulationSlider.h"
#include "ui/widgets/modulation/QRVModulationViewHelpers.h"

QRVModulationRenderer::QRVModulationRenderer (QRVProcessorInterface* processorInterface)
    : QRVComponent (processorInterface),
      mModulationSlider (std::make_unique<QRVModulationSlider> (processorInterface, this)),
      mModulationAssignmentDropdown (std::make_unique<QRVModulationAssignmentDropdown> (processorInterface))
{
    addAndMakeVisible (*mModulationSlider);
    addChildComponent (*mModulationAssignmentDropdown);
}

QRVModulationRenderer::~QRVModulationRenderer() = default;

void QRVModulationRenderer::resized()
{
    // The slider is a square at the right end and the dropdown gets the rest: at 60 x 20 the
    // slider starts at x = 40 and the dropdown is 40 wide. When the width does not exceed the
    // height, nothing is left for the dropdown.
    const int side = juce::jmin (getWidth(), getHeight());
    mModulationSlider->setBounds (getWidth() - side, 0, side, side);
    mModulationAssignmentDropdown->setBounds (0, 0, getWidth() - side, getHeight());
}

void QRVModulationRenderer::updateModulationState()
{
    if (mParameterIndex == -1)
        return;

    const int focused = QRVModulationViewHelpers::getFocusedModulator (mProcessorInterface);
    const int shown = QRVModulationViewHelpers::connectionExists (mProcessorInterface, mParameterIndex, focused) ? focused : -1;

    // Detaching comes before the index changes and happens even when nothing will be shown, so the
    // slider does not stay on the previous modulator's amount.
    mModulationSlider->disconnectFromNodes();
    mModulationSlider->mModulatorIndex = shown;

    if (shown != -1)
    {
        auto* parameters = mProcessorInterface != nullptr ? mProcessorInterface->getParameterManagerInterface() : nullptr;
        if (auto* parameter = parameters != nullptr ? parameters->getParameterForID (mParameterIndex) : nullptr)
        {
            const auto& info = parameter->getParamInfo();
            // The property is the modulation amount kept on the parameter's own node, under an
            // identifier specific to the shown modulator.
            mModulationSlider->setNodePropertyID (info.nodeID, info.getModIdentifier (QRVParamInfo::ModAmount, shown));
        }
    }

    mModulationAssignmentDropdown->setVisible (false);
}
