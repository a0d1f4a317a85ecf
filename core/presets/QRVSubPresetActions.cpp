/*
 * Carries one node's state and parameters between the running graph and XML files. Loading parses
 * and checks the file first, lets a load function apply the tree between an optional fade-out and
 * fade-in, and then announces the result. Saving builds a tree from the node, turns it into text
 * in memory and hands that text over as a whole to be put on the disk. The bypass state belongs to
 * the node and not to the file, so it is taken out on the way out and put back on the way in.
 */
#include "core/presets/QRVSubPresetActions.h"

#include "core/helpers/QRVStringHelpers.h"
#include "core/helpers/QRVVersion.h"
#include "core/helpers/QRVXmlHelpers.h"
#include "core/locator/QRVActionableIssueManagerInterface.h"
#include "core/locator/QRVAnalyticsManagerInterface.h"
#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/messaging/QRVMessageManagerInterface.h"
#include "core/nodes/QRVNodeInterface.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/presets/QRVPresetSection.h"
#include "core/settings/QRVFolderManager.h"
#include "definitions/QRVNodeDefines.h"
#include "platform/QRVFileAccessHelpers.h"

namespace
{
    // Both accessors rely on the order of this array: slot 0 holds the bypass state, slot 1 the
    // sub-preset name. With another order, saving would drop the wrong property and write the name
    // into the wrong one.
    const juce::Identifier& bypassedProperty()      { return QRVNodeBasePropertyIdentifiers[0]; }
    const juce::Identifier& subPresetNameProperty() { return QRVNodeBasePropertyIdentifiers[1]; }

    juce::Identifier nodePropertiesType() { return getPresetSectionName (PresetSection::NodeProperties); }
    juce::Identifier parametersType()     { return getPresetSectionName (PresetSection::Parameters); }

    // Bytes the text stream reserves at the start. It grows beyond them by itself, so this is no
    // limit on the size of a document.
    constexpr int saveBufferSize = 16384;

    juce::Array<juce::File> sortedByName (juce::Array<juce::File> files)
    {
        // The sort takes its comparator by non-const reference, hence the named object instead of
        // a temporary.
        QRVFileNameComparator comparator;
        files.sort (comparator);
        return files;
    }

    juce::Array<juce::File> findIn (const juce::File& folder, bool recursive, const juce::String& wildcard, int whatToFind)
    {
        return sortedByName (QRVFolderManager::listFolder (folder, recursive, wildcard, whatToFind));
    }
}

QRVSubPresetActions::QRVSubPresetActions (QRVProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
}

//==============================================================================
bool QRVSubPresetActions::loadSubPreset (const juce::File& file,
                                         const LoadFunction& loadFunction,
                                         const juce::String& group,
                                         bool withFade)
{
    if (! file.existsAsFile())
        return false;

    // Read before the fade: a bad file must not even dip the audio.
    auto document = _readDocument (file);
    // An invalid tree has no children, so a file that did not parse and one that parsed but lacks
    // the node properties are both turned away by this one test.
    if (! document.getChildWithName (nodePropertiesType()).isValid() || loadFunction == nullptr)
    {
        _queueLoadFailedIssue (file);
        return false;
    }

    if (withFade)
        mProcessorInterface->waitForFadeout();

    // No return may come between the two fades: it would leave the output faded out. That is why
    // the answer is kept here and looked at only after the fade-in.
    const bool applied = loadFunction (document);

    if (withFade)
        mProcessorInterface->fadeIn();

    if (! applied)
    {
        _queueLoadFailedIssue (file);
        return false;
    }

    if (auto* bus = mProcessorInterface->getMessageManagerInterface())
        bus->postMessage (subPresetLoadFinishedMessage, group);

    // The node's state is not the host's parameters: the host takes its project as modified only
    // when told.
    mProcessorInterface->reportUserStateChange();

    if (auto* analytics = mProcessorInterface->getAnalyticsManagerInterface())
        analytics->pushSessionEvent (QRVEventType::SubPresetLoaded);

    return true;
}

QRVSubPresetActions::LoadFunction QRVSubPresetActions::getStandardSubPresetLoadFunction (int nodeID)
{
    // The function keeps a plain pointer to this object and must not outlive it. The id is looked
    // up when the function is called, not now, so a node removed in between leads to a refusal.
    return [this, nodeID] (juce::ValueTree& document) { return _applyToNode (nodeID, document); };
}

bool QRVSubPresetActions::_applyToNode (int nodeID, const juce::ValueTree& document)
{
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    auto* node = graph != nullptr ? graph->getNodeProcessor (nodeID) : nullptr;
    const auto nodeProperties = document.getChildWithName (nodePropertiesType());

    // Both refusals come before the first call that changes the node, which keeps the promise that
    // a refused document leaves it as it was.
    if (node == nullptr || ! nodeProperties.isValid())
    {
        mProcessorInterface->getLogStream() << QRVLog::warn << "Refused a sub-preset for node " << nodeID
                                            << (node == nullptr ? ": no such node" : ": no node properties");
        return false;
    }

    // A copy: the node's copy may rewrite locked properties, and the bypass state is the node's.
    auto incoming = nodeProperties.createCopy();
    const auto& state = node->getStateTree();
    // Whatever the file says about bypass loses. With the node at true and the file at false,
    // incoming carries true; if the node has no such property, one from the file is removed
    // instead of being brought in.
    if (state.hasProperty (bypassedProperty()))
        incoming.setProperty (bypassedProperty(), state[bypassedProperty()], nullptr);
    else
        incoming.removeProperty (bypassedProperty(), nullptr);

    // The node stays suspended from before the first change until after the reset, so it does not
    // process with new state and old parameters. A return added in between would leave it
    // suspended.
    node->suspendNodeProcessing (true);
    node->stateInformationAboutToChange();
    node->copyValueTree (incoming, false);
    node->stateInformationUpdated (false);

    const auto parameters = document.getChildWithName (parametersType());
    // A document without a parameters child still counts as applied: the node takes the state and
    // its parameters stay as they are.
    if (auto* parameterManager = mProcessorInterface->getParameterManagerInterface(); parameterManager != nullptr && parameters.isValid())
        parameterManager->setParameterSubPresetValueTree (parameters, nodeID);

    node->reset();
    node->suspendNodeProcessing (false);
    return true;
}

juce::ValueTree QRVSubPresetActions::_readDocument (const juce::File& file) const
{
    juce::String error;
    // Only the parsing is judged here. Well-formed XML of some other kind comes back as a valid
    // tree, and loadSubPreset refuses it for its missing node properties.
    if (const auto xml = QRVXmlHelpers::parseUntrusted (file, error))
        return juce::ValueTree::fromXml (*xml);

    mProcessorInterface->getLogStream() << QRVLog::warn << "The sub-preset " << file.getFullPathName() << " is refused: " << error;
    return {};
}

void QRVSubPresetActions::_queueLoadFailedIssue (const juce::File& file)
{
    auto* issues = mProcessorInterface->getActionableIssueManager();
    if (issues == nullptr)
        return;

    issues->addNotification (QRVNotificationIcon::urgent,
                             "Preset failed to load",
                             "The preset \"" + file.getFileNameWithoutExtension() + "\" is damaged or does not belong to "
                                 + QRVVersion::PRODUCT_NAME + ".",
                             "Please choose another preset.");
}

//==============================================================================
juce::ValueTree QRVSubPresetActions::getStandardSubPreset (int nodeID, const juce::String& name)
{
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    auto* node = graph != nullptr ? graph->getNodeProcessor (nodeID) : nullptr;
    if (node == nullptr)
        return {};

    // An Identifier must not be empty, so a node type without a name falls back to the type of the
    // node's own state tree.
    const auto typeName = QRVNodeDefines::NodeTypeString[node->getNodeType()];
    juce::ValueTree document (typeName.isNotEmpty() ? juce::Identifier (typeName) : node->getStateTree().getType());

    document.getOrCreateChildWithName (metaIdentifier, nullptr);
    auto nodeProperties = document.getOrCreateChildWithName (nodePropertiesType(), nullptr);
    auto parameters = document.getOrCreateChildWithName (parametersType(), nullptr);

    // Has to come before the copy, which takes the state tree as it stands at that moment.
    node->prepareStateInformation();
    // Replaces everything in nodeProperties with deep copies, so the changes below do not reach
    // the live node. They must follow the copy: a name set earlier would be overwritten by the one
    // the node has now.
    nodeProperties.copyPropertiesAndChildrenFrom (node->getStateTree(), nullptr);
    nodeProperties.removeProperty (bypassedProperty(), nullptr);
    nodeProperties.setProperty (subPresetNameProperty(), name, nullptr);

    // Without a parameter manager the child stays empty, and the document is valid all the same.
    if (auto* parameterManager = mProcessorInterface->getParameterManagerInterface())
        parameters.copyPropertiesAndChildrenFrom (parameterManager->getParameterSubPresetValueTree (nodeID), nullptr);

    return document;
}

juce::String QRVSubPresetActions::getSubPresetName (int nodeID)
{
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    auto* node = nodeID >= 0 && graph != nullptr ? graph->getNodeProcessor (nodeID) : nullptr;
    return node != nullptr ? node->getStateTree()[subPresetNameProperty()].toString() : juce::String();
}

void QRVSubPresetActions::setSubPresetName (int nodeID, const juce::String& name)
{
    auto* graph = mProcessorInterface->getAudioGraphManagerInterface();
    auto* node = graph != nullptr ? graph->getNodeProcessor (nodeID) : nullptr;
    // Saving again under the same name stops here and reports no change to the host. The
    // comparison minds case, so going from "Warm" to "warm" does count as a change. A node without
    // a name reads as empty, so giving it an empty name does nothing.
    if (node == nullptr || node->getStateTree()[subPresetNameProperty()].toString() == name)
        return;

    // The name is kept in the state: the host is told, as of any change the user makes there.
    node->getStateTree().setProperty (subPresetNameProperty(), name, nullptr);
    mProcessorInterface->reportUserStateChange();
}

//==============================================================================
juce::MemoryBlock QRVSubPresetActions::_documentText (juce::ValueTree document)
{
    // A ValueTree passed by value still shares its data with the caller's, so these attributes
    // show up in the caller's document too. Values already there are overwritten, which makes the
    // file name the version that wrote it.
    auto meta = document.getOrCreateChildWithName (metaIdentifier, nullptr);
    meta.setProperty (productIdIdentifier, QRVVersion::PRODUCT_ID, nullptr);
    meta.setProperty (versionIdentifier, QRVVersion::VERSION, nullptr);

    const auto xml = document.createXml();
    // An invalid tree has no XML. Both callers take the empty block as a failure and write
    // nothing.
    if (xml == nullptr)
        return {};

    // Must happen before the text is made: a character that XML has no form for would leave a file
    // that is not well-formed.
    QRVXmlHelpers::dropCharactersXmlCannotCarry (*xml);

    // The whole text first, then written with every byte checked: a stream's last flush that the
    // disk cuts short reports no failure, and the short file would replace the old one.
    juce::MemoryOutputStream text (saveBufferSize);
    xml->writeTo (text);
    return text.getMemoryBlock();
}

bool QRVSubPresetActions::writeSubPresetFile (juce::ValueTree document, const juce::File& file)
{
    // Written beside the file under a name of this writer's own and renamed over it: another
    // process saving the same name at once neither writes into nor renames away what this one wrote.
    // A user's save is flushed to the disk before the rename, so that it outlives a power cut too.
    const auto text = _documentText (std::move (document));
    std::string error;
    // An empty text or path fails before the disk is touched; the log line below then ends without
    // a reason.
    if (! text.isEmpty() && file.getFullPathName().isNotEmpty()
        && QRVFileAccessHelpers::replaceFileWithBytes (file.getFullPathName().toStdString(), text.getData(), text.getSize(), error, true))
        return true;

    mProcessorInterface->getLogStream() << QRVLog::error << "Could not write the sub-preset " << file.getFullPathName() << ": " << error.c_str();
    return false;
}

bool QRVSubPresetActions::createDefaultSubPresetIfMissing (int nodeID, const juce::String& group)
{
    // With an empty group the child path would be the sub-preset root itself, and "User" would be
    // created there as if it were a group.
    if (group.isEmpty())
        return false;

    const auto folder = QRVFolderManager::getUserSubPresetsFolder (group);
    // Asked twice: before the work, and again after a failed placing. Listing the folder rather
    // than testing one path finds "Default.xml" as well on a file system that tells upper from
    // lower case.
    const auto holdsDefault = [&folder]
    {
        for (const auto& file : QRVFolderManager::listFolder (folder, false, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
            if (file.getFileName().equalsIgnoreCase (defaultSubPresetFileName))
                return true;
        return false;
    };

    if (holdsDefault())
        return true;

    const auto document = getStandardSubPreset (nodeID, "DEFAULT");
    if (! document.isValid())
        return false;

    const auto file = folder.getChildFile (defaultSubPresetFileName);
    const auto text = _documentText (document);
    std::string error;
    if (! text.isEmpty()
        && QRVFileAccessHelpers::placeFileWithBytesIfAbsent (file.getFullPathName().toStdString(), text.getData(), text.getSize(), error, true))
        return true;

    // Another instance may have placed it meanwhile; then the folder holds one all the same.
    if (holdsDefault())
        return true;

    mProcessorInterface->getLogStream() << QRVLog::warn << "Could not create the default sub-preset " << file.getFullPathName();
    return false;
}

//==============================================================================
juce::Array<juce::File> QRVSubPresetActions::_getMasterFileList (const juce::String& group)
{
    juce::Array<juce::File> files;
    if (group.isEmpty())
        return files;

    const auto groupFolder = QRVFolderManager::getSubPresetsFolder (group);
    // Folders are searched at any depth, but each is then listed without its sub-folders, so a
    // file appears once. With A/x.xml and A/B/y.xml, folder A gives x and folder B gives y; a
    // recursive inner search would give y twice.
    for (const auto& folder : findIn (groupFolder, true, "*", juce::File::findDirectories))
        files.addArray (findIn (folder, false, "*.xml", juce::File::findFiles));
    return files;
}

juce::PopupMenu::Item QRVSubPresetActions::constructItemForPopupMenu (int itemId, const juce::File& file, const juce::String& currentName)
{
    // The name as stored is compared; the item draws it as one line.
    const auto name = QRVStringHelpers::toCapitalizedCase (file.getFileNameWithoutExtension(), true, true);
    juce::PopupMenu::Item item (QRVStringHelpers::toDisplayLine (name));
    item.itemID = itemId;
    // Both sides are raised to upper case, so the capitals given to the name for the menu cannot
    // keep it from matching the stored one. Folders play no part: files of the same name in two
    // folders are both ticked.
    item.isTicked = currentName.isNotEmpty() && name.toUpperCase() == currentName.toUpperCase();
    return item;
}
