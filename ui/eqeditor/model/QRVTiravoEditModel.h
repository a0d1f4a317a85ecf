#pragma once

#include "engine/dsp/filters/QRVTiravo.h"
#include "engine/dsp/filters/QRVTiravo_DSPPath.h"
#include "engine/dsp/filters/QRVTiravo_PathGeometry.h"
#include "ui/eqeditor/model/QRVTiravo_ChainGeometry.h"
#include "ui/eqeditor/model/QRVTiravo_UndoableAction.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <vector>

class QRVTiravoNodeInterface;

/** The equaliser editor's document, without a window: the path records, the selection, the
    filter under the mouse, the Y scale, the undo history with its actions, and the rules of
    adding, moving and deleting filters and morph points. The graph view shows it, turns mouse
    gestures into its operations and hears of its changes through its Listener; the model knows
    no view.

    Positions are pixels of the graph of the size last given (setGraphSize); a record holds them
    as fractions of that size (x / width, y / height). Points sit on whole pixels. x = 0 is 10 Hz
    and x = width 22 kHz on the exponential axis; y = 0 is +G dB, height / 2 is 0 dB and height is
    -G dB, G the maximum gain of the Y scale (6, 18 or 36).

    Points keep their gain within +-36 dB: a reading limits them to those rows (and x to the
    frame), outside the frame when the scale is smaller.

    Every edit is recorded as one QRVTiravo_UndoableAction; performing it makes the records the
    model's own and hands them, with the Y scale and the solo index, to the node through its face
    (QRVTiravoNodeInterface). Edits made by one gesture share an undo transaction; each operation
    below that says so begins a new one.

    Message thread only. */
class QRVTiravoEditModel
{
public:
    using State = QRVTiravo_UndoableAction::QRVTiravoUndoData;

    /** The point of a selection: a morph point's index, or one of these. */
    static constexpr int filterPoint = -1;
    static constexpr int noPoint = -2;

    struct Selection
    {
        int path = -1;
        int point = noPoint;

        bool operator== (const Selection& other) const noexcept { return path == other.path && point == other.point; }
        bool operator!= (const Selection& other) const noexcept { return ! operator== (other); }
    };

    /** What the view hears of the model. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** A state was handed to the node; fromHistory inside an undo or redo, when the records
            no longer match what the view shows. A recorded state's selection is the model's
            already, and editModelSelectionRestored follows. */
        virtual void editModelHandedOver (bool fromHistory) = 0;
        /** The selection was set from a recorded state. */
        virtual void editModelSelectionRestored() = 0;
        /** An edit was recorded, or the history took a step. */
        virtual void editModelRecorded() = 0;
        /** The model follows the node's Y scale (given); nothing is recorded. */
        virtual void editModelYScaleFollowed (QRVTiravo::DBYScale nodeScale) = 0;
    };

    /** The node may be null: the model then edits and records without handing anything over. */
    explicit QRVTiravoEditModel (QRVTiravoNodeInterface* node);
    ~QRVTiravoEditModel();

    void setListener (Listener* listener) noexcept { mListener = listener; }
    void setGraphSize (int width, int height) noexcept;
    int getWidth() const noexcept  { return mWidth; }
    int getHeight() const noexcept { return mHeight; }
    QRVTiravoNodeInterface* getNode() const noexcept { return mNode; }

    //==============================================================================
    /** Takes the node's records (cleaned) and follows its Y scale; the first path's filter point
        becomes the selection. The first reading with a size is the state the first edit steps
        back to (when it repaired, the repaired list goes back to the node). A held press ends,
        without a release, and the node stops soloing its filter. Records nothing. Returns the
        number of repairs. */
    int readFromNode();

    //==============================================================================
    const std::vector<QRVTiravo_DSPPath>& getPaths() const noexcept { return mCurrentPaths; }
    int getNumPaths() const noexcept { return (int) mCurrentPaths.size(); }
    const Selection& getSelection() const noexcept { return mSelection; }
    /** Selects without recording (a click on a point). */
    void setSelection (Selection selection) noexcept { mSelection = selection; }
    QRVTiravo::DBYScale getYScale() const noexcept { return mYScale; }
    /** The maximum gain in dB of the Y scale: 6, 18 or 36. */
    float getMaxGain() const noexcept;
    int getHoveredPath() const noexcept { return mHoveredPath; }
    void setHoveredPath (int index) noexcept { mHoveredPath = index; }
    /** A point is held by the mouse: undo and redo wait, and the node solos its filter. */
    bool isPointPressed() const noexcept { return mPointPressed; }
    void setPointPressed (bool pressed) noexcept { mPointPressed = pressed; }
    /** The selected filter's index while a point is held, else -1. */
    int getSoloIndex() const noexcept;
    juce::UndoManager& getUndoManager() noexcept { return mUndoManager; }

    /** A point's centre in pixels; filterPoint gives the filter point, which sits on the chain at
        the node's Morph fraction of its length. A morph point placed by value (setFilterValues)
        gives the exact position it was given while its record holds that position's pixel. */
    juce::Point<float> getPointPosition (int path, int point) const;
    /** A filter's Q in dB. */
    float getQDecibels (int path) const noexcept;
    /** A filter's chain in pixels, its centres on whole pixels; empty for no filter. */
    QRVTiravo_ChainGeometry::Chain getChain (int path) const;
    /** The segment (from 1) of a filter's chain that passes near a position, -1 for none. */
    int segmentAt (int path, juce::Point<float> position) const;
    /** The frequency in Hz and the gain in dB under a position of the graph. */
    float frequencyAt (float x) const noexcept;
    float gainAt (float y) const noexcept;

    //==============================================================================
    /** Records a list of records as one edit, with the present selection and Y scale; every
        operation below ends here. Records that change nothing (a press on a point) record no
        step; they are handed over all the same (the panel records the model's own list after a
        load so that the node holds what the editor shows). */
    void record (std::vector<QRVTiravo_DSPPath> paths);

    /** A new filter with one point at the position (limited to the graph's frame), selected with
        its filter point; its type by the frequency there: high pass below 40 Hz, low shelf below
        100 Hz, then peak (band pass in parallel mode) below 5 kHz, high shelf below 10 kHz, low
        pass above; the shelves and the peak get a Q of 0 dB. One new transaction. Returns its
        index; -1 without a size, or with QRVTiravo_DSPPath::maxPaths filters already there. */
    int addFilterAt (juce::Point<int> position);
    /** A morph point at the position (limited to the frame) inserted at an index of a filter's
        chain (-1 or beyond the end appends); the segments on both sides become straight and the
        point is selected. One new transaction; none on a chain of QRVTiravo_DSPPath::maxPoints. */
    void insertMorphPoint (int path, int insertIndex, juce::Point<int> position);
    /** Moves a morph point to the position, limited to the frame; a segment next to it that was
        straight stays straight. Joins the present transaction (beginGesture opens one). */
    void movePoint (int path, int point, juce::Point<int> position);
    /** Opens the undo transaction that the next edits of one gesture share. A named gesture opens
        none while the present transaction has its name (repeated wheel steps, a segment bent by
        drag after drag). */
    void beginGesture (const juce::String& name = {});

    //==============================================================================
    /** A press on a point (a selection of a filter point or a morph point): the point becomes
        selected and held (the node solos its filter), a new transaction opens and the state is
        handed over. What a drag keeps is fixed here: the chain and filter point as they are, and
        which segments next to a morph point are straight. */
    void pressPoint (Selection point);
    /** The held point dragged to a position, limited to the frame: a filter point takes its whole
        chain along, even beyond the frame (each point on a whole pixel); a morph point keeps the
        segments next to it straight that were straight at the press. */
    void dragPointTo (juce::Point<int> position);
    /** The held point let go: the held filter's chain comes back within x 0..width and the rows of
        +-36 dB (keepInside), and the filter is no longer soloed. */
    void releasePoint();
    /** Ends a press without recording (the filter menu opens): the filter is no longer soloed. */
    void cancelPress();

    /** Changes a filter's Q, limited to -36..36 dB. Joins the present transaction. */
    void changeQ (int path, float qDecibels);
    /** Bends a segment (from 1) to a control point; the filter's chain is then kept inside the
        frame (keepInside). Joins the present transaction. */
    void bendSegment (int path, int segment, juce::Point<float> control);
    /** Makes a segment (from 1) straight (a Shift-click on it). Joins the present transaction,
        as a click on a segment opens none. */
    void straightenSegment (int path, int segment);

    /** What the control bar sets of a filter and its shown point. */
    struct FilterValues
    {
        int filterType = 4;
        int routing = QRVTiravo_DSPPath::stereoRouting;
        /** The Q in dB, for types with gain; none leaves the Q as it is. */
        std::optional<float> qDecibels;
        /** Where the point goes, in pixels, not limited to the frame. */
        juce::Point<float> position;
    };
    /** Sets a filter's type, routing and Q and places one of its points: a morph point alone on
        the whole pixel of the position (its neighbours' segments as they are), the filter point
        with its whole chain, which then comes back within x 0..width and the rows of +-36 dB
        (keepInside) as at a drag's release. Joins the present transaction. */
    void setFilterValues (int path, int point, const FilterValues& values);

    /** Deletes a filter; the filter before it becomes selected, without a point. */
    void deletePath (int path);
    /** Deletes a morph point of a chain of two or more; the following point keeps its control
        point. A selected deleted point leaves its filter point selected. */
    void deleteMorphPoint (int path, int point);
    /** Deletes what is selected (the control bar's delete): a selected morph point after the
        first goes alone and the point before it becomes selected; otherwise the selected filter
        goes (deletePath). Nothing without a selected filter. */
    void deleteSelection();
    /** Leaves one point, at the filter point, in place of the chain. */
    void deleteMorphPath (int path);
    /** Makes every segment of a chain straight. */
    void straightenMorphPath (int path);

    /** Changes the gain range. fromUser (a choice in the Y-scale option): every point keeps its
        gain (positions not rounded, so that changes back and forth lose nothing) and one step is
        recorded when the range changes. Otherwise the model follows the
        node and records nothing. */
    void setYScale (QRVTiravo::DBYScale scale, bool fromUser);

    /** One step back or forward; nothing while a point is held. Whether a step was taken. */
    bool undo();
    bool redo();

    //==============================================================================
    /** Hands the records, the Y scale and the solo index to the node; records nothing. Records
        read before a host state was restored into the node are not handed over: the restore wins
        over them, and the reading after it replaces them. */
    void handOver();
    /** Makes a recorded state the present one and hands it over (the actions' perform and undo). */
    void applyRecordedState (const State& state);

private:
    struct Press
    {
        Selection at;
        QRVTiravo_ChainGeometry::Chain chain;
        juce::Point<float> filterPoint;
        bool keepIncoming = true, keepOutgoing = true;
    };

    /** A position placed by value, shown exactly while its record keeps its pixel. */
    struct ExactPlacement
    {
        Selection at;
        juce::Point<float> position;
    };

    /** A filter's chain flattened, kept with the points it was made from. */
    struct KeptChainGeometry
    {
        explicit KeptChainGeometry (const QRVTiravo_DSPPath& record) : points (record.points), geometry (record) {}

        juce::Array<QRVTiravo_DSPPath::Point> points;
        QRVTiravo_PathGeometry geometry;
    };

    void _record (std::vector<QRVTiravo_DSPPath> paths);
    /** The flattened chain of a filter (a valid index), made anew only when its points changed. */
    const QRVTiravo_PathGeometry& _chainGeometryOf (int path) const;
    /** A record's chain in pixels, its centres on whole pixels. */
    QRVTiravo_ChainGeometry::Chain _chainOf (const QRVTiravo_DSPPath& record) const;
    /** Brings a record's chain within x 0..width and the rows of +-36 dB (keepInside), changing
        only the points that it moves. */
    void _keepInsideRows (QRVTiravo_DSPPath& record) const;
    /** Moves a morph point of a record to a position in pixels, keeping the segments next to it
        straight as told. */
    void _moveMorphPoint (QRVTiravo_DSPPath& record, int point, juce::Point<float> at, bool keepIncoming, bool keepOutgoing) const noexcept;
    /** Writes into a record what a chain changed of the chain it was. */
    void _writeChanges (QRVTiravo_DSPPath& record, const QRVTiravo_ChainGeometry::Chain& before,
                        const QRVTiravo_ChainGeometry::Chain& after) const noexcept;
    /** Limits every point of the records to x 0..1 and to the rows of +-36 dB. */
    void _limitToRows (std::vector<QRVTiravo_DSPPath>& records) const noexcept;
    /** A position limited to the frame. */
    juce::Point<int> _limitToFrame (juce::Point<int> position) const noexcept;
    QRVTiravo_DSPPath::Point _toRecord (juce::Point<float> pixels, juce::Point<float> control) const noexcept;
    juce::Point<float> _centreOf (const QRVTiravo_DSPPath::Point& point) const noexcept;
    juce::Point<float> _controlOf (const QRVTiravo_DSPPath::Point& point) const noexcept;
    bool _isSegmentStraight (const QRVTiravo_DSPPath& path, int segment) const noexcept;
    void _straightenSegment (QRVTiravo_DSPPath& path, int segment) const noexcept;
    bool _isPath (int path) const noexcept { return juce::isPositiveAndBelow (path, (int) mCurrentPaths.size()); }
    void _fillSelection (State& state) const noexcept;
    /** The selection a recorded state restores, among the present records. */
    Selection _selectionIn (const State& state) const noexcept;

    QRVTiravoNodeInterface* const mNode;
    Listener* mListener = nullptr;
    int mWidth = 0, mHeight = 0;

    std::vector<QRVTiravo_DSPPath> mCurrentPaths;
    Selection mSelection;
    QRVTiravo::DBYScale mYScale = QRVTiravo::Scale18dB;
    int mHoveredPath = -1;
    bool mPointPressed = false;
    Press mPress;
    std::optional<ExactPlacement> mExactPlacement;
    /** Each frame asks every filter's morphed position: the chains' curves are flattened once
        for each change of their points rather than at every ask. Message thread. */
    mutable std::vector<std::optional<KeptChainGeometry>> mChainGeometries;
    /** The state of the previous record: its paths are refreshed at each edit, its indices and
        Y scale are those the previous edit recorded. */
    State mLastState;
    bool mHasReadNode = false;
    /** The node's restore count when its records were last read. */
    juce::uint32 mReadRestoreCount = 0;
    juce::UndoManager mUndoManager { 30000, 30 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravoEditModel)
};
