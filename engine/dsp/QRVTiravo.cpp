/*
 * Moves filters along paths and runs stereo audio through them in series, as a parallel mean, or
 * with one path soloed as the difference its filter makes. Control enters through setParameters,
 * which turns a point on each path into frequency, Q, gain and spread targets for that path's
 * filter. The process calls then run those filters on the audio, in place. All of this works on
 * the current path set, which exchangePaths replaces with one built beforehand by preparePaths. A
 * set exchanged in before prepareToPlay has its filters prepared by that call.
 */
#include "engine/dsp/QRVTiravo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
    using Filter = QRVTiravo::Filter;
    using Path = QRVTiravo_DSPPath;

    /** The value, or the fallback when it is not finite. */
    float _finiteOr (float value, float fallback) noexcept
    {
        return std::isfinite (value) ? value : fallback;
    }

    /** Limited to 0..1; written so that NaN lands on 0. */
    float _limitedToUnit (float value) noexcept
    {
        if (! (value > 0.0f))
            return 0.0f;

        return std::min (value, 1.0f);
    }

    /** juce::NormalisableRange::convertFrom0to1 with the given skew and no converter functions,
        without copying the range (its function members could allocate). */
    float _convertFrom0to1 (const juce::NormalisableRange<float>& range, float skew, float proportion) noexcept
    {
        if (! range.symmetricSkew)
        {
            // Raises the proportion to the power 1 / skew by way of logarithms: 0.5 becomes 0.25
            // at skew 0.5 and about 0.71 at skew 2. Zero has no finite logarithm and passes
            // through unchanged.
            if (skew != 1.0f && proportion > 0.0f)
                proportion = std::exp (std::log (proportion) / skew);

            return range.start + (range.end - range.start) * proportion;
        }

        float distanceFromMiddle = 2.0f * proportion - 1.0f;

        // The skew acts on the distance from the centre and the sign is put back afterwards, so
        // both halves bend alike. Proportion 0.25 is distance -0.5, which skew 0.5 turns into
        // -0.25, a point 37.5 % of the way through the range.
        if (skew != 1.0f && distanceFromMiddle != 0.0f)
            distanceFromMiddle = std::exp (std::log (std::abs (distanceFromMiddle)) / skew)
                               * (distanceFromMiddle < 0.0f ? -1.0f : 1.0f);

        return range.start + (range.end - range.start) / 2.0f * (distanceFromMiddle + 1.0f);
    }

    bool _ignoresGain (int filterType) noexcept
    {
        // The range test has to come before the shift, because shifting by a negative count or by
        // the operand's width or more is undefined. Types outside 0..31 count as using gain.
        return filterType >= 0 && filterType < 32 && ((QRVTiravo::gainlessTypeMask >> filterType) & 1u) != 0;
    }

    //==============================================================================
    /** One sample pair through one path's filter with the routing given at compile time. In
        difference mode the pair becomes what the filter adds or removes; a routing outside 1..5
        then adds nothing, so the pair becomes silence. */
    template <int Routing, bool Difference>
    inline void _processPair (Filter& filter, float& left, float& right) noexcept
    {
        if constexpr (Routing == Path::leftRouting)
        {
            float filtered = left;
            filter.processSampleMono (filtered);

            if constexpr (Difference)
            {
                left = filtered - left;
                // The filter leaves this channel alone, so its difference is zero; keeping the
                // input here would mix dry signal into the solo.
                right = 0.0f;
            }
            else
            {
                left = filtered;
            }
        }
        else if constexpr (Routing == Path::rightRouting)
        {
            float filtered = right;
            filter.processSampleMono (filtered);

            if constexpr (Difference)
            {
                right = filtered - right;
                left = 0.0f;
            }
            else
            {
                right = filtered;
            }
        }
        else if constexpr (Routing == Path::stereoRouting)
        {
            float filteredLeft = left, filteredRight = right;
            filter.processSample (filteredLeft, filteredRight);

            if constexpr (Difference)
            {
                left = filteredLeft - left;
                right = filteredRight - right;
            }
            else
            {
                left = filteredLeft;
                right = filteredRight;
            }
        }
        else if constexpr (Routing == Path::midRouting)
        {
            // With the halving done here, mid + side gives back left and mid - side gives back
            // right: 1 and 0.5 become mid 0.75 and side 0.25.
            const float mid = (left + right) * 0.5f;
            const float side = (left - right) * 0.5f;
            float filtered = mid;
            filter.processSampleMono (filtered);

            if constexpr (Difference)
            {
                // Side cancels out, since (filtered + side) - (mid + side) is filtered - mid, and
                // the same remains on the right.
                left = right = filtered - mid;
            }
            else
            {
                left = filtered + side;
                right = filtered - side;
            }
        }
        else if constexpr (Routing == Path::sideRouting)
        {
            const float mid = (left + right) * 0.5f;
            const float side = (left - right) * 0.5f;
            float filtered = side;
            filter.processSampleMono (filtered);

            if constexpr (Difference)
            {
                // Side enters the right channel with a minus sign, so a change to it appears there
                // inverted.
                const float difference = filtered - side;
                left = difference;
                right = -difference;
            }
            else
            {
                left = mid + filtered;
                right = mid - filtered;
            }
        }
        else if constexpr (Difference)
        {
            left = right = 0.0f;
        }
    }

    template <int Routing, bool Difference>
    void _processRun (Filter& filter, float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            _processPair<Routing, Difference> (filter, left[i], right[i]);
    }

    /** A block through one path, the routing chosen once for the whole block. */
    template <bool Difference>
    void _processPathBlock (Filter& filter, int routing, float* left, float* right, int numSamples) noexcept
    {
        switch (routing)
        {
            case Path::leftRouting:   _processRun<Path::leftRouting, Difference> (filter, left, right, numSamples); break;
            case Path::rightRouting:  _processRun<Path::rightRouting, Difference> (filter, left, right, numSamples); break;
            case Path::stereoRouting: _processRun<Path::stereoRouting, Difference> (filter, left, right, numSamples); break;
            case Path::midRouting:    _processRun<Path::midRouting, Difference> (filter, left, right, numSamples); break;
            case Path::sideRouting:   _processRun<Path::sideRouting, Difference> (filter, left, right, numSamples); break;
            default:
                // The filter does not run in either mode for such a routing, so its state stands
                // still; without the difference the block also stays as it came.
                if constexpr (Difference)
                    _processRun<0, true> (filter, left, right, numSamples);
                break;
        }
    }

    template <bool Difference>
    void _processPathPair (Filter& filter, int routing, float& left, float& right) noexcept
    {
        // A pair is handled as a block of one sample, so the per-sample and block calls share one
        // routing code.
        _processPathBlock<Difference> (filter, routing, &left, &right, 1);
    }
}

//==============================================================================
QRVTiravo::QRVTiravo()
    : mEmptyPathSet (std::make_shared<const QRVTiravo_PathSet>()), mPathSet (mEmptyPathSet)
{
}

void QRVTiravo::prepareToPlay (float sampleRate, float blockSize)
{
    // The base goes first because it may refuse the rate. The loop below therefore passes on
    // mSampleRate, the last valid rate, and not the argument.
    QRVDSPBase<0>::prepareToPlay (sampleRate, blockSize);

    for (const auto& filter : mPathSet->getFilters())
        filter->prepareToPlay (mSampleRate, mBlockSize);
}

std::shared_ptr<const QRVTiravo_PathSet> QRVTiravo::preparePaths (std::vector<QRVTiravo_DSPPath> paths) const
{
    // Allocates, so it belongs outside the audio callback. The current set is handed over so that
    // the new one can take filters from it, and no exchangePaths may run meanwhile, since that
    // call changes mPathSet.
    return std::make_shared<const QRVTiravo_PathSet> (std::move (paths), mPathSet.get());
}

std::shared_ptr<const QRVTiravo_PathSet> QRVTiravo::exchangePaths (std::shared_ptr<const QRVTiravo_PathSet> prepared) noexcept
{
    // Null means no paths. The empty set made in the constructor takes its place, which keeps
    // mPathSet non-null for the code that dereferences it without a test and needs no allocation
    // here.
    if (prepared == nullptr)
        prepared = mEmptyPathSet;

    // Done before the swap, so that once this object is prepared, a set becomes current only with
    // its filters ready for the present rate.
    _prepareFilters (*prepared);

    // A shorter list may lack the soloed path, and processBlock uses this index without a range
    // test. Solo 3 with a new list of three paths (0..2) ends the solo.
    if (mSoloDifferenceIndex >= (int) prepared->size())
        mSoloDifferenceIndex = -1;

    // After the swap, prepared holds the former set. Returning it lets the caller choose where the
    // last reference, and the memory with it, is released.
    std::swap (mPathSet, prepared);
    return prepared;
}

void QRVTiravo::_prepareFilters (const QRVTiravo_PathSet& set) noexcept
{
    // Until the first prepareToPlay there is nothing to match the filters to; that call prepares
    // every filter of the set current by then.
    if (! mIsPrepared)
        return;

    // Filters taken over from the current list already run at this rate and keep their state.
    for (const auto& filter : set.getFilters())
        if (! filter->isPrepared() || filter->getSampleRate() != mSampleRate)
            filter->prepareToPlay (mSampleRate, mBlockSize);
}

//==============================================================================
void QRVTiravo::setParameters (DBYScale yScale, float morph, float offset, float pinch, float scale, float spread,
                               bool parallel, bool adaptiveQ, int soloDifferenceIndex, bool immediate) noexcept
{
    const auto& set = *mPathSet;
    const auto numPaths = (int) set.size();

    // _placeFilter indexes DBYScaleFloat with this value, so it is limited to the enum's range
    // first.
    mYScale = static_cast<DBYScale> (std::clamp ((int) yScale, (int) Scale6dB, (int) Scale36dB));
    mSoloDifferenceIndex = (soloDifferenceIndex >= 0 && soloDifferenceIndex < numPaths) ? soloDifferenceIndex : -1;

    if (parallel != mParallel)
    {
        mParallel = parallel;
        requestDisplayRefresh();
    }

    // The vertical scale and the parallel choice are already stored at this point, so they hold
    // for a list that arrives later.
    if (numPaths == 0)
        return;

    // Non-finite controls are replaced before any arithmetic, because NaN would pass through
    // std::clamp and std::pow into the filter targets. For morph the order matters: limiting first
    // would turn +infinity into 1 instead of the fallback 0.
    morph = _limitedToUnit (_finiteOr (morph, 0.0f));
    offset = _finiteOr (offset, 0.0f);
    pinch = std::clamp (_finiteOr (pinch, 0.0f), -1.0f, 1.0f);
    scale = _finiteOr (scale, 1.0f);
    spread = _finiteOr (spread, 0.0f);

    // Positive pinch gives exponents below 1 (towards the middle), negative ones above 1.
    const float pinchExponent = pinch > 0.0f ? 1.0f - 0.5f * pinch : 1.0f - pinch;

    // The exponent is 0.5 at pinch 1, 1 at pinch 0 and 2 at pinch -1. It never reaches 0, which
    // _convertFrom0to1 could not divide by.
    for (size_t i = 0; i < (size_t) numPaths; ++i)
        _placeFilter (i, morph, offset, pinchExponent, scale, spread, adaptiveQ, immediate);
}

// Turns the point at morph along one path into its filter's targets: x leads to the frequency, y
// to the level or, for gainless types, to Q. It relies on setParameters having made the numbers
// finite and limited morph.
void QRVTiravo::_placeFilter (size_t index, float morph, float offset, float pinchExponent, float scale,
                              float spread, bool adaptiveQ, bool immediate) noexcept
{
    const auto& set = *mPathSet;
    const auto& path = set.getPath (index);
    const auto& geometry = set.getGeometry (index);

    // Such a path is skipped, and its filter keeps the targets and mode it had.
    if (! geometry.hasPoints() || ! QRVTiravo_PathSet::isKnownFilterType (path.filterType))
        return;

    const float topDecibels = DBYScaleFloat[mYScale];
    const auto position = geometry.getPointAtFraction (morph);

    // Horizontal: through the path's range skewed by Pinch, then moved by Shift.
    float mapped = _convertFrom0to1 (path.range, pinchExponent, _limitedToUnit (position.x)) + offset;
    // 1000^x runs from 1 to 1000, so subtracting 1 and dividing by 999 makes the ends land on
    // lowestFrequency and highestFrequency. The curve spends most of the travel on low
    // frequencies: x = 0.5 gives (31.6 - 1) / 999, only about 3.1 % of the way up. The shift can
    // push mapped outside 0..1, hence the limit.
    const float frequency = (std::pow (1000.0f, _limitedToUnit (mapped)) - 1.0f) / 999.0f
                              * (highestFrequency - lowestFrequency) + lowestFrequency;

    // Vertical: Scale stretches, flattens or inverts the height around 0 dB.
    const float height = (position.y - 0.5f) * scale + 0.5f;
    // Height counts downwards: 0 is +topDecibels, 0.5 is 0 dB and 1 is -topDecibels. With
    // topDecibels 12, y = 0.25 and scale 2 give height 0 and so +12 dB. Height is not limited, so
    // larger scales go past topDecibels.
    const float decibels = topDecibels - 2.0f * topDecibels * height;

    float q = 0.0f, gainDecibels = 0.0f;

    if (_ignoresGain (path.filterType))
    {
        // These types have no use for a level, so the height sets Q instead: +12 dB gives about
        // 3.98, 0 dB gives 1 and -12 dB about 0.25.
        q = std::pow (10.0f, decibels / 20.0f);
        gainDecibels = gainlessTypeDecibels;
    }
    else
    {
        const float magnitude = std::abs (decibels);
        // Both pieces give 1 at 6 dB, so Q does not jump there. The factor is 0.5 at 0 dB, 0.75 at
        // 3 dB and 2 at 12 dB, for boosts and cuts alike.
        const float adaptiveFactor = magnitude > 6.0f ? magnitude / 6.0f : magnitude / 12.0f + 0.5f;
        q = adaptiveQ ? path.q * adaptiveFactor : path.q;
        gainDecibels = decibels;
    }

    // Levels of -100 dB and below become a gain of exactly zero instead of a tiny factor.
    const float gain = gainDecibels > -100.0f ? std::pow (10.0f, gainDecibels / 20.0f) : 0.0f;
    // The target stays between 1 Hz and half the sample rate, 22050 Hz at a rate of 44100 Hz; a
    // path that leads higher holds at that limit.
    const float frequencyTarget = frequency < 1.0f ? 1.0f : std::min (frequency, mHalfSampleRate);

    auto& filter = set.getFilter (index);
    // The order is that of the filter's smoothed values, which the loops below address by the same
    // index.
    const float targets[4] { frequencyTarget, q, gain, spread };

    if (immediate || ! filter.isSmoothingEnabled())
    {
        // Read before the loop overwrites the current values. A filter caught in mid-glide may
        // already have these targets, yet its current values jump to them and it needs the update.
        bool changed = filter.isAnyValueGliding();

        for (size_t k = 0; k < 4; ++k)
        {
            auto& value = filter.getSmoothedValue (k);
            // The old target must be compared before the next line replaces it, or no change would
            // ever be seen.
            changed = changed || value.getTargetValue() != targets[k];
            value.setCurrentAndTargetValue (targets[k]);
        }

        if (changed)
            filter.setUpdateNeeded (true);
    }
    else
    {
        for (size_t k = 0; k < 4; ++k)
            filter.getSmoothedValue (k).setTargetValue (targets[k]);
    }

    // The type is not smoothed: it switches at once, even while the four values glide.
    if (path.filterType != filter.getMode())
    {
        filter.setMode (path.filterType);
        filter.setUpdateNeeded (true);
    }

    // Tested after the targets are set, so that glides begun by this call count as well as those
    // still running from an earlier one.
    if (filter.isAnyValueGliding())
        filter.setUpdateNeeded (true);
}

//==============================================================================
void QRVTiravo::processSingleFilter (int index, float& left, float& right) noexcept
{
    const auto& set = *mPathSet;

    // An index outside the list leaves the pair as it is.
    if (index < 0 || index >= (int) set.size())
        return;

    auto& filter = set.getFilter ((size_t) index);
    const int routing = set.getActiveRouting ((size_t) index);

    // While any path is soloed, this call gives the difference for whichever index it is passed,
    // not only for the soloed one.
    if (mSoloDifferenceIndex != -1)
        _processPathPair<true> (filter, routing, left, right);
    else
        _processPathPair<false> (filter, routing, left, right);
}

void QRVTiravo::processSamplePair (float& left, float& right) noexcept
{
    const auto numPaths = (int) mPathSet->size();

    // Solo comes before parallel and series. The other filters do not run meanwhile, so their
    // states stand still.
    if (mSoloDifferenceIndex != -1)
    {
        processSingleFilter (mSoloDifferenceIndex, left, right);
        return;
    }

    if (mParallel && numPaths >= 2)
    {
        float sumLeft = 0.0f, sumRight = 0.0f;

        for (int i = 0; i < numPaths; ++i)
        {
            // Every path starts from the same input, so left and right must stay unchanged until
            // the loop is done.
            float pathLeft = left, pathRight = right;
            processSingleFilter (i, pathLeft, pathRight);
            sumLeft += pathLeft;
            sumRight += pathRight;
        }

        // Taking the mean keeps the level: two paths that change nothing give (x + x) * 0.5 = x.
        const float meanFactor = 1.0f / (float) numPaths;
        left = sumLeft * meanFactor;
        right = sumRight * meanFactor;
        return;
    }

    // Series (and a single path in parallel, which is that path's output).
    for (int i = 0; i < numPaths; ++i)
        processSingleFilter (i, left, right);
}

// Follows the same precedence as processSamplePair: solo, then parallel, then series. Both channel
// pointers must be valid even for one-sided routings, since the sample loop reaches into both.
void QRVTiravo::processBlock (float* left, float* right, int numSamples) noexcept
{
    const auto& set = *mPathSet;
    const auto numPaths = set.size();

    // Without paths the block passes through unchanged.
    if (numSamples <= 0 || numPaths == 0)
        return;

    if (mSoloDifferenceIndex != -1)
    {
        const auto solo = (size_t) mSoloDifferenceIndex;
        _processPathBlock<true> (set.getFilter (solo), set.getActiveRouting (solo), left, right, numSamples);
        return;
    }

    if (mParallel && numPaths >= 2)
    {
        _processParallel (left, right, numSamples);
        return;
    }

    // Each filter depends only on what it is given, so running the whole block through one path
    // before the next gives the same samples as running each sample through every path in turn.
    for (size_t i = 0; i < numPaths; ++i)
        _processPathBlock<false> (set.getFilter (i), set.getActiveRouting (i), left, right, numSamples);
}

void QRVTiravo::_processParallel (float* left, float* right, int numSamples) noexcept
{
    using FVO = juce::FloatVectorOperations;
    const auto& set = *mPathSet;
    // processBlock comes here only with two or more paths, so the count is not zero.
    const float meanFactor = 1.0f / (float) set.size();

    // Member buffers are reused chunk by chunk, so no block length calls for an allocation. With
    // numSamples = chunkSize + 10 the second pass handles the remaining 10 samples, and the
    // filters simply carry on from their state.
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);
        float* chunkLeft = left + start;
        float* chunkRight = right + start;

        FVO::copy (mInputLeft.data(), chunkLeft, count);
        FVO::copy (mInputRight.data(), chunkRight, count);
        // The sums still hold the previous chunk and have to start from zero.
        FVO::clear (mSumLeft.data(), count);
        FVO::clear (mSumRight.data(), count);

        for (size_t i = 0; i < set.size(); ++i)
        {
            // _processPathBlock overwrites what it is given. Without a fresh copy the second path
            // would filter the first one's output, which is series processing.
            FVO::copy (mPathLeft.data(), mInputLeft.data(), count);
            FVO::copy (mPathRight.data(), mInputRight.data(), count);
            _processPathBlock<false> (set.getFilter (i), set.getActiveRouting (i), mPathLeft.data(), mPathRight.data(), count);
            FVO::add (mSumLeft.data(), mPathLeft.data(), count);
            FVO::add (mSumRight.data(), mPathRight.data(), count);
        }

        // The caller's buffers are written only here, once all paths have been added up.
        FVO::multiply (chunkLeft, mSumLeft.data(), meanFactor, count);
        FVO::multiply (chunkRight, mSumRight.data(), meanFactor, count);
    }
}
