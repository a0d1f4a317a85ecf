#include "ui/eqeditor/QRVTiravoComponent.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "definitions/QRVParameters.h"
#include "engine/node/QRVNodeHandler_Parameters.h"
#include "engine/node/QRVTiravoNode.h"
#include "ui/eqeditor/QRVTiravo_Helpers.h"
#include "ui/eqeditor/QRVTiravo_UIControlBar.h"

#include <cmath>

namespace
{
    QRVTiravo::DBYScale limitScale (int scale) noexcept
    {
        return (QRVTiravo::DBYScale) juce::jlimit ((int) QRVTiravo::Scale6dB, (int) QRVTiravo::Scale36dB, scale);
    }

    float maxGainOf (QRVTiravo::DBYScale scale) noexcept
    {
        return QRVTiravo::DBYScaleFloat[(size_t) limitScale (scale)];
    }
}

QRVTiravoComponent::QRVTiravoComponent (QRVProcessorInterface* processorInterface, int nodeID)
    : QRVComponent (processorInterface)
{
    if (auto* graphManager = processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr)
        mNode = dynamic_cast<QRVTiravoNode*> (graphManager->getNodeProcessor (nodeID));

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
    mUndoManager.clearUndoHistory();
    _deleteAllPaths();
}

//==============================================================================
void QRVTiravoComponent::updateToModel()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    mNewUndoData.paths = _buildRecords();
    mNewUndoData.yScale = mYScale;
    _fillSelectionIndices (mNewUndoData);

    mLastUndoData.paths = mCurrentPaths;
    auto* action = new QRVTiravo_UndoableAction (this, mLastUndoData, mNewUndoData);

    mLastUndoData.selectedPathIndex = mNewUndoData.selectedPathIndex;
    mLastUndoData.selectedPointIndex = mNewUndoData.selectedPointIndex;
    mLastUndoData.yScale = mNewUndoData.yScale;

    mUndoManager.perform (action);

    if (mOnEditRecorded)
        mOnEditRecorded();
}

void QRVTiravoComponent::updateFromModel()
{
    _deleteAllPaths();

    auto yScale = mYScale;
    auto records = _readNodePaths (yScale);
    const auto repairs = QRVTiravo_Helpers::cleanRecords (records);
    if (repairs > 0)
        QRVCoreLogSeam::write (mProcessorInterface, 3, "The equaliser repaired " + juce::String (repairs)
                                                       + " values of the node's filter paths that it could not use.");

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto maxGain = maxGainOf (yScale);

    if (width > 0.0f && height > 0.0f)
    {
        for (const auto& record : records)
        {
            auto* path = _createPath();
            path->mFilterType = record.filterType;
            path->mRouting = record.routing;
            path->mQdB = 20.0f * std::log10 (record.q);

            for (const auto& point : record.points)
                path->addPathPointFromRecord ({ point.x * width, point.y * height }, { point.controlX * width, point.controlY * height }, maxGain);

            path->updateMorphPosition();
        }
    }

    setCurrentYScale (yScale, false);
    setCurrentSelection (getPath (0), mPaths.empty() ? nullptr : mPaths.front()->getFilterPoint());
    onVBlankCallback();

    // The first reading is the state the first edit steps back to.
    if (! mHasReadNode && width > 0.0f && height > 0.0f)
    {
        mHasReadNode = true;
        if (repairs > 0 && mNode != nullptr)
            mNode->setDSPPaths (records, mYScale, -1);

        mCurrentPaths = records;
        mLastUndoData.paths = std::move (records);
        mLastUndoData.yScale = mYScale;
        _fillSelectionIndices (mLastUndoData);
    }
}

void QRVTiravoComponent::sendPointsToModel()
{
    const auto soloIndex = getSoloIndex();
    showSelectionInControlBar();

    if (mNode != nullptr)
    {
        // Built before the node's lock, which is held only to swap it in; the old list goes after.
        auto paths = mCurrentPaths;
        mNode->setDSPPaths (std::move (paths), mYScale, soloIndex);
    }

    if (mUndoManager.isPerformingUndoRedo())
    {
        updateFromModel();
        if (mNode != nullptr)
            mNode->getFilterBank().requestDisplayRefresh();
    }
}

void QRVTiravoComponent::setCurrentSelection (QRVTiravo_UIPath* path, QRVTiravo_UIPointBase* point)
{
    mSelectedPath = path;
    mSelectedPoint = point;

    for (auto& candidate : mPaths)
    {
        const bool shouldBeSelected = candidate.get() == path;
        if (shouldBeSelected == candidate->mIsSelected)
            continue;

        candidate->mIsSelected = shouldBeSelected;
        for (int i = 0; i < candidate->getNumPoints(); ++i)
            candidate->getPoint (i)->setVisible (shouldBeSelected);

        candidate->getFilterPoint()->mComponentShadow->toFront (false);
        candidate->getFilterPoint()->toFront (false);
    }

    showSelectionInControlBar();
    repaint();
}

void QRVTiravoComponent::setCurrentYScale (QRVTiravo::DBYScale scale, bool fromUser)
{
    scale = limitScale (scale);
    mGridNeedsRedraw = true;

    if (! fromUser || scale == mYScale)
    {
        if (mOnYScaleFollowed)
            mOnYScaleFollowed (mNode != nullptr ? limitScale (mNode->getYScale()) : scale);
        mYScale = scale;
        repaint();
        return;
    }

    // A new range by the user: every point keeps its gain, inside the frame or not.
    mUndoManager.beginNewTransaction();
    const auto oldGain = getMaxGain();
    const auto newGain = maxGainOf (scale);
    const auto height = (float) getHeight();
    const auto convert = [&] (float y) { return QRVTiravo_Helpers::gainToY (QRVTiravo_Helpers::yToGain (y, oldGain, height), newGain, height); };

    for (auto& path : mPaths)
    {
        auto& filterPoint = *path->getFilterPoint();
        filterPoint.placeAt ({ filterPoint.mExactPosition.x, convert (filterPoint.mExactPosition.y) });

        for (int i = 0; i < path->getNumPoints(); ++i)
        {
            auto& point = *path->getPoint (i);
            point.placeAt ({ point.mExactPosition.x, convert (point.mExactPosition.y) });
            point.mControlPoint.y = convert (point.mControlPoint.y);
        }

        for (int i = 0; i < path->getNumPoints(); ++i)
            path->getPoint (i)->updateOffsetsFromFilterPoint();
    }

    mYScale = scale;
    updateToModel();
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
void QRVTiravoComponent::onVBlankCallback()
{
    if (mNode == nullptr || ! mNode->isPrepared())
        return;

    if (! isShowing())
    {
        _setAnalysersActive (false);
        return;
    }

    _setAnalysersActive (true);
    _refreshResponse();
    _updateHoveredPath();

    for (auto& path : mPaths)
        path->updateMorphPosition();
    repaint();
}

void QRVTiravoComponent::_setAnalysersActive (bool active)
{
    if (mNode == nullptr)
        return;

    auto& analysers = mNode->getAnalyzers();
    analysers.getInputAnalyzer().setProcessActive (this, getLocalBounds(), active);
    analysers.getOutputAnalyzer().setProcessActive (this, getLocalBounds(), active);
}

void QRVTiravoComponent::_refreshResponse()
{
    if (mResponse == nullptr)
        return;

    std::vector<QRVTiravoGraphResponse::PathInfo> infos;
    infos.reserve (mPaths.size());
    for (auto& path : mPaths)
        infos.push_back ({ path->mFilterType, path->mRouting });

    mResponse->refresh (infos, getWidth(), getHeight(), getMaxGain());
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

    if (hovered != mHoveredPathIndex)
        mHoveredPathIndex = hovered;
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
    return maxGainOf (mYScale);
}

float QRVTiravoComponent::getMorphValue() const noexcept
{
    if (mNode == nullptr)
        return 0.0f;

    const auto morph = mNode->getParameterHandler().getNormalisedValue (QRVParameters::MORPH_INDEX);
    return std::isfinite (morph) ? juce::jlimit (0.0f, 1.0f, morph) : 0.0f;
}

int QRVTiravoComponent::getSoloIndex() const noexcept
{
    return mIsPointPressed ? indexOfPath (mSelectedPath) : -1;
}

//==============================================================================
std::vector<QRVTiravo_DSPPath> QRVTiravoComponent::_buildRecords() const
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    std::vector<QRVTiravo_DSPPath> records;
    records.reserve (mPaths.size());

    for (const auto& path : mPaths)
    {
        QRVTiravo_DSPPath record;
        record.filterType = path->mFilterType;
        record.routing = path->mRouting;
        record.q = std::pow (10.0f, path->mQdB * 0.05f);
        record.points.ensureStorageAllocated (path->getNumPoints());

        for (int i = 0; i < path->getNumPoints(); ++i)
        {
            const auto* point = path->getPoint (i);
            const auto centre = point->getPosition().toFloat();
            record.points.add ({ centre.x / width, centre.y / height, point->mControlPoint.x / width, point->mControlPoint.y / height });
        }

        records.push_back (std::move (record));
    }

    return records;
}

void QRVTiravoComponent::_fillSelectionIndices (QRVTiravoUndoData& state) const
{
    state.selectedPathIndex = indexOfPath (mSelectedPath);
    state.selectedPointIndex = mSelectedPath != nullptr ? mSelectedPath->indexOfPoint (mSelectedPoint) : -1;
}

void QRVTiravoComponent::_applyState (const QRVTiravoUndoData& state)
{
    mCurrentPaths = state.paths;
    mYScale = limitScale (state.yScale);

    // The next edit steps back to what is shown now.
    mLastUndoData.selectedPathIndex = state.selectedPathIndex;
    mLastUndoData.selectedPointIndex = state.selectedPointIndex;
    mLastUndoData.yScale = mYScale;

    sendPointsToModel();
    _restoreSelection (state.selectedPathIndex, state.selectedPointIndex);
}

void QRVTiravoComponent::_restoreSelection (int pathIndex, int pointIndex)
{
    auto* path = getPath (pathIndex);
    if (path == nullptr)
    {
        setCurrentSelection (nullptr, nullptr);
        return;
    }

    QRVTiravo_UIPointBase* point = nullptr;
    if (pointIndex < 0)
        point = path->getFilterPoint();
    else if (pointIndex < path->getNumPoints())
        point = path->getPoint (pointIndex);

    setCurrentSelection (path, point);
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
    mPaths.push_back (std::make_unique<QRVTiravo_UIPath> (mProcessorInterface, this));
    return mPaths.back().get();
}

std::vector<QRVTiravo_DSPPath> QRVTiravoComponent::_readNodePaths (QRVTiravo::DBYScale& yScale) const
{
    if (mNode == nullptr)
        return {};

    const juce::ScopedLock lock (mNode->getCallbackLock());
    yScale = limitScale (mNode->getYScale());
    return mNode->getDSPPaths();
}

//==============================================================================
bool QRVTiravoComponent::undo()
{
    if (mIsPointPressed || ! mUndoManager.undo())
        return false;

    if (mOnEditRecorded)
        mOnEditRecorded();
    return true;
}

bool QRVTiravoComponent::redo()
{
    if (mIsPointPressed || ! mUndoManager.redo())
        return false;

    if (mOnEditRecorded)
        mOnEditRecorded();
    return true;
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
