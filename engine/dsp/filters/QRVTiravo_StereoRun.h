#pragma once

#include "engine/dsp/filters/QRVTiravo_PathSet.h"

/** The filter bank's run of stereo filters at rest in series, two sections (both channels each)
    per AVX vector, or four per AVX-512 vector where the processor has it
    (QRVTiravo_StereoKernelHelpers).

    The sections are pipelined across the paths (at step t the path k works on sample t - 2k), so
    the sections of one step do not wait on each other, and a path's output has two steps to reach
    the next path: the wait for a section and the rounding of its output to float, not the
    arithmetic, set the pace of a series run. A vector holds paths k and k + P (of 2 P), so that
    every vector takes its next input whole from the one before it. The pair a path hands on is rounded to float exactly as between the bank's own
    sections. Every lane does the plain arithmetic of
    QRVIIRFilter (multiplies and adds, no fused multiply-add), so the samples are bit for bit those
    of the scalar run.

    Audio thread; allocates nothing. */
class QRVTiravo_StereoRun
{
public:
    /** The fewest and the most paths the vector run takes; other lists take the scalar run. One
        path fills half a vector, and still runs faster than in the scalar run. */
    static constexpr int minimumPaths = 1;
    static constexpr int maximumPaths = 64;

    /** Whether the vector run can take these stages: every routing stereo, minimumPaths to
        maximumPaths of them, and AVX2 chosen for this machine (QRVSimdSupport). */
    static bool canRun (const QRVTiravo_PathSet::RestingStage* stages, size_t numStages) noexcept;

    /** Runs numSamples pairs through every stage in series, in place, taking the memories from
        the resting stages and writing them back. */
    static void runSeries (QRVTiravo_PathSet::RestingStage* stages, size_t numStages, float* left, float* right, int numSamples) noexcept;

private:
    using RestingStage = QRVTiravo_PathSet::RestingStage;

    // The same run two paths per vector (AVX2) and four (AVX-512, where QRVSimdSupport chooses
    // it and more than four paths run).
    static void _runSeriesAvx2 (RestingStage* stages, size_t numStages, float* left, float* right, int numSamples) noexcept;
    static void _runSeriesAvx512 (RestingStage* stages, size_t numStages, float* left, float* right, int numSamples) noexcept;
};
