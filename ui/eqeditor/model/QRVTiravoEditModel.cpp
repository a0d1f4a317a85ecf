#include "ui/eqeditor/model/QRVTiravoEditModel.h"

#include "engine/dsp/filters/QRVTiravo_PathGeometry.h"
#include "engine/face/QRVTiravoNodeInterface.h"
#include "ui/eqeditor/model/QRVTiravo_RecordMapping.h"

#include <cmath>

namespace
{
    /** The Q of a new filter, in dB (a linear Q of 0.70711). */
    constexpr float newFilterQdB = -3.0103f;
    /** Two control points this close, in pixels, are the same. */
    constexpr float straightTolerance = 1.0e-3f;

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

QRVTiravoEditModel::QRVTiravoEditModel (QRVTiravoNodeInterface* node) : mNode (node) {}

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
        auto state = mNode->readPaths();
        records = std::move (state.paths);
        yScale = limitScale (state.yScale);
    }

    const auto repairs = QRVTiravo_Helpers::cleanRecords (records);
    mCurrentPaths = records;
    setYScale (yScale, false);
    mSelection = records.empty() ? Selection {} : Selection { 0, filterPoint };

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
        return QRVTiravo_PathGeometry (record).getPointAtFraction (morph) * juce::Point<float> ((float) mWidth, (float) mHeight);
    }

    return juce::isPositiveAndBelow (point, record.points.size()) ? _centreOf (record.points[point]) : juce::Point<float>();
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
void QRVTiravoEditModel::record (std::vector<QRVTiravo_DSPPath> paths)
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

    mUndoManager.perform (new QRVTiravo_UndoableAction (this, std::move (before), std::move (after)));

    if (mListener != nullptr)
        mListener->editModelRecorded();
}

int QRVTiravoEditModel::addFilterAt (juce::Point<int> position)
{
    if (mWidth <= 0 || mHeight <= 0)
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
    if (! _isPath (path) || mWidth <= 0 || mHeight <= 0)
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
    const auto count = chain.points.size();
    const bool keepIncoming = point == 0 || _isSegmentStraight (chain, point);
    const bool keepOutgoing = point + 1 >= count || _isSegmentStraight (chain, point + 1);

    const auto at = _limitToFrame (position).toFloat();
    auto& moved = chain.points.getReference (point);
    moved.x = at.x / (float) mWidth;
    moved.y = at.y / (float) mHeight;

    if (keepIncoming && point > 0)
        _straightenSegment (chain, point);
    if (keepOutgoing && point + 1 < count)
        _straightenSegment (chain, point + 1);

    mSelection = { path, point };
    record (std::move (paths));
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
    if (mNode != nullptr)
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
    mCurrentPaths = state.paths;
    mYScale = limitScale (state.yScale);

    // The next edit steps back to what is shown now.
    mLastState.selectedPathIndex = state.selectedPathIndex;
    mLastState.selectedPointIndex = state.selectedPointIndex;
    mLastState.yScale = mYScale;

    handOver();
    _restoreSelection (state.selectedPathIndex, state.selectedPointIndex);
}

//==============================================================================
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

void QRVTiravoEditModel::_restoreSelection (int path, int point)
{
    if (! _isPath (path))
        mSelection = {};
    else if (point < 0)
        mSelection = { path, filterPoint };
    else if (point < mCurrentPaths[(size_t) path].points.size())
        mSelection = { path, point };
    else
        mSelection = { path, noPoint };

    if (mListener != nullptr)
        mListener->editModelSelectionRestored();
}
