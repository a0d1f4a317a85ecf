#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class QRVProcessorInterface;

/** Saves a node's present state as a sub-preset file that the user chose: the save button's use
    case, without the button and without the dialog.

    The chosen place and name are checked in order (depth below the sub-preset root, write access,
    empty name, forbidden characters); the first refusal is shown to the user, the access check's
    as its own issue, every other as a notification. An accepted file is written in one step
    (QRVSubPresetActions::writeSubPresetFile), and only once it is written does the node take the
    name, "SUB_PRESET_SAVED" (value 1 = group) go out on the bus and the save count as a session
    event. A failed write is reported and leaves any old file and the node's name as they were.

    Holds nothing but the locator and the access check. Message thread only. */
class QRVSaveSubPresetAction
{
public:
    /** True when the file may be written (or created); otherwise tells the user itself. The
        framework's check raises an issue of the services layer, which this layer cannot name. */
    using AccessCheck = std::function<bool (const juce::File& file)>;

    enum class Result
    {
        /** Written, named, announced and counted. */
        saved,
        /** An empty choice (a cancelled dialog): nothing happened. */
        cancelled,
        /** A check refused the place or the name; the user was told. Nothing was written. */
        refused,
        /** The file or the node's document could not be written; the user was told. */
        failed
    };

    QRVSaveSubPresetAction (QRVProcessorInterface* processorInterface, AccessCheck accessCheck);

    /** Saves the node's state under the chosen file's name (".xml" appended when it was typed
        without) for the group. */
    Result save (int nodeID, const juce::String& group, const juce::File& chosen);

    /** The file a chosen name stands for: a save dialog does not add the extension to a typed name. */
    static juce::File withSubPresetExtension (const juce::File& chosen);

    inline static const juce::String subPresetExtension { ".xml" };
    inline static const juce::String subPresetSavedMessage { "SUB_PRESET_SAVED" };

private:
    /** Whether the file passes every check, in order; the first that fails tells the user and decides. */
    bool _isAcceptable (const juce::File& file);
    void _queueNotification (const juce::String& message, const juce::String& subMessage);

    QRVProcessorInterface* const mProcessorInterface;
    const AccessCheck mAccessCheck;

    JUCE_DECLARE_NON_COPYABLE (QRVSaveSubPresetAction)
};
