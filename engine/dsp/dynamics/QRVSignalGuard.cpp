#include "engine/dsp/dynamics/QRVSignalGuard.h"

#include <cmath>

bool QRVSignalGuard::limit (float* samples, int numSamples, float ceiling) noexcept
{
    bool foundNonFinite = false;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];

        if (! std::isfinite (x))
        {
            samples[i] = 0.0f;
            foundNonFinite = true;
        }
        else if (x > ceiling)
        {
            samples[i] = ceiling;
        }
        else if (x < -ceiling)
        {
            samples[i] = -ceiling;
        }
    }

    return foundNonFinite;
}
