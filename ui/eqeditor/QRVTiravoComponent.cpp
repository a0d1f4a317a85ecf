#include "ui/eqeditor/QRVTiravoComponent.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "ui/eqeditor/QRVTiravo_UIControlBar.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
    /** Shows or hides a filter's points as its selection says; whether that changed it. */
    bool _showPathSelected (QRVTiravo_UIPath& path, bool selected)
    {
        if (selected == path.mIsSelected)
            return false;

        path.mIsSelected = selected;
        for (int i = 0; i < path.getNumPoints(); ++i)
            path.getPoint (i)->setVisible (selected);

        return true;
    }
}

QRVTiravoComponent::QRVTiravoComponent (QRVProcessorInterface* processorInterface, int nodeID)
    : QRVComponent (processorInterface),
      mNode (QRVTiravoNodeInterface::find (processorInterface, nodeID)),
      mModel (mNode)
{
    mModel.setListener (this);

    if (mNode != nullptr)
        mResponse = std::make_unique<QRVTiravoGraphResponse> (mNode);

    setCallVBlankCallback (true);
}

QRVTiravoComponent::~QRVTiravoComponent()
{
    _listenForKeysOn (nullptr);
    setCallVBlankCallback (false);
    _setAnalysersActive (false);
    mControlBar = nullptr;
    mModel.setListener (nullptr);
    // A host may close the editor while the mouse holds a filter: let go of it as a release
    // would, or the node keeps soloing it and a chain dragged beyond the frame stays there.
    mModel.releasePoint();
    mModel.getUndoManager().clearUndoHistory();
    _deleteAllPaths();
}

//==============================================================================
void QRVTiravoComponent::updateToModel()
{
    mModel.setGraphSize (getWidth(), getHeight());
    mModel.record (mModel.getPaths());
}

void QRVTiravoComponent::updateFromModel()
{
    // The model's reading of the node ends a held press, handing back only the records it has just
    // read (those from before would go back over a load); the held point's filter is built anew.
    mModel.setGraphSize (getWidth(), getHeight());

    const auto repairs = mModel.readFromNode();
    if (repairs > 0)
        QRVCoreLogSeam::write (mProcessorInterface, 3, "The equaliser repaired " + juce::String (repairs)
                                                       + " values of the node's filter paths that it could not use.");
    _rebuildFromModel();
}

void QRVTiravoComponent::setPointPressed (bool pressed)
{
    // The held filter's curve takes the solo colour.
    if (std::exchange (mIsPointPressed, pressed) != pressed)
        repaint();
    mModel.setPointPressed (pressed);
}

void QRVTiravoComponent::setCurrentSelection (QRVTiravo_UIPath* path, QRVTiravo_UIPointBase* point)
{
    mSelectedPath = path;
    mSelectedPoint = point;
    mModel.setSelection (_selectionOf (path, point));

    for (auto& candidate : mPaths)
    {
        if (! _showPathSelected (*candidate, candidate.get() == path))
            continue;

        candidate->getFilterPoint()->mComponentShadow->toFront (false);
        candidate->getFilterPoint()->toFront (false);
    }

    showSelectionInControlBar();
    repaint();
}

void QRVTiravoComponent::setCurrentYScale (QRVTiravo::DBYScale scale, bool fromUser)
{
    mGridNeedsRedraw = true;
    mModel.setGraphSize (getWidth(), getHeight());
    // A new range by the user is recorded, and its hand-over places the points anew.
    mModel.setYScale (scale, fromUser);
    repaint();
}

void QRVTiravoComponent::setControlBar (QRVTiravo_UIControlBar* controlBar)
{
    mControlBar = controlBar;
    showSelectionInControlBar();
}

QRVTiravo_UIControlBar* QRVTiravoComponent::getControlBar() const noexcept
{
    return mControlBar.getComponent();
}

void QRVTiravoComponent::showSelectionInControlBar()
{
    if (auto* controlBar = mControlBar.getComponent())
        controlBar->updateFromPoint (mSelectedPath, mSelectedPoint);
}

//==============================================================================
void QRVTiravoComponent::editModelHandedOver (bool fromHistory)
{
    // The held filter's curve takes the solo colour; another range, another grid.
    const auto pressed = mModel.isPointPressed();
    if (std::exchange (mIsPointPressed, pressed) != pressed)
        repaint();
    const auto scale = mModel.getYScale();
    if (std::exchange (mHandedOverYScale, scale) != scale)
        mGridNeedsRedraw = true;

    // Inside an undo or redo the records may differ from the screen in anything: the filters that
    // differ are built anew.
    if (fromHistory)
        _rebuildFromModel();
    else
        _placeFromModel();
}

void QRVTiravoComponent::editModelSelectionRestored()
{
    _showModelSelection();
}

void QRVTiravoComponent::editModelRecorded()
{
    if (mOnEditRecorded)
        mOnEditRecorded();
}

void QRVTiravoComponent::editModelYScaleFollowed (QRVTiravo::DBYScale nodeScale)
{
    mGridNeedsRedraw = true;
    if (mOnYScaleFollowed)
        mOnYScaleFollowed (nodeScale);
    repaint();
}

//==============================================================================
void QRVTiravoComponent::onVBlankCallback()
{
    if (mNode == nullptr || ! mNode->isNodePrepared())
        return;

    if (! _isOnScreen())
    {
        _setAnalysersActive (false);
        return;
    }

    _setAnalysersActive (true);
    const bool curvesChanged = _refreshResponse();
    const auto spectraArea = _takeNewSpectra();
    _updateHoveredPath();

    for (auto& path : mPaths)
        if (path->updateMorphPosition() && mSelectedPoint == path->getFilterPoint())
            showSelectionInControlBar();

    // A frame that would show what the last one showed is skipped, and one where only the spectra
    // moved repaints only where they were and are; edits, selections and sizes repaint where they
    // happen.
    const bool othersChanged = _frameSignatureChanged();
    if (curvesChanged || othersChanged)
        repaint();
    else if (! spectraArea.isEmpty())
        repaint (spectraArea);
}

bool QRVTiravoComponent::_isOnScreen()
{
    for (const juce::Component* view = this; view != nullptr; view = view->getParentComponent())
        if (! view->isVisible())
            return false;

    auto* peer = getPeer();
    if (peer == nullptr)
        return false;

    const auto now = juce::Time::getMillisecondCounter();
    if (now - mMinimisedCheckedAt >= 250 || mMinimisedCheckedAt == 0)
    {
        mMinimisedCheckedAt = now;
        mWindowMinimised = peer->isMinimised();
    }
    return ! mWindowMinimised;
}

juce::Rectangle<int> QRVTiravoComponent::_takeNewSpectra()
{
    juce::Rectangle<int> changed;
    const auto take = [&changed] (QRVFrequencyAnalyzer& analyser, juce::Rectangle<int>& lastArea)
    {
        const juce::ScopedLock lock (analyser.getPathLock());
        if (! analyser.isNewPathReady())
            return;

        analyser.clearNewPathReady();
        // The outline's stroke reaches half a pixel beyond it, antialiasing one more.
        const auto area = analyser.getSpectrumPath().getBounds().getSmallestIntegerContainer().expanded (2);
        changed = changed.getUnion (lastArea).getUnion (area);
        lastArea = area;
    };

    take (mNode->getInputAnalyser(), mSpectrumAreas[0]);
    take (mNode->getOutputAnalyser(), mSpectrumAreas[1]);
    return changed;
}

bool QRVTiravoComponent::_frameSignatureChanged()
{
    auto& next = mNextFrameSignature;
    next.clear();
    next.push_back ((float) mModel.getHoveredPath());
    next.push_back ((float) indexOfPath (mSelectedPath));
    next.push_back (mIsPointPressed ? 1.0f : 0.0f);
    next.push_back (mNode->isSoloFilterDifference() ? 1.0f : 0.0f);

    bool addingPoint = false;
    for (auto& path : mPaths)
    {
        const auto filterPoint = path->getFilterPoint()->getPosition();
        next.push_back ((float) filterPoint.x);
        next.push_back ((float) filterPoint.y);
        next.push_back ((float) path->mHoveredSegment);
        addingPoint = addingPoint || path->mIsAddingPoint;
    }

    // The line of a point being added follows the mouse.
    if (addingPoint)
    {
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        next.push_back (mouse.x);
        next.push_back (mouse.y);
    }

    if (next == mFrameSignature)
        return false;

    std::swap (mFrameSignature, next);
    return true;
}

void QRVTiravoComponent::_setAnalysersActive (bool active)
{
    if (mNode == nullptr)
        return;

    mNode->getInputAnalyser().setProcessActive (this, getLocalBounds(), active);
    mNode->getOutputAnalyser().setProcessActive (this, getLocalBounds(), active);
}

bool QRVTiravoComponent::_refreshResponse()
{
    if (mResponse == nullptr)
        return false;

    std::vector<QRVTiravoGraphResponse::PathInfo> infos;
    infos.reserve (mPaths.size());
    for (auto& path : mPaths)
        infos.push_back ({ path->mFilterType, path->mRouting });

    if (mResponse->refresh (infos, getWidth(), getHeight(), getMaxGain()) != QRVTiravoGraphResponse::Outcome::recomputed)
        return false;

    ++mCurvesGeneration;
    return true;
}

void QRVTiravoComponent::_updateHoveredPath()
{
    int hovered = -1;
    for (size_t i = 0; i < mPaths.size(); ++i)
    {
        const auto& path = *mPaths[i];
        for (int p = 0; p < path.getNumPoints(); ++p)
            if (path.getPoint (p)->isMouseOver (false))
                hovered = (int) i;

        if (path.getFilterPoint()->isMouseOver (false))
        {
            hovered = (int) i;
            break;
        }
    }

    mModel.setHoveredPath (hovered);
}

//==============================================================================
QRVTiravo_UIPath* QRVTiravoComponent::getPath (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) mPaths.size()) ? mPaths[(size_t) index].get() : nullptr;
}

int QRVTiravoComponent::indexOfPath (const QRVTiravo_UIPath* path) const noexcept
{
    for (size_t i = 0; i < mPaths.size(); ++i)
        if (mPaths[i].get() == path)
            return (int) i;
    return -1;
}

float QRVTiravoComponent::getMaxGain() const noexcept
{
    return mModel.getMaxGain();
}

float QRVTiravoComponent::getMorphValue() const noexcept
{
    return mNode != nullptr ? mNode->getMorphValue() : 0.0f;
}

int QRVTiravoComponent::getSoloIndex() const noexcept
{
    return mModel.getSoloIndex();
}

//==============================================================================
QRVTiravoEditModel::Selection QRVTiravoComponent::_selectionOf (const QRVTiravo_UIPath* path, const QRVTiravo_UIPointBase* point) const noexcept
{
    const auto index = indexOfPath (path);
    if (index < 0)
        return {};
    if (point == nullptr)
        return { index, QRVTiravoEditModel::noPoint };
    if (point == path->getFilterPoint())
        return { index, QRVTiravoEditModel::filterPoint };

    const auto pointIndex = path->indexOfPoint (point);
    return { index, pointIndex >= 0 ? pointIndex : QRVTiravoEditModel::noPoint };
}

void QRVTiravoComponent::_showModelSelection()
{
    const auto selection = mModel.getSelection();
    auto* path = getPath (selection.path);
    QRVTiravo_UIPointBase* point = nullptr;

    if (path != nullptr && selection.point == QRVTiravoEditModel::filterPoint)
        point = path->getFilterPoint();
    else if (path != nullptr && selection.point >= 0)
        point = path->getPoint (selection.point);

    setCurrentSelection (path, point);
}

QRVTiravoEditModel::Selection QRVTiravoComponent::locate (const QRVTiravo_UIPointBase* point) const noexcept
{
    if (point == nullptr)
        return {};

    for (size_t i = 0; i < mPaths.size(); ++i)
    {
        const auto& path = *mPaths[i];
        if (point == path.getFilterPoint())
            return { (int) i, QRVTiravoEditModel::filterPoint };
        if (const auto index = path.indexOfPoint (point); index >= 0)
            return { (int) i, index };
    }
    return {};
}

QRVTiravo_UIPointBase* QRVTiravoComponent::getPointView (QRVTiravoEditModel::Selection at) const noexcept
{
    auto* path = getPath (at.path);
    if (path == nullptr)
        return nullptr;
    if (at.point == QRVTiravoEditModel::filterPoint)
        return path->getFilterPoint();
    return juce::isPositiveAndBelow (at.point, path->getNumPoints()) ? path->getPoint (at.point) : nullptr;
}

void QRVTiravoComponent::select (QRVTiravoEditModel::Selection selection)
{
    setCurrentSelection (getPath (selection.path), getPointView (selection));
}

void QRVTiravoComponent::_deleteAllPaths()
{
    // Nothing may point at a path once it is gone, the control bar included.
    mSelectedPath = nullptr;
    mSelectedPoint = nullptr;
    showSelectionInControlBar();
    mPaths.clear();
}

QRVTiravo_UIPath* QRVTiravoComponent::_createPath()
{
    mPaths.push_back (std::make_unique<QRVTiravo_UIPath> (mProcessorInterface, *this));
    return mPaths.back().get();
}

void QRVTiravoComponent::_rebuildFromModel()
{
    // A menu opened on a view from before shows what is gone: its choice is dropped.
    ++mRebuildCount;
    const bool sized = getWidth() > 0 && getHeight() > 0;
    mModel.setGraphSize (getWidth(), getHeight());
    const auto& records = mModel.getPaths();
    const auto count = sized ? records.size() : 0;

    // The filters that show their records already, in a run from the first and one to the last,
    // keep their views (an edit of one filter, a filter added, deleted or brought back); those
    // between them are built anew. Nothing may point at a view about to go, the control bar
    // included.
    size_t front = 0, back = 0;
    const auto common = std::min (count, mPaths.size());
    while (front < common && mPaths[front]->showsRecord (records[front]))
        ++front;
    while (back < common - front && mPaths[mPaths.size() - 1 - back]->showsRecord (records[count - 1 - back]))
        ++back;

    mSelectedPath = nullptr;
    mSelectedPoint = nullptr;
    showSelectionInControlBar();
    mPaths.erase (mPaths.begin() + (std::ptrdiff_t) front, mPaths.end() - (std::ptrdiff_t) back);

    // Built hidden but for the filter to be selected: showing thousands of points to hide them
    // again is a round trip to the window system each.
    const auto selection = sized ? mModel.getSelection() : QRVTiravoEditModel::Selection {};
    for (auto i = front; i < count - back; ++i)
    {
        auto path = std::make_unique<QRVTiravo_UIPath> (mProcessorInterface, *this);
        path->mIsSelected = (int) i == selection.path;
        mPaths.insert (mPaths.begin() + (std::ptrdiff_t) i, std::move (path));
    }

    for (size_t i = 0; i < count; ++i)
        mPaths[i]->placeAsBuilt (records[i]);

    // Each path hears the graph's mouse after the ones before it, as when all are built anew.
    for (auto i = front; i < count; ++i)
    {
        removeMouseListener (mPaths[i].get());
        addMouseListener (mPaths[i].get(), true);
    }

    setCurrentYScale (mModel.getYScale(), false);
    mHandedOverYScale = mModel.getYScale();
    _showRebuiltSelection (getPath (selection.path), getPointView (selection));
    onVBlankCallback();
}

void QRVTiravoComponent::_showRebuiltSelection (QRVTiravo_UIPath* path, QRVTiravo_UIPointBase* point)
{
    for (auto& candidate : mPaths)
        _showPathSelected (*candidate, candidate.get() == path);

    mSelectedPath = path;
    mSelectedPoint = point;
    mModel.setSelection (_selectionOf (path, point));
    _orderFilterPoints();
    showSelectionInControlBar();
    repaint();
}

void QRVTiravoComponent::_orderFilterPoints()
{
    // The order of the filter points after every filter was built selected, the first one was
    // selected (the others brought to the front, in order) and then the selection (the first
    // filter, then the selected one brought to the front): the selected filter's on top.
    const auto selected = indexOfPath (mSelectedPath);
    const auto count = (int) mPaths.size();
    std::vector<juce::Component*> order;
    order.reserve ((size_t) (2 * count));
    const auto add = [this, &order] (int index)
    {
        auto* filterPoint = mPaths[(size_t) index]->getFilterPoint();
        order.push_back (filterPoint->mComponentShadow.get());
        order.push_back (filterPoint);
    };

    if (selected == 0)
        add (0);
    for (int i = 1; i < count; ++i)
        if (i != selected)
            add (i);
    if (selected != 0 && count > 0)
        add (0);
    if (selected > 0)
        add (selected);

    // Those above the morph points that already stand in that order, as many as can, stay where
    // they are (a longest increasing run of their places); the others move next to their
    // neighbours. An undo of an edit of one filter moves its filter point at most.
    const auto keep = _longestOrderedRun (order, QRVTiravo_UIPathPoint::layerTopIn (*this));
    for (auto i = order.size(); i-- > 0;)
    {
        if (keep[i])
            continue;
        if (i + 1 == order.size())
            order[i]->toFront (false);
        else
            order[i]->toBehind (order[i + 1]);
    }
}

std::vector<bool> QRVTiravoComponent::_longestOrderedRun (const std::vector<juce::Component*>& order, int firstChild) const
{
    // The children's places, in the order wanted; -1 for those below firstChild.
    std::vector<int> places (order.size(), -1);
    for (int child = firstChild; child < getNumChildComponents(); ++child)
    {
        const auto found = std::find (order.begin(), order.end(), getChildComponent (child));
        if (found != order.end())
            places[(size_t) (found - order.begin())] = child;
    }

    // Patience sorting: tails[k] ends the best run of length k + 1 found so far.
    std::vector<size_t> tails, previous (order.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
    {
        if (places[i] < 0)
            continue;

        const auto at = std::lower_bound (tails.begin(), tails.end(), places[i],
                                          [&places] (size_t index, int place) { return places[index] < place; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.push_back (i);
        else
            *at = i;
    }

    std::vector<bool> keep (order.size(), false);
    for (auto i = tails.empty() ? order.size() : tails.back(); i < order.size(); i = previous[i])
        keep[i] = true;
    return keep;
}

void QRVTiravoComponent::_placeFromModel()
{
    const auto& records = mModel.getPaths();

    // Filters gone from the end first: nothing may point at them then.
    if (mPaths.size() > records.size())
    {
        mSelectedPath = nullptr;
        mSelectedPoint = nullptr;
        showSelectionInControlBar();
        mPaths.resize (records.size());
    }

    for (size_t i = 0; i < records.size(); ++i)
    {
        auto* path = i < mPaths.size() ? mPaths[i].get() : _createPath();
        if (path == mSelectedPath)
            mSelectedPoint = nullptr;   // points may go; the model's selection is shown below
        path->placeFromRecord (records[i]);
    }

    _showModelSelection();
    repaint();
}

//==============================================================================
bool QRVTiravoComponent::undo()
{
    return mModel.undo();
}

bool QRVTiravoComponent::redo()
{
    return mModel.redo();
}

void QRVTiravoComponent::parentHierarchyChanged()
{
    QRVComponent::parentHierarchyChanged();
    _listenForKeysOn (getParentComponent() != nullptr ? getTopLevelComponent() : nullptr);
}

void QRVTiravoComponent::_listenForKeysOn (juce::Component* window)
{
    if (mKeyWindow.getComponent() == window)
        return;

    if (auto* previous = mKeyWindow.getComponent())
        previous->removeKeyListener (&mUndoKeys);

    mKeyWindow = window;
    if (window != nullptr)
        window->addKeyListener (&mUndoKeys);
}

bool QRVTiravoComponent::UndoKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto modifiers = key.getModifiers();
    if (! modifiers.isCommandDown() || modifiers.isAltDown())
        return false;

    // The key is the graph's even when there is nothing to step to.
    const auto code = juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode());
    if (code == 'z' && ! modifiers.isShiftDown())
        mGraph.undo();
    else if ((code == 'z' && modifiers.isShiftDown()) || (code == 'y' && ! modifiers.isShiftDown()))
        mGraph.redo();
    else
        return false;
    return true;
}
