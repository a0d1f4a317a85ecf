// The resampler end to end: stage plans, alignment, pass band and rejection measured in double
// precision on exactly periodic tones, independence from block sizes and leading silence.

#include "engine/dsp/resampling/BlockConvolver.h"
#include "engine/dsp/resampling/FracInterpolator.h"
#include "engine/dsp/resampling/HalfbandDownsampler.h"
#include "engine/dsp/resampling/HalfbandUpsampler.h"
#include "engine/dsp/resampling/Resampler24.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace ResamplerTest
{
namespace
{

using namespace resamp;

namespace
{
    constexpr double kPi = 3.141592653589793238462643383279502884;

    /** A readable description of a built stage plan, one stage per line. */
    std::string describePlan (const Resampler& resampler)
    {
        std::string text;
        // The nine digits of the formats below print a third as 0.333333333, the spelling that the
        // expected plans use.
        char line[160];

        for (int i = 0; i < resampler.getStageCount(); ++i)
        {
            // The kind of a stage is found by trying each class in turn. An unknown one becomes a
            // question mark, so a plan with a new kind of stage fails its comparison instead of
            // going unnoticed.
            const StageProcessor* stage = resampler.getStage (i);

            if (auto* bc = dynamic_cast<const BlockConvolver*> (stage))
                std::snprintf (line, sizeof (line), "BC %d/%d f=%.9g t=%.9g g=%g", bc->getUpFactor(), bc->getDownFactor(),
                               bc->getFilter().getReqNormFreq(), bc->getFilter().getReqTransBand(),
                               bc->getFilter().getReqGain());
            else if (auto* up = dynamic_cast<const HalfbandUpsampler*> (stage))
                std::snprintf (line, sizeof (line), "HB up %d%s", up->getSteepness(), up->isThird() ? " third" : "");
            else if (auto* down = dynamic_cast<const HalfbandDownsampler*> (stage))
                std::snprintf (line, sizeof (line), "HB down %d%s %s", down->getSteepness(), down->isThird() ? " third" : "",
                               down->getKernel().name);
            else if (auto* fi = dynamic_cast<const FracInterpolator*> (stage))
                std::snprintf (line, sizeof (line), "FI %g>%g %s%d/%d", fi->getSrcRate(), fi->getDstRate(),
                               fi->isThird() ? "third " : "", fi->getInStep(), fi->getOutStep());
            else
                std::snprintf (line, sizeof (line), "?");

            text += line;
            text += "\n";
        }

        return text;
    }

    /** Converts a whole signal in double precision through process(), as oneshot() does. */
    std::vector<double> convert (Resampler& resampler, const std::vector<double>& input, int outLen)
    {
        std::vector<double> output;
        output.reserve ((size_t) outLen);
        std::vector<double> block ((size_t) resampler.getMaxInLen());
        size_t read = 0;

        // The loop is driven by the output wanted, not by the input left. Once the input is used
        // up it feeds zeros, which push out the tail that the filters still hold.
        while ((int) output.size() < outLen)
        {
            const int count = resampler.getMaxInLen();

            for (int i = 0; i < count; ++i, ++read)
                block[(size_t) i] = read < input.size() ? input[read] : 0.0;

            // process() sets this pointer to its result, which may be the very block passed in
            // when there are no stages. The samples therefore have to be copied before the next
            // round overwrites the block.
            double* out = nullptr;
            const int produced = resampler.process (block.data(), count, out);
            // The last block usually gives more than is wanted, so only what is missing up to
            // outLen is taken.
            output.insert (output.end(), out, out + std::min (produced, outLen - (int) output.size()));
        }

        return output;
    }

    // Rounds up, so that the output covers the whole input: 20000 samples from 44,100 to 48,000 Hz
    // make 21768.7, hence 21769. The product is formed in double and cannot overflow an int.
    int outLengthFor (double src, double dst, int inLen)
    {
        return (int) std::ceil (inLen * dst / src);
    }

    /** The output of a pure tone, analysed on an exactly periodic stretch: every image, alias and
        interpolation sideband of a tone on the common grid of both rates lands on a bin. */
    struct ToneAnalysis
    {
        double toneGain = 0.0;        ///< amplitude at the tone's frequency (input amplitude 1)
        double worstSpur = 0.0;       ///< largest amplitude at any other frequency
        double worstSpurHz = 0.0;
    };

    ToneAnalysis analyseTone (double src, double dst, double toneHz)
    {
        // Both rates and the tone are whole multiples of grid, and so are all their sums and
        // differences. From 44,100 to 48,000 Hz with a tone of 21,000 Hz the grid is 300 Hz, the
        // period 48000 / 300 = 160 output samples, and the stretch 25 periods or 4000 samples. The
        // rates and the tone must be whole numbers of hertz, as the casts drop any fraction.
        const auto grid = std::gcd (std::gcd ((long long) src, (long long) dst), (long long) toneHz);
        const int period = (int) (dst / (double) grid);
        const int length = period * std::max (1, 4096 / period);
        // Output samples left out of the analysis, so that the abrupt start of the tone has died
        // away before the periodic stretch begins.
        const int settle = 20000;

        // Exact phase: (tone·n) mod src keeps the argument small however long the tone runs.
        const int inLen = (int) std::ceil ((settle + length) * src / dst) + 8192;
        std::vector<double> tone ((size_t) inLen);

        for (int n = 0; n < inLen; ++n)
            tone[(size_t) n] = std::sin (2.0 * kPi * (double) (((long long) toneHz * n) % (long long) src) / src);

        Resampler24 resampler (src, dst, 4096);
        const std::vector<double> out = convert (resampler, tone, settle + length);

        // One turn of cosine and sine, from which the transform below looks up every angle. The
        // stretch holds whole periods, so no window is needed and nothing leaks from the tone into
        // neighbouring bins.
        std::vector<double> cosines ((size_t) length), sines ((size_t) length);

        for (int j = 0; j < length; ++j)
        {
            cosines[(size_t) j] = std::cos (2.0 * kPi * j / length);
            sines[(size_t) j] = std::sin (2.0 * kPi * j / length);
        }

        ToneAnalysis analysis;

        for (int k = 0; k <= length / 2; ++k)
        {
            double re = 0.0, im = 0.0;

            for (int j = 0; j < length; ++j)
            {
                // Angles repeat after length steps, so the remainder finds the same value in the
                // table. The product is formed in 64 bits.
                const auto index = (size_t) (((long long) k * j) % length);
                re += out[(size_t) (settle + j)] * cosines[index];
                im -= out[(size_t) (settle + j)] * sines[index];
            }

            // A real tone is split between a bin and its mirror image, hence the factor 2. Bin 0
            // and the bin at the Nyquist frequency have no separate mirror and count once.
            const double amplitude = std::hypot (re, im) * ((k == 0 || 2 * k == length) ? 1.0 : 2.0) / length;
            const double hz = (double) k * dst / length;

            // A tone above the output's Nyquist frequency matches no bin, so its gain stays 0 and
            // whatever is left of it counts as a spur. A tone of 13,000 Hz at an output rate of
            // 24,000 Hz would show up at 11,000 Hz.
            if (std::fabs (hz - toneHz) < 1e-6)
                analysis.toneGain = amplitude;
            else if (amplitude > analysis.worstSpur)
                analysis.worstSpur = amplitude, analysis.worstSpurHz = hz;
        }

        return analysis;
    }

    double toDecibels (double amplitude)
    {
        // The floor keeps an amplitude of exactly 0 from giving minus infinity; it reads as -6000
        // dB instead.
        return 20.0 * std::log10 (std::max (amplitude, 1e-300));
    }

    // The same seed gives the same signal, so a test can produce its input again or take two
    // unrelated signals by using two seeds.
    std::vector<double> noise (int length, unsigned int seed)
    {
        std::mt19937 rng (seed);
        std::normal_distribution<double> normal (0.0, 0.1);
        std::vector<double> signal ((size_t) length);

        for (auto& v : signal)
            v = normal (rng);

        return signal;
    }

    // Compares a[i] with b[i + bOffset]. Nothing is checked here: a must hold count samples and b
    // must hold bOffset more than that.
    double largestDifference (const std::vector<double>& a, const std::vector<double>& b, size_t bOffset, size_t count)
    {
        double worst = 0.0;

        for (size_t i = 0; i < count; ++i)
            worst = std::max (worst, std::fabs (a[i] - b[i + bOffset]));

        return worst;
    }

    struct RatePair
    {
        double src, dst;
    };

    const RatePair kPlanPairs[] = { { 48000, 24000 }, { 44100, 88200 }, { 44100, 176400 }, { 48000, 144000 },
                                    { 32000, 48000 }, { 44100, 48000 }, { 192000, 44100 }, { 48000, 8000 } };

    // Two of these pairs have rates with hardly a common divisor: 7 for 44,100 and 47,999 Hz, and
    // 1 for 96,000 and 44,101 Hz. Their output positions take a very long time to repeat.
    const RatePair kMorePairs[] = { { 192000, 22050 }, { 44100, 192000 }, { 44100, 11025 }, { 48000, 44100 },
                                    { 44100, 96000 }, { 44100, 47999 }, { 96000, 44101 }, { 8000, 192000 } };
}

//==============================================================================
TEST (Resampler, StagePlansFollowTheRatioOfTheRates)
{
    struct Case { double src, dst; const char* plan; };

    // Each halving stage goes with a convolver gain halved once more: one gives g=0.5, two give
    // g=0.25. The steps of an interpolator are its rates in lowest terms, 192000 / 88200 = 320 /
    // 147, and 0/0 marks one that does not step by whole numbers. Equal rates need no stage at
    // all.
    const Case cases[] = {
        { 48000, 24000, "BC 1/2 f=0.5 t=2 g=1\n" },
        { 44100, 88200, "BC 2/1 f=0.5 t=2 g=2\n" },
        { 44100, 176400, "BC 2/1 f=0.5 t=2 g=2\nHB up 0\n" },
        { 48000, 144000, "BC 3/1 f=0.333333333 t=2 g=3\n" },
        { 32000, 48000, "BC 3/2 f=0.333333333 t=2 g=3\n" },
        { 44100, 48000, "BC 2/1 f=0.5 t=2 g=2\nFI 88200>48000 147/80\n" },
        { 192000, 44100, "HB down 0 HalfbandKernel_11A\nBC 1/1 f=0.459375 t=2 g=0.5\nFI 192000>88200 320/147\n" },
        { 192000, 22050, "HB down 1 HalfbandKernel_6B\nHB down 0 HalfbandKernel_11A\nBC 1/1 f=0.459375 t=2 g=0.25\n"
                         "FI 192000>88200 320/147\n" },
        { 44100, 192000, "BC 2/1 f=0.5 t=2 g=2\nFI 352800>192000 147/80\nBC 2/1 f=0.5 t=4.64285714 g=2\nHB up 0\n" },
        { 48000, 8000, "HB down 0 third HalfbandKernel_8A\nBC 1/3 f=0.333333333 t=2 g=0.5\n" },
        { 44100, 11025, "HB down 0 HalfbandKernel_11A\nBC 1/2 f=0.5 t=2 g=0.5\n" },
        { 44100, 96000, "BC 2/1 f=0.5 t=2 g=2\nFI 88200>96000 147/160\n" },
        { 44100, 47999, "BC 2/1 f=0.5 t=2 g=2\nFI 88200>47999 0/0\n" },
        { 44100, 44100, "" },
    };

    for (const Case& c : cases)
    {
        Resampler24 resampler (c.src, c.dst, 1024);
        EXPECT_EQ (describePlan (resampler), c.plan) << c.src << " -> " << c.dst;
        // With no latency left over, output sample 0 belongs to the time of input sample 0. The
        // impulse and sine tests compare positions directly on that ground.
        EXPECT_EQ (resampler.getLatency(), 0);
        EXPECT_EQ (resampler.getLatencyFrac(), 0.0) << c.src << " -> " << c.dst;
    }
}

TEST (Resampler, EqualRatesReturnTheInputSampleForSample)
{
    Resampler24 resampler (44100, 44100, 512);
    std::vector<double> input = noise (512, 5);
    double* out = nullptr;

    EXPECT_EQ (resampler.process (input.data(), 512, out), 512);
    // Without stages process() copies nothing and returns the caller's own buffer, so the result
    // lives no longer than the input and changes with it.
    EXPECT_EQ (out, input.data());

    std::vector<float> in (1000), converted (1000);

    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float) std::sin (0.01 * (double) i);

    // Unlike process(), oneshot() writes to the buffer it is given. Floats pass through double and
    // back unchanged, so the comparison can be exact.
    resampler.oneshot (in.data(), 1000, converted.data(), 1000);
    EXPECT_EQ (in, converted);
}

TEST (Resampler, UnitImpulseAtInputZeroPeaksAtOutputZero)
{
    for (const auto& pairs : { std::vector<RatePair> (std::begin (kPlanPairs), std::end (kPlanPairs)),
                               std::vector<RatePair> (std::begin (kMorePairs), std::end (kMorePairs)) })
    {
        for (const RatePair& p : pairs)
        {
            const int inLen = 20000;
            const int outLen = outLengthFor (p.src, p.dst, inLen);
            std::vector<float> impulse ((size_t) inLen, 0.0f), out ((size_t) outLen);
            impulse[0] = 1.0f;

            Resampler24 resampler (p.src, p.dst, 4096);
            resampler.oneshot (impulse.data(), inLen, out.data(), outLen);

            // Compares magnitudes, so a larger negative swing would be found as well. Output
            // begins at time 0, which leaves only the falling half of the response visible; a peak
            // anywhere but at index 0 means the stages are out of line.
            const auto peak = std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::fabs (a) < std::fabs (b); });
            EXPECT_EQ (peak - out.begin(), 0) << p.src << " -> " << p.dst;
        }
    }
}

TEST (Resampler, OneKilohertzSineKeepsFrequencyAmplitudeAndPhase)
{
    for (const auto& pairs : { std::vector<RatePair> (std::begin (kPlanPairs), std::end (kPlanPairs)),
                               std::vector<RatePair> (std::begin (kMorePairs), std::end (kMorePairs)) })
    {
        for (const RatePair& p : pairs)
        {
            const int inLen = (int) p.src; // one second
            const int outLen = outLengthFor (p.src, p.dst, inLen);
            std::vector<float> sine ((size_t) inLen), out ((size_t) outLen);

            for (int n = 0; n < inLen; ++n)
                sine[(size_t) n] = (float) (0.5 * std::sin (2.0 * kPi * 1000.0 * n / p.src + 0.7));

            Resampler24 resampler (p.src, p.dst, 8192);
            resampler.oneshot (sine.data(), inLen, out.data(), outLen);

            // Away from the abrupt start and end, sample k lies at time k / dst.
            double worst = 0.0;

            // An eighth is left out at each end: from 48,000 to 24,000 Hz, samples 3000 to 20999
            // of 24000 are compared.
            for (int k = outLen / 8; k < outLen * 7 / 8; ++k)
                worst = std::max (worst, std::fabs (out[(size_t) k] - 0.5 * std::sin (2.0 * kPi * 1000.0 * k / p.dst + 0.7)));

            // Neighbouring floats just below 0.5 are about 3e-8 apart, so this leaves room for a
            // few rounding steps of the output format and little else.
            EXPECT_LT (worst, 2e-7) << p.src << " -> " << p.dst;
        }
    }
}

//==============================================================================
TEST (Resampler, PassBandIsFlatUpToItsEdge)
{
    // The pass band of every plan reaches (1 - 2v)·f of its narrowest filter, 0.9644 of the lower
    // Nyquist frequency; tones up to there keep their amplitude to within 1e-6 dB.
    for (const RatePair& p : kPlanPairs)
    {
        const double nyquist = 0.5 * std::min (p.src, p.dst);
        const double edge = 0.9644 * nyquist;

        for (const double fraction : { 0.05, 0.3, 0.6, 0.85, 1.0 })
        {
            // Rounding down to whole hundreds keeps the tone below the edge and gives the analysis
            // a coarse grid. From 48,000 to 24,000 Hz the edge is 0.9644 · 12000 = 11572.8, and
            // the highest tone is 11,500 Hz.
            const double toneHz = 100.0 * std::floor (fraction * edge / 100.0);
            const ToneAnalysis analysis = analyseTone (p.src, p.dst, toneHz);
            EXPECT_NEAR (toDecibels (analysis.toneGain), 0.0, 1e-6) << p.src << " -> " << p.dst << " at " << toneHz << " Hz";
        }
    }
}

TEST (Resampler, ImagesAndAliasesOfATopOctaveToneAreRejected)
{
    // Measured in double precision: the block convolvers' filters reject images and aliases by
    // more than their design figure of 180.15 dB; where a fractional interpolator follows, its
    // filter bank bounds the rejection near the top of the pass band at about 179.2 to 179.5 dB, and at
    // about 174.4 dB with the bank of the third kind (signals limited to a third of the band).
    struct Case { double src, dst, toneHz, minRejectionDb; };

    const Case cases[] = {
        { 48000, 24000, 11000, 180.15 },   // pass-band tone: aliases of its images
        { 48000, 24000, 13000, 180.15 },   // above the new Nyquist frequency: removed
        { 44100, 88200, 21000, 180.15 },   // image at 23,100 Hz
        { 44100, 176400, 21000, 180.15 },
        { 48000, 144000, 23000, 180.15 },
        { 32000, 48000, 15000, 180.15 },
        { 32000, 48000, 15400, 180.15 },
        { 48000, 8000, 3500, 180.15 },
        { 48000, 8000, 5000, 180.15 },
        { 192000, 44100, 30000, 180.15 },
        { 48000, 44100, 23000, 180.15 },
        { 44100, 48000, 21000, 179.3 },
        { 48000, 44100, 20000, 179.3 },
        { 44100, 96000, 21000, 179.3 },
        { 192000, 44100, 21000, 179.3 },
        { 96000, 28000, 13000, 174.2 },
        { 96000, 28000, 5000, 174.2 },
    };

    for (const Case& c : cases)
    {
        const ToneAnalysis analysis = analyseTone (c.src, c.dst, c.toneHz);
        // The tone has amplitude 1, so the level of the worst spur with its sign turned is the
        // rejection: a spur of 1e-9 means 180 dB.
        const double rejection = -toDecibels (analysis.worstSpur);
        EXPECT_GT (rejection, c.minRejectionDb) << c.src << " -> " << c.dst << ", tone " << c.toneHz
                                               << " Hz: worst at " << analysis.worstSpurHz << " Hz";

        // Only a tone below the new Nyquist frequency has to survive. From 48,000 to 8,000 Hz,
        // 3,500 Hz must keep its level, while 5,000 Hz lies above 4,000 and would fold to 3,000,
        // where the spur check above has already judged it.
        if (c.toneHz < 0.5 * c.dst)
            EXPECT_NEAR (toDecibels (analysis.toneGain), 0.0, 1e-6) << c.src << " -> " << c.dst;
        else
            EXPECT_LT (analysis.toneGain, 1e-9) << c.src << " -> " << c.dst;
    }
}

//==============================================================================
TEST (Resampler, OutputDoesNotDependOnBlockSizes)
{
    // A long signal converted in small blocks (bounded memory) gives what one block gives; so do
    // process() calls of random lengths, none of which gives more than getMaxOutLen().
    std::mt19937 rng (11);
    const std::vector<double> input = noise (40000, 2);

    for (const auto& pairs : { std::vector<RatePair> (std::begin (kPlanPairs), std::end (kPlanPairs)),
                               std::vector<RatePair> (std::begin (kMorePairs), std::end (kMorePairs)) })
    {
        for (const RatePair& p : pairs)
        {
            const int outLen = outLengthFor (p.src, p.dst, (int) input.size());

            Resampler24 whole (p.src, p.dst, (int) input.size());
            std::vector<double> reference ((size_t) outLen);
            whole.oneshot (input.data(), (int) input.size(), reference.data(), outLen);

            Resampler24 small (p.src, p.dst, 1000);
            std::vector<double> blocked ((size_t) outLen);
            small.oneshot (input.data(), (int) input.size(), blocked.data(), outLen);

            EXPECT_LT (largestDifference (reference, blocked, 0, (size_t) outLen), 1e-9) << p.src << " -> " << p.dst;

            Resampler24 varying (p.src, p.dst, 777);
            // Both ends are included, so empty blocks occur as well. They must be accepted in
            // mid-stream and leave the stages as they were.
            std::uniform_int_distribution<int> length (0, 777);
            std::vector<double> pieces;
            std::vector<double> chunk;

            for (size_t read = 0; read < input.size();)
            {
                const auto count = std::min ((size_t) length (rng), input.size() - read);
                // process() takes a writable pointer, and the input is shared by all pairs, so
                // each piece is copied first.
                chunk.assign (input.begin() + (long) read, input.begin() + (long) (read + count));
                double* out = nullptr;
                const int produced = varying.process (chunk.data(), (int) count, out);
                ASSERT_LE (produced, varying.getMaxOutLen ((int) count)) << p.src << " -> " << p.dst;
                // The result has to be saved at once, as the pointer is only good for the call
                // that set it.
                pieces.insert (pieces.end(), out, out + produced);
                read += count;
            }

            // No zeros follow the input here, so the filters may still hold the last samples and
            // pieces can end before reference does. Only the part that both have is compared.
            EXPECT_LT (largestDifference (pieces, reference, 0, std::min (pieces.size(), (size_t) outLen)), 1e-9)
                << p.src << " -> " << p.dst;
        }
    }
}

TEST (Resampler, WholeSampleAsOneBlockNeedsNoBufferOfItsSize)
{
    // The in-memory sample hands its whole length as the maximal input length; the working
    // buffers stay those of a bounded block, and the conversion is the same.
    Resampler24 wholeSample (44100, 48000, 500000000);
    EXPECT_EQ (wholeSample.getMaxInLen(), 500000000);
    // The maximal input length and the length of the working block are separate figures. A single
    // buffer of 500 million doubles would take 4 GB.
    EXPECT_EQ (wholeSample.getBlockLen(), Resampler::BlockLenLimit);

    const std::vector<double> input = noise (150000, 8);
    const int outLen = outLengthFor (44100, 48000, 150000);
    std::vector<double> bounded ((size_t) outLen), reference ((size_t) outLen);
    wholeSample.oneshot (input.data(), 150000, bounded.data(), outLen);
    Resampler24 (44100, 48000, 4096).oneshot (input.data(), 150000, reference.data(), outLen);

    // Equality is exact here: the huge input limit must leave the arithmetic the same as with
    // blocks of 4096, down to the last bit.
    EXPECT_EQ (bounded, reference);

    // process() still takes a block longer than the buffers were built for.
    Resampler24 direct (44100, 48000, 200000);
    std::vector<double> copy = input;
    double* out = nullptr;
    const int produced = direct.process (copy.data(), 150000, out);
    ASSERT_LE (produced, direct.getMaxOutLen (150000));
    // The full conversion has 163266 samples, and process() may hold back the end of it. The check
    // makes sure that a long stretch was delivered before only that stretch is compared.
    ASSERT_GT (produced, 150000);
    EXPECT_EQ (std::vector<double> (out, out + produced), std::vector<double> (reference.begin(), reference.begin() + produced));
}

TEST (Resampler, RatesThatCannotBePlannedPassTheInputThrough)
{
    // A rate of 0 or a non-finite rate would hang the planner or divide by zero; such a resampler
    // converts nothing, and its callers refuse these rates before they get here.
    for (const RatePair p : { RatePair { 0.0, 48000.0 }, RatePair { 44100.0, 0.0 }, RatePair { -44100.0, 48000.0 },
                              RatePair { std::nan (""), 48000.0 }, RatePair { 44100.0, HUGE_VAL } })
    {
        Resampler24 resampler (p.src, p.dst, 256);
        // No stages is the state in which samples pass unchanged. The 300 samples below exceed the
        // limit of 256, so the conversion needs more than one block even then.
        EXPECT_EQ (resampler.getStageCount(), 0) << p.src << " -> " << p.dst;

        std::vector<float> in (300, 0.25f), out (300);
        resampler.oneshot (in.data(), 300, out.data(), 300);
        EXPECT_EQ (out, in);
    }
}

TEST (Resampler, LeadingSilenceOnlyDelaysTheOutput)
{
    // Every stage hands its successor the history before time 0, so the first output samples are
    // those of the band-limited signal: a signal that starts later by a whole number of periods
    // of both rates gives the same output, later by the same time.
    const std::vector<double> input = noise (20000, 9);

    for (const auto& pairs : { std::vector<RatePair> (std::begin (kPlanPairs), std::end (kPlanPairs)),
                               std::vector<RatePair> (std::begin (kMorePairs), std::end (kMorePairs)) })
    {
        for (const RatePair& p : pairs)
        {
            const auto divisor = std::gcd ((long long) p.src, (long long) p.dst);
            // The smallest number of input samples that lasts a whole number of output samples:
            // from 44,100 to 48,000 Hz, 147 samples in last as long as 160 out.
            const auto inStep = (long long) p.src / divisor;

            // Leaves out the pairs 44,100 to 47,999 Hz, with a step of 6300, and 96,000 to 44,101
            // Hz, with a step of 96000.
            if (inStep > 5000)
                continue;

            // Raised to the first multiple of inStep that is at least 3000. For a step of 147 that
            // is 3087, and the output then moves by exactly 3087 · 160 / 147 = 3360 samples. Any
            // other length would shift it by a fraction, and the samples could not be compared one
            // by one.
            long long silence = inStep;

            while (silence < 3000)
                silence += inStep;

            const auto outShift = (size_t) (silence * (long long) p.dst / (long long) p.src);
            const int outLen = outLengthFor (p.src, p.dst, (int) input.size());

            Resampler24 plain (p.src, p.dst, 4096);
            std::vector<double> reference ((size_t) outLen);
            plain.oneshot (input.data(), (int) input.size(), reference.data(), outLen);

            std::vector<double> delayedInput ((size_t) silence, 0.0);
            delayedInput.insert (delayedInput.end(), input.begin(), input.end());

            Resampler24 delayed (p.src, p.dst, 4096);
            std::vector<double> shifted ((size_t) outLen + outShift);
            delayed.oneshot (delayedInput.data(), (int) delayedInput.size(), shifted.data(), (int) shifted.size());

            // The delayed output is read from outShift on, so its sample outShift + i is held
            // against sample i of the plain one. The samples before that are not compared.
            EXPECT_LT (largestDifference (reference, shifted, outShift, (size_t) outLen), 1e-10) << p.src << " -> " << p.dst;
        }
    }
}

TEST (Resampler, InputLengthBeforeAnOutputPositionIsExact)
{
    const std::vector<double> input = noise (60000, 4);

    for (const RatePair& p : kPlanPairs)
    {
        Resampler24 resampler (p.src, p.dst, 1);
        const int position = 3000;
        // The position counts from 0, so the output at 3000 exists once more than 3000 samples
        // have come out. needed must be the smallest input length that achieves this.
        const int needed = resampler.getInLenBeforeOutPos (position);
        int produced = 0;

        for (int i = 0; i < needed; ++i)
        {
            double sample = input[(size_t) i];
            double* out = nullptr;
            produced += resampler.process (&sample, 1, out);

            // At this index needed - 1 samples have gone in. The sample at the position must not
            // be out yet, or the figure would be too large; the check after the loop shows that it
            // is not too small.
            if (i == needed - 2)
            {
                EXPECT_LE (produced, position) << p.src << " -> " << p.dst;
            }
        }

        EXPECT_GT (produced, position) << p.src << " -> " << p.dst;
    }
}

TEST (Resampler, ClearStartsAnUnrelatedSignalAfresh)
{
    Resampler24 resampler (44100, 48000, 2048);
    const std::vector<double> first = noise (10000, 1);
    const std::vector<double> second = noise (10000, 2);
    const int outLen = outLengthFor (44100, 48000, 10000);

    std::vector<double> expected ((size_t) outLen), afterFirst ((size_t) outLen);
    Resampler24 (44100, 48000, 2048).oneshot (second.data(), 10000, expected.data(), outLen);

    double* out = nullptr;
    std::vector<double> copy = first;
    // Leaves the stages filled with the history of the first signal and stopped in the middle of
    // it. Any of that surviving clear() would show in the exact comparison below.
    resampler.process (copy.data(), 2048, out);
    resampler.clear();
    resampler.oneshot (second.data(), 10000, afterFirst.data(), outLen);

    EXPECT_EQ (afterFirst, expected);
}

TEST (Resampler, ResamplersOnSeveralThreadsShareTheCachesSafely)
{
    const std::vector<double> input = noise (30000, 6);
    const RatePair pairs[] = { { 44100, 48000 }, { 48000, 44100 }, { 44100, 96000 }, { 96000, 44101 } };

    std::vector<std::vector<double>> expected;

    // The expected results are computed one after another before any thread starts, so they do not
    // depend on how the threads share the caches.
    for (const RatePair& p : pairs)
    {
        std::vector<double> out ((size_t) outLengthFor (p.src, p.dst, 30000));
        Resampler24 (p.src, p.dst, 4096).oneshot (input.data(), 30000, out.data(), (int) out.size());
        expected.push_back (out);
    }

    std::vector<std::thread> threads;
    // Each thread has a counter of its own and writes to no other, so no lock is needed. The
    // totals may only be read after all threads have been joined.
    std::vector<int> mismatches (8, 0);

    for (int t = 0; t < 8; ++t)
    {
        // The thread number is captured by value because the loop goes on changing t. Everything
        // else is taken by reference and outlives the threads, which are joined before the test
        // ends.
        threads.emplace_back ([&, t]
        {
            for (int round = 0; round < 3; ++round)
            {
                // Threads 0 and 4 work on the same pair in the same round, as do 1 and 5 and so
                // on, so filters are asked for by several threads at once. Each thread moves to
                // another pair in every round.
                const RatePair& p = pairs[(size_t) ((t + round) % 4)];
                std::vector<double> out ((size_t) outLengthFor (p.src, p.dst, 30000));
                // The resampler is created and destroyed within this statement, so every round
                // both takes filters from the caches and gives them back while other threads do
                // the same.
                Resampler24 (p.src, p.dst, 4096).oneshot (input.data(), 30000, out.data(), (int) out.size());

                if (out != expected[(size_t) ((t + round) % 4)])
                    ++mismatches[(size_t) t];
            }
        });
    }

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (std::accumulate (mismatches.begin(), mismatches.end(), 0), 0);
}

} // namespace
} // namespace ResamplerTest
