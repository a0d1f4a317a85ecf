#pragma once

#include "core/locator/QRVProcessorAccess.h"

#include <atomic>
#include <juce_data_structures/juce_data_structures.h>

/** What one plug-in instance remembers about its use inside one host project, saved with the
    plug-in state: the tempo scale, the session's identifier, whether the session is new, the
    preset browser's sort order, and the parameters and node properties locked against preset loads.

    The tree is edited on the message thread (and on the thread on which the host restores the
    state). The audio thread reads only the tempo scale, through getGlobalBPMScalar(), a copy that
    the tree's changes keep up to date.
*/
class QRVSessionInfo : public QRVProcessorAccess,
                       private juce::ValueTree::Listener
{
public:
    /** Makes the tree "SessionInfo" with its defaults and a new session id. */
    explicit QRVSessionInfo (QRVProcessorInterface* processorInterface);
    ~QRVSessionInfo() override;

    /** Sets each default that the tree lacks: "GLOBAL_BPM_SCALAR" 1.0, "BROWSER_SORT_TYPE" 2,
        "IS_NEW_SESSION" true, "SESSION_ID" a new random id. Called again after a state restore. */
    void _setDefaultValues();

    /** Replaces the tree's content with a saved session's, keeping only what a session holds: the
        known keys, parameter locks of the host parameters, and one lock child per graph node with
        at most maxLockedPropertiesPerNode properties and no children. Anything else is dropped with
        a log line: kept, it would be written into every later state. Then sets the defaults that
        the saved session lacks. An invalid tree changes nothing. Message thread. */
    void restoreFrom (const juce::ValueTree& saved);

    /** The most locked properties a node's lock child keeps from a saved session. */
    static constexpr int maxLockedPropertiesPerNode = 256;

    //==============================================================================
    /** Whether the parameter with this host identifier is locked; false when the tree says nothing. */
    bool isParameterLocked (const juce::String& parameterID) const;

    /** Locks or unlocks a node property. Makes the node's lock child when missing, also when
        unlocking. */
    void setPropertyLocked (int nodeID, const juce::Identifier& propertyID, bool isLocked);
    /** Whether a node property is locked. Makes the node's lock child when missing. */
    bool isPropertyLocked (int nodeID, const juce::Identifier& propertyID);

    /** Sets "IS_NEW_SESSION" to false. */
    void clearNewSessionFlag();

    /** The choices of the user that the session keeps, as a text that changes with them only: the
        tempo scale, the sort order and the locks that are on, in name order. What the instance
        records by itself (whether the session is new, its id) is left out, and so are locks that
        are off and lock children that a query made. Message thread. */
    juce::String describeUserChoices() const;

    //==============================================================================
    /** The tempo scale for the audio thread: "GLOBAL_BPM_SCALAR" when it is a finite positive
        number, else 1.0. Any thread; never allocates or locks. */
    double getGlobalBPMScalar() const noexcept { return mGlobalBPMScalar.load (std::memory_order_relaxed); }

    //==============================================================================
    /** The type of the session tree and the name of its element in the saved plug-in state. */
    inline static const juce::String mSessionInfoChunkName { "SessionInfo" };

    /** The session tree; other parts read and write its properties directly. */
    juce::ValueTree mSessionValueTree;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Tells the instance, which tells the host, when the user's choices (describeUserChoices)
        differ from those last seen: what the instance records by itself is no edit of the user's.
        Nothing during a restore, whose choices are the host's. Message thread. */
    void _reportChangedUserChoices();

    void _updateGlobalBPMScalar();
    /** Sets each default that the tree lacks (see _setDefaultValues). */
    static void _addDefaultsTo (juce::ValueTree& tree);
    juce::ValueTree _getOrCreateLockChild (int nodeID);

    /** The user's choices when last seen: at construction, after a restore and at each change. */
    juce::String mSeenUserChoices;
    bool mRestoring = false;

    std::atomic<double> mGlobalBPMScalar { 1.0 };
    static_assert (std::atomic<double>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVSessionInfo)
};
