#include "engine/dsp/filters/QRVHalfBandDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr double pi = 3.141592653589793238;
    constexpr int gridPointsPerTap = 40;
    constexpr int maximumIterations = 60;

    /** Solves a x = b in place (b becomes x) by Gaussian elimination with partial pivoting; false
        when the matrix is singular. */
    bool _solve (std::vector<std::vector<double>>& a, std::vector<double>& b)
    {
        const int n = (int) b.size();

        for (int column = 0; column < n; ++column)
        {
            int pivot = column;
            for (int row = column + 1; row < n; ++row)
                if (std::abs (a[(size_t) row][(size_t) column]) > std::abs (a[(size_t) pivot][(size_t) column]))
                    pivot = row;

            if (a[(size_t) pivot][(size_t) column] == 0.0)
                return false;

            std::swap (a[(size_t) pivot], a[(size_t) column]);
            std::swap (b[(size_t) pivot], b[(size_t) column]);

            for (int row = column + 1; row < n; ++row)
            {
                const double factor = a[(size_t) row][(size_t) column] / a[(size_t) column][(size_t) column];
                for (int k = column; k < n; ++k)
                    a[(size_t) row][(size_t) k] -= factor * a[(size_t) column][(size_t) k];
                b[(size_t) row] -= factor * b[(size_t) column];
            }
        }

        for (int row = n - 1; row >= 0; --row)
        {
            double sum = b[(size_t) row];
            for (int k = row + 1; k < n; ++k)
                sum -= a[(size_t) row][(size_t) k] * b[(size_t) k];
            b[(size_t) row] = sum / a[(size_t) row][(size_t) row];
        }

        return true;
    }

    /** cos ((2j - 1) w) for j = 1 .. M, by the recurrence c(j + 1) = 2 cos (2w) c(j) - c(j - 1). */
    void _oddCosines (double w, std::vector<double>& out)
    {
        const double twiceCos2w = 2.0 * std::cos (2.0 * w);
        double previous = std::cos (w);   // cos (-w)
        double current = previous;        // cos (w)

        for (size_t j = 0; j < out.size(); ++j)
        {
            out[j] = current;
            const double next = twiceCos2w * current - previous;
            previous = current;
            current = next;
        }
    }

    /** The indexes of the grid where the error alternates: band ends and local extrema of |e|,
        neighbours of the same sign merged into the larger one. */
    std::vector<int> _alternatingExtrema (const std::vector<double>& error)
    {
        const int last = (int) error.size() - 1;
        std::vector<int> extrema;

        for (int i = 0; i <= last; ++i)
        {
            const double magnitude = std::abs (error[(size_t) i]);
            const bool isEnd = i == 0 || i == last;

            if (isEnd || (magnitude >= std::abs (error[(size_t) i - 1]) && magnitude > std::abs (error[(size_t) i + 1])))
                extrema.push_back (i);
        }

        std::vector<int> alternating;

        for (const int i : extrema)
        {
            if (! alternating.empty() && (error[(size_t) alternating.back()] > 0.0) == (error[(size_t) i] > 0.0))
            {
                if (std::abs (error[(size_t) i]) > std::abs (error[(size_t) alternating.back()]))
                    alternating.back() = i;
            }
            else
            {
                alternating.push_back (i);
            }
        }

        return alternating;
    }
}

//==============================================================================
std::vector<double> QRVHalfBandDesign::designSideTaps (int numSideTaps, const StopBand& stopBand)
{
    const int m = std::max (numSideTaps, 1);
    const int gridSize = gridPointsPerTap * m + 1;

    // The grid over the stop band, in radians per sample, and the weight at each point: the
    // wanted rejection as a linear factor.
    std::vector<double> omega ((size_t) gridSize), weight ((size_t) gridSize);

    for (int i = 0; i < gridSize; ++i)
    {
        const double f = stopBand.start + (0.5 - stopBand.start) * i / (gridSize - 1);
        const double decibels = f >= stopBand.knee
                                  ? stopBand.kneeDecibels
                                  : stopBand.startDecibels + (stopBand.kneeDecibels - stopBand.startDecibels)
                                                               * (f - stopBand.start) / (stopBand.knee - stopBand.start);
        omega[(size_t) i] = 2.0 * pi * f;
        weight[(size_t) i] = std::pow (10.0, decibels / 20.0);
    }

    // M taps and the levelled error: M + 1 reference points, spread evenly to begin with.
    std::vector<int> reference ((size_t) m + 1);
    for (int r = 0; r <= m; ++r)
        reference[(size_t) r] = (int) std::lround ((double) r * (gridSize - 1) / m);

    std::vector<double> taps ((size_t) m, 0.0), cosines ((size_t) m), error ((size_t) gridSize);

    for (int iteration = 0; iteration < maximumIterations; ++iteration)
    {
        // weight(w_r) * A(w_r) = -(-1)^r E at every reference point.
        std::vector<std::vector<double>> matrix ((size_t) m + 1, std::vector<double> ((size_t) m + 1));
        std::vector<double> rightSide ((size_t) m + 1, -0.5);

        for (int r = 0; r <= m; ++r)
        {
            const auto point = (size_t) reference[(size_t) r];
            _oddCosines (omega[point], cosines);

            for (int j = 0; j < m; ++j)
                matrix[(size_t) r][(size_t) j] = 2.0 * cosines[(size_t) j];

            matrix[(size_t) r][(size_t) m] = (r % 2 == 0 ? 1.0 : -1.0) / weight[point];
        }

        if (! _solve (matrix, rightSide))
            break;

        std::copy (rightSide.begin(), rightSide.begin() + m, taps.begin());
        const double levelled = std::abs (rightSide[(size_t) m]);

        double largest = 0.0;
        for (int i = 0; i < gridSize; ++i)
        {
            error[(size_t) i] = weight[(size_t) i] * amplitude (taps, omega[(size_t) i] / (2.0 * pi));
            largest = std::max (largest, std::abs (error[(size_t) i]));
        }

        auto next = _alternatingExtrema (error);

        // Too many: drop the smaller end until M + 1 remain. Too few cannot happen with a solved
        // reference (the error alternates on it); keep the last taps then.
        while ((int) next.size() > m + 1)
        {
            if (std::abs (error[(size_t) next.front()]) < std::abs (error[(size_t) next.back()]))
                next.erase (next.begin());
            else
                next.pop_back();
        }

        if ((int) next.size() < m + 1)
            break;

        reference = next;

        if (largest - levelled <= 1.0e-9 * levelled)
            break;
    }

    return taps;
}

double QRVHalfBandDesign::amplitude (const std::vector<double>& sideTaps, double frequency) noexcept
{
    const double w = 2.0 * pi * frequency;
    const double twiceCos2w = 2.0 * std::cos (2.0 * w);
    double previous = std::cos (w), current = previous;
    double sum = 0.5;

    for (const double tap : sideTaps)
    {
        sum += 2.0 * tap * current;
        const double next = twiceCos2w * current - previous;
        previous = current;
        current = next;
    }

    return sum;
}

double QRVHalfBandDesign::worstRejectionDecibels (const std::vector<double>& sideTaps, double from, double to)
{
    constexpr int points = 20000;
    double worst = 0.0;

    for (int i = 0; i <= points; ++i)
        worst = std::max (worst, std::abs (amplitude (sideTaps, from + (to - from) * i / points)));

    return -20.0 * std::log10 (std::max (worst, 1.0e-30));
}
