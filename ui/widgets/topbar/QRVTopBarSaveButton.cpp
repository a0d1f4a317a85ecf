/*
 * Turns a press into a saved file in three steps: mouseDown builds a callback, a dialog answers it
 * with a file, and _saveTo passes that file to a save action. The group name is read at the press
 * for the start folder and again, with the node ID, when the answer arrives, so both must be set
 * before a press.
 */
#include "ui/widgets/topbar/QRVTopBarSaveButton.h"

#include "core/presets/QRVSaveSubPresetAction.h"
#include "core/settings/QRVFolderManager.h"
#include "services/issues/QRVIssueDiskPermissionsFailed.h"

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
    // An injected dialog may still answer after the destructor has run, so the callback holds a
    // SafePointer, which turns null once the button is deleted.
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
    // launchAsync returns at once, so a member keeps the chooser alive; another press replaces it
    // and destroys the earlier one.
    mFileChooser = std::make_unique<juce::FileChooser> ("Save preset", startFolder, "*" + QRVSaveSubPresetAction::subPresetExtension, true);
    mFileChooser->launchAsync (juce::FileBrowserComponent::saveMode
                                   | juce::FileBrowserComponent::canSelectFiles
                                   | juce::FileBrowserComponent::warnAboutOverwriting,
                               [onChosen = std::move (onChosen)] (const juce::FileChooser& chooser)
                               {
                                   onChosen (chooser.getResult());
                               });
}

void QRVTopBarSaveButton::_saveTo (const juce::File& chosen)
{
    // A cancelled native dialog also arrives here, with an empty file.
    auto* processorInterface = mProcessorInterface;
    QRVSaveSubPresetAction action (processorInterface, [processorInterface] (const juce::File& file)
    {
        return QRVIssues::DiskPermissionsFailed::checkAccess (processorInterface, file);
    });
    action.save (mNodeID, mSubPresetGroupName, chosen);
}
