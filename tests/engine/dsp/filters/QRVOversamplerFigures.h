#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <vector>

/** Figures of a 2x up- and down-sampler, read from its impulse responses in one long block.

    The sampler is driven through three calls:
    - up (host impulse) → the oversampled response, 2 x hostLength samples;
    - down (oversampled impulse at offset 0 or 1) → the host-rate response;
    - round trip (host impulse, up, down) → the host-rate response.
    Each call starts from a reset sampler. From these, with plain DFT sums:
    - flatness: the largest deviation in dB of the round trip's magnitude from 0 dB up to the
      pass-band edge;
    - image rejection: the largest magnitude of the up response in the image band (host rate minus
      the pass-band edge .. host rate), relative to its DC magnitude;
    - alias rejection: the same for the down response, which folds that band into the pass band;
    - peak position of the round trip (its group delay at low frequencies). */
namespace QRVOversamplerFigures
{
    struct Figures
    {
        double flatnessDecibels = 0.0;
        double imageRejectionDecibels = 0.0;
        double aliasRejectionDecibels = 0.0;
        int roundTripPeak = 0;
    };

    struct Sampler
    {
        std::function<std::vector<double> (const std::vector<float>& hostImpulse)> up;
        std::function<std::vector<double> (int offset)> downOfImpulse;
        std::function<std::vector<double> (const std::vector<float>& hostImpulse)> roundTrip;
    };

    inline std::complex<double> dtft (const std::vector<double>& h, double omega)
    {
        std::complex<double> sum = 0.0;
        for (size_t n = 0; n < h.size(); ++n)
            sum += h[n] * std::polar (1.0, -omega * (double) n);
        return sum;
    }

    inline double decibels (double magnitude) { return 20.0 * std::log10 (std::max (magnitude, 1.0e-30)); }

    /** hostRate and passEdge in Hz; hostLength host samples per block. */
    inline Figures measure (const Sampler& sampler, double hostRate, double passEdge, int hostLength)
    {
        constexpr double pi = 3.141592653589793238;
        constexpr int points = 2000;
        Figures figures;

        std::vector<float> impulse ((size_t) hostLength, 0.0f);
        impulse[0] = 1.0f;

        const auto trip = sampler.roundTrip (impulse);
        figures.roundTripPeak = (int) (std::max_element (trip.begin(), trip.end(),
                                                          [] (double a, double b) { return std::abs (a) < std::abs (b); })
                                       - trip.begin());

        for (int i = 0; i <= points; ++i)
        {
            const double omega = 2.0 * pi * passEdge / hostRate * i / points;
            figures.flatnessDecibels = std::max (figures.flatnessDecibels, std::abs (decibels (std::abs (dtft (trip, omega)))));
        }

        // Oversampled rate 2 x hostRate: the image band in radians per oversampled sample.
        const auto up = sampler.up (impulse);
        const auto down0 = sampler.downOfImpulse (0);
        const auto down1 = sampler.downOfImpulse (1);
        const double upDC = std::abs (dtft (up, 0.0));

        // An oversampled tone at omega leaves the decimator as Y0(2 omega) + e^(j omega) Y1(2 omega).
        auto downResponse = [&] (double omega)
        {
            return std::abs (dtft (down0, 2.0 * omega) + std::polar (1.0, omega) * dtft (down1, 2.0 * omega));
        };
        const double downDC = downResponse (0.0);

        figures.imageRejectionDecibels = 0.0;
        figures.aliasRejectionDecibels = 0.0;
        double worstImage = -1000.0, worstAlias = -1000.0;

        for (int i = 0; i <= points; ++i)
        {
            const double frequency = hostRate - passEdge + passEdge * i / points;
            const double omega = 2.0 * pi * frequency / (2.0 * hostRate);
            worstImage = std::max (worstImage, decibels (std::abs (dtft (up, omega)) / upDC));
            worstAlias = std::max (worstAlias, decibels (downResponse (omega) / downDC));
        }

        figures.imageRejectionDecibels = -worstImage;
        figures.aliasRejectionDecibels = -worstAlias;
        return figures;
    }
}
