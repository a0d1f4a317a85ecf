#include "engine/dsp/filters/QRVIIRCoefficients.h"

#include "engine/dsp/filters/QRVIIRCoefficientsDefines.h"
#include "engine/dsp/filters/QRVIIRRecipeHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
    using namespace QRVIIRCoefficientsDefines;

    /** The cotangent by the tangent's approximation: its denominator over its numerator. */
    double _fastCot (double x) noexcept
    {
        const auto x2 = x * x;
        const auto numerator = x * (-135135.0 + x2 * (17325.0 + x2 * (-378.0 + x2)));
        const auto denominator = -135135.0 + x2 * (62370.0 + x2 * (-3150.0 + 28.0 * x2));
        return denominator / numerator;
    }

    /** NaN takes the fallback; everything else (infinities included) is clamped to the range. */
    double _sanitised (double value, double fallback, double lowest, double highest) noexcept
    {
        return std::isnan (value) ? fallback : std::clamp (value, lowest, highest);
    }
}

//==============================================================================
double QRVIIRCoefficients::fastTan (double x) noexcept
{
    const auto x2 = x * x;
    const auto numerator = x * (-135135.0 + x2 * (17325.0 + x2 * (-378.0 + x2)));
    const auto denominator = -135135.0 + x2 * (62370.0 + x2 * (-3150.0 + 28.0 * x2));
    return numerator / denominator;
}

double QRVIIRCoefficients::fastSin (double x) noexcept
{
    const auto x2 = x * x;
    const auto numerator = -x * (-11511339840.0 + x2 * (1640635920.0 + x2 * (-52785432.0 + x2 * 479249.0)));
    const auto denominator = 11511339840.0 + x2 * (277920720.0 + x2 * (3177720.0 + x2 * 18361.0));
    return numerator / denominator;
}

double QRVIIRCoefficients::fastCos (double x) noexcept
{
    const auto x2 = x * x;
    const auto numerator = -(-39251520.0 + x2 * (18471600.0 + x2 * (-1075032.0 + 14615.0 * x2)));
    const auto denominator = 39251520.0 + x2 * (1154160.0 + x2 * (16632.0 + x2 * 127.0));
    return numerator / denominator;
}

//==============================================================================
void QRVIIRCoefficients::setCoefficients (QRVFilterMode mode, double sampleRate, double frequency,
                                          double q, double gain) noexcept
{
    const auto modeNumber = static_cast<int> (mode);

    if (modeNumber < 0 || modeNumber > 11
        || ! std::isfinite (sampleRate) || sampleRate <= 0.0 || std::isnan (frequency))
        return;

    const auto f = std::clamp (frequency, lowestFrequency, sampleRate * highestFrequencyRatio);
    const auto Q = _sanitised (q, defaultQ, lowestQ, highestQ);
    const auto g = _sanitised (gain, 1.0, lowestGain, highestGain);

    switch (mode)
    {
        case QRVFilterMode::lowPass:
        case QRVFilterMode::bandPass:
        case QRVFilterMode::notch:
        case QRVFilterMode::bandPassUnity:
        case QRVFilterMode::allPass:
        {
            const auto K = _fastCot (pi * f / sampleRate);
            const auto K2 = K * K;
            const auto u = 1.0 / (1.0 + K / Q + K2);
            const auto a1 = 2.0 * u * (1.0 - K2);
            const auto a2 = u * (1.0 - K / Q + K2);

            // Their poles near half the rate are kept within the peaks' bound (_setBoundedPoles); an
            // all-pass takes its zeros from the poles it keeps, so that it passes every
            // frequency as it did.
            if (mode == QRVFilterMode::lowPass)            _setBoundedPoles (u, 2.0 * u, u, a1, a2);
            else if (mode == QRVFilterMode::bandPass)      _setBoundedPoles (u * K, 0.0, -u * K, a1, a2);
            else if (mode == QRVFilterMode::notch)         _setBoundedPoles (u * (1.0 + K2), a1, u * (1.0 + K2), a1, a2);
            else if (mode == QRVFilterMode::bandPassUnity) _setBoundedPoles (u * K / Q, 0.0, -u * K / Q, a1, a2);
            else
            {
                const auto poles = QRVIIRRecipeHelpers::boundedPolesNearNyquist<double> ({ 1.0, 0.0, 0.0, a1, a2 });
                _set (poles.a2, poles.a1, 1.0, poles.a1, poles.a2, 2);
            }
            return;
        }

        case QRVFilterMode::highPass:
        {
            const auto T = fastTan (pi * f / sampleRate);
            const auto T2 = T * T;
            const auto d = 1.0 / (1.0 + T / Q + T2);
            _setBoundedPoles (d, -2.0 * d, d, 2.0 * d * (T2 - 1.0), d * (1.0 - T / Q + T2));
            return;
        }

        case QRVFilterMode::peak:
        case QRVFilterMode::lowShelf:
        case QRVFilterMode::highShelf:
        {
            // Sine and cosine stay their approximations' numerator over denominator, and every
            // coefficient is put over one common denominator: one division per set, where the
            // plain formulas take nine. QRVIIRRecipeHelpers does the same operations four sets
            // at a time, so both give the same bits; its bound on the roots near half the rate
            // (boundedNearNyquist, one lane here) ends every peak and shelf recipe.
            const auto w = std::max (f, 2.0) * (2.0 * pi / sampleRate);
            const auto x2 = w * w;
            const auto sinNumerator = -w * (-11511339840.0 + x2 * (1640635920.0 + x2 * (-52785432.0 + x2 * 479249.0)));
            const auto sinDenominator = 11511339840.0 + x2 * (277920720.0 + x2 * (3177720.0 + x2 * 18361.0));
            const auto cosNumerator = -(-39251520.0 + x2 * (18471600.0 + x2 * (-1075032.0 + 14615.0 * x2)));
            const auto cosDenominator = 39251520.0 + x2 * (1154160.0 + x2 * (16632.0 + x2 * 127.0));
            const auto A = std::sqrt (g);

            if (mode == QRVFilterMode::peak)
            {
                // alpha = sin w / 2Q over E = 2 Q sD A: alpha / A = sN / E and alpha A = sN g / E,
                // so a0 = (E + sN) / E. b0 and b2 are written as a difference from 1 and from a2,
                // so that a flat peak (g = 1) is exactly b0 = 1, b2 = a2.
                const auto E = 2.0 * Q * sinDenominator * A;
                const auto R = 1.0 / (cosDenominator * (E + sinNumerator));
                const auto share = sinNumerator * (cosDenominator * R);
                const auto a2 = 1.0 - 2.0 * share;
                const auto lift = share * (g - 1.0);
                const auto a1 = -2.0 * cosNumerator * E * R;
                _setBounded (1.0 + lift, a1, a2 - lift, a1, a2);
                return;
            }

            // Over K = cD sD Q: cos w K = cN sD Q and beta K = sqrt (A) sN cD.
            const auto S = sinDenominator * Q;
            const auto K = cosDenominator * S;
            const auto cosK = cosNumerator * S;
            const auto betaK = std::sqrt (A) * sinNumerator * cosDenominator;
            const auto plusK = (A + 1.0) * K;
            const auto minusK = (A - 1.0) * K;
            const auto plusCos = (A + 1.0) * cosK;
            const auto minusCos = (A - 1.0) * cosK;

            if (mode == QRVFilterMode::lowShelf)
            {
                const auto R = 1.0 / ((plusK + minusCos) + betaK);
                _setBounded (A * ((plusK - minusCos) + betaK) * R,
                      2.0 * A * (minusK - plusCos) * R,
                      A * ((plusK - minusCos) - betaK) * R,
                      -2.0 * (minusK + plusCos) * R,
                      ((plusK + minusCos) - betaK) * R);
                return;
            }

            const auto R = 1.0 / ((plusK - minusCos) + betaK);
            _setBounded (A * ((plusK + minusCos) + betaK) * R,
                  -2.0 * A * (minusK + plusCos) * R,
                  A * ((plusK + minusCos) - betaK) * R,
                  2.0 * (minusK - plusCos) * R,
                  ((plusK - minusCos) - betaK) * R);
            return;
        }

        case QRVFilterMode::firstOrderLowPass:
        case QRVFilterMode::firstOrderHighPass:
        case QRVFilterMode::firstOrderAllPass:
        {
            const auto T = fastTan (pi * f / sampleRate);
            const auto a1 = (T - 1.0) / (T + 1.0);

            if (mode == QRVFilterMode::firstOrderLowPass)       _set (T / (T + 1.0), T / (T + 1.0), 0.0, a1, 0.0, 1);
            else if (mode == QRVFilterMode::firstOrderHighPass) _set (1.0 / (T + 1.0), -1.0 / (T + 1.0), 0.0, a1, 0.0, 1);
            else                                                _set (a1, (T + 1.0) / (T + 1.0), 0.0, a1, 0.0, 1);
            return;
        }
    }
}

bool QRVIIRCoefficients::operator== (const QRVIIRCoefficients& other) const noexcept
{
    return mA1 == other.mA1 && mA2 == other.mA2 && mB1 == other.mB1 && mB2 == other.mB2
        && mB0 == other.mB0 && mOrder == other.mOrder;
}

void QRVIIRCoefficients::_setBounded (double b0, double b1, double b2, double a1, double a2) noexcept
{
    const auto sets = QRVIIRRecipeHelpers::boundedNearNyquist<double> ({ b0, b1, b2, a1, a2 });
    _set (sets.b0, sets.b1, sets.b2, sets.a1, sets.a2, 2);
}

void QRVIIRCoefficients::_setBoundedPoles (double b0, double b1, double b2, double a1, double a2) noexcept
{
    const auto sets = QRVIIRRecipeHelpers::boundedPolesNearNyquist<double> ({ b0, b1, b2, a1, a2 });
    _set (sets.b0, sets.b1, sets.b2, sets.a1, sets.a2, 2);
}

//==============================================================================
namespace
{
    struct Magnitude
    {
        const double* b;
        const double* a;
        std::uint64_t order;

        double operator() (std::complex<double> z) const noexcept
        {
            std::complex<double> numerator (b[0], 0.0), denominator (1.0, 0.0), power = z;
            for (std::uint64_t i = 0; i < order; ++i)
            {
                numerator += b[i + 1] * power;
                denominator += a[i] * power;
                power *= z;
            }
            return std::sqrt (std::norm (numerator) / std::norm (denominator));
        }
    };

    inline void store (double& target, double magnitude, QRVIIRCoefficients::MagnitudeWriteMode mode) noexcept
    {
        using Mode = QRVIIRCoefficients::MagnitudeWriteMode;
        if (mode == Mode::Add)
            target += magnitude;
        else if (mode == Mode::Multiply)
            target *= magnitude;
        else
            target = magnitude;
    }
}

void QRVIIRCoefficients::getMagnitudeForExpFrequencyArray (const std::complex<double>* z, double* magnitudes, size_t count,
                                                           MagnitudeWriteMode mode) const noexcept
{
    const double b[3] { mB0, mB1, mB2 };
    const double a[2] { mA1, mA2 };
    const Magnitude magnitudeAt { b, a, std::min<std::uint64_t> (mOrder, 2) };

    // Two independent columns per step let the compiler keep both in one register pair.
    size_t k = 0;
    for (; k + 1 < count; k += 2)
    {
        const auto m0 = magnitudeAt (z[k]);
        const auto m1 = magnitudeAt (z[k + 1]);
        store (magnitudes[k], m0, mode);
        store (magnitudes[k + 1], m1, mode);
    }
    if (k < count)
        store (magnitudes[k], magnitudeAt (z[k]), mode);
}
