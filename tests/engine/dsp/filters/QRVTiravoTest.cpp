#include "engine/dsp/filters/QRVTiravo.h"

#include "engine/dsp/filters/QRVFilterReference.h"
#include "engine/dsp/QRVSimdSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace QRVTiravoTest
{
namespace
{

using namespace QRVFilterReference;

namespace
{
    using Path = QRVTiravo_DSPPath;
    using Filter = QRVTiravo::Filter;
    using LD = long double;

    /** The vector kernels a run may choose: the widest the processor has (AVX-512), AVX2, or
        the SSE2 baseline alone. On a processor without a set, the runs that allow it take the
        next narrower one. */
    enum class Kernels { avx512, avx2, baseline };
    constexpr Kernels allKernels[] { Kernels::avx512, Kernels::avx2, Kernels::baseline };

    const char* nameOf (Kernels kernels)
    {
        return kernels == Kernels::avx512 ? "avx512" : (kernels == Kernels::avx2 ? "avx2" : "baseline");
    }

    void allowKernels (Kernels kernels)
    {
        QRVSimdSupport::setAvx512Allowed (kernels == Kernels::avx512);
        QRVSimdSupport::setAvx2AndFmaAllowed (kernels != Kernels::baseline);
    }

    //==============================================================================
    // Independent placement: the path's quadratic segments measured exactly (arc length by
    // Gauss-Legendre quadrature, the point at a length by bisection), then the bank's mapping
    // of position to frequency, Q and gain, all in long double.

    struct PointLD { LD x, y; };

    PointLD bezier (PointLD a, PointLD c, PointLD b, LD t)
    {
        const LD u = 1.0L - t;
        return { u * u * a.x + 2.0L * u * t * c.x + t * t * b.x, u * u * a.y + 2.0L * u * t * c.y + t * t * b.y };
    }

    LD arcLength (PointLD a, PointLD c, PointLD b, LD t1)
    {
        static constexpr LD nodes[] = { -0.906179845938663992797626878299L, -0.538469310105683091036314420700L, 0.0L,
                                        0.538469310105683091036314420700L, 0.906179845938663992797626878299L };
        static constexpr LD weights[] = { 0.236926885056189087514264040720L, 0.478628670499366468041291514836L,
                                          0.568888888888888888888888888889L, 0.478628670499366468041291514836L,
                                          0.236926885056189087514264040720L };
        constexpr int panels = 64;
        LD length = 0.0L;

        for (int p = 0; p < panels; ++p)
        {
            const LD from = t1 * p / panels, to = t1 * (p + 1) / panels;

            for (int k = 0; k < 5; ++k)
            {
                const LD t = 0.5L * (from + to) + 0.5L * (to - from) * nodes[k];
                const LD dx = 2.0L * (1.0L - t) * (c.x - a.x) + 2.0L * t * (b.x - c.x);
                const LD dy = 2.0L * (1.0L - t) * (c.y - a.y) + 2.0L * t * (b.y - c.y);
                length += weights[k] * 0.5L * (to - from) * std::sqrt (dx * dx + dy * dy);
            }
        }

        return length;
    }

    PointLD pointAtArcFraction (const Path& path, LD fraction)
    {
        auto at = [&] (int k) { return PointLD { path.points[k].x, path.points[k].y }; };
        auto control = [&] (int k) { return PointLD { path.points[k].controlX, path.points[k].controlY }; };

        LD total = 0.0L;
        for (int k = 1; k < path.points.size(); ++k)
            total += arcLength (at (k - 1), control (k), at (k), 1.0L);

        if (total == 0.0L)
            return at (0);

        LD remaining = fraction * total;

        for (int k = 1; k < path.points.size(); ++k)
        {
            const LD length = arcLength (at (k - 1), control (k), at (k), 1.0L);

            if (remaining <= length)
            {
                LD low = 0.0L, high = 1.0L;
                for (int i = 0; i < 64; ++i)
                {
                    const LD middle = 0.5L * (low + high);
                    (arcLength (at (k - 1), control (k), at (k), middle) < remaining ? low : high) = middle;
                }
                return bezier (at (k - 1), control (k), at (k), 0.5L * (low + high));
            }

            remaining -= length;
        }

        return at (path.points.size() - 1);
    }

    struct Macros
    {
        QRVTiravo::DBYScale yScale = QRVTiravo::Scale18dB;
        float morph = 0.0f, offset = 0.0f, pinch = 0.0f, scale = 1.0f, spread = 0.0f;
        bool adaptiveQ = false;
    };

    struct Placement
    {
        LD mapped;          // the x position after Pinch and Shift, limited to 0..1
        LD frequency, q, gainDecibels;
    };

    LD frequencyOf (LD mapped)
    {
        return (std::pow (1000.0L, mapped) - 1.0L) / 999.0L * 21990.0L + 10.0L;
    }

    LD mappedOf (LD frequency)
    {
        return std::log ((frequency - 10.0L) / 21990.0L * 999.0L + 1.0L) / std::log (1000.0L);
    }

    Placement expectedPlacement (const Path& path, const Macros& macros, LD halfRate = 44100.0L)
    {
        const auto position = pointAtArcFraction (path, macros.morph);
        const LD exponent = macros.pinch > 0 ? 1.0L - 0.5L * macros.pinch : 1.0L - macros.pinch;

        LD d = 2.0L * std::clamp (position.x, 0.0L, 1.0L) - 1.0L;
        if (d != 0.0L)
            d = (d < 0 ? -1.0L : 1.0L) * std::pow (std::abs (d), 1.0L / exponent);

        const LD mapped = std::clamp ((d + 1.0L) / 2.0L + macros.offset, 0.0L, 1.0L);
        const LD top = QRVTiravo::DBYScaleFloat[std::clamp ((int) macros.yScale, 0, 2)];
        const LD height = (position.y - 0.5L) * macros.scale + 0.5L;
        const LD decibels = top - 2.0L * top * height;

        Placement placement { mapped, std::min (frequencyOf (mapped), halfRate), 0.0L, 0.0L };
        const bool gainless = path.filterType <= 3 || path.filterType == 7 || path.filterType == 8;

        if (gainless)
        {
            placement.q = std::pow (10.0L, decibels / 20.0L);
            placement.gainDecibels = -1.0L;
        }
        else
        {
            const LD magnitude = std::abs (decibels);
            const LD factor = ! macros.adaptiveQ ? 1.0L : (magnitude > 6.0L ? magnitude / 6.0L : magnitude / 12.0L + 0.5L);
            placement.q = path.q * factor;
            placement.gainDecibels = decibels;
        }

        return placement;
    }

    /** The analog-prototype response of a path's filter where the reference places it. */
    Complex responseOf (const Path& path, const Macros& macros, LD fs, LD f)
    {
        const auto placement = expectedPlacement (path, macros, fs / 2.0L);
        return analogResponse (path.filterType, fs, placement.frequency, placement.q,
                               std::pow (10.0L, placement.gainDecibels / 20.0L), f);
    }

    //==============================================================================
    Path makePath (std::initializer_list<Path::Point> points, int filterType = 4, int routing = Path::stereoRouting,
                   float q = 1.0f)
    {
        Path path;
        path.filterType = filterType;
        path.routing = routing;
        path.q = q;
        for (const auto& point : points)
            path.points.add (point);
        return path;
    }

    /** A straight segment to (x, y) from the previous point: its control point is the middle. */
    Path::Point straightTo (const Path::Point& from, float x, float y)
    {
        return { x, y, 0.5f * (from.x + x), 0.5f * (from.y + y) };
    }

    struct Targets { float frequency, q, gain, spread; };

    Targets targetsOf (const QRVTiravo& bank, size_t index)
    {
        auto& filter = bank.getPathSet()->getFilter (index);
        return { filter.getSmoothedValue (Filter::frequencyIndex).getTargetValue(),
                 filter.getSmoothedValue (Filter::qIndex).getTargetValue(),
                 filter.getSmoothedValue (Filter::gainIndex).getTargetValue(),
                 filter.getSmoothedValue (Filter::spreadIndex).getTargetValue() };
    }

    void install (QRVTiravo& bank, std::vector<Path> paths)
    {
        const auto previous = bank.exchangePaths (bank.preparePaths (std::move (paths)));
    }

    void place (QRVTiravo& bank, const Macros& m, bool parallel = false, int solo = -1, bool immediate = true)
    {
        bank.setParameters (m.yScale, m.morph, m.offset, m.pinch, m.scale, m.spread, parallel, m.adaptiveQ, solo, immediate);
    }

    std::vector<float> sine (LD fs, LD f, size_t length, LD amplitude = 0.25L)
    {
        std::vector<float> samples (length);
        for (size_t n = 0; n < length; ++n)
            samples[n] = (float) (amplitude * std::sin (2.0L * pi * f * (LD) n / fs));
        return samples;
    }

    std::vector<float> noise (size_t length, unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> distribution (-0.5f, 0.5f);
        std::vector<float> samples (length);
        for (auto& x : samples)
            x = distribution (random);
        return samples;
    }

    /** The largest difference between the magnitude responses, in dB, of the two banks'
        filters' sets, over both channels and 40 frequencies from 20 Hz to 20 kHz. */
    double largestSetDifference (const QRVTiravo& a, const QRVTiravo& b)
    {
        double largest = 0.0;
        for (size_t i = 0; i < a.getPathSet()->size(); ++i)
        {
            const auto& x = a.getPathSet()->getFilter (i);
            const auto& y = b.getPathSet()->getFilter (i);
            for (int k = 0; k < 40; ++k)
            {
                const double f = 20.0 * std::pow (1000.0, k / 39.0);
                for (const bool left : { true, false })
                {
                    const auto& cx = left ? x.getLeftCoefficients() : x.getRightCoefficients();
                    const auto& cy = left ? y.getLeftCoefficients() : y.getRightCoefficients();
                    const double dx = 20.0 * std::log10 (std::abs (digitalResponse (cx, x.getSampleRate(), f)));
                    const double dy = 20.0 * std::log10 (std::abs (digitalResponse (cy, y.getSampleRate(), f)));
                    largest = std::max (largest, std::abs (dx - dy));
                }
            }
        }
        return largest;
    }

    /** The gliding run ramps its sets between exact ones (QRVTiravo_GlideRun), each within 0.05 dB
        of the exact set of its sample (QRVTiravoGlideRamp tests it). Through numPaths filters in
        series the response then strays by at most numPaths x 0.05 dB, so the output strays from
        the exact glide's by at most that ratio less one of its level (as RMS over the block;
        a phase that strays would show here too). Returns the stray ratio measured. */
    double expectWithinTheRampsDeviation (const std::vector<float>& ramped, const std::vector<float>& exact, size_t numPaths)
    {
        double difference = 0.0, level = 0.0;
        for (size_t n = 0; n < exact.size(); ++n)
        {
            difference += ((double) ramped[n] - exact[n]) * ((double) ramped[n] - exact[n]);
            level += (double) exact[n] * exact[n];
        }

        const double ratio = level > 0.0 ? std::sqrt (difference / level) : std::sqrt (difference);
        const double allowed = std::pow (10.0, 0.05 * (double) numPaths / 20.0) - 1.0;
        EXPECT_LE (ratio, allowed);
        return ratio;
    }

    /** The vector runs, gliding and at rest, keep each path's samples in double on their way to
        the next path (and the fused multiply-adds of their sections round less), where the
        one-by-one run rounds them to float: by at most half an ulp, 2^-24 of the sample, per
        path, which the paths after it pass on at their gains (within +-6 dB where this is used).
        Through numPaths filters the output then strays by at most numPaths x 2^-23 of its level
        (as RMS over the block), and so do the samples that follow from the memories it left. */
    void expectWithinFloatRounding (const std::vector<float>& run, const std::vector<float>& exact, size_t numPaths)
    {
        double difference = 0.0, level = 0.0;
        for (size_t n = 0; n < exact.size(); ++n)
        {
            difference += ((double) run[n] - exact[n]) * ((double) run[n] - exact[n]);
            level += (double) exact[n] * exact[n];
        }

        EXPECT_LE (std::sqrt (difference / level), (double) numPaths * std::ldexp (1.0, -23));
    }

    constexpr float rate = 88200.0f;

    /** Both banks with the paths installed and placed at once (the macros at rest), and their
        sets made once by a sample pair: from there the vector runs take over. */
    void prepareForVectors (QRVTiravo& byBlock, QRVTiravo& byPair, const std::vector<Path>& paths)
    {
        for (auto* bank : { &byBlock, &byPair })
        {
            bank->prepareToPlay (rate, 512.0f);
            install (*bank, paths);
            place (*bank, {}, false, -1, true);
            float l = 0.0f, r = 0.0f;
            bank->processSamplePair (l, r);
        }
    }
}

//==============================================================================
// Morph places every filter at that fraction of its own path's arc length: the ends at morph 0 and
// 1, the quarter points of a two-segment straight path exactly, on a strongly bent segment the
// point at half the arc length (away from both the chord's middle and the curve's t = 0.5), and a
// path of no length (one point, or points on top of each other) at its first point.
TEST (QRVTiravo, MorphPlacesTheFilterAtTheArcLengthFraction)
{
    QRVTiravo bank;
    bank.prepareToPlay (rate, 512.0f);

    Path straight = makePath ({ { 0.2f, 0.5f, 0.0f, 0.0f } });
    straight.points.add (straightTo (straight.points[0], 0.6f, 0.5f));
    straight.points.add (straightTo (straight.points[1], 0.6f, 0.1f));

    const Path bent = makePath ({ { 0.1f, 0.9f, 0.0f, 0.0f }, { 0.9f, 0.8f, 0.12f, 0.0f } });
    const Path single = makePath ({ { 0.65f, 0.3f, 0.0f, 0.0f } });
    const Path repeated = makePath ({ { 0.65f, 0.3f, 0.0f, 0.0f }, { 0.65f, 0.3f, 0.65f, 0.3f } });

    struct Case { const Path* path; float morph; LD tolerance; };
    const Case cases[] = {
        { &straight, 0.0f, 1.0e-6L }, { &straight, 0.25f, 1.0e-6L }, { &straight, 0.5f, 1.0e-6L },
        { &straight, 0.75f, 1.0e-6L }, { &straight, 1.0f, 1.0e-6L },
        { &bent, 0.0f, 1.0e-6L }, { &bent, 0.3f, 3.0e-4L }, { &bent, 0.5f, 3.0e-4L }, { &bent, 1.0f, 1.0e-6L },
        { &single, 0.7f, 1.0e-6L }, { &repeated, 0.4f, 1.0e-6L },   // length 0: the first point
    };

    for (const auto& c : cases)
    {
        install (bank, { *c.path });
        Macros macros;
        macros.morph = c.morph;
        place (bank, macros);

        const auto expected = expectedPlacement (*c.path, macros);
        const auto targets = targetsOf (bank, 0);
        const LD top = QRVTiravo::DBYScaleFloat[macros.yScale];

        // Compare positions: frequency back to x, gain back to y.
        EXPECT_NEAR ((double) mappedOf (targets.frequency), (double) expected.mapped, (double) c.tolerance + 2.0e-7)
            << "morph " << c.morph;
        EXPECT_NEAR (20.0 * std::log10 ((double) targets.gain), (double) expected.gainDecibels,
                     (double) (2.0L * top * c.tolerance) + 2.0e-5)
            << "morph " << c.morph;
    }

    // The bent segment's arc-length middle is well away from the naive middles.
    const auto arcMiddle = pointAtArcFraction (bent, 0.5L);
    const auto curveMiddle = bezier ({ 0.1L, 0.9L }, { 0.12L, 0.0L }, { 0.9L, 0.8L }, 0.5L);
    EXPECT_GT (std::hypot (arcMiddle.x - 0.5L, arcMiddle.y - 0.85L), 0.05L);
    EXPECT_GT (std::hypot (arcMiddle.x - curveMiddle.x, arcMiddle.y - curveMiddle.y), 0.05L);
}

// The bank's figures for Shift, Pinch, Scale, the Y scale, the Q of the types without gain and
// adaptive Q, on single-point paths (morph does not move them), against the numbers the mapping
// gives: pinch 1 takes x 0.75 to 0.625, pinch -1 to 0.5 + 0.5 sqrt(0.5); m 0.5 is about 684 Hz;
// y 0.5 is 0 dB at any scale; a low pass at 0 dB has Q 1 and at +18 dB Q 10^0.9; adaptive Q is
// 0.5, 1 and 3 times the path's Q at 0, 6 and 18 dB.
TEST (QRVTiravo, PlacementFiguresOfTheMacros)
{
    const LD nan = std::numeric_limits<LD>::quiet_NaN();
    const LD at684 = (std::sqrt (1000.0L) - 1.0L) / 999.0L * 21990.0L + 10.0L;

    struct Case
    {
        const char* what;
        int type;
        float x, y;
        Macros macros;
        LD frequency, q, gainDecibels;   // NaN: not checked by number (the reference still is)
    };

    auto macros = [] (QRVTiravo::DBYScale yScale, float offset, float pinch, float scale, bool adaptive)
    {
        Macros m;
        m.yScale = yScale; m.offset = offset; m.pinch = pinch; m.scale = scale; m.adaptiveQ = adaptive;
        return m;
    };

    const auto S6 = QRVTiravo::Scale6dB, S18 = QRVTiravo::Scale18dB, S36 = QRVTiravo::Scale36dB;

    const Case cases[] = {
        { "x 0 is 10 Hz", 4, 0.0f, 0.5f, macros (S18, 0, 0, 1, false), 10.0L, 2.0L, 0.0L },
        { "x 1 is 22 kHz", 4, 1.0f, 0.5f, macros (S18, 0, 0, 1, false), 22000.0L, 2.0L, 0.0L },
        { "x 0.5 is about 684 Hz", 4, 0.5f, 0.5f, macros (S18, 0, 0, 1, false), at684, 2.0L, 0.0L },
        { "pinch 0 leaves x", 4, 0.75f, 0.5f, macros (S18, 0, 0, 1, false), frequencyOf (0.75L), nan, nan },
        { "pinch 1 pulls to the middle", 4, 0.75f, 0.5f, macros (S18, 0, 1, 1, false), frequencyOf (0.625L), nan, nan },
        { "pinch -1 pushes to the end", 4, 0.75f, 0.5f, macros (S18, 0, -1, 1, false), frequencyOf (0.5L + 0.5L * std::sqrt (0.5L)), nan, nan },
        { "pinch 1 keeps the middle", 4, 0.5f, 0.5f, macros (S18, 0, 1, 1, false), at684, nan, nan },
        { "pinch -1 keeps x 0", 4, 0.0f, 0.5f, macros (S18, 0, -1, 1, false), 10.0L, nan, nan },
        { "pinch 1 keeps x 1", 4, 1.0f, 0.5f, macros (S18, 0, 1, 1, false), 22000.0L, nan, nan },
        { "shift moves along the axis", 4, 0.25f, 0.5f, macros (S18, 0.25f, 0, 1, false), at684, nan, nan },
        { "shift clamps at the top", 4, 0.75f, 0.5f, macros (S18, 0.5f, 0, 1, false), 22000.0L, nan, nan },
        { "shift clamps at the bottom", 4, 0.2f, 0.5f, macros (S18, -0.5f, 0, 1, false), 10.0L, nan, nan },
        { "y 0.5 is 0 dB at 6 dB", 4, 0.3f, 0.5f, macros (S6, 0, 0, 2, false), nan, nan, 0.0L },
        { "y 0.5 is 0 dB at 36 dB", 4, 0.3f, 0.5f, macros (S36, 0, 0, -2, false), nan, nan, 0.0L },
        { "the top is +18 dB", 4, 0.3f, 0.0f, macros (S18, 0, 0, 1, false), nan, 2.0L, 18.0L },
        { "scale -1 inverts the top", 4, 0.3f, 0.0f, macros (S18, 0, 0, -1, false), nan, nan, -18.0L },
        { "scale 0 flattens", 4, 0.3f, 0.1f, macros (S36, 0, 0, 0, false), nan, nan, 0.0L },
        { "scale 2 stretches", 4, 0.3f, 0.25f, macros (S6, 0, 0, 2, false), nan, nan, 6.0L },
        { "a Y scale beyond the table is its top", 4, 0.3f, 0.0f, macros (static_cast<QRVTiravo::DBYScale> (9), 0, 0, 1, false), nan, nan, 36.0L },
        { "a negative Y scale is its bottom", 4, 0.3f, 0.0f, macros (static_cast<QRVTiravo::DBYScale> (-4), 0, 0, 1, false), nan, nan, 6.0L },
        { "low pass at 0 dB has Q 1", 0, 0.3f, 0.5f, macros (S18, 0, 0, 1, true), nan, 1.0L, -1.0L },
        { "low pass at +18 dB has Q 10^0.9", 0, 0.3f, 0.0f, macros (S18, 0, 0, 1, true), nan, std::pow (10.0L, 0.9L), -1.0L },
        { "notch below 0 dB", 3, 0.3f, 0.75f, macros (S36, 0, 0, 1, false), nan, std::pow (10.0L, -18.0L / 20.0L), -1.0L },
        { "all pass ignores gain", 8, 0.3f, 0.5f, macros (S18, 0, 0, 1, false), nan, 1.0L, -1.0L },
        { "adaptive Q halves at 0 dB", 4, 0.3f, 0.5f, macros (S18, 0, 0, 1, true), nan, 1.0L, 0.0L },
        { "adaptive Q keeps at +6 dB", 5, 0.3f, 1.0f / 3.0f, macros (S18, 0, 0, 1, true), nan, 2.0L, 6.0L },
        { "adaptive Q keeps at -6 dB", 6, 0.3f, 2.0f / 3.0f, macros (S18, 0, 0, 1, true), nan, 2.0L, -6.0L },
        { "adaptive Q triples at +18 dB", 4, 0.3f, 0.0f, macros (S18, 0, 0, 1, true), nan, 6.0L, 18.0L },
        { "first-order types use the path's Q", 9, 0.3f, 0.0f, macros (S18, 0, 0, 1, false), nan, 2.0L, 18.0L },
    };

    QRVTiravo bank;
    bank.prepareToPlay (rate, 512.0f);

    for (const auto& c : cases)
    {
        const Path path = makePath ({ { c.x, c.y, 0.0f, 0.0f } }, c.type, Path::stereoRouting, 2.0f);
        install (bank, { path });
        place (bank, c.macros);

        const auto targets = targetsOf (bank, 0);
        const auto expected = expectedPlacement (path, c.macros);

        EXPECT_NEAR (targets.frequency, (double) expected.frequency, 2.0e-6 * (double) expected.frequency) << c.what;
        EXPECT_NEAR (targets.q, (double) expected.q, 2.0e-6 * (double) expected.q) << c.what;
        EXPECT_NEAR (20.0 * std::log10 ((double) targets.gain), (double) expected.gainDecibels, 2.0e-5) << c.what;

        if (! std::isnan (c.frequency))
        {
            EXPECT_NEAR (targets.frequency, (double) c.frequency, 2.0e-6 * (double) c.frequency) << c.what;
        }
        if (! std::isnan (c.q))
        {
            EXPECT_NEAR (targets.q, (double) c.q, 2.0e-6 * (double) c.q) << c.what;
        }
        if (! std::isnan (c.gainDecibels))
        {
            EXPECT_NEAR (20.0 * std::log10 ((double) targets.gain), (double) c.gainDecibels, 2.0e-5) << c.what;
        }
    }
}

// Frequencies stop at half the bank's rate; Spread reaches the filter unchanged and separates the
// channels of a stereo path only (left an octave down, right at three times the frequency at 1).
TEST (QRVTiravo, HalfRateLimitAndSpread)
{
    QRVTiravo bank;
    bank.prepareToPlay (32000.0f, 256.0f);
    install (bank, { makePath ({ { 1.0f, 0.5f, 0.0f, 0.0f } }) });
    place (bank, {});
    EXPECT_EQ (targetsOf (bank, 0).frequency, 16000.0f);

    bank.prepareToPlay (rate, 256.0f);
    const Path stereo = makePath ({ { 0.45f, 0.3f, 0.0f, 0.0f } }, 4, Path::stereoRouting, 1.5f);
    Path mono = stereo;
    mono.routing = Path::leftRouting;
    install (bank, { stereo, mono });

    Macros macros;
    macros.spread = 1.0f;
    place (bank, macros);
    EXPECT_EQ (targetsOf (bank, 0).spread, 1.0f);

    float left = 0.0f, right = 0.0f;
    bank.processSamplePair (left, right);

    const auto expected = expectedPlacement (stereo, macros);
    const LD gain = std::pow (10.0L, expected.gainDecibels / 20.0L);
    const auto& stereoFilter = bank.getPathSet()->getFilter (0);
    const auto& monoFilter = bank.getPathSet()->getFilter (1);

    for (const LD f : { 300.0L, 1000.0L, 4000.0L })
    {
        EXPECT_NEAR ((double) std::abs (digitalResponse (stereoFilter.getLeftCoefficients(), rate, f)),
                     (double) std::abs (analogResponse (4, rate, 0.5L * expected.frequency, expected.q, gain, f)), 1.0e-4);
        EXPECT_NEAR ((double) std::abs (digitalResponse (stereoFilter.getRightCoefficients(), rate, f)),
                     (double) std::abs (analogResponse (4, rate, 3.0L * expected.frequency, expected.q, gain, f)), 1.0e-4);
        EXPECT_NEAR ((double) std::abs (digitalResponse (monoFilter.getLeftCoefficients(), rate, f)),
                     (double) std::abs (analogResponse (4, rate, expected.frequency, expected.q, gain, f)), 1.0e-4);
    }
}

//==============================================================================
// Filters are placed again only when something that places them changed: each macro, the Y scale,
// adaptive Q, a new path list and a new rate each move the targets after a call that repeated the
// last values; a repeated call leaves a glide under way as it is.
TEST (QRVTiravo, PlacementFollowsEveryChangeAfterRepeatedValues)
{
    const Path path = makePath ({ { 0.3f, 0.3f, 0.0f, 0.0f }, { 0.7f, 0.6f, 0.5f, 0.45f } });

    struct Change { const char* name; void (*apply) (Macros&); };
    const Change changes[] = {
        { "morph",  [] (Macros& m) { m.morph = 0.6f; } },
        { "shift",  [] (Macros& m) { m.offset = 0.1f; } },
        { "pinch",  [] (Macros& m) { m.pinch = 0.5f; } },
        { "scale",  [] (Macros& m) { m.scale = -1.0f; } },
        { "spread", [] (Macros& m) { m.spread = 0.4f; } },
        { "y scale", [] (Macros& m) { m.yScale = QRVTiravo::Scale36dB; } },
        { "adaptive Q", [] (Macros& m) { m.adaptiveQ = true; } },
    };

    for (const auto& change : changes)
    {
        QRVTiravo bank;
        bank.prepareToPlay (rate, 256.0f);
        install (bank, { path });

        Macros macros;
        macros.morph = 0.25f;
        place (bank, macros, false, -1, false);
        place (bank, macros, false, -1, false);
        const auto before = targetsOf (bank, 0);

        change.apply (macros);
        place (bank, macros, false, -1, false);
        const auto after = targetsOf (bank, 0);
        const auto expected = expectedPlacement (path, macros);

        EXPECT_TRUE (after.frequency != before.frequency || after.q != before.q || after.gain != before.gain
                     || after.spread != before.spread) << change.name;
        EXPECT_NEAR (after.frequency, (double) expected.frequency, 1.0e-3 * (double) expected.frequency) << change.name;
        EXPECT_NEAR (after.gain, (double) std::pow (10.0L, expected.gainDecibels / 20.0L), 1.0e-4) << change.name;
    }

    // A new rate resets the filters to their resting state; the same values place them again.
    QRVTiravo bank;
    bank.prepareToPlay (rate, 256.0f);
    install (bank, { path });
    Macros macros;
    place (bank, macros, false, -1, false);
    const auto placed = targetsOf (bank, 0);
    bank.prepareToPlay (2.0f * rate, 256.0f);
    place (bank, macros, false, -1, false);
    EXPECT_EQ (targetsOf (bank, 0).frequency, placed.frequency);
    EXPECT_EQ (targetsOf (bank, 0).gain, placed.gain);

    // A new list (here one new path beside the kept one) is placed with the same values.
    install (bank, { path, makePath ({ { 0.6f, 0.2f, 0.0f, 0.0f } }) });
    place (bank, macros, false, -1, false);
    const auto second = expectedPlacement (bank.getPathSet()->getPath (1), macros, 0.5L * 2.0L * rate);
    EXPECT_NEAR (targetsOf (bank, 1).frequency, (double) second.frequency, 1.0e-3 * (double) second.frequency);

    // Mid-glide, repeating the values keeps the glide going to the same target.
    macros.morph = 0.9f;
    place (bank, macros, false, -1, false);
    float left = 0.1f, right = 0.1f;
    bank.processSamplePair (left, right);
    auto& filter = bank.getPathSet()->getFilter (0);
    const float current = filter.getSmoothedValue (Filter::frequencyIndex).getCurrentValue();
    place (bank, macros, false, -1, false);
    EXPECT_TRUE (filter.isAnyValueGliding());
    EXPECT_EQ (filter.getSmoothedValue (Filter::frequencyIndex).getCurrentValue(), current);
    const auto glidingTo = expectedPlacement (path, macros, 0.5L * 2.0L * rate);
    EXPECT_NEAR (targetsOf (bank, 0).frequency, (double) glidingTo.frequency, 1.0e-3 * (double) glidingTo.frequency);
}

// A gliding placement places eight paths at a time, in vectors where AVX2 is chosen: with every
// kernel choice, eleven paths (a group of eight and one of three; types with and without gain,
// one without points, one of no known type) get the mapping's targets, and each frequency's glide
// the step QRVSmoothedValue's formula gives, exp ((ln target - ln current) / steps). Vector powers
// stray from the library's by under 1e-6 of the frequency (a 600th of a cent) and 1e-5 dB of the
// gain; a step by at most 2 float steps of 1, which over a 511-step glide moves its middle by under
// 1.3e-4 of the frequency (0.2 cent) and leaves its end exact.
TEST (QRVTiravo, GlidingPlacementOfEveryPathFollowsTheMapping)
{
    std::vector<Path> paths;
    const int types[] { 4, 5, 6, 0, 2, 4, 8, 4, 6, 5, 4 };

    for (int k = 0; k < 11; ++k)
    {
        const float x = 0.05f + 0.08f * (float) k, y = 0.15f + 0.06f * (float) k;
        Path path = makePath ({ { x, y, 0.0f, 0.0f } }, types[k], Path::stereoRouting, 0.5f + 0.3f * (float) k);
        path.points.add (straightTo (path.points[0], 0.9f - 0.07f * (float) k, 0.85f - 0.05f * (float) k));
        paths.push_back (path);
    }

    paths[3].points.clear();        // no points: never placed
    paths[9].filterType = 42;       // no known type: never placed

    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);
        QRVTiravo bank;
        bank.prepareToPlay (rate, 512.0f);
        install (bank, paths);

        Macros macros;
        macros.morph = 0.2f;
        place (bank, macros);

        macros = {};
        macros.morph = 0.7f;
        macros.offset = 0.05f;
        macros.pinch = 0.4f;
        macros.scale = 1.5f;
        macros.spread = 0.2f;
        macros.adaptiveQ = true;

        std::vector<float> before;
        for (size_t k = 0; k < paths.size(); ++k)
            before.push_back (bank.getPathSet()->getFilter (k).getSmoothedValue (Filter::frequencyIndex).getCurrentValue());

        place (bank, macros, false, -1, false);

        for (size_t k = 0; k < paths.size(); ++k)
        {
            if (k == 3 || k == 9)
                continue;

            const auto& filter = bank.getPathSet()->getFilter (k);
            const auto& frequency = filter.getSmoothedValue (Filter::frequencyIndex);
            const auto expected = expectedPlacement (paths[k], macros, 0.5L * rate);
            const auto targets = targetsOf (bank, k);
            const bool gainless = types[k] == 0 || types[k] == 2 || types[k] == 8;

            EXPECT_NEAR (targets.frequency, (double) expected.frequency, 1.0e-6 * (double) expected.frequency) << nameOf (kernels) << k;
            EXPECT_NEAR (targets.q, (double) expected.q, 1.0e-6 * (double) expected.q) << nameOf (kernels) << k;
            EXPECT_NEAR (20.0 * std::log10 ((double) targets.gain), gainless ? -1.0 : (double) expected.gainDecibels, 1.0e-5)
                << nameOf (kernels) << k;
            EXPECT_EQ (targets.spread, macros.spread);

            ASSERT_TRUE (frequency.isSmoothing()) << nameOf (kernels) << k;
            const LD step = std::exp ((std::log ((LD) frequency.getTargetValue()) - std::log ((LD) before[k])) / (LD) frequency.getNumSteps());
            EXPECT_NEAR (frequency.getStep(), (double) step, 2.0 * std::numeric_limits<float>::epsilon()) << nameOf (kernels) << k;
        }
    }

    allowKernels (Kernels::avx512);
}

//==============================================================================
// Sines through three paths: in series each channel gets the product of the responses of the
// paths routed to it, in parallel the mean over all paths (a path that does not route a channel
// passes it unchanged into the mean). A band pass placed at +6 dB peaks at +6 dB.
TEST (QRVTiravo, SeriesIsTheProductAndParallelTheMean)
{
    const std::vector<Path> paths {
        makePath ({ { 0.35f, 0.2f, 0.0f, 0.0f } }, 4, Path::stereoRouting, 1.2f),   // peak, +7.2 dB
        makePath ({ { 0.55f, 0.7f, 0.0f, 0.0f } }, 5, Path::stereoRouting, 0.8f),   // low shelf, -7.2 dB
        makePath ({ { 0.6f, 1.0f / 3.0f, 0.0f, 0.0f } }, 1, Path::leftRouting),     // band pass, Q 10^(6/20)
    };

    Macros macros;
    const auto fs = (LD) rate;
    const size_t settle = 30000, length = settle + 8000;

    for (const bool parallel : { false, true })
    {
        for (const LD f : { 150.0L, 700.0L, 1700.0L, 5000.0L })
        {
            QRVTiravo bank;
            bank.prepareToPlay (rate, 512.0f);
            install (bank, paths);
            place (bank, macros, parallel);

            auto left = sine (fs, f, length);
            auto right = left;
            bank.processBlock (left.data(), right.data(), (int) length);

            const auto h0 = responseOf (paths[0], macros, fs, f);
            const auto h1 = responseOf (paths[1], macros, fs, f);
            const auto h2 = responseOf (paths[2], macros, fs, f);
            const Complex one (1.0L, 0.0L);
            const auto expectedLeft = parallel ? (h0 + h1 + h2) / 3.0L : h0 * h1 * h2;
            const auto expectedRight = parallel ? (h0 + h1 + one) / 3.0L : h0 * h1;

            EXPECT_NEAR (fittedAmplitude (left, settle, rate, (double) f), 0.25 * (double) std::abs (expectedLeft), 2.0e-4)
                << (parallel ? "parallel" : "series") << " at " << (double) f;
            EXPECT_NEAR (fittedAmplitude (right, settle, rate, (double) f), 0.25 * (double) std::abs (expectedRight), 2.0e-4)
                << (parallel ? "parallel" : "series") << " at " << (double) f;
        }
    }

    // The band pass alone, at its centre.
    QRVTiravo bank;
    bank.prepareToPlay (rate, 512.0f);
    install (bank, { paths[2] });
    place (bank, macros);
    const auto centre = expectedPlacement (paths[2], macros).frequency;
    auto left = sine (fs, centre, length), right = left;
    bank.processBlock (left.data(), right.data(), (int) length);
    EXPECT_NEAR (fittedAmplitude (left, settle, rate, (double) centre), 0.25 * std::pow (10.0, 6.0 / 20.0), 2.0e-4);
}

// A single path gives the same output in parallel as in series: it is not scaled.
TEST (QRVTiravo, OnePathInParallelIsThatPathsOutput)
{
    const Path path = makePath ({ { 0.4f, 0.1f, 0.0f, 0.0f }, { 0.7f, 0.9f, 0.5f, 0.2f } }, 6, Path::midRouting, 0.9f);
    std::vector<float> outputs[2];

    for (const bool parallel : { false, true })
    {
        QRVTiravo bank;
        bank.prepareToPlay (rate, 512.0f);
        install (bank, { path });
        Macros macros;
        macros.morph = 0.4f;
        place (bank, macros, parallel);

        auto left = noise (2000, 1), right = noise (2000, 2);
        bank.processBlock (left.data(), right.data(), 2000);
        left.insert (left.end(), right.begin(), right.end());
        outputs[parallel ? 1 : 0] = left;
    }

    EXPECT_EQ (outputs[0], outputs[1]);
}

// Filter solo outputs only what the soloed path adds or removes: opposite signals on left and
// right for a side path, identical ones for a mid path, silence on the channel a left path does
// not filter, |H - 1| for a stereo path. A solo index that names no path solos nothing.
TEST (QRVTiravo, SoloPlaysTheDifferenceOfOnePath)
{
    const std::vector<Path> paths {
        makePath ({ { 0.45f, 0.1f, 0.0f, 0.0f } }, 4, Path::stereoRouting, 1.0f),
        makePath ({ { 0.5f, 0.25f, 0.0f, 0.0f } }, 4, Path::sideRouting, 2.0f),
        makePath ({ { 0.4f, 0.5f, 0.0f, 0.0f } }, 0, Path::midRouting),
        makePath ({ { 0.5f, 0.8f, 0.0f, 0.0f } }, 5, Path::leftRouting, 0.7f),
    };

    const Macros macros;
    const auto fs = (LD) rate;
    const LD f = 900.0L;
    const size_t settle = 20000, length = settle + 8000;

    auto run = [&] (int solo)
    {
        QRVTiravo bank;
        bank.prepareToPlay (rate, 512.0f);
        install (bank, paths);
        place (bank, macros, false, solo);
        // Left carries the tone, right silence: mid and side are both half the tone.
        auto left = sine (fs, f, length);
        std::vector<float> right (length, 0.0f);
        bank.processBlock (left.data(), right.data(), (int) length);
        return std::make_pair (left, right);
    };

    auto differenceAmplitude = [&] (size_t index, LD inputAmplitude)
    {
        return (double) (inputAmplitude * std::abs (responseOf (paths[index], macros, fs, f) - Complex (1.0L, 0.0L)));
    };

    const auto [stereoLeft, stereoRight] = run (0);
    EXPECT_NEAR (fittedAmplitude (stereoLeft, settle, rate, (double) f), differenceAmplitude (0, 0.25L), 1.0e-4);
    EXPECT_NEAR (fittedAmplitude (stereoRight, settle, rate, (double) f), 0.0, 1.0e-6);

    const auto [sideLeft, sideRight] = run (1);
    for (size_t n = 0; n < length; ++n)
        ASSERT_EQ (sideLeft[n], -sideRight[n]) << "sample " << n;
    EXPECT_NEAR (fittedAmplitude (sideLeft, settle, rate, (double) f), differenceAmplitude (1, 0.125L), 1.0e-4);

    const auto [midLeft, midRight] = run (2);
    EXPECT_EQ (midLeft, midRight);
    EXPECT_NEAR (fittedAmplitude (midLeft, settle, rate, (double) f), differenceAmplitude (2, 0.125L), 1.0e-4);

    const auto [soloLeft, soloRight] = run (3);
    EXPECT_EQ (soloRight, std::vector<float> (length, 0.0f));
    EXPECT_NEAR (fittedAmplitude (soloLeft, settle, rate, (double) f), differenceAmplitude (3, 0.25L), 1.0e-4);

    const auto normal = run (-1);
    EXPECT_TRUE (run (4) == normal) << "index past the last path";
    EXPECT_TRUE (run (-7) == normal) << "negative index";
}

// processBlock gives exactly the samples of processSamplePair, in series, in parallel and solo:
// while the targets glide (each sample checked and brought up to date) and once the filters are at
// rest (blocks run straight through the sections, series pipelined across the paths, in chunks).
TEST (QRVTiravo, BlockProcessingMatchesSamplePairs)
{
    const std::vector<Path> paths {
        makePath ({ { 0.3f, 0.2f, 0.0f, 0.0f }, { 0.6f, 0.8f, 0.3f, 0.9f } }, 4, Path::stereoRouting, 1.3f),
        makePath ({ { 0.5f, 0.25f, 0.0f, 0.0f } }, 1, Path::sideRouting),
        makePath ({ { 0.7f, 0.6f, 0.0f, 0.0f } }, 10, Path::rightRouting),
        makePath ({ { 0.2f, 0.5f, 0.0f, 0.0f } }, 4, 0),
        makePath ({ { 0.4f, 0.7f, 0.0f, 0.0f } }, 6, Path::midRouting, 0.6f),
        makePath ({ { 0.6f, 0.1f, 0.0f, 0.0f } }, 8, Path::leftRouting),
    };

    struct Mode { size_t numPaths; bool parallel; int solo; };
    const Mode modes[] = { { 6, false, -1 }, { 6, true, -1 }, { 6, false, 0 }, { 6, true, 1 },
                           { 1, false, -1 }, { 2, false, -1 }, { 3, true, -1 } };

    for (const auto& mode : modes)
    {
        QRVTiravo byBlock, byPair;
        const std::vector<Path> used (paths.begin(), paths.begin() + (long) mode.numPaths);

        for (auto* bank : { &byBlock, &byPair })
        {
            bank->prepareToPlay (rate, 512.0f);
            install (*bank, used);
            Macros macros;
            place (*bank, macros, mode.parallel, mode.solo, true);
            macros.morph = 0.8f;
            macros.spread = -0.4f;
            macros.scale = -1.5f;
            place (*bank, macros, mode.parallel, mode.solo, false);
        }

        // 700 samples of glide (511 at this rate), then 1000 at rest.
        for (const int length : { 700, 1000 })
        {
            std::vector<float> blockLeft = noise ((size_t) length, 3), blockRight = noise ((size_t) length, 4);
            auto pairLeft = blockLeft, pairRight = blockRight;

            byBlock.processBlock (blockLeft.data(), blockRight.data(), length);
            for (size_t n = 0; n < (size_t) length; ++n)
                byPair.processSamplePair (pairLeft[n], pairRight[n]);

            EXPECT_EQ (blockLeft, pairLeft) << mode.numPaths << " paths, parallel " << mode.parallel << ", solo " << mode.solo << ", block of " << length;
            EXPECT_EQ (blockRight, pairRight) << mode.numPaths << " paths, parallel " << mode.parallel << ", solo " << mode.solo << ", block of " << length;
        }
    }
}

// Stereo paths at rest in series or side by side run one, two or four paths per vector (SSE2, AVX2,
// AVX-512); with every kernel, and for every path count (those that do not fill the last vector pad
// it, which side by side must add nothing to the mean), blocks across chunk edges stay within float
// rounding of the samples of processSamplePair; so does a long run, whose memories would take the
// samples further away if they drifted.
TEST (QRVTiravo, VectorRunAtRestMatchesSamplePairs)
{
    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        for (const bool parallel : { false, true })
        for (const size_t numPaths : { 1u, 2u, 3u, 5u, 8u, 12u, 16u, 17u })
        {
            std::vector<Path> paths;
            for (size_t i = 0; i < numPaths; ++i)
                paths.push_back (makePath ({ { 0.15f + 0.04f * (float) i, i % 2 == 0 ? 0.3f : 0.7f, 0.0f, 0.0f } },
                                           i % 3 == 0 ? 4 : (i % 3 == 1 ? 5 : 6), Path::stereoRouting, 0.7f + 0.1f * (float) i));

            QRVTiravo byBlock, byPair;
            for (auto* bank : { &byBlock, &byPair })
            {
                bank->prepareToPlay (rate, 512.0f);
                install (*bank, paths);
                Macros macros;
                macros.spread = 0.3f;
                place (*bank, macros, parallel, -1, true);
            }

            size_t seed = 20;
            for (const int length : { 1, 300, 257, 3, 700, 20000, 20000, 20000 })
            {
                auto blockLeft = noise ((size_t) length, (unsigned) seed++), blockRight = noise ((size_t) length, (unsigned) seed++);
                auto pairLeft = blockLeft, pairRight = blockRight;

                byBlock.processBlock (blockLeft.data(), blockRight.data(), length);
                for (size_t n = 0; n < (size_t) length; ++n)
                    byPair.processSamplePair (pairLeft[n], pairRight[n]);

                SCOPED_TRACE (std::to_string (numPaths) + " paths, parallel " + std::to_string (parallel) + ", " + nameOf (kernels) + ", block of "
                              + std::to_string (length));
                expectWithinFloatRounding (blockLeft, pairLeft, numPaths);
                expectWithinFloatRounding (blockRight, pairRight, numPaths);
            }
        }
    }

    allowKernels (Kernels::avx512);
}

// At rest the AVX2 and AVX-512 kernels do the same arithmetic in every lane, two paths per vector
// or four: they give the same samples, in series and side by side (the same width twice where the
// processor has no AVX-512). Beyond eight paths side by side the AVX2 width leaves the paths to the
// one-by-one run (QRVTiravo_StereoRun::takesSideBySide).
TEST (QRVTiravo, RestingKernelsOfBothWidthsGiveTheSameSamples)
{
    for (const bool parallel : { false, true })
    for (const size_t numPaths : { 5u, 8u, 12u })
    {
        if (parallel && numPaths > 8)
            continue;

        std::vector<Path> paths;
        for (size_t i = 0; i < numPaths; ++i)
            paths.push_back (makePath ({ { 0.15f + 0.05f * (float) i, i % 2 == 0 ? 0.3f : 0.7f, 0.0f, 0.0f } }, 4 + (int) i % 3,
                                       Path::stereoRouting, 0.8f + 0.1f * (float) i));

        std::vector<float> outputs[2][2];
        for (const auto kernels : { Kernels::avx512, Kernels::avx2 })
        {
            allowKernels (kernels);
            QRVTiravo bank;
            bank.prepareToPlay (rate, 1024.0f);
            install (bank, paths);
            place (bank, {}, parallel, -1, true);
            auto warmLeft = noise (64, 50), warmRight = noise (64, 51);
            bank.processBlock (warmLeft.data(), warmRight.data(), 64);

            auto left = noise (700, 52), right = noise (700, 53);
            bank.processBlock (left.data(), right.data(), 700);
            outputs[kernels == Kernels::avx512 ? 0 : 1][0] = left;
            outputs[kernels == Kernels::avx512 ? 0 : 1][1] = right;
        }

        EXPECT_EQ (outputs[0][0], outputs[1][0]) << numPaths << " paths, parallel " << parallel;
        EXPECT_EQ (outputs[0][1], outputs[1][1]) << numPaths << " paths, parallel " << parallel;
    }

    allowKernels (Kernels::avx512);
}

// The packed run keeps the sections' memories from block to block and hands them back to the
// filters when something else is to run them (here a sample pair). A run of one vector (one or
// two paths at AVX2, one at SSE2) never makes the memory s2 on its way but folds it into s1
// (QRVTiravo_StereoKernelHelpers::Kernel::step); longer runs make it every step. Either way the
// sections take back the memories of the same filters run sample by sample in long double: each
// step rounds a handful of times by 2^-53, and these filters carry an error on at a gain of
// about ten, some 1e-14 of the signal's size (measured: 3e-15); 1e-12 leaves a hundredfold of
// that, while a memory that missed one term of a step would stray by about the signal itself.
TEST (QRVTiravo, PackedRunsHandTheSectionsMemoriesBack)
{
    for (const auto kernels : allKernels)
    for (const size_t numPaths : { 1u, 2u, 5u })
    {
        allowKernels (kernels);

        std::vector<Path> paths;
        for (size_t i = 0; i < numPaths; ++i)
            paths.push_back (makePath ({ { 0.2f + 0.12f * (float) i, i % 2 == 0 ? 0.25f : 0.7f, 0.0f, 0.0f } }, 4 + (int) i % 3,
                                       Path::stereoRouting, 0.9f + 0.2f * (float) i));

        QRVTiravo bank;
        bank.prepareToPlay (rate, 512.0f);
        install (bank, paths);
        Macros macros;
        macros.spread = 0.4f;   // left and right sets apart
        place (bank, macros, false, -1, true);
        float zeroLeft = 0.0f, zeroRight = 0.0f;
        bank.processSamplePair (zeroLeft, zeroRight);   // makes the sets; the memories stay 0

        // The reference: every path's two sections in long double, in series.
        struct Section { LD b0, b1, b2, a1, a2, s1 = 0.0L, s2 = 0.0L; };
        std::vector<Section> reference;
        for (size_t i = 0; i < numPaths; ++i)
        {
            const auto& filter = bank.getPathSet()->getFilter (i);
            for (const auto* c : { &filter.getLeftCoefficients(), &filter.getRightCoefficients() })
                reference.push_back ({ c->getB0(), c->getB1(), c->getB2(), c->getA1(), c->getA2() });
        }

        auto runReference = [&] (LD left, LD right, bool roundBetweenPaths)
        {
            LD x[2] { left, right };
            for (size_t i = 0; i < numPaths; ++i)
            {
                for (int channel = 0; channel < 2; ++channel)
                {
                    auto& r = reference[2 * i + (size_t) channel];
                    const LD y = r.b0 * x[channel] + r.s1;
                    r.s1 = r.b1 * x[channel] + r.s2 - r.a1 * y;
                    r.s2 = r.b2 * x[channel] - r.a2 * y;
                    x[channel] = roundBetweenPaths ? (LD) (float) y : y;
                }
            }
        };

        // Packed blocks (the second in place), then a sample pair of silence, which takes the
        // memories back and runs the one-by-one filters, rounding each path's output to float.
        for (const int length : { 300, 257 })
        {
            auto left = noise ((size_t) length, 60 + (unsigned) length), right = noise ((size_t) length, 61 + (unsigned) length);
            for (int n = 0; n < length; ++n)
                runReference (left[(size_t) n], right[(size_t) n], false);

            std::vector<float> outLeft ((size_t) length), outRight ((size_t) length);
            if (length == 300)
                bank.processBlock (left.data(), right.data(), outLeft.data(), outRight.data(), length);
            else
                bank.processBlock (left.data(), right.data(), length);
        }

        bank.processSamplePair (zeroLeft, zeroRight);
        runReference (0.0L, 0.0L, true);

        SCOPED_TRACE (std::to_string (numPaths) + " paths, " + nameOf (kernels));
        for (size_t i = 0; i < numPaths; ++i)
        {
            auto& filter = bank.getPathSet()->getFilter (i);
            const QRVIIRFilter* sections[2] { &filter.getLeftSection(), &filter.getRightSection() };
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto& r = reference[2 * i + (size_t) channel];
                EXPECT_NEAR ((double) sections[channel]->getState1(), (double) r.s1, 1.0e-12) << "path " << i << ", channel " << channel;
                EXPECT_NEAR ((double) sections[channel]->getState2(), (double) r.s2, 1.0e-12) << "path " << i << ", channel " << channel;
            }
        }
    }

    allowKernels (Kernels::avx512);
}

// Switching between series and side by side from block to block, at rest and while the filters
// glide, hands the filters' memories from one run to the other: at rest every block stays within
// float rounding of the samples of processSamplePair, gliding within what the ramps allow, with
// every kernel.
TEST (QRVTiravo, SwitchingBetweenSeriesAndSideBySideKeepsTheMemories)
{
    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        std::vector<Path> paths;
        for (size_t i = 0; i < 6; ++i)
            paths.push_back (makePath ({ { 0.2f + 0.1f * (float) i, i % 2 == 0 ? 0.3f : 0.7f, 0.0f, 0.0f },
                                         { 0.8f - 0.05f * (float) i, 0.5f, 0.5f, 0.5f } },
                                       4 + (int) i % 3, Path::stereoRouting, 0.8f + 0.1f * (float) i));

        QRVTiravo byBlock, byPair;
        for (auto* bank : { &byBlock, &byPair })
        {
            bank->prepareToPlay (rate, 512.0f);
            install (*bank, paths);
            place (*bank, {}, false, -1, true);
        }

        unsigned seed = 40;
        for (int block = 0; block < 8; ++block)
        {
            const bool parallel = block % 2 == 1;
            const bool gliding = block >= 4;
            Macros macros;
            macros.morph = gliding ? 0.15f * (float) block : 0.0f;
            for (auto* bank : { &byBlock, &byPair })
                place (*bank, macros, parallel, -1, ! gliding);

            auto blockLeft = noise (300, seed++), blockRight = noise (300, seed++);
            auto pairLeft = blockLeft, pairRight = blockRight;
            byBlock.processBlock (blockLeft.data(), blockRight.data(), 300);
            for (size_t n = 0; n < 300; ++n)
                byPair.processSamplePair (pairLeft[n], pairRight[n]);

            SCOPED_TRACE (std::string (nameOf (kernels)) + ", block " + std::to_string (block) + (parallel ? ", side by side" : ", in series"));
            if (gliding)
            {
                expectWithinTheRampsDeviation (blockLeft, pairLeft, paths.size());
                expectWithinTheRampsDeviation (blockRight, pairRight, paths.size());
            }
            else
            {
                expectWithinFloatRounding (blockLeft, pairLeft, paths.size());
                expectWithinFloatRounding (blockRight, pairRight, paths.size());
            }
        }
    }

    allowKernels (Kernels::avx512);
}

// Stereo paths at rest, in series and side by side, stay packed in vectors from block to block.
// Out of place (as the node runs the bank) whole blocks stay within float rounding of the samples
// of processSamplePair with every kernel, while the packed memories go back to the filters and
// come again around whatever else runs them: sample pairs between blocks, a new list that keeps
// some of the filters (its new filter's first set is made in the gliding run), and last a glide
// (whose ramped sets leave the samples within what the ramps allow, and the memories with them).
// A block with samples that are not finite, at rest or gliding, runs again with the checks from
// its input, which stays untouched.
TEST (QRVTiravo, PackedRunOutOfPlaceMatchesSamplePairsAcrossHandOvers)
{
    for (const auto kernels : allKernels)
    for (const bool parallel : { false, true })
    {
        allowKernels (kernels);

        std::vector<Path> paths;
        for (size_t i = 0; i < 9; ++i)
            paths.push_back (makePath ({ { 0.2f + 0.06f * (float) i, i % 2 == 0 ? 0.25f : 0.75f, 0.0f, 0.0f } },
                                       4 + (int) i % 3, Path::stereoRouting, 0.8f + 0.1f * (float) i));

        QRVTiravo byBlock, byPair;
        Macros macros;
        for (auto* bank : { &byBlock, &byPair })
        {
            bank->prepareToPlay (rate, 512.0f);
            install (*bank, paths);
            place (*bank, macros, parallel, -1, true);
        }

        enum class Match { floatRounding, ramps };

        auto compare = [&] (const std::vector<float>& inLeft, const std::vector<float>& inRight, const char* what,
                            Match match = Match::floatRounding, size_t numPaths = 9)
        {
            const size_t length = inLeft.size();
            std::vector<float> outLeft (length), outRight (length);
            auto pairLeft = inLeft, pairRight = inRight;
            const auto keptLeft = inLeft, keptRight = inRight;

            byBlock.processBlock (inLeft.data(), inRight.data(), outLeft.data(), outRight.data(), (int) length);
            for (size_t n = 0; n < length; ++n)
                byPair.processSamplePair (pairLeft[n], pairRight[n]);

            SCOPED_TRACE (std::string (what) + ", " + nameOf (kernels) + (parallel ? ", side by side" : ", in series"));

            if (match == Match::ramps)
            {
                expectWithinTheRampsDeviation (outLeft, pairLeft, numPaths);
                expectWithinTheRampsDeviation (outRight, pairRight, numPaths);
            }
            else
            {
                expectWithinFloatRounding (outLeft, pairLeft, numPaths);
                expectWithinFloatRounding (outRight, pairRight, numPaths);
            }
            EXPECT_EQ (std::memcmp (inLeft.data(), keptLeft.data(), length * sizeof (float)), 0) << what << ", " << nameOf (kernels);
            EXPECT_EQ (std::memcmp (inRight.data(), keptRight.data(), length * sizeof (float)), 0) << what << ", " << nameOf (kernels);
        };

        compare (noise (512, 1), noise (512, 2), "first block");
        compare (noise (5, 3), noise (5, 4), "a block shorter than the pipeline");

        std::vector<float> lefts, rights, pairLefts, pairRights;
        for (int n = 0; n < 7; ++n)
        {
            float left = 0.1f * (float) n, right = -0.2f, pairLeft = left, pairRight = right;
            byBlock.processSamplePair (left, right);
            byPair.processSamplePair (pairLeft, pairRight);
            lefts.push_back (left);
            rights.push_back (right);
            pairLefts.push_back (pairLeft);
            pairRights.push_back (pairRight);
        }

        expectWithinFloatRounding (lefts, pairLefts, paths.size());
        expectWithinFloatRounding (rights, pairRights, paths.size());

        compare (noise (300, 5), noise (300, 6), "after sample pairs");

        std::vector<Path> kept (paths.begin(), paths.begin() + 5);
        kept.push_back (makePath ({ { 0.55f, 0.4f, 0.0f, 0.0f } }, 5, Path::stereoRouting, 1.1f));
        for (auto* bank : { &byBlock, &byPair })
        {
            install (*bank, kept);
            place (*bank, macros, parallel, -1, true);
        }

        compare (noise (400, 11), noise (400, 12), "after a new list", Match::floatRounding, kept.size());

        auto badLeft = noise (600, 13), badRight = noise (600, 14);
        badLeft[100] = std::numeric_limits<float>::quiet_NaN();
        badRight[450] = std::numeric_limits<float>::infinity();
        compare (badLeft, badRight, "with samples not finite", Match::floatRounding, kept.size());
        compare (noise (256, 15), noise (256, 16), "after the bad block", Match::floatRounding, kept.size());

        macros.spread = 0.3f;
        for (auto* bank : { &byBlock, &byPair })
            place (*bank, macros, parallel, -1, false);

        compare (noise (2000, 7), noise (2000, 8), "through a glide", Match::ramps, kept.size());
        compare (noise (700, 9), noise (700, 10), "at rest after the glide", Match::ramps, kept.size());

        macros.spread = -0.2f;
        for (auto* bank : { &byBlock, &byPair })
            place (*bank, macros, parallel, -1, false);

        auto badGlideLeft = noise (1500, 17), badGlideRight = noise (1500, 18);
        badGlideLeft[1200] = std::numeric_limits<float>::infinity();
        compare (badGlideLeft, badGlideRight, "a glide with samples not finite", Match::ramps, kept.size());
    }

    allowKernels (Kernels::avx512);
}

// The packed run writes its output a window of steps at a time, several pairs per vector, with
// the pipeline filling and draining at the block's ends; a sample that is not finite is caught
// wherever it falls: early, inside a window, in a window's odd last pairs, among the last
// samples the draining pipeline gives, and in place as well as out of place. Every kernel gives
// the samples of processSamplePair within float rounding (which let nothing that is not finite
// through), and a block whose memories went bad runs again from its untouched input.
TEST (QRVTiravo, PackedSeriesCatchesASampleNotFiniteWhereverItFalls)
{
    struct Case
    {
        int length, badAt;
        bool inPlace;
    };

    const Case cases[] { { 37, 0, false }, { 300, 131, false }, { 611, 602, true }, { 611, 610, false }, { 45, 44, true } };

    std::vector<Path> paths;
    for (size_t i = 0; i < 8; ++i)
        paths.push_back (makePath ({ { 0.2f + 0.07f * (float) i, i % 2 == 0 ? 0.3f : 0.7f, 0.0f, 0.0f } }, 4, Path::stereoRouting, 1.0f));

    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        for (const auto& c : cases)
        {
            QRVTiravo byBlock, byPair;
            for (auto* bank : { &byBlock, &byPair })
            {
                bank->prepareToPlay (rate, 1024.0f);
                install (*bank, paths);
                place (*bank, {}, false, -1, true);
                auto warmLeft = noise (200, 30), warmRight = noise (200, 31);
                bank->processBlock (warmLeft.data(), warmRight.data(), 200);
            }

            auto inLeft = noise ((size_t) c.length, 32), inRight = noise ((size_t) c.length, 33);
            inRight[(size_t) c.badAt] = std::numeric_limits<float>::infinity();
            auto pairLeft = inLeft, pairRight = inRight;
            const auto keptLeft = inLeft, keptRight = inRight;
            std::vector<float> outLeft (inLeft.size()), outRight (inRight.size());

            if (c.inPlace)
                byBlock.processBlock (inLeft.data(), inRight.data(), c.length);
            else
                byBlock.processBlock (inLeft.data(), inRight.data(), outLeft.data(), outRight.data(), c.length);

            for (size_t n = 0; n < (size_t) c.length; ++n)
                byPair.processSamplePair (pairLeft[n], pairRight[n]);

            const auto& left = c.inPlace ? inLeft : outLeft;
            const auto& right = c.inPlace ? inRight : outRight;
            const auto where = std::string (nameOf (kernels)) + ", " + std::to_string (c.length) + " samples, bad at " + std::to_string (c.badAt);
            SCOPED_TRACE (where);
            expectWithinFloatRounding (left, pairLeft, paths.size());
            expectWithinFloatRounding (right, pairRight, paths.size());
            EXPECT_TRUE (std::all_of (right.begin(), right.end(), [] (float x) { return std::isfinite (x); })) << where;

            if (! c.inPlace)
            {
                EXPECT_EQ (inLeft, keptLeft) << where;
                EXPECT_EQ (std::memcmp (inRight.data(), keptRight.data(), inRight.size() * sizeof (float)), 0) << where;
            }
        }
    }

    allowKernels (Kernels::avx512);
}

// The packed run hands samples from path to path in double and checks them in float as it writes
// them out: a finite input that the boosts take beyond the float range comes out infinite, and the
// block runs again with the per-sample checks from its input, which give the one-by-one run's
// samples (the float that overflows where the one-by-one run's does, and no memories left huge
// after it), in series and side by side, with every kernel.
TEST (QRVTiravo, PackedRunCatchesAnOutputBeyondTheFloatRange)
{
    // Boosts that take 3e38 beyond the largest float (3.4e38) on the way out.
    std::vector<Path> paths;
    for (size_t i = 0; i < 3; ++i)
        paths.push_back (makePath ({ { 0.3f + 0.2f * (float) i, 0.2f, 0.0f, 0.0f } }, 4, Path::stereoRouting, 1.0f));

    for (const auto kernels : allKernels)
    for (const bool parallel : { false, true })
    {
        allowKernels (kernels);
        QRVTiravo byBlock, byPair;
        for (auto* bank : { &byBlock, &byPair })
        {
            bank->prepareToPlay (rate, 1024.0f);
            install (*bank, paths);
            place (*bank, {}, parallel, -1, true);
            auto warmLeft = noise (200, 30), warmRight = noise (200, 31);
            bank->processBlock (warmLeft.data(), warmRight.data(), 200);
        }

        auto inLeft = noise (300, 34), inRight = noise (300, 35);
        inLeft[150] = 3.4e38f;
        auto pairLeft = inLeft, pairRight = inRight;
        std::vector<float> left (300), right (300);
        byBlock.processBlock (inLeft.data(), inRight.data(), left.data(), right.data(), 300);
        for (size_t n = 0; n < 300; ++n)
            byPair.processSamplePair (pairLeft[n], pairRight[n]);

        SCOPED_TRACE (std::string (nameOf (kernels)) + (parallel ? ", side by side" : ", in series"));
        for (size_t n = 0; n < left.size(); ++n)
        {
            ASSERT_EQ (std::isfinite (left[n]), std::isfinite (pairLeft[n])) << "sample " << n;
            if (! std::isfinite (left[n]))
                left[n] = pairLeft[n] = 0.0f;
        }

        expectWithinFloatRounding (left, pairLeft, paths.size());
        expectWithinFloatRounding (right, pairRight, paths.size());
    }

    allowKernels (Kernels::avx512);
}

// While Morph and Spread move, every filter remakes both coefficient sets every sample; the bank
// makes the peaks' and shelves' sets of all gliding paths together (in vectors where the
// processor has AVX2) and pipelines the paths in series. Sample by sample the output stays that
// of the one-filter-at-a-time run (processSamplePair, each filter's own recipe), in series and in
// parallel, with AVX2 and without.
TEST (QRVTiravo, GlidingFiltersMatchTheOneByOneRunSampleBySample)
{
    std::vector<Path> paths;
    for (int i = 0; i < 11; ++i)
        paths.push_back (makePath ({ { 0.1f + 0.07f * (float) i, i % 2 == 0 ? 0.25f : 0.8f, 0.0f, 0.0f },
                                     { 0.8f - 0.05f * (float) i, 0.5f, 0.4f, i % 3 == 0 ? 0.9f : 0.1f } },
                                   i == 7 ? 2 : 4 + i % 3, i == 9 ? Path::midRouting : Path::stereoRouting, 0.5f + 0.15f * (float) i));

    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        for (const bool parallel : { false, true })
        {
            QRVTiravo byBlock, byPair;
            for (auto* bank : { &byBlock, &byPair })
            {
                bank->prepareToPlay (rate, 512.0f);
                install (*bank, paths);
                place (*bank, {}, parallel, -1, true);
            }

            double worst = 0.0;
            for (int block = 0; block < 6; ++block)
            {
                Macros macros;
                macros.morph = 0.15f * (float) block;
                macros.spread = block % 2 == 0 ? 0.6f : -0.5f;
                place (byBlock, macros, parallel, -1, false);
                place (byPair, macros, parallel, -1, false);

                auto blockLeft = noise (300, (unsigned) (40 + block)), blockRight = noise (300, (unsigned) (50 + block));
                auto pairLeft = blockLeft, pairRight = blockRight;
                byBlock.processBlock (blockLeft.data(), blockRight.data(), 300);
                for (size_t n = 0; n < 300; ++n)
                    byPair.processSamplePair (pairLeft[n], pairRight[n]);

                for (size_t n = 0; n < 300; ++n)
                    worst = std::max ({ worst, std::abs ((double) blockLeft[n] - pairLeft[n]), std::abs ((double) blockRight[n] - pairRight[n]) });
            }

            EXPECT_LE (worst, 1.0e-9) << nameOf (kernels) << ", parallel " << parallel;
        }
    }

    allowKernels (Kernels::avx512);
}

// Stereo peaks and shelves gliding in series run in vectors where the processor has AVX2 or
// AVX-512, their sets ramped between exact ones: for every path count (padded vectors, one vector
// feeding itself, the most the vectors take and one more), spread positive, negative and none,
// blocks across chunk edges, a path that changes type and a glide that ends inside a block, the
// samples stay within what the ramps allow of processSamplePair's, and the glides and coefficient
// sets left in the filters are bit for bit its own once the glides have stopped (while they go on,
// the sets' responses are within the roundings of its ticks of its own).
TEST (QRVTiravo, GlidingStereoPeaksAndShelvesInVectorsMatchSamplePairs)
{
    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        for (const size_t numPaths : { 1u, 2u, 3u, 4u, 5u, 8u, 13u, 32u, 33u })
        {
            std::vector<Path> paths;
            for (size_t i = 0; i < numPaths; ++i)
                paths.push_back (makePath ({ { 0.1f + 0.025f * (float) i, i % 2 == 0 ? 0.3f : 0.7f, 0.0f, 0.0f },
                                             { 0.85f - 0.02f * (float) i, i % 3 == 0 ? 0.9f : 0.2f, 0.5f, 0.5f } },
                                           4 + (int) (i % 3), Path::stereoRouting, 0.6f + 0.1f * (float) i));

            QRVTiravo byBlock, byPair;
            prepareForVectors (byBlock, byPair, paths);

            const float spreads[] = { 0.0f, 0.45f, -0.7f, 0.0f };
            unsigned seed = 60;
            double worst = 0.0, setsApart = 0.0;

            for (int block = 0; block < 4; ++block)
            {
                Macros macros;
                macros.morph = 0.3f * (float) (block + 1);
                macros.spread = spreads[block];
                place (byBlock, macros, false, -1, false);
                place (byPair, macros, false, -1, false);

                // The glide takes 511 samples: the third block's glide ends inside its second run; the
                // last run crosses the edge of two of the vectors' chunks (1024 samples).
                for (const int length : { 300, 257, 1, 1100 })
                {
                    auto blockLeft = noise ((size_t) length, seed++), blockRight = noise ((size_t) length, seed++);
                    auto pairLeft = blockLeft, pairRight = blockRight;
                    byBlock.processBlock (blockLeft.data(), blockRight.data(), length);
                    for (size_t n = 0; n < (size_t) length; ++n)
                        byPair.processSamplePair (pairLeft[n], pairRight[n]);

                    SCOPED_TRACE (std::to_string (numPaths) + " paths, " + nameOf (kernels) + ", block " + std::to_string (block) + " of " + std::to_string (length));
                    worst = std::max ({ worst, expectWithinTheRampsDeviation (blockLeft, pairLeft, numPaths),
                                        expectWithinTheRampsDeviation (blockRight, pairRight, numPaths) });
                    setsApart = std::max (setsApart, largestSetDifference (byBlock, byPair));
                }

                if (block == 1)
                {
                    // One path turns from peak or shelf into another of them.
                    paths[0].filterType = paths[0].filterType == 6 ? 4 : paths[0].filterType + 1;
                    install (byBlock, paths);
                    install (byPair, paths);
                }
            }

            // Measured: at most 1.29 % (32 paths, four at a time at AVX2; 0.47 % at AVX-512,
            // eight at a time), well within the bound above (20 % for 32 paths). Both forms of
            // the sections hold every set of a ramp within 0.05 dB of the exact glide's
            // (QRVTiravoGlideRampTest); in the memories' form, which AVX2 runs in series as
            // AVX-512 does, b1 and b2 move on a gentle curve between the exact sets rather than a
            // line, and with the longer intervals of passes of four paths the 32 filters' output
            // strays further: 0.86 % in the direct form. (It was 0.70 % while segments of 96 to
            // 191 steps took their steps two at a time rather than four, 0.32 % while the control
            // intervals of these glides, within 6 dB, were shorter, and 0.41 % to 0.50 % while a
            // short segment was left over at the end of a run rather than all of them evened out:
            // where the segments' ends fall moves it.) 1.29 % of the level is 0.11 dB over the 32
            // filters, where each may stray by 0.05 dB.
            EXPECT_LT (worst, 0.015) << numPaths << " paths, " << nameOf (kernels);
            // The sets a run leaves while glides go on are made from where the glides' steps
            // lead in double rather than from their ticks, and the glides move on in one go to
            // that point too. The one-by-one run's float ticks stray from it by up to a rounding
            // each: after 300 ticks by additions, 1.5e-5 of the spread's value, which moves the
            // sharper peaks' skirts (Q up to 3.7) by a few ten-thousandths of a decibel.
            // Measured: at most 3.5e-4 dB apart (2e-5 dB while the glides ticked one by one in
            // the run as well), a hundredth of what the ramps themselves may stray.
            EXPECT_LT (setsApart, 1.0e-3) << numPaths << " paths, " << nameOf (kernels);

            for (size_t i = 0; i < numPaths; ++i)
            {
                const auto& a = byBlock.getPathSet()->getFilter (i);
                const auto& b = byPair.getPathSet()->getFilter (i);
                EXPECT_TRUE (a.getLeftCoefficients() == b.getLeftCoefficients() && a.getRightCoefficients() == b.getRightCoefficients())
                    << numPaths << " paths, path " << i;
                EXPECT_EQ (a.isUpdateNeeded(), b.isUpdateNeeded());
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_EQ (a.getSmoothedValue (k).getCurrentValue(), b.getSmoothedValue (k).getCurrentValue()) << "glide " << k;
            }
        }
    }

    allowKernels (Kernels::avx512);
}

// Peaks and shelves of extreme Q and gain gliding to the top of the range, where their recipes
// keep their poles and zeros within a radius bound near half the rate (QRVIIRRecipeHelpers): the
// vector runs make the same bounded sets as the one-by-one filters, bit for bit, and their samples
// stay within what the ramps allow of the one-by-one samples.
TEST (QRVTiravo, GlidesToTheTopWithRootsBeyondTheirBoundMatchSamplePairs)
{
    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        std::vector<Path> paths;
        for (int i = 0; i < 9; ++i)
            paths.push_back (makePath ({ { 0.9f + 0.01f * (float) i, i % 2 == 0 ? 0.95f : 0.05f, 0.0f, 0.0f },
                                         { 1.0f, i % 3 == 0 ? 0.5f : 0.98f, 1.0f, 0.9f } },
                                       4 + i % 3, Path::stereoRouting, i % 4 == 0 ? 0.01f : 1000.0f));

        QRVTiravo byBlock, byPair;
        prepareForVectors (byBlock, byPair, paths);

        const float spreads[] = { -0.92f, 0.3f, 0.96f };
        unsigned seed = 90;

        for (int block = 0; block < 3; ++block)
        {
            Macros macros;
            macros.yScale = QRVTiravo::Scale36dB;
            macros.scale = 2.0f;
            macros.adaptiveQ = true;
            macros.morph = 0.5f * (float) block;
            macros.spread = spreads[block];
            place (byBlock, macros, false, -1, false);
            place (byPair, macros, false, -1, false);

            for (const int length : { 300, 257 })
            {
                auto blockLeft = noise ((size_t) length, seed++), blockRight = noise ((size_t) length, seed++);
                auto pairLeft = blockLeft, pairRight = blockRight;
                byBlock.processBlock (blockLeft.data(), blockRight.data(), length);
                for (size_t n = 0; n < (size_t) length; ++n)
                    byPair.processSamplePair (pairLeft[n], pairRight[n]);

                SCOPED_TRACE (std::string (nameOf (kernels)) + ", block " + std::to_string (block) + " of " + std::to_string (length));
                expectWithinTheRampsDeviation (blockLeft, pairLeft, paths.size());
                expectWithinTheRampsDeviation (blockRight, pairRight, paths.size());
            }
        }

        int bounded = 0;
        for (size_t i = 0; i < paths.size(); ++i)
        {
            const auto& a = byBlock.getPathSet()->getFilter (i);
            const auto& b = byPair.getPathSet()->getFilter (i);
            EXPECT_TRUE (a.getLeftCoefficients() == b.getLeftCoefficients() && a.getRightCoefficients() == b.getRightCoefficients())
                << nameOf (kernels) << ", path " << i;
            // Poles pulled in to the bound at the top (the plain recipe leaves them within 1e-4 of the circle there).
            bounded += std::sqrt (b.getRightCoefficients().getA2()) < 0.9901 && b.getRightCoefficients().getA1() > 1.9 ? 1 : 0;
        }
        EXPECT_GT (bounded, 0) << nameOf (kernels);
    }

    allowKernels (Kernels::avx512);
}

// Filters of one bank prepared at different rates (a path list prepared before the bank's rate
// changed, beside filters it takes over) glide in vectors by each filter's own rate and top clamp,
// as one by one: every other path at twice the rate, in series and side by side, at every width.
TEST (QRVTiravo, FiltersAtDifferentRatesGlideInVectorsByTheirOwnRates)
{
    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        for (const bool parallel : { false, true })
        {
            constexpr size_t numPaths = 8;
            std::vector<Path> paths;
            for (size_t i = 0; i < numPaths; ++i)
                paths.push_back (makePath ({ { 0.2f + 0.08f * (float) i, i % 2 == 0 ? 0.3f : 0.7f, 0.0f, 0.0f },
                                             { 0.95f - 0.05f * (float) i, 0.5f, 0.5f, 0.2f } },
                                           4 + (int) (i % 3), Path::stereoRouting, 0.7f + 0.1f * (float) i));

            QRVTiravo byBlock, byPair;
            prepareForVectors (byBlock, byPair, paths);

            for (auto* bank : { &byBlock, &byPair })
            {
                for (size_t i = 1; i < numPaths; i += 2)
                    bank->getPathSet()->getFilter (i).prepareToPlay (2.0f * rate, 512.0f);

                place (*bank, {}, parallel, -1, true);
                float l = 0.0f, r = 0.0f;
                bank->processSamplePair (l, r);
            }

            double worst = 0.0;
            unsigned seed = 140;

            for (int block = 0; block < 3; ++block)
            {
                Macros macros;
                macros.morph = 0.35f * (float) (block + 1);
                macros.spread = 0.3f;
                place (byBlock, macros, parallel, -1, false);
                place (byPair, macros, parallel, -1, false);

                // The last block outlasts the glides at twice the rate (1023 samples).
                const int length = block < 2 ? 512 : 1100;
                auto blockLeft = noise ((size_t) length, seed++), blockRight = noise ((size_t) length, seed++);
                auto pairLeft = blockLeft, pairRight = blockRight;
                byBlock.processBlock (blockLeft.data(), blockRight.data(), length);
                for (size_t n = 0; n < (size_t) length; ++n)
                    byPair.processSamplePair (pairLeft[n], pairRight[n]);

                SCOPED_TRACE (std::string (nameOf (kernels)) + (parallel ? ", side by side" : ", in series") + ", block " + std::to_string (block));
                worst = std::max ({ worst, expectWithinTheRampsDeviation (blockLeft, pairLeft, numPaths),
                                    expectWithinTheRampsDeviation (blockRight, pairRight, numPaths) });
            }

            // As the gliding runs of one rate (GlidingStereoPeaksAndShelvesInVectorsMatchSamplePairs).
            // Measured: at most 0.11 % (AVX2 in series); with every filter taken at the first
            // one's rate, 31 %.
            EXPECT_LT (worst, 0.006) << nameOf (kernels) << ", parallel " << parallel;

            // Every glide has stopped: the sets are the one-by-one run's, bit for bit.
            for (size_t i = 0; i < numPaths; ++i)
            {
                const auto& a = byBlock.getPathSet()->getFilter (i);
                const auto& b = byPair.getPathSet()->getFilter (i);
                EXPECT_TRUE (a.getLeftCoefficients() == b.getLeftCoefficients() && a.getRightCoefficients() == b.getRightCoefficients())
                    << nameOf (kernels) << ", parallel " << parallel << ", path " << i;
            }
        }
    }

    allowKernels (Kernels::avx512);
}

// Narrow peaks and shelves (Q 40, +-16 dB) gliding between 10 and 32 Hz, where each pole pair sits
// within 0.003 of z = 1 and the sections' sets nearly cancel (b1 against a1 b0, the form the
// AVX-512 run takes): the vector runs' samples stay within what the ramps allow of the one-by-one
// samples, at every width. Measured: at most 0.0016 % of the level (AVX-512), 0.0018 % (AVX2).
TEST (QRVTiravo, NarrowGlidesAtTheBottomOfTheRangeMatchSamplePairs)
{
    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        std::vector<Path> paths;
        for (int i = 0; i < 8; ++i)
            paths.push_back (makePath ({ { 0.01f * (float) i, i % 2 == 0 ? 0.05f : 0.95f, 0.0f, 0.0f },
                                         { 0.03f + 0.01f * (float) i, i % 2 == 0 ? 0.95f : 0.05f, 0.5f, 0.5f } },
                                       4 + i % 3, Path::stereoRouting, 40.0f));

        QRVTiravo byBlock, byPair;
        prepareForVectors (byBlock, byPair, paths);

        double worst = 0.0;
        unsigned seed = 120;

        for (int block = 0; block < 12; ++block)
        {
            Macros macros;
            macros.morph = (float) (block % 6) / 5.0f;
            place (byBlock, macros, false, -1, false);
            place (byPair, macros, false, -1, false);

            auto blockLeft = noise (512, seed++), blockRight = noise (512, seed++);
            auto pairLeft = blockLeft, pairRight = blockRight;
            byBlock.processBlock (blockLeft.data(), blockRight.data(), 512);
            for (size_t n = 0; n < 512; ++n)
                byPair.processSamplePair (pairLeft[n], pairRight[n]);

            SCOPED_TRACE (std::string (nameOf (kernels)) + ", block " + std::to_string (block));
            worst = std::max ({ worst, expectWithinTheRampsDeviation (blockLeft, pairLeft, paths.size()),
                                expectWithinTheRampsDeviation (blockRight, pairRight, paths.size()) });
        }

        EXPECT_LT (worst, 1.0e-3) << nameOf (kernels);
    }

    allowKernels (Kernels::avx512);
}

// While Morph moves every block, every filter's frequency, Q and gain glide through whole blocks.
// For path lists that do so, and for ones with a glide towards the top of the range (where the
// clamp bites), a path whose gain stands still while the others glide, a glide that ends inside a
// block, spread, and glides slow enough that the sets take several steps at once, the samples
// stay within what the ramps allow of processSamplePair's, and the glides and sets left in the
// filters are bit for bit its own.
TEST (QRVTiravo, GlidesThroughWholeBlocksMatchSamplePairs)
{
    // Shift 0.3 moves the highest paths past 22 kHz: at 44.1 kHz the filter's clamp (21939.75 Hz)
    // then holds them.
    // Side by side, the paths' mean strays by at most what the worst path does, within the
    // bound for as many paths in series.
    struct Case { const char* name; float rate; bool towardsTheTop; bool oneStill; float spread; int blockSize; float offset; bool parallel; float morphStep = 0.12f; bool bent = false; };
    const Case cases[] {
        { "gliding through", rate, false, false, 0.0f, 512, 0.0f, false },
        { "towards the clamp", 44100.0f, true, false, 0.0f, 512, 0.3f, false },
        { "one gain still", rate, false, true, 0.0f, 512, 0.0f, false },
        { "glide ends inside", rate, false, false, 0.0f, 700, 0.0f, false },
        { "spread", rate, false, false, 0.3f, 512, 0.0f, false },
        { "side by side", rate, false, false, 0.0f, 512, 0.0f, true },
        { "side by side, towards the clamp", 44100.0f, true, false, 0.0f, 512, 0.3f, true },
        { "side by side, one gain still, spread", rate, false, true, -0.4f, 700, 0.0f, true },
        // Slow glides: segments long enough that the sets take several steps at once.
        { "gliding slowly", rate, false, false, 0.0f, 1024, 0.0f, false, 0.004f },
        { "side by side, gliding slowly, spread", rate, false, false, 0.2f, 1024, 0.0f, true, 0.004f },
        // Strongly bent segments (the control point at the top-left corner): fast glides whose
        // control intervals leave even segments too short for four-step strides, where all but
        // the last take as many steps as those need.
        { "bent, fast", rate, false, false, 0.0f, 512, 0.0f, false, 0.06f, true },
    };

    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        for (const auto& c : cases)
        {
            for (const size_t numPaths : { 1u, 3u, 8u, 9u, 16u })
            {
                std::vector<Path> paths;
                for (size_t i = 0; i < numPaths; ++i)
                {
                    const float x = 0.15f + 0.7f * (float) i / (float) numPaths;
                    const float endX = c.towardsTheTop ? 1.0f : 1.0f - x;
                    const float y = i % 2 == 0 ? 0.35f : 0.65f;
                    const float endY = c.oneStill && i == 1 ? y : 0.5f;
                    const float controlX = c.bent ? 0.0f : 0.5f, controlY = c.bent ? 0.0f : (i % 2 == 0 ? 0.9f : 0.1f);
                    paths.push_back (makePath ({ { x, y, 0.0f, 0.0f }, { endX, endY, controlX, controlY } },
                                               4 + (int) (i % 3), Path::stereoRouting, 0.8f + 0.1f * (float) i));
                }

                QRVTiravo byBlock, byPair;
                for (auto* bank : { &byBlock, &byPair })
                {
                    bank->prepareToPlay (c.rate, (float) c.blockSize);
                    install (*bank, paths);
                    Macros macros;
                    macros.spread = c.spread;
                    macros.offset = c.offset;
                    place (*bank, macros, c.parallel, -1, true);
                    float l = 0.0f, r = 0.0f;
                    bank->processSamplePair (l, r);
                }

                double worst = 0.0;
                for (int block = 0; block < 6; ++block)
                {
                    Macros macros;
                    macros.morph = 0.2f + c.morphStep * (float) block;
                    macros.spread = c.spread;
                    macros.offset = c.offset;
                    place (byBlock, macros, c.parallel, -1, false);
                    place (byPair, macros, c.parallel, -1, false);

                    auto blockLeft = noise ((size_t) c.blockSize, (unsigned) (80 + block)), blockRight = noise ((size_t) c.blockSize, (unsigned) (90 + block));
                    auto pairLeft = blockLeft, pairRight = blockRight;
                    byBlock.processBlock (blockLeft.data(), blockRight.data(), c.blockSize);
                    for (size_t n = 0; n < (size_t) c.blockSize; ++n)
                        byPair.processSamplePair (pairLeft[n], pairRight[n]);

                    SCOPED_TRACE (std::string (c.name) + ", " + std::to_string (numPaths) + " paths, " + nameOf (kernels) + ", block " + std::to_string (block));
                    worst = std::max ({ worst, expectWithinTheRampsDeviation (blockLeft, pairLeft, numPaths),
                                        expectWithinTheRampsDeviation (blockRight, pairRight, numPaths) });
                }

                // Measured: at most 0.22 % (0.15 % while the control intervals of glides within
                // 6 dB were shorter), well within the bound above.
                EXPECT_LT (worst, 0.003) << c.name << ", " << numPaths << " paths, " << nameOf (kernels);

                for (size_t i = 0; i < numPaths; ++i)
                {
                    const auto& a = byBlock.getPathSet()->getFilter (i);
                    const auto& b = byPair.getPathSet()->getFilter (i);
                    EXPECT_TRUE (a.getLeftCoefficients() == b.getLeftCoefficients() && a.getRightCoefficients() == b.getRightCoefficients())
                        << c.name << ", " << numPaths << " paths, path " << i;
                    EXPECT_EQ (a.isUpdateNeeded(), b.isUpdateNeeded()) << c.name;
                    for (size_t k = 0; k < 4; ++k)
                        EXPECT_EQ (a.getSmoothedValue (k).getCurrentValue(), b.getSmoothedValue (k).getCurrentValue()) << c.name << ", glide " << k;
                }
            }
        }
    }

    allowKernels (Kernels::avx512);
}

// Deep peaks and shelves (18 dB of lift or cut) sweeping most of the spectrum within one glide:
// the fastest glides, whose control intervals are a few samples long and set by how fast the
// frequency moves, weighed by the depth (QRVTiravo_GlideRun::controlInterval). The vector runs'
// samples stay within what the ramps allow of the one-by-one samples, and near what they were
// measured at: a ramp strays by about the square of its interval, so a run whose intervals came
// out twice as long as its glides allow (a rate or the depth misjudged) strays about four times
// as far.
TEST (QRVTiravo, FastDeepGlidesInVectorsStayWithinTheirRamps)
{
    // Measured (AVX-512 and AVX2 alike): 0.24 %, 0.033 %, 0.00087 % and 0.015 % of the level.
    struct Case { const char* name; int filterType; float y; float q; double bound; };
    const Case cases[] {
        { "peak, lift", 4, 0.0f, 0.7f, 0.005 },
        { "peak, cut", 4, 1.0f, 0.7f, 0.0007 },
        { "narrow peak, lift", 4, 0.0f, 6.0f, 0.00002 },
        { "high shelf, lift", 6, 0.0f, 0.7f, 0.0003 },
    };

    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        for (const auto& c : cases)
        {
            const std::vector<Path> paths { makePath ({ { 0.05f, c.y, 0.0f, 0.0f }, { 0.95f, c.y, 0.5f, c.y } }, c.filterType, Path::stereoRouting, c.q) };
            QRVTiravo byBlock, byPair;
            prepareForVectors (byBlock, byPair, paths);

            double worst = 0.0;
            for (int block = 0; block < 3; ++block)
            {
                Macros macros;
                macros.morph = block % 2 == 0 ? 1.0f : 0.0f;
                place (byBlock, macros, false, -1, false);
                place (byPair, macros, false, -1, false);

                auto blockLeft = noise (512, (unsigned) (200 + block)), blockRight = noise (512, (unsigned) (210 + block));
                auto pairLeft = blockLeft, pairRight = blockRight;
                byBlock.processBlock (blockLeft.data(), blockRight.data(), 512);
                for (size_t n = 0; n < 512; ++n)
                    byPair.processSamplePair (pairLeft[n], pairRight[n]);

                SCOPED_TRACE (std::string (c.name) + ", " + nameOf (kernels) + ", block " + std::to_string (block));
                worst = std::max ({ worst, expectWithinTheRampsDeviation (blockLeft, pairLeft, 1),
                                    expectWithinTheRampsDeviation (blockRight, pairRight, 1) });
            }

            EXPECT_LT (worst, c.bound) << c.name << ", " << nameOf (kernels);
        }
    }

    allowKernels (Kernels::avx512);
}

// A sample that is not finite reaching gliding filters run in vectors is flushed exactly as by the
// per-sample checks: one in the input (in series and side by side, in one vector pass and in two),
// and one that only the later paths of a long series make
// (twelve paths, more than one vector pass takes at AVX-512: the first eight, flat, run clean; four
// low shelves of +18 dB then take a loud input past the float range). The run again with the
// checks starts from the filters as they were, so no path may have kept what its pass made.
TEST (QRVTiravo, NonFiniteInputWhileGlidingInVectorsIsFlushedLikeTheCheckedRun)
{
    struct Case
    {
        size_t numPaths;
        float level;                // of the input noise
        bool nonFiniteInput;
        bool parallel;
    };

    for (const auto kernels : allKernels)
    {
        allowKernels (kernels);

        for (const Case& c : { Case { 6, 1.0f, true, false }, Case { 12, 1.0e37f, false, false }, Case { 6, 1.0f, true, true },
                               Case { 12, 1.0f, true, true } })
        {
            std::vector<Path> paths;
            for (size_t i = 0; i < c.numPaths; ++i)
            {
                const float x = 0.2f + 0.05f * (float) i;

                if (c.numPaths == 6)
                    paths.push_back (makePath ({ { x, 0.3f, 0.0f, 0.0f }, { 0.5f, 0.8f, 0.0f, 0.0f } }, 4 + (int) i % 3));
                else if (i < 8)
                    paths.push_back (makePath ({ { x, 0.5f, 0.0f, 0.0f }, { 0.6f, 0.5f, 0.0f, 0.0f } }));   // 0 dB peaks
                else
                    paths.push_back (makePath ({ { 0.9f, 0.0f, 0.0f, 0.0f }, { 0.95f, 0.0f, 0.0f, 0.0f } }, 5));
            }

            QRVTiravo byBlock, byPair;
            for (auto* bank : { &byBlock, &byPair })
            {
                bank->prepareToPlay (rate, 512.0f);
                install (*bank, paths);
                place (*bank, {}, c.parallel, -1, true);
                float l = 0.0f, r = 0.0f;
                bank->processSamplePair (l, r);
                Macros macros;
                macros.morph = 0.9f;
                place (*bank, macros, c.parallel, -1, false);
            }

            auto blockLeft = noise (400, 70), blockRight = noise (400, 71);
            for (size_t n = 0; n < 400; ++n)
            {
                blockLeft[n] *= c.level;
                blockRight[n] *= c.level;
            }

            if (c.nonFiniteInput)
            {
                blockLeft[100] = std::numeric_limits<float>::quiet_NaN();
                blockRight[333] = std::numeric_limits<float>::infinity();
            }

            auto pairLeft = blockLeft, pairRight = blockRight;

            byBlock.processBlock (blockLeft.data(), blockRight.data(), 400);
            for (size_t n = 0; n < 400; ++n)
                byPair.processSamplePair (pairLeft[n], pairRight[n]);

            SCOPED_TRACE (std::to_string (c.numPaths) + (c.parallel ? " paths side by side, " : " paths, ") + nameOf (kernels));
            EXPECT_EQ (blockLeft, pairLeft);
            EXPECT_EQ (blockRight, pairRight);

            // The overflow did happen, and was flushed.
            if (! c.nonFiniteInput)
            {
                EXPECT_TRUE (std::any_of (pairLeft.begin(), pairLeft.end(), [] (float x) { return x == 0.0f; }));
            }

            for (size_t i = 0; i < c.numPaths; ++i)
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_EQ (byBlock.getPathSet()->getFilter (i).getSmoothedValue (k).getCurrentValue(),
                               byPair.getPathSet()->getFilter (i).getSmoothedValue (k).getCurrentValue()) << "path " << i;
        }
    }

    allowKernels (Kernels::avx512);
}

// Samples that are not finite reaching filters at rest are flushed exactly as by the per-sample
// checks (that section restarts from silence).
TEST (QRVTiravo, NonFiniteInputAtRestIsFlushedLikeTheCheckedRun)
{
    const std::vector<Path> paths {
        makePath ({ { 0.3f, 0.2f, 0.0f, 0.0f } }, 4, Path::stereoRouting, 1.3f),
        makePath ({ { 0.5f, 0.7f, 0.0f, 0.0f } }, 5, Path::sideRouting),
        makePath ({ { 0.6f, 0.4f, 0.0f, 0.0f } }, 0, Path::leftRouting),
    };

    for (const bool parallel : { false, true })
    {
        QRVTiravo byBlock, byPair;

        for (auto* bank : { &byBlock, &byPair })
        {
            bank->prepareToPlay (rate, 512.0f);
            install (*bank, paths);
            place (*bank, {}, parallel);
            auto warmLeft = noise (300, 8), warmRight = noise (300, 9);
            bank->processBlock (warmLeft.data(), warmRight.data(), 300);
        }

        auto blockLeft = noise (900, 10), blockRight = noise (900, 11);
        blockLeft[100] = std::numeric_limits<float>::quiet_NaN();
        blockRight[400] = std::numeric_limits<float>::infinity();
        blockLeft[700] = -std::numeric_limits<float>::infinity();
        auto pairLeft = blockLeft, pairRight = blockRight;

        byBlock.processBlock (blockLeft.data(), blockRight.data(), 900);
        for (size_t n = 0; n < 900; ++n)
            byPair.processSamplePair (pairLeft[n], pairRight[n]);

        // Bit for bit: in parallel a path's copy passes its unrouted channel on as it came, bad
        // samples included, so the mean is not finite there.
        EXPECT_EQ (std::memcmp (blockLeft.data(), pairLeft.data(), 900 * sizeof (float)), 0) << "parallel " << parallel;
        EXPECT_EQ (std::memcmp (blockRight.data(), pairRight.data(), 900 * sizeof (float)), 0) << "parallel " << parallel;

        // In series the first path filters both channels, so nothing bad gets past it.
        if (! parallel)
        {
            EXPECT_TRUE (std::all_of (blockLeft.begin(), blockLeft.end(), [] (float x) { return std::isfinite (x); }));
            EXPECT_TRUE (std::all_of (blockRight.begin(), blockRight.end(), [] (float x) { return std::isfinite (x); }));
        }
    }
}

//==============================================================================
// Removing, adding or editing one path leaves the other paths' filters running: a bank whose list
// loses and regains a path that filters nothing stays sample for sample with a bank that never had
// it; an edited path keeps its own filter object and memory, and glides to its new place.
TEST (QRVTiravo, ChangingThePathListKeepsTheOtherFilters)
{
    const Path a = makePath ({ { 0.3f, 0.2f, 0.0f, 0.0f } }, 4, Path::stereoRouting, 1.5f);
    const Path idle = makePath ({ { 0.5f, 0.5f, 0.0f, 0.0f } }, 4, 0);
    const Path c = makePath ({ { 0.6f, 0.8f, 0.0f, 0.0f } }, 0, Path::midRouting);

    QRVTiravo changing, reference;
    changing.prepareToPlay (rate, 256.0f);
    reference.prepareToPlay (rate, 256.0f);
    install (changing, { a, idle, c });
    install (reference, { a, c });

    const auto filterA = changing.getPathSet()->getFilters()[0];
    const auto filterC = changing.getPathSet()->getFilters()[2];

    auto runBoth = [&] (unsigned seed)
    {
        const Macros macros;
        place (changing, macros, false, -1, false);
        place (reference, macros, false, -1, false);

        auto left = noise (256, seed), right = noise (256, seed + 100);
        auto refLeft = left, refRight = right;
        changing.processBlock (left.data(), right.data(), 256);
        reference.processBlock (refLeft.data(), refRight.data(), 256);
        EXPECT_EQ (left, refLeft) << "block " << seed;
        EXPECT_EQ (right, refRight) << "block " << seed;
    };

    for (unsigned block = 0; block < 4; ++block)
        runBoth (block);

    install (changing, { a, c });
    EXPECT_EQ (changing.getPathSet()->getFilters()[0], filterA);
    EXPECT_EQ (changing.getPathSet()->getFilters()[1], filterC);
    for (unsigned block = 4; block < 8; ++block)
        runBoth (block);

    install (changing, { idle, a, c });
    EXPECT_EQ (changing.getPathSet()->getFilters()[1], filterA);
    EXPECT_EQ (changing.getPathSet()->getFilters()[2], filterC);
    EXPECT_TRUE (changing.getPathSet()->getFilter (0).isPrepared()) << "a new filter is prepared when installed";
    for (unsigned block = 8; block < 12; ++block)
        runBoth (block);

    // Moving c: its filter stays (not prepared again, so with its memory and its current
    // frequency) and glides from where it was to the new place.
    Path moved = c;
    moved.points.getReference (0).x = 0.4f;
    const float frequencyBefore = filterC->getSmoothedValue (Filter::frequencyIndex).getCurrentValue();
    ASSERT_FALSE (filterC->isUpdateNeeded());

    install (changing, { idle, a, moved });
    EXPECT_EQ (changing.getPathSet()->getFilters()[2], filterC);
    EXPECT_FALSE (filterC->isUpdateNeeded());

    place (changing, {}, false, -1, false);
    EXPECT_EQ (filterC->getSmoothedValue (Filter::frequencyIndex).getCurrentValue(), frequencyBefore);
    EXPECT_EQ (filterC->getSmoothedValue (Filter::frequencyIndex).getCountdown(), 511);
    EXPECT_NEAR (filterC->getSmoothedValue (Filter::frequencyIndex).getTargetValue(),
                 (double) expectedPlacement (moved, {}).frequency, 1.0e-3);
}

// Paths the bank cannot place or filter pass the signal untouched: no points, a type that names
// no filter mode, a routing outside 1..5. With no paths at all every mode passes the signal.
TEST (QRVTiravo, PathsThatCannotRunPassTheSignalUntouched)
{
    Path pointless = makePath ({});
    const Path unknownType = makePath ({ { 0.5f, 0.1f, 0.0f, 0.0f } }, 42);
    const Path negativeType = makePath ({ { 0.5f, 0.1f, 0.0f, 0.0f } }, -3);
    const Path unrouted = makePath ({ { 0.5f, 0.1f, 0.0f, 0.0f } }, 4, 9);

    const std::vector<std::vector<Path>> lists { {}, { pointless, unknownType }, { negativeType, unrouted } };

    for (const auto& paths : lists)
    {
        for (const bool parallel : { false, true })
        {
            QRVTiravo bank;
            bank.prepareToPlay (rate, 512.0f);
            install (bank, paths);
            Macros macros;
            macros.morph = 0.5f;
            place (bank, macros, parallel);

            const auto inputLeft = noise (600, 5), inputRight = noise (600, 6);
            auto left = inputLeft, right = inputRight;
            bank.processBlock (left.data(), right.data(), 600);
            EXPECT_EQ (left, inputLeft) << paths.size() << " paths, parallel " << parallel;
            EXPECT_EQ (right, inputRight) << paths.size() << " paths, parallel " << parallel;
        }
    }

    // Soloing an unrouted path plays the difference it makes: nothing.
    QRVTiravo bank;
    bank.prepareToPlay (rate, 512.0f);
    install (bank, { unrouted });
    place (bank, {}, false, 0);
    float left = 0.3f, right = -0.2f;
    bank.processSamplePair (left, right);
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.0f);
}

// Macro values that are not finite fall back to neutral ones (morph 0, shift 0, pinch 0, scale 1,
// spread 0) instead of reaching the filters.
TEST (QRVTiravo, NonFiniteMacrosAreNeutral)
{
    Path path = makePath ({ { 0.3f, 0.2f, 0.0f, 0.0f } });
    path.points.add (straightTo (path.points[0], 0.8f, 0.6f));

    QRVTiravo bank;
    bank.prepareToPlay (rate, 512.0f);
    install (bank, { path });

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    bank.setParameters (QRVTiravo::Scale18dB, nan, inf, nan, -inf, nan, false, false, -1, true);
    const auto targets = targetsOf (bank, 0);
    const auto expected = expectedPlacement (path, {});

    EXPECT_NEAR (targets.frequency, (double) expected.frequency, 2.0e-6 * (double) expected.frequency);
    EXPECT_NEAR (20.0 * std::log10 ((double) targets.gain), (double) expected.gainDecibels, 2.0e-5);
    EXPECT_EQ (targets.spread, 0.0f);
}

// The display's refresh request rises when the combination switches, until the display clears it.
TEST (QRVTiravo, SwitchingTheCombinationRequestsARedraw)
{
    QRVTiravo bank;
    bank.prepareToPlay (rate, 512.0f);
    EXPECT_FALSE (bank.isDisplayRefreshRequested());

    place (bank, {}, false);
    EXPECT_FALSE (bank.isDisplayRefreshRequested());
    place (bank, {}, true);
    EXPECT_TRUE (bank.isParallel());
    EXPECT_TRUE (bank.isDisplayRefreshRequested());

    bank.clearDisplayRefreshRequest();
    place (bank, {}, true);
    EXPECT_FALSE (bank.isDisplayRefreshRequested());
}

} // namespace
} // namespace QRVTiravoTest
