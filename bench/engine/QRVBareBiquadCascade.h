#pragma once

#include <immintrin.h>

#include <vector>

/** The baseline the filter benchmarks time themselves against: a cascade of transposed-direct-form-II
    double biquads with fixed coefficients, one state pair per channel per stage, nothing else. */
struct QRVBareBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1[2] = { 0.0, 0.0 }, s2[2] = { 0.0, 0.0 };

    float process (int channel, float input) noexcept
    {
        const double x = input;
        const double y = b0 * x + s1[channel];
        s1[channel] = b1 * x + s2[channel] - a1 * y;
        s2[channel] = b2 * x - a2 * y;
        return static_cast<float> (y);
    }
};

/** Runs one stereo sample through every stage of `cascade`, in place. */
inline void qrvProcessBareCascade (std::vector<QRVBareBiquad>& cascade, float& left, float& right) noexcept
{
    for (auto& biquad : cascade)
    {
        left = biquad.process (0, left);
        right = biquad.process (1, right);
    }
}

/** The same cascade as a good hand-written vector one: both channels of a stage in one vector,
    the stages skewed (at step t stage k works on sample t - k) so that no stage waits on the one
    before it within a step, and the pipeline kept running from block to block, so that its output
    is the cascade's delayed by (slots - 1) samples (the stages padded to a whole vector). Widest:
    four stages per AVX-512 vector, wide: two per AVX vector, both with fused multiply-adds;
    narrow: one stage per SSE2 vector. Double throughout, no checks: what a bank at rest could at
    best cost. At most 64 stages. */
class QRVBareVectorCascade
{
public:
    enum class Width { narrow = 1, wide = 2, widest = 4 };

    QRVBareVectorCascade (const std::vector<QRVBareBiquad>& stages, Width width)
        : mWidth (width), mNumStages ((int) stages.size())
    {
        const int perVector = (int) width;
        const int numSlots = perVector * ((mNumStages + perVector - 1) / perVector);
        mNumVectors = numSlots / perVector;
        mCoefficients.assign ((size_t) (5 * 2 * numSlots), 0.0);
        mState.assign ((size_t) (2 * 2 * numSlots), 0.0);
        mPipe.assign ((size_t) (2 * numSlots), 0.0);

        for (int k = 0; k < numSlots; ++k)
        {
            const QRVBareBiquad stage = k < mNumStages ? stages[(size_t) k] : QRVBareBiquad {};
            const double values[5] { stage.b0, stage.b1, stage.b2, stage.a1, stage.a2 };

            // Coefficient c of slot k, both channels, at [c][k][channel] in slot order.
            for (int c = 0; c < 5; ++c)
                for (int channel = 0; channel < 2; ++channel)
                    mCoefficients[(size_t) ((c * numSlots + k) * 2 + channel)] = values[c];
        }

        mNumSlots = numSlots;
    }

    /** Runs a block, in place: out[n] is the cascade's output for in[n - (stages - 1)]. */
    void process (float* left, float* right, int numSamples) noexcept
    {
        switch (mWidth)
        {
            case Width::widest: _processWidest (left, right, numSamples); break;
            case Width::wide:   _processWide (left, right, numSamples); break;
            case Width::narrow: _processNarrow (left, right, numSamples); break;
        }
    }

    int getLatency() const noexcept { return mNumSlots - 1; }

private:
    static constexpr int maximumVectors = 64;

    __attribute__ ((target ("avx2,fma")))
    void _processWide (float* left, float* right, int numSamples) noexcept
    {
        const int count = mNumVectors;
        __m256d b0[maximumVectors / 2], b1[maximumVectors / 2], b2[maximumVectors / 2], a1[maximumVectors / 2], a2[maximumVectors / 2];
        __m256d s1[maximumVectors / 2], s2[maximumVectors / 2], y[maximumVectors / 2];
        const double* c = mCoefficients.data();
        const int stride = 2 * mNumSlots;

        for (int j = 0; j < count; ++j)
        {
            b0[j] = _mm256_loadu_pd (c + 0 * stride + 4 * j);
            b1[j] = _mm256_loadu_pd (c + 1 * stride + 4 * j);
            b2[j] = _mm256_loadu_pd (c + 2 * stride + 4 * j);
            a1[j] = _mm256_loadu_pd (c + 3 * stride + 4 * j);
            a2[j] = _mm256_loadu_pd (c + 4 * stride + 4 * j);
            s1[j] = _mm256_loadu_pd (mState.data() + 4 * j);
            s2[j] = _mm256_loadu_pd (mState.data() + 2 * mNumSlots + 4 * j);
            y[j] = _mm256_loadu_pd (mPipe.data() + 4 * j);
        }

        for (int n = 0; n < numSamples; ++n)
        {
            // Each vector's input: the output of the stage below each of its two stages a step
            // ago; the first stage takes the new sample.
            const __m256d sample = _mm256_setr_pd ((double) left[n], (double) right[n], 0.0, 0.0);
            __m256d below = sample;

            for (int j = 0; j < count; ++j)
            {
                const __m256d x = _mm256_permute2f128_pd (below, y[j], 0x20);
                below = _mm256_permute2f128_pd (y[j], y[j], 0x11);
                const __m256d out = _mm256_fmadd_pd (b0[j], x, s1[j]);
                s1[j] = _mm256_fnmadd_pd (a1[j], out, _mm256_fmadd_pd (b1[j], x, s2[j]));
                s2[j] = _mm256_fnmadd_pd (a2[j], out, _mm256_mul_pd (b2[j], x));
                y[j] = out;
            }

            alignas (32) double last[4];
            _mm256_store_pd (last, y[count - 1]);
            left[n] = (float) last[2];
            right[n] = (float) last[3];
        }

        for (int j = 0; j < count; ++j)
        {
            _mm256_storeu_pd (mState.data() + 4 * j, s1[j]);
            _mm256_storeu_pd (mState.data() + 2 * mNumSlots + 4 * j, s2[j]);
            _mm256_storeu_pd (mPipe.data() + 4 * j, y[j]);
        }
    }

    // GCC 12 takes the undefined vectors that some AVX-512 intrinsics start from for uninitialised ones.
    #pragma GCC diagnostic push
    #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    #pragma GCC diagnostic ignored "-Wuninitialized"
    __attribute__ ((target ("avx512f,avx512dq,avx2,fma")))
    void _processWidest (float* left, float* right, int numSamples) noexcept
    {
        const int count = mNumVectors;
        __m512d b0[maximumVectors / 4], b1[maximumVectors / 4], b2[maximumVectors / 4], a1[maximumVectors / 4], a2[maximumVectors / 4];
        __m512d s1[maximumVectors / 4], s2[maximumVectors / 4], y[maximumVectors / 4];
        const double* c = mCoefficients.data();
        const int stride = 2 * mNumSlots;

        for (int j = 0; j < count; ++j)
        {
            b0[j] = _mm512_loadu_pd (c + 0 * stride + 8 * j);
            b1[j] = _mm512_loadu_pd (c + 1 * stride + 8 * j);
            b2[j] = _mm512_loadu_pd (c + 2 * stride + 8 * j);
            a1[j] = _mm512_loadu_pd (c + 3 * stride + 8 * j);
            a2[j] = _mm512_loadu_pd (c + 4 * stride + 8 * j);
            s1[j] = _mm512_loadu_pd (mState.data() + 8 * j);
            s2[j] = _mm512_loadu_pd (mState.data() + 2 * mNumSlots + 8 * j);
            y[j] = _mm512_loadu_pd (mPipe.data() + 8 * j);
        }

        // A vector's input: the stage below each of its four stages a step ago, the lowest one's
        // from the vector below (its last stage's, moved down to the first lanes).
        const __m512i upOneStage = _mm512_setr_epi64 (0, 1, 8, 9, 10, 11, 12, 13);
        const __m512i lastStage = _mm512_setr_epi64 (6, 7, 6, 7, 6, 7, 6, 7);

        for (int n = 0; n < numSamples; ++n)
        {
            __m512d below = _mm512_zextpd128_pd512 (_mm_setr_pd ((double) left[n], (double) right[n]));

            for (int j = 0; j < count; ++j)
            {
                const __m512d x = _mm512_permutex2var_pd (below, upOneStage, y[j]);
                below = _mm512_permutexvar_pd (lastStage, y[j]);
                const __m512d out = _mm512_fmadd_pd (b0[j], x, s1[j]);
                s1[j] = _mm512_fnmadd_pd (a1[j], out, _mm512_fmadd_pd (b1[j], x, s2[j]));
                s2[j] = _mm512_fnmadd_pd (a2[j], out, _mm512_mul_pd (b2[j], x));
                y[j] = out;
            }

            alignas (16) double last[2];
            _mm_store_pd (last, _mm512_extractf64x2_pd (y[count - 1], 3));
            left[n] = (float) last[0];
            right[n] = (float) last[1];
        }

        for (int j = 0; j < count; ++j)
        {
            _mm512_storeu_pd (mState.data() + 8 * j, s1[j]);
            _mm512_storeu_pd (mState.data() + 2 * mNumSlots + 8 * j, s2[j]);
            _mm512_storeu_pd (mPipe.data() + 8 * j, y[j]);
        }
    }
    #pragma GCC diagnostic pop

    void _processNarrow (float* left, float* right, int numSamples) noexcept
    {
        const int count = mNumVectors;
        __m128d b0[maximumVectors], b1[maximumVectors], b2[maximumVectors], a1[maximumVectors], a2[maximumVectors];
        __m128d s1[maximumVectors], s2[maximumVectors], y[maximumVectors];
        const double* c = mCoefficients.data();
        const int stride = 2 * mNumSlots;

        for (int j = 0; j < count; ++j)
        {
            b0[j] = _mm_loadu_pd (c + 0 * stride + 2 * j);
            b1[j] = _mm_loadu_pd (c + 1 * stride + 2 * j);
            b2[j] = _mm_loadu_pd (c + 2 * stride + 2 * j);
            a1[j] = _mm_loadu_pd (c + 3 * stride + 2 * j);
            a2[j] = _mm_loadu_pd (c + 4 * stride + 2 * j);
            s1[j] = _mm_loadu_pd (mState.data() + 2 * j);
            s2[j] = _mm_loadu_pd (mState.data() + 2 * mNumSlots + 2 * j);
            y[j] = _mm_loadu_pd (mPipe.data() + 2 * j);
        }

        for (int n = 0; n < numSamples; ++n)
        {
            __m128d x = _mm_setr_pd ((double) left[n], (double) right[n]);

            for (int j = 0; j < count; ++j)
            {
                const __m128d below = y[j];
                const __m128d out = _mm_add_pd (_mm_mul_pd (b0[j], x), s1[j]);
                s1[j] = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (b1[j], x), s2[j]), _mm_mul_pd (a1[j], out));
                s2[j] = _mm_sub_pd (_mm_mul_pd (b2[j], x), _mm_mul_pd (a2[j], out));
                y[j] = out;
                x = below;
            }

            alignas (16) double last[2];
            _mm_store_pd (last, y[count - 1]);
            left[n] = (float) last[0];
            right[n] = (float) last[1];
        }

        for (int j = 0; j < count; ++j)
        {
            _mm_storeu_pd (mState.data() + 2 * j, s1[j]);
            _mm_storeu_pd (mState.data() + 2 * mNumSlots + 2 * j, s2[j]);
            _mm_storeu_pd (mPipe.data() + 2 * j, y[j]);
        }
    }

    Width mWidth;
    int mNumStages;
    int mNumSlots = 0;
    int mNumVectors = 0;
    std::vector<double> mCoefficients, mState, mPipe;
};
