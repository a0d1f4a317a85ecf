/*
 * Computes each sample as a naive shape at phase mT plus weighted residuals near its jumps or
 * corners. get() picks the shape and leaves the state alone; only inc() and sync() move the phase.
 * To correct a breakpoint, a shape shifts the phase so that the breakpoint lands on 0 and passes
 * the wrapped result to _blep or _blamp. The setters write plain members that the next read uses
 * at once, without smoothing.
 */
#include "dsplib/blep/BlepOscillator.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;
constexpr double oneThird = 0.3333333333333333;

// The means that make the rectified sines free of DC: 2/pi and 4/pi.
constexpr double halfSineMean = 0.6366197723675814;
constexpr double fullSineMean = 1.2732395447351628;

// Wraps into [0, 1) for y >= 0 only: trunc rounds towards zero, so -0.25 would stay -0.25. That is
// why rect(), tri2() and trip() add 1.0 before they subtract.
double frac (double y)
{
    return y - std::trunc (y);
}

double clamp (double x, double lo, double hi)
{
    return x < lo ? lo : (hi < x ? hi : x);
}

/** +1 for the first half of a cycle, -1 for the second. */
double squareLevel (double x)
{
    return x < 0.5 ? 1.0 : -1.0;
}
} // namespace

BlepOscillator::BlepOscillator() = default;
BlepOscillator::~BlepOscillator() = default;

//==============================================================================
void BlepOscillator::setSampleRate (double sr)
{
    // Needs the old mSampleRate, so it runs before the next line overwrites it: 0.01 at 44100 is
    // 441 Hz and becomes 0.005 at 88200.
    mDt = mDt * mSampleRate / sr;
    mSampleRate = sr;
}

void BlepOscillator::setFrequency (double hz)
{
    mDt = hz / mSampleRate;
}

void BlepOscillator::setdt (double d)
{
    mDt = d;
}

double BlepOscillator::getFreqInHz() const
{
    return mDt * mSampleRate;
}

void BlepOscillator::setPulseWidth (double w)
{
    mPulseWidth = w;
}

void BlepOscillator::setWaveform (Waveform w)
{
    mWaveform = w;
}

void BlepOscillator::sync (double p)
{
    // Both branches drop whole cycles: 2.25 gives 0.25, and -1.25 gives -1.25 + (1 + 1) = 0.75.
    mT = p >= 0.0 ? p - std::trunc (p) : p + (1.0 - std::trunc (p));
}

//==============================================================================
double BlepOscillator::get() const
{
    // Above a quarter of the rate the residuals of neighbouring corrections would overlap.
    if (mDt * mSampleRate >= 0.25 * mSampleRate)
        return mAmplitude * std::sin (twoPi * mT);

    switch (mWaveform)
    {
        case Sine:              return sin();
        case Cosine:            return cos();
        case Triangle:          return tri();
        case Square:            return sqr();
        case Rectangle:         return rect();
        case Saw:               return saw();
        case Ramp:              return ramp();
        case Triangle2:         return tri2();
        case Square2:           return sqr2();
        case HalfRectifiedSine: return half();
        case FullRectifiedSine: return full();
        case TrianglePulse:     return trip();
        case Trapezoid:         return trap();
        case Trapezoid2:        return trap2();
    }
    return 0.0;
}

void BlepOscillator::inc()
{
    const double next = mT + mDt;
    mT = next - std::trunc (next);
}

double BlepOscillator::getAndInc()
{
    const double value = get();
    inc();
    return value;
}

//==============================================================================
// Residuals at a distance x in [0, 1) after a jump of +2 (step) or a slope change (corner); the
// callers weight them by the jump, or by half the change of slope times dt.

double BlepOscillator::_blep (double x) const
{
    // The residual is -1 right after the jump and approaches +1 right before it, so a jump from -1
    // to +1 meets at 0 from both sides. With mDt at 0 neither test passes for x in [0, 1), so
    // nothing is divided by zero.
    if (x < mDt)
    {
        const double r = x / mDt - 1.0;
        return -(r * r);
    }
    if (x > 1.0 - mDt)
    {
        const double r = (x - 1.0) / mDt + 1.0;
        return r * r;
    }
    return 0.0;
}

double BlepOscillator::_blamp (double x) const
{
    // The cubic reaches 1/3 on both sides of the corner, so unlike _blep it does not change sign
    // there.
    if (x < mDt)
    {
        const double r = x / mDt - 1.0;
        return -(r * r * r) * oneThird;
    }
    if (x > 1.0 - mDt)
    {
        const double r = (x - 1.0) / mDt + 1.0;
        return r * r * r * oneThird;
    }
    return 0.0;
}

//==============================================================================
double BlepOscillator::sin() const
{
    return mAmplitude * std::sin (twoPi * mT);
}

double BlepOscillator::cos() const
{
    return mAmplitude * std::cos (twoPi * mT);
}

double BlepOscillator::tri() const
{
    const double u = 4.0 * mT;
    const double naive = u >= 3.0 ? u - 4.0 : (u > 1.0 ? 2.0 - u : u);
    // The slope changes by 8 per cycle at each corner, hence the weight 4 * mDt, added at the
    // trough (0.75) and subtracted at the peak (0.25). With mDt = 0.01 the peak reads 1 - 0.04 /
    // 3, about 0.987.
    const double correction = 4.0 * mDt * (_blamp (frac (mT + 0.25)) - _blamp (frac (mT + 0.75)));
    return mAmplitude * (naive + correction);
}

double BlepOscillator::sqr() const
{
    const double naive = squareLevel (mT);
    const double correction = _blep (mT) - _blep (frac (mT + 0.5));
    return mAmplitude * (naive + correction);
}

double BlepOscillator::rect() const
{
    const double w = mPulseWidth;
    // The levels lie 2 apart and average to zero for widths from 0 to 1: w = 0.25 gives 1.5 for a
    // quarter and -0.5 for three quarters of the cycle.
    const double naive = mT < w ? 2.0 - 2.0 * w : -2.0 * w;
    const double correction = _blep (mT) - _blep (frac (1.0 + mT - w));
    return mAmplitude * (naive + correction);
}

double BlepOscillator::saw() const
{
    const double x = frac (mT + 0.5);
    return mAmplitude * (2.0 * x - 1.0 - _blep (x));
}

double BlepOscillator::ramp() const
{
    const double x = frac (mT);
    return mAmplitude * (1.0 - 2.0 * x + _blep (x));
}

double BlepOscillator::tri2() const
{
    // The slopes 2 / w and -2 / (1 - w) divide by both parts, so neither may reach zero. At w =
    // 0.5 the correction weight below is 4 * mDt, as in tri().
    const double w = clamp (mPulseWidth, 0.0001, 0.9999);
    const double h = 2.0 * mT;
    const double naive = h >= 2.0 - w ? (h - 2.0) / w : (h >= w ? 1.0 - (h - w) / (1.0 - w) : h / w);
    const double correction = mDt / (w - w * w) * (_blamp (frac (0.5 * w + mT)) - _blamp (frac (1.0 + mT - 0.5 * w)));
    return mAmplitude * (naive + correction);
}

double BlepOscillator::sqr2() const
{
    const double shift = (mPulseWidth - 0.5) * 0.25;
    const double m = frac (0.875 + mT + shift);
    const double e = frac (mT + 0.375 + shift);
    // Offset between the two squares: width 1 gives 0 and one full square, width 0.5 a quarter
    // cycle with a zero level between the extremes, width 0 half a cycle, where they cancel.
    const double gap = (1.0 - mPulseWidth) * 0.5;
    const double u = frac (gap + m);
    const double v = frac (gap + e);
    return 0.5 * mAmplitude * (squareLevel (m) + squareLevel (u) + _blep (m) - _blep (e) + _blep (u) - _blep (v));
}

double BlepOscillator::half() const
{
    const double naive = mT < 0.5 ? 2.0 * std::sin (twoPi * mT) - halfSineMean : -halfSineMean;
    // Both corners turn upwards, by 4 pi each, so both residuals are added.
    const double correction = twoPi * mDt * (_blamp (mT) + _blamp (frac (mT + 0.5)));
    return mAmplitude * (naive + correction);
}

double BlepOscillator::full() const
{
    const double x = frac (mT + 0.25);
    const double naive = 2.0 * std::sin (pi * x) - fullSineMean;
    return mAmplitude * (naive + twoPi * mDt * _blamp (x));
}

double BlepOscillator::trip() const
{
    const double w = mPulseWidth;
    const double x = frac (0.5 * w + mT + 0.75);
    // The triangle runs 0, 2, 0 while x goes from 0 to w and so averages w over the cycle;
    // subtracting w removes that DC.
    const double naive = x >= w ? -w : (4.0 * x < 2.0 * w ? 4.0 * x / w : 4.0 - 4.0 * x / w) - w;
    // Slope changes of 4 / w, -8 / w and 4 / w give the weights 1, -2, 1. At zero width the guard
    // avoids the division and the output is silent.
    const double correction = w > 0.0
        ? (2.0 * mDt / w) * (_blamp (x) - 2.0 * _blamp (frac (1.0 + x - 0.5 * w)) + _blamp (frac (1.0 + x - w)))
        : 0.0;
    return mAmplitude * (naive + correction);
}

double BlepOscillator::trap() const
{
    const double u = 4.0 * mT;
    const double tri = u >= 3.0 ? u - 4.0 : (u > 1.0 ? 2.0 - u : u);
    const double naive = clamp (2.0 * tri, -1.0, 1.0);

    const double l = frac (0.125 + mT);
    const double m = frac (0.5 + l);
    const double e = frac (mT + 0.375);
    const double v = frac (0.5 + e);
    const double correction = 4.0 * mDt * (_blamp (l) - _blamp (m)) + 4.0 * mDt * (_blamp (e) - _blamp (v));
    return mAmplitude * (naive + correction);
}

double BlepOscillator::trap2() const
{
    const double u = 4.0 * mT;
    const double tri = u >= 3.0 ? u - 4.0 : (u > 1.0 ? 2.0 - u : u);
    const double w = std::min (mPulseWidth, 0.9999);
    // For widths from 0 up, w is the share of the cycle spent on the flats: w = 0 gives k = 1 and
    // the plain triangle, w = 0.5 gives k = 2 and the shape of trap().
    const double k = 1.0 / (1.0 - w);
    const double naive = clamp (k * tri, -1.0, 1.0);

    const double m = frac (mT + 0.25 - 0.25 * w);
    const double o = frac (0.5 + m);
    const double f = frac (mT + 0.25 + 0.25 * w);
    const double v = frac (0.5 + f);
    const double correction = 2.0 * k * mDt * (_blamp (m) - _blamp (o)) + 2.0 * k * mDt * (_blamp (f) - _blamp (v));
    return mAmplitude * (naive + correction);
}
