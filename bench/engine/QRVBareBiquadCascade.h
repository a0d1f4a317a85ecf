#pragma once

#include <vector>

/** The baseline the filter benchmarks time themselves against: a cascade of transposed-direct-form-II
    double biquads with fixed coefficients, one state pair per channel per stage, nothing else. */
struct QRVBareBiquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double s1[2] = { 0.0, 0.0 }, s2[2] = { 0.0, 0.0 };

    float process (int channel, float input) noexcept
    {
        const double x = input;
        const double y = b0 * x + s1[channel];
        s1[channel] = b1 * x + s2[channel] - a1 * y;
        s2[channel] = b2 * x - a2 * y;
        return static_cast<float> (y);
    }
};

/** Runs one stereo sample through every stage of `cascade`, in place. */
inline void qrvProcessBareCascade (std::vector<QRVBareBiquad>& cascade, float& left, float& right) noexcept
{
    for (auto& biquad : cascade)
    {
        left = biquad.process (0, left);
        right = biquad.process (1, right);
    }
}
