#pragma once

#include "engine/dsp/analysis/QRVFrequencyAnalyzer.h"

#include <cmath>
#include <vector>

/** Signals and read-outs shared by the frequency analyser's tests. */
namespace QRVAnalyzerTestSignals
{
    /** amplitude x sin (2 pi bin n / fftSize + phase) for n = start .. start + count - 1: a sine
        that sits exactly on a bin of the analyser's transform. Computed in double. */
    inline std::vector<float> binCentredSine (int bin, int fftSize, double amplitude, long start, int count,
                                              double phase = 0.3)
    {
        std::vector<float> samples (static_cast<size_t> (count));
        for (int i = 0; i < count; ++i)
        {
            const double cycles = static_cast<double> (bin) * static_cast<double> (start + i) / fftSize;
            samples[static_cast<size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * M_PI * cycles + phase));
        }
        return samples;
    }

    /** The level (dB) that a display point's y stands for: the inverse of the analyser's mapping. */
    inline double levelOfY (float y, juce::Rectangle<float> bounds, float minDb, float maxDb)
    {
        return minDb + (bounds.getBottom() - y) * (maxDb - minDb) / bounds.getHeight();
    }

    /** The display point whose first bin is the given one, or -1 when the bin shares a point. */
    inline int pointStartingAtBin (const std::vector<int>& binsPerPoint, int bin)
    {
        int first = 0;
        for (size_t point = 0; point < binsPerPoint.size(); ++point)
        {
            if (first == bin)
                return static_cast<int> (point);
            first += binsPerPoint[point];
        }
        return -1;
    }

    /** Gives the analyser a drawing area without leaving its thread running: a view asks with
        the bounds, then stops asking (the area stays). */
    inline void setDrawingArea (QRVFrequencyAnalyzer& analyzer, int width, int height)
    {
        juce::Component view;
        analyzer.setProcessActive (&view, { 0, 0, width, height }, true);
        analyzer.setProcessActive (&view, { 0, 0, width, height }, false);
    }
}
