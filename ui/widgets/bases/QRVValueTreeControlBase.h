#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "definitions/QRVNodeDefines.h"

#include <juce_data_structures/juce_data_structures.h>

/** Mix-in of every control that shows and edits one property of a value tree: a processor node's
    state tree, chosen by the node's graph id, or, by the two ids that no node takes, the
    instance's session tree or the machine-wide settings tree.

    Notes:
    - The first id given to setNodePropertyID since the last disconnectFromNodes selects the tree;
      reads, writes and the listener registration all use it.
    - A property may change on any thread (a preset load, a host restore); updateFromValueTree
      always runs on the message thread. A change heard elsewhere is posted there behind a weak
      reference, and dropped when the control is gone by then.
    - Writes run on the message thread. With fadeOutBeforeChange set, a write is bracketed by the
      processor's fade-out and fade-in. */
class QRVValueTreeControlBase : public juce::ValueTree::Listener,
                                public QRVProcessorAccess
{
public:
    /** Whether a write makes its own fade bracket or runs inside one its caller already holds. */
    enum class FadeBracket
    {
        asConfigured,
        heldByCaller
    };

    explicit QRVValueTreeControlBase (QRVProcessorInterface* processorInterface);
    /** Stops listening to the trees of every stored id; posted updates then do nothing. */
    ~QRVValueTreeControlBase() override;

    /** Binds to the property of the tree that the id selects, listens to that tree and hands the
        control the present value at once. An empty property id follows every property of the
        tree (and of its children). */
    void setNodePropertyID (int nodeID, const juce::Identifier& propertyID);
    /** Stops listening to every stored id's tree and forgets the ids and the property. */
    void disconnectFromNodes();

    /** The bound property, or the integer 0 when the tree is invalid or lacks it. */
    juce::var getCurrentPropertyValue();
    /** Writes the property (no undo); the tree's listeners, this control included, hear of a
        changed value at once, and a changed value of a node's tree is reported to the host as the
        user's change of the instance's state. An invalid tree is not written; the fade bracket
        runs regardless. */
    void setCurrentPropertyValue (const juce::var& value, FadeBracket bracket = FadeBracket::asConfigured);

    /** The property changed (or, bound to no property, some property did). Message thread. */
    virtual void updateFromValueTree (const juce::Identifier& property) = 0;

    const juce::Identifier& getPropertyID() const noexcept { return mPropertyID; }
    const juce::Array<int>& getNodeIDs() const noexcept { return mNodeIDs; }

    //==============================================================================
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** When set, a write is bracketed by the processor's fade-out and fade-in. */
    bool fadeOutBeforeChange = false;
    /** When set, a dropdown or read-out bound to the property offers "Lock" / "Unlock". */
    bool mIsLockable = false;

protected:
    /** The tree that a node id stands for, as a reference to the object its owner keeps (a
        listener must sit on that object, not on a copy); null when the service is missing. */
    juce::ValueTree* _resolveTree (int nodeID);
    /** The tree of the first stored id (id 0 when none is stored). */
    juce::ValueTree* _resolveBoundTree();
    /** Whether the bound tree is a node's (saved with the instance's state), not the session's or
        the machine-wide settings. */
    bool _isNodeTree() const noexcept;

    juce::Array<int> mNodeIDs;
    juce::Identifier mPropertyID;
    const int mSessionNodeID = QRVNodeDefines::SESSION_INFO_NODE_ID;
    const int mGlobalNodeID = QRVNodeDefines::GLOBAL_INFO_NODE_ID;

private:
    void _stopListeningToStoredTrees();

    JUCE_DECLARE_WEAK_REFERENCEABLE (QRVValueTreeControlBase)
    JUCE_DECLARE_NON_COPYABLE (QRVValueTreeControlBase)
};
