/*
 * Builds random filter states, predicts how loud noise should come out of each one, plays noise
 * through the real processor and sorts the differences into verdicts. A State becomes an XML
 * document, which can then be damaged at random. The restored processor's output level is measured
 * by render, while expect computes the same level from a State with a filter model of its own.
 * Both levels are in dB relative to the input noise, so classify can compare them channel by
 * channel, and Tally gathers the results. The selected path is not part of the document, so it
 * travels beside it as an argument through render, fromDocument and appliedState.
 */
#include "QRVStateSoundFuzzer.h"

#include "processor/TiravoAudioProcessor.h"

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "engine/node/QRVTiravoNode.h"

#include "support/QRVTestEnvironment.h"
#include "support/QRVTiravoPathsElement.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <sstream>

// The helpers of this file, in a namespace of their own: the test executables are unity builds.
namespace QRVStateSoundFuzzerHelpers
{
namespace
{
    using Fuzzer = QRVStateSoundFuzzer;
    using Complex = std::complex<double>;

    /** A 2 x 2 transfer matrix at one frequency: out[c] = sum over j of m[c][j] in[j]. */
    struct Matrix
    {
        // The default is the identity, so an untouched Matrix passes both channels through
        // unchanged. Bypass, an empty chain and a path that filters nothing all rely on that.
        Complex m[2][2] { { 1.0, 0.0 }, { 0.0, 1.0 } };

        // Only the diagonal needs clearing, because the default initialiser already leaves the
        // other two entries at zero.
        static Matrix zero()
        {
            Matrix z;
            z.m[0][0] = z.m[1][1] = 0.0;
            return z;
        }

        // The right operand acts on the signal first. A chain therefore grows by putting each
        // later path on the left, and swapping the operands would change the result for paths that
        // mix the channels differently.
        Matrix operator* (const Matrix& other) const
        {
            Matrix r = zero();
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j)
                    r.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j];
            return r;
        }

        // Output power of one channel when both inputs carry independent noise of equal power: the
        // squared magnitudes add and no cross term remains. This fits render, which draws every
        // sample of both channels separately.
        double rowPower (int row) const { return std::norm (m[row][0]) + std::norm (m[row][1]); }
        double largest() const
        {
            return std::max ({ std::abs (m[0][0]), std::abs (m[0][1]), std::abs (m[1][0]), std::abs (m[1][1]) });
        }
    };

    // The order is the index order of State::parameters and parameterRanges. The model reads the
    // values by number (v[3] is Morph, v[7] is Scale), so a reordering here must be followed in
    // _place, expect and makeRandomState.
    const char* const parameterNames[8] { "InputGain", "OutputGain", "WetDry", "Morph", "Offset", "Pinch", "Spread", "Scale" };
    // Indexed by the filter type number, in the order of the cases in _design.
    const char* const typeNames[12] { "low pass", "band pass", "high pass", "notch", "peak", "low shelf", "high shelf",
                                      "unity band pass", "all pass", "first-order low pass", "first-order high pass",
                                      "first-order all pass" };

    //==============================================================================
    // The generator.

    double _edgeOr (juce::Random& random, double low, double high, double usual)
    {
        // Each end of the range comes up once in ten draws. The caller has already drawn the usual
        // value, so the random sequence advances by the same amount whichever case is taken.
        switch (random.nextInt (10))
        {
            case 0:  return low;
            case 1:  return high;
            default: return usual;
        }
    }

    double _coordinate (juce::Random& random)
    {
        // Five draws in twenty leave the plain 0 to 1 draw: the two borders, two far outside
        // points, and a range from -0.2 to 1.2 that straddles the borders. The far points are also
        // the limits to which _place clamps.
        switch (random.nextInt (20))
        {
            case 0:  return 0.0;
            case 1:  return 1.0;
            case 2:  return -2.5;
            case 3:  return 3.5;
            case 4:  return random.nextDouble() * 1.4 - 0.2;
            default: return random.nextDouble();
        }
    }

    double _q (juce::Random& random)
    {
        switch (random.nextInt (20))
        {
            case 0:  return 0.001;
            case 1:  return 1000.0;
            case 2:  return 0.70710677;
            // Uniform in the logarithm, so low and high Q are equally likely: a draw of 0.5 gives
            // sqrt (0.05 * 40), about 1.41, not the arithmetic middle near 20.
            default: return std::exp (std::log (0.05) + random.nextDouble() * (std::log (40.0) - std::log (0.05)));
        }
    }

    //==============================================================================
    // The expectation: exact biquads from the recipes (bilinear, std::tan), with the bound the
    // filters keep on their roots near half the rate, written apart from the filters' own
    // (QRVIIRRecipeHelpers) so that the model checks them rather than repeats them.

    struct Coefficients
    {
        // The defaults describe a filter that changes nothing (response 1), which is also what
        // _design returns for a type it has no case for.
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

        // Evaluates the transfer function on the unit circle, with omega in radians per sample at
        // the bank's rate. At omega 0 both powers of z are 1, so the result is the coefficient sum
        // of the numerator over that of the denominator.
        Complex at (double omega) const
        {
            const Complex z1 = std::polar (1.0, -omega), z2 = z1 * z1;
            return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
        }
    };

    /** z^2 + c1 z + c2 with its roots kept as the filters keep them near half the rate: a root at
        an angle above 0.75 pi within the radius 1 - 0.01 t, t rising from 0 there to 1 at pi
        linearly in the angle's cosine (a real root below -0.99 raised to it), so that a mode
        there dies within 100 samples. With the quadratic's value at z = 1 before and after. */
    struct BoundedQuadratic
    {
        // Both values at z = 1 start at 1, so a default instance, used where the zeros are not
        // bounded, has no effect on the gain correction.
        double c1 = 0.0, c2 = 0.0, atOneBefore = 1.0, atOneAfter = 1.0;
        bool moved = false;
    };

    BoundedQuadratic _bounded (double c1, double c2)
    {
        const double margin = 0.01, regionCosine = std::cos (0.75 * juce::MathConstants<double>::pi);
        // The roots are half plus and minus the square root of the discriminant, so its sign tells
        // a complex pair from two real roots.
        const double half = -0.5 * c1, discriminant = half * half - c2;
        BoundedQuadratic q { c1, c2, 1.0 + c1 + c2, 1.0 + c1 + c2, false };

        if (discriminant < 0.0)
        {
            // For a complex pair c2 is the squared radius. It exceeds half * half here, so r is
            // above zero and the division by r below is sound.
            const double r = std::sqrt (c2);
            // half / r is the cosine of the root's angle. At -0.7071 t is 0 and at -1 it is 1; at
            // -0.85 it is about 0.49, which lowers the permitted radius to about 0.9951.
            const double t = std::clamp ((regionCosine - half / r) / (1.0 + regionCosine), 0.0, 1.0);
            const double highest = 1.0 - margin * t;
            q.moved = r > highest;
            if (q.moved)
            {
                // Scaling c1 by the ratio of the radii and setting c2 to the new radius squared
                // moves the pair straight inwards: the angle, and with it the frequency of the
                // mode, stays put.
                q.c1 = c1 * highest / r;
                q.c2 = highest * highest;
            }
        }
        else
        {
            // The limit for real roots is -0.99. Only the negative side is bounded; a real root
            // close to +1, a slow low-frequency mode, is left as it is.
            const double root = std::sqrt (discriminant), floor = margin - 1.0;
            q.moved = half - root < floor;
            if (q.moved)
            {
                // The lower root is known to be past the limit, but the upper one may be too,
                // hence the max. Two roots at -1 both become -0.99, giving c1 = 1.98 and c2 =
                // 0.9801.
                const double lower = floor, upper = std::max (half + root, floor);
                q.c1 = -(lower + upper);
                q.c2 = lower * upper;
            }
        }

        q.atOneAfter = 1.0 + q.c1 + q.c2;
        return q;
    }

    /** The set of a second-order type with its roots bounded as the filters bound them: the poles
        of every type, the zeros too for peaks and shelves, an all-pass's zeros following its
        poles; the numerator scaled so that the gain at 0 Hz stays what it was. */
    Coefficients _withRootsBounded (const Coefficients& c, int type)
    {
        // a1 and a2 are already normalised to a leading 1, so they go in directly; the zeros
        // further down must first be divided by b0.
        const auto poles = _bounded (c.a1, c.a2);
        // The numerator is the denominator reversed, which keeps the magnitude at 1 at every
        // frequency. Rebuilding it from the bounded poles preserves that, and no gain correction
        // is needed.
        if (type == 8)
            return { poles.c2, poles.c1, 1.0, poles.c1, poles.c2 };

        const bool peakOrShelf = type >= 4 && type <= 6;
        const auto zeros = peakOrShelf ? _bounded (c.b1 / c.b0, c.b2 / c.b0) : BoundedQuadratic {};
        if (! poles.moved && ! zeros.moved)
            return c;

        // The gain at 0 Hz is the numerator over the denominator at z = 1. When the poles move,
        // the numerator takes the same factor: two poles going from -1 to -0.99 change the
        // denominator from 4 to 3.9601, so the scale is 0.990.
        double scale = poles.moved ? poles.atOneAfter / poles.atOneBefore : 1.0;
        if (! zeros.moved)
            return { c.b0 * scale, c.b1 * scale, c.b2 * scale, poles.c1, poles.c2 };

        // Moving the zeros changes the numerator's own value at z = 1, so this ratio is the other
        // way round, before over after.
        scale *= zeros.atOneBefore / zeros.atOneAfter;
        return { c.b0 * scale, c.b0 * scale * zeros.c1, c.b0 * scale * zeros.c2, poles.c1, poles.c2 };
    }

    // Types 0 to 3, 7 and 8 use q but not gain, types 4 to 6 use both, and types 9 to 11 use
    // neither. All results are normalised so that a0 is 1.
    Coefficients _design (int type, double rate, double frequency, double q, double gain)
    {
        const double pi = juce::MathConstants<double>::pi;
        // The upper limit keeps the argument of the tangent below pi / 2, where K would run to
        // infinity.
        const double f = std::clamp (frequency, 0.01, 0.4976 * rate);
        // NaN has to be tested before the clamp, since its comparisons are false and std::clamp
        // would hand it through.
        q = std::isnan (q) ? 0.70710678 : std::clamp (q, 1.0e-6, 1.0e6);
        gain = std::isnan (gain) ? 1.0 : std::clamp (gain, 1.0e-5, 1.0e5);
        // K is the prewarped frequency. At a quarter of the rate K is 1; with q = 0.7071, D is
        // 3.414, a1 is 0 and a2 is 0.172, so the low pass has b0 = 0.293 and a gain of exactly 1
        // at 0 Hz.
        const double K = std::tan (pi * f / rate), K2 = K * K;
        const double D = 1.0 + K / q + K2;
        const double a1 = 2.0 * (K2 - 1.0) / D, a2 = (1.0 - K / q + K2) / D;
        Coefficients c;

        switch (type)
        {
            case 0: c = { K2 / D, 2.0 * K2 / D, K2 / D, a1, a2 }; break;
            // This band pass reaches a gain of q at its centre, so a high Q also makes it loud.
            // Type 7 divides the numerator by q and peaks at 1.
            case 1: c = { K / D, 0.0, -K / D, a1, a2 }; break;
            case 2: c = { 1.0 / D, -2.0 / D, 1.0 / D, a1, a2 }; break;
            case 3: c = { (1.0 + K2) / D, a1, (1.0 + K2) / D, a1, a2 }; break;
            case 7: c = { K / q / D, 0.0, -K / q / D, a1, a2 }; break;
            case 8: c = { a2, a1, 1.0, a1, a2 }; break;
            case 4: case 5: case 6:
            {
                const double w = 2.0 * pi * std::max (f, 2.0) / rate;
                // A is the square root of the linear gain because the numerator is multiplied by
                // it and the denominator divided by it: with gain 4, A is 2 and the peak reaches 4
                // at its centre.
                const double A = std::sqrt (gain), cw = std::cos (w), sw = std::sin (w);

                if (type == 4)
                {
                    const double alpha = sw / (2.0 * q), a0 = 1.0 + alpha / A;
                    c = { (1.0 + alpha * A) / a0, -2.0 * cw / a0, (1.0 - alpha * A) / a0, -2.0 * cw / a0, (1.0 - alpha / A) / a0 };
                }
                else
                {
                    const double beta = std::sqrt (A) * sw / q;
                    // Flipping the sign of the cosine terms turns the low shelf into the high
                    // shelf, so one set of formulas serves both.
                    const double s = type == 5 ? 1.0 : -1.0;
                    const double a0 = (A + 1.0) + s * (A - 1.0) * cw + beta;
                    c = { A * ((A + 1.0) - s * (A - 1.0) * cw + beta) / a0, s * 2.0 * A * ((A - 1.0) - s * (A + 1.0) * cw) / a0,
                          A * ((A + 1.0) - s * (A - 1.0) * cw - beta) / a0, -s * 2.0 * ((A - 1.0) + s * (A + 1.0) * cw) / a0,
                          ((A + 1.0) + s * (A - 1.0) * cw - beta) / a0 };
                }
                break;
            }
            case 9:  c = { K / (K + 1.0), K / (K + 1.0), 0.0, (K - 1.0) / (K + 1.0), 0.0 }; break;
            case 10: c = { 1.0 / (K + 1.0), -1.0 / (K + 1.0), 0.0, (K - 1.0) / (K + 1.0), 0.0 }; break;
            // The numerator is the denominator reversed, so this too has magnitude 1 everywhere
            // and only turns the phase.
            case 11: c = { (K - 1.0) / (K + 1.0), 1.0, 0.0, (K - 1.0) / (K + 1.0), 0.0 }; break;
            default: break;
        }

        // Only the second-order sets have their roots bounded; the first-order ones leave as
        // designed.
        return type <= 8 ? _withRootsBounded (c, type) : c;
    }

    /** One path placed by the macro values: what its filter is given. */
    struct Placement
    {
        // While active is false the remaining numbers mean nothing, and _pathMatrix does not look
        // at them.
        bool active = false;
        int type = 0, routing = 0;
        double frequency = 1000.0, q = 0.7, gain = 1.0;
    };

    // Turns a drawn path and the macro values into the frequency, Q and gain of one filter: Morph
    // picks a point on the curve, its x gives the frequency, and its height gives the gain or the
    // Q, depending on the type.
    Placement _place (const Fuzzer::Path& path, const Fuzzer::State& state, double bankRate)
    {
        Placement p;
        p.type = path.type;
        p.routing = path.routing;
        p.active = ! path.points.empty() && path.type >= 0 && path.type <= 11;
        // Leaving here is what permits points[0] to be read below, since a path without points is
        // never active.
        if (! p.active)
            return p;

        const auto coordinate = [] (double v) { return (float) std::clamp (v, -2.5, 3.5); };
        juce::Path curve;
        // Elements 0 and 1 of a point are its position, 2 and 3 the control point of the curve
        // that arrives at it. The control point of the first point is therefore never used.
        curve.startNewSubPath (coordinate (path.points[0][0]), coordinate (path.points[0][1]));
        for (size_t k = 1; k < path.points.size(); ++k)
            curve.quadraticTo (coordinate (path.points[k][2]), coordinate (path.points[k][3]),
                               coordinate (path.points[k][0]), coordinate (path.points[k][1]));

        const auto& v = state.parameters;
        // Morph is a fraction of the curve's length, not of its number of points: 0.5 lies halfway
        // along the line even when the points are unevenly spaced.
        const double morph = std::clamp (v[3], 0.0, 1.0);
        const float length = curve.getLength (juce::AffineTransform(), 0.001f);
        // A single point, or several on one spot, gives length 0; then the point itself is the
        // position, for any Morph.
        const auto position = length > 0.0f ? curve.getPointAlongPath ((float) (length * morph), juce::AffineTransform(), 0.001f)
                                            : juce::Point<float> (coordinate (path.points[0][0]), coordinate (path.points[0][1]));

        const double pinch = std::clamp (v[5], -1.0, 1.0);
        juce::NormalisableRange<float> range (0.0f, 1.0f, 0.0f, 1.0f, true);
        // The skew is symmetric about 0.5. Pinch 1 gives skew 0.5 and draws x towards the middle
        // (0.75 becomes 0.625); Pinch -1 gives skew 2 and pushes it outwards (0.75 becomes about
        // 0.854).
        range.skew = (float) (pinch > 0.0 ? 1.0 - 0.5 * pinch : 1.0 - pinch);
        // Offset is added after Pinch, so it shifts the pinched position; the sum is clamped to 0
        // to 1 only in the next step.
        const double mapped = range.convertFrom0to1 (std::clamp (position.x, 0.0f, 1.0f)) + v[4];
        // An exponential map from 0 to 1 onto 10 Hz to 22 kHz: 0 gives 10 Hz, 0.5 about 684 Hz and
        // 1 gives 22000 Hz.
        const double frequency = (std::pow (1000.0, std::clamp (mapped, 0.0, 1.0)) - 1.0) / 999.0 * 21990.0 + 10.0;

        const double top = std::array<double, 3> { 6.0, 18.0, 36.0 }[(size_t) std::clamp (state.yScale, 0, 2)];
        // Scale stretches the height about the middle line, and a negative one mirrors it. With
        // the 18 dB range, y = 0.25 and Scale 2 give height 0, which is +18 dB. Heights outside 0
        // to 1 are not clamped, so the decibels can go far beyond the range.
        const double height = (position.y - 0.5) * v[7] + 0.5;
        const double decibels = top - 2.0 * top * height;
        const bool gainless = path.type <= 3 || path.type == 7 || path.type == 8;
        double gainDecibels = decibels;

        if (gainless)
        {
            // These types have no gain setting, so the height drives the Q instead: 0 dB gives Q 1
            // and 20 dB gives Q 10. Extreme heights go far past the limits, and _design clamps
            // them to 1e-6 and 1e6.
            p.q = std::pow (10.0, decibels / 20.0);
            // A placeholder for types whose design does not read the gain.
            gainDecibels = -1.0;
        }
        else
        {
            const double magnitude = std::abs (decibels);
            // Adaptive Q grows with the size of the boost or cut: a factor of 0.5 at 0 dB, 1 at 6
            // dB and 2 at 12 dB. The two formulas meet at 6 dB, so there is no jump.
            p.q = path.q * (state.adaptiveQ ? (magnitude > 6.0 ? magnitude / 6.0 : magnitude / 12.0 + 0.5) : 1.0);
        }

        p.gain = gainDecibels > -100.0 ? std::pow (10.0, gainDecibels / 20.0) : 0.0;
        // Half the bank's rate is only a first limit; _filterFrequency applies the tighter one
        // after Spread has moved the channels apart.
        p.frequency = frequency < 1.0 ? 1.0 : std::min (frequency, bankRate / 2.0);
        // The filter's own limits.
        p.q = (double) (float) p.q;
        p.gain = (double) (float) p.gain;
        return p;
    }

    double _filterFrequency (double f, double bankRate)
    {
        // Applied to each channel's frequency separately, because Spread can carry one past the
        // range while the other stays inside. At 88.2 kHz the ceiling is 43879.5 Hz.
        return std::clamp (f, 2.5, 0.995 * bankRate / 2.0);
    }

    /** The matrix of one path at one frequency, normal or difference (solo) mode. */
    Matrix _pathMatrix (const Placement& p, double spread, double bankRate, double frequency, bool difference)
    {
        // A path with an unknown routing or type is transparent in a chain, and as a difference it
        // contributes nothing at all.
        const bool filters = p.active && p.routing >= 1 && p.routing <= 5;
        if (! filters)
            return difference ? Matrix::zero() : Matrix();

        const double omega = 2.0 * juce::MathConstants<double>::pi * frequency / bankRate;
        // Every call designs the filter afresh. That keeps the function free of state, at the
        // price of a full design per path for each frequency asked for.
        auto response = [&] (double f) { return _design (p.type, bankRate, _filterFrequency (f, bankRate), p.q, p.gain).at (omega); };

        const Complex H = response (p.frequency);
        // In difference mode the unfiltered signal is subtracted, leaving only what the path
        // changes: H - 1 on a filtered channel and 0 on an untouched one.
        const Complex d = difference ? 1.0 : 0.0;
        Matrix m = Matrix::zero();

        switch (p.routing)
        {
            case 1: m.m[0][0] = H - d; m.m[1][1] = 1.0 - d; break;
            case 2: m.m[0][0] = 1.0 - d; m.m[1][1] = H - d; break;
            case 3:
            {
                double fl = p.frequency, fr = p.frequency;
                const double s = (double) (float) spread;
                // Spread moves the two channels in opposite directions and by unequal amounts. At
                // 1000 Hz with Spread 0.5 the first channel goes to 750 Hz and the second to 2000
                // Hz; with -0.5 they trade places.
                if (s > 0.0)      { fl = p.frequency - 0.5 * p.frequency * s; fr = p.frequency + 2.0 * p.frequency * s; }
                else if (s < 0.0) { fl = p.frequency - 2.0 * p.frequency * s; fr = p.frequency + 0.5 * p.frequency * s; }
                m.m[0][0] = response (fl) - d;
                m.m[1][1] = response (fr) - d;
                break;
            }
            // Filters the sum of the channels and leaves their difference alone. With H = 0 the
            // entries are 0.5 and -0.5, so equal inputs cancel and opposite ones pass.
            case 4:
                if (difference) { m.m[0][0] = m.m[0][1] = m.m[1][0] = m.m[1][1] = (H - 1.0) * 0.5; }
                else { m.m[0][0] = m.m[1][1] = (H + 1.0) * 0.5; m.m[0][1] = m.m[1][0] = (H - 1.0) * 0.5; }
                break;
            // Only routing 5 gets here, as the check at the top turned the others away. It is the
            // counterpart of case 4: the sum passes unchanged and the difference is filtered.
            default:
                if (difference) { m.m[0][0] = m.m[1][1] = (H - 1.0) * 0.5; m.m[0][1] = m.m[1][0] = -(H - 1.0) * 0.5; }
                else { m.m[0][0] = m.m[1][1] = (1.0 + H) * 0.5; m.m[0][1] = m.m[1][0] = (1.0 - H) * 0.5; }
                break;
        }

        return m;
    }

    /** The linear factor of a gain stage at a dB value: silent at -60 dB, faded below -48 dB. */
    double _gainFactor (double decibels)
    {
        // The fade multiplies the normal factor: -54 dB gives 0.001995 * 0.5, about -60 dB in
        // effect. At -60 dB and below the result is exactly 0, which expect tests for by equality.
        double factor = std::pow (10.0, decibels / 20.0);
        if (decibels < -48.0)
            factor *= std::max (0.0, (decibels + 60.0) / 12.0);
        return factor;
    }

    double _decibels (double power)
    {
        return power > 0.0 ? 10.0 * std::log10 (power) : -400.0;
    }

    /** The half-power width, in Hz, of the one peak of value between low and high (a needle the
        model's grid cannot resolve): its top by golden section, then the half-power point on
        either side by bisection; a side where the peak is still above half its power at the
        interval's end counts to that end. */
    double _peakWidth (const std::function<double (double)>& value, double low, double high)
    {
        constexpr double golden = 0.6180339887498949;
        double a = low, b = high;
        // Each pass keeps the part of the interval that holds the larger of two inner values,
        // which is only right when there is a single peak between the ends. The step limit ends
        // the search even if the relative tolerance is not reached.
        for (int i = 0; i < 300 && b - a > 1.0e-13 * b; ++i)
        {
            const double x1 = b - golden * (b - a), x2 = a + golden * (b - a);
            if (value (x1) < value (x2))
                a = x1;
            else
                b = x2;
        }

        const double peak = 0.5 * (a + b), half = 0.5 * value (peak);
        auto halfPowerPoint = [&] (double outside)
        {
            // Also sets up the bisection: past this test the outer end is below half power and the
            // peak is above it, and each step keeps that true.
            if (value (outside) >= half)
                return outside;

            double inside = peak;
            for (int i = 0; i < 300 && std::abs (outside - inside) > 1.0e-14 * peak; ++i)
            {
                const double middle = 0.5 * (inside + outside);
                if (value (middle) >= half)
                    inside = middle;
                else
                    outside = middle;
            }
            return 0.5 * (inside + outside);
        };

        return halfPowerPoint (high) - halfPowerPoint (low);
    }

    /** The node doubles its rate until it reaches 88.2 kHz: 22.05 kHz runs its bank at 88.2. */
    double _bankRate (const Fuzzer::State& state, double hostRate)
    {
        // 44.1 kHz without oversampling still runs at 88.2 kHz, the same as with a factor of 2.
        // The host rate must be above zero, or the doubling never ends.
        double rate = hostRate * (1 << std::clamp (state.oversampling, 0, 2));
        while (rate < 88200.0)
            rate *= 2.0;
        return rate;
    }
}
}


//==============================================================================
QRVStateSoundFuzzer::State QRVStateSoundFuzzer::makeRandomState (juce::Random& random)
{
    using namespace QRVStateSoundFuzzerHelpers;
    // Everything is drawn from the one generator, so a seed reproduces a state. Adding, removing
    // or reordering draws changes the state that belongs to every seed.
    State state;
    const std::array<double, 8> defaults { 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0 };

    for (size_t i = 0; i < 8; ++i)
    {
        const auto& r = parameterRanges[i];
        // One draw in five takes the default, so that states with only a few parameters away from
        // rest occur as well. _edgeOr may still replace the result with an end of the range.
        const double usual = random.nextInt (5) == 0 ? defaults[i] : r[0] + random.nextDouble() * (r[1] - r[0]);
        state.parameters[i] = _edgeOr (random, r[0], r[1], usual);
    }

    state.parallel = random.nextInt (3) == 0;
    state.solo = random.nextInt (6) == 0;
    state.adaptiveQ = random.nextInt (4) != 0;
    state.inputSend = random.nextInt (5) == 0;
    state.bypassed = random.nextInt (40) == 0;
    state.limiting = random.nextInt (3);
    state.yScale = random.nextInt (3);
    state.oversampling = random.nextInt (3);
    state.internalBlockSize = random.nextInt (6);

    // One state in eight goes to the ends of every range at once: the widest scale, Scale at
    // its ends, points at the outermost heights, Q at its limits, many paths.
    const bool extreme = random.nextInt (8) == 0;
    if (extreme)
    {
        state.yScale = 2;
        state.parameters[7] = random.nextBool() ? 2.0 : -2.0;
    }

    // Extreme states have 4 to 16 paths. Of the others one in ten has none, and of the rest one in
    // twenty has 9 to 20 and the remainder 1 to 8.
    const int numPaths = extreme ? 4 + random.nextInt (13)
                                 : (random.nextInt (10) == 0 ? 0 : (random.nextInt (20) == 0 ? 9 + random.nextInt (12) : 1 + random.nextInt (8)));
    const auto extremeCoordinate = [&random] { return std::array<double, 5> { -2.5, 3.5, 0.0, 1.0, 0.5 }[(size_t) random.nextInt (5)]; };

    for (int i = 0; i < numPaths; ++i)
    {
        Path path;
        // One path in twelve gets a type outside 0 to 11, which the model treats as inactive; the
        // routing below likewise leaves its valid range of 1 to 5 once in ten.
        path.type = random.nextInt (12) == 0 ? std::array<int, 3> { -1, 12, 13 }[(size_t) random.nextInt (3)] : random.nextInt (12);
        path.routing = random.nextInt (10) == 0 ? std::array<int, 3> { 0, 6, -1 }[(size_t) random.nextInt (3)] : 1 + random.nextInt (5);
        path.q = extreme && random.nextBool() ? (random.nextBool() ? 0.001 : 1000.0) : _q (random);

        // A quarter of the paths may have up to 8 points, the rest up to 3. In an extreme state
        // only the heights, elements 1 and 3, come from the outer values; the x positions are
        // drawn as usual.
        for (int j = 0, n = 1 + random.nextInt (random.nextInt (4) == 0 ? 8 : 3); j < n; ++j)
            path.points.push_back (extreme ? std::array<double, 4> { _coordinate (random), extremeCoordinate(), _coordinate (random), extremeCoordinate() }
                                           : std::array<double, 4> { _coordinate (random), _coordinate (random), _coordinate (random), _coordinate (random) });

        state.paths.push_back (path);
    }

    // Runs from -1 to numPaths inclusive. Both ends name no path, so solo without a valid
    // selection gets exercised too.
    state.selectedPath = random.nextInt (numPaths + 2) - 1;
    return state;
}

// Writes the layout that fromDocument reads back, so element and attribute names must agree
// between the two. The selected path has no place in it and must be passed on separately.
std::unique_ptr<juce::XmlElement> QRVStateSoundFuzzer::toDocument (const State& state)
{
    using namespace QRVStateSoundFuzzerHelpers;
    auto document = std::make_unique<juce::XmlElement> ("Tiravo");
    auto* meta = document->createNewChildElement ("Meta");
    meta->setAttribute ("UUID", "NA");
    meta->setAttribute ("PRODUCT_ID", "tiravo");
    meta->setAttribute ("VERSION", "1.4.0");

    auto* app = document->createNewChildElement ("App_State");
    auto* parameters = app->createNewChildElement ("Parameters");

    for (size_t i = 0; i < 8; ++i)
    {
        const auto& r = parameterRanges[i];
        auto* child = parameters->createNewChildElement (juce::String ("QRVTiravoNode_Main_") + parameterNames[i]);
        // The position within the range, from 0 to 1, written beside the real value. fromDocument
        // reads only the real one.
        child->setAttribute ("unmapped_value", (state.parameters[i] - r[0]) / (r[1] - r[0]));
        child->setAttribute ("mapped_value", state.parameters[i]);
    }

    auto* node = app->createNewChildElement ("Node_Properties")->createNewChildElement ("QRVTiravoNode_Main");
    node->setAttribute ("SubPresetName", "DEFAULT");
    node->setAttribute ("ParallelMode", state.parallel ? 1 : 0);
    node->setAttribute ("SoloFilterDifference", state.solo ? 1 : 0);
    node->setAttribute ("AdaptiveQMode", state.adaptiveQ ? 1 : 0);
    node->setAttribute ("InputSendMode", state.inputSend ? 1 : 0);
    node->setAttribute ("LimitingOption", state.limiting);
    node->setAttribute ("Bypassed", state.bypassed ? 1 : 0);

    auto* tiravo = node->createNewChildElement ("TIRAVO");
    tiravo->setAttribute ("NUM_GROUPS", (int) state.paths.size());
    tiravo->setAttribute ("CURRENT_Y_SCALE", state.yScale);

    qrvWriteTiravoPaths (*tiravo, state.paths);

    auto* connections = app->createNewChildElement ("Connections");
    // Wires input to node to output for each of the two channels, so the node is the only thing in
    // the signal's way.
    for (int channel = 0; channel < 2; ++channel)
    {
        auto* in = connections->createNewChildElement ("Connection");
        in->setAttribute ("SourceNode", "AudioInputNode");
        in->setAttribute ("SourceChannel", juce::String (channel));
        in->setAttribute ("DestinationNode", "QRVTiravoNode_Main");
        in->setAttribute ("DestinationChannel", "AudioIn" + juce::String (channel));
        auto* out = connections->createNewChildElement ("Connection");
        out->setAttribute ("SourceNode", "QRVTiravoNode_Main");
        out->setAttribute ("SourceChannel", "AudioOut" + juce::String (channel));
        out->setAttribute ("DestinationNode", "AudioOutputNode");
        out->setAttribute ("DestinationChannel", juce::String (channel));
    }

    app->createNewChildElement ("Processor_Group_States");
    app->createNewChildElement ("Processor_Group_Bank_States");
    auto* global = app->createNewChildElement ("Global_Properties");
    global->setAttribute ("OversamplingFactor", state.oversampling);
    global->setAttribute ("InternalBlockSize", state.internalBlockSize);

    auto* session = document->createNewChildElement ("SessionInfo");
    session->setAttribute ("GLOBAL_BPM_SCALAR", 1.0);
    session->setAttribute ("BROWSER_SORT_TYPE", 2);
    session->setAttribute ("IS_NEW_SESSION", 1);
    session->setAttribute ("SESSION_ID", "5e849eaf00fc45efba8b25f54cffd708");
    return document;
}

// Elements that are missing leave the State's defaults in place, while an attribute missing from
// an element that exists reads as 0.
QRVStateSoundFuzzer::State QRVStateSoundFuzzer::fromDocument (const juce::XmlElement& document, int selectedPath)
{
    using namespace QRVStateSoundFuzzerHelpers;
    State state;
    state.selectedPath = selectedPath;
    const auto* app = document.getChildByName ("App_State");
    if (app == nullptr)
        return state;

    if (const auto* parameters = app->getChildByName ("Parameters"))
        for (size_t i = 0; i < 8; ++i)
            if (const auto* child = parameters->getChildByName (juce::String ("QRVTiravoNode_Main_") + parameterNames[i]))
                state.parameters[i] = child->getDoubleAttribute ("mapped_value");

    const auto* nodes = app->getChildByName ("Node_Properties");
    if (const auto* node = nodes != nullptr ? nodes->getChildByName ("QRVTiravoNode_Main") : nullptr)
    {
        state.parallel = node->getIntAttribute ("ParallelMode") != 0;
        state.solo = node->getIntAttribute ("SoloFilterDifference") != 0;
        state.adaptiveQ = node->getIntAttribute ("AdaptiveQMode") != 0;
        state.inputSend = node->getIntAttribute ("InputSendMode") != 0;
        state.bypassed = node->getIntAttribute ("Bypassed") != 0;
        state.limiting = node->getIntAttribute ("LimitingOption");

        if (const auto* tiravo = node->getChildByName ("TIRAVO"))
        {
            state.yScale = tiravo->getIntAttribute ("CURRENT_Y_SCALE");
            const int numGroups = tiravo->getIntAttribute ("NUM_GROUPS");

            // Bounded by the declared number and by the children present, since a mutated
            // NUM_GROUPS can claim more paths than there are.
            for (int i = 0; i < numGroups && i < tiravo->getNumChildElements(); ++i)
            {
                const auto* group = tiravo->getChildElement (i);
                Path path;
                path.type = group->getIntAttribute ("FILTER_TYPE");
                path.routing = group->getIntAttribute ("FILTER_ROUTING");
                path.q = group->getDoubleAttribute ("FILTER_WITH_GAIN_Q");

                // The count is taken at its word. If it says 7 where three points are stored, the
                // other four have no attributes and read as points at zero.
                for (int j = 0; j < group->getIntAttribute ("NUM_POINTS"); ++j)
                {
                    const auto n = juce::String (j);
                    path.points.push_back ({ group->getDoubleAttribute ("POINT_X_NORM_" + n), group->getDoubleAttribute ("POINT_Y_NORM_" + n),
                                             group->getDoubleAttribute ("CONTROL_POINT_X_NORM_" + n),
                                             group->getDoubleAttribute ("CONTROL_POINT_Y_NORM_" + n) });
                }

                state.paths.push_back (path);
            }
        }
    }

    if (const auto* global = app->getChildByName ("Global_Properties"))
    {
        state.oversampling = global->getIntAttribute ("OversamplingFactor");
        state.internalBlockSize = global->getIntAttribute ("InternalBlockSize");
    }

    return state;
}

void QRVStateSoundFuzzer::mutate (juce::XmlElement& document, juce::Random& random)
{
    using namespace QRVStateSoundFuzzerHelpers;
    // A mix of non-finite numbers, huge and tiny ones, values outside the usual ranges, and text
    // that is no number.
    static const juce::StringArray odd { "nan", "inf", "-inf", "1e30", "-1e30", "0", "1", "-1", "2", "7", "65", "-0.5",
                                         "1.5", "abc", "", "0.0000001", "-3", "4", "99", "1e-40", "12", "-60", "3.5", "-2.5" };
    // Flattens the tree into one list so that every element is equally likely to be picked. The
    // loop goes by index because the list grows while it is walked.
    std::vector<juce::XmlElement*> all { &document };
    for (size_t i = 0; i < all.size(); ++i)
        for (auto* child : all[i]->getChildIterator())
            all.push_back (child);

    // One to three attempts. One that lands on an element without attributes, or on Meta, is used
    // up without a change, so a document can come out as it went in.
    for (int changes = 1 + random.nextInt (3); --changes >= 0;)
    {
        auto& element = *all[(size_t) random.nextInt ((int) all.size())];
        if (element.getNumAttributes() == 0 || element.getTagName() == "Meta")
            continue;

        element.setAttribute (element.getAttributeName (random.nextInt (element.getNumAttributes())), odd[random.nextInt (odd.size())]);
    }
}

//==============================================================================
QRVStateSoundFuzzer::Expectation QRVStateSoundFuzzer::expect (const State& state, double hostRate)
{
    using namespace QRVStateSoundFuzzerHelpers;
    Expectation expectation;
    const double bankRate = _bankRate (state, hostRate);
    const auto& v = state.parameters;

    const double inputGain = _gainFactor (v[0]);
    const double outputGain = _gainFactor (v[1]);
    const double wet = std::clamp (v[2], 0.0, 1.0);
    // Input and output gain both act on the wet signal. The dry signal takes only the input gain,
    // and not even that with inputSend on.
    const double wetGain = wet * outputGain * inputGain;
    const double dryGain = (1.0 - wet) * (state.inputSend ? 1.0 : inputGain);

    std::vector<Placement> placements;
    for (const auto& path : state.paths)
        placements.push_back (_place (path, state, bankRate));

    const int numPaths = (int) placements.size();
    // Solo counts only with a selection that names an existing path; otherwise -1 lets the paths
    // run in parallel or in series as usual.
    const int solo = state.solo && state.selectedPath >= 0 && state.selectedPath < numPaths ? state.selectedPath : -1;
    const double spread = std::clamp (v[6], -1.0, 1.0);

    // The bank at one frequency; peakGain, where given, takes the largest gain along its chain.
    auto bankAt = [&] (double frequency, double* peakGain)
    {
        Matrix bank;

        if (state.bypassed)
        {
        }
        else if (solo >= 0)
        {
            // The soloed path is judged alone and as a difference: the other paths do not enter,
            // whether the state is parallel or not.
            bank = _pathMatrix (placements[(size_t) solo], spread, bankRate, frequency, true);
        }
        else if (state.parallel && numPaths >= 2)
        {
            // Parallel paths are averaged, and those that filter nothing count as 1 in that
            // average. Two paths, one of them transparent, give (1 + H) / 2.
            bank = Matrix::zero();
            for (const auto& p : placements)
            {
                const auto m = _pathMatrix (p, spread, bankRate, frequency, false);
                for (int i = 0; i < 2; ++i)
                    for (int j = 0; j < 2; ++j)
                        bank.m[i][j] += m.m[i][j] / (double) numPaths;
            }
            if (peakGain != nullptr)
                *peakGain = std::max (*peakGain, bank.largest());
        }
        else
        {
            for (const auto& p : placements)
            {
                // The peak is taken after every path, not only at the end, because a boost can
                // leave the float range midway even if a later path cuts it down again.
                bank = _pathMatrix (p, spread, bankRate, frequency, false) * bank;
                if (peakGain != nullptr)
                    *peakGain = std::max (*peakGain, bank.largest());
            }
        }

        return bank;
    };

    // The whole node (dry beside wet) around a bank.
    auto totalOf = [&] (const Matrix& bank)
    {
        // Bypass skips the gains and the mix too, so the node becomes a plain wire.
        if (state.bypassed)
            return Matrix();

        Matrix total = Matrix::zero();
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                total.m[i][j] = wetGain * bank.m[i][j] + (i == j ? dryGain : 0.0);
        return total;
    };

    // Integrated over a log grid from 1 Hz to 0.45 of the host rate (trapezoids in linear
    // frequency), the bottom Hz counted at the grid's first value.
    constexpr int gridSize = 1200;
    const double top = 0.45 * hostRate;
    // Steps are equal ratios: at 48 kHz the top is 21600 Hz and each step about 0.83 % wide.
    // Clamping k lets the needle search ask for the neighbours of the first and last points.
    auto gridFrequency = [top] (int k) { return std::exp (std::log (top) * (k < 0 ? 0 : k > gridSize ? gridSize : k) / gridSize); };
    double power[2] {}, bankPower[2] {}, largestStep[2] {}, loudest[2] {}, width = 0.0;
    int loudestPoint[2] {};
    double previous[2] {}, previousBank[2] {}, previousFrequency = 0.0;
    double peakGain = 0.0;

    for (int k = 0; k <= gridSize; ++k)
    {
        const double frequency = gridFrequency (k);
        const Matrix bank = bankAt (frequency, &peakGain);
        const Matrix total = totalOf (bank);

        for (int c = 0; c < 2; ++c)
        {
            const double value = total.rowPower (c), bankValue = bank.rowPower (c);
            if (value > loudest[c])
            {
                loudest[c] = value;
                loudestPoint[c] = k;
            }

            // The first grid value is 1 Hz, so value times frequency is the area of the band from
            // 0 to 1 Hz. There is no previous value for a trapezoid yet.
            if (k == 0)
            {
                power[c] += value * frequency;
                bankPower[c] += bankValue * frequency;
            }
            else
            {
                const double step = 0.5 * (value + previous[c]) * (frequency - previousFrequency);
                largestStep[c] = std::max (largestStep[c], step);
                power[c] += step;
                bankPower[c] += 0.5 * (bankValue + previousBank[c]) * (frequency - previousFrequency);
            }
            previous[c] = value;
            previousBank[c] = bankValue;
        }

        width = frequency;
        previousFrequency = frequency;
    }

    // Noise of peak 0.5 after the input gain; float ends near 3.4e38.
    expectation.overflows = ! state.bypassed && 0.5 * inputGain * peakGain > 1.0e38;

    for (int c = 0; c < 2; ++c)
    {
        // After the loop width is the top frequency, so this is the mean power gain over the band.
        // A transparent node gives 1, which is 0 dB.
        const double relative = power[c] / width;
        expectation.powerDecibels[c] = _decibels (relative);
        // A peak shares its power between the two steps beside its grid point. Noise fills it as
        // a resonance's amplitude settles, within 1 / (pi times its half-power width).
        if (2.0 * largestStep[c] > 0.9 * power[c])
        {
            // Passes no peakGain, so this search between grid points cannot alter the overflow
            // estimate.
            const auto valueAt = [&] (double frequency) { return totalOf (bankAt (frequency, nullptr)).rowPower (c); };
            const double needleWidth = _peakWidth (valueAt, gridFrequency (loudestPoint[c] - 1), gridFrequency (loudestPoint[c] + 1));
            // A needle 0.1 Hz wide takes about 3.2 seconds to fill. The tiny lower bound avoids a
            // division by zero when the width collapses.
            expectation.needleFillSeconds[c] = 1.0 / (juce::MathConstants<double>::pi * std::max (needleWidth, 1.0e-300));
        }

        // Only silent channels get a reason. An empty silentBecause is how classify knows that
        // sound was expected.
        if (expectation.powerDecibels[c] > silentDecibels)
            continue;

        auto& why = expectation.silentBecause[c];
        // Each stage is measured alone, and the tests below run from the outermost cause inwards;
        // the first that fits names the reason, so their order matters.
        const double dryAlone = _decibels (dryGain * dryGain);
        const double wetAlone = _decibels (wetGain * wetGain);
        const double bankAlone = _decibels (bankPower[c] / width);

        // Dry would be audible by itself here, yet the total is silent, so the wet part must be
        // taking it away.
        if (dryAlone > silentDecibels && wetGain > 0.0)
            why = "dry and wet cancel";
        else if (wetGain == 0.0)
            why = v[0] <= -60.0 && (dryGain == 0.0) ? "input gain at -60 dB" : "output gain at -60 dB, fully wet";
        else if (wetAlone <= silentDecibels)
            why = "input and output gain near -60 dB (faded below -48 dB), fully wet";
        else if (bankAlone > silentDecibels)
            why = "gains near -60 dB and cutting paths together";
        else if (solo >= 0)
        {
            const auto& p = placements[(size_t) solo];
            if (! p.active || p.routing < 1 || p.routing > 5)
                why = "solo of a path that filters nothing (routing or type unknown)";
            else if ((p.routing == 1 && c == 1) || (p.routing == 2 && c == 0))
                why = "solo of a one-channel path: the other channel";
            else
                why = "solo of a path that changes (almost) nothing here";
        }
        else
        {
            // The path that cuts the most on its own names the kind.
            double lowest = 1.0e300;
            int lowestType = -1;
            for (const auto& p : placements)
            {
                if (! p.active || p.routing < 1 || p.routing > 5)
                    continue;
                double sum = 0.0;
                // A coarse sum over 65 points is enough, as it only ranks the paths against each
                // other and never enters the expected level.
                for (int k = 0; k <= 64; ++k)
                    sum += _pathMatrix (p, spread, bankRate, std::exp (std::log (top) * k / 64.0), false).rowPower (c);
                if (sum < lowest)
                {
                    lowest = sum;
                    lowestType = p.type;
                }
            }
            why = std::string ("the paths cut everything (") + (lowestType >= 0 ? typeNames[lowestType] : "?") + ")";
        }
    }

    return expectation;
}

//==============================================================================
QRVStateSoundFuzzer::Outcome QRVStateSoundFuzzer::render (TiravoAudioProcessor& processor, const juce::MemoryBlock& chunk, int selectedPath,
                                double hostRate, int blockSize, juce::Random& noise, const std::function<void()>& automation)
{
    using namespace QRVStateSoundFuzzerHelpers;
    const auto start = std::chrono::steady_clock::now();
    Outcome outcome;

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    auto& node = dynamic_cast<QRVTiravoNode&> (*processor.getAudioGraphManagerInterface()->getNodeProcessor (3));
    // Restoring comes first; this then sets the selection, handing the node its own paths and
    // scale back, because the document carries no selected path.
    node.setDSPPaths (node.getDSPPaths(), node.getYScale(), selectedPath);

    // The message thread follows a change of oversampling or block size.
    qrvRunMessageLoopUntil ([&] { return processor.isPreparedForCurrentSettings(); }, 5000);

    const int total = (int) (renderSeconds * hostRate);
    // Only the last 0.15 s are measured, which leaves the time before for settling. blockSize must
    // not exceed this window, or no block may start inside it and the level reads as silence.
    const int measured = (int) (0.15 * hostRate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const int automated = (int) (0.2 * hostRate);
    double sums[2] {}, halves[2][2] {};
    int counted = 0, zeroRun[2] {};

    for (int done = 0; done < total; done += blockSize)
    {
        // True for just one block, the one that contains the sample at 0.2 s. At 48 kHz with
        // blocks of 512 that is the block starting at 9216, as sample 9600 falls in it.
        if (automation && done <= automated && automated < done + blockSize)
            automation();

        // The buffer is refilled each time because processBlock writes its output over the input.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, noise.nextFloat() - 0.5f);

        processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
        {
            const float* samples = buffer.getReadPointer (c);
            for (int i = 0; i < blockSize; ++i)
            {
                if (done + i >= automated)
                {
                    // The run carries over from block to block, so a gap that crosses a block
                    // border is counted whole. Counting starts at the automation point, which
                    // keeps the start-up after the restore out of it.
                    zeroRun[c] = samples[i] == 0.0f ? zeroRun[c] + 1 : 0;
                    outcome.longestZeroRun[c] = std::max (outcome.longestZeroRun[c], zeroRun[c]);
                }

                // Non-finite samples are left out of the sums, which they would otherwise spoil
                // for good; the flag alone reports them.
                if (! std::isfinite (samples[i]))
                    outcome.finite = false;
                else if (done >= total - measured)
                {
                    sums[c] += (double) samples[i] * samples[i];
                    halves[c][done + i >= total - measured / 2 ? 1 : 0] += (double) samples[i] * samples[i];
                }
            }
        }

        if (done >= total - measured)
            counted += blockSize;
    }

    // Uniform noise of ±0.5 has the power 1/12.
    for (int c = 0; c < 2; ++c)
    {
        // Multiplying by 12 refers the level to the input noise, so an unchanged signal reads 0
        // dB, the same reference as in expect.
        outcome.powerDecibels[c] = _decibels (sums[c] / std::max (counted, 1) * 12.0);
        outcome.trendDecibels[c] = _decibels (halves[c][1]) - _decibels (halves[c][0]);
    }

    outcome.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return outcome;
}

// Each parameter from index 3 to 7 moves with a chance of one in three, so a call may change
// nothing. The values set are normalised, 0 to 1, unlike the real ones kept in a State.
void QRVStateSoundFuzzer::automate (TiravoAudioProcessor& processor, juce::Random& random)
{
    using namespace QRVStateSoundFuzzerHelpers;
    auto parameters = processor.getParameters();
    for (int i = 3; i < 8 && i < parameters.size(); ++i)
        if (random.nextInt (3) == 0)
            parameters[i]->setValueNotifyingHost (random.nextFloat());
}

// Reads back what the processor holds after a restore, so that an expectation can rest on what it
// made of a damaged document rather than on what was written. If the chunk yields no XML, the
// result is a default State.
QRVStateSoundFuzzer::State QRVStateSoundFuzzer::appliedState (TiravoAudioProcessor& processor, int selectedPath)
{
    using namespace QRVStateSoundFuzzerHelpers;
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    return document != nullptr ? fromDocument (*document, selectedPath) : State();
}

//==============================================================================
QRVStateSoundFuzzer::Verdict QRVStateSoundFuzzer::classify (const Expectation& expectation, const Outcome& outcome, int channel)
{
    using namespace QRVStateSoundFuzzerHelpers;
    // Comes first because the measured levels omit non-finite samples and so say little once there
    // are any.
    if (! outcome.finite)
        return { "non-finite output", true, false };

    // Gains, cuts, the limiter and the guards only ever take level away from what the filters
    // ask for: a channel well above it comes from a filter that runs away.
    // Louder than the steady state: a filter of high Q at a low frequency (gainless types take
    // their Q from the height, up to 1e6) rings for seconds after what excited it (the glides
    // after the restore, the previous state's sound), held at the limiter's or the guard's
    // ceiling. Counted, not a silence.
    if (outcome.powerDecibels[channel] > expectation.powerDecibels[channel] + 12.0 && outcome.powerDecibels[channel] > -40.0)
        return { outcome.trendDecibels[channel] < -0.5 ? "louder than the steady state, decaying (ringing)"
                                                       : "louder than the steady state, held (ringing at a ceiling)", false, true };

    // An empty verdict means that nothing is to be reported. From here on the channel is known to
    // be silent, and the tests below look for an excuse, the surest first.
    if (outcome.powerDecibels[channel] > silentDecibels)
        return {};

    if (! expectation.silentBecause[channel].empty())
        return { expectation.silentBecause[channel], false, false };

    if (expectation.overflows)
        return { "boosts stacked past the float range", false, false };

    // Here the expected level lies above the silence limit but below the sound limit, too close to
    // call a fault.
    if (expectation.powerDecibels[channel] < soundDecibels)
        return { "a deep cut (expected below -60 dB)", false, true };

    if (expectation.needleFillSeconds[channel] > renderSeconds)
        return { "a level carried by one resonance narrower than the model's grid, slower to fill than a render", false, true };

    // No excuse fits, so this is a fault.
    return { "silent where the state asks for sound", true, false };
}

QRVStateSoundFuzzer::Verdict QRVStateSoundFuzzer::classify (const Expectation& before, const Expectation& after, const Outcome& outcome, int channel)
{
    using namespace QRVStateSoundFuzzerHelpers;
    // The level is judged against the state after the automation, since the measured window is the
    // end of the render. The dropout test only adds to a channel that passed, and needs sound
    // expected on both sides, as zeros are legitimate in a silent state.
    auto verdict = classify (after, outcome, channel);

    // Noise through filters never gives exact zeros by chance: a run of them is a flush, a
    // guard or a stage gone silent.
    if (verdict.kind.empty() && outcome.longestZeroRun[channel] >= 16
        && before.powerDecibels[channel] > soundDecibels && after.powerDecibels[channel] > soundDecibels)
        return { "a dropout (a run of exact zeros) where the state asks for sound", true, false };

    return verdict;
}

void QRVStateSoundFuzzer::Tally::add (int index, const Verdict verdicts[2], const Outcome& outcome, const juce::String& document)
{
    using namespace QRVStateSoundFuzzerHelpers;
    ++states;
    nonFinite += outcome.finite ? 0 : 1;
    bool silent = false, fault = false;

    for (int c = 0; c < 2; ++c)
    {
        if (verdicts[c].kind.empty())
            continue;
        // rfind at position 0 is a test for a prefix, so any verdict not starting with "louder"
        // counts as silent, non-finite output and dropouts included. The wording in classify is
        // therefore part of the logic here.
        silent = silent || verdicts[c].kind.rfind ("louder", 0) != 0;
        fault = fault || verdicts[c].fault;
        // Counted per channel, so a state with both channels affected adds two.
        kinds[(verdicts[c].fault ? "FAULT: " : (verdicts[c].borderline ? "borderline: " : "legitimate: ")) + verdicts[c].kind]++;
    }

    silentStates += silent ? 1 : 0;
    if (fault)
    {
        ++faults;
        // Keeps the documents of the first 20 faulty states for replay; the counter above goes on
        // counting the rest.
        if (faultStates.size() < 20)
            faultStates.push_back ("state " + std::to_string (index) + "\n" + document.toStdString());
    }
}

std::string QRVStateSoundFuzzer::Tally::summary() const
{
    using namespace QRVStateSoundFuzzerHelpers;
    std::ostringstream out;
    // This line counts states while the list below counts channels, so its numbers can add up to
    // more than the states named here.
    out << states << " states: " << silentStates << " with a silent channel, " << faults << " with a fault, "
        << nonFinite << " with non-finite output\n";
    for (const auto& [kind, count] : kinds)
        out << "  " << count << " channels  " << kind << "\n";
    return out.str();
}
