#pragma once

/** The recipes a coefficient set can be made from. Modes 0 to 8 are second-order sections,
    9 to 11 first-order ones; only the peak and the two shelves use the gain. */
enum class QRVFilterMode : int
{
    lowPass = 0,
    bandPass = 1,          ///< peak gain equal to Q
    highPass = 2,
    notch = 3,
    peak = 4,
    lowShelf = 5,
    highShelf = 6,
    bandPassUnity = 7,     ///< 0 dB peak
    allPass = 8,
    firstOrderLowPass = 9,
    firstOrderHighPass = 10,
    firstOrderAllPass = 11
};
