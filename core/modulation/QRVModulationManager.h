#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/messaging/QRVMessageListener.h"
#include "core/messaging/QRVSafeListenerList.h"
#include "core/modulation/QRVModulationConnectionRecord.h"
#include "core/modulation/QRVModulationHighlightState.h"
#include "core/modulation/QRVModulationMatrixState.h"
#include "core/modulation/QRVModulationPanelState.h"
#include "core/parameters/QRVParamInfo.h"

#include <array>
#include <memory>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

class QRVParameter;

/** The modulation assignments of one plug-in instance: a modulator (numbered from 0) modulates a
    host parameter by an amount, and a depth modulation turns that amount into a range that a
    modulator drives. Owns the three view states that the modulation views share.

    An assignment's five settings are properties of the parameter's node state tree, named by
    QRVParamInfo::getModIdentifier (for the effect: "InputGainModAmount0" and so on), so they travel
    with the node's state; its existence is a link of the processor graph (QRVModulationConnection).
    The manager keeps no list of its own.

    Notes:
    - An operation on a parameter the instance does not know, or whose node has no state tree, does
      nothing; reads answer 0 or false and a removal returns a record with mRemoved false.
    - Removing an assignment removes its depth modulation first, so nothing of it stays behind.
    - Message thread only; no lock. Writing a property calls the node tree's listeners at once. */
class QRVModulationManager : public QRVMessageListener,
                             public QRVProcessorAccess
{
public:
    /** Observer of bypass changes; joins the instance's manager for its whole life. */
    class Listener
    {
    public:
        explicit Listener (QRVProcessorInterface* processorInterface);
        virtual ~Listener();

        virtual void connectionBypassStateChanged (int parameterIndex, int modulatorIndex) { juce::ignoreUnused (parameterIndex, modulatorIndex); }

        QRVProcessorInterface* const mProcessorInterface;

    private:
        JUCE_DECLARE_NON_COPYABLE (Listener)
    };

    /** Makes the matrix, highlight and panel states and listens for "PRESET_LOAD_FINISHED", which
        resets the highlight. */
    explicit QRVModulationManager (QRVProcessorInterface* processorInterface);
    ~QRVModulationManager() override;

    //==============================================================================
    /** Adds an assignment to a modulatable parameter, with the amount 0.25 (or what is left up to
        the top of the range), and makes the modulator the selected one. */
    void createModulationConnection (int parameterIndex, int modulatorIndex, bool);
    /** Removes an assignment with its depth modulation and resets its settings; the record holds
        the settings as they were. */
    QRVModulationConnectionRecord removeModulationConnection (int parameterIndex, int modulatorIndex, bool);
    /** Turns the assignment's amount into a depth range driven by a modulation link of its own
        (one per assignment, whichever modulator was dropped on it). */
    void createDepthModulationConnection (int parameterIndex, int modulatorIndex, int depthModulatorIndex, bool, bool);
    /** Folds the depth range back into the amount and removes the depth link; returns the range
        it had. */
    QRVDepthModulationRecord removeDepthModulationConnection (int parameterIndex, int depthModulatorIndex, int modulatorIndex, bool);

    /** Stores the amount as it is (no limiting). */
    void setModulationAmount (int parameterIndex, int modulatorIndex, float amount);
    float getModulationAmount (int parameterIndex, int modulatorIndex) const;
    float getDepthModulationRange (int parameterIndex, int modulatorIndex) const;
    void setModulationBipolar (int parameterIndex, int modulatorIndex, bool isBipolar);
    bool isModulationBiPolar (int parameterIndex, int modulatorIndex) const;
    bool isModulationBypassed (int parameterIndex, int modulatorIndex) const;

    /** Whether a drop of the modulator on the parameter may create an assignment: no duplicate, no
        feedback from the parameter's node into the modulator node, and a modulator node that takes
        assignments. Always false for the effect, which has no modulator node. */
    bool isNewModConnectionAcceptable (int parameterIndex, int modulatorIndex) const;

    /** Tells every listener that the connection's bypass flag changed (the modulation slider writes
        the flag itself, then calls this). */
    void sendConnectionBypassChangedMessage (int parameterIndex, int modulatorIndex);

    void addListener (Listener* listener) { mModulationListeners.add (listener); }
    void removeListener (Listener* listener) { mModulationListeners.remove (listener); }

    //==============================================================================
    QRVSafeListenerList<Listener> mModulationListeners;
    std::unique_ptr<QRVModulationMatrixState> mMatrixState;
    std::unique_ptr<QRVModulationHighlightState> mHighlightState;
    std::unique_ptr<QRVModulationPanelState> mPanelState;
    /** The views offer "View in Mod Matrix" only when this is set. */
    bool mModMatrixEnabled = false;

    /** Row 0 for connections of the active modulator, 1 for the others, 2 for bypassed ones;
        column 0 the amount's colour, 1 the depth's. */
    std::array<std::array<juce::Colour, 2>, 3> mConnectionColours;

private:
    /** The parameter and its node's state tree for an operation; nothing when either is missing. */
    struct Target
    {
        QRVParameter* mParameter = nullptr;
        juce::ValueTree mNodeTree;
    };

    Target _getTarget (int parameterIndex) const;
    juce::var _getProperty (int parameterIndex, int modulatorIndex, QRVParamInfo::ModulatorPropertyType type) const;
    void _setProperty (int parameterIndex, int modulatorIndex, QRVParamInfo::ModulatorPropertyType type, const juce::var& value);
    /** Counts an edit of the given kind in the open usage session. */
    void _reportEdit (int editKind);

    JUCE_DECLARE_NON_COPYABLE (QRVModulationManager)
};
