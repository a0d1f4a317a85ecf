#pragma once

#include "processor/batches/QRVBuildBatch.h"

namespace QRVBatchDefines
{
    /** Gain lines of the display, in decibels: -72 to +36 in steps of 12. */
    const juce::Array<float> DB_TO_DRAW { -72.0f, -60.0f, -48.0f, -36.0f, -24.0f, -12.0f, 0.0f, 12.0f, 24.0f, 36.0f };

    /** Frequency lines, in hertz: the tens from 30, the hundreds and thousands, then 10 and 20 kHz. */
    const juce::Array<float> HZ_TO_DRAW {
        30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 90.0f,
        100.0f, 200.0f, 300.0f, 400.0f, 500.0f, 600.0f, 700.0f, 800.0f, 900.0f,
        1000.0f, 2000.0f, 3000.0f, 4000.0f, 5000.0f, 6000.0f, 7000.0f, 8000.0f, 9000.0f,
        10000.0f, 20000.0f
    };

    namespace QRVTolvaCompressorDisplayHelpers
    {
        /** Compression ratio from 1:1 to 64:1, continuous. The skew below 1 (plain, not symmetric)
            spends most of the control's travel on the low ratios. */
        const juce::NormalisableRange<float> RATIO_RANGE { 1.0f, 64.0f, 0.0f, 0.3f, false };
    }

    static inline void addCompressorDisplay (QRVBuildBatch& batch)
    {
        batch.add ("Compressor display", "DB_TO_DRAW", DB_TO_DRAW);
        batch.add ("Compressor display", "HZ_TO_DRAW", HZ_TO_DRAW);
        batch.add ("Compressor display", "QRVTolvaCompressorDisplayHelpers::RATIO_RANGE",
                   QRVTolvaCompressorDisplayHelpers::RATIO_RANGE);
    }
}
