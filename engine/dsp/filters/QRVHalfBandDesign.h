#pragma once

#include <vector>

/** Designs linear-phase half-band low passes by the Remez exchange.

    A half-band low pass of 4M - 1 taps has a centre tap of 1/2, zeros at every even distance from
    the centre and M side taps s_1 .. s_M at the odd distances 1, 3, .., 2M - 1 (the same on both
    sides). Its amplitude A(f) = 1/2 + 2 sum_j s_j cos(2 pi (2j - 1) f) is 1/2 at a quarter of the
    rate and mirrors there: A(f) + A(1/2 - f) = 1. Making the stop band small therefore makes the
    pass band flat by the same amount, and the design only has to shape the stop band: minimise the
    largest weighted |A| there (the weight is the wanted rejection, so the result rejects each
    frequency by the same margin beyond it).

    Frequencies are in cycles per sample of the (higher) rate the filter runs at. */
class QRVHalfBandDesign
{
public:
    /** The wanted rejection: startDecibels at start, rising linearly to kneeDecibels at knee,
        then kneeDecibels up to half the rate (1/2). 0 < start < knee < 1/2. */
    struct StopBand
    {
        double start = 0.0;
        double startDecibels = 0.0;
        double knee = 0.0;
        double kneeDecibels = 0.0;
    };

    /** The M side taps. The DC gain is 1 less the amplitude at half the rate, so it is 1 within
        the stop band's ripple. Message thread; allocates and takes well under a millisecond for M
        up to 32. */
    static std::vector<double> designSideTaps (int numSideTaps, const StopBand& stopBand);

    /** A(f) of the half band with these side taps. */
    static double amplitude (const std::vector<double>& sideTaps, double frequency) noexcept;

    /** The worst rejection in dB of the band from..to (cycles per sample), read on a fine grid. */
    static double worstRejectionDecibels (const std::vector<double>& sideTaps, double from, double to);
};
