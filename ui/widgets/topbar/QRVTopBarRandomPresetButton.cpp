#include "ui/widgets/topbar/QRVTopBarRandomPresetButton.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"

namespace
{
    QRVSubPresetActions* getSubPresetActions (QRVProcessorInterface* processorInterface)
    {
        auto* presets = processorInterface->getPresetManagerInterface();
        return presets != nullptr ? presets->getSubPresetActions() : nullptr;
    }

    bool isSameFolder (const juce::File& first, const juce::File& second)
    {
        return first.getFullPathName().equalsIgnoreCase (second.getFullPathName());
    }
}

QRVTopBarRandomPresetButton::QRVTopBarRandomPresetButton (QRVProcessorInterface* processorInterface)
    : QRVButton (processorInterface)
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

    auto* actions = getSubPresetActions (mProcessorInterface);
    if (actions == nullptr)
        return;

    const auto candidates = getCandidateFiles();
    if (candidates.isEmpty())
        return;

    const auto& picked = candidates.getReference (_pickIndex (candidates.size()));
    actions->loadSubPreset (picked, actions->getStandardSubPresetLoadFunction (mNodeID), mSubPresetGroupName, true);
}

juce::Array<juce::File> QRVTopBarRandomPresetButton::getCandidateFiles()
{
    juce::Array<juce::File> candidates;
    auto* actions = getSubPresetActions (mProcessorInterface);
    if (actions == nullptr)
        return candidates;

    const auto userFolder = QRVFolderManager::getUserSubPresetsFolder (mSubPresetGroupName);
    const auto presentName = actions->getSubPresetName (mNodeID);

    for (const auto& file : actions->_getMasterFileList (mSubPresetGroupName))
    {
        const auto name = file.getFileNameWithoutExtension();
        const bool isUsersDefault = isSameFolder (file.getParentDirectory(), userFolder) && name.equalsIgnoreCase (defaultSubPresetName);
        const bool isPresent = presentName.isNotEmpty() && name.equalsIgnoreCase (presentName);

        if (! isUsersDefault && ! isPresent)
            candidates.add (file);
    }
    return candidates;
}

int QRVTopBarRandomPresetButton::_pickIndex (int numCandidates) const
{
    // A fresh generator per press, seeded afresh, picks uniformly.
    const auto index = mRandomIndexSource != nullptr ? mRandomIndexSource (numCandidates) : juce::Random().nextInt (numCandidates);
    return juce::jlimit (0, numCandidates - 1, index);
}
