#pragma once

/** The limits within which QRVIIRCoefficients::setCoefficients makes its sets, which keep every
    recipe finite and its poles inside the unit circle; the vector recipes (the batch and the
    gliding run) clamp to the same ones, so that their sets are the scalar recipe's bit for bit. */
namespace QRVIIRCoefficientsDefines
{
    inline constexpr double pi = 3.141592653589793238;

    inline constexpr double lowestFrequency = 0.01;
    /** Of the sample rate: just above the equaliser filter's own limit (0.995 x half the rate).
        Beyond about 0.498 the cosine approximation reaches -1 and a peak or shelf turns unstable. */
    inline constexpr double highestFrequencyRatio = 0.4976;
    inline constexpr double lowestQ = 1.0e-6;
    inline constexpr double highestQ = 1.0e6;
    inline constexpr double defaultQ = 0.70710678118654752;
    /** -100 dB, where the bank's gains end. */
    inline constexpr double lowestGain = 1.0e-5;
    /** +100 dB. */
    inline constexpr double highestGain = 1.0e5;

    /** The radius bound of the peak and shelf roots, and of the other second-order poles, near
        half the rate (see QRVIIRRecipeHelpers::boundedNearNyquist): roots at angles above
        0.75 x pi (their cosine below nyquistRegionCosine) are kept within 1 - nyquistRootMargin x t
        of the origin, t rising linearly in the cosine from 0 at 0.75 x pi to 1 at pi. A mode at
        half the rate thus decays by 1/e within 100 samples (1.1 ms at 88.2 kHz), as a resonance of
        Q 160 would. */
    inline constexpr double nyquistRegionCosine = -0.70710678118654752;
    inline constexpr double nyquistRootMargin = 1.0e-2;
}
