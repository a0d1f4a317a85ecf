#include "ui/widgets/topbar/QRVTopBarSaveButton.h"

#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/presets/QRVSubPresetActions.h"
#include "core/settings/QRVFolderManager.h"
#include "services/issues/QRVIssueDiskPermissionsFailed.h"

namespace
{
    const juce::String subPresetExtension { ".xml" };

    /** The dialog does not add the extension to a typed name: the file gets it here. */
    juce::File withSubPresetExtension (const juce::File& file)
    {
        return file.hasFileExtension (subPresetExtension) ? file : file.getSiblingFile (file.getFileName() + subPresetExtension);
    }
}

QRVTopBarSaveButton::QRVTopBarSaveButton (QRVProcessorInterface* processorInterface)
    : QRVButton (processorInterface)
{
    setName ("Save");
    setButtonText ("Save");
}

QRVTopBarSaveButton::~QRVTopBarSaveButton()
{
    // The chooser goes first: its callback must not find a half-destroyed button.
    mFileChooser.reset();
}

void QRVTopBarSaveButton::setSaveDialog (SaveDialog dialog)
{
    mSaveDialog = std::move (dialog);
}

void QRVTopBarSaveButton::mouseDown (const juce::MouseEvent& event)
{
    QRVButton::mouseDown (event);

    const auto userFolder = QRVFolderManager::getUserSubPresetsFolder (mSubPresetGroupName);
    ChosenCallback onChosen = [safeThis = juce::Component::SafePointer<QRVTopBarSaveButton> (this)] (const juce::File& chosen)
    {
        if (safeThis != nullptr)
            safeThis->_saveTo (chosen);
    };

    if (mSaveDialog != nullptr)
        mSaveDialog (userFolder, std::move (onChosen));
    else
        _launchNativeDialog (userFolder, std::move (onChosen));
}

void QRVTopBarSaveButton::_launchNativeDialog (const juce::File& startFolder, ChosenCallback onChosen)
{
    mFileChooser = std::make_unique<juce::FileChooser> ("Save preset", startFolder, "*" + subPresetExtension, true);
    mFileChooser->launchAsync (juce::FileBrowserComponent::saveMode
                                   | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting,
                               [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser)
                               {
                                   onChosen (chooser.getResult());
                               });
}

//==============================================================================
void QRVTopBarSaveButton::_saveTo (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto file = withSubPresetExtension (chosen);
    if (! _isAcceptable (file))
        return;

    auto* presets = mProcessorInterface->getPresetManagerInterface();
    auto* actions = presets != nullptr ? presets->getSubPresetActions() : nullptr;
    if (actions == nullptr)
        return;

    const auto name = file.getFileNameWithoutExtension();
    const auto document = actions->getStandardSubPreset (mNodeID, name);

    if (! document.isValid() || ! actions->writeSubPresetFile (document, file))
    {
        _queueNotification ("Preset could not be saved",
                            "Writing \"" + file.getFileName() + "\" failed; nothing was changed. Please try again.");
        return;
    }

    actions->setSubPresetName (mNodeID, name);

    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (subPresetSavedMessage, mSubPresetGroupName);

    if (auto* analytics = mProcessorInterface->getAnalyticsManagerInterface())
        analytics->pushSessionEvent (QRVEventType::SubPresetSaved);
}

bool QRVTopBarSaveButton::_isAcceptable (const juce::File& file)
{
    const auto trimmedName = file.getFileName().trim();
    const auto forbidden = QRVFolderManager::findForbiddenCharacters (trimmedName);

    // Sub-presets lie exactly one folder below a group folder: root/<group>/<folder>/<name>.xml.
    const auto root = QRVFolderManager::getSubPresetsRootFolder();
    const auto grandparent = file.getParentDirectory().getParentDirectory().getParentDirectory();
    if (! grandparent.getFullPathName().equalsIgnoreCase (root.getFullPathName()))
    {
        _queueNotification ("Invalid preset location", "Please select a valid location such as the \"User\" folder.");
        return false;
    }

    if (! QRVIssues::DiskPermissionsFailed::checkAccess (mProcessorInterface, file))
        return false;

    if (trimmedName == subPresetExtension)
    {
        _queueNotification ("Empty preset name", "Enter a name for your preset, and try again.");
        return false;
    }

    if (forbidden.isNotEmpty())
    {
        _queueNotification ("Incompatible preset name", "Preset names cannot contain \"" + forbidden + "\"");
        return false;
    }

    return true;
}

void QRVTopBarSaveButton::_queueNotification (const juce::String& message, const juce::String& subMessage)
{
    if (auto* issues = mProcessorInterface->getActionableIssueManager())
        issues->addNotification (QRVNotificationIcon::urgent, message, subMessage, {});
}
