#pragma once

#include "engine/face/QRVTiravoNodeInterface.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <complex>
#include <vector>

/** The magnitude responses the equaliser graph draws behind its points: per filter one curve per
    output channel (an open stroke and a shape closed to its base line), and the combined response
    of all filters per channel.

    The curves come from the coefficient sets the node's filters are running, not from the points
    on screen, so morphing, macros, spread and smoothing show as they sound. Only filters whose
    coefficients changed since the last frame are evaluated again.

    The node's sets are rewritten by the audio thread inside its block, under the node's callback
    lock. refresh asks the node's face for a snapshot (two sets and a routing per filter, the
    flags, the rate), which only tries that lock: when the audio thread holds it the frame is
    skipped, so the message thread never waits behind a block. Evaluation and path building then run from the copies under getLock(),
    which the paint also takes.

    Levels are floored at -100 dB, so a zero magnitude (a notch hit exactly) never gives an infinite
    coordinate. Message thread, apart from the paint's reading under getLock(). */
class QRVTiravoGraphResponse
{
public:
    /** What the graph knows of the filter i: its type (for the base line) and its routing. */
    struct PathInfo
    {
        int filterType = 4;
        int routing = 3;
    };

    enum class Outcome
    {
        nodeBusy,        ///< the audio thread held the node's lock: nothing done this frame
        countsDiffer,    ///< the node has not yet taken the graph's last list: curves kept
        unchanged,       ///< nothing moved since the last frame
        recomputed       ///< curves were rebuilt
    };

    static constexpr float floorDecibels = -100.0f;

    explicit QRVTiravoGraphResponse (QRVTiravoNodeInterface* node);

    /** Brings the curves up to date for a width x height graph whose top edge is +maxGainDb. */
    Outcome refresh (const std::vector<PathInfo>& paths, int width, int height, float maxGainDb);

    /** Held while curves are built and while they are drawn. */
    const juce::CriticalSection& getLock() const noexcept { return mLock; }

    /** channel 0 left, 1 right. */
    const juce::Path& getSumPath (int channel) const noexcept { return channel == 0 ? mSumPathLeft : mSumPathRight; }
    const juce::Array<juce::Path>& getStrokePaths (int channel) const noexcept { return channel == 0 ? mStrokePathsLeft : mStrokePathsRight; }
    const juce::Array<juce::Path>& getFillPaths (int channel) const noexcept { return channel == 0 ? mFillPathsLeft : mFillPathsRight; }

    /** The frequency of a display column, as the node's axis maps it. */
    static double frequencyOfColumn (int column, int width) noexcept;

private:
    void _buildGrid (int width, double sampleRate);
    void _buildFilterCurves (size_t index, const PathInfo& path, float height, float maxGainDb);
    void _buildSumCurves (float height, float maxGainDb);
    static float _yOf (double magnitude, float height, float maxGainDb) noexcept;

    juce::CriticalSection mLock;
    juce::Path mSumPathLeft, mSumPathRight;
    juce::Array<juce::Path> mFillPathsLeft, mFillPathsRight;
    juce::Array<juce::Path> mStrokePathsLeft, mStrokePathsRight;
    QRVTiravoNodeInterface* mNode = nullptr;
    int mLastWidth = 0;
    double mLastSampleRate = 0.0;
    // std::allocator already aligns these to 16 bytes on x86-64, the pairs the evaluation works in.
    std::vector<std::complex<double>> mExpFrequencies;
    std::vector<double> mMagnitudesLeft, mMagnitudesRight;
    float mLastScaleDb = -1.0f;
    std::vector<int> mLastRoutings;
    /** Per filter, its last evaluated magnitudes per channel: the combined curves are made from
        these, so a frame evaluates only the filters that moved. */
    std::vector<std::vector<double>> mFilterMagnitudesLeft, mFilterMagnitudesRight;

    // The last snapshot of the node's filters.
    QRVTiravoNodeInterface::ResponseSnapshot mSnapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVTiravoGraphResponse)
};
