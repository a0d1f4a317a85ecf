/*
 * Binds a control to one property of a value tree: the session's, the machine-wide settings' or a
 * parameter node's. The first stored node ID picks the tree, which is looked up again on each
 * access rather than kept. Writes go through setCurrentPropertyValue and come back as a tree
 * change, which ends in updateFromValueTree on the message thread. To move a control to another
 * node, call disconnectFromNodes first, because later IDs are only appended.
 */
#include "ui/widgets/bases/QRVValueTreeControlBase.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/parameters/QRVParameterManagerInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "core/settings/QRVSessionInfo.h"

#include <juce_events/juce_events.h>

QRVValueTreeControlBase::QRVValueTreeControlBase (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface)
{
    // Made now, on the message thread: a property change heard on another thread takes a weak
    // reference, and creating the master there would race with this thread.
    masterReference.getSharedPointer (this);
}

QRVValueTreeControlBase::~QRVValueTreeControlBase()
{
    _stopListeningToStoredTrees();
    // After this, an update still queued by valueTreePropertyChanged finds no control and does
    // nothing.
    masterReference.clear();
}

//==============================================================================
juce::ValueTree* QRVValueTreeControlBase::_resolveTree (int nodeID)
{
    if (mProcessorInterface == nullptr)
        return nullptr;

    if (nodeID == mSessionNodeID)
    {
        auto* session = mProcessorInterface->getSessionInfo();
        return session != nullptr ? &session->mSessionValueTree : nullptr;
    }

    if (nodeID == mGlobalNodeID)
    {
        auto* settings = mProcessorInterface->getGlobalInfo();
        return settings != nullptr ? &settings->getGlobalValueTree() : nullptr;
    }

    // An ID that is neither of the two special ones is taken as a parameter node.
    auto* parameters = mProcessorInterface->getParameterManagerInterface();
    return parameters != nullptr ? &parameters->getNodeValueTree (nodeID) : nullptr;
}

juce::ValueTree* QRVValueTreeControlBase::_resolveBoundTree()
{
    return _resolveTree (mNodeIDs.isEmpty() ? 0 : mNodeIDs.getFirst());
}

bool QRVValueTreeControlBase::_isNodeTree() const noexcept
{
    // Uses the same choice of ID as _resolveBoundTree, so both speak of the same tree; node 0
    // stands in while none is stored.
    const int nodeID = mNodeIDs.isEmpty() ? 0 : mNodeIDs.getFirst();
    return mProcessorInterface != nullptr && nodeID != mSessionNodeID && nodeID != mGlobalNodeID;
}

void QRVValueTreeControlBase::_stopListeningToStoredTrees()
{
    for (const auto nodeID : mNodeIDs)
        if (auto* tree = _resolveTree (nodeID))
            tree->removeListener (this);
}

//==============================================================================
void QRVValueTreeControlBase::setNodePropertyID (int nodeID, const juce::Identifier& propertyID)
{
    mNodeIDs.add (nodeID);
    mPropertyID = propertyID;

    // A tree adds a listener once however often it is asked.
    if (auto* tree = _resolveBoundTree(); tree != nullptr && tree->isValid())
        tree->addListener (this);

    // Called even when no valid tree was found, so the control shows a value from the start.
    updateFromValueTree (mPropertyID);
}

void QRVValueTreeControlBase::disconnectFromNodes()
{
    // Must come before the IDs are cleared, as they are the only way back to the trees.
    _stopListeningToStoredTrees();
    mNodeIDs.clear();
    mPropertyID = {};
}

juce::var QRVValueTreeControlBase::getCurrentPropertyValue()
{
    auto* tree = _resolveBoundTree();
    // A missing tree reads as 0, just like a missing property.
    if (tree == nullptr || ! tree->isValid())
        return 0;

    return tree->getProperty (mPropertyID, 0);
}

void QRVValueTreeControlBase::setCurrentPropertyValue (const juce::var& value, FadeBracket bracket)
{
    // Decided once, so a fade-out is matched by a fade-in even if the setting changes in between.
    const bool fades = fadeOutBeforeChange && bracket == FadeBracket::asConfigured && mProcessorInterface != nullptr;

    if (fades)
        mProcessorInterface->waitForFadeout();

    if (auto* tree = _resolveBoundTree(); tree != nullptr && tree->isValid())
    {
        // Compared before the write, which would hide the difference. A property that doesn't
        // exist yet counts as changed, even when the new value is the 0 that reading it gave.
        const bool changes = ! tree->hasProperty (mPropertyID) || (*tree)[mPropertyID] != value;
        tree->setProperty (mPropertyID, value, nullptr);

        // A node's tree is saved with the instance's state, and the host hears of a change there
        // only when told. The session reports its own changes, and the machine-wide settings are
        // no part of a project.
        if (changes && _isNodeTree())
            mProcessorInterface->reportUserStateChange();
    }

    if (fades)
        mProcessorInterface->fadeIn();
}

//==============================================================================
void QRVValueTreeControlBase::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // With no property ID set, changes to any property pass.
    if (! mPropertyID.isNull() && mPropertyID != property)
        return;

    // On the message thread the update runs at once, so a control's own write can refresh it
    // before setCurrentPropertyValue returns.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateFromValueTree (property);
        return;
    }

    // Only the property's name travels with the message, not its value; the weak reference covers
    // a control deleted before it runs.
    juce::MessageManager::callAsync ([control = juce::WeakReference<QRVValueTreeControlBase> (this), property]
    {
        if (auto* alive = control.get())
            alive->updateFromValueTree (property);
    });
}
