#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <vector>

// Ground truth for the transform tests, computed independently of the library: direct sums in long
// double, and for sizes where the direct sums get slow a plain recursive radix-2 FFT in long double
// (itself checked against the direct sums).
namespace sigdsp::reference
{
using Real = long double;
using Complex = std::complex<long double>;

inline constexpr Real pi = 3.141592653589793238462643383279502884L;

/** Uniform values in [-1, 1] from a fixed seed, so every run sees the same data. */
template <typename T>
std::vector<T> randomValues (std::size_t count, std::uint32_t seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<double> uniform (-1.0, 1.0);
    std::vector<T> values (count);
    for (auto& v : values)
        v = T (uniform (generator));
    return values;
}

/** cos and sin of 2 pi k / period for k = 0..period-1, exact to long double. */
struct UnitCircle
{
    explicit UnitCircle (std::int64_t period) : mPeriod (period), mCos (std::size_t (period)), mSin (std::size_t (period))
    {
        for (std::int64_t k = 0; k < period; ++k)
        {
            const Real angle = 2 * pi * Real (k) / Real (period);
            mCos[std::size_t (k)] = std::cos (angle);
            mSin[std::size_t (k)] = std::sin (angle);
        }
    }

    /** e^(i 2 pi step / period) for any integer step. */
    Complex at (std::int64_t step) const
    {
        const auto k = std::size_t (((step % mPeriod) + mPeriod) % mPeriod);
        return { mCos[k], mSin[k] };
    }

    Real cosAt (std::int64_t step) const { return at (step).real(); }
    Real sinAt (std::int64_t step) const { return at (step).imag(); }

private:
    std::int64_t mPeriod;
    std::vector<Real> mCos, mSin;
};

template <typename T>
std::vector<Complex> toComplex (const std::vector<T>& interleaved)
{
    std::vector<Complex> points (interleaved.size() / 2);
    for (std::size_t p = 0; p < points.size(); ++p)
        points[p] = { Real (interleaved[2 * p]), Real (interleaved[2 * p + 1]) };
    return points;
}

inline std::vector<Real> interleave (const std::vector<Complex>& points)
{
    std::vector<Real> values (2 * points.size());
    for (std::size_t p = 0; p < points.size(); ++p)
    {
        values[2 * p] = points[p].real();
        values[2 * p + 1] = points[p].imag();
    }
    return values;
}

/** X[k] = sum_j x[j] e^(sign 2 pi i jk/N) by direct summation. */
inline std::vector<Complex> directDft (const std::vector<Complex>& x, int sign)
{
    const auto count = std::int64_t (x.size());
    const UnitCircle circle (count);
    std::vector<Complex> result (x.size());
    for (std::int64_t k = 0; k < count; ++k)
    {
        Complex total = 0;
        for (std::int64_t j = 0; j < count; ++j)
            total += x[std::size_t (j)] * circle.at (sign >= 0 ? j * k : -j * k);
        result[std::size_t (k)] = total;
    }
    return result;
}

/** The same transform by recursive radix-2 decimation in time (N a power of two). */
inline std::vector<Complex> radix2Dft (const std::vector<Complex>& x, int sign)
{
    const std::size_t count = x.size();
    if (count == 1)
        return x;
    std::vector<Complex> even (count / 2), odd (count / 2);
    for (std::size_t j = 0; j < count / 2; ++j)
    {
        even[j] = x[2 * j];
        odd[j] = x[2 * j + 1];
    }
    const auto evenSpectrum = radix2Dft (even, sign);
    const auto oddSpectrum = radix2Dft (odd, sign);
    const UnitCircle circle { std::int64_t (count) };
    std::vector<Complex> result (count);
    for (std::size_t k = 0; k < count / 2; ++k)
    {
        const Complex t = circle.at (sign >= 0 ? std::int64_t (k) : -std::int64_t (k)) * oddSpectrum[k];
        result[k] = evenSpectrum[k] + t;
        result[k + count / 2] = evenSpectrum[k] - t;
    }
    return result;
}

/** Largest |expected| and largest |actual - expected| over two equally long sequences. */
struct Deviation
{
    Real largestExpected = 0;
    Real largestError = 0;

    Real relative() const { return largestExpected > 0 ? largestError / largestExpected : largestError; }
};

template <typename T>
Deviation compare (const std::vector<T>& actual, const std::vector<Real>& expected)
{
    Deviation deviation;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        deviation.largestExpected = std::max (deviation.largestExpected, std::fabs (expected[i]));
        deviation.largestError = std::max (deviation.largestError, std::fabs (Real (actual[i]) - expected[i]));
    }
    return deviation;
}

/** The z with P(Z > z) = tail for a standard normal Z (0 < tail < 1), by Newton's method on
    ln(erfc(z / sqrt 2) / 2) - ln(tail) with the C library's erfcl, in long double. */
inline Real upperNormalQuantile (Real tail)
{
    const Real root2 = std::sqrt (Real (2));
    Real z = tail < Real (0.5) ? std::sqrt (-2 * std::log (tail)) - 1 : Real (0);
    for (int step = 0; step < 100; ++step)
    {
        const Real upper = std::erfc (z / root2) / 2;
        const Real density = std::exp (-z * z / 2) / std::sqrt (2 * pi);
        const Real move = (std::log (upper) - std::log (tail)) * upper / density;
        z += move;
        if (std::fabs (move) <= Real (1e-18) * std::max (Real (1), std::fabs (z)))
            break;
    }
    return z;
}

/** Accuracy the transforms reach relative to the largest output magnitude. */
template <typename T>
constexpr double tolerance()
{
    return sizeof (T) == sizeof (double) ? 1.0e-15 : 5.0e-7;
}
} // namespace sigdsp::reference
