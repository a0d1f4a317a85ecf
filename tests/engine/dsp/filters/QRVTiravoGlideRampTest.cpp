#include "engine/dsp/filters/QRVTiravo_GlideRun.h"

#include "engine/dsp/dynamics/QRVSmoothedValue.h"
#include "engine/dsp/filters/QRVIIRCoefficients.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace QRVTiravoGlideRampTest
{
namespace
{

// The gliding run ramps each coefficient linearly between exact sets made every control
// interval, in the form its sections run them: side by side at AVX2 the direct form b0, b1, b2,
// a1, a2; in series at AVX2, and at AVX-512, the memories' form b0, c1 = b1 - a1 b0,
// c2 = b2 - a2 b0, a1, a2. Both are checked.
// Here the ramp's own arithmetic (step = (target - set) x (1 / count), added once a sample) is
// followed in double, as the kernel runs it, and every set it passes through is checked: against
// the stability triangle, and against the exact set of the same sample.

using Set = std::array<double, 5>;  // b0, b1, b2, a1, a2

Set exactSet (QRVFilterMode mode, double rate, double frequency, double q, double gain)
{
    QRVIIRCoefficients c;
    c.setCoefficients (mode, rate, frequency, q, gain);
    return { c.getB0(), c.getB1(), c.getB2(), c.getA1(), c.getA2() };
}

enum class Form { direct, memories };
constexpr Form forms[] { Form::direct, Form::memories };

const char* nameOf (Form form)
{
    return form == Form::direct ? "direct form" : "memories' form";
}

/** A set in the form the sections run it, and back. */
Set runForm (const Set& s, Form form)
{
    if (form == Form::direct)
        return s;

    return { s[0], std::fma (-s[3], s[0], s[1]), std::fma (-s[4], s[0], s[2]), s[3], s[4] };
}

Set directForm (const Set& r, Form form)
{
    if (form == Form::direct)
        return r;

    return { r[0], r[1] + r[3] * r[0], r[2] + r[4] * r[0], r[3], r[4] };
}

/** The sets a ramp of count samples takes from fromSet to toSet, as the kernel steps them. */
std::vector<Set> rampOf (const Set& fromSet, const Set& toSet, int count, Form form)
{
    std::vector<Set> sets;
    const Set from = runForm (fromSet, form), to = runForm (toSet, form);
    Set set = from, step {};
    const double perStep = 1.0 / (double) count;

    for (size_t c = 0; c < 5; ++c)
        step[c] = (to[c] - set[c]) * perStep;

    for (int n = 0; n < count - 1; ++n)
    {
        for (size_t c = 0; c < 5; ++c)
            set[c] = set[c] + step[c];
        sets.push_back (directForm (set, form));
    }

    sets.push_back (toSet);    // the ramp ends exactly on the exact set
    return sets;
}

/** Strictly inside the triangle |a2| < 1, |a1| < 1 + a2: both poles inside the unit circle. */
bool isStable (const Set& s)
{
    return std::abs (s[4]) < 1.0 && std::abs (s[3]) < 1.0 + s[4];
}

double magnitudeDecibels (const Set& s, double w)
{
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = z1 * z1;
    const auto numerator = s[0] + s[1] * z1 + s[2] * z2;
    const auto denominator = 1.0 + s[3] * z1 + s[4] * z2;
    return 20.0 * std::log10 (std::abs (numerator) / std::abs (denominator));
}

constexpr QRVFilterMode modes[] { QRVFilterMode::peak, QRVFilterMode::lowShelf, QRVFilterMode::highShelf };

// Every set on a ramp between two stable sets is stable: (a1, a2) moves on the straight line
// between two points of the stability triangle, which is convex (alike in either form). Checked along ramps between sets
// drawn from the whole range the recipes take: frequency from the filter's 2.5 Hz to its top
// clamp (0.995 x half the rate), Q and gain at the limits the recipes clamp to and between, every
// mode the run takes (peak, low and high shelf), at three rates; pairs of every kind (one
// parameter apart, random) and ramps from one sample to the longest interval.
TEST (QRVTiravoGlideRamp, EverySetOnARampBetweenStableSetsIsStable)
{
    const double rates[] { 44100.0, 96000.0, 192000.0 };
    const double qs[] { 1.0e-6, 1.0e-3, 0.1, 0.70710678, 1.0, 4.0, 40.0, 1.0e3, 1.0e6 };
    const double gains[] { 1.0e-5, 1.0e-3, 0.125, 0.5, 1.0, 2.0, 8.0, 1.0e3, 1.0e5 };
    constexpr int numFrequencies = 14;

    std::mt19937 random (11);
    int ramps = 0, unstable = 0;

    for (const double rate : rates)
    {
        const double top = 0.995 * rate / 2.0;
        std::vector<double> frequencies;
        for (int i = 0; i < numFrequencies; ++i)
            frequencies.push_back (2.5 * std::pow (top / 2.5, (double) i / (numFrequencies - 1)));

        for (const auto mode : modes)
        {
            std::vector<Set> sets;
            for (const double f : frequencies)
                for (const double q : qs)
                    for (const double g : gains)
                        sets.push_back (exactSet (mode, rate, f, q, g));

            for (const auto& s : sets)
                ASSERT_TRUE (isStable (s)) << "an exact set is not stable";

            // Neighbours in the table (one parameter apart) and random pairs.
            std::uniform_int_distribution<size_t> any (0, sets.size() - 1);
            for (size_t i = 0; i < sets.size(); ++i)
            {
                const size_t partners[] { (i + 1) % sets.size(), (i + std::size (gains)) % sets.size(),
                                          (i + std::size (gains) * std::size (qs)) % sets.size(), any (random), any (random), any (random) };

                for (const size_t j : partners)
                    for (const int count : { 1, 2, 7, 16, QRVTiravo_GlideRun::longestInterval })
                    {
                        ++ramps;
                        for (const auto& s : rampOf (sets[i], sets[j], count, Form::memories))
                            unstable += isStable (s) ? 0 : 1;
                    }
            }
        }
    }

    EXPECT_GT (ramps, 50000);
    EXPECT_EQ (unstable, 0);
}

/** A filter's glide from one placement to another, sample by sample, as QRVMultiFilter ticks it,
    with the exact set at each sample and the set the ramp gives there (exact sets at the first
    sample, every interval after it (the interval that controlInterval gives for the glide) and
    where the glide stops), as the gliding run makes them. */
struct Glide
{
    QRVFilterMode mode;
    double rate;
    float frequency[2], q[2], gain[2];
};

/** Frequencies about a set's centre (a peak's, or a shelf's corner) at which to measure it, as
    the grid of the whole band is much wider than a sharp peak (a ninth of an octave against
    1.44 / Q octaves between a peak's half-gain points, about Q 13 and beyond): 41 points from four
    bandwidths below the centre to four above, a fifth of a bandwidth apart, within the band. */
std::vector<double> frequenciesNear (double centre, double q, double rate)
{
    const double bandwidth = std::min (2.0 / std::log (2.0) * std::asinh (0.5 / std::max (q, 1.0e-3)), 1.0);   // octaves, at most one
    std::vector<double> frequencies;
    for (int k = -20; k <= 20; ++k)
        frequencies.push_back (std::clamp (centre * std::exp2 (0.2 * k * bandwidth), 1.0, 0.4999 * rate));
    return frequencies;
}

double worstDeviationDecibels (const Glide& glide, Form form, bool acrossAStop, int& intervalUsed)
{
    const int steps = (int) std::floor (glide.rate * 0.0058049885556101799);
    QRVSmoothedValue frequency, q, gain;
    frequency.setMultiplicative (true);

    for (auto* ramp : { &frequency, &q, &gain })
        ramp->reset (steps);

    frequency.setCurrentAndTargetValue (glide.frequency[0]);
    q.setCurrentAndTargetValue (glide.q[0]);
    gain.setCurrentAndTargetValue (glide.gain[0]);
    frequency.setTargetValue (glide.frequency[1]);
    q.setTargetValue (glide.q[1]);
    gain.setTargetValue (glide.gain[1]);

    auto relativeRate = [] (const QRVSmoothedValue& ramp)
    {
        return std::abs ((double) ramp.getStep()) / std::min (std::abs ((double) ramp.getCurrentValue()), std::abs ((double) ramp.getTargetValue()));
    };

    const double top = 0.995 * glide.rate / 2.0;
    const double highest = std::min (top, (double) std::max (glide.frequency[0], glide.frequency[1]));
    double depth = 1.0;
    for (const float g : glide.gain)
        depth = std::max ({ depth, std::sqrt ((double) g), 1.0 / std::sqrt ((double) g) });

    const QRVTiravo_GlideRun::Glide measures { std::abs (std::log ((double) frequency.getStep())), relativeRate (q), relativeRate (gain),
                                               std::max (glide.q[0], glide.q[1]), 2.0 * 3.14159265358979323846 * highest / glide.rate,
                                               depth, glide.mode != QRVFilterMode::peak };
    const int interval = QRVTiravo_GlideRun::controlInterval (measures, acrossAStop);
    intervalUsed = interval;

    std::vector<Set> exact;
    std::vector<std::vector<double>> near;
    for (int n = 0; n < steps + interval; ++n)
    {
        const double f = std::clamp ((double) frequency.getNextValue(), 2.5, top);
        const double qn = q.getNextValue();
        exact.push_back (exactSet (glide.mode, glide.rate, f, qn, gain.getNextValue()));
        near.push_back (frequenciesNear (f, qn, glide.rate));
    }

    // Segments end every interval and (but across a stop) where the glide stops (its last tick,
    // at sample steps - 1), so that no ramp runs across that corner. That tick also jumps: it
    // takes the target, where the float steps before it lead within their roundings (up to about
    // steps x 2^-24 of the frequency), and a ramp that ends on it spreads the jump over its
    // segment whatever its length. For a sharp deep peak that jump alone is more than 0.05 dB
    // (0.38 dB for a cut of Q 60 and 72 dB at 192 kHz moving 5000 to 5010 Hz, 0.06 dB for one
    // of Q 54.8 and 30 dB at 96 kHz moving 17483 to 17591 Hz), which no control interval mends;
    // the glides drawn here stay clear of it.
    std::vector<Set> ramped { exact[0] };
    for (size_t n = 1; n < exact.size();)
    {
        size_t count = std::min ((size_t) interval, exact.size() - n);
        if (n < (size_t) steps && ! acrossAStop)
            count = std::min (count, (size_t) steps - n);
        for (const auto& s : rampOf (ramped.back(), exact[n + count - 1], (int) count, form))
            ramped.push_back (s);
        n += count;
    }

    // Every set is measured across the whole band and densely about its own centre frequency.
    double worst = 0.0;
    for (size_t n = 0; n < exact.size(); ++n)
    {
        auto measure = [&] (double f)
        {
            const double w = 2.0 * 3.14159265358979323846 * f / glide.rate;
            worst = std::max (worst, std::abs (magnitudeDecibels (ramped[n], w) - magnitudeDecibels (exact[n], w)));
        };

        for (int k = 0; k < 120; ++k)
            measure (10.0 * std::pow (0.49 * glide.rate / 10.0, k / 119.0));
        for (const double f : near[n])
            measure (f);
    }

    return worst;
}

// The control interval keeps every set on a ramp within 0.05 dB of the exact set of the same
// sample, at every frequency: for glides of every speed, from Morph's usual small moves to a jump
// across the whole range (10 Hz to 22 kHz in one glide), narrow and wide Q, cuts and boosts,
// every mode, near half the rate and into the top clamp, at the rates the bank runs (with and
// without oversampling). A slow glide (a step of a Morph sweep) takes an interval as long as the
// whole glide. The same with segments that a glide's stop falls inside, at the interval across a
// stop. Both forms. Measured (on the grid and about each set's centre alike): at most 0.025 dB (a peak moved by Morph along a strongly bent
// segment, at 96 kHz), and 0.017 dB across a stop (a high shelf moved so). The deep cut and the
// sharp shelf strayed 0.17 dB and 0.9 dB while the intervals took no account of the depth and of
// a shelf's gain.
TEST (QRVTiravoGlideRamp, TheControlIntervalKeepsTheResponseWithinFiveHundredthsOfADecibel)
{
    const double rates[] { 44100.0, 48000.0, 96000.0 };
    struct Move { float frequency[2], q[2], decibels[2]; bool slow; };
    const Move moves[] {
        { { 1000.0f, 1040.0f }, { 1.0f, 1.0f }, { 6.0f, 5.5f }, true },       // a Morph sweep's step
        { { 200.0f, 400.0f }, { 1.0f, 1.0f }, { 6.0f, -6.0f }, false },
        { { 10.0f, 22000.0f }, { 1.0f, 1.0f }, { 18.0f, -18.0f }, false },
        { { 22000.0f, 10.0f }, { 0.7f, 3.0f }, { -36.0f, 36.0f }, false },
        { { 3000.0f, 2500.0f }, { 12.0f, 12.0f }, { 18.0f, 18.0f }, false },
        { { 500.0f, 520.0f }, { 40.0f, 40.0f }, { -18.0f, -18.0f }, false },
        { { 100.0f, 8000.0f }, { 0.2f, 8.0f }, { 0.0f, 24.0f }, false },
        { { 5000.0f, 5000.0f }, { 1.0f, 1.0f }, { -48.0f, 48.0f }, false },
        { { 5000.0f, 5000.0f }, { 0.1f, 30.0f }, { 12.0f, 12.0f }, false },
        { { 15000.0f, 22050.0f }, { 1.0f, 1.0f }, { 4.0f, -4.0f }, false },     // into the top clamp
        { { 20000.0f, 22000.0f }, { 1.2f, 1.2f }, { 6.0f, 6.0f }, false },
        { { 275.0f, 81.0f }, { 0.6f, 0.6f }, { -34.6f, -34.6f }, false },       // a deep cut: the stray grows with the depth
        { { 1140.0f, 1195.5f }, { 12.8f, 12.8f }, { 13.9f, 34.8f }, false },    // a sharp shelf's gain moves its poles
        { { 4136.0f, 2983.0f }, { 1.46f, 1.53f }, { 8.8f, 9.2f }, false },      // Morph along a strongly bent segment
    };

    for (const auto form : forms)
        for (const double rate : rates)
            for (const auto mode : modes)
                for (const auto& move : moves)
                {
                    const Glide glide { mode, rate, { move.frequency[0], move.frequency[1] }, { move.q[0], move.q[1] },
                                        { std::pow (10.0f, move.decibels[0] / 20.0f), std::pow (10.0f, move.decibels[1] / 20.0f) } };
                    SCOPED_TRACE (std::string (nameOf (form)) + ", mode " + std::to_string ((int) mode) + ", " + std::to_string (rate) + " Hz, "
                                  + std::to_string (move.frequency[0]) + " to " + std::to_string (move.frequency[1]) + " Hz");

                    int interval = 0, intervalAcrossAStop = 0;
                    EXPECT_LE (worstDeviationDecibels (glide, form, false, interval), 0.05) << "interval " << interval;
                    EXPECT_LE (worstDeviationDecibels (glide, form, true, intervalAcrossAStop), 0.05)
                        << "across a stop, interval " << intervalAcrossAStop;

                    // A slow glide runs from its start to its stop as one segment.
                    if (move.slow)
                    {
                        EXPECT_GE (interval, (int) std::floor (rate * 0.0058049885556101799));
                    }
                }
}

// The same over random glides across the whole range a path reaches: every mode, rates from 44.1
// to 192 kHz, frequencies from 10 Hz to 22 kHz (still, a few octaves or anywhere), Q from 0.05 to
// 60 and gains to +-36 dB and (one in three) +-72 dB, each still or gliding. Measured: at most
// 0.031 dB within a glide and 0.008 dB across a stop (0.037 dB and 0.026 dB over 4500 glides
// drawn so from other seeds).
TEST (QRVTiravoGlideRamp, RandomGlidesAcrossTheWholeRangeStayWithinFiveHundredthsOfADecibel)
{
    const double rates[] { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    std::mt19937 random (23);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    auto between = [&] (double low, double high) { return low * std::pow (high / low, unit (random)); };

    for (int i = 0; i < 120; ++i)
    {
        const auto mode = modes[random() % std::size (modes)];
        const double rate = rates[random() % std::size (rates)];
        const float from = (float) between (10.0, 22000.0);
        const double kind = unit (random);
        const float to = std::clamp (kind < 0.2 ? from : (float) (kind < 0.6 ? from * std::pow (2.0, 6.0 * unit (random) - 3.0) : between (10.0, 22000.0)),
                                     10.0f, 22000.0f);
        const float q = (float) between (0.05, 60.0);
        const float q2 = unit (random) < 0.6 ? q : (float) between (0.05, 60.0);
        const double span = unit (random) < 0.3 ? 72.0 : 36.0;
        const double decibels = span * (2.0 * unit (random) - 1.0);
        const double decibels2 = unit (random) < 0.4 ? decibels : span * (2.0 * unit (random) - 1.0);
        const Glide glide { mode, rate, { from, to }, { q, q2 },
                            { (float) std::pow (10.0, decibels / 20.0), (float) std::pow (10.0, decibels2 / 20.0) } };

        for (const auto form : forms)
        {
            SCOPED_TRACE (std::string (nameOf (form)) + ", mode " + std::to_string ((int) mode) + ", " + std::to_string (rate) + " Hz, "
                          + std::to_string (from) + " to " + std::to_string (to) + " Hz, Q " + std::to_string (q) + " to " + std::to_string (q2)
                          + ", " + std::to_string (decibels) + " to " + std::to_string (decibels2) + " dB");

            int interval = 0, intervalAcrossAStop = 0;
            EXPECT_LE (worstDeviationDecibels (glide, form, false, interval), 0.05) << "interval " << interval;
            EXPECT_LE (worstDeviationDecibels (glide, form, true, intervalAcrossAStop), 0.05) << "across a stop, interval " << intervalAcrossAStop;
        }
    }
}



// Peaks of Q 1 to 2, whose moves along the frequency axis count less than Q times (the root of Q,
// QRVTiravo_GlideSpeedHelpers::glideSpeeds): random glides drawn as above but for the mode and Q.
// Measured: at most 0.034 dB within a glide and 0.021 dB across a stop (0.038 dB and 0.025 dB
// over 1200 glides drawn so, but of Q 1 to 2.5, from another seed). And sharp peaks beyond, near
// half the rate, which keep nearly Q times: a deep cut of Q 39 gliding up to 22 kHz at 176.4 kHz
// strayed 0.07 dB at the interval that the root of its Q gave, and one of Q 60 0.09 dB.
TEST (QRVTiravoGlideRamp, PeaksOfQOneToTwoAndSharpPeaksNearHalfTheRateStayWithinFiveHundredthsOfADecibel)
{
    const double rates[] { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
    std::mt19937 random (29);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    auto between = [&] (double low, double high) { return low * std::pow (high / low, unit (random)); };
    std::vector<Glide> glides;

    for (int i = 0; i < 60; ++i)
    {
        const double rate = rates[random() % std::size (rates)];
        const float from = (float) between (10.0, 22000.0);
        const float to = std::clamp ((float) (unit (random) < 0.5 ? from * std::pow (2.0, 6.0 * unit (random) - 3.0) : between (10.0, 22000.0)), 10.0f, 22000.0f);
        const float q = (float) between (1.0, 2.0);
        const float q2 = unit (random) < 0.6 ? q : (float) between (1.0, 2.0);
        const double span = unit (random) < 0.3 ? 72.0 : 36.0;
        const double decibels = span * (2.0 * unit (random) - 1.0);
        const double decibels2 = unit (random) < 0.4 ? decibels : span * (2.0 * unit (random) - 1.0);
        glides.push_back ({ QRVFilterMode::peak, rate, { from, to }, { q, q2 },
                            { (float) std::pow (10.0, decibels / 20.0), (float) std::pow (10.0, decibels2 / 20.0) } });
    }

    for (const double rate : { 176400.0, 192000.0 })
        for (const float q : { 16.0f, 38.6f, 60.0f })
            for (const float decibels : { -38.7f, 18.0f })
            {
                const float gain = std::pow (10.0f, decibels / 20.0f);
                glides.push_back ({ QRVFilterMode::peak, rate, { 10528.0f, 22000.0f }, { q, q }, { gain, gain } });
            }

    // A sharp peak close to half the rate with its gain moving as well.
    glides.push_back ({ QRVFilterMode::peak, 176400.0, { 21800.0f, 22000.0f }, { 47.0f, 47.0f },
                        { std::pow (10.0f, 18.0f / 20.0f), std::pow (10.0f, 26.0f / 20.0f) } });

    for (const auto& glide : glides)
        for (const auto form : forms)
        {
            SCOPED_TRACE (std::string (nameOf (form)) + ", " + std::to_string (glide.rate) + " Hz, " + std::to_string (glide.frequency[0]) + " to "
                          + std::to_string (glide.frequency[1]) + " Hz, Q " + std::to_string (glide.q[0]) + " to " + std::to_string (glide.q[1])
                          + ", gain " + std::to_string (glide.gain[0]) + " to " + std::to_string (glide.gain[1]));

            int interval = 0, intervalAcrossAStop = 0;
            EXPECT_LE (worstDeviationDecibels (glide, form, false, interval), 0.05) << "interval " << interval;
            EXPECT_LE (worstDeviationDecibels (glide, form, true, intervalAcrossAStop), 0.05) << "across a stop, interval " << intervalAcrossAStop;
        }
}

}
}
