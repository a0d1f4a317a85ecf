#pragma once

#include <juce_core/juce_core.h>

/** The background grid of the equaliser graph: gain lines for each vertical scale, frequency lines
    and the labelled frequencies. Every table ascends.

    Each gain table is symmetric about 0 dB and ends at the half range of its scale
    (QRVTiravo::DBYScaleFloat). The labelled frequencies are all grid lines too, and entry i of
    mTextHzToDrawString labels entry i of mTextHzToDrawFloat.
*/

/** Gain lines (dB) of the 6 dB scale. */
inline const juce::Array<float> mDBToDraw_6dB { -6.0f, -3.0f, -1.5f, 0.0f, 1.5f, 3.0f, 6.0f };
/** Gain lines (dB) of the 18 dB scale. */
inline const juce::Array<float> mDBToDraw_18dB { -18.0f, -12.0f, -6.0f, -3.0f, 0.0f, 3.0f, 6.0f, 12.0f, 18.0f };
/** Gain lines (dB) of the 36 dB scale. */
inline const juce::Array<float> mDBToDraw_36dB { -36.0f, -24.0f, -12.0f, -6.0f, 0.0f, 6.0f, 12.0f, 24.0f, 36.0f };

/** Frequency lines (Hz): 20..90 by 10, 100..900 by 100, 1000..9000 by 1000, then 10000 and 20000. */
inline const juce::Array<float> mHzToDraw {
    20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f,
    100.0f, 200.0f, 300.0f, 400.0f, 500.0f, 600.0f, 700.0f, 800.0f, 900.0f,
    1000.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f, 6000.0f, 7000.0f, 8000.0f, 9000.0f,
    10000.0f, 20000.0f
};

/** Labelled frequencies (Hz). */
inline const juce::Array<float> mTextHzToDrawFloat { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f,
                                                     1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };

/** Labels of mTextHzToDrawFloat, thousands written with a "k". */
inline const juce::Array<juce::String> mTextHzToDrawString { "20", "50", "100", "200", "500",
                                                             "1k", "2k", "5k", "10k", "20k" };
