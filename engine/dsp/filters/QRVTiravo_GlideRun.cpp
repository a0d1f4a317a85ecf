#include "engine/dsp/filters/QRVTiravo_GlideRun.h"

#include "engine/dsp/filters/QRVIIRRecipeHelpers.h"
#include "engine/dsp/QRVSimdSupport.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace
{
    using Filter = QRVTiravo_PathSet::Filter;
    using Sets = QRVIIRRecipeHelpers::Sets;
    constexpr int maximumGroups = QRVTiravo_GlideRun::maximumPaths / 4;

    // The limits of QRVIIRCoefficients::setCoefficients.
    constexpr double pi = 3.141592653589793238;
    constexpr double lowestFrequency = 0.01;
    constexpr double highestFrequencyRatio = 0.4976;
    constexpr double lowestQ = 1.0e-6;
    constexpr double highestQ = 1.0e6;
    constexpr double defaultQ = 0.70710678118654752;
    constexpr double lowestGain = 1.0e-5;
    constexpr double highestGain = 1.0e5;

    /** One glide of four paths: QRVSmoothedValue's chosen ramp, lane by lane. */
    struct Ramp
    {
        __m128 value, target, step;
        __m128i countdown;
    };

    /** Four paths (lanes) of the pipeline: their glides, sets, sections and next inputs. */
    struct Group
    {
        Ramp ramps[4];              // frequency (multiplicative), Q, gain, spread
        __m128i path;               // the path of each lane (pads: beyond the last path)
        __m128 tickNeeded;          // lanes whose filter remakes its sets at its next sample
        __m128 ticked;              // lanes that remade their sets in this run
        __m128 highestFrequency;
        __m256d twoPiOverRate, highestRecipeFrequency;
        __m256d peakLanes, lowShelfLanes, highShelfLanes;
        int modes;                  // bit m set when some lane has mode m
        Sets left, right;
        __m256d s1Left, s2Left, s1Right, s2Right;
        __m256d inputLeft, inputRight;
    };

    constexpr int modeBit (QRVFilterMode mode) { return 1 << (int) mode; }

    //==============================================================================
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d _widenMask (__m128 mask) noexcept
    {
        return _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (_mm_castps_si128 (mask)));
    }

    /** getNextValue in the lanes of mask; returns each lane's value (lanes outside the mask
        return something unused). */
    __attribute__ ((target ("avx2"), always_inline))
    inline __m128 _nextValue (Ramp& ramp, __m128 mask, bool multiplicative) noexcept
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128 running = _mm_castsi128_ps (_mm_cmpgt_epi32 (ramp.countdown, zero));

        // A glide that runs in no lane returns its targets and changes nothing.
        if (_mm_movemask_ps (running) == 0)
            return ramp.target;

        const __m128 advancing = _mm_and_ps (mask, running);
        const __m128i countdown = _mm_sub_epi32 (ramp.countdown, _mm_set1_epi32 (1));
        const __m128 reached = _mm_castsi128_ps (_mm_cmpeq_epi32 (countdown, zero));
        const __m128 stepped = multiplicative ? _mm_mul_ps (ramp.value, ramp.step) : _mm_add_ps (ramp.value, ramp.step);
        const __m128 next = _mm_blendv_ps (stepped, ramp.target, reached);

        ramp.value = _mm_blendv_ps (ramp.value, next, advancing);
        ramp.countdown = _mm_castps_si128 (_mm_blendv_ps (_mm_castsi128_ps (ramp.countdown), _mm_castsi128_ps (countdown), advancing));
        return _mm_blendv_ps (ramp.target, next, running);
    }

    /** QRVMultiFilter's frequency clamp: NaN and below the lowest to the lowest, above the
        highest to the highest. */
    __attribute__ ((target ("avx2"), always_inline))
    inline __m128 _clampFrequency (__m128 frequency, __m128 highest) noexcept
    {
        const __m128 lowest = _mm_set1_ps (Filter::lowestFrequency);
        const __m128 belowHighest = _mm_blendv_ps (highest, frequency, _mm_cmplt_ps (frequency, highest));
        return _mm_blendv_ps (lowest, belowHighest, _mm_cmpge_ps (frequency, lowest));
    }

    /** dst = src member by member: the compiler then stores the vectors straight from their
        registers instead of copying the struct through the stack. */
    __attribute__ ((target ("avx2"), always_inline))
    inline void _assign (Sets& dst, const Sets& src) noexcept
    {
        dst.b0 = src.b0;
        dst.b1 = src.b1;
        dst.b2 = src.b2;
        dst.a1 = src.a1;
        dst.a2 = src.a2;
    }

    __attribute__ ((target ("avx2"), always_inline))
    inline Sets _blend (const Sets& a, const Sets& b, __m256d takeB) noexcept
    {
        return { _mm256_blendv_pd (a.b0, b.b0, takeB), _mm256_blendv_pd (a.b1, b.b1, takeB), _mm256_blendv_pd (a.b2, b.b2, takeB),
                 _mm256_blendv_pd (a.a1, b.a1, takeB), _mm256_blendv_pd (a.a2, b.a2, takeB) };
    }

    /** The sets of a group's lanes for one channel's frequencies, each lane by its own mode. */
    __attribute__ ((target ("avx2"), always_inline))
    inline Sets _makeSets (const Group& g, __m128 frequency, __m256d Q, __m256d gain) noexcept
    {
        const __m256d f = QRVIIRRecipeHelpers::clamp (_mm256_cvtps_pd (frequency), _mm256_set1_pd (lowestFrequency), g.highestRecipeFrequency);
        const auto sc = QRVIIRRecipeHelpers::sinCos (f, g.twoPiOverRate);
        const __m256d A = _mm256_sqrt_pd (gain);

        if (g.modes == modeBit (QRVFilterMode::peak))
            return QRVIIRRecipeHelpers::peak (sc, Q, gain, A);

        Sets sets = QRVIIRRecipeHelpers::shelf (true, sc, Q, A);

        if ((g.modes & modeBit (QRVFilterMode::highShelf)) != 0)
            sets = _blend (sets, QRVIIRRecipeHelpers::shelf (false, sc, Q, A), g.highShelfLanes);

        if ((g.modes & modeBit (QRVFilterMode::peak)) != 0)
            sets = _blend (sets, QRVIIRRecipeHelpers::peak (sc, Q, gain, A), g.peakLanes);

        return sets;
    }

    /** One tick of the lanes in tick: glides advanced, both channels' sets made again. */
    __attribute__ ((target ("avx2"), always_inline))
    inline void _tick (Group& g, __m128 tick) noexcept
    {
        const __m128 frequency = _nextValue (g.ramps[Filter::frequencyIndex], tick, true);
        const __m128 q = _nextValue (g.ramps[Filter::qIndex], tick, false);
        const __m128 gain = _nextValue (g.ramps[Filter::gainIndex], tick, false);
        const __m128 spread = _nextValue (g.ramps[Filter::spreadIndex], tick, false);

        // Positive spread: left f - 0.5 f s, right f + 2 f s; negative: left f - 2 f s, right
        // f + 0.5 f s; otherwise (NaN too) both f.
        const __m128 positive = _mm_cmpgt_ps (spread, _mm_setzero_ps());
        const __m128 negative = _mm_cmplt_ps (spread, _mm_setzero_ps());
        __m128 leftFrequency = frequency, rightFrequency = frequency;

        if (_mm_movemask_ps (_mm_or_ps (positive, negative)) != 0)
        {
            const __m128 half = _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (0.5f), frequency), spread);
            const __m128 twice = _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (2.0f), frequency), spread);
            leftFrequency = _mm_blendv_ps (frequency, _mm_sub_ps (frequency, half), positive);
            rightFrequency = _mm_blendv_ps (frequency, _mm_add_ps (frequency, twice), positive);
            leftFrequency = _mm_blendv_ps (leftFrequency, _mm_sub_ps (frequency, twice), negative);
            rightFrequency = _mm_blendv_ps (rightFrequency, _mm_add_ps (frequency, half), negative);
        }

        leftFrequency = _clampFrequency (leftFrequency, g.highestFrequency);
        rightFrequency = _clampFrequency (rightFrequency, g.highestFrequency);

        const __m256d Q = QRVIIRRecipeHelpers::sanitised (_mm256_cvtps_pd (q), defaultQ, lowestQ, highestQ);
        const __m256d linearGain = QRVIIRRecipeHelpers::sanitised (_mm256_cvtps_pd (gain), 1.0, lowestGain, highestGain);

        // Lanes that tick take their new sets; equal frequencies make equal sets, so the right
        // ones are then the left ones.
        const bool everyLane = _mm_movemask_ps (tick) == 0xf;
        const __m256d wide = _widenMask (tick);
        const Sets left = _makeSets (g, leftFrequency, Q, linearGain);
        _assign (g.left, everyLane ? left : _blend (g.left, left, wide));

        if (_mm_movemask_ps (_mm_cmpeq_ps (leftFrequency, rightFrequency)) == 0xf)
        {
            _assign (g.right, everyLane ? left : _blend (g.right, left, wide));
        }
        else
        {
            const Sets right = _makeSets (g, rightFrequency, Q, linearGain);
            _assign (g.right, everyLane ? right : _blend (g.right, right, wide));
        }

        g.ticked = _mm_or_ps (g.ticked, tick);

        // A filter goes on ticking while any of its glides runs.
        const __m128i zero = _mm_setzero_si128();
        __m128i gliding = zero;
        for (const auto& ramp : g.ramps)
            gliding = _mm_or_si128 (gliding, _mm_cmpgt_epi32 (ramp.countdown, zero));
        g.tickNeeded = _mm_blendv_ps (g.tickNeeded, _mm_castsi128_ps (gliding), tick);
    }

    /** One section per lane, as QRVIIRFilter runs it; lanes outside the mask keep their
        memories. Returns the outputs rounded to float and widened again. */
    __attribute__ ((target ("avx2"), always_inline))
    inline __m256d _section (const Sets& c, __m256d& s1, __m256d& s2, __m256d x, __m256d mask) noexcept
    {
        const __m256d y = _mm256_add_pd (_mm256_mul_pd (c.b0, x), s1);
        const __m256d n1 = _mm256_sub_pd (_mm256_add_pd (_mm256_mul_pd (c.b1, x), s2), _mm256_mul_pd (c.a1, y));
        const __m256d n2 = _mm256_sub_pd (_mm256_mul_pd (c.b2, x), _mm256_mul_pd (c.a2, y));
        s1 = _mm256_blendv_pd (s1, n1, mask);
        s2 = _mm256_blendv_pd (s2, n2, mask);
        return _mm256_cvtps_pd (_mm256_cvtpd_ps (y));
    }

    //==============================================================================
    __attribute__ ((target ("avx2")))
    inline __m256d _lanes (const QRVIIRCoefficients* const (&sets)[4], double (QRVIIRCoefficients::*get)() const noexcept, double pad) noexcept
    {
        return _mm256_setr_pd (sets[0] != nullptr ? (sets[0]->*get)() : pad, sets[1] != nullptr ? (sets[1]->*get)() : pad,
                               sets[2] != nullptr ? (sets[2]->*get)() : pad, sets[3] != nullptr ? (sets[3]->*get)() : pad);
    }

    __attribute__ ((target ("avx2")))
    Sets _loadSets (const QRVIIRCoefficients* const (&sets)[4]) noexcept
    {
        // Pads pass their input on: b0 = 1, the rest 0.
        return { _lanes (sets, &QRVIIRCoefficients::getB0, 1.0), _lanes (sets, &QRVIIRCoefficients::getB1, 0.0),
                 _lanes (sets, &QRVIIRCoefficients::getB2, 0.0), _lanes (sets, &QRVIIRCoefficients::getA1, 0.0),
                 _lanes (sets, &QRVIIRCoefficients::getA2, 0.0) };
    }

    /** Fills a group from the filters of its lanes (null for pads). */
    __attribute__ ((target ("avx2")))
    void _load (Group& g, Filter* const (&filters)[4], const int (&paths)[4]) noexcept
    {
        alignas (16) float value[4][4], target[4][4], step[4][4], highest[4];
        alignas (16) int countdown[4][4], tickNeeded[4], zeroMask[4] {};
        alignas (32) double twoPiOverRate[4], highestRecipe[4], s1Left[4], s2Left[4], s1Right[4], s2Right[4];
        alignas (32) double peak[4], lowShelf[4], highShelf[4];
        const QRVIIRCoefficients* leftSets[4] {};
        const QRVIIRCoefficients* rightSets[4] {};
        g.modes = 0;

        for (int lane = 0; lane < 4; ++lane)
        {
            Filter* filter = filters[lane];
            const double rate = filter != nullptr ? (double) filter->getSampleRate() : 44100.0;
            twoPiOverRate[lane] = 2.0 * pi / rate;
            highestRecipe[lane] = rate * highestFrequencyRatio;
            highest[lane] = filter != nullptr ? filter->getHighestFrequency() : 22050.0f;
            const int mode = filter != nullptr ? filter->getMode() : (int) QRVFilterMode::peak;
            peak[lane] = mode == (int) QRVFilterMode::peak ? -1.0 : 0.0;
            lowShelf[lane] = mode == (int) QRVFilterMode::lowShelf ? -1.0 : 0.0;
            highShelf[lane] = mode == (int) QRVFilterMode::highShelf ? -1.0 : 0.0;

            if (filter != nullptr)
                g.modes |= 1 << mode;

            for (size_t k = 0; k < 4; ++k)
            {
                const QRVSmoothedValue* ramp = filter != nullptr ? &filter->getSmoothedValue (k) : nullptr;
                value[k][lane] = ramp != nullptr ? ramp->getCurrentValue() : 1.0f;
                target[k][lane] = ramp != nullptr ? ramp->getTargetValue() : 1.0f;
                step[k][lane] = ramp != nullptr ? ramp->getStep() : 0.0f;
                countdown[k][lane] = ramp != nullptr ? ramp->getCountdown() : 0;
            }

            tickNeeded[lane] = filter != nullptr && (filter->isUpdateNeeded() || filter->getLastUpdateKind() != Filter::stereoUpdate) ? -1 : 0;
            leftSets[lane] = filter != nullptr ? &filter->getLeftCoefficients() : nullptr;
            rightSets[lane] = filter != nullptr ? &filter->getRightCoefficients() : nullptr;
            s1Left[lane] = filter != nullptr ? filter->getLeftSection().getState1() : 0.0;
            s2Left[lane] = filter != nullptr ? filter->getLeftSection().getState2() : 0.0;
            s1Right[lane] = filter != nullptr ? filter->getRightSection().getState1() : 0.0;
            s2Right[lane] = filter != nullptr ? filter->getRightSection().getState2() : 0.0;
        }

        for (int k = 0; k < 4; ++k)
        {
            g.ramps[k].value = _mm_load_ps (value[k]);
            g.ramps[k].target = _mm_load_ps (target[k]);
            g.ramps[k].step = _mm_load_ps (step[k]);
            g.ramps[k].countdown = _mm_load_si128 (reinterpret_cast<const __m128i*> (countdown[k]));
        }

        g.path = _mm_setr_epi32 (paths[0], paths[1], paths[2], paths[3]);
        g.tickNeeded = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (tickNeeded)));
        g.ticked = _mm_castsi128_ps (_mm_load_si128 (reinterpret_cast<const __m128i*> (zeroMask)));
        g.highestFrequency = _mm_load_ps (highest);
        g.twoPiOverRate = _mm256_load_pd (twoPiOverRate);
        g.highestRecipeFrequency = _mm256_load_pd (highestRecipe);
        g.peakLanes = _mm256_load_pd (peak);
        g.lowShelfLanes = _mm256_load_pd (lowShelf);
        g.highShelfLanes = _mm256_load_pd (highShelf);
        g.left = _loadSets (leftSets);
        g.right = _loadSets (rightSets);
        g.s1Left = _mm256_load_pd (s1Left);
        g.s2Left = _mm256_load_pd (s2Left);
        g.s1Right = _mm256_load_pd (s1Right);
        g.s2Right = _mm256_load_pd (s2Right);
        g.inputLeft = g.inputRight = _mm256_setzero_pd();
    }

    /** Whether every memory of the group's real lanes is finite. */
    __attribute__ ((target ("avx2")))
    bool _isFinite (const Group& g, Filter* const (&filters)[4]) noexcept
    {
        // Anything times 0 is 0, except infinities and NaN, which give NaN.
        const __m256d zero = _mm256_setzero_pd();
        const __m256d sum = _mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (g.s1Left, zero), _mm256_mul_pd (g.s2Left, zero)),
                                           _mm256_add_pd (_mm256_mul_pd (g.s1Right, zero), _mm256_mul_pd (g.s2Right, zero)));
        alignas (32) double lanes[4];
        _mm256_store_pd (lanes, sum);

        for (int lane = 0; lane < 4; ++lane)
            if (filters[lane] != nullptr && lanes[lane] != 0.0)
                return false;

        return true;
    }

    /** Hands the group's glides, sets and memories back to the filters of its lanes. */
    __attribute__ ((target ("avx2")))
    void _store (const Group& g, Filter* const (&filters)[4]) noexcept
    {
        alignas (16) float value[4][4];
        alignas (16) int countdown[4][4], ticked[4];
        alignas (32) double sets[2][5][4], states[4][4];

        for (int k = 0; k < 4; ++k)
        {
            _mm_store_ps (value[k], g.ramps[k].value);
            _mm_store_si128 (reinterpret_cast<__m128i*> (countdown[k]), g.ramps[k].countdown);
        }

        _mm_store_si128 (reinterpret_cast<__m128i*> (ticked), _mm_castps_si128 (g.ticked));

        const Sets* channels[2] { &g.left, &g.right };
        for (int channel = 0; channel < 2; ++channel)
        {
            _mm256_store_pd (sets[channel][0], channels[channel]->b0);
            _mm256_store_pd (sets[channel][1], channels[channel]->b1);
            _mm256_store_pd (sets[channel][2], channels[channel]->b2);
            _mm256_store_pd (sets[channel][3], channels[channel]->a1);
            _mm256_store_pd (sets[channel][4], channels[channel]->a2);
        }

        _mm256_store_pd (states[0], g.s1Left);
        _mm256_store_pd (states[1], g.s2Left);
        _mm256_store_pd (states[2], g.s1Right);
        _mm256_store_pd (states[3], g.s2Right);

        for (int lane = 0; lane < 4; ++lane)
        {
            Filter* filter = filters[lane];
            if (filter == nullptr)
                continue;

            for (size_t k = 0; k < 4; ++k)
                filter->getSmoothedValue (k).setGlidePosition (value[k][lane], countdown[k][lane]);

            if (ticked[lane] != 0)
            {
                const auto left = QRVIIRCoefficients::secondOrder (sets[0][0][lane], sets[0][1][lane], sets[0][2][lane], sets[0][3][lane], sets[0][4][lane]);
                const auto right = QRVIIRCoefficients::secondOrder (sets[1][0][lane], sets[1][1][lane], sets[1][2][lane], sets[1][3][lane], sets[1][4][lane]);
                filter->setLastUpdateKind (Filter::stereoUpdate);
                filter->installCoefficients (left, right);
                filter->markTicked();
            }

            filter->getLeftSection().setState (states[0][lane], states[1][lane]);
            filter->getRightSection().setState (states[2][lane], states[3][lane]);
        }
    }

    /** Steps first to last (exclusive) of the pipeline of numPaths paths in numGroups groups over
        numSamples samples. */
    __attribute__ ((target ("avx2")))
    void _run (Group* groups, int numGroups, int numPaths, float* left, float* right, int numSamples) noexcept
    {
        const int lastPath = numPaths - 1;
        const int outputGroup = lastPath % numGroups;
        const int outputLane = lastPath / numGroups;
        const __m128i numPathsLanes = _mm_set1_epi32 (numPaths);
        __m256d outputsLeft[maximumGroups], outputsRight[maximumGroups];

        for (int t = 0; t < numSamples + lastPath; ++t)
        {
            // Path k works at step t on sample t - k.
            const __m128i after = _mm_set1_epi32 (t);
            const __m128i before = _mm_set1_epi32 (t - numSamples + 1);

            for (int j = 0; j < numGroups; ++j)
            {
                Group& g = groups[j];
                const __m128i idle = _mm_or_si128 (_mm_cmpgt_epi32 (g.path, after), _mm_cmplt_epi32 (g.path, before));
                const __m128 working = _mm_castsi128_ps (_mm_andnot_si128 (idle, _mm_cmplt_epi32 (g.path, numPathsLanes)));
                const __m128 tick = _mm_and_ps (working, g.tickNeeded);

                if (_mm_movemask_ps (tick) != 0)
                    _tick (g, tick);

                const __m256d mask = _widenMask (working);
                outputsLeft[j] = _section (g.left, g.s1Left, g.s2Left, g.inputLeft, mask);
                outputsRight[j] = _section (g.right, g.s1Right, g.s2Right, g.inputRight, mask);
            }

            if (t >= lastPath)
            {
                alignas (32) double outLeft[4], outRight[4];
                _mm256_store_pd (outLeft, outputsLeft[outputGroup]);
                _mm256_store_pd (outRight, outputsRight[outputGroup]);
                left[t - lastPath] = (float) outLeft[outputLane];
                right[t - lastPath] = (float) outRight[outputLane];
            }

            // Next step: group 0 takes sample t + 1 in its first lane and the last group's
            // outputs moved up a lane in the others; every other group the outputs of the group
            // before it.
            const int n = std::min (t + 1, numSamples - 1);
            const __m256d shiftedLeft = _mm256_permute4x64_pd (outputsLeft[numGroups - 1], _MM_SHUFFLE (2, 1, 0, 0));
            const __m256d shiftedRight = _mm256_permute4x64_pd (outputsRight[numGroups - 1], _MM_SHUFFLE (2, 1, 0, 0));
            groups[0].inputLeft = _mm256_blend_pd (shiftedLeft, _mm256_set1_pd ((double) left[n]), 0x1);
            groups[0].inputRight = _mm256_blend_pd (shiftedRight, _mm256_set1_pd ((double) right[n]), 0x1);

            for (int j = 1; j < numGroups; ++j)
            {
                groups[j].inputLeft = outputsLeft[j - 1];
                groups[j].inputRight = outputsRight[j - 1];
            }
        }
    }

    bool _outputIsFinite (const float* samples, int numSamples) noexcept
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
bool QRVTiravo_GlideRun::canRun (const std::vector<Stage>& stages) noexcept
{
    if (stages.size() < (size_t) minimumPaths || stages.size() > (size_t) maximumPaths || ! QRVSimdSupport::useAvx2AndFma())
        return false;

    for (const auto& stage : stages)
    {
        auto& filter = *stage.filter;
        const int mode = filter.getMode();
        const bool peakOrShelf = mode == (int) QRVFilterMode::peak || mode == (int) QRVFilterMode::lowShelf
                              || mode == (int) QRVFilterMode::highShelf;

        if (stage.routing != QRVTiravo_DSPPath::stereoRouting || ! peakOrShelf || ! filter.isPrepared()
            || filter.getLeftCoefficients().getOrder() != 2 || filter.getRightCoefficients().getOrder() != 2
            || filter.getLeftSection().getLastOrder() != 2 || filter.getRightSection().getLastOrder() != 2)
            return false;
    }

    return true;
}

__attribute__ ((target ("avx2")))
bool QRVTiravo_GlideRun::runSeries (const std::vector<Stage>& stages, float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return true;

    const int numPaths = (int) stages.size();
    const int numGroups = (numPaths + 3) / 4;
    Group groups[maximumGroups];
    Filter* filters[maximumGroups][4];

    for (int j = 0; j < numGroups; ++j)
    {
        int paths[4];
        for (int lane = 0; lane < 4; ++lane)
        {
            paths[lane] = j + lane * numGroups;
            filters[j][lane] = paths[lane] < numPaths ? stages[(size_t) paths[lane]].filter : nullptr;
        }

        _load (groups[j], filters[j], paths);
    }

    // The first input: path 0 takes sample 0 at step 0.
    groups[0].inputLeft = _mm256_setr_pd ((double) left[0], 0.0, 0.0, 0.0);
    groups[0].inputRight = _mm256_setr_pd ((double) right[0], 0.0, 0.0, 0.0);

    _run (groups, numGroups, numPaths, left, right, numSamples);

    if (! _outputIsFinite (left, numSamples) || ! _outputIsFinite (right, numSamples))
        return false;

    for (int j = 0; j < numGroups; ++j)
        if (! _isFinite (groups[j], filters[j]))
            return false;

    for (int j = 0; j < numGroups; ++j)
        _store (groups[j], filters[j]);

    return true;
}
