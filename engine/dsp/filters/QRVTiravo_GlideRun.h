#pragma once

#include "engine/dsp/filters/QRVTiravo_PathSet.h"

#include <vector>

/** The filter bank's run of gliding stereo peaks and shelves in series, four paths per AVX vector,
    or eight per AVX-512 vector where the processor has it (QRVTiravo_GlideKernelHelpers).

    While Morph (or any macro) moves, every filter advances its four glides and remakes both
    coefficient sets every sample. Here the glides of four paths advance together (float lanes),
    their sets are made together (QRVIIRRecipeHelpers, double lanes) and their sections run
    together, one vector per channel. The paths are pipelined as in the bank's other series runs:
    at step t path k works on sample t - k; a vector holds the paths j, j + P, j + 2P and j + 3P
    (of 4 P, the last ones padded with sections that pass their input on), so that every vector
    takes its next input whole from the one before it.

    Every lane does the arithmetic of QRVSmoothedValue::getNextValue, QRVMultiFilter's tick (spread
    split and frequency clamp), QRVIIRCoefficients::setCoefficients and QRVIIRFilter, operation for
    operation (no fused multiply-add), so the samples, glides and sets are bit for bit those of the
    one-by-one run. The filters are read at the start and written back only at the end; a run that
    met anything not finite writes nothing back, and the bank runs the samples again with the
    per-sample checks.

    Audio thread; allocates nothing. */
class QRVTiravo_GlideRun
{
public:
    using Stage = QRVTiravo_PathSet::Stage;

    /** The fewest and the most paths the run takes; others take the bank's scalar gliding run.
        A single path fills a quarter of a vector, and still runs faster than in the scalar run,
        most of all through whole blocks of glide. */
    static constexpr int minimumPaths = 1;
    static constexpr int maximumPaths = 32;

    /** Whether the run can take these stages: minimumPaths to maximumPaths of them, every
        routing stereo, every filter a prepared peak, low shelf or high shelf whose sections
        already run with second-order sets, and AVX2 chosen for this machine (QRVSimdSupport). */
    static bool canRun (const std::vector<Stage>& stages) noexcept;

    /** Runs numSamples pairs through every stage in series, in place. Returns false when an
        output or a memory is not finite: the filters are then as they were before the call, and
        the samples must be run again from the input. */
    static bool runSeries (const std::vector<Stage>& stages, float* left, float* right, int numSamples) noexcept;

private:
    // The same run four paths per vector (AVX2) and eight (AVX-512, where QRVSimdSupport
    // chooses it).
    static bool _runSeriesAvx2 (const std::vector<Stage>& stages, float* left, float* right, int numSamples) noexcept;
    static bool _runSeriesAvx512 (const std::vector<Stage>& stages, float* left, float* right, int numSamples) noexcept;
};
