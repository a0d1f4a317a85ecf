#pragma once

#include "engine/dsp/analysis/QRVFrequencyAnalyzer.h"
#include "engine/dsp/filters/QRVIIRCoefficients.h"
#include "engine/dsp/filters/QRVTiravo.h"
#include "engine/dsp/filters/QRVTiravo_DSPPath.h"

#include <vector>

class QRVNodeInterface;
class QRVProcessorInterface;

/** What the equaliser's views need of the effect's node, and all they see of it: the node's
    path records and Y scale, the hand-over of new ones, a snapshot of the coefficients the filters
    run (for the response display), the Morph value, the modes the views show, and the two
    spectrum analysers. The generic rest (levels, display name, a property written under the
    node's lock) is the node's QRVNodeInterface.

    The face takes the node's callback lock itself where it must; a view never does. Every
    operation runs on the message thread. */
class QRVTiravoNodeInterface
{
public:
    /** The node's records and the gain range they are drawn in. */
    struct PathState
    {
        std::vector<QRVTiravo_DSPPath> paths;
        QRVTiravo::DBYScale yScale = QRVTiravo::Scale18dB;
    };

    /** One filter of the bank as the response display needs it. */
    struct FilterResponse
    {
        QRVIIRCoefficients left, right;
        int routing = 3;
        /** The coefficients changed since the previous snapshot. */
        bool changed = false;
    };

    /** The filter bank, copied in one piece under the node's lock. */
    struct ResponseSnapshot
    {
        std::vector<FilterResponse> filters;
        bool parallel = false;
        /** Every curve must be evaluated again (a load, an undo or a redo replaced the list). */
        bool refreshRequested = false;
        /** The bank's rate, rounded to whole hertz. */
        double sampleRate = 0.0;
    };

    enum class SnapshotResult
    {
        taken,           ///< the snapshot holds the bank; change flags and refresh request cleared
        nodeBusy,        ///< the audio thread held the node's lock: nothing read, skip the frame
        countsDiffer     ///< the bank has not yet taken the expected number of filters
    };

    /** The effect's node under a graph id, through the instance's graph manager; null when there
        is none or the node there is another kind. */
    static QRVTiravoNodeInterface* find (QRVProcessorInterface* processorInterface, int nodeID);

    virtual ~QRVTiravoNodeInterface() = default;

    /** The same node's generic face. */
    virtual QRVNodeInterface& getNodeInterface() noexcept = 0;
    /** Whether the node is prepared to run blocks (the analysers and the bank have a rate). */
    virtual bool isNodePrepared() const noexcept = 0;

    //==============================================================================
    /** A copy of the node's records and Y scale, taken under the node's lock. */
    virtual PathState readPaths() const = 0;
    /** The node's Y scale. */
    virtual QRVTiravo::DBYScale readYScale() const noexcept = 0;
    /** Hands a new list to the node: its filters are prepared here, then list, Y scale and solo
        index (-1 for none) are swapped in together under the node's lock; the next block uses them.
        A list or Y scale other than the node's is the user's change of the stored state, which
        the instance reports to the host (QRVProcessorInterface::reportUserStateChange); while a
        filter is held (a solo index), once the filter is let go. */
    virtual void handOverPaths (std::vector<QRVTiravo_DSPPath> paths, QRVTiravo::DBYScale yScale, int soloIndex) = 0;
    /** How many host states have been restored into the node. A host may restore on its own
        thread, and the views hear of it only later: records read before the last restore are
        records it replaced. */
    virtual juce::uint32 getRestoreCount() const noexcept = 0;

    //==============================================================================
    /** Tries the node's lock and, when it gets it, copies the bank's filters (expecting
        `expectedCount`), clearing their change flags and the refresh request. It never waits for
        a block; room for the copies is made before the lock is tried. */
    virtual SnapshotResult takeResponseSnapshot (ResponseSnapshot& snapshot, size_t expectedCount) = 0;
    /** Asks the next snapshot to say that every curve must be evaluated again. */
    virtual void requestResponseRefresh() noexcept = 0;

    //==============================================================================
    /** The Morph parameter's normalised value as the node last read it, 0..1. */
    virtual float getMorphValue() const noexcept = 0;
    /** The node's parallel mode (a new filter in the middle band is then a band pass). */
    virtual bool isParallelMode() const noexcept = 0;
    /** Filter solo: the node plays the held filter alone. */
    virtual bool isSoloFilterDifference() const noexcept = 0;

    /** The spectrum analysers of the node's input and output; they live as long as the node. */
    virtual QRVFrequencyAnalyzer& getInputAnalyser() const noexcept = 0;
    virtual QRVFrequencyAnalyzer& getOutputAnalyser() const noexcept = 0;
};
