#pragma once

#include "core/presets/QRVPresetSection.h"

#include <juce_data_structures/juce_data_structures.h>

class QRVProcessorInterface;

/** Loads whole presets and builds their sections. Holds nothing but the locator.

    A preset document is a tree ("Tiravo") with a child "Meta" (attributes "UUID", "PRODUCT_ID",
    "VERSION", optional "TAGS") and a child "App_State" holding one element per section. The
    host's saved state carries the same document, so restoring a session loads through here too. */
class QRVPresetActions
{
public:
    explicit QRVPresetActions (QRVProcessorInterface* processorInterface);

    /** Loads a preset document on the caller's thread.

        A document from a newer major version queues an "Update required" notification and
        changes nothing else. Otherwise: "PRESET_LOAD_STARTED", fade-out, graph rebuilds
        suspended, the current-preset record updated, the sections present applied (a section
        the document lacks is skipped and its state kept), one rebuild and reset of the graph,
        "PERFORM_PRESET_LOAD_STATE_VALIDATIONS" and "PRESET_LOAD_FINISHED" (value 1 =
        fromHostState), unless fromHostState a counted preset load and a report of the user's
        change of the state (QRVProcessorInterface::reportUserStateChange), fade-in. */
    void setCurrentPresetData (const juce::ValueTree& state,
                               bool fromHostState,
                               juce::File file,
                               juce::String name,
                               juce::String uid,
                               juce::String pack);

    /** One section element of the current state, for the plug-in state's writer. */
    juce::ValueTree _getPresetSection (PresetSection section);

    /** Applies one section element. An invalid tree applies nothing. */
    void _setPresetSection (PresetSection section, const juce::ValueTree& tree, bool fromHostState);

    //==============================================================================
    inline static const juce::Identifier metaIdentifier { "Meta" };
    inline static const juce::Identifier appStateIdentifier { "App_State" };
    inline static const juce::Identifier uuidIdentifier { "UUID" };
    inline static const juce::Identifier productIdIdentifier { "PRODUCT_ID" };
    inline static const juce::Identifier versionIdentifier { "VERSION" };
    inline static const juce::Identifier tagsIdentifier { "TAGS" };

    inline static const juce::String presetLoadStartedMessage { "PRESET_LOAD_STARTED" };
    inline static const juce::String stateValidationsMessage { "PERFORM_PRESET_LOAD_STATE_VALIDATIONS" };
    inline static const juce::String presetLoadFinishedMessage { "PRESET_LOAD_FINISHED" };

    /** The version of a document without "Meta" or "VERSION". */
    inline static const juce::String unknownVersion { "0.0.0" };

    /** The document's "VERSION", or "0.0.0". */
    static juce::String getDocumentVersion (const juce::ValueTree& state);
    /** Whether the plug-in refuses a document of that version: a newer major version. */
    static bool requiresUpdate (const juce::String& documentVersion);

private:
    void _queueUpdateRequiredIssue (const juce::String& documentVersion);
    void _postMessage (const juce::String& name, const juce::var& value1 = {});
    void _setNodeProperties (const juce::ValueTree& tree, bool fromHostState);
    void _setGlobalProperties (const juce::ValueTree& tree);
    juce::ValueTree _getNodeProperties();

    QRVProcessorInterface* const mProcessorInterface;

    JUCE_DECLARE_NON_COPYABLE (QRVPresetActions)
};
