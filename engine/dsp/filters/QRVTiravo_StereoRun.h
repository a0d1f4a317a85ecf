#pragma once

#include "engine/dsp/filters/QRVTiravo_PathSet.h"

/** The filter bank's run of stereo filters at rest in series or side by side: one pipeline over
    every path and both channels, one path per SSE2 vector, two per AVX vector, four per AVX-512
    vector (QRVTiravo_StereoKernelHelpers), the widest the processor has and QRVSimdSupport allows.
    Side by side every path filters the input, and the pipeline passes the input and the running
    sum of the paths' outputs from path to path; the output is the mean, made as the one-by-one
    run makes it: the sum times the float reciprocal of their count).

    The sections are pipelined across the paths (at step t the path k works on sample
    t - skew k), so the sections of one step do not wait on each other. A run of one vector, and
    two in series, take a skew of two: a path's output has two steps to reach the next path,
    since the wait for a section and its move into the next vector would otherwise set their
    pace; longer runs have work enough between the steps of one path and take a skew of one,
    which holds fewer values on their way (QRVTiravo_StereoKernelHelpers::Shape). A vector holds
    paths k and k + V (of V vectors), so that every vector takes its next input whole from the
    one before it.

    Every lane runs QRVIIRFilter's section, with its memories updated from the last memories
    rather than from the output (the same filter, whose memories wait on one multiply-add a step
    instead of two; a run of one vector folds s2 into s1 and makes it only for the memories it
    hands back) and its multiply-adds fused where the width has them (AVX2 and AVX-512, which
    give the same samples), and a path hands its output to the next in double, as the gliding run
    does (QRVTiravo_GlideRun); side by side the outputs are summed in double. The one-by-one run
    rounds every path's output to float (its float sum, side by side), so the two differ by about
    that rounding per path, 2^-24 of the signal. Rounding in the pipeline would take two
    conversions in every lane of every step: measured, a fifth of a series run of eight paths, and
    the fused multiply-adds save a further fifth. A sample that only leaves the float range between
    two paths and comes back into it goes on, where the one-by-one run flushes it; the outputs are
    checked in float, as they are written out.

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
        bool parallel = false;   ///< the paths side by side, each on the input

        bool isLoaded() const noexcept { return width != Width::none; }
    };

    /** Whether the vector run can take these stages: every routing stereo, and minimumPaths to
        maximumPaths of them. */
    static bool canRun (const std::vector<QRVTiravo_PathSet::Stage>& stages) noexcept;

    /** The width a run of numStages paths takes on this machine, as QRVSimdSupport allows. */
    static Width chooseWidth (size_t numStages) noexcept;

    /** Whether numStages paths side by side run in the pipeline at this width rather than one
        after another sample by sample: up to four vectors of them. Beyond that the inputs and
        sums it passes along no longer fit the registers with the sections, and moving them
        through memory every step costs more than the pipeline saves (measured: eight paths at
        SSE2 and sixteen at AVX2 ran slower in it, eight at AVX2 a quarter faster). */
    static bool takesSideBySide (size_t numStages, Width width) noexcept;

    /** Packs the coefficients and memories of the resting stages at the given width, to run in
        series or side by side. */
    static void load (Pipeline& pipeline, const RestingStage* stages, size_t numStages, Width width, bool parallel = false) noexcept;

    /** Writes the packed memories back into the resting stages. */
    static void storeStates (const Pipeline& pipeline, RestingStage* stages) noexcept;

    /** Runs numSamples pairs from the input through every packed stage, in series or side by side
        as loaded, into the output (which may be the input). Returns false, with the packed
        memories as they were before the run, when any output sample or memory came out not
        finite. */
    static bool run (Pipeline& pipeline, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                     int numSamples) noexcept;

private:
    // The same run at each width; each is compiled for its own instruction set.
    static bool _runSse2 (double* values, int numStages, bool parallel, const float* inLeft, const float* inRight, float* outLeft,
                          float* outRight, int numSamples) noexcept;
    static bool _runAvx2 (double* values, int numStages, bool parallel, const float* inLeft, const float* inRight, float* outLeft,
                          float* outRight, int numSamples) noexcept;
    static bool _runAvx512 (double* values, int numStages, bool parallel, const float* inLeft, const float* inRight, float* outLeft,
                            float* outRight, int numSamples) noexcept;
};
