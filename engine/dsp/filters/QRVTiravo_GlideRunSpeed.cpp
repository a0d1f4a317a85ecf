#include "engine/dsp/filters/QRVTiravo_GlideRun.h"

// The speeds and intervals of one glide, in plain double arithmetic: compiled for the baseline
// instruction set, apart from the kernels, which include the same templates for their own.
#include "engine/dsp/filters/QRVTiravo_GlideSpeedHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
    int _intervalForSpeed (double speed, double limit) noexcept
    {
        if (! (speed >= 0.0) || ! std::isfinite (speed))
            return 1;

        if (speed * QRVTiravo_GlideRun::longestInterval <= limit)
            return QRVTiravo_GlideRun::longestInterval;

        return std::max (1, (int) (limit / speed));
    }
}

QRVTiravo_GlideRun::Intervals QRVTiravo_GlideRun::controlIntervals (const Glide& glide) noexcept
{
    return intervalsForSpeeds (glideSpeeds (glide));
}

QRVTiravo_GlideRun::Speeds QRVTiravo_GlideRun::glideSpeeds (const Glide& glide) noexcept
{
    const auto speeds = QRVTiravo_GlideSpeedHelpers::glideSpeeds (glide.frequencyRate, glide.qRate, glide.gainRate, glide.q, glide.highestAngle,
                                                                   glide.depth, ! glide.shelf);
    return { speeds.withinAGlide, speeds.acrossAStop };
}

QRVTiravo_GlideRun::Intervals QRVTiravo_GlideRun::intervalsForSpeeds (const Speeds& speeds) noexcept
{
    // Across a stop the ramp strays in proportion to how far the filter moves within it, not the
    // square of it: within 0.04 dB with a fifteenth of the limit.
    return { _intervalForSpeed (speeds.withinAGlide, 0.2), _intervalForSpeed (speeds.acrossAStop, 0.2 / 15.0) };
}

int QRVTiravo_GlideRun::controlInterval (const Glide& glide, bool acrossAStop) noexcept
{
    const auto intervals = controlIntervals (glide);
    return acrossAStop ? intervals.acrossAStop : intervals.withinAGlide;
}
