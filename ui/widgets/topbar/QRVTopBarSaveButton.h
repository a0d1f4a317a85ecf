#pragma once

#include "ui/widgets/controls/QRVButton.h"

#include <functional>
#include <memory>

/** The preset bar's save button: a press asks for a file name in the group's "User" folder and
    saves the node's present state there as a sub-preset.

    The flow ends in the dialog's callback (the dialog is asynchronous): the chosen place and name
    are checked (depth below the sub-preset root, write access, empty name, forbidden
    characters), each refusal shown as a notification; then the file is written in one step, and
    only once it is written does the node take the name, "SUB_PRESET_SAVED" go out and the save
    count as a session event. A failed write is reported and leaves any old file as it was.
    Message thread. */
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

    inline static const juce::String subPresetSavedMessage { "SUB_PRESET_SAVED" };

private:
    void _launchNativeDialog (const juce::File& startFolder, ChosenCallback onChosen);
    void _saveTo (const juce::File& chosen);
    /** Whether the file passes every check, in order; the first that fails queues its
        notification (the access check its own issue) and decides. */
    bool _isAcceptable (const juce::File& file);
    void _queueNotification (const juce::String& message, const juce::String& subMessage);

    SaveDialog mSaveDialog;
    std::unique_ptr<juce::FileChooser> mFileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTopBarSaveButton)
};
