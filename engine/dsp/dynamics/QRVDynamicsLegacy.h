#pragma once

#include "engine/dsp/dynamics/QRVPeakFollower.h"

/** A two-channel gain computer: two peak followers measure the levels, a static curve maps each
    level in dB to an output level, and the difference is applied as a gain. Linked, both
    channels take one gain from the louder one.

    Curve types (T threshold, R ratio, W knee half-width between the knee bounds, k knee factor,
    r range):
    0 compress above, 1 limit above, 2 boost below, 3 expand below, 4 boost above; any other type
    maps every level to 0 dB.

    Audio thread only. Never allocates or locks. */
class QRVDynamicsLegacy
{
public:
    enum CurveType : int
    {
        compressAbove = 0,
        limitAbove = 1,
        boostBelow = 2,
        expandBelow = 3,
        boostAbove = 4
    };

    /** Levels of silence are taken as this many dB. */
    static constexpr float silenceDecibels = -100.0f;

    QRVDynamicsLegacy() = default;

    /** Measures both channels and applies their gains in place. */
    void processSample (float& left, float& right) noexcept;

    /** processSample for every sample of a block, in place: runs of chunks below the knee by
        measureBelowKnee (gains of 1), the other chunks by gainsForChunk. Leaves the levels and
        gains of the last sample. Audio thread; allocates nothing. */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** Measures the whole chunks of QRVDynamicsKernels::belowChunk samples of a block of both channels, each sample
        taken times inputScale, for as long as no envelope can reach the curve's knee over a
        chunk, where every gain is exactly 1 (compressor and limiter curves; QRVPeakFollower::
        processPairBelow): returns the samples measured, a multiple of that chunk, whose gains
        are all 1 and which are all finite, even times inputScale. Leaves the levels and gains
        of the last sample. With clipAfter, each chunk measured is also clipped in place
        (QRVDynamicsKernels::followPairBelow). Audio thread; allocates nothing. */
    int measureBelowKnee (const float* left, const float* right, float inputScale, int numSamples,
                          const QRVDynamicsKernels::ClipAfter* clipAfter = nullptr) noexcept;

    /** The envelope below which every gain is exactly 1 (compressor and limiter curves; 0 for
        the others): measureBelowKnee's samples times inputScale all lie below it. */
    float getKneeEnvelope() noexcept  { return _unityEnvelope(); }

    /** Samples that gainsForChunk takes at most. */
    static constexpr int chunkSize = 64;

    /** Measures a chunk of at most chunkSize samples of both channels, each sample taken times
        inputScale, and works out its gains as processSample does, without applying them: the
        followers step eight segments of the chunk side by side (QRVDynamicsKernels, the rest
        of the chunk beyond a multiple of 8 one by one), and the levels and gains are worked out
        eight at a time (QRVDecibelMath, within 2e-6 dB of processSample's) for the compressor
        and limiter curves. Where every envelope of the chunk lies below the curve's knee every
        gain is exactly 1: then nothing is written and false is returned. Otherwise the gains
        are written in time order and true is returned. Audio thread; allocates nothing. */
    bool gainsForChunk (const float* left, const float* right, float inputScale, int numSamples, float* leftGains,
                        float* rightGains) noexcept;

    /** The output level in dB for an input level in dB. */
    float calcCurve (float levelDecibels) const noexcept;

    void setCurveType (int type) noexcept        { mCurveType = type; }
    void setLinked (bool linked) noexcept        { mLinked = linked; }
    void setThreshold (float decibels) noexcept  { mThreshold = decibels; }
    void setRatio (float ratio) noexcept         { mRatio = ratio; }
    /** Half the knee width, and the bounds of the knee region, in dB. */
    void setKnee (float width, float low, float high) noexcept { mKneeWidth = width; mKneeLow = low; mKneeHigh = high; }
    void setRange (float decibels) noexcept      { mRange = decibels; }
    void setKneeFactor (float factor) noexcept   { mKneeFactor = factor; }

    int getCurveType() const noexcept     { return mCurveType; }
    bool isLinked() const noexcept        { return mLinked; }
    float getThreshold() const noexcept   { return mThreshold; }
    float getRatio() const noexcept       { return mRatio; }
    float getKneeWidth() const noexcept   { return mKneeWidth; }
    float getKneeLow() const noexcept     { return mKneeLow; }
    float getKneeHigh() const noexcept    { return mKneeHigh; }
    float getRange() const noexcept       { return mRange; }
    float getKneeFactor() const noexcept  { return mKneeFactor; }

    /** The levels of the last sample measured (those of the followers' envelopes after a chunk). */
    float getLeftLevel() const noexcept;
    float getRightLevel() const noexcept;
    float getLeftGain() const noexcept    { return mLeftGain; }
    float getRightGain() const noexcept   { return mRightGain; }

    QRVPeakFollower& getLeftFollower() noexcept   { return mLeftFollower; }
    QRVPeakFollower& getRightFollower() noexcept  { return mRightFollower; }

private:
    /** Turns count envelopes (a multiple of 8) into gains, in place. */
    void _gainsForEnvelopes (float* envelopes, int count) const noexcept;
    /** The envelope below which every level maps to itself (gain 1), or 0 when the curve
        type has no such range; worked out again only when the curve changes. */
    float _unityEnvelope() noexcept;

    static float _levelDecibels (float envelope) noexcept;
    float _gainFor (float levelDecibels) const noexcept;

    QRVPeakFollower mLeftFollower;
    QRVPeakFollower mRightFollower;
    int mCurveType = compressAbove;
    bool mLinked = false;
    float mThreshold = 0.0f;
    float mRatio = 1.0f;
    float mKneeWidth = 0.0f;
    float mKneeLow = 0.0f;
    float mKneeHigh = 0.0f;
    float mRange = 6.0f;
    float mKneeFactor = 0.0f;
    float mLeftLevel = 0.0f;
    float mRightLevel = 0.0f;
    float mLeftGain = 1.0f;
    float mRightGain = 1.0f;
    /** The levels are those of the followers' envelopes (after a chunk) rather than the stored
        ones, so that a chunk need not work them out. */
    bool mLevelsFromEnvelopes = false;
    /** _unityEnvelope's result and the curve it was worked out for (type, threshold, knee
        width, low, high). */
    float mUnityEnvelope = 0.0f;
    float mUnityCurve[5] { -1.0f, 0.0f, 0.0f, 0.0f, 0.0f };
};
