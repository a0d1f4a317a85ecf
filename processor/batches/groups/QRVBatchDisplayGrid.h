/*
 * Holds the gain lines, frequency lines and frequency labels of a graph grid as constant tables,
 * and registers each of them with the batch it is given under the group name "Display grid". The
 * label frequencies and label texts are separate tables joined only by index.
 */
#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** The equaliser graph's grid: gain lines per vertical scale, frequency lines, labelled
        frequencies and their labels. */
    const juce::Array<float> mDBToDraw_6dB { -6.0f, -3.0f, -1.5f, 0.0f, 1.5f, 3.0f, 6.0f };
    const juce::Array<float> mDBToDraw_18dB { -18.0f, -12.0f, -6.0f, -3.0f, 0.0f, 3.0f, 6.0f, 12.0f, 18.0f };
    /* Each entry is twice the 18 dB entry at the same index, so both scales have nine lines with 0
       dB at index 4. */
    const juce::Array<float> mDBToDraw_36dB { -36.0f, -24.0f, -12.0f, -6.0f, 0.0f, 6.0f, 12.0f, 24.0f, 36.0f };

    const juce::Array<float> mHzToDraw {
        20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f,
        100.0f, 200.0f, 300.0f, 400.0f, 500.0f, 600.0f, 700.0f, 800.0f, 900.0f,
        1000.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f, 6000.0f, 7000.0f, 8000.0f, 9000.0f,
        10000.0f, 20000.0f
    };

    const juce::Array<float> mTextHzToDrawFloat { 20.0f, 50.0f, 100.0f, 200.0f, 500.0f,
                                                  1000.0f, 2000.0f, 5000.0f, 10000.0f, 20000.0f };

    /* Must keep the length and order of mTextHzToDrawFloat: index 5 pairs 1000.0f with "1k". */
    const juce::Array<juce::String> mTextHzToDrawString { "20", "50", "100", "200", "500",
                                                          "1k", "2k", "5k", "10k", "20k" };

    static inline void addDisplayGrid (QRVBuildBatch& batch)
    {
        batch.add ("Display grid", "mDBToDraw_6dB", mDBToDraw_6dB);
        batch.add ("Display grid", "mDBToDraw_18dB", mDBToDraw_18dB);
        batch.add ("Display grid", "mDBToDraw_36dB", mDBToDraw_36dB);
        batch.add ("Display grid", "mHzToDraw", mHzToDraw);
        batch.add ("Display grid", "mTextHzToDrawFloat", mTextHzToDrawFloat);
        batch.add ("Display grid", "mTextHzToDrawString", mTextHzToDrawString);
    }
}
