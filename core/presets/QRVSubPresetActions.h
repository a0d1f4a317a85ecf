#pragma once

#include <functional>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

class QRVProcessorInterface;

/** The instance's operations on sub-presets: one node's state and parameters as one XML file.

    A sub-preset document is a tree named after the node's type ("QRVTiravoNode") with the
    children "Meta" (PRODUCT_ID, VERSION), "Node_Properties" (the node's state tree without
    "Bypassed", carrying "SubPresetName") and "Parameters" (the node's parameter values). Files lie
    in the sub-folders of a group's folder, "SubPresets"/<group>/<folder>/<name>.xml.

    Holds nothing but the locator: all state lives in the managers its operations call. Message
    thread only. */
class QRVSubPresetActions
{
public:
    /** Applies a sub-preset document to one node; returns whether it did. A refusal must leave
        the node as it was. */
    using LoadFunction = std::function<bool (juce::ValueTree& document)>;

    explicit QRVSubPresetActions (QRVProcessorInterface* processorInterface);

    /** Loads a sub-preset file through the load function; returns whether it was applied.

        A missing file does nothing at all. The file is read and checked before the output fades
        (withFade): a file that does not parse or is no sub-preset document is refused without
        touching audio or node. Whatever the load function answers, a fade-out is always followed
        by a fade-in. A refused or failed load queues a notification; a load that was applied
        posts "SUB_PRESET_LOAD_FINISHED" (value 1 = group), reports a user's change of the state
        (QRVProcessorInterface::reportUserStateChange) and stamps a session event. */
    bool loadSubPreset (const juce::File& file, const LoadFunction& loadFunction, const juce::String& group, bool withFade);

    /** The load function of the node with this graph id: suspends the node, replaces its state
        (keeping its bypass state and its locked properties) and its parameters (except locked
        ones), resets it and resumes it. It refuses a document without "Node_Properties" and an id
        that names no node, without touching anything. */
    LoadFunction getStandardSubPresetLoadFunction (int nodeID);

    /** The node's present state as a sub-preset document under the name (its "Meta" child still
        without attributes); an invalid tree when no node has the id. The live node keeps its
        name: that changes only once the document is saved (setSubPresetName). */
    juce::ValueTree getStandardSubPreset (int nodeID, const juce::String& name);

    /** The node's "SubPresetName" (empty when it has none or no node has the id). */
    juce::String getSubPresetName (int nodeID);
    /** Sets the node's "SubPresetName", notifying the tree's listeners, and reports a user's
        change of the state when the name changes; nothing without a node. */
    void setSubPresetName (int nodeID, const juce::String& name);

    /** Writes a document (filling in its "Meta") as XML text to the file: first into a hidden
        sibling of this writer's own, then renamed over the file in one step, so a failed write
        leaves the old file whole and nothing beside it, and two processes saving the same file
        at once each write their own. Returns whether the file now holds the document. */
    bool writeSubPresetFile (juce::ValueTree document, const juce::File& file);

    /** The first run's sub-preset: writes the node's present state as "DEFAULT.xml" into the
        group's "User" folder (creating the folders) unless that folder already holds a file of
        that name (case ignored). Never replaces a file, not even one that appears while it writes.
        Meant for a fresh instance, whose node holds the default state. Returns whether the folder
        holds a default sub-preset afterwards; a folder that cannot be written is logged, once. */
    bool createDefaultSubPresetIfMissing (int nodeID, const juce::String& group);

    /** The default sub-preset's file name in the "User" folder. */
    inline static const juce::String defaultSubPresetFileName { "DEFAULT.xml" };

    /** The group's sub-preset files in the order that previous/next and the random pick walk:
        every folder below the group folder at any depth, ordered by folder name alone, each with
        the "*.xml" files lying directly in it, ordered by name (natural order, case ignored).
        Files directly in the group folder are left out; an empty group name gives no files. */
    juce::Array<juce::File> _getMasterFileList (const juce::String& group);

    /** A browse-menu item for one file: its capitalised name as one line (control characters as
        spaces), ticked when the name names the current sub-preset (case ignored; an empty current
        name ticks nothing). */
    static juce::PopupMenu::Item constructItemForPopupMenu (int itemId, const juce::File& file, const juce::String& currentName);

    //==============================================================================
    inline static const juce::String subPresetLoadFinishedMessage { "SUB_PRESET_LOAD_FINISHED" };

    inline static const juce::Identifier metaIdentifier { "Meta" };
    inline static const juce::Identifier productIdIdentifier { "PRODUCT_ID" };
    inline static const juce::Identifier versionIdentifier { "VERSION" };

private:
    bool _applyToNode (int nodeID, const juce::ValueTree& document);
    /** Fills in the document's "Meta" and gives it as XML text; empty when it has no XML. */
    static juce::MemoryBlock _documentText (juce::ValueTree document);
    /** The file's root element as a tree; invalid when it does not parse. */
    juce::ValueTree _readDocument (const juce::File& file) const;
    void _queueLoadFailedIssue (const juce::File& file);

    QRVProcessorInterface* const mProcessorInterface;

    JUCE_DECLARE_NON_COPYABLE (QRVSubPresetActions)
};
