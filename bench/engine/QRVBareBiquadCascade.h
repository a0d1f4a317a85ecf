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
    is the cascade's delayed by (stages - 1) samples. Wide: two stages per AVX vector (AVX2 and
    FMA-capable machines); narrow: one stage per SSE2 vector. Double throughout, no checks: what a
    bank at rest could at best cost. At most 64 stages. */
class QRVBareVectorCascade
{
public:
    QRVBareVectorCascade (const std::vector<QRVBareBiquad>& stages, bool wide)
        : mWide (wide), mNumStages ((int) stages.size())
    {
        const int numSlots = wide ? 2 * ((mNumStages + 1) / 2) : mNumStages;
        mNumVectors = wide ? numSlots / 2 : numSlots;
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
        if (mWide)
            _processWide (left, right, numSamples);
        else
            _processNarrow (left, right, numSamples);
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
                const __m256d out = _mm256_add_pd (_mm256_mul_pd (b0[j], x), s1[j]);
                s1[j] = _mm256_sub_pd (_mm256_add_pd (_mm256_mul_pd (b1[j], x), s2[j]), _mm256_mul_pd (a1[j], out));
                s2[j] = _mm256_sub_pd (_mm256_mul_pd (b2[j], x), _mm256_mul_pd (a2[j], out));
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

    bool mWide;
    int mNumStages;
    int mNumSlots = 0;
    int mNumVectors = 0;
    std::vector<double> mCoefficients, mState, mPipe;
};
