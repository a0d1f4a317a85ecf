/*
 * Generates a multi-segment envelope block by block. Events are only recorded when posted; Update
 * picks them up at its start, then _startSegment turns a segment's settings into coefficients and
 * a sample count, _writeCurve runs them, and Update chains to the next segment when the count runs
 * out. Settings changed in mid-segment therefore wait for the next segment start. Changing the
 * chain or the release segment posts Stop, so a Start has to be posted after the setup, or the
 * Stop replaces it.
 */
#include "dsplib/sigdsp/synth/Envelope.h"

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace sigdsp
{
namespace
{
constexpr int forever = INT_MAX;
constexpr float silent = 1e-5f;

int roundedIn (float v, int lo, int hi) noexcept
{
    // The clamp works in 64 bits before the narrowing to int, so a value far outside the range
    // ends at lo or hi.
    return int (std::clamp<std::int64_t> (synth::roundHalfAway (double (v)), lo, hi));
}
} // namespace

Envelope::Envelope (float tauLong, float tauShort, int nseg)
{
    const float longest = synth::clampControl (tauLong, 1.0f, 500000.0f);
    const float shortest = synth::clampControl (tauShort, 1.0f, 500000.0f);
    // Root and half the log span, because _startSegment squares the result: for 100 to 10000
    // samples, t = 0.5 gives 10 x e^1.15 = 31.6, so T = 1000.
    mSqrtShortest = std::sqrt (shortest);
    mSpan = 0.5f * std::log (longest / shortest);

    mCount = std::max (3, nseg);
    // The extra entry is the off segment. It leads to itself and keeps time 0, so a stopped
    // envelope decays with the shortest time constant instead of jumping to 0.
    const std::size_t entries = std::size_t (mCount) + 1;
    mKind.assign (entries, OnePole);
    mNext.assign (entries, mCount);
    mLevel.assign (entries, 0.0f);
    mTime.assign (entries, 0.0f);
    mTimeModulation.assign (entries, 0.0f);
    mRelease = mCount;
    mActive = mCount;
}

void Envelope::Event (int e) noexcept
{
    _postEvent (e);
}

void Envelope::_postEvent (int e) noexcept
{
    // The kind must be stored before the counter's release increment, which pairs with the acquire
    // load in Update; otherwise Update could count an event and act on the previous kind.
    mEventKind.store (e, std::memory_order_relaxed);
    mEventCounter.fetch_add (1, std::memory_order_release);
}

void Envelope::_setNext (int seg, int next) noexcept
{
    mNext[std::size_t (seg)] = next;
    _postEvent (Stop);
}

void Envelope::SetParam (int what, float v, int seg) noexcept
{
    const bool validSegment = seg >= 0 && seg < mCount;
    // Index 0 only keeps s in range; the cases that use s test validSegment first.
    const auto s = std::size_t (validSegment ? seg : 0);
    switch (what)
    {
        case Time: if (validSegment) mTime[s] = synth::clampControl (v, 0.0f, 1.0f); break;
        case TimeModulation: if (validSegment) mTimeModulation[s] = synth::clampControl (v, -1.0f, 1.0f); break;
        case Level: if (validSegment) mLevel[s] = synth::clampControl (v, -1.0f, 1.0f); break;
        case VelocitySensitivity: mVelocitySensitivity = synth::clamp01 (v); break;
        case Kind: if (validSegment) mKind[s] = roundedIn (v, EaseIn, OnePole); break;
        case Next: if (validSegment) _setNext (seg, roundedIn (v, 0, mCount)); break;
        case ReleaseSegment:
            mRelease = roundedIn (v, 0, mCount);
            _postEvent (Stop);
            break;
        default: break;
    }
}

void Envelope::Preset (int p) noexcept
{
    if (p == 0)
    {
        _setNext (0, 1);
        mKind[0] = SoftEaseOut;
        mLevel[0] = 1.0f;
        _setNext (1, 2);
        mKind[1] = OnePole;
        SetParam (ReleaseSegment, 2.0f, 0);
        // Segment 2 follows itself: after 12 time constants a level of 1 has fallen to about 6e-6,
        // below silent, so the restart holds 0.
        _setNext (2, 2);
        mKind[2] = OnePole;
        mLevel[2] = 0.0f;
    }
    else if (p == 1)
    {
        _setNext (0, 1);
        mKind[0] = SoftEaseOut;
        _setNext (1, 2);
        mKind[1] = Linear;
        _setNext (2, 3);
        mKind[2] = OnePole;
        // With three segments, index 3 is the off segment, which then serves as the release.
        SetParam (ReleaseSegment, float (std::min (3, mCount)), 0);
        if (mCount >= 4)
        {
            _setNext (3, 3);
            mKind[3] = OnePole;
        }
    }
}

void Envelope::_startSegment (int seg, float y0, float tm, float vel) noexcept
{
    const auto s = std::size_t (seg);
    mActive = seg;
    mActiveKind = mKind[s];
    const float t = synth::clamp01 (tm * mTimeModulation[s] + mTime[s]);
    const float root = mSqrtShortest * synth::e3Pow32 (t * mSpan);
    const int T = int (std::clamp<std::int64_t> (synth::roundHalfAway (double (root * root)), 1, forever));
    mRemaining = T;
    // Example: velocity 0.2 at sensitivity 0.5 scales the level by 1 - 0.8 x 0.5 = 0.6.
    const float L = mLevel[s] * (1.0f - (1.0f - synth::clamp01 (vel)) * mVelocitySensitivity);

    // The curves in x give y0 at x = 0 and L at x = 1. For SoftEaseOut, A2 + A1 = (2/3 - 5/3)(y0 -
    // L), which leaves L.
    switch (mActiveKind)
    {
        case EaseIn: mA0 = y0; mA1 = L - y0; mX = 0.0f; mDx = 1.0f / float (T); break;
        case EaseOut: mA0 = y0; mA2 = y0 - L; mA1 = -2.0f * mA2; mX = 0.0f; mDx = 1.0f / float (T); break;
        case SoftEaseOut: mA0 = y0; mA2 = (y0 - L) * 0.6666667f; mA1 = -2.5f * mA2; mX = 0.0f; mDx = 1.0f / float (T); break;
        case Linear: mX = y0; mDx = (L - y0) / float (T); break;
        case SmoothStep: mA0 = y0; mA2 = 2.0f * (y0 - L); mA1 = -1.5f * mA2; mX = 0.0f; mDx = 1.0f / float (T); break;
        default:
            // Each step keeps 1 - 1/T of the value and adds L/T, so it settles at L; T = 1 gets
            // there in one sample.
            mA1 = 1.0f - 1.0f / float (T);
            if (std::fabs (L) > silent)
            {
                // Toward a level: hold there until an event.
                mA0 = L / float (T);
                mX = y0;
                mRemaining = forever;
            }
            else
            {
                // Toward silence: decay for 12 time constants and move on, or hold silence.
                mA0 = 0.0f;
                // mX is tested before it is overwritten, so this looks at what the previous
                // segment left there.
                const bool sounding = std::fabs (mX) > silent;
                mX = sounding ? y0 : 0.0f;
                mRemaining = sounding ? int (std::min<std::int64_t> (12 * std::int64_t (T), forever)) : forever;
            }
            break;
    }
}

// The state steps before each value is written, so the last of T samples falls on x = 1, and it
// persists between calls, so a segment can span blocks.
void Envelope::_writeCurve (float* out, int m) noexcept
{
    switch (mActiveKind)
    {
        case EaseIn:
            for (int i = 0; i < m; ++i) { mX += mDx; out[i] = mA1 * mX * mX + mA0; }
            break;
        case EaseOut:
        case SoftEaseOut:
            for (int i = 0; i < m; ++i) { mX += mDx; out[i] = (mA2 * mX + mA1) * mX + mA0; }
            break;
        case Linear:
            for (int i = 0; i < m; ++i) { mX += mDx; out[i] = mX; }
            break;
        case SmoothStep:
            for (int i = 0; i < m; ++i) { mX += mDx; out[i] = (mA2 * mX + mA1) * mX * mX + mA0; }
            break;
        default:
            for (int i = 0; i < m; ++i) { mX = mA1 * mX + mA0; out[i] = mX; }
            break;
    }
}

void Envelope::Update (float* out, int n, float tm, float vel) noexcept
{
    if (n < 1)
        return;

    // Every pending event restarts the segment of the latest one.
    const unsigned events = mEventCounter.load (std::memory_order_acquire);
    for (; mHandledEvents != events; ++mHandledEvents)
    {
        const int kind = mEventKind.load (std::memory_order_relaxed);
        const int seg = kind == Start ? 0 : kind == Release ? mRelease : kind == Stop ? mCount : -1;
        if (seg >= 0)
            _startSegment (seg, mLastOutput, tm, vel);
    }

    for (;;)
    {
        // Both values are at least 1 here, so out[m - 1] exists. With 10 samples remaining and n =
        // 64, 10 are written and the next segment gets the other 54.
        const int m = std::min (mRemaining, n);
        _writeCurve (out, m);
        mLastOutput = out[m - 1];
        const bool segmentGoesOn = mRemaining > n;
        mRemaining -= m;
        if (segmentGoesOn)
            return;
        _startSegment (mNext[std::size_t (mActive)], mLastOutput, tm, vel);
        n -= m;
        out += m;
        if (n <= 0)
            return;
    }
}
} // namespace sigdsp
