#include "ui/eqeditor/model/QRVTiravoEditModel.h"

#include "engine/face/QRVTiravoNodeInterface.h"
#include "ui/eqeditor/model/QRVTiravo_RecordMapping.h"

#include <cmath>

namespace
{
    /** The Q of a new filter, in dB (a linear Q of 0.70711). */
    constexpr float newFilterQdB = -3.0103f;
    /** Two control points this close, in pixels, are the same. */
    constexpr float straightTolerance = 1.0e-3f;
    /** Points and Q stay within this many dB either way. */
    constexpr float outerDecibels = 36.0f;

    QRVTiravo::DBYScale limitScale (int scale) noexcept
    {
        return (QRVTiravo::DBYScale) juce::jlimit ((int) QRVTiravo::Scale6dB, (int) QRVTiravo::Scale36dB, scale);
    }

    float maxGainOf (QRVTiravo::DBYScale scale) noexcept
    {
        return QRVTiravo::DBYScaleFloat[(size_t) limitScale (scale)];
    }

    /** The linear Q of a Q in dB, as every record gets it. */
    float linearQ (float qdB) noexcept
    {
        return std::pow (10.0f, qdB * 0.05f);
    }

    /** The type of a new filter by its frequency, and whether its Q becomes 0 dB. */
    struct NewFilterKind
    {
        int filterType;
        bool qAtZeroDecibels;
    };

    NewFilterKind kindForFrequency (float frequency, bool parallel) noexcept
    {
        if (frequency < 40.0f)     return { 2, false };   // high pass
        if (frequency < 100.0f)    return { 5, true };    // low shelf
        if (frequency < 5000.0f)   return parallel ? NewFilterKind { 1, false } : NewFilterKind { 4, true };  // band pass or peak
        if (frequency < 10000.0f)  return { 6, true };    // high shelf
        return { 0, false };                              // low pass
    }
}

QRVTiravoEditModel::QRVTiravoEditModel (QRVTiravoNodeInterface* node)
    : mNode (node),
      mReadRestoreCount (node != nullptr ? node->getRestoreCount() : 0)
{
}

QRVTiravoEditModel::~QRVTiravoEditModel()
{
    // The actions point at the model.
    mUndoManager.clearUndoHistory();
}

void QRVTiravoEditModel::setGraphSize (int width, int height) noexcept
{
    mWidth = juce::jmax (0, width);
    mHeight = juce::jmax (0, height);
}

//==============================================================================
int QRVTiravoEditModel::readFromNode()
{
    auto yScale = mYScale;
    std::vector<QRVTiravo_DSPPath> records;
    if (mNode != nullptr)
    {
        mReadRestoreCount = mNode->getRestoreCount();
        auto state = mNode->readPaths();
        records = std::move (state.paths);
        yScale = limitScale (state.yScale);
    }

    const auto repairs = QRVTiravo_Helpers::cleanRecords (records);
    setYScale (yScale, false);
    _limitToRows (records);
    mCurrentPaths = records;
    mSelection = records.empty() ? Selection {} : Selection { 0, filterPoint };
    // A press held on the records replaced here (a load or a new size while the mouse holds a
    // filter) ends: its point has gone from the screen, so no release will come, and a press kept
    // would solo a filter of the new records and hold undo and redo back for good. The node
    // stops soloing it with the records just read, never with those from before.
    const bool pressEnded = std::exchange (mPointPressed, false);
    mPress = {};
    if (pressEnded && mNode != nullptr)
        mNode->handOverPaths (records, mYScale, -1);

    // The first reading is the state the first edit steps back to.
    if (! mHasReadNode && mWidth > 0 && mHeight > 0)
    {
        mHasReadNode = true;
        if (repairs > 0 && mNode != nullptr)
            mNode->handOverPaths (records, mYScale, -1);

        mLastState.paths = std::move (records);
        mLastState.yScale = mYScale;
        _fillSelection (mLastState);
    }

    return repairs;
}

//==============================================================================
float QRVTiravoEditModel::getMaxGain() const noexcept
{
    return maxGainOf (mYScale);
}

int QRVTiravoEditModel::getSoloIndex() const noexcept
{
    return mPointPressed && _isPath (mSelection.path) ? mSelection.path : -1;
}

juce::Point<float> QRVTiravoEditModel::getPointPosition (int path, int point) const
{
    if (! _isPath (path))
        return {};

    const auto& record = mCurrentPaths[(size_t) path];
    if (point == filterPoint)
    {
        if (record.points.isEmpty())
            return {};
        const auto morph = mNode != nullptr ? mNode->getMorphValue() : 0.0f;
        return _chainGeometryOf (path).getPointAtFraction (morph) * juce::Point<float> ((float) mWidth, (float) mHeight);
    }

    if (! juce::isPositiveAndBelow (point, record.points.size()))
        return {};

    const auto centre = _centreOf (record.points[point]);
    if (mExactPlacement.has_value() && mExactPlacement->at == Selection { path, point }
        && mExactPlacement->position.roundToInt().toFloat() == centre)
        return mExactPlacement->position;
    return centre;
}

const QRVTiravo_PathGeometry& QRVTiravoEditModel::_chainGeometryOf (int path) const
{
    if (mChainGeometries.size() != mCurrentPaths.size())
        mChainGeometries.resize (mCurrentPaths.size());

    const auto& record = mCurrentPaths[(size_t) path];
    auto& kept = mChainGeometries[(size_t) path];
    if (! kept.has_value() || kept->points != record.points)
        kept.emplace (record);
    return kept->geometry;
}

float QRVTiravoEditModel::getQDecibels (int path) const noexcept
{
    return _isPath (path) ? 20.0f * std::log10 (mCurrentPaths[(size_t) path].q) : 0.0f;
}

QRVTiravo_ChainGeometry::Chain QRVTiravoEditModel::getChain (int path) const
{
    if (! _isPath (path))
        return {};

    return _chainOf (mCurrentPaths[(size_t) path]);
}

QRVTiravo_ChainGeometry::Chain QRVTiravoEditModel::_chainOf (const QRVTiravo_DSPPath& record) const
{
    QRVTiravo_ChainGeometry::Chain chain;
    chain.reserve ((size_t) record.points.size());
    for (const auto& point : record.points)
        chain.push_back ({ _centreOf (point), _controlOf (point) });
    return chain;
}

int QRVTiravoEditModel::segmentAt (int path, juce::Point<float> position) const
{
    return QRVTiravo_ChainGeometry::segmentAt (getChain (path), position);
}

float QRVTiravoEditModel::frequencyAt (float x) const noexcept
{
    return QRVTiravo_Helpers::fractionToFrequency (mWidth > 0 ? x / (float) mWidth : 0.0f);
}

float QRVTiravoEditModel::gainAt (float y) const noexcept
{
    return QRVTiravo_Helpers::yToGain (y, getMaxGain(), (float) mHeight);
}

//==============================================================================
void QRVTiravoEditModel::beginGesture (const juce::String& name)
{
    if (name.isEmpty())
        mUndoManager.beginNewTransaction();
    else if (name != mUndoManager.getCurrentTransactionName())
        mUndoManager.beginNewTransaction (name);
}

void QRVTiravoEditModel::record (std::vector<QRVTiravo_DSPPath> paths)
{
    // What changes ends an exact placement; what changes nothing keeps it.
    if (paths != mCurrentPaths)
        mExactPlacement.reset();
    _record (std::move (paths));
}

void QRVTiravoEditModel::_record (std::vector<QRVTiravo_DSPPath> paths)
{
    if (mWidth <= 0 || mHeight <= 0)
        return;

    State after { std::move (paths), -1, -1, mYScale };
    _fillSelection (after);

    // A gesture that changed nothing (a click on a point, a release where it was pressed) is no
    // step of the history; the node still hears of it, for the solo of a held point. The next
    // edit steps back to the selection of the previous one, as before.
    if (after.paths == mCurrentPaths && after.yScale == mLastState.yScale)
    {
        handOver();
        return;
    }

    auto before = mLastState;
    before.paths = mCurrentPaths;
    mLastState.selectedPathIndex = after.selectedPathIndex;
    mLastState.selectedPointIndex = after.selectedPointIndex;
    mLastState.yScale = after.yScale;

    const auto apply = [this] (const State& state) { applyRecordedState (state); };
    mUndoManager.perform (new QRVTiravo_UndoableAction (apply, std::move (before), std::move (after)));

    if (mListener != nullptr)
        mListener->editModelRecorded();
}

int QRVTiravoEditModel::addFilterAt (juce::Point<int> position)
{
    // A filter beyond what a stored state carries would be gone after the next save and load.
    if (mWidth <= 0 || mHeight <= 0 || (int) mCurrentPaths.size() >= QRVTiravo_DSPPath::maxPaths)
        return -1;

    beginGesture();
    const auto at = _limitToFrame (position).toFloat();
    const bool parallel = mNode != nullptr && mNode->isParallelMode();
    const auto kind = kindForFrequency (QRVTiravo_Helpers::fractionToFrequency (at.x / (float) mWidth), parallel);

    QRVTiravo_DSPPath filter;
    filter.filterType = kind.filterType;
    filter.routing = QRVTiravo_DSPPath::stereoRouting;
    filter.q = linearQ (kind.qAtZeroDecibels ? 0.0f : newFilterQdB);
    filter.points.add (_toRecord (at, {}));

    auto paths = mCurrentPaths;
    paths.push_back (std::move (filter));
    const auto index = (int) paths.size() - 1;
    mSelection = { index, filterPoint };
    record (std::move (paths));
    return index;
}

void QRVTiravoEditModel::insertMorphPoint (int path, int insertIndex, juce::Point<int> position)
{
    if (! _isPath (path) || mWidth <= 0 || mHeight <= 0
        || mCurrentPaths[(size_t) path].points.size() >= QRVTiravo_DSPPath::maxPoints)
        return;

    beginGesture();
    auto paths = mCurrentPaths;
    auto& chain = paths[(size_t) path];
    const auto count = chain.points.size();
    const auto index = juce::isPositiveAndNotGreaterThan (insertIndex, count) ? insertIndex : count;

    chain.points.insert (index, _toRecord (_limitToFrame (position).toFloat(), {}));
    if (index > 0)
        _straightenSegment (chain, index);
    if (index + 1 < chain.points.size())
        _straightenSegment (chain, index + 1);

    mSelection = { path, index };
    record (std::move (paths));
}

void QRVTiravoEditModel::movePoint (int path, int point, juce::Point<int> position)
{
    if (! _isPath (path) || ! juce::isPositiveAndBelow (point, mCurrentPaths[(size_t) path].points.size()))
        return;

    auto paths = mCurrentPaths;
    auto& chain = paths[(size_t) path];
    const bool keepIncoming = _isSegmentStraight (chain, point);
    const bool keepOutgoing = _isSegmentStraight (chain, point + 1);
    _moveMorphPoint (chain, point, _limitToFrame (position).toFloat(), keepIncoming, keepOutgoing);

    mSelection = { path, point };
    record (std::move (paths));
}

void QRVTiravoEditModel::_moveMorphPoint (QRVTiravo_DSPPath& record, int point, juce::Point<float> at, bool keepIncoming,
                                          bool keepOutgoing) const noexcept
{
    if (! juce::isPositiveAndBelow (point, record.points.size()))
        return;

    auto& moved = record.points.getReference (point);
    moved.x = at.x / (float) mWidth;
    moved.y = at.y / (float) mHeight;

    if (keepIncoming)
        _straightenSegment (record, point);
    if (keepOutgoing)
        _straightenSegment (record, point + 1);
}

//==============================================================================
void QRVTiravoEditModel::pressPoint (Selection point)
{
    if (! _isPath (point.path) || mWidth <= 0 || mHeight <= 0)
        return;

    const auto& chain = mCurrentPaths[(size_t) point.path];
    if (point.point != filterPoint && ! juce::isPositiveAndBelow (point.point, chain.points.size()))
        return;

    beginGesture();
    mPress.at = point;
    mPress.chain = getChain (point.path);
    mPress.filterPoint = getPointPosition (point.path, filterPoint);
    mPress.keepIncoming = point.point >= 0 && _isSegmentStraight (chain, point.point);
    mPress.keepOutgoing = point.point >= 0 && _isSegmentStraight (chain, point.point + 1);

    mSelection = point;
    mPointPressed = true;
    record (mCurrentPaths);
}

void QRVTiravoEditModel::dragPointTo (juce::Point<int> position)
{
    const auto path = mPress.at.path;
    if (! mPointPressed || ! _isPath (path) || mWidth <= 0 || mHeight <= 0)
        return;

    const auto at = _limitToFrame (position).toFloat();
    auto paths = mCurrentPaths;
    auto& edited = paths[(size_t) path];

    if (mPress.at.point == filterPoint)
    {
        // The whole chain follows, even beyond the frame; the release brings it back inside.
        if ((size_t) edited.points.size() != mPress.chain.size())
            return;

        const auto shift = at - mPress.filterPoint;
        for (int i = 0; i < edited.points.size(); ++i)
        {
            const auto& pressed = mPress.chain[(size_t) i];
            edited.points.set (i, _toRecord ((pressed.centre + shift).roundToInt().toFloat(), pressed.control + shift));
        }
    }
    else
    {
        _moveMorphPoint (edited, mPress.at.point, at, mPress.keepIncoming, mPress.keepOutgoing);
    }

    record (std::move (paths));
}

void QRVTiravoEditModel::releasePoint()
{
    if (! mPointPressed)
        return;

    mPointPressed = false;
    auto paths = mCurrentPaths;
    const auto path = mPress.at.path;
    if (_isPath (path) && mWidth > 0 && mHeight > 0)
        _keepInsideRows (paths[(size_t) path]);

    record (std::move (paths));
}

void QRVTiravoEditModel::cancelPress()
{
    if (! mPointPressed)
        return;

    mPointPressed = false;
    handOver();
}

void QRVTiravoEditModel::changeQ (int path, float qDecibels)
{
    if (! _isPath (path) || ! std::isfinite (qDecibels))
        return;

    auto paths = mCurrentPaths;
    paths[(size_t) path].q = linearQ (juce::jlimit (-outerDecibels, outerDecibels, qDecibels));
    record (std::move (paths));
}

void QRVTiravoEditModel::bendSegment (int path, int segment, juce::Point<float> control)
{
    if (! _isPath (path) || mWidth <= 0 || mHeight <= 0)
        return;

    const auto before = getChain (path);
    if (! juce::isPositiveAndBelow (segment, (int) before.size()) || segment < 1)
        return;

    auto after = before;
    after[(size_t) segment].control = control;
    QRVTiravo_ChainGeometry::keepInside (after, (float) mWidth, 0.0f, (float) mHeight);

    auto paths = mCurrentPaths;
    _writeChanges (paths[(size_t) path], before, after);
    record (std::move (paths));
}

void QRVTiravoEditModel::straightenSegment (int path, int segment)
{
    if (! _isPath (path) || segment < 1 || segment >= mCurrentPaths[(size_t) path].points.size())
        return;

    auto paths = mCurrentPaths;
    _straightenSegment (paths[(size_t) path], segment);
    record (std::move (paths));
}

void QRVTiravoEditModel::setFilterValues (int path, int point, const FilterValues& values)
{
    if (! _isPath (path) || mWidth <= 0 || mHeight <= 0)
        return;

    auto paths = mCurrentPaths;
    auto& edited = paths[(size_t) path];
    if (point != filterPoint && ! juce::isPositiveAndBelow (point, edited.points.size()))
        return;

    if (values.filterType >= 0)
        edited.filterType = values.filterType;
    if (values.routing >= QRVTiravo_DSPPath::leftRouting && values.routing <= QRVTiravo_DSPPath::sideRouting)
        edited.routing = values.routing;
    if (values.qDecibels.has_value() && std::isfinite (*values.qDecibels))
        edited.q = linearQ (juce::jlimit (-outerDecibels, outerDecibels, *values.qDecibels));

    if (point == filterPoint)
    {
        // The chain follows its filter point, each point on a whole pixel.
        const auto shift = values.position - getPointPosition (path, filterPoint);
        const auto chain = getChain (path);
        for (int i = 0; i < edited.points.size(); ++i)
            edited.points.set (i, _toRecord ((chain[(size_t) i].centre + shift).roundToInt().toFloat(), chain[(size_t) i].control + shift));
        // The value is the whole edit: the chain comes back as a drag's release brings it back.
        _keepInsideRows (edited);
        mExactPlacement.reset();
    }
    else
    {
        auto& moved = edited.points.getReference (point);
        const auto pixel = values.position.roundToInt().toFloat();
        moved.x = pixel.x / (float) mWidth;
        moved.y = pixel.y / (float) mHeight;
        mExactPlacement = ExactPlacement { { path, point }, values.position };
    }

    _record (std::move (paths));
}

void QRVTiravoEditModel::deletePath (int path)
{
    if (! _isPath (path))
        return;

    beginGesture();
    auto paths = mCurrentPaths;
    paths.erase (paths.begin() + path);
    // The filter before it is selected; the one after it takes its number and colour.
    mSelection = { path - 1, noPoint };
    record (std::move (paths));
}

void QRVTiravoEditModel::deleteMorphPoint (int path, int point)
{
    if (! _isPath (path))
        return;

    const auto count = mCurrentPaths[(size_t) path].points.size();
    if (count < 2 || ! juce::isPositiveAndBelow (point, count))
        return;

    beginGesture();
    auto paths = mCurrentPaths;
    paths[(size_t) path].points.remove (point);

    if (mSelection.path == path && mSelection.point == point)
        mSelection.point = filterPoint;
    else if (mSelection.path == path && mSelection.point > point)
        --mSelection.point;

    record (std::move (paths));
}

void QRVTiravoEditModel::deleteSelection()
{
    const auto selection = mSelection;
    if (! _isPath (selection.path))
        return;

    if (selection.point >= 1)
    {
        mSelection.point = selection.point - 1;
        deleteMorphPoint (selection.path, selection.point);
        return;
    }

    deletePath (selection.path);
}

void QRVTiravoEditModel::deleteMorphPath (int path)
{
    if (! _isPath (path) || mWidth <= 0 || mHeight <= 0)
        return;

    beginGesture();
    const auto centre = getPointPosition (path, filterPoint).roundToInt().toFloat();
    auto paths = mCurrentPaths;
    auto& chain = paths[(size_t) path];
    chain.points.clearQuick();
    chain.points.add (_toRecord (centre, {}));

    if (mSelection.path == path && mSelection.point >= 0)
        mSelection.point = filterPoint;

    record (std::move (paths));
}

void QRVTiravoEditModel::straightenMorphPath (int path)
{
    if (! _isPath (path))
        return;

    beginGesture();
    auto paths = mCurrentPaths;
    auto& chain = paths[(size_t) path];
    for (int segment = 1; segment < chain.points.size(); ++segment)
        _straightenSegment (chain, segment);
    record (std::move (paths));
}

void QRVTiravoEditModel::setYScale (QRVTiravo::DBYScale scale, bool fromUser)
{
    scale = limitScale (scale);

    if (! fromUser || scale == mYScale)
    {
        if (mListener != nullptr)
            mListener->editModelYScaleFollowed (mNode != nullptr ? limitScale (mNode->readYScale()) : scale);
        mYScale = scale;
        return;
    }

    // A new range by the user: every point keeps its gain, inside the frame or not.
    beginGesture();
    const auto oldGain = getMaxGain();
    const auto newGain = maxGainOf (scale);
    const auto height = (float) mHeight;
    const auto convert = [&] (float y) { return QRVTiravo_Helpers::gainToY (QRVTiravo_Helpers::yToGain (y, oldGain, height), newGain, height); };

    auto paths = mCurrentPaths;
    if (mHeight > 0)
    {
        for (auto& chain : paths)
        {
            for (auto& point : chain.points)
            {
                // Not rounded to whole pixels: a change back and forth keeps every gain exactly.
                point.y = convert (point.y * height) / height;
                point.controlY = convert (point.controlY * height) / height;
            }
        }
    }

    mYScale = scale;
    record (std::move (paths));
}

bool QRVTiravoEditModel::undo()
{
    if (mPointPressed || ! mUndoManager.undo())
        return false;

    if (mListener != nullptr)
        mListener->editModelRecorded();
    return true;
}

bool QRVTiravoEditModel::redo()
{
    if (mPointPressed || ! mUndoManager.redo())
        return false;

    if (mListener != nullptr)
        mListener->editModelRecorded();
    return true;
}

//==============================================================================
void QRVTiravoEditModel::handOver()
{
    // A host that restores on its own thread replaces the node's records while the message thread
    // is held, and the panel reads them again only when the load's last message arrives: an edit
    // or step of the history in between works on the records from before, which must not go back
    // over the restored ones.
    if (mNode != nullptr && mNode->getRestoreCount() == mReadRestoreCount)
    {
        // Copied here; the node holds its lock only to swap the copy in.
        auto paths = mCurrentPaths;
        mNode->handOverPaths (std::move (paths), mYScale, getSoloIndex());
    }

    const bool fromHistory = mUndoManager.isPerformingUndoRedo();
    if (fromHistory && mNode != nullptr)
        mNode->requestResponseRefresh();

    if (mListener != nullptr)
        mListener->editModelHandedOver (fromHistory);
}

void QRVTiravoEditModel::applyRecordedState (const State& state)
{
    if (mUndoManager.isPerformingUndoRedo())
        mExactPlacement.reset();

    mCurrentPaths = state.paths;
    mYScale = limitScale (state.yScale);

    // The next edit steps back to what is shown now.
    mLastState.selectedPathIndex = state.selectedPathIndex;
    mLastState.selectedPointIndex = state.selectedPointIndex;
    mLastState.yScale = mYScale;

    // Selected before the hand-over, so that the view builds what it shows with the selection
    // of the state; the view hears of it after.
    mSelection = _selectionIn (state);
    handOver();
    if (mListener != nullptr)
        mListener->editModelSelectionRestored();
}

//==============================================================================
void QRVTiravoEditModel::_keepInsideRows (QRVTiravo_DSPPath& record) const
{
    const auto before = _chainOf (record);
    auto after = before;
    const auto height = (float) mHeight;
    QRVTiravo_ChainGeometry::keepInside (after, (float) mWidth, QRVTiravo_Helpers::gainToY (outerDecibels, getMaxGain(), height),
                                         QRVTiravo_Helpers::gainToY (-outerDecibels, getMaxGain(), height));

    // Under the 6 dB scale a curve kept inside the rows may have its control point beyond the
    // span of a coordinate, where the filter bank, a stored state and the editor's next reading
    // limit it: it is limited here, so that the curve shown is the one they keep. The rows lie
    // within the span, so the curve, within the hull of its three points, stays inside them.
    const auto width = (float) mWidth;
    for (auto& point : after)
        point.control = { juce::jlimit (QRVTiravo_DSPPath::lowestCoordinate * width, QRVTiravo_DSPPath::highestCoordinate * width, point.control.x),
                          juce::jlimit (QRVTiravo_DSPPath::lowestCoordinate * height, QRVTiravo_DSPPath::highestCoordinate * height, point.control.y) };

    _writeChanges (record, before, after);
}

void QRVTiravoEditModel::_writeChanges (QRVTiravo_DSPPath& record, const QRVTiravo_ChainGeometry::Chain& before,
                                        const QRVTiravo_ChainGeometry::Chain& after) const noexcept
{
    // Only what changed: a point the rule left alone keeps its record exactly.
    for (int i = 0; i < record.points.size() && (size_t) i < after.size(); ++i)
    {
        auto& point = record.points.getReference (i);
        const auto& was = before[(size_t) i];
        const auto& now = after[(size_t) i];
        if (now.centre != was.centre)
        {
            point.x = now.centre.x / (float) mWidth;
            point.y = now.centre.y / (float) mHeight;
        }
        if (now.control != was.control)
        {
            point.controlX = now.control.x / (float) mWidth;
            point.controlY = now.control.y / (float) mHeight;
        }
    }
}

void QRVTiravoEditModel::_limitToRows (std::vector<QRVTiravo_DSPPath>& records) const noexcept
{
    if (mWidth <= 0 || mHeight <= 0)
        return;

    // As fractions of the height: the rows of +36 dB and -36 dB under the present scale.
    const auto top = QRVTiravo_Helpers::gainToY (outerDecibels, getMaxGain(), 1.0f);
    const auto bottom = QRVTiravo_Helpers::gainToY (-outerDecibels, getMaxGain(), 1.0f);
    for (auto& record : records)
    {
        for (auto& point : record.points)
        {
            point.x = juce::jlimit (0.0f, 1.0f, point.x);
            point.y = juce::jlimit (top, bottom, point.y);
        }
    }
}

juce::Point<int> QRVTiravoEditModel::_limitToFrame (juce::Point<int> position) const noexcept
{
    return { juce::jlimit (0, mWidth, position.x), juce::jlimit (0, mHeight, position.y) };
}

QRVTiravo_DSPPath::Point QRVTiravoEditModel::_toRecord (juce::Point<float> pixels, juce::Point<float> control) const noexcept
{
    const auto width = (float) mWidth;
    const auto height = (float) mHeight;
    return { pixels.x / width, pixels.y / height, control.x / width, control.y / height };
}

juce::Point<float> QRVTiravoEditModel::_centreOf (const QRVTiravo_DSPPath::Point& point) const noexcept
{
    return { (float) juce::roundToInt (point.x * (float) mWidth), (float) juce::roundToInt (point.y * (float) mHeight) };
}

juce::Point<float> QRVTiravoEditModel::_controlOf (const QRVTiravo_DSPPath::Point& point) const noexcept
{
    return { point.controlX * (float) mWidth, point.controlY * (float) mHeight };
}

bool QRVTiravoEditModel::_isSegmentStraight (const QRVTiravo_DSPPath& path, int segment) const noexcept
{
    if (segment < 1 || segment >= path.points.size())
        return true;

    const auto midpoint = (_centreOf (path.points[segment - 1]) + _centreOf (path.points[segment])) * 0.5f;
    return _controlOf (path.points[segment]).getDistanceFrom (midpoint) <= straightTolerance;
}

void QRVTiravoEditModel::_straightenSegment (QRVTiravo_DSPPath& path, int segment) const noexcept
{
    if (segment < 1 || segment >= path.points.size())
        return;

    const auto midpoint = (_centreOf (path.points[segment - 1]) + _centreOf (path.points[segment])) * 0.5f;
    auto& point = path.points.getReference (segment);
    point.controlX = midpoint.x / (float) mWidth;
    point.controlY = midpoint.y / (float) mHeight;
}

void QRVTiravoEditModel::_fillSelection (State& state) const noexcept
{
    const bool valid = juce::isPositiveAndBelow (mSelection.path, (int) state.paths.size());
    state.selectedPathIndex = valid ? mSelection.path : -1;
    state.selectedPointIndex = valid && juce::isPositiveAndBelow (mSelection.point, state.paths[(size_t) mSelection.path].points.size())
                                   ? mSelection.point : -1;
}

QRVTiravoEditModel::Selection QRVTiravoEditModel::_selectionIn (const State& state) const noexcept
{
    const auto path = state.selectedPathIndex;
    const auto point = state.selectedPointIndex;
    if (! _isPath (path))
        return {};
    if (point < 0)
        return { path, filterPoint };
    if (point < mCurrentPaths[(size_t) path].points.size())
        return { path, point };
    return { path, noPoint };
}
