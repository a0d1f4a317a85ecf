#pragma once

#include "ui/widgets/controls/QRVButton.h"

#include <functional>
#include <memory>

/** The preset bar's save button: a press asks for a file name in the group's "User" folder and
    hands the choice to QRVSaveSubPresetAction, which checks it, saves the node's present state
    there as a sub-preset and tells the user of a refusal or a failure. The dialog is asynchronous;
    an answer that comes after the button is gone is dropped. Message thread. */
class QRVTopBarSaveButton : public QRVButton
{
public:
    /** Receives the chosen file, or an empty juce::File when the user cancelled. */
    using ChosenCallback = std::function<void (const juce::File& chosen)>;
    /** Shows a save dialog that starts in the folder and answers, now or later, through the callback. */
    using SaveDialog = std::function<void (const juce::File& startFolder, ChosenCallback onChosen)>;

    explicit QRVTopBarSaveButton (QRVProcessorInterface* processorInterface);
    ~QRVTopBarSaveButton() override;

    /** Runs the button's press handling, then opens the save dialog; for any mouse button. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** Replaces the native dialog (tests answer it themselves). */
    void setSaveDialog (SaveDialog dialog);

    /** Set by the preset bar right after construction. */
    int mNodeID = -1;
    juce::String mSubPresetGroupName;

private:
    void _launchNativeDialog (const juce::File& startFolder, ChosenCallback onChosen);
    void _saveTo (const juce::File& chosen);

    SaveDialog mSaveDialog;
    std::unique_ptr<juce::FileChooser> mFileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTopBarSaveButton)
};
