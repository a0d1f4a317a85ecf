#include "dsplib/blep/BlepOscillator.h"
#include "dsplib/sigdsp/FftCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <ostream>
#include <vector>

namespace BlepOscillatorTest
{
namespace
{

namespace
{
using Waveform = BlepOscillator::Waveform;

constexpr double pi = 3.14159265358979323846;
constexpr double sampleRate = 48000.0;
constexpr double frequency = 1234.5;
constexpr int length = 65536;

double fractionOf (double x)
{
    return x - std::floor (x);
}

double triangleAt (double t)
{
    if (t < 0.25)
        return 4.0 * t;
    if (t < 0.75)
        return 2.0 - 4.0 * t;
    return 4.0 * t - 4.0;
}

/** Straight line through (x0, y0) and (x1, y1), at x. */
double lineAt (double x, double x0, double y0, double x1, double y1)
{
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

/** The shapes without band limiting, from their plain descriptions, at phase t and width w. */
double naiveShape (Waveform waveform, double t, double w)
{
    switch (waveform)
    {
        case BlepOscillator::Sine: return std::sin (2.0 * pi * t);
        case BlepOscillator::Cosine: return std::cos (2.0 * pi * t);
        case BlepOscillator::Triangle: return triangleAt (t);
        case BlepOscillator::Square: return t < 0.5 ? 1.0 : -1.0;
        case BlepOscillator::Rectangle: return t < w ? 2.0 - 2.0 * w : -2.0 * w;
        case BlepOscillator::Saw: return 2.0 * fractionOf (t + 0.5) - 1.0;
        case BlepOscillator::Ramp: return 1.0 - 2.0 * t;
        case BlepOscillator::Triangle2:
            // Up from 0 to the peak at w/2, down to the trough at 1 - w/2, up to 0.
            if (t < w / 2)
                return lineAt (t, 0.0, 0.0, w / 2, 1.0);
            if (t < 1.0 - w / 2)
                return lineAt (t, w / 2, 1.0, 1.0 - w / 2, -1.0);
            return lineAt (t, 1.0 - w / 2, -1.0, 1.0, 0.0);
        case BlepOscillator::Square2:
        {
            // Two half-amplitude squares, the second (1 - w)/2 of a cycle later.
            const double start = fractionOf (t + 0.875 + (w - 0.5) * 0.25);
            const auto square = [] (double x) { return x < 0.5 ? 0.5 : -0.5; };
            return square (start) + square (fractionOf (start + (1.0 - w) * 0.5));
        }
        case BlepOscillator::HalfRectifiedSine: return 2.0 * std::max (0.0, std::sin (2.0 * pi * t)) - 2.0 / pi;
        case BlepOscillator::FullRectifiedSine: return 2.0 * std::fabs (std::sin (pi * (t + 0.25))) - 4.0 / pi;
        case BlepOscillator::TrianglePulse:
        {
            // A triangle of height 2 and base w centred on t = 0.75, lowered by its mean w.
            const double x = fractionOf (t + 0.75 + w / 2);
            return (x < w ? 2.0 - std::fabs (4.0 * x / w - 2.0) : 0.0) - w;
        }
        case BlepOscillator::Trapezoid: return std::clamp (2.0 * triangleAt (t), -1.0, 1.0);
        case BlepOscillator::Trapezoid2: return std::clamp (triangleAt (t) / (1.0 - w), -1.0, 1.0);
    }
    return 0.0;
}

/** Jumps and corners per cycle of each shape at the default width: each corrected point touches
    the sample on either side of it. */
int correctedPointsPerCycle (Waveform waveform)
{
    constexpr int points[] = { 0, 0, 2, 2, 2, 1, 1, 2, 4, 2, 1, 3, 4, 4 };
    return points[int (waveform)];
}

std::vector<double> render (BlepOscillator& oscillator, int count)
{
    std::vector<double> samples (static_cast<std::size_t> (count));
    for (auto& s : samples)
        s = oscillator.getAndInc();
    return samples;
}

std::vector<double> renderNaive (Waveform waveform, double dt, double width, int count)
{
    std::vector<double> samples (static_cast<std::size_t> (count));
    double t = 0.0;
    for (auto& s : samples)
    {
        s = naiveShape (waveform, t, width);
        t = fractionOf (t + dt);
    }
    return samples;
}

/** Energy of the windowed spectrum outside the harmonics of the fundamental below Nyquist (and
    outside DC): what aliasing folds back between them. */
double aliasEnergy (const std::vector<double>& samples, double fundamental, double upTo = sampleRate / 2)
{
    const int n = int (samples.size());
    std::vector<double> spectrum (samples.size());
    for (int i = 0; i < n; ++i)
    {
        // Seven-term Blackman-Harris window: leakage below -180 dB beyond seven bins, so that even
        // the weak aliases of the corrected shapes stand above the leakage of the harmonics.
        constexpr double terms[] = { 0.27105140069342, -0.43329793923448, 0.21812299954311, -0.06592544638803,
                                     0.01081174209837, -0.00077658482522, 0.00001388721735 };
        double window = 0.0;
        for (int k = 0; k < 7; ++k)
            window += terms[k] * std::cos (2.0 * pi * k * i / n);
        spectrum[std::size_t (i)] = samples[std::size_t (i)] * window;
    }
    sigdsp::fft_real (n, 1, spectrum.data());

    const double binsPerHarmonic = fundamental / sampleRate * n;
    constexpr double guardBins = 10.0;
    double energy = 0.0;
    for (int bin = 1; bin < std::min (n / 2, int (upTo / sampleRate * n)); ++bin)
    {
        const double harmonic = std::round (bin / binsPerHarmonic);
        if (std::fabs (bin - harmonic * binsPerHarmonic) <= guardBins)
            continue;
        const double re = spectrum[std::size_t (2 * bin)], im = spectrum[std::size_t (2 * bin + 1)];
        energy += re * re + im * im;
    }
    return energy;
}

/** Frequency from the rising zero crossings, each placed by linear interpolation. */
double zeroCrossingFrequency (const std::vector<double>& samples)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
    {
        if (samples[i - 1] < 0.0 && samples[i] >= 0.0)
        {
            const double time = double (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (crossings == 0)
                first = time;
            last = time;
            ++crossings;
        }
    }
    return crossings > 1 ? (crossings - 1) * sampleRate / (last - first) : 0.0;
}

struct Shape
{
    Waveform waveform;
    double width;

    friend std::ostream& operator<< (std::ostream& out, const Shape& s)
    {
        return out << "waveform " << int (s.waveform) << ", width " << s.width;
    }
};

std::vector<Shape> allShapes()
{
    std::vector<Shape> shapes;
    for (int w = BlepOscillator::Sine; w <= BlepOscillator::Trapezoid2; ++w)
        shapes.push_back ({ Waveform (w), 0.5 });
    for (auto w : { BlepOscillator::Rectangle, BlepOscillator::Triangle2, BlepOscillator::Square2,
                    BlepOscillator::TrianglePulse, BlepOscillator::Trapezoid2 })
        shapes.push_back ({ w, 0.3 });
    return shapes;
}

class BlepOscillatorShapes : public ::testing::TestWithParam<Shape>
{
protected:
    std::vector<double> renderShape() const
    {
        BlepOscillator oscillator;
        oscillator.setSampleRate (sampleRate);
        oscillator.setFrequency (frequency);
        oscillator.setWaveform (GetParam().waveform);
        oscillator.setPulseWidth (GetParam().width);
        return render (oscillator, length);
    }
};
} // namespace

//==============================================================================
TEST_P (BlepOscillatorShapes, PlaysTheSetFrequency)
{
    EXPECT_NEAR (zeroCrossingFrequency (renderShape()), frequency, frequency * 2e-5);
}

// The corrections only touch the samples next to a jump or corner: everywhere else the output is
// the plain shape, and the touched samples are at most two per corrected point and cycle.
TEST_P (BlepOscillatorShapes, EqualsThePlainShapeAwayFromItsJumpsAndCorners)
{
    const auto [waveform, width] = GetParam();
    const auto band = renderShape();
    const auto plain = renderNaive (waveform, frequency / sampleRate, width, length);

    int touched = 0;
    for (std::size_t i = 0; i < band.size(); ++i)
        if (std::fabs (band[i] - plain[i]) > 1e-9)
            ++touched;

    const double cycles = length * frequency / sampleRate;
    EXPECT_LE (touched, 2 * correctedPointsPerCycle (waveform) * int (std::ceil (cycles + 1)));
}

// FFT of 65536 samples at 1234.5 Hz / 48 kHz: what folds back between the harmonics stays far
// below what the plain shape folds back. Two-sample residuals work best far from Nyquist: the
// aliases are some 50 dB down below 4 kHz, 30 dB below a quarter of the rate and 12 to 17 dB
// down over the whole band, where those close to Nyquist dominate.
class BlepOscillatorAliasing : public BlepOscillatorShapes
{
};

TEST_P (BlepOscillatorAliasing, AliasesFarLessThanThePlainShape)
{
    const auto [waveform, width] = GetParam();

    const auto band = renderShape();
    const auto plain = renderNaive (waveform, frequency / sampleRate, width, length);
    const auto reductionDb = [&] (double upTo)
    {
        return 10.0 * std::log10 (aliasEnergy (plain, frequency, upTo) / aliasEnergy (band, frequency, upTo));
    };

    EXPECT_GE (reductionDb (4000.0), 40.0);
    EXPECT_GE (reductionDb (sampleRate / 4), 25.0);
    EXPECT_GE (reductionDb (sampleRate / 2), 10.0);
}

INSTANTIATE_TEST_SUITE_P (Waveforms, BlepOscillatorShapes, ::testing::ValuesIn (allShapes()));

// Every shape but the two sines, which have nothing to alias.
INSTANTIATE_TEST_SUITE_P (Waveforms, BlepOscillatorAliasing, ::testing::ValuesIn ([] {
    auto shapes = allShapes();
    shapes.erase (shapes.begin(), shapes.begin() + 2);
    return shapes;
}()));

//==============================================================================
TEST (BlepOscillator, StartsAsASilentSineAtADefinedRate)
{
    BlepOscillator oscillator;
    EXPECT_EQ (oscillator.getFreqInHz(), 0.0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (oscillator.getAndInc(), 0.0);

    // A frequency set before any rate uses the default rate; a later rate keeps the frequency.
    oscillator.setFrequency (441.0);
    EXPECT_DOUBLE_EQ (oscillator.getFreqInHz(), 441.0);
    EXPECT_NEAR (oscillator.getAndInc(), 0.0, 1e-15);
    EXPECT_NEAR (oscillator.get(), std::sin (2.0 * pi * 441.0 / BlepOscillator::DEFAULT_SAMPLE_RATE), 1e-15);

    oscillator.setSampleRate (96000.0);
    EXPECT_DOUBLE_EQ (oscillator.getFreqInHz(), 441.0);
    oscillator.setdt (0.125);
    EXPECT_DOUBLE_EQ (oscillator.getFreqInHz(), 12000.0);
}

TEST (BlepOscillator, PlaysASineAtAQuarterOfTheRateAndAbove)
{
    BlepOscillator oscillator;
    oscillator.setSampleRate (sampleRate);
    for (const double hz : { sampleRate / 4, 15000.0 })
    {
        oscillator.setFrequency (hz);
        for (int w = BlepOscillator::Sine; w <= BlepOscillator::Trapezoid2 + 1; ++w)
        {
            oscillator.setWaveform (Waveform (w));
            for (const double phase : { 0.0, 0.1, 0.37, 0.5, 0.81 })
            {
                oscillator.sync (phase);
                EXPECT_EQ (oscillator.get(), std::sin (2.0 * pi * phase)) << "waveform " << w << " at " << hz << " Hz";
            }
        }
    }

    // Just below, the waveform plays; a value outside the enumeration is silent.
    oscillator.setFrequency (11999.0);
    oscillator.sync (0.25);
    oscillator.setWaveform (BlepOscillator::Square);
    EXPECT_EQ (oscillator.get(), 1.0);
    oscillator.setWaveform (Waveform (14));
    EXPECT_EQ (oscillator.get(), 0.0);
}

TEST (BlepOscillator, StepResidualsAtAndAwayFromTheJumps)
{
    BlepOscillator oscillator;
    oscillator.setdt (0.01);
    oscillator.setWaveform (BlepOscillator::Square);

    oscillator.sync (0.25);
    EXPECT_EQ (oscillator.get(), 1.0);
    // At the jump from -1 to +1 the residual -1 meets the midpoint.
    oscillator.sync (0.0);
    EXPECT_EQ (oscillator.get(), 0.0);

    // A rectangle of width 0.5 is the square; at width 0.25 its levels keep the mean at 0.
    BlepOscillator square, rectangle;
    square.setdt (0.01);
    rectangle.setdt (0.01);
    rectangle.setPulseWidth (0.5);
    for (int i = 0; i < 300; ++i)
    {
        EXPECT_NEAR (rectangle.rect(), square.sqr(), 1e-12) << "sample " << i;
        rectangle.inc();
        square.inc();
    }

    rectangle.setPulseWidth (0.25);
    rectangle.sync (0.1);
    EXPECT_EQ (rectangle.rect(), 1.5);
    rectangle.sync (0.6);
    EXPECT_EQ (rectangle.rect(), -0.5);

    // No increment, no correction: the plain shape.
    oscillator.setdt (0.0);
    oscillator.sync (0.0);
    EXPECT_EQ (oscillator.sqr(), 1.0);
}

TEST (BlepOscillator, SyncAndStepping)
{
    BlepOscillator oscillator;
    oscillator.setdt (0.1);

    oscillator.sync (-0.25);
    EXPECT_EQ (oscillator.get(), std::sin (2.0 * pi * 0.75));
    oscillator.sync (2.25);
    EXPECT_EQ (oscillator.get(), std::sin (2.0 * pi * 0.25));

    // A negative integer lands on 1; the next increment wraps it.
    oscillator.sync (-1.0);
    oscillator.inc();
    EXPECT_NEAR (oscillator.get(), std::sin (2.0 * pi * 0.1), 1e-12);

    // getAndInc returns the value before the advance.
    oscillator.sync (0.2);
    EXPECT_EQ (oscillator.getAndInc(), std::sin (2.0 * pi * 0.2));
    EXPECT_NEAR (oscillator.get(), std::sin (2.0 * pi * 0.3), 1e-15);
    EXPECT_NEAR (oscillator.getAndInc(), std::sin (2.0 * pi * 0.3), 1e-15);
    oscillator.setWaveform (BlepOscillator::Cosine);
    EXPECT_NEAR (oscillator.get(), std::cos (2.0 * pi * 0.4), 1e-15);
}

} // namespace
} // namespace BlepOscillatorTest
