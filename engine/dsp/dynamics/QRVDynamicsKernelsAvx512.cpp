#include "engine/dsp/dynamics/QRVDynamicsKernels.h"

// followPairBelow with AVX-512: both followers' eight segments in one vector of sixteen lanes
// (the first follower's in lanes 0 to 7, the second's in 8 to 15), so that the composition, the
// chain across the segments and the stepping take one instruction where the AVX2 version takes
// two, and the clipper sixteen samples at a time. Lane for lane the arithmetic is the AVX2
// version's (fused multiply-adds where it fuses, none elsewhere), its second try too, so every
// envelope and every sample is the same bit for bit.
#pragma GCC push_options
#pragma GCC target ("avx2,fma,avx512f,avx512vl,avx512dq")
#pragma GCC optimize ("fp-contract=off")
#include "engine/dsp/dynamics/QRVDynamicsKernelHelpers.h"

// GCC's AVX-512 intrinsics start some results from an undefined vector, which it then reports.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"

namespace
{
    using V = __m512;

    constexpr int length = QRVDynamicsKernels::belowSegmentLength;
    constexpr int chunk = QRVDynamicsKernels::belowChunk;
    static_assert (QRVDynamicsKernels::segments == 8 && length == 8, "one vector holds both followers' segments");

    inline V pair (__m256 first, __m256 second) noexcept
    {
        return _mm512_insertf32x8 (_mm512_zextps256_ps512 (first), second, 1);
    }

    inline V pair (float first, float second) noexcept        { return pair (_mm256_set1_ps (first), _mm256_set1_ps (second)); }

    /** The segmented layout of a chunk of both signals, as Avx2Lanes::transpose writes it for
        each, in registers: row j holds value j of the first signal's eight segments in lanes 0
        to 7 and of the second's in lanes 8 to 15. Two segments of each signal interleaved
        straight from two loads of sixteen by one two-source permute (the unpacks of the
        segments paired into halves, without the pairing); then the same shuffles on both
        halves, and one two-source permute for the exchange across 128-bit lanes. */
    inline void transposePair (const float* first, const float* second, V (&rows)[8]) noexcept
    {
        // Segments 2i and 2i + 1 of the first signal (sources 0 to 15) interleaved in the low
        // half, those of the second (16 to 31) in the high half, each 128-bit lane by itself.
        const __m512i lower = _mm512_setr_epi32 (0, 8, 1, 9, 4, 12, 5, 13, 16, 24, 17, 25, 20, 28, 21, 29);
        const __m512i upper = _mm512_setr_epi32 (2, 10, 3, 11, 6, 14, 7, 15, 18, 26, 19, 27, 22, 30, 23, 31);
        auto interleaved = [&] (int i, const __m512i& order) noexcept
        {
            return _mm512_permutex2var_ps (_mm512_loadu_ps (first + 16 * i), order, _mm512_loadu_ps (second + 16 * i));
        };

        const V t0 = interleaved (0, lower), t1 = interleaved (0, upper);
        const V t2 = interleaved (1, lower), t3 = interleaved (1, upper);
        const V t4 = interleaved (2, lower), t5 = interleaved (2, upper);
        const V t6 = interleaved (3, lower), t7 = interleaved (3, upper);
        const V u0 = _mm512_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0)), u1 = _mm512_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        const V u2 = _mm512_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0)), u3 = _mm512_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
        const V u4 = _mm512_shuffle_ps (t4, t6, _MM_SHUFFLE (1, 0, 1, 0)), u5 = _mm512_shuffle_ps (t4, t6, _MM_SHUFFLE (3, 2, 3, 2));
        const V u6 = _mm512_shuffle_ps (t5, t7, _MM_SHUFFLE (1, 0, 1, 0)), u7 = _mm512_shuffle_ps (t5, t7, _MM_SHUFFLE (3, 2, 3, 2));

        // Within each half: the low 128 bits of both sources, or the high 128 bits of both.
        const __m512i lows = _mm512_setr_epi32 (0, 1, 2, 3, 16, 17, 18, 19, 8, 9, 10, 11, 24, 25, 26, 27);
        const __m512i highs = _mm512_setr_epi32 (4, 5, 6, 7, 20, 21, 22, 23, 12, 13, 14, 15, 28, 29, 30, 31);
        rows[0] = _mm512_permutex2var_ps (u0, lows, u4);
        rows[1] = _mm512_permutex2var_ps (u1, lows, u5);
        rows[2] = _mm512_permutex2var_ps (u2, lows, u6);
        rows[3] = _mm512_permutex2var_ps (u3, lows, u7);
        rows[4] = _mm512_permutex2var_ps (u0, highs, u4);
        rows[5] = _mm512_permutex2var_ps (u1, highs, u5);
        rows[6] = _mm512_permutex2var_ps (u2, highs, u6);
        rows[7] = _mm512_permutex2var_ps (u3, highs, u7);
    }
    inline __m256 firstHalf (V a) noexcept                    { return _mm512_castps512_ps256 (a); }
    inline __m256 secondHalf (V a) noexcept                   { return _mm512_extractf32x8_ps (a, 1); }

    /** Within each half, lane i takes lane i - Shift of a; the lanes below Shift take fill's. */
    template <int Shift>
    inline V shiftedUp (V a, V fill) noexcept
    {
        auto from = [] (int i) { return (i & 8) | (((i & 7) - Shift) & 7); };
        const __m512i indices = _mm512_setr_epi32 (from (0), from (1), from (2), from (3), from (4), from (5), from (6), from (7),
                                                   from (8), from (9), from (10), from (11), from (12), from (13), from (14), from (15));
        constexpr __mmask16 moved = (__mmask16) ~(((1 << Shift) - 1) * 0x0101);
        return _mm512_mask_permutexvar_ps (fill, moved, indices, a);
    }

    /** Lane 7 in the first half's lanes, lane 15 in the second's. */
    inline V lastOfEachHalf (V a) noexcept
    {
        return _mm512_permutexvar_ps (_mm512_setr_epi32 (7, 7, 7, 7, 7, 7, 7, 7, 15, 15, 15, 15, 15, 15, 15, 15), a);
    }

    inline float firstOfFirstHalf (V a) noexcept   { return _mm512_cvtss_f32 (a); }
    inline float firstOfSecondHalf (V a) noexcept  { return _mm256_cvtss_f32 (secondHalf (a)); }

    /** Sixteen lanes for QRVDynamicsKernelHelpers::InsideClip, fused where Avx2Lanes fuses. */
    struct Lanes16
    {
        static V set1 (float v) noexcept                      { return _mm512_set1_ps (v); }
        static V mul (V a, V b) noexcept                      { return _mm512_mul_ps (a, b); }
        static V div (V a, V b) noexcept                      { return _mm512_div_ps (a, b); }
        static V multiplyAdd (V a, V b, V c) noexcept         { return _mm512_fmadd_ps (a, b, c); }
    };

    /** Wide::clipInside sixteen samples at a time: the same operations lane by lane. */
    template <bool Drive>
    void clipInside (float* samples, int numSamples, const QRVDynamicsKernelHelpers::InsideClip& k) noexcept
    {
        for (int i = 0; i < numSamples; i += 16)
            _mm512_storeu_ps (samples + i, k.apply<Drive, Lanes16> (_mm512_loadu_ps (samples + i)));
    }

    /** The coefficients of both followers, in their halves. */
    struct Coefficients
    {
        V rise, fall, riseRest, fallRest;
    };

    /** Each segment's steps composed, each coefficient chosen by the input against before (k),
        the envelope before step k (the first and second half of the steps apart), and the maps
        chained from the chunk's start: the segments' chained ends. */
    template <typename Before>
    inline V chainedEnds (const V (&x)[8], V start, const Coefficients& c, Before&& before) noexcept
    {
        const V one = _mm512_set1_ps (1.0f), zero = _mm512_setzero_ps();
        V a[2] { one, one }, b[2] { zero, zero };
        for (int j = 0; j < length / 2; ++j)
            for (int part = 0; part < 2; ++part)
            {
                const int k = part * length / 2 + j;
                const V xk = x[k];
                const V q = _mm512_mask_blend_ps (_mm512_cmp_ps_mask (xk, before (k), _CMP_GT_OQ), c.fall, c.rise);
                b[part] = _mm512_fmadd_ps (q, _mm512_sub_ps (b[part], xk), xk);
                a[part] = _mm512_mul_ps (q, a[part]);
            }

        // Segment i's map after those of the segments before it, from the chunk's start.
        V mapA = _mm512_mul_ps (a[1], a[0]);
        V mapB = _mm512_fmadd_ps (a[1], b[0], b[1]);
        auto chain = [&] (V earlierA, V earlierB) noexcept
        {
            mapB = _mm512_fmadd_ps (mapA, earlierB, mapB);
            mapA = _mm512_mul_ps (mapA, earlierA);
        };
        chain (shiftedUp<1> (mapA, one), shiftedUp<1> (mapB, zero));
        chain (shiftedUp<2> (mapA, one), shiftedUp<2> (mapB, zero));
        chain (shiftedUp<4> (mapA, one), shiftedUp<4> (mapB, zero));
        return _mm512_fmadd_ps (mapA, start, mapB);
    }

    /** Each segment stepped from its chained start (the ends shifted by one segment): the
        smaller of the rise and fall steps. Returns the segments' last envelopes; with stepped,
        writes the envelope after each step there. */
    inline V stepSegments (const V (&x)[8], V start, V ends, const Coefficients& c, V* stepped) noexcept
    {
        V envelope = shiftedUp<1> (ends, start);
        for (int k = 0; k < length; ++k)
        {
            const V xk = x[k];
            const V falling = _mm512_fmadd_ps (c.fall, envelope, _mm512_mul_ps (c.fallRest, xk));
            const V rising = _mm512_fmadd_ps (c.rise, envelope, _mm512_mul_ps (c.riseRest, xk));
            envelope = _mm512_min_ps (falling, rising);
            if (stepped != nullptr)
                stepped[k] = envelope;
        }
        return envelope;
    }

    /** Whether each segment's steps end where the chain says the next one starts, within 1e-6
        of the envelope. */
    inline bool settles (V stepped, V ends) noexcept
    {
        const V drift = _mm512_abs_ps (_mm512_sub_ps (stepped, ends));
        return _mm512_cmp_ps_mask (drift, _mm512_mul_ps (ends, _mm512_set1_ps (1.0e-6f)), _CMP_GT_OQ) == 0;
    }

    /** The second try of a chunk whose first did not settle (its chained ends in ends), as the
        AVX2 version takes it: the first try's steps again, and each coefficient chosen by the
        input against the envelope those steps met. Returns whether it settled, with its chained
        ends in ends. Kept out of line, so that the first try keeps nothing of its own for it. */
    __attribute__ ((noinline)) bool settleAgain (const V (&x)[8], V start, const Coefficients& c, V& ends) noexcept
    {
        V stepped[length];
        stepSegments (x, start, ends, c, stepped);
        const V firstStarts = shiftedUp<1> (ends, start);
        const V again = chainedEnds (x, start, c, [&] (int k) noexcept { return k == 0 ? firstStarts : stepped[k - 1]; });

        if (! settles (stepSegments (x, start, again, c, nullptr), again))
            return false;

        ends = again;
        return true;
    }
}

int QRVDynamicsKernels::_followPairBelowAvx512 (Follower& first, Follower& second, const float* firstSamples,
                                                 const float* secondSamples, float scale, float bound, int numChunks,
                                                 const ClipAfter* clipAfter) noexcept
{
    // The stepping takes the smaller of the rise and fall steps, which is the right one while the
    // rise coefficient is the larger, as the limiter's are. Scales are positive (trims); any
    // other leaves every chunk to the steps one by one.
    if (! (first.rise >= first.fall) || ! (second.rise >= second.fall) || ! (scale > 0.0f))
        return 0;

    float lowestFactor[2] { first.fall, second.fall };
    for (int k = 1; k < chunk; k *= 2)
        for (auto& factor : lowestFactor)
            factor *= factor;

    const V rise = pair (first.rise, second.rise), fall = pair (first.fall, second.fall);
    const V one = _mm512_set1_ps (1.0f);
    const Coefficients coefficients { rise, fall, _mm512_sub_ps (one, rise), _mm512_sub_ps (one, fall) };
    const V magnitudeBits = _mm512_castsi512_ps (_mm512_set1_epi32 (0x7fffffff));
    const V scaleLanes = _mm512_set1_ps (scale), boundLanes = _mm512_set1_ps (bound);
    const V largest = _mm512_set1_ps (std::numeric_limits<float>::max());
    const V floorLanes = _mm512_set1_ps (QRVDynamicsKernelHelpers::segmentFloor);
    const V lowest = pair (lowestFactor[0], lowestFactor[1]);

    // The followers of the samples as they come, whose envelopes are scale times these, kept in
    // every lane of their half from one chunk to the next.
    V start = pair (first.envelope / scale, second.envelope / scale);
    const QRVDynamicsKernelHelpers::InsideClip insideClip (scale, clipAfter != nullptr ? clipAfter->outputScale : 1.0f,
                                                           clipAfter != nullptr && clipAfter->drive);
    int n = 0;

    for (; n < numChunks; ++n)
    {
        V x[8];
        transposePair (firstSamples + chunk * n, secondSamples + chunk * n, x);
        __m512i peak = _mm512_setzero_si512();
        for (auto& row : x)
        {
            row = _mm512_and_ps (row, magnitudeBits);
            peak = _mm512_max_epi32 (peak, _mm512_castps_si512 (row));
        }

        // An envelope never rises above the larger of its start and its loudest input (which is
        // not a number or infinite when any sample is), nor falls below its start times the
        // smaller coefficient per step. The tests of the AVX2 version, lane by lane: with a
        // positive scale the loudest sample passes them exactly when every sample does.
        const V loudest = _mm512_castsi512_ps (peak);
        const V envelopes = _mm512_mul_ps (start, scaleLanes);
        const __mmask16 safe = _mm512_cmp_ps_mask (loudest, largest, _CMP_LE_OQ)
                             & _mm512_cmp_ps_mask (_mm512_mul_ps (loudest, scaleLanes), boundLanes, _CMP_LT_OQ)
                             & _mm512_cmp_ps_mask (envelopes, boundLanes, _CMP_LT_OQ)
                             & _mm512_cmp_ps_mask (_mm512_mul_ps (envelopes, lowest), floorLanes, _CMP_GT_OQ);
        if (safe != 0xffff)
            break;

        // A first try, each coefficient chosen by the input against the start; the steps of each
        // segment must end where the chain says the next one starts, within the tolerance, or a
        // second try follows, guided by the steps.
        V ends = chainedEnds (x, start, coefficients, [start] (int) noexcept { return start; });
        if (! settles (stepSegments (x, start, ends, coefficients, nullptr), ends) && ! settleAgain (x, start, coefficients, ends))
            break;

        // The next chunk starts from the chained end of the last segment.
        start = lastOfEachHalf (ends);

        // The chunk's samples are read (into x): they may be clipped in place.
        if (clipAfter != nullptr)
        {
            for (float* samples : { clipAfter->first + chunk * n, clipAfter->second + chunk * n })
            {
                if (clipAfter->drive)
                    clipInside<true> (samples, chunk, insideClip);
                else
                    clipInside<false> (samples, chunk, insideClip);
            }
        }
    }

    if (n > 0)
    {
        first.envelope = firstOfFirstHalf (start) * scale;
        second.envelope = firstOfSecondHalf (start) * scale;
    }

    return n;
}

#pragma GCC diagnostic pop
#pragma GCC pop_options
