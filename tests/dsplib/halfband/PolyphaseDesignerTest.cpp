#include "dsplib/halfband/PolyphaseDesigner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <ostream>
#include <vector>

namespace PolyphaseDesignerTest
{
namespace
{

// Ground truth for the designer, in long double: magnitudes from the chains of all-pass sections
// themselves, delays from the rational functions assembled from them (polynomials in z^-1).
namespace
{
using Designer = halfband::PolyphaseDesigner;
using Real = long double;
using Complex = std::complex<long double>;

constexpr Real pi = 3.141592653589793238462643383279502884L;

/** Polynomial in z^-1, lowest power first. */
using Polynomial = std::vector<Real>;

Polynomial multiply (const Polynomial& a, const Polynomial& b)
{
    Polynomial product (a.size() + b.size() - 1, 0.0L);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j)
            product[i + j] += a[i] * b[j];
    return product;
}

Complex evaluate (const Polynomial& p, Real w)
{
    Complex sum = 0;
    for (std::size_t k = 0; k < p.size(); ++k)
        sum += p[k] * std::polar (1.0L, -w * Real (k));
    return sum;
}

/** d/dw of -arg p(e^iw): Re (sum k p_k e^-ikw / p(e^iw)). */
Real delayOfPolynomial (const Polynomial& p, Real w)
{
    Complex weighted = 0;
    for (std::size_t k = 0; k < p.size(); ++k)
        weighted += Real (k) * p[k] * std::polar (1.0L, -w * Real (k));
    return (weighted / evaluate (p, w)).real();
}

/** One all-pass path: the product of (a + s z^-2)/(1 + s a z^-2) over its sections, times
    z^-extraDelay. s = -1 for flipped sections. */
struct Path
{
    Polynomial numerator { 1.0L };
    Polynomial denominator { 1.0L };

    Path (const std::vector<double>& coefs, int first, int extraDelay, bool flip)
    {
        const Real s = flip ? -1.0L : 1.0L;
        for (std::size_t i = std::size_t (first); i < coefs.size(); i += 2)
        {
            numerator = multiply (numerator, { Real (coefs[i]), 0.0L, s });
            denominator = multiply (denominator, { 1.0L, 0.0L, s * Real (coefs[i]) });
        }
        Polynomial delay (std::size_t (extraDelay) + 1, 0.0L);
        delay.back() = 1.0L;
        numerator = multiply (numerator, delay);
    }

    Complex response (Real w) const { return evaluate (numerator, w) / evaluate (denominator, w); }
    Real groupDelay (Real w) const { return delayOfPolynomial (numerator, w) - delayOfPolynomial (denominator, w); }
};

/** The half-band filter (A0(z^2) + z^-1 A1(z^2)) / 2 as one rational function. */
struct HalfBand
{
    Polynomial numerator, denominator;

    explicit HalfBand (const std::vector<double>& coefs)
    {
        const Path first (coefs, 0, 0, false), second (coefs, 1, 1, false);
        numerator = multiply (first.numerator, second.denominator);
        const auto cross = multiply (second.numerator, first.denominator);
        numerator.resize (std::max (numerator.size(), cross.size()), 0.0L);
        for (std::size_t k = 0; k < cross.size(); ++k)
            numerator[k] += cross[k];
        denominator = multiply (multiply (first.denominator, second.denominator), { 2.0L });
    }

    Complex response (Real w) const { return evaluate (numerator, w) / evaluate (denominator, w); }

    /** -phase/w with the phase unwrapped from DC (where it is 0) along a fine grid. */
    Real phaseDelay (Real f) const
    {
        constexpr int steps = 5000;
        Real phase = 0.0L, previous = 0.0L;
        for (int i = 1; i <= steps; ++i)
        {
            const Real wrapped = std::arg (response (2 * pi * f * Real (i) / steps));
            Real step = wrapped - previous;
            step -= 2 * pi * std::round (step / (2 * pi));
            phase += step;
            previous = wrapped;
        }
        return -phase / (2 * pi * f);
    }
};

/** (A0(z^2) + z^-1 A1(z^2)) / 2 at e^iw, section by section. */
Complex chainResponse (const std::vector<double>& coefs, Real w)
{
    const Complex z2 = std::polar (1.0L, -2 * w);
    Complex paths[2] = { 1.0L, std::polar (1.0L, -w) };
    for (std::size_t i = 0; i < coefs.size(); ++i)
        paths[i % 2] *= (Real (coefs[i]) + z2) / (1.0L + Real (coefs[i]) * z2);
    return (paths[0] + paths[1]) / 2.0L;
}

std::vector<double> design (double attenuation, double tbw)
{
    std::vector<double> coefs (std::size_t (Designer::compute_nbr_coefs_from_proto (attenuation, tbw)));
    const int written = Designer::compute_coefs (coefs.data(), attenuation, tbw);
    EXPECT_EQ (written, int (coefs.size()));
    return coefs;
}

std::vector<double> designOfSize (int n, double tbw)
{
    std::vector<double> coefs (static_cast<std::size_t> (n));
    Designer::compute_coefs_spec_order_tbw (coefs.data(), n, tbw);
    return coefs;
}

Real decibels (Real magnitude)
{
    return -20.0L * std::log10 (magnitude);
}
} // namespace

//==============================================================================
struct AttenuationCase
{
    double attenuation, tbw;

    friend std::ostream& operator<< (std::ostream& out, const AttenuationCase& c)
    {
        return out << c.attenuation << " dB, tbw " << c.tbw;
    }
};

class PolyphaseDesignerAttenuation : public ::testing::TestWithParam<AttenuationCase>
{
};

// The stop band [0.25 + tbw/2, 0.5] of the averaged paths is attenuated at least as asked, by the
// amount compute_atten_from_order_tbw predicts; one coefficient fewer would not do; the pass band
// stays at unit gain to within the square of the stop-band ripple.
TEST_P (PolyphaseDesignerAttenuation, StopBandOfTheDesignedChainsMeetsTheRequest)
{
    const auto [attenuation, tbw] = GetParam();
    const auto coefs = design (attenuation, tbw);
    const int n = int (coefs.size());

    constexpr int gridPoints = 20000;
    Real stopPeak = 0.0L, passDeviation = 0.0L;
    for (int i = 0; i <= gridPoints; ++i)
    {
        const Real fraction = Real (i) / gridPoints;
        const Real stopF = 0.25L + tbw / 2 + (0.25L - tbw / 2) * fraction;
        const Real passF = (0.25L - tbw / 2) * fraction;
        stopPeak = std::max (stopPeak, std::abs (chainResponse (coefs, 2 * pi * stopF)));
        passDeviation = std::max (passDeviation, std::fabs (1.0L - std::abs (chainResponse (coefs, 2 * pi * passF))));
    }

    const double predicted = Designer::compute_atten_from_order_tbw (n, tbw);
    EXPECT_GE (decibels (stopPeak), attenuation) << "n " << n;
    EXPECT_NEAR (double (decibels (stopPeak)), predicted, 0.1) << "n " << n;
    EXPECT_LE (double (passDeviation), std::pow (10.0, -attenuation / 10.0));
    if (n > 1)
    {
        EXPECT_LT (Designer::compute_atten_from_order_tbw (n - 1, tbw), attenuation);
    }
}

INSTANTIATE_TEST_SUITE_P (Designs, PolyphaseDesignerAttenuation,
                          ::testing::Values (AttenuationCase { 20.0, 0.3 }, AttenuationCase { 30.0, 0.01 },
                                             AttenuationCase { 60.0, 0.05 }, AttenuationCase { 80.0, 0.02 },
                                             AttenuationCase { 100.0, 0.1 }, AttenuationCase { 100.0, 0.01 },
                                             AttenuationCase { 120.0, 0.2 }, AttenuationCase { 140.0, 0.05 }));

//==============================================================================
TEST (PolyphaseDesigner, OrderIsOddAndAtLeastThree)
{
    double k = 0.0, q = 0.0;
    for (double tbw : { 0.001, 0.01, 0.1, 0.3, 0.45 })
    {
        Designer::compute_transition_param (k, q, tbw);
        EXPECT_NEAR (k, std::pow (std::tan ((1.0 - 2.0 * tbw) * double (pi) / 4.0), 2.0), 1e-15);
        EXPECT_GT (q, 0.0);
        EXPECT_LT (q, 1.0);
        for (double attenuation : { 1.5, 3.0, 10.0, 50.0, 99.0, 200.0 })
        {
            const int order = Designer::compute_order (attenuation, q);
            EXPECT_GE (order, 3) << attenuation << " dB at tbw " << tbw;
            EXPECT_EQ (order % 2, 1) << attenuation << " dB at tbw " << tbw;
            EXPECT_EQ (Designer::compute_nbr_coefs_from_proto (attenuation, tbw), (order - 1) / 2);
            EXPECT_GE (Designer::compute_atten (q, order), attenuation);
        }
    }

    // A small requirement (m of 0 or 1) still gives the smallest half-band filter.
    Designer::compute_transition_param (k, q, 0.4);
    EXPECT_EQ (Designer::compute_order (1.5, q), 3);
    EXPECT_EQ (Designer::compute_nbr_coefs_from_proto (1.5, 0.4), 1);
}

TEST (PolyphaseDesigner, OrderSevenWritesThreeCoefficients)
{
    double k = 0.0, q = 0.0;
    Designer::compute_transition_param (k, q, 0.2);
    ASSERT_EQ (Designer::compute_order (60.0, q), 7);

    double coefs[5] = { -9.0, -9.0, -9.0, -9.0, -9.0 };
    EXPECT_EQ (Designer::compute_coefs (coefs, 60.0, 0.2), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (coefs[i], Designer::compute_coef (i, k, q, 7));
        EXPECT_GT (coefs[i], 0.0);
        EXPECT_LT (coefs[i], 1.0);
    }
    EXPECT_EQ (coefs[3], -9.0);
}

TEST (PolyphaseDesigner, CoefficientSeriesMatchTheirClosedSums)
{
    // The two series of compute_coef at a small q, summed independently to convergence.
    const double q = 0.05;
    const int order = 9;
    for (int c = 1; c <= 4; ++c)
    {
        Real num = 0.0L, den = 0.0L;
        for (int i = 0; i < 30; ++i)
            num += (i % 2 == 0 ? 1 : -1) * std::pow (Real (q), Real (i * (i + 1))) * std::sin (Real (c * (2 * i + 1)) * pi / order);
        for (int j = 1; j < 30; ++j)
            den += (j % 2 == 0 ? 1 : -1) * std::pow (Real (q), Real (j * j)) * std::cos (Real (2 * c * j) * pi / order);
        EXPECT_NEAR (Designer::compute_acc_num (q, order, c), double (num), 1e-15);
        EXPECT_NEAR (Designer::compute_acc_den (q, order, c), double (den), 1e-15);
    }
}

//==============================================================================
// The phase delay of the filter and the group delay of its first path against the rational
// functions, across the pass band (phase) and the whole band (group).
TEST (PolyphaseDesigner, DelaysMatchTheAssembledRationalFunction)
{
    for (const auto& [attenuation, tbw] : { AttenuationCase { 60.0, 0.05 }, AttenuationCase { 100.0, 0.02 },
                                            AttenuationCase { 40.0, 0.2 } })
    {
        const auto coefs = design (attenuation, tbw);
        const int n = int (coefs.size());
        const HalfBand filter (coefs);
        const Path first (coefs, 0, 0, false), flipped (coefs, 0, 0, true);

        for (double f : { 0.005, 0.03, 0.08, 0.13, 0.18, 0.25 - tbw / 2 })
            EXPECT_NEAR (Designer::compute_phase_delay (coefs.data(), n, f, false), double (filter.phaseDelay (f)), 1e-9)
                << "f " << f << ", n " << n;

        for (double f : { 0.0, 0.01, 0.1, 0.2, 0.24, 0.26, 0.3, 0.4, 0.49, 0.5 })
        {
            const Real w = 2 * pi * f;
            EXPECT_NEAR (Designer::compute_group_delay (coefs.data(), n, f, false), double (first.groupDelay (w)), 1e-9)
                << "f " << f << ", n " << n;
            EXPECT_NEAR (Designer::compute_group_delay (coefs.data(), n, f, true), double (flipped.groupDelay (w)), 1e-9)
                << "flipped, f " << f << ", n " << n;
        }
    }
}

TEST (PolyphaseDesigner, SectionPhaseDelayIsUnwrappedAcrossTheBand)
{
    // One section (a + z^-2)/(1 + a z^-2): its phase runs from 0 to -2 pi; the delay is the
    // unwrapped phase over -w, with the DC limit 2 (1 - a)/(1 + a).
    for (double a : { 0.05, 0.4, 0.9 })
    {
        const Path section ({ a }, 0, 0, false);
        Real phase = 0.0L, previous = 0.0L;
        constexpr int steps = 4000;
        for (int i = 1; i < steps; ++i)
        {
            const Real f = 0.5L * Real (i) / steps;
            const Real wrapped = std::arg (section.response (2 * pi * f));
            Real step = wrapped - previous;
            step -= 2 * pi * std::round (step / (2 * pi));
            phase += step;
            previous = wrapped;
            if (i % 97 == 0)
            {
                ASSERT_NEAR (Designer::compute_unit_phase_delay (a, double (f), false), double (-phase / (2 * pi * f)), 1e-9)
                    << "a " << a << ", f " << double (f);
            }
        }
        EXPECT_NEAR (Designer::compute_unit_phase_delay (a, 0.0, false), 2.0 * (1.0 - a) / (1.0 + a), 1e-15);
        EXPECT_NEAR (Designer::compute_unit_phase_delay (a, 1e-7, false), 2.0 * (1.0 - a) / (1.0 + a), 1e-6);
    }
}

TEST (PolyphaseDesigner, DelaysOfDegenerateAndFlippedDesigns)
{
    // No sections: the average of a direct path and a one-sample path, half a sample.
    EXPECT_NEAR (Designer::compute_phase_delay (nullptr, 0, 0.1, false), 0.5, 1e-15);
    EXPECT_EQ (Designer::compute_group_delay (nullptr, 0, 0.1, false), 0.0);

    // The group delay takes the first path only: the second coefficient changes nothing.
    const double one[2] = { 0.3, 0.7 }, other[2] = { 0.3, -0.2 };
    EXPECT_EQ (Designer::compute_group_delay (one, 2, 0.1, false), Designer::compute_group_delay (other, 2, 0.1, false));
    EXPECT_EQ (Designer::compute_group_delay (one, 2, 0.1, false), Designer::compute_unit_group_delay (0.3, 0.1, false));

    // Flipped, the phase delay is the first path's alone.
    const double coefs[4] = { 0.1, 0.5, 0.3, 0.8 };
    EXPECT_DOUBLE_EQ (Designer::compute_phase_delay (coefs, 4, 0.12, true),
                      Designer::compute_unit_phase_delay (0.1, 0.12, true) + Designer::compute_unit_phase_delay (0.3, 0.12, true));
}

//==============================================================================
class PolyphaseDesignerSearch : public ::testing::Test
{
protected:
    using Search = Designer::ResCode (*) (double*, double*, double*, int, double, double, double, double, double, double, double);
    using Delay = double (*) (double const*, int, double, bool);

    static constexpr int n = 6;
    static constexpr double f = 0.1;

    std::vector<double> coefs = std::vector<double> (n + 2, -7.0);
    double attenuation = -1.0, tbw = -1.0;

    double delayAt (Delay delayOf, double designTbw) const
    {
        const auto reference = designOfSize (n, designTbw);
        return delayOf (reference.data(), n, f, false);
    }
};

// Both searches find a tbw whose design has the wanted delay, reporting it and its attenuation;
// the bounds may come in either order.
TEST_F (PolyphaseDesignerSearch, FindsTheTransitionBandOfAWantedDelay)
{
    const std::pair<Search, Delay> searches[] = {
        { &Designer::compute_coefs_spec_order_pdly, &Designer::compute_phase_delay },
        { &Designer::compute_coefs_spec_order_gdly, &Designer::compute_group_delay },
    };
    for (const auto& [search, delayOf] : searches)
    {
        for (const bool swapped : { false, true })
        {
            const double wanted = delayAt (delayOf, 0.07);
            const double tbw1 = swapped ? 0.3 : 0.02, tbw2 = swapped ? 0.02 : 0.3;
            ASSERT_EQ (search (coefs.data(), &attenuation, &tbw, n, wanted, f, 1e-10, 0.0, 1000.0, tbw1, tbw2),
                       Designer::ResCode_OK);

            EXPECT_NEAR (tbw, 0.07, 1e-6);
            EXPECT_NEAR (delayOf (coefs.data(), n, f, false), wanted, 1e-10);
            EXPECT_DOUBLE_EQ (attenuation, Designer::compute_atten_from_order_tbw (n, tbw));
            EXPECT_EQ (coefs, [&] { auto c = designOfSize (n, tbw); c.resize (n + 2, -7.0); return c; }());
        }
    }

    // The outputs are optional.
    const double wanted = delayAt (&Designer::compute_group_delay, 0.1);
    EXPECT_EQ (Designer::compute_coefs_spec_order_gdly (coefs.data(), nullptr, nullptr, n, wanted, f, 1e-9, 0.0, 1000.0, 0.02, 0.3),
               Designer::ResCode_OK);
}

TEST_F (PolyphaseDesignerSearch, ReportsEachFailure)
{
    const double wanted = delayAt (&Designer::compute_group_delay, 0.07);
    const auto search = [&] (int count, double delay, double tol, double attenMin, double attenMax)
    {
        return Designer::compute_coefs_spec_order_gdly (coefs.data(), &attenuation, &tbw, count, delay, f, tol,
                                                        attenMin, attenMax, 0.02, 0.3);
    };
    const auto untouched = std::vector<double> (n + 2, -7.0);

    // A delay outside the two bounds' delays writes nothing.
    EXPECT_EQ (search (n, delayAt (&Designer::compute_group_delay, 0.4), 1e-9, 0.0, 1000.0), Designer::ResCode_DELAY_NOT_BRACKETED);
    EXPECT_EQ (search (n, delayAt (&Designer::compute_group_delay, 0.3), 1e-9, 0.0, 1000.0), Designer::ResCode_DELAY_NOT_BRACKETED);
    EXPECT_EQ (coefs, untouched);

    // More coefficients than the scratch designs hold are refused before anything is written.
    std::vector<double> large (300, -7.0);
    EXPECT_EQ (Designer::compute_coefs_spec_order_gdly (large.data(), &attenuation, &tbw, Designer::MAX_SEARCH_COEFS + 1,
                                                        wanted, f, 1e-9, 0.0, 1000.0, 0.02, 0.3),
               Designer::ResCode_TOO_MANY_COEFS);
    EXPECT_EQ (large, std::vector<double> (300, -7.0));
    EXPECT_EQ (attenuation, -1.0);
    EXPECT_EQ (tbw, -1.0);

    // The design found lies outside the attenuation bounds; coefs holds it all the same.
    const double reached = Designer::compute_atten_from_order_tbw (n, 0.07);
    EXPECT_EQ (search (n, wanted, 1e-9, reached + 1.0, 1000.0), Designer::ResCode_ATTENUATION_OUT_OF_RANGE);
    EXPECT_EQ (search (n, wanted, 1e-9, 0.0, reached - 1.0), Designer::ResCode_ATTENUATION_OUT_OF_RANGE);
    EXPECT_NEAR (Designer::compute_group_delay (coefs.data(), n, f, false), wanted, 1e-9);

    // A precision that cannot be met.
    EXPECT_EQ (search (n, wanted, -1.0, 0.0, 1000.0), Designer::ResCode_PRECISION_NOT_MET);
    EXPECT_EQ (attenuation, -1.0);
    EXPECT_EQ (tbw, -1.0);
}

TEST_F (PolyphaseDesignerSearch, AcceptsTheLargestScratchSize)
{
    std::vector<double> large (Designer::MAX_SEARCH_COEFS);
    const double bound1 = 0.05, bound2 = 0.2;
    auto reference = designOfSize (Designer::MAX_SEARCH_COEFS, 0.1);
    const double wanted = Designer::compute_group_delay (reference.data(), Designer::MAX_SEARCH_COEFS, f, false);

    ASSERT_EQ (Designer::compute_coefs_spec_order_gdly (large.data(), &attenuation, &tbw, Designer::MAX_SEARCH_COEFS,
                                                        wanted, f, 1e-6, 0.0, std::numeric_limits<double>::infinity(), bound1, bound2),
               Designer::ResCode_OK);
    EXPECT_NEAR (Designer::compute_group_delay (large.data(), Designer::MAX_SEARCH_COEFS, f, false), wanted, 1e-6);
}

} // namespace
} // namespace PolyphaseDesignerTest
