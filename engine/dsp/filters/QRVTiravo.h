#pragma once

#include "engine/dsp/filters/QRVTiravo_PathSet.h"
#include "engine/dsp/filters/QRVTiravo_StereoRun.h"
#include "engine/dsp/QRVDSPBase.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** The effect's morphing filter bank: one filter per path of the equaliser.

    Once per block the node gives the macro values (Morph, Shift, Pinch, Spread, Scale), the
    Y scale and the switches; every filter is then placed on its own path (Morph is a fraction of
    the path's arc length), the placement becomes a frequency, a Q and a gain, and these become
    the filter's gliding targets. Per sample the paths run in series, in parallel (the mean of
    their outputs), or one path alone as the difference it makes (filter solo).

    Aims:
    - the audio thread allocates and frees nothing: a new path list is prepared off the audio
      thread (preparePaths: records, flattened geometry, filters) and swapped in under the node's
      lock (exchangePaths), which hands the old list back to be released after the lock;
    - adding, removing or editing one path leaves the other paths' filters running (no click on
      every path): a prepared list takes over the filters of the paths it keeps;
    - values that cannot be used are made harmless: a Y scale outside 0..2 is limited to it, a
      solo index that names no path solos nothing, a path without points or with an unknown
      filter type passes the signal untouched, non-finite macro values fall back to neutral ones;
    - filters at rest cost about what bare biquads cost: while no target glides, a block runs
      from packed copies of the sections (series pipelined across the paths) without per-sample
      checks, and a block with anything not finite in it is run again with the checks, so the
      samples are always those of processSamplePair, within float rounding: the packed stereo
      run keeps each path's output in double on its way to the next, where processSamplePair
      rounds it to float (QRVTiravo_StereoRun). Stereo paths in series or side by side stay
      packed in vectors from block to block until something else is to run them.

    Hand-over of a new path list by the node (editor edit, state load):

        auto prepared = bank.preparePaths (paths);                 // before taking the lock
        { const juce::ScopedLock lock (getCallbackLock()); old = bank.exchangePaths (prepared); }
        old.reset();                                               // after the lock

    Threads: preparePaths and exchangePaths on the message thread (exchangePaths under the node's
    callback lock); setParameters and the processing calls on the audio thread under that lock.
    The response display reads getPathSet and the filters' coefficient sets on the message thread. */
class QRVTiravo : public QRVDSPBase<0>
{
public:
    using Filter = QRVTiravo_PathSet::Filter;

    /** The vertical range of the equaliser; indexes DBYScaleFloat. */
    enum DBYScale : int
    {
        Scale6dB = 0,
        Scale18dB = 1,
        Scale36dB = 2
    };

    /** The half range in dB of each DBYScale: the gain at the top of the graph. */
    static constexpr float DBYScaleFloat[3] { 6.0f, 18.0f, 36.0f };

    /** Frequencies of the x axis: x = 0 and x = 1. */
    static constexpr float lowestFrequency = 10.0f;
    static constexpr float highestFrequency = 22000.0f;

    /** The gain target of the types that ignore gain, in dB. */
    static constexpr float gainlessTypeDecibels = -1.0f;

    /** Filter types whose bit is set here ignore gain; their Q follows the height instead:
        low pass, band pass, high pass, notch, unity band pass, all pass. */
    static constexpr unsigned gainlessTypeMask = 0x18f;

    /** Creates an unprepared bank with no paths. Allocates. */
    QRVTiravo();

    /** Stores the (oversampled) rate and block size and prepares every filter of the current
        paths, which restarts them. Never allocates. */
    void prepareToPlay (float sampleRate, float blockSize) override;

    //==============================================================================
    /** Message thread, before taking the node's lock: builds what the audio thread needs for a
        new path list, taking over the filters of the current paths that it keeps. Allocates. */
    std::shared_ptr<const QRVTiravo_PathSet> preparePaths (std::vector<QRVTiravo_DSPPath> paths) const;

    /** Message thread, under the node's lock: installs a prepared list (null installs an empty
        one) and prepares its new filters at the bank's rate. Returns the previous list: release
        it after unlocking. Never allocates or frees. */
    std::shared_ptr<const QRVTiravo_PathSet> exchangePaths (std::shared_ptr<const QRVTiravo_PathSet> prepared) noexcept;

    /** The current list. Message thread, or audio thread under the node's lock. */
    const std::shared_ptr<const QRVTiravo_PathSet>& getPathSet() const noexcept { return mPathSet; }

    size_t getNumPaths() const noexcept { return mPathSet->size(); }

    //==============================================================================
    /** Audio thread, once per block before processing: places every filter and hands it its
        targets, which glide (immediate false) or jump (immediate true). Never allocates.

        A gliding call with the same values as the last placement of the same list at the same
        rate places nothing: every filter's targets would come out as they are.

        morph 0..1, offset (Shift) -0.5..0.5, pinch -1..1, scale -2..2, spread -1..1, as the
        host parameters give them; soloDifferenceIndex -1 for none. */
    void setParameters (DBYScale yScale, float morph, float offset, float pinch, float scale, float spread,
                        bool parallel, bool adaptiveQ, int soloDifferenceIndex, bool immediate) noexcept;

    /** Runs one sample pair through the filter of one path, with its routing, in place; in
        difference mode (a path is soloed) the pair becomes what the filter adds or removes. */
    void processSingleFilter (int index, float& left, float& right) noexcept;

    /** Runs one sample pair through the bank: the soloed path alone, or every path in parallel
        (their mean) or in series. */
    void processSamplePair (float& left, float& right) noexcept;

    /** processSamplePair for every sample of a block, in place (stereo paths at rest within
        float rounding of it, see above). Never allocates. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** The same from one pair of channels into another (or the same). Stereo paths at rest in
        series, or side by side as far as QRVTiravo_StereoRun::takesSideBySide, then run the
        whole block in one pass, with no copy of it. Never allocates. */
    void processBlock (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    //==============================================================================
    bool isParallel() const noexcept              { return mParallel; }
    int getSoloDifferenceIndex() const noexcept   { return mSoloDifferenceIndex; }
    DBYScale getYScale() const noexcept           { return mYScale; }

    /** Raised when the combination of the paths changes (and by the editor); the response
        display clears it once it has redrawn every curve. */
    void requestDisplayRefresh() noexcept          { mDisplayRefreshRequested.store (true, std::memory_order_relaxed); }
    bool isDisplayRefreshRequested() const noexcept { return mDisplayRefreshRequested.load (std::memory_order_relaxed); }
    void clearDisplayRefreshRequest() noexcept     { mDisplayRefreshRequested.store (false, std::memory_order_relaxed); }

private:
    /** Samples run at a time by the unchecked run of filters at rest. */
    static constexpr int chunkSize = 256;
    /** Samples run at a time by gliding filters: longer, since each run fills and drains the
        pipeline and makes its first and last sets exactly. */
    static constexpr int glidingChunkSize = 1024;

    /** What the filters were last placed from; the list and rate are checked as well. */
    struct Placement
    {
        const QRVTiravo_PathSet* set = nullptr;
        float morph = 0.0f, offset = 0.0f, pinchExponent = 0.0f, scale = 0.0f, spread = 0.0f;
        float halfSampleRate = 0.0f;
        DBYScale yScale = Scale18dB;
        bool adaptiveQ = false;

        bool operator== (const Placement& other) const noexcept
        {
            return set == other.set && morph == other.morph && offset == other.offset && pinchExponent == other.pinchExponent
                && scale == other.scale && spread == other.spread && halfSampleRate == other.halfSampleRate
                && yScale == other.yScale && adaptiveQ == other.adaptiveQ;
        }
    };

    /** The macros a placement goes by, made usable. */
    struct Macros
    {
        float morph, offset, pinchExponent, scale, spread;
        bool adaptiveQ;
    };

    /** Paths placed at a time. */
    static constexpr int placingWidth = 8;

    /** A group of paths being placed: what each lane's targets are made from, then its powers
        and targets. Lanes of paths that are not placed, or beyond the group, hold harmless values.
        Left uninitialised: _placeFilters writes every lane once (zeroing it first cost a block
        string store on every placement). */
    struct Placing
    {
        bool placed[placingWidth];
        float mapped[placingWidth];             ///< the x position after Pinch and Shift, 0..1
        float decibels[placingWidth];           ///< the height as a gain
        float current[placingWidth];            ///< where the frequency's glide stands
        float numSteps[placingWidth];           ///< its glide's length
        float frequency[placingWidth];          ///< the frequency target
        float tenth[placingWidth];              ///< 10^(decibels / 20)
        float step[placingWidth];               ///< the frequency glide's step (in vectors only)
    };

    void _placeFilters (size_t first, size_t count, const Macros& macros, bool immediate) noexcept;
    void _placeFilter (size_t index, const Placing& placing, size_t lane, const Macros& macros, bool immediate, bool withStep) noexcept;
    static void _placingPowers (Placing& placing, size_t count, float halfSampleRate) noexcept;
    static void _placingPowersAvx2 (Placing& placing, float halfSampleRate) noexcept;
    void _prepareFilters (const QRVTiravo_PathSet& set) noexcept;

    /** Whether the current block can run from the packed pipeline: the pipeline is loaded (from
        the filters, when it was not) at the width this machine takes. */
    bool _preparePipeline() noexcept;
    /** Hands the packed memories back to the filters, when the pipeline holds them. */
    void _releasePipeline() noexcept;
    /** Stereo paths at rest, in series or side by side, through the pipeline, in place in chunks
        kept to be run again. */
    void _runPipelineInPlace (float* left, float* right, int numSamples) noexcept;
    /** The same from the input into the output, the whole block at once. */
    void _runPipeline (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;
    /** Every other case, in place: solo, gliding filters, mono routings. */
    void _processInPlace (float* left, float* right, int numSamples) noexcept;
    /** Whether the paths run side by side: Parallel with two paths or more. */
    bool _runsInParallel() const noexcept;
    /** Whether the block glides in vectors (QRVTiravo_GlideRun): stereo peaks and shelves in
        series or side by side, some of them gliding, nothing soloed. */
    bool _glidesInVectors() const noexcept;
    /** Gliding stereo peaks and shelves in series or side by side, in vectors, in place. */
    void _processGlidingVectorsInPlace (float* left, float* right, int numSamples) noexcept;
    /** The same from the input into the output, with no copy of the input. */
    void _processGlidingVectors (const float* inLeft, const float* inRight, float* outLeft, float* outRight, int numSamples) noexcept;

    /** Installed for a null list, so that installing one never allocates. */
    const std::shared_ptr<const QRVTiravo_PathSet> mEmptyPathSet;
    std::shared_ptr<const QRVTiravo_PathSet> mPathSet;
    bool mParallel = false;
    std::atomic<bool> mDisplayRefreshRequested { false };
    int mSoloDifferenceIndex = -1;
    DBYScale mYScale = Scale18dB;

    /** The last placement; its set is null when none is known to stand (after preparing, a
        new list, or an immediate placement). */
    Placement mLastPlacement;

    /** The stereo paths at rest in series, packed in vectors, while they run there. */
    QRVTiravo_StereoRun::Pipeline mPipeline;

    /** A chunk's input, at rest or gliding, kept to run it again with the checks. */
    std::array<float, std::max (chunkSize, glidingChunkSize)> mInputLeft {}, mInputRight {};
};
