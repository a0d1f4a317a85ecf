/*
 * Carries a preset document into the running plug-in and builds section trees from its present
 * state. setCurrentPresetData checks the version, then wraps the work in a fade-out and fade-in
 * and in a pause of graph rebuilding, while _setPresetSection passes each section to the object
 * that owns that part of the state. _getPresetSection is the way back, from those objects to one
 * element per section. Both directions find a node's element by the same node name, so the names
 * must agree between saving and loading.
 */
#include "core/presets/QRVPresetActions.h"

#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVVersionHelpers.h"
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/nodes/QRVNodeInterface.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/presets/QRVCurrentPresetInfo.h"
#include "core/presets/QRVPresetManagerInterface.h"
#include "core/settings/QRVProcessorSettings.h"
#include "definitions/QRVNodeDefines.h"

namespace
{
    // A ValueTree's type is fixed when it is created, so giving a tree another name takes a new
    // tree. Children are copied deeply, and the result shares nothing with the source.
    juce::ValueTree copyOf (const juce::ValueTree& source, const juce::Identifier& type)
    {
        juce::ValueTree copy (type);
        copy.copyPropertiesAndChildrenFrom (source, nullptr);
        return copy;
    }
}

QRVPresetActions::QRVPresetActions (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
}

//==============================================================================
juce::String QRVPresetActions::getDocumentVersion (const juce::ValueTree& state)
{
    // A missing child comes back as an invalid tree, which has no properties, so a document
    // without "Meta" reaches the fallback without a check of its own.
    const auto meta = state.getChildWithName (metaIdentifier);
    return meta.hasProperty (versionIdentifier) ? meta[versionIdentifier].toString() : unknownVersion;
}

bool QRVPresetActions::requiresUpdate (const juce::String& documentVersion)
{
    // The plug-in's version goes first and the document's second; swapped, the answer would be
    // reversed. A document without a version counts as "0.0.0", whose major version 0 cannot be
    // the newer one.
    return QRVVersionHelpers::_newVersionGreater (QRVVersion::VERSION, documentVersion, true);
}

void QRVPresetActions::setCurrentPresetData (const juce::ValueTree& state,
                                             bool fromHostState,
                                             juce::File file,
                                             juce::String name,
                                             juce::String uid,
                                             juce::String pack)
{
    // Decided before any message, fade or write to the record, so a refused document leaves the
    // sound and the current-preset record as they were.
    const auto documentVersion = getDocumentVersion (state);
    if (requiresUpdate (documentVersion))
    {
        mProcessorInterface->getLogStream() << QRVLog::warn << "Refused a " << (fromHostState ? "plug-in state" : "preset")
                                            << " of version " << documentVersion << ": it needs a newer major version than "
                                            << QRVVersion::VERSION << "; nothing was changed";
        _queueUpdateRequiredIssue (documentVersion);
        return;
    }

    // The record and the graph may each be null. The steps that need them are then skipped, while
    // the messages, the fades and the remaining sections still run.
    auto* presets = mProcessorInterface->getPresetManagerInterface();
    auto* currentPreset = presets != nullptr ? presets->getCurrentPresetInfo() : nullptr;
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();

    _postMessage (presetLoadStartedMessage);
    // Paired with fadeIn on the last line. There is no early return between the two, and one added
    // there would leave the output faded out.
    mProcessorInterface->waitForFadeout();

    // Held off until all sections are in, so that the graph is not rebuilt from a mixture of old
    // and new state.
    if (graph != nullptr)
        graph->setRebuildGraphOnChange (false);

    // Filled before the sections are applied, so code that runs during the load and asks for the
    // current preset already finds the new one.
    if (currentPreset != nullptr)
    {
        currentPreset->mPresetFile = file;
        currentPreset->mPresetName = name;
        currentPreset->mPresetUID = uid;
        currentPreset->mPresetPack = pack;
        currentPreset->mPresetVersion = documentVersion;
        currentPreset->mHasLoadedPreset = true;
    }

    // The load order, whatever order the document lists its sections in. A section the document
    // lacks is skipped: applying it as empty would wipe the connections and reset the node and the
    // processing settings for a document that merely says nothing about them. The two group
    // sections are always empty and carry nothing to apply.
    const auto appState = state.getChildWithName (appStateIdentifier);
    // Without an app-state element, each of these lookups gives an invalid tree and
    // _setPresetSection returns at once. The record, the messages and the graph reset still take
    // place.
    for (const auto section : { PresetSection::NodeProperties,
                                PresetSection::Parameters,
                                PresetSection::GlobalProperties,
                                PresetSection::Connections })
        _setPresetSection (section, appState.getChildWithName (getPresetSectionName (section)), fromHostState);

    // Applying connections brings each node's bypass in line with its "Bypassed" property; without
    // them, the properties just applied must still decide whether a node is bypassed.
    if (graph != nullptr && ! appState.getChildWithName (getPresetSectionName (PresetSection::Connections)).isValid())
        for (auto* node : graph->getNodeProcessors())
            graph->setNodeBypassed (node->getNodeID(), graph->getNodeBypassed (node->getNodeID()));

    // Switched back on only after the bypass states are settled, so this one reset covers the
    // whole load.
    if (graph != nullptr)
    {
        graph->setRebuildGraphOnChange (true);
        graph->resetGraph();
    }

    _postMessage (stateValidationsMessage, fromHostState);

    // Replaces the document's version stored above. This comes after the validation message, so
    // the record still named the document's own version while the sections were applied and that
    // message was posted.
    if (currentPreset != nullptr)
        currentPreset->mPresetVersion = QRVVersion::VERSION;

    _postMessage (presetLoadFinishedMessage, fromHostState);

    if (! fromHostState)
    {
        // The host knows the states it restores; of the user's loads it hears only when told.
        mProcessorInterface->reportUserStateChange();
        if (auto* analytics = mProcessorInterface->getAnalyticsManagerInterface())
            analytics->pushSessionEvent (QRVEventType::PresetLoaded);
    }

    mProcessorInterface->fadeIn();
}

//==============================================================================
void QRVPresetActions::_setPresetSection (PresetSection section, const juce::ValueTree& tree, bool fromHostState)
{
    // Invalid means absent. A valid but empty element is applied: an empty node section sends each
    // node to the reset branch, and an empty global section sets the default values.
    if (! tree.isValid())
        return;

    switch (section)
    {
        case PresetSection::NodeProperties:
            _setNodeProperties (tree, fromHostState);
            break;

        case PresetSection::Parameters:
            if (auto* parameters = mProcessorInterface->getParameterManagerInterface())
                parameters->setParameterValueTree (tree, fromHostState);
            break;

        case PresetSection::GlobalProperties:
            _setGlobalProperties (tree);
            break;

        case PresetSection::Connections:
            if (auto* graph = mProcessorInterface->getAudioGraphManagerInterface())
                graph->setConnectionsValueTree (tree);
            break;

        case PresetSection::ProcessorGroupStates:
        case PresetSection::ProcessorGroupBankStates:
        default:
            break;
    }
}

void QRVPresetActions::_setNodeProperties (const juce::ValueTree& tree, bool fromHostState)
{
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    if (graph == nullptr)
        return;

    // Walks the graph's nodes, not the document's elements: an element that matches no node is
    // ignored, and a node without an element is reset by initUserDefinedProperties instead of
    // keeping its old state.
    for (auto* node : graph->getNodeProcessors())
    {
        const auto child = tree.getChildWithName (QRVNodeDefines::getNodeName (node->getNodeID()));

        // suspendProcessing takes the node's callback lock only to set the flag: the audio thread
        // renders silence for the node until it is resumed, and no lock is held while the state
        // is copied.
        node->suspendNodeProcessing (true);
        // This call and stateInformationUpdated bracket the write, and both lie inside the
        // suspension, so the node handles the new state before it renders again.
        node->stateInformationAboutToChange();

        // The node's copy may rewrite locked properties in the tree it is given: it gets a copy,
        // so the caller's document stays as it was.
        if (child.isValid())
            node->copyValueTree (child.createCopy(), fromHostState);
        else
            node->initUserDefinedProperties();

        // Shared by both branches, so a node that was reset is notified just like one that
        // received a copy.
        node->stateInformationUpdated (fromHostState);
        node->suspendNodeProcessing (false);
    }
}

void QRVPresetActions::_setGlobalProperties (const juce::ValueTree& tree)
{
    auto* settings = mProcessorInterface->getProcessorSettings();
    if (settings == nullptr)
        return;

    // A reference to the live tree: the setProperty calls below change the settings in place.
    auto& settingsTree = settings->mSettingsTree;

    // A stored 5 becomes 2 and a stored -1 becomes 0; a missing property takes the default, which
    // passes through the same limits.
    const auto oversampling = juce::jlimit (0, 2, int (tree.getProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY,
                                                                          QRVProcessorSettings::defaultOversamplingFactor)));
    // The presence test is needed because a missing property reads as 0: a new value of 0 would
    // look unchanged and would not be written.
    if (! settingsTree.hasProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY)
        || int (settingsTree[QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY]) != oversampling)
    {
        // Raised only on a real change, so a preset with the same factor does not signal one. It
        // precedes setProperty because tree listeners run inside that call and must find the flag
        // already set.
        settings->mOversamplingChanged.store (true);
        settingsTree.setProperty (QRVProcessorSettings::OVERSAMPLE_FACTOR_PROPERTY, oversampling, nullptr);
    }

    // Not clamped: the block handler reads an index outside the table as the largest block.
    const int blockSizeIndex = tree.getProperty (QRVProcessorSettings::INTERNAL_BLOCK_SIZE,
                                                 QRVProcessorSettings::defaultInternalBlockSizeIndex);
    // Same test as for oversampling: without the presence check, index 0 would not be stored in a
    // tree that lacks the property.
    if (! settingsTree.hasProperty (QRVProcessorSettings::INTERNAL_BLOCK_SIZE)
        || int (settingsTree[QRVProcessorSettings::INTERNAL_BLOCK_SIZE]) != blockSizeIndex)
    {
        settings->mBlockSizeChanged.store (true);
        settingsTree.setProperty (QRVProcessorSettings::INTERNAL_BLOCK_SIZE, blockSizeIndex, nullptr);
    }
}

//==============================================================================
juce::ValueTree QRVPresetActions::_getPresetSection (PresetSection section)
{
    // A juce::Identifier must not be empty, and the name is empty for a value outside the table,
    // hence the substitute.
    const juce::Identifier type (getPresetSectionName (section).isNotEmpty() ? getPresetSectionName (section) : "Section");

    switch (section)
    {
        case PresetSection::NodeProperties:
            return _getNodeProperties();

        case PresetSection::Parameters:
            if (auto* parameters = mProcessorInterface->getParameterManagerInterface())
                return parameters->getParameterValueTree();
            // A missing manager gives an empty element with the section's name, not an invalid
            // tree.
            return juce::ValueTree (type);

        case PresetSection::GlobalProperties:
            // ValueTree is a reference-counted handle, so the caller gets the live settings and
            // not a snapshot. Writing to the result changes the settings; a caller that wants to
            // edit it or keep it unchanged needs createCopy.
            if (auto* settings = mProcessorInterface->getProcessorSettings())
                return settings->mSettingsTree;
            return juce::ValueTree (type);

        case PresetSection::Connections:
            if (auto* graph = mProcessorInterface->getAudioGraphManagerInterface())
                return graph->getConnectionsValueTree (type.toString());
            return juce::ValueTree (type);

        case PresetSection::ProcessorGroupStates:
        case PresetSection::ProcessorGroupBankStates:
        default:
            return juce::ValueTree (type);
    }
}

juce::ValueTree QRVPresetActions::_getNodeProperties()
{
    juce::ValueTree section (getPresetSectionName (PresetSection::NodeProperties));

    if (auto* graph = mProcessorInterface->getAudioGraphManagerInterface())
    {
        for (auto* node : graph->getNodeProcessors())
        {
            // Comes before getStateTree so that the node can bring its tree up to date before it
            // is copied.
            node->prepareStateInformation();
            // A tree can have only one parent, so the node's own tree is not appended itself. The
            // copy takes the node's name, under which _setNodeProperties looks it up.
            section.appendChild (copyOf (node->getStateTree(), QRVNodeDefines::getNodeName (node->getNodeID())), nullptr);
        }
    }

    return section;
}

//==============================================================================
void QRVPresetActions::_queueUpdateRequiredIssue (const juce::String& documentVersion)
{
    auto* issues = mProcessorInterface->getActionableIssueManager();
    if (issues == nullptr)
        return;

    // "3.1.0" gives "3"; a version without a dot is used whole.
    const auto majorVersion = documentVersion.upToFirstOccurrenceOf (".", false, false);
    issues->addNotification (QRVNotificationIcon::bell,
                             "Update required",
                             "This preset requires " + QRVVersion::PRODUCT_NAME + " v" + majorVersion + " or later to load.",
                             "Please update and try again.");
}

void QRVPresetActions::_postMessage (const juce::String& name, const juce::var& value1)
{
    // Without a message manager the message is dropped and the load carries on.
    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (name, value1);
}
