#pragma once

// The shaped-noise table that the two resonant filters add to their input against denormals;
// each of the two types builds its own copy. Internal to the library.
namespace sigdsp::synth
{
inline constexpr int noiseTableSize = 4096;

/** Uniform noise through the noise-shaping filter (states from 0), at about 3e-15. Takes the lock
    of the process-wide uniform noise. */
void fillNoiseTable (float* table);

/** Where the instance created after `before` others starts reading: spread by 2531 entries. */
inline int noiseTableStart (int before) noexcept
{
    return ((before % noiseTableSize) * 2531) % noiseTableSize;
}
} // namespace sigdsp::synth
