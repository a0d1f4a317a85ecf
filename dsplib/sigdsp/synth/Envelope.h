#pragma once

#include "dsplib/sigdsp_export.h"

#include <atomic>
#include <vector>

namespace sigdsp
{
/** Multi-segment envelope generator driven by events. Each segment glides from the level reached
    to its own level along one of six curves and hands over to its next segment; one-pole segments
    with a non-zero level hold (a sustain) until an event.

    Notes:
    - Segment times t in [0, 1] map exponentially onto [tauShort, tauLong] samples (each clamped to
      [1, 500000]); a time modulation input per segment shifts t.
    - Segment N (the count given) is the off segment: level 0, one-pole, and cannot be changed.
    - Event may be called from another thread: it is taken at the start of the next Update. The
      parameters are plain values, for the thread that runs Update. Update never allocates.
*/
class SIGDSP_API Envelope
{
public:
    /** Segment curves; x runs from 0 to 1 over a segment, y0 is the level at its start. */
    enum SegmentKind : int
    {
        EaseIn = 0,     ///< quadratic from y0, steepest at the end
        EaseOut = 1,    ///< quadratic ending with zero slope
        SoftEaseOut = 2,///< quadratic ending at a third of its start slope
        Linear = 3,
        SmoothStep = 4,
        OnePole = 5,    ///< exponential approach with time constant T
    };

    enum EventKind : int
    {
        Start = 0,   ///< to segment 0
        Release = 1, ///< to the release segment
        Stop = 2,    ///< to the off segment
    };

    enum Param : int
    {
        Time = 0,                ///< [0, 1]
        TimeModulation = 1,      ///< [-1, 1], scaled by Update's tm
        Level = 2,               ///< [-1, 1]
        VelocitySensitivity = 3, ///< [0, 1], for all segments
        Kind = 4,                ///< a SegmentKind
        Next = 5,                ///< 0..N; posts a stop event
        ReleaseSegment = 6,      ///< 0..N, for all segments; posts a stop event
    };

    /** Segment times run from tauShort (t = 0) to tauLong (t = 1) samples; nseg segments, at
        least 3. All segments start as silent one-pole segments leading to the off segment. */
    Envelope (float tauLong, float tauShort, int nseg);

    /** Posts an EventKind; other values only count as an event that changes nothing. */
    void Event (int e) noexcept;

    /** Sets a Param; v is clamped to its range and seg must lie in 0..N - 1 where a segment is
        named. */
    void SetParam (int what, float v, int seg) noexcept;

    /** 0: attack to 1 (segment 0), decay to the level of segment 1 and hold, release to 0 from
        segment 2. 1: attack, linear decay, hold at segment 2, release from segment 3. Levels and
        times are left to the caller. */
    void Preset (int p) noexcept;

    /** n >= 1 values; tm is the time modulation input and vel the velocity in [0, 1], both taken
        when a segment starts. */
    void Update (float* out, int n, float tm, float vel) noexcept;

private:
    void _postEvent (int e) noexcept;
    void _setNext (int seg, int next) noexcept;
    void _startSegment (int seg, float y0, float tm, float vel) noexcept;
    void _writeCurve (float* out, int m) noexcept;

    float mSqrtShortest = 1.0f; ///< square root of tauShort
    float mSpan = 0.0f;         ///< ln(tauLong / tauShort) / 2
    int mRelease = 0;
    int mCount = 0;             ///< N
    std::vector<int> mKind, mNext;
    std::vector<float> mLevel, mTime, mTimeModulation;
    float mVelocitySensitivity = 0.0f;
    std::atomic<int> mEventKind { 0 };
    std::atomic<unsigned> mEventCounter { 0 };
    unsigned mHandledEvents = 0;
    int mActive = 0;
    int mActiveKind = OnePole; ///< the kind the active segment started with
    int mRemaining = 0x7fffffff;
    float mLastOutput = 0.0f;
    float mA0 = 0.0f, mA1 = 0.0f, mA2 = 0.0f, mX = 0.0f, mDx = 0.0f;
};
} // namespace sigdsp
