/*
 * Turns the file a user chose into a saved sub-preset. save completes the extension, lets
 * _isAcceptable judge place and name, then has the sub-preset actions build the document and write
 * it. A step runs only when the one before it succeeded, and the returned value tells where it
 * stopped. The node's new name, the bus message and the session event come after the write, so
 * none of them can speak of a file that was not written.
 */
#include "core/presets/QRVSaveSubPresetAction.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"

QRVSaveSubPresetAction::QRVSaveSubPresetAction (QRVProcessorInterface* processorInterface, AccessCheck accessCheck)
    : mProcessorInterface (processorInterface),
      mAccessCheck (std::move (accessCheck))
{
    jassert (mAccessCheck != nullptr);
}

juce::File QRVSaveSubPresetAction::withSubPresetExtension (const juce::File& chosen)
{
    // Not getSiblingFile, which reads a name starting with "~" as a home folder ("~Warm.xml" as
    // the home of a user "Warm.xml", a relative path when there is none).
    return chosen.hasFileExtension (subPresetExtension) ? chosen : juce::File (chosen.getFullPathName() + subPresetExtension);
}

QRVSaveSubPresetAction::Result QRVSaveSubPresetAction::save (int nodeID, const juce::String& group, const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return Result::cancelled;

    const auto file = withSubPresetExtension (chosen);
    if (! _isAcceptable (file))
        return Result::refused;

    auto* presets = mProcessorInterface->getPresetManagerInterface();
    auto* actions = presets != nullptr ? presets->getSubPresetActions() : nullptr;
    const auto name = file.getFileNameWithoutExtension();
    // Without a preset manager or its actions the document stays invalid, so that case shares the
    // failure branch below. The validity test there must stay first: it keeps a null actions
    // pointer from being used.
    const auto document = actions != nullptr ? actions->getStandardSubPreset (nodeID, name) : juce::ValueTree();

    if (! document.isValid() || ! actions->writeSubPresetFile (document, file))
    {
        _queueNotification ("Preset could not be saved",
                            "Writing \"" + file.getFileName() + "\" failed; nothing was changed. Please try again.");
        return Result::failed;
    }

    actions->setSubPresetName (nodeID, name);

    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (subPresetSavedMessage, group);

    if (auto* analytics = mProcessorInterface->getAnalyticsManagerInterface())
        analytics->pushSessionEvent (QRVEventType::SubPresetSaved);

    return Result::saved;
}

bool QRVSaveSubPresetAction::_isAcceptable (const juce::File& file)
{
    const auto trimmedName = file.getFileName().trim();

    // Sub-presets lie exactly one folder below a group folder: root/<group>/<folder>/<name>.xml.
    const auto root = QRVFolderManager::getSubPresetsRootFolder();
    // For root/Bass/User/Warm.xml the three steps up are User, Bass and root, which matches. A
    // file lying directly in Bass ends one folder above the root and is refused.
    const auto grandparent = file.getParentDirectory().getParentDirectory().getParentDirectory();
    if (! grandparent.getFullPathName().equalsIgnoreCase (root.getFullPathName()))
    {
        _queueNotification ("Invalid preset location", "Please select a valid location such as the \"User\" folder.");
        return false;
    }

    if (mAccessCheck == nullptr || ! mAccessCheck (file))
        return false;

    // A name of nothing but spaces, "  .xml", trims to the bare extension and is caught here too.
    // Trimming serves the checks alone: the file keeps the name as chosen.
    if (trimmedName == subPresetExtension)
    {
        _queueNotification ("Empty preset name", "Enter a name for your preset, and try again.");
        return false;
    }

    const auto forbidden = QRVFolderManager::findForbiddenCharacters (trimmedName);
    if (forbidden.isNotEmpty())
    {
        _queueNotification ("Incompatible preset name", "Preset names cannot contain \"" + forbidden + "\"");
        return false;
    }

    return true;
}

void QRVSaveSubPresetAction::_queueNotification (const juce::String& message, const juce::String& subMessage)
{
    if (auto* issues = mProcessorInterface->getActionableIssueManager())
        issues->addNotification (QRVNotificationIcon::urgent, message, subMessage, {});
}
