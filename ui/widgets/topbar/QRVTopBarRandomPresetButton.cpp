/*
 * Turns a press into a random sub-preset load by passing the node, group and index source to the
 * action object, which does the picking and loading.
 */
#include "ui/widgets/topbar/QRVTopBarRandomPresetButton.h"

QRVTopBarRandomPresetButton::QRVTopBarRandomPresetButton (QRVProcessorInterface* processorInterface)
    : QRVButton (processorInterface),
      mAction (processorInterface)
{
    setName ("Random");
    setButtonText ("Random");
}

QRVTopBarRandomPresetButton::~QRVTopBarRandomPresetButton() = default;

void QRVTopBarRandomPresetButton::setRandomIndexSource (RandomIndexSource source)
{
    mRandomIndexSource = std::move (source);
}

void QRVTopBarRandomPresetButton::mouseDown (const juce::MouseEvent& event)
{
    QRVButton::mouseDown (event);
    // Node and group are read at each press, so later changes to them take effect.
    mAction.loadRandomSubPreset (mNodeID, mSubPresetGroupName, mRandomIndexSource);
}

juce::Array<juce::File> QRVTopBarRandomPresetButton::getCandidateFiles()
{
    return mAction.getCandidateFiles (mNodeID, mSubPresetGroupName);
}
