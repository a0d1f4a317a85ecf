/*
 * Turns the coefficients the node is running into juce paths in graph pixels. refresh takes a
 * snapshot, picks the filters to evaluate, rebuilds the frequency grid when width or rate differ,
 * then evaluates those filters and combines the kept magnitudes of all of them into the sum
 * curves. mMagnitudesLeft and mMagnitudesRight are scratch for both the filter step and the sum
 * step, so the sums come last. The _build methods take no lock themselves: refresh holds mLock
 * around them.
 */
#include "ui/eqeditor/QRVTiravoGraphResponse.h"

#include "engine/dsp/filters/QRVTiravo.h"

#include <cmath>

namespace
{
    using Mode = QRVIIRCoefficients::MagnitudeWriteMode;

    // The range check keeps the shift within 0 to 31; a type outside it counts as one with a gain.
    bool isGainless (int filterType) noexcept
    {
        return juce::isPositiveAndBelow (filterType, 32) && ((QRVTiravo::gainlessTypeMask >> filterType) & 1u) != 0;
    }
}

QRVTiravoGraphResponse::QRVTiravoGraphResponse (QRVTiravoNodeInterface* node) : mNode (node) {}

double QRVTiravoGraphResponse::frequencyOfColumn (int column, int width) noexcept
{
    // Exponential in t, with both ends exact: t = 0 gives 10 Hz, t = 1 gives 22000 Hz, and the
    // middle column lands near 684 Hz. A width of zero or less maps to 10 Hz instead of dividing
    // by zero.
    const double t = width > 0 ? (double) column / (double) width : 0.0;
    return (std::pow (1000.0, t) - 1.0) / 999.0 * 21990.0 + 10.0;
}

float QRVTiravoGraphResponse::_yOf (double magnitude, float height, float maxGainDb) noexcept
{
    // Single precision from here: a pixel needs far less than a float's resolution.
    const auto m = (float) magnitude;
    const auto decibels = m > 0.0f ? juce::jmax (floorDecibels, 20.0f * std::log10 (m)) : floorDecibels;
    // +maxGainDb lands on y = 0, 0 dB on half the height and -maxGainDb on the bottom edge. With
    // height 238 and 12 dB, a magnitude of 2 (about 6 dB) gives y near 59, while the -100 dB floor
    // gives about 1111, far below the graph. maxGainDb must not be zero.
    return (1.0f - (decibels + maxGainDb) / (2.0f * maxGainDb)) * height;
}

//==============================================================================
QRVTiravoGraphResponse::Outcome QRVTiravoGraphResponse::refresh (const std::vector<PathInfo>& paths, int width, int height,
                                                                 float maxGainDb)
{
    using Result = QRVTiravoNodeInterface::SnapshotResult;
    // Without a node this ends like a count mismatch, with the curves left as they are. The
    // snapshot is filled before mLock is taken; the getters hand out paths only, so a paint under
    // the lock does not see it change.
    const auto result = mNode != nullptr ? mNode->takeResponseSnapshot (mSnapshot, paths.size()) : Result::countsDiffer;
    if (result != Result::taken)
        return result == Result::nodeBusy ? Outcome::nodeBusy : Outcome::countsDiffer;

    const juce::ScopedLock lock (mLock);
    const auto count = mSnapshot.filters.size();
    mLastRoutings.resize (count, 0);
    // A changed filter count makes each filter a candidate below, because the path arrays are then
    // emptied and none of the old curves can be kept.
    const bool arraysFit = (size_t) mStrokePathsLeft.size() == count;

    std::vector<size_t> recompute;
    for (size_t i = 0; i < count; ++i)
    {
        if (mSnapshot.filters[i].changed || ! arraysFit || mLastScaleDb != maxGainDb || mLastRoutings[i] != paths[i].routing)
        {
            recompute.push_back (i);
            mLastRoutings[i] = paths[i].routing;
        }
    }

    if (! arraysFit)
    {
        for (auto* array : { &mFillPathsLeft, &mFillPathsRight, &mStrokePathsLeft, &mStrokePathsRight })
        {
            array->clear();
            array->resize ((int) count);
        }
    }

    // A requested refresh goes on even with nothing to evaluate: the sums are then made again from
    // the kept magnitudes.
    if (recompute.empty() && ! mSnapshot.refreshRequested)
        return Outcome::unchanged;

    // _buildSumCurves appends to these paths without clearing them.
    mSumPathLeft.clear();
    mSumPathRight.clear();

    if (width != mLastWidth || mSnapshot.sampleRate != mLastSampleRate)
    {
        _buildGrid (width, mSnapshot.sampleRate);
        // Every filter's kept magnitudes belong to the old grid.
        recompute.clear();
        for (size_t i = 0; i < count; ++i)
            recompute.push_back (i);
    }

    // Kept entries survive the resize. New ones start empty, but a new count has put every index
    // in recompute, so they are filled before the sums read them.
    mFilterMagnitudesLeft.resize (count);
    mFilterMagnitudesRight.resize (count);

    for (auto i : recompute)
        _buildFilterCurves (i, paths[i], (float) height, maxGainDb);

    _buildSumCurves ((float) height, maxGainDb);
    mLastScaleDb = maxGainDb;
    return Outcome::recomputed;
}

//==============================================================================
void QRVTiravoGraphResponse::_buildGrid (int width, double sampleRate)
{
    mLastWidth = width;
    mLastSampleRate = sampleRate;
    // One more than the width, so both edges get a point: 724 pixels give 725 columns. A width of
    // zero or less still gives one entry, which the path builders read as magnitudes[0].
    const auto columns = (size_t) juce::jmax (0, width) + 1;
    mExpFrequencies.resize (columns);
    mMagnitudesLeft.resize (columns);
    mMagnitudesRight.resize (columns);

    for (size_t i = 0; i < columns; ++i)
    {
        // Each entry is e^(-jw), the z^-1 at which a digital filter is evaluated: 12000 Hz at a
        // rate of 48000 gives (0, -1). Without a valid rate each entry is 1, the point of 0 Hz.
        const double w = sampleRate > 0.0 ? -juce::MathConstants<double>::twoPi * frequencyOfColumn ((int) i, width) / sampleRate : 0.0;
        mExpFrequencies[i] = { std::cos (w), std::sin (w) };
    }
}

void QRVTiravoGraphResponse::_buildFilterCurves (size_t index, const PathInfo& path, float height, float maxGainDb)
{
    const auto gainless = isGainless (path.filterType);
    // Gainless types stand on the bottom edge, the others on the 0 dB line at half height.
    const auto baseLine = gainless ? height : height * 0.5f;
    const auto columns = mExpFrequencies.size();
    const auto& filter = mSnapshot.filters[index];
    filter.left.getMagnitudeForExpFrequencyArray (mExpFrequencies.data(), mMagnitudesLeft.data(), columns, Mode::Overwrite);
    filter.right.getMagnitudeForExpFrequencyArray (mExpFrequencies.data(), mMagnitudesRight.data(), columns, Mode::Overwrite);
    // Copied because the next filter overwrites the scratch arrays.
    mFilterMagnitudesLeft[index] = mMagnitudesLeft;
    mFilterMagnitudesRight[index] = mMagnitudesRight;

    const auto build = [&] (juce::Path& stroke, juce::Path& fill, const std::vector<double>& magnitudes)
    {
        stroke.clear();
        // A juce path stores three floats per point, a marker and x and y; the extra 8 cover the
        // lead-in points.
        stroke.preallocateSpace ((int) columns * 3 + 8);
        // For a gainless type the rise from the base line runs at x = -1, just left of the first
        // column.
        stroke.startNewSubPath (gainless ? -1.0f : 0.0f, baseLine);
        const auto y0 = _yOf (magnitudes[0], height, maxGainDb);
        if (gainless)
            stroke.lineTo (-1.0f, y0);
        stroke.lineTo (0.0f, y0);
        for (size_t j = 1; j < columns; ++j)
            stroke.lineTo ((float) j, _yOf (magnitudes[j], height, maxGainDb));

        fill = stroke;
        fill.lineTo ((float) (columns - 1), baseLine);
    };

    build (mStrokePathsLeft.getReference ((int) index), mFillPathsLeft.getReference ((int) index), mMagnitudesLeft);
    build (mStrokePathsRight.getReference ((int) index), mFillPathsRight.getReference ((int) index), mMagnitudesRight);
}

void QRVTiravoGraphResponse::_buildSumCurves (float height, float maxGainDb)
{
    const auto columns = mExpFrequencies.size();
    // Start from the neutral element: 0 for a sum, 1 for a product. With no filters a series graph
    // is therefore flat at 0 dB, a parallel one flat at the floor.
    std::fill (mMagnitudesLeft.begin(), mMagnitudesLeft.end(), mSnapshot.parallel ? 0.0 : 1.0);
    std::fill (mMagnitudesRight.begin(), mMagnitudesRight.end(), mSnapshot.parallel ? 0.0 : 1.0);

    const auto combine = [this, columns] (std::vector<double>& total, const std::vector<double>& filter)
    {
        if (mSnapshot.parallel)
            juce::FloatVectorOperations::add (total.data(), filter.data(), (int) columns);
        else
            juce::FloatVectorOperations::multiply (total.data(), filter.data(), (int) columns);
    };

    // Routing 1 (left) reaches the left channel only, 2 (right) the right only, the others both.
    for (size_t i = 0; i < mSnapshot.filters.size(); ++i)
    {
        if (mSnapshot.filters[i].routing != 2)
            combine (mMagnitudesLeft, mFilterMagnitudesLeft[i]);
        if (mSnapshot.filters[i].routing != 1)
            combine (mMagnitudesRight, mFilterMagnitudesRight[i]);
    }

    if (mSnapshot.parallel && mSnapshot.filters.size() >= 2)
    {
        // Parallel is an average over the whole filter count, whatever the routings: magnitudes 2
        // and 1 on a channel give 1.5, where series would give 2.
        const auto scale = 1.0 / (double) mSnapshot.filters.size();
        juce::FloatVectorOperations::multiply (mMagnitudesLeft.data(), scale, (int) columns);
        juce::FloatVectorOperations::multiply (mMagnitudesRight.data(), scale, (int) columns);
    }

    const auto build = [&] (juce::Path& sum, const std::vector<double>& magnitudes)
    {
        sum.preallocateSpace ((int) columns * 3 + 4);
        sum.startNewSubPath (0.0f, _yOf (magnitudes[0], height, maxGainDb));
        for (size_t j = 1; j < columns; ++j)
            sum.lineTo ((float) j, _yOf (magnitudes[j], height, maxGainDb));
    };

    build (mSumPathLeft, mMagnitudesLeft);
    build (mSumPathRight, mMagnitudesRight);
}
