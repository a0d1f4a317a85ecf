#pragma once

#include "engine/dsp/filters/QRVTiravo_PathSet.h"

/** The filter bank's run of stereo filters at rest in series: one pipeline over every path and
    both channels, one path per SSE2 vector, two per AVX vector, four per AVX-512 vector
    (QRVTiravo_StereoKernelHelpers), the widest the processor has and QRVSimdSupport allows.

    The sections are pipelined across the paths (at step t the path k works on sample t - 3k), so
    the sections of one step do not wait on each other, and a path's output has three steps to
    reach the next path: the wait for a section, the rounding of its output to float and its move
    into the next vector would otherwise set the pace of a series run. A vector holds paths k and k + V (of V vectors), so
    that every vector takes its next input whole from the one before it. The pair a path hands on
    is rounded to float exactly as between the bank's own sections. Every lane does the plain
    arithmetic of QRVIIRFilter (multiplies and adds, no fused multiply-add), so the samples are bit
    for bit those of the scalar run.

    The pipeline keeps the sections' coefficients and memories packed in vectors from block to
    block (Pipeline): the bank packs them once when its filters come to rest and takes the
    memories back only when something else is to run the filters. A run whose samples or memories
    come out not finite leaves the packed memories as they were before it, so that the block can be
    run again with the checks from its input.

    Audio thread; allocates nothing. */
class QRVTiravo_StereoRun
{
public:
    using RestingStage = QRVTiravo_PathSet::RestingStage;

    /** The fewest and the most paths the vector run takes; other lists take the scalar run. */
    static constexpr int minimumPaths = 1;
    static constexpr int maximumPaths = 64;

    /** Paths per vector. */
    enum class Width : int { none = 0, sse2 = 1, avx2 = 2, avx512 = 4 };

    /** The packed sections of up to maximumPaths paths at any width: per vector the seven rows
        b0, b1, b2, a1, a2, s1, s2 of its lanes (path j left, right, path j + V left, right, ..). */
    struct Pipeline
    {
        alignas (64) double values[maximumPaths * 2 * 7] {};
        Width width = Width::none;
        int numStages = 0;

        bool isLoaded() const noexcept { return width != Width::none; }
    };

    /** Whether the vector run can take these stages: every routing stereo, and minimumPaths to
        maximumPaths of them. */
    static bool canRun (const std::vector<QRVTiravo_PathSet::Stage>& stages) noexcept;

    /** The width a run of numStages paths takes on this machine, as QRVSimdSupport allows. */
    static Width chooseWidth (size_t numStages) noexcept;

    /** Packs the coefficients and memories of the resting stages at the given width. */
    static void load (Pipeline& pipeline, const RestingStage* stages, size_t numStages, Width width) noexcept;

    /** Writes the packed memories back into the resting stages. */
    static void storeStates (const Pipeline& pipeline, RestingStage* stages) noexcept;

    /** Runs numSamples pairs from the input through every packed stage in series into the output
        (which may be the input). Returns false, with the packed memories as they were before the
        run, when any output sample or memory came out not finite. */
    static bool runSeries (Pipeline& pipeline, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                           int numSamples) noexcept;

private:
    // The same run at each width; each is compiled for its own instruction set.
    static bool _runSse2 (double* values, int numStages, const float* inLeft, const float* inRight, float* outLeft,
                          float* outRight, int numSamples) noexcept;
    static bool _runAvx2 (double* values, int numStages, const float* inLeft, const float* inRight, float* outLeft,
                          float* outRight, int numSamples) noexcept;
    static bool _runAvx512 (double* values, int numStages, const float* inLeft, const float* inRight, float* outLeft,
                            float* outRight, int numSamples) noexcept;
};
