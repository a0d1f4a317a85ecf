/*
 * Picks a random sub-preset file for a node and has the sub-preset actions load it.
 * loadRandomSubPreset takes its choices from getCandidateFiles, turns a random number into an
 * index and passes that file on. Both methods stop early when the preset service is absent.
 */
#include "core/presets/QRVRandomSubPresetAction.h"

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

    // Ignores case, so two folders whose paths differ only in case count as one.
    bool isSameFolder (const juce::File& first, const juce::File& second)
    {
        return first.getFullPathName().equalsIgnoreCase (second.getFullPathName());
    }
}

QRVRandomSubPresetAction::QRVRandomSubPresetAction (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
}

juce::Array<juce::File> QRVRandomSubPresetAction::getCandidateFiles (int nodeID, const juce::String& group)
{
    juce::Array<juce::File> candidates;
    auto* actions = getSubPresetActions (mProcessorInterface);
    if (actions == nullptr)
        return candidates;

    const auto userFolder = QRVFolderManager::getUserSubPresetsFolder (group);
    const auto presentName = actions->getSubPresetName (nodeID);

    for (const auto& file : actions->_getMasterFileList (group))
    {
        const auto name = file.getFileNameWithoutExtension();
        // Both conditions must hold: a "Default" in any other folder stays a candidate.
        const bool isUsersDefault = isSameFolder (file.getParentDirectory(), userFolder) && name.equalsIgnoreCase (defaultSubPresetName);
        // A node without a sub-preset name excludes nothing on this ground.
        const bool isPresent = presentName.isNotEmpty() && name.equalsIgnoreCase (presentName);

        if (! isUsersDefault && ! isPresent)
            candidates.add (file);
    }
    return candidates;
}

bool QRVRandomSubPresetAction::loadRandomSubPreset (int nodeID, const juce::String& group, const RandomIndexSource& randomIndexSource)
{
    auto* actions = getSubPresetActions (mProcessorInterface);
    if (actions == nullptr)
        return false;

    const auto candidates = getCandidateFiles (nodeID, group);
    // Also reached when the group's only file is the one the node holds. The index below needs at
    // least one candidate, since the upper limit would otherwise be -1.
    if (candidates.isEmpty())
        return false;

    // A fresh generator per pick, seeded afresh, picks uniformly.
    const auto numCandidates = candidates.size();
    // With 4 candidates, an answer of 7 becomes 3 and -2 becomes 0, so getReference stays inside
    // the array whatever the source returns.
    const auto index = juce::jlimit (0, numCandidates - 1,
                                     randomIndexSource != nullptr ? randomIndexSource (numCandidates) : juce::Random().nextInt (numCandidates));
    return actions->loadSubPreset (candidates.getReference (index), actions->getStandardSubPresetLoadFunction (nodeID), group, true);
}
