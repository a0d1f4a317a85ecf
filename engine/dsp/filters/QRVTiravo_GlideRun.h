#pragma once

#include "engine/dsp/filters/QRVTiravo_PathSet.h"

#include <vector>

/** The filter bank's run of gliding stereo peaks and shelves in series or side by side, in vectors
    (QRVTiravo_GlideKernelHelpers): the sections run as at rest, two paths (both channels each)
    per AVX vector or four per AVX-512 vector, pipelined across the paths, while their
    coefficients ramp. At AVX-512 eight paths run at a time, more in passes over the chunk one
    after another (side by side, each pass on the input, adding to the output; in place, at the AVX
    width, all in one pass).
    Side by side every path filters the input and the output is the mean of theirs, summed in
    double as the pipeline passes the input and the running sum from path to path.

    While Morph (or any macro) moves, every filter glides its frequency, Q, gain and spread. The
    glides advance as QRVSmoothedValue does, but a run at a time: at a run's end (and for the sets
    at a segment's end) each stands where its steps lead, worked out in double (within the roundings
    of as many ticks of where ticking one by one leads), or at its target once it gets there,
    exactly. The exact sets of the recipe are made only at the ends of segments: every control
    interval (see controlInterval), and where a glide stops or a frequency reaches the filter's top
    clamp, so that no segment spans the corner where a set stops moving. Within a segment every
    coefficient of the form the sections run (at AVX-512, and at AVX2 in series, b0, b1 - a1 b0, b2
    - a2 b0, a1, a2; at AVX2 side by side b0 to a2) moves by the same step each sample (in a long
    one, where every path works, by two or four steps every other or fourth sample, each stride's
    set the ramp's at its middle); the next segment's sets are made ahead, while the sections run. A
    linear ramp between two stable sets stays stable: (a1, a2) keeps within the stability triangle
    |a2| < 1, |a1| < 1 + a2, which is convex, so every point on the line between two points inside
    it is inside it too. The first sample of a run takes the exact set of its own tick (so that a
    mode or routing change lands at once, as in the one-by-one run). The sets left in the filters
    after a run are those its last segment ramped to: where a glide has stopped, the exact sets of
    its target, bit for bit; where it glides on, those of where its steps lead worked out in double
    (where it now stands), which no sample takes, since the next run of either kind makes the sets
    of its first tick anew. So the rest that follows, and the glides and sets once the glides stop,
    are those of the one-by-one run; only the samples between two exact sets differ, by what the
    interval allows (controlInterval), and a glide that goes on stands within a few roundings of
    where the one-by-one run's does. The samples go from path to path in double, where the
    one-by-one run rounds them to float, so they also differ by that rounding; and a sample that
    only leaves the float range between two paths and comes back into it (which from what the node's
    input guard lets through takes over 700 dB of boost before the cuts) goes on, where the
    one-by-one run flushes it. Side by side the same holds for a path's output beyond the float
    range while the mean stays within it, and for a sum of the paths' outputs beyond it (where the
    one-by-one run's float sum overflows).

    The filters are read at the start and written back only at the end; a run that met anything
    not finite writes nothing back, and the bank runs the samples again with the per-sample
    checks.

    Audio thread; allocates nothing. */
class QRVTiravo_GlideRun
{
public:
    using Stage = QRVTiravo_PathSet::Stage;

    /** The fewest and the most paths the run takes; others take the bank's scalar gliding run. */
    static constexpr int minimumPaths = 1;
    static constexpr int maximumPaths = 32;

    /** The longest control interval, in samples. */
    static constexpr int longestInterval = 1024;

    /** How fast a filter's glides move it each sample, and what it is while they do. */
    struct Glide
    {
        /** |ln| of the frequency's factor per sample, plus twice the spread's step (spread moves
            a channel's frequency by up to twice its change). */
        double frequencyRate = 0.0;
        /** The steps of Q and of the linear gain, relative to the smaller of where each starts
            and ends. */
        double qRate = 0.0, gainRate = 0.0;
        /** The larger Q of the glide. */
        double q = 1.0;
        /** 2 pi f / rate of the highest frequency it reaches. */
        double highestAngle = 0.0;
        /** How far the gain lifts or cuts at most: the larger of sqrt (gain) and its inverse, at
            either end. */
        double depth = 1.0;
        /** A low or high shelf (else a peak). */
        bool shelf = false;
    };

    /** The interval, in samples (1 to longestInterval), between the exact sets of a filter that
        glides so. Chosen so that the magnitude response of every set on a ramp stays within
        0.05 dB of the exact set of the same sample, with segments that also end where a glide
        stops; acrossAStop: for a segment that a glide's stop may fall inside, where the exact sets
        turn a corner that the ramp cuts (a fifteenth as long). QRVTiravoGlideRampTest measures
        both. */
    static int controlInterval (const Glide& glide, bool acrossAStop = false) noexcept;

    /** Both intervals of controlInterval at once. */
    struct Intervals
    {
        int withinAGlide = 1, acrossAStop = 1;
    };

    static Intervals controlIntervals (const Glide& glide) noexcept;

    /** What controlIntervals goes by: how fast a glide moves the filter's response, for each of
        the two intervals (QRVTiravo_GlideSpeedHelpers::glideSpeeds). The intervals shorten as
        their speeds grow, so the intervals of the fastest of several glides suit them all. */
    struct Speeds
    {
        double withinAGlide = 0.0, acrossAStop = 0.0;
    };

    static Speeds glideSpeeds (const Glide& glide) noexcept;
    static Intervals intervalsForSpeeds (const Speeds& speeds) noexcept;

    /** Whether the run can take these stages: minimumPaths to maximumPaths of them, every
        routing stereo, every filter a prepared peak, low shelf or high shelf whose sections
        already run with second-order sets, and AVX2 chosen for this machine (QRVSimdSupport). */
    static bool canRun (const std::vector<Stage>& stages) noexcept;

    /** Runs numSamples pairs from the input through every stage in series into the output
        (which may be the input). Returns false when an output or a memory is not finite: the
        filters are then as they were before the call, and the samples must be run again from
        the input. */
    static bool runSeries (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                           int numSamples) noexcept;

    /** runSeries with the stages side by side: the output is the mean of every stage's output of
        the input. */
    static bool runParallel (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                             int numSamples) noexcept;

private:
    // The same run two paths per vector (AVX2) and four (AVX-512, where QRVSimdSupport chooses
    // it and more than four paths run).
    static bool _runSeriesAvx2 (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                int numSamples) noexcept;
    static bool _runSeriesAvx512 (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft,
                                  float* outRight, int numSamples) noexcept;
    static bool _runParallelAvx2 (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft,
                                  float* outRight, int numSamples) noexcept;
    static bool _runParallelAvx512 (const std::vector<Stage>& stages, const float* inLeft, const float* inRight, float* outLeft,
                                    float* outRight, int numSamples) noexcept;
};
