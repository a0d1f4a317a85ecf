#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <utility>
#include <vector>

/** The Stack Blur written plainly from the method's definition, for tests to compare with: a
    triangle of weights 1 .. r + 1 .. 1 over each row and then each column, edge pixels repeated,
    the sum scaled by 2^s / (r + 1)^2 (rounded up) and shifted right by s, in unsigned 32-bit
    integers. Packed rows, one byte per pixel. */
namespace QRVStackBlurReference
{

using Pixels = std::vector<juce::uint8>;

inline int effectiveRadius (unsigned int radius)
{
    return radius < 3 ? 2 : (int) std::min (radius, 254u);
}

/** The shift that puts 2^s / (r + 1)^2 in 257 .. 512, and that multiplier rounded up. */
inline std::pair<juce::uint32, juce::uint32> scaleFor (int r)
{
    const juce::uint64 weights = (juce::uint64) (r + 1) * (juce::uint64) (r + 1);
    juce::uint32 shift = 0;

    while (((juce::uint64) 1 << (shift + 1)) <= 512 * weights)
        ++shift;

    const auto multiplier = (juce::uint32) ((((juce::uint64) 1 << shift) + weights - 1) / weights);
    return { multiplier, shift };
}

/** One pass over lines of `length` samples `step` apart, `count` lines `lineStep` apart. */
inline void convolve (Pixels& pixels, int count, int lineStep, int length, int step, int r)
{
    const auto [multiplier, shift] = scaleFor (r);
    std::vector<juce::uint8> line ((size_t) length);

    for (int l = 0; l < count; ++l)
    {
        for (int i = 0; i < length; ++i)
            line[(size_t) i] = pixels[(size_t) (l * lineStep + i * step)];

        for (int i = 0; i < length; ++i)
        {
            juce::uint32 sum = 0;

            for (int k = -r; k <= r; ++k)
                sum += line[(size_t) juce::jlimit (0, length - 1, i + k)] * (juce::uint32) (r + 1 - std::abs (k));

            pixels[(size_t) (l * lineStep + i * step)] = (juce::uint8) ((sum * multiplier) >> shift);
        }
    }
}

inline Pixels referenceBlur (Pixels pixels, int width, int height, unsigned int radius)
{
    const auto r = effectiveRadius (radius);
    convolve (pixels, height, width, width, 1, r);
    convolve (pixels, width, 1, height, width, r);
    return pixels;
}

} // namespace QRVStackBlurReference
