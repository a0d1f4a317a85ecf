#include "engine/dsp/filters/QRVTiravo.h"

#include "engine/dsp/filters/QRVTiravo_GlideRun.h"
#include "engine/dsp/filters/QRVTiravo_StereoRun.h"
#include "engine/dsp/dynamics/QRVDecibelMath.h"
#include "engine/dsp/QRVSimdSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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
            if (skew != 1.0f && proportion > 0.0f)
                proportion = std::exp (std::log (proportion) / skew);

            return range.start + (range.end - range.start) * proportion;
        }

        float distanceFromMiddle = 2.0f * proportion - 1.0f;

        if (skew != 1.0f && distanceFromMiddle != 0.0f)
            distanceFromMiddle = std::exp (std::log (std::abs (distanceFromMiddle)) / skew)
                               * (distanceFromMiddle < 0.0f ? -1.0f : 1.0f);

        return range.start + (range.end - range.start) / 2.0f * (distanceFromMiddle + 1.0f);
    }

    /** The frequency at a fraction of the graph's width along its curve (0 is the lowest
        frequency, 1 the highest), limited to 1 Hz .. half the rate. */
    float _frequencyTarget (float fraction, float halfSampleRate) noexcept
    {
        const float frequency = fraction * (QRVTiravo::highestFrequency - QRVTiravo::lowestFrequency) + QRVTiravo::lowestFrequency;
        return frequency < 1.0f ? 1.0f : std::min (frequency, halfSampleRate);
    }

    /** The gain target of the types that ignore gain, linear. */
    const float gainlessTypeGain = std::pow (10.0f, QRVTiravo::gainlessTypeDecibels / 20.0f);

    bool _ignoresGain (int filterType) noexcept
    {
        return filterType >= 0 && filterType < 32 && ((QRVTiravo::gainlessTypeMask >> filterType) & 1u) != 0;
    }

    //==============================================================================
    using Stage = QRVTiravo_PathSet::Stage;
    using RestingStage = QRVTiravo_PathSet::RestingStage;

    /** Runs a stage through its filter: coefficients brought up to date when needed, non-finite
        values flushed. */
    struct CheckedRun
    {
        static void stereo (const Stage& stage, float& left, float& right) noexcept { stage.filter->processSample (left, right); }
        static float mono (const Stage& stage, float x) noexcept { stage.filter->processSampleMono (x); return x; }
    };

    /** Runs a stage through its sections alone, its coefficients already brought up to date for
        this sample (see _installTick); non-finite values flushed. */
    struct SectionRun
    {
        static void stereo (const Stage& stage, float& left, float& right) noexcept
        {
            left = stage.filter->getLeftSection().processSample (left);
            right = stage.filter->getRightSection().processSample (right);
        }

        static float mono (const Stage& stage, float x) noexcept { return stage.filter->getLeftSection().processSample (x); }
    };

    /** Runs a stage at rest from its resting copy: the sections' arithmetic without their
        checks, both channels of a stereo stage at once. */
    struct RestingRun
    {
        static void stereo (RestingStage& s, float& left, float& right) noexcept
        {
            const double x0 = left, x1 = right;
            const double y0 = s.b0[0] * x0 + s.s1[0];
            const double y1 = s.b0[1] * x1 + s.s1[1];
            s.s1[0] = s.b1[0] * x0 + s.s2[0] - s.a1[0] * y0;
            s.s1[1] = s.b1[1] * x1 + s.s2[1] - s.a1[1] * y1;
            s.s2[0] = s.b2[0] * x0 - s.a2[0] * y0;
            s.s2[1] = s.b2[1] * x1 - s.a2[1] * y1;
            left = static_cast<float> (y0);
            right = static_cast<float> (y1);
        }

        static float mono (RestingStage& s, float input) noexcept
        {
            const double x = input;
            const double y = s.b0[0] * x + s.s1[0];
            s.s1[0] = s.b1[0] * x + s.s2[0] - s.a1[0] * y;
            s.s2[0] = s.b2[0] * x - s.a2[0] * y;
            return static_cast<float> (y);
        }
    };

    /** One sample pair through one path with the routing given at compile time. In difference
        mode the pair becomes what the filter adds or removes; a routing outside 1..5 then adds
        nothing, so the pair becomes silence. */
    template <typename Run, int Routing, bool Difference, typename StageType>
    inline void _processPair (StageType& stage, float& left, float& right) noexcept
    {
        if constexpr (Routing == Path::leftRouting)
        {
            const float filtered = Run::mono (stage, left);

            if constexpr (Difference)
            {
                left = filtered - left;
                right = 0.0f;
            }
            else
            {
                left = filtered;
            }
        }
        else if constexpr (Routing == Path::rightRouting)
        {
            const float filtered = Run::mono (stage, right);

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
            Run::stereo (stage, filteredLeft, filteredRight);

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
            const float mid = (left + right) * 0.5f;
            const float side = (left - right) * 0.5f;
            const float filtered = Run::mono (stage, mid);

            if constexpr (Difference)
            {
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
            const float filtered = Run::mono (stage, side);

            if constexpr (Difference)
            {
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

    template <typename Run, bool Difference, typename StageType>
    inline void _processStagePair (StageType& stage, float& left, float& right) noexcept
    {
        // Stereo first, out of the switch: the usual routing costs a predicted branch, not a jump.
        if (stage.routing == Path::stereoRouting)
        {
            _processPair<Run, Path::stereoRouting, Difference> (stage, left, right);
            return;
        }

        switch (stage.routing)
        {
            case Path::leftRouting:   _processPair<Run, Path::leftRouting, Difference> (stage, left, right); break;
            case Path::rightRouting:  _processPair<Run, Path::rightRouting, Difference> (stage, left, right); break;
            case Path::midRouting:    _processPair<Run, Path::midRouting, Difference> (stage, left, right); break;
            case Path::sideRouting:   _processPair<Run, Path::sideRouting, Difference> (stage, left, right); break;
            default:                  _processPair<Run, 0, Difference> (stage, left, right); break;
        }
    }

    /** A block through every path, sample by sample, in series or in parallel (the mean over the
        paths of each path's output). The filters of one sample overlap with those of the next,
        where a whole block through one filter after another would wait on each filter's own
        feedback. */
    template <typename Run, typename StageType>
    void _processStages (StageType* stages, size_t numStages, bool parallel, float* left, float* right, int numSamples) noexcept
    {
        StageType* const end = stages + numStages;

        if (parallel)
        {
            const float meanFactor = 1.0f / (float) numStages;

            for (int n = 0; n < numSamples; ++n)
            {
                float sumLeft = 0.0f, sumRight = 0.0f;

                for (auto* stage = stages; stage != end; ++stage)
                {
                    float pathLeft = left[n], pathRight = right[n];
                    _processStagePair<Run, false> (*stage, pathLeft, pathRight);
                    sumLeft += pathLeft;
                    sumRight += pathRight;
                }

                left[n] = sumLeft * meanFactor;
                right[n] = sumRight * meanFactor;
            }

            return;
        }

        for (int n = 0; n < numSamples; ++n)
        {
            float sampleLeft = left[n], sampleRight = right[n];

            for (auto* stage = stages; stage != end; ++stage)
                _processStagePair<Run, false> (*stage, sampleLeft, sampleRight);

            left[n] = sampleLeft;
            right[n] = sampleRight;
        }
    }

    /** Series at rest, software-pipelined: at step t stage k works on sample t - k, so the
        stages of one step do not wait on one another and only each stage's own feedback runs
        from step to step. Every stage sees the same samples in the same order as in the plain
        series loop, so the output is the same. */
    void _processSeriesPipelined (RestingStage* stages, size_t numStages, float* left, float* right, int numSamples) noexcept
    {
        const int last = (int) numStages - 1;

        for (int t = 0; t < numSamples + last; ++t)
        {
            const int highest = std::min (last, t);
            const int lowest = std::max (0, t - numSamples + 1);

            // From the last stage down, so each stage takes its pending pair before the stage
            // before it hands on the next one.
            for (int k = highest; k >= lowest; --k)
            {
                auto& stage = stages[k];
                float sampleLeft = k == 0 ? left[t] : stage.pendingLeft;
                float sampleRight = k == 0 ? right[t] : stage.pendingRight;

                _processStagePair<RestingRun, false> (stage, sampleLeft, sampleRight);

                if (k == last)
                {
                    left[t - last] = sampleLeft;
                    right[t - last] = sampleRight;
                }
                else
                {
                    stages[k + 1].pendingLeft = sampleLeft;
                    stages[k + 1].pendingRight = sampleRight;
                }
            }
        }
    }

    using GlideAhead = QRVTiravo_PathSet::GlideAhead;
    constexpr int glideAhead = QRVTiravo_PathSet::glideAhead;

    /** Makes the coefficient sets of the ticks of steps t0 .. t0 + numSteps - 1 (at most
        glideAhead) ahead, for every filter that works and needs a tick at each of those steps,
        exactly as its own check in processSample would tick it then: the glides advance tick by
        tick, and the sets of all filters and steps are made together (QRVIIRCoefficientsBatch).
        In series path k works at step t on sample t - k; in parallel every path on sample t. */
    void _makeGlideAhead (const QRVTiravo_PathSet& set, bool parallel, int t0, int numSteps, int numSamples) noexcept
    {
        const auto& stages = set.getStages();
        const int last = (int) stages.size() - 1;
        auto* ahead = set.getGlideAhead();
        auto* jobs = set.getRecipeJobs();
        int numJobs = 0;

        for (int k = 0; k <= last; ++k)
        {
            const auto& stage = stages[(size_t) k];
            auto& slots = ahead[k];
            std::fill (std::begin (slots.ticked), std::end (slots.ticked), false);

            if (stage.routing < Path::leftRouting || stage.routing > Path::sideRouting)
                continue;

            auto& filter = *stage.filter;
            const bool stereo = stage.routing == Path::stereoRouting;
            const int kind = stereo ? Filter::stereoUpdate : Filter::monoUpdate;

            for (int j = 0; j < numSteps; ++j)
            {
                const int t = t0 + j;
                if (! parallel && (k > t || k < t - numSamples + 1))
                    continue;

                if (! filter.isUpdateNeeded() && filter.getLastUpdateKind() == kind)
                    continue;

                filter.setLastUpdateKind (kind);
                const auto targets = filter.beginUpdateTick (stereo);
                const bool rightIsCopy = targets.rightFrequency == targets.leftFrequency;
                slots.ticked[j] = true;
                slots.rightIsCopy[j] = rightIsCopy;
                jobs[numJobs++] = { &slots.left[j], targets.mode, targets.sampleRate, (double) targets.leftFrequency,
                                    (double) targets.q, (double) targets.gain };

                if (! rightIsCopy)
                    jobs[numJobs++] = { &slots.right[j], targets.mode, targets.sampleRate, (double) targets.rightFrequency,
                                        (double) targets.q, (double) targets.gain };

                filter.markTicked();
            }
        }

        QRVIIRCoefficientsBatch::run (jobs, numJobs);

        for (int k = 0; k <= last; ++k)
            for (int j = 0; j < numSteps; ++j)
                if (ahead[k].ticked[j] && ahead[k].rightIsCopy[j])
                    ahead[k].right[j] = ahead[k].left[j];
    }

    /** Puts in place the sets that path k's tick at step j of the current group made. */
    inline void _installTick (const QRVTiravo_PathSet& set, int k, int j) noexcept
    {
        const auto& slots = set.getGlideAhead()[k];
        if (slots.ticked[j])
            set.getStages()[(size_t) k].filter->installCoefficients (slots.left[j], slots.right[j]);
    }

    /** A block while filters glide, in groups of glideAhead steps: the coefficient sets of the
        group made ahead, then step by step each tick's sets put in place and the sections run.
        In series the paths are pipelined as at rest (at step t path k works on sample t - k), so
        the sections of one step do not wait on each other. Every filter sees the samples and
        coefficient sets of the checked run, so the output is the same. */
    void _processGliding (const QRVTiravo_PathSet& set, bool parallel, float* left, float* right, int numSamples) noexcept
    {
        const auto& stages = set.getStages();
        const int last = (int) stages.size() - 1;
        const int totalSteps = parallel ? numSamples : numSamples + last;
        auto* pending = set.getRestingStages();

        for (int t0 = 0; t0 < totalSteps; t0 += glideAhead)
        {
            const int numSteps = std::min (glideAhead, totalSteps - t0);
            _makeGlideAhead (set, parallel, t0, numSteps, numSamples);

            for (int j = 0; j < numSteps; ++j)
            {
                const int t = t0 + j;

                if (parallel)
                {
                    for (int k = 0; k <= last; ++k)
                        _installTick (set, k, j);

                    _processStages<SectionRun> (stages.data(), stages.size(), true, left + t, right + t, 1);
                    continue;
                }

                const int highest = std::min (last, t);
                const int lowest = std::max (0, t - numSamples + 1);

                // From the last path down, so each takes its pending pair before the path before
                // it hands on the next one.
                for (int k = highest; k >= lowest; --k)
                {
                    _installTick (set, k, j);

                    float sampleLeft = k == 0 ? left[t] : pending[k].pendingLeft;
                    float sampleRight = k == 0 ? right[t] : pending[k].pendingRight;

                    _processStagePair<SectionRun, false> (stages[(size_t) k], sampleLeft, sampleRight);

                    if (k == last)
                    {
                        left[t - last] = sampleLeft;
                        right[t - last] = sampleRight;
                    }
                    else
                    {
                        pending[k + 1].pendingLeft = sampleLeft;
                        pending[k + 1].pendingRight = sampleRight;
                    }
                }
            }
        }
    }

    /** Whether every stage can run from its resting copy: no glide or update pending and its
        coefficients made for the way its routing uses it. */
    bool _allStagesAtRest (const std::vector<Stage>& stages) noexcept
    {
        for (const auto& stage : stages)
        {
            if (stage.routing < Path::leftRouting || stage.routing > Path::sideRouting)
                continue;

            const int kind = stage.routing == Path::stereoRouting ? Filter::stereoUpdate : Filter::monoUpdate;

            if (stage.filter->isUpdateNeeded() || stage.filter->getLastUpdateKind() != kind)
                return false;
        }

        return true;
    }

    /** Takes every stage's coefficients and memories into its resting copy. */
    void _loadResting (const std::vector<Stage>& stages, RestingStage* resting) noexcept
    {
        auto load = [] (RestingStage& r, int lane, const QRVIIRCoefficients& c, const QRVIIRFilter& section)
        {
            r.b0[lane] = c.getB0(); r.b1[lane] = c.getB1(); r.b2[lane] = c.getB2();
            r.a1[lane] = c.getA1(); r.a2[lane] = c.getA2();
            r.s1[lane] = section.getState1(); r.s2[lane] = section.getState2();
        };

        for (const auto& stage : stages)
        {
            auto& filter = *stage.filter;
            load (*resting, 0, filter.getLeftCoefficients(), filter.getLeftSection());
            load (*resting, 1, filter.getRightCoefficients(), filter.getRightSection());
            resting->routing = stage.routing;
            ++resting;
        }
    }

    /** Hands the memories of the resting copies back to the sections; false, with the sections
        untouched, when any memory is not finite. */
    bool _storeResting (const std::vector<Stage>& stages, const RestingStage* resting) noexcept
    {
        double sum = 0.0;

        // Anything times 0 is 0, except infinities and NaN, which give NaN.
        for (size_t i = 0; i < stages.size(); ++i)
            sum += (resting[i].s1[0] + resting[i].s2[0] + resting[i].s1[1] + resting[i].s2[1]) * 0.0;

        if (sum != 0.0)
            return false;

        for (const auto& stage : stages)
        {
            stage.filter->getLeftSection().setState (resting->s1[0], resting->s2[0]);
            stage.filter->getRightSection().setState (resting->s1[1], resting->s2[1]);
            ++resting;
        }

        return true;
    }

    bool _samplesAreFinite (const float* samples, int numSamples) noexcept
    {
        std::uint32_t notFinite = 0;

        for (int n = 0; n < numSamples; ++n)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + n, sizeof (bits));
            notFinite |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
        }

        return notFinite == 0;
    }
}

//==============================================================================
QRVTiravo::QRVTiravo()
    : mEmptyPathSet (std::make_shared<const QRVTiravo_PathSet>()), mPathSet (mEmptyPathSet)
{
}

void QRVTiravo::prepareToPlay (float sampleRate, float blockSize)
{
    QRVDSPBase<0>::prepareToPlay (sampleRate, blockSize);
    mLastPlacement.set = nullptr;

    // The filters restart from silence: the packed memories are dropped, not handed back.
    mPipeline.width = QRVTiravo_StereoRun::Width::none;

    for (const auto& filter : mPathSet->getFilters())
        filter->prepareToPlay (mSampleRate, mBlockSize);
}

std::shared_ptr<const QRVTiravo_PathSet> QRVTiravo::preparePaths (std::vector<QRVTiravo_DSPPath> paths) const
{
    return std::make_shared<const QRVTiravo_PathSet> (std::move (paths), mPathSet.get());
}

std::shared_ptr<const QRVTiravo_PathSet> QRVTiravo::exchangePaths (std::shared_ptr<const QRVTiravo_PathSet> prepared) noexcept
{
    if (prepared == nullptr)
        prepared = mEmptyPathSet;

    // The new list may take over filters of this one: their memories go back to them first.
    _releasePipeline();
    _prepareFilters (*prepared);

    if (mSoloDifferenceIndex >= (int) prepared->size())
        mSoloDifferenceIndex = -1;

    std::swap (mPathSet, prepared);
    mLastPlacement.set = nullptr;
    return prepared;
}

void QRVTiravo::_prepareFilters (const QRVTiravo_PathSet& set) noexcept
{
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

    mYScale = static_cast<DBYScale> (std::clamp ((int) yScale, (int) Scale6dB, (int) Scale36dB));
    mSoloDifferenceIndex = (soloDifferenceIndex >= 0 && soloDifferenceIndex < numPaths) ? soloDifferenceIndex : -1;

    if (parallel != mParallel)
    {
        mParallel = parallel;
        requestDisplayRefresh();
    }

    if (numPaths == 0)
        return;

    morph = _limitedToUnit (_finiteOr (morph, 0.0f));
    offset = _finiteOr (offset, 0.0f);
    pinch = std::clamp (_finiteOr (pinch, 0.0f), -1.0f, 1.0f);
    scale = _finiteOr (scale, 1.0f);
    spread = _finiteOr (spread, 0.0f);

    // Positive pinch gives exponents below 1 (towards the middle), negative ones above 1.
    const float pinchExponent = pinch > 0.0f ? 1.0f - 0.5f * pinch : 1.0f - pinch;

    // The targets depend on nothing else: with the same values the filters' targets would
    // come out as they stand (a glide goes on by itself), so nothing needs placing.
    const Placement placement { &set, morph, offset, pinchExponent, scale, spread, mHalfSampleRate, mYScale, adaptiveQ };

    if (! immediate && placement == mLastPlacement)
        return;

    const Macros macros { morph, offset, pinchExponent, scale, spread, adaptiveQ };

    for (size_t first = 0; first < (size_t) numPaths; first += placingWidth)
        _placeFilters (first, std::min ((size_t) placingWidth, (size_t) numPaths - first), macros, immediate);

    // An immediate placement jumps every glide; the next call places again, so that a gliding
    // call after it is never mistaken for one that changes nothing.
    mLastPlacement = placement;
    if (immediate)
        mLastPlacement.set = nullptr;
}

void QRVTiravo::_placeFilters (size_t first, size_t count, const Macros& macros, bool immediate) noexcept
{
    const auto& set = *mPathSet;
    const float topDecibels = DBYScaleFloat[mYScale];
    Placing placing;

    // The points first, every path's in one short loop: finding one is a chain of dependent
    // loads, and with little else between them the chains of all the paths run side by side.
    juce::Point<float> positions[placingWidth];

    for (size_t i = 0; i < count; ++i)
        positions[i] = set.getGeometry (first + i).getPointAtFraction (macros.morph);

    for (size_t i = 0; i < (size_t) placingWidth; ++i)
    {
        // Unplaced lanes, and those beyond the group, take harmless values.
        placing.placed[i] = false;
        placing.mapped[i] = placing.decibels[i] = 0.0f;
        placing.current[i] = placing.numSteps[i] = 1.0f;

        if (i >= count)
            continue;

        const auto& path = set.getPath (first + i);
        placing.placed[i] = set.getGeometry (first + i).hasPoints() && QRVTiravo_PathSet::isKnownFilterType (path.filterType);

        if (! placing.placed[i])
            continue;

        const auto position = positions[i];

        // Horizontal: through the path's range skewed by Pinch, then moved by Shift.
        placing.mapped[i] = _limitedToUnit (_convertFrom0to1 (path.range, macros.pinchExponent, _limitedToUnit (position.x)) + macros.offset);

        // Vertical: Scale stretches, flattens or inverts the height around 0 dB.
        const float height = (position.y - 0.5f) * macros.scale + 0.5f;
        placing.decibels[i] = topDecibels - 2.0f * topDecibels * height;

        const auto& frequency = set.getFilter (first + i).getSmoothedValue (Filter::frequencyIndex);
        placing.current[i] = frequency.getCurrentValue();
        placing.numSteps[i] = (float) frequency.getNumSteps();
    }

    // A gliding placement makes the powers and the frequencies' steps of eight paths at once;
    // a jump (rare) makes them as it always has.
    const bool inVectors = ! immediate && QRVSimdSupport::useAvx2AndFma();

    if (inVectors)
        _placingPowersAvx2 (placing, mHalfSampleRate);
    else
        _placingPowers (placing, count, mHalfSampleRate);

    for (size_t i = 0; i < count; ++i)
        if (placing.placed[i])
            _placeFilter (first + i, placing, i, macros, immediate, inVectors);
}

// Inline into _placeFilters: a call per path cost a placement a few per cent of its time.
__attribute__ ((always_inline)) inline
void QRVTiravo::_placeFilter (size_t index, const Placing& placing, size_t lane, const Macros& macros, bool immediate,
                              bool withStep) noexcept
{
    const auto& set = *mPathSet;
    const auto& path = set.getPath (index);
    const float decibels = placing.decibels[lane];

    float q = 0.0f, gain = 0.0f;

    if (_ignoresGain (path.filterType))
    {
        q = placing.tenth[lane];
        gain = gainlessTypeGain;
    }
    else
    {
        const float magnitude = std::abs (decibels);
        const float adaptiveFactor = magnitude > 6.0f ? magnitude / 6.0f : magnitude / 12.0f + 0.5f;
        q = macros.adaptiveQ ? path.q * adaptiveFactor : path.q;
        gain = decibels > -100.0f ? placing.tenth[lane] : 0.0f;
    }

    auto& filter = set.getFilter (index);
    const float targets[4] { placing.frequency[lane], q, gain, macros.spread };

    if (immediate || ! filter.isSmoothingEnabled())
    {
        bool changed = filter.isAnyValueGliding();

        for (size_t k = 0; k < 4; ++k)
        {
            auto& value = filter.getSmoothedValue (k);
            changed = changed || value.getTargetValue() != targets[k];
            value.setCurrentAndTargetValue (targets[k]);
        }

        if (changed)
            filter.setUpdateNeeded (true);
    }
    else
    {
        // The step was made from where the glide stood; one from a value that is not a normal
        // float (never a placed frequency) is made by the glide itself.
        const float current = placing.current[lane];
        const bool stepUsable = withStep && current >= std::numeric_limits<float>::min() && current <= std::numeric_limits<float>::max();

        if (stepUsable)
            filter.getSmoothedValue (Filter::frequencyIndex).setTargetValue (targets[0], placing.step[lane]);
        else
            filter.getSmoothedValue (Filter::frequencyIndex).setTargetValue (targets[0]);

        for (size_t k = 1; k < 4; ++k)
            filter.getSmoothedValue (k).setTargetValue (targets[k]);
    }

    if (path.filterType != filter.getMode())
    {
        filter.setMode (path.filterType);
        filter.setUpdateNeeded (true);
    }

    if (filter.isAnyValueGliding())
        filter.setUpdateNeeded (true);
}

void QRVTiravo::_placingPowers (Placing& placing, size_t count, float halfSampleRate) noexcept
{
    for (size_t i = 0; i < count; ++i)
    {
        placing.frequency[i] = _frequencyTarget ((std::pow (1000.0f, placing.mapped[i]) - 1.0f) / 999.0f, halfSampleRate);
        placing.tenth[i] = std::pow (10.0f, placing.decibels[i] / 20.0f);
        placing.step[i] = 0.0f;
    }
}

__attribute__ ((target ("avx2,fma")))
void QRVTiravo::_placingPowersAvx2 (Placing& placing, float halfSampleRate) noexcept
{
    // 1000^x and 10^(dB / 20) as powers of 2 (QRVDecibelMath: within 4e-7 of them); beyond what
    // those powers take (a Scale far outside its range) the library's powers, as ever.
    const __m256 mapped = _mm256_loadu_ps (placing.mapped);
    const __m256 decibels = _mm256_loadu_ps (placing.decibels);
    const __m256 power = QRVDecibelMath::exp2 (_mm256_mul_ps (mapped, _mm256_set1_ps (9.96578428f)));     // log2 1000
    const __m256 tenth = QRVDecibelMath::exp2 (_mm256_mul_ps (decibels, _mm256_set1_ps (0.166096405f)));  // log2 10 / 20
    _mm256_storeu_ps (placing.tenth, tenth);

    // _frequencyTarget in vectors (its product and sum contract to one rounding here as well).
    const __m256 fraction = _mm256_div_ps (_mm256_sub_ps (power, _mm256_set1_ps (1.0f)), _mm256_set1_ps (999.0f));
    const __m256 frequency = _mm256_fmadd_ps (fraction, _mm256_set1_ps (QRVTiravo::highestFrequency - QRVTiravo::lowestFrequency),
                                              _mm256_set1_ps (QRVTiravo::lowestFrequency));
    const __m256 limited = _mm256_min_ps (_mm256_set1_ps (halfSampleRate), frequency);   // std::min (frequency, halfSampleRate)
    _mm256_storeu_ps (placing.frequency, _mm256_blendv_ps (limited, _mm256_set1_ps (1.0f), _mm256_cmp_ps (frequency, _mm256_set1_ps (1.0f), _CMP_LT_OQ)));

    const __m256 magnitude = _mm256_andnot_ps (_mm256_set1_ps (-0.0f), decibels);
    const int outOfRange = ~_mm256_movemask_ps (_mm256_cmp_ps (magnitude, _mm256_set1_ps (600.0f), _CMP_LT_OQ)) & 0xff;

    for (int i = 0; i < placingWidth; ++i)
        if ((outOfRange >> i) & 1)
            placing.tenth[i] = std::pow (10.0f, placing.decibels[i] / 20.0f);

    // The frequencies' glide steps as QRVSmoothedValue makes them:
    // exp ((ln target - ln current) / steps), here as 2^((log2 target - log2 current) / steps).
    const __m256 target = _mm256_loadu_ps (placing.frequency);
    const __m256 current = _mm256_loadu_ps (placing.current);
    const __m256 exponent = _mm256_div_ps (_mm256_sub_ps (QRVDecibelMath::log2 (target), QRVDecibelMath::log2 (current)),
                                           _mm256_loadu_ps (placing.numSteps));
    _mm256_storeu_ps (placing.step, QRVDecibelMath::exp2 (exponent));
}

//==============================================================================
void QRVTiravo::processSingleFilter (int index, float& left, float& right) noexcept
{
    _releasePipeline();
    const auto& stages = mPathSet->getStages();

    if (index < 0 || index >= (int) stages.size())
        return;

    if (mSoloDifferenceIndex != -1)
        _processStagePair<CheckedRun, true> (stages[(size_t) index], left, right);
    else
        _processStagePair<CheckedRun, false> (stages[(size_t) index], left, right);
}

void QRVTiravo::processSamplePair (float& left, float& right) noexcept
{
    _releasePipeline();
    const auto& stages = mPathSet->getStages();

    if (mSoloDifferenceIndex != -1)
    {
        processSingleFilter (mSoloDifferenceIndex, left, right);
        return;
    }

    // Series, and a single path in parallel, which is that path's output unscaled.
    _processStages<CheckedRun> (stages.data(), stages.size(), _runsInParallel(), &left, &right, 1);
}

void QRVTiravo::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (_preparePipeline())
        _runPipelineInPlace (left, right, numSamples);
    else
        _processInPlace (left, right, numSamples);
}

void QRVTiravo::processBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (inLeft == outLeft && inRight == outRight)
    {
        processBlock (outLeft, outRight, numSamples);
        return;
    }

    if (_preparePipeline())
    {
        _runPipeline (inLeft, inRight, outLeft, outRight, numSamples);
        return;
    }

    // Gliding in vectors needs no copy of the input either.
    if (_glidesInVectors())
    {
        _processGlidingVectors (inLeft, inRight, outLeft, outRight, numSamples);
        return;
    }

    std::copy (inLeft, inLeft + numSamples, outLeft);
    std::copy (inRight, inRight + numSamples, outRight);
    _processInPlace (outLeft, outRight, numSamples);
}

bool QRVTiravo::_preparePipeline() noexcept
{
    const auto& set = *mPathSet;
    const auto& stages = set.getStages();

    // Stereo paths at rest, in series or side by side; the pipeline is loaded at the width this
    // machine takes now (tests and benchmarks may switch it between blocks).
    // At rest first: while the filters glide, its first stage most often tells.
    if (mSoloDifferenceIndex != -1 || ! _allStagesAtRest (stages) || ! QRVTiravo_StereoRun::canRun (stages))
    {
        _releasePipeline();
        return false;
    }

    const auto width = QRVTiravo_StereoRun::chooseWidth (stages.size());
    const bool parallel = _runsInParallel();

    if (parallel && ! QRVTiravo_StereoRun::takesSideBySide (stages.size(), width))
    {
        _releasePipeline();
        return false;
    }

    if (mPipeline.isLoaded() && mPipeline.width == width && mPipeline.numStages == (int) stages.size() && mPipeline.parallel == parallel)
        return true;

    _releasePipeline();
    auto* resting = set.getRestingStages();
    _loadResting (stages, resting);
    QRVTiravo_StereoRun::load (mPipeline, resting, stages.size(), width, parallel);
    return true;
}

void QRVTiravo::_releasePipeline() noexcept
{
    if (! mPipeline.isLoaded())
        return;

    const auto& stages = mPathSet->getStages();
    auto* resting = mPathSet->getRestingStages();
    QRVTiravo_StereoRun::storeStates (mPipeline, resting);

    for (size_t k = 0; k < stages.size(); ++k)
    {
        stages[k].filter->getLeftSection().setState (resting[k].s1[0], resting[k].s2[0]);
        stages[k].filter->getRightSection().setState (resting[k].s1[1], resting[k].s2[1]);
    }

    mPipeline.width = QRVTiravo_StereoRun::Width::none;
}

void QRVTiravo::_runPipeline (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept
{
    if (QRVTiravo_StereoRun::run (mPipeline, inLeft, inRight, outLeft, outRight, numSamples))
        return;

    // Something was not finite: the packed memories are those from before the block, and the
    // input is untouched, so the block runs again with the checks.
    const bool parallel = mPipeline.parallel;
    _releasePipeline();
    const auto& stages = mPathSet->getStages();
    std::copy (inLeft, inLeft + numSamples, outLeft);
    std::copy (inRight, inRight + numSamples, outRight);
    _processStages<CheckedRun> (stages.data(), stages.size(), parallel, outLeft, outRight, numSamples);
}

void QRVTiravo::_runPipelineInPlace (float* left, float* right, int numSamples) noexcept
{
    // In chunks, each input kept to be run again with the checks should anything in it not be
    // finite; a later chunk loads the pipeline again.
    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);
        std::copy (left + start, left + start + count, mInputLeft.begin());
        std::copy (right + start, right + start + count, mInputRight.begin());

        if (! _preparePipeline())
        {
            _processInPlace (left + start, right + start, count);
            continue;
        }

        _runPipeline (mInputLeft.data(), mInputRight.data(), left + start, right + start, count);
    }
}

void QRVTiravo::_processInPlace (float* left, float* right, int numSamples) noexcept
{
    _releasePipeline();

    const auto& set = *mPathSet;
    const auto& stages = set.getStages();

    if (numSamples <= 0 || stages.empty())
        return;

    if (mSoloDifferenceIndex != -1)
    {
        const auto& solo = stages[(size_t) mSoloDifferenceIndex];

        for (int n = 0; n < numSamples; ++n)
            _processStagePair<CheckedRun, true> (solo, left[n], right[n]);

        return;
    }

    const bool parallel = _runsInParallel();

    if (! _allStagesAtRest (stages))
    {
        if (QRVTiravo_GlideRun::canRun (stages))
            _processGlidingVectorsInPlace (left, right, numSamples);
        else
            _processGliding (set, parallel, left, right, numSamples);
        return;
    }

    // At rest the filters run from a copy of their coefficients and memories held side by side,
    // without per-sample checks. A chunk whose output or memories are not all finite is run
    // again with the checks from the sections' untouched memories, so the samples are always
    // those of the checked run.
    auto* resting = set.getRestingStages();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const int count = std::min (chunkSize, numSamples - start);
        float* chunkLeft = left + start;
        float* chunkRight = right + start;

        _loadResting (stages, resting);
        std::copy (chunkLeft, chunkLeft + count, mInputLeft.begin());
        std::copy (chunkRight, chunkRight + count, mInputRight.begin());

        if (parallel)
            _processStages<RestingRun> (resting, stages.size(), true, chunkLeft, chunkRight, count);
        else
            _processSeriesPipelined (resting, stages.size(), chunkLeft, chunkRight, count);

        if (_samplesAreFinite (chunkLeft, count) && _samplesAreFinite (chunkRight, count) && _storeResting (stages, resting))
            continue;

        std::copy (mInputLeft.begin(), mInputLeft.begin() + count, chunkLeft);
        std::copy (mInputRight.begin(), mInputRight.begin() + count, chunkRight);
        _processStages<CheckedRun> (stages.data(), stages.size(), parallel, chunkLeft, chunkRight, count);
    }
}

bool QRVTiravo::_runsInParallel() const noexcept
{
    // A single path side by side is that path's output, as in series.
    return mParallel && mPathSet->getStages().size() >= 2;
}

bool QRVTiravo::_glidesInVectors() const noexcept
{
    const auto& stages = mPathSet->getStages();
    return mSoloDifferenceIndex == -1 && ! _allStagesAtRest (stages) && QRVTiravo_GlideRun::canRun (stages);
}

void QRVTiravo::_processGlidingVectorsInPlace (float* left, float* right, int numSamples) noexcept
{
    // In chunks, each input kept to be run again with the checks should anything in it not be
    // finite.
    for (int start = 0; start < numSamples; start += glidingChunkSize)
    {
        const int count = std::min (glidingChunkSize, numSamples - start);
        std::copy (left + start, left + start + count, mInputLeft.begin());
        std::copy (right + start, right + start + count, mInputRight.begin());
        _processGlidingVectors (mInputLeft.data(), mInputRight.data(), left + start, right + start, count);
    }
}

void QRVTiravo::_processGlidingVectors (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept
{
    _releasePipeline();
    const auto& set = *mPathSet;
    const auto& stages = set.getStages();
    const bool parallel = _runsInParallel();
    const auto run = parallel ? &QRVTiravo_GlideRun::runParallel : &QRVTiravo_GlideRun::runSeries;

    // In chunks, each run again with the checks from the filters' untouched state when anything
    // in it was not finite.
    for (int start = 0; start < numSamples; start += glidingChunkSize)
    {
        const int count = std::min (glidingChunkSize, numSamples - start);

        if (run (stages, inLeft + start, inRight + start, outLeft + start, outRight + start, count))
            continue;

        std::copy (inLeft + start, inLeft + start + count, outLeft + start);
        std::copy (inRight + start, inRight + start + count, outRight + start);
        _processGliding (set, parallel, outLeft + start, outRight + start, count);
    }
}
