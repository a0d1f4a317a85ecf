// The effect node's face for the views: each operation takes the callback lock itself where the
// block could otherwise see a half-written state, so no view ever holds it.

#include "engine/node/QRVTiravoNode.h"

#include "core/locator/QRVProcessorInterface.h"
#include "definitions/QRVParameters.h"
#include "engine/dsp/filters/QRVTiravo_PathSet.h"
#include "engine/node/QRVNodeHandler_Parameters.h"

#include <cmath>
#include <utility>

QRVTiravoNodeInterface::PathState QRVTiravoNode::readPaths() const
{
    const juce::ScopedLock lock (getCallbackLock());
    return { mDSPPaths, mYScale };
}

void QRVTiravoNode::handOverPaths (std::vector<QRVTiravo_DSPPath> paths, QRVTiravo::DBYScale yScale, int soloIndex)
{
    // Only this thread writes the list, so it is read here without the lock. A hand-over that
    // only holds or lets go of a filter's solo leaves the stored state as it was.
    const bool changesState = yScale != mYScale || paths != mDSPPaths;
    setDSPPaths (std::move (paths), yScale, soloIndex);
    mHeldEditUnreported = mHeldEditUnreported || changesState;

    // A held filter (soloed) is a drag under way, handed over at every step: the host hears of
    // the whole gesture once, when the filter is let go.
    if (soloIndex < 0 && std::exchange (mHeldEditUnreported, false) && mProcessorInterface != nullptr)
        mProcessorInterface->reportUserStateChange();
}

QRVTiravoNodeInterface::SnapshotResult QRVTiravoNode::takeResponseSnapshot (ResponseSnapshot& snapshot, size_t expectedCount)
{
    snapshot.filters.reserve (expectedCount);   // before the lock: the copy below then never allocates

    const juce::ScopedTryLock lock (getCallbackLock());
    if (! lock.isLocked())
        return SnapshotResult::nodeBusy;

    const auto& set = *mFilterBank.getPathSet();
    if (set.size() != expectedCount)
        return SnapshotResult::countsDiffer;

    snapshot.filters.resize (expectedCount);
    for (size_t i = 0; i < expectedCount; ++i)
    {
        auto& filter = set.getFilter (i);
        auto& copy = snapshot.filters[i];
        copy.left = filter.getLeftCoefficients();
        copy.right = filter.getRightCoefficients();
        copy.routing = set.getPath (i).routing;
        copy.changed = filter.haveCoefficientsChanged();
        filter.clearCoefficientsChanged();
    }

    snapshot.parallel = mFilterBank.isParallel();
    snapshot.sampleRate = (double) std::lround (mFilterBank.getSampleRate());
    snapshot.refreshRequested = mFilterBank.isDisplayRefreshRequested();
    mFilterBank.clearDisplayRefreshRequest();
    return SnapshotResult::taken;
}

float QRVTiravoNode::getMorphValue() const noexcept
{
    const auto morph = getParameterHandler().getNormalisedValue (QRVParameters::MORPH_INDEX);
    return std::isfinite (morph) ? juce::jlimit (0.0f, 1.0f, morph) : 0.0f;
}
