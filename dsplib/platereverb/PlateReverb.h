#pragma once

#include "dsplib/sigdsp_export.h"

#include <cstdint>

/** A stereo plate reverb with a plain function interface over a handle.

    Aims:
    - A mono input runs through four input all-passes into a tank of two cross-coupled halves
      (all-pass, delay, damping low pass, all-pass, delay); the stereo output sums fixed taps into
      the tank. One sample per call, in double precision, with no allocation after create.
    - Every delay is a power-of-two ring with 16-bit mask, offsets and counter, so that indexing is
      one add and one and.

    Notes:
    - Delay lengths and taps are given in samples at REFERENCE_RATE and scaled to the actual rate
      k -> ceil(k / REFERENCE_RATE * fs).
    - The rate is clamped to [0, MAX_SAMPLE_RATE]: above it the longest delay would need a ring of
      more than 65536 values, which the 16-bit fields cannot address.
    - Parameters are stored unchecked. One reverb belongs to one thread at a time.
*/
namespace platereverb
{
/** A ring of doubles, size a power of two, read through up to seven offsets. A read with offset o
    at time n takes buffer[(n + o) & mask]; a write at time n stores into buffer[n & mask]. */
struct DelayBuffer
{
    double* buffer;              ///< owned, released by DelayBuffer_delete
    std::uint16_t mask;          ///< size - 1
    std::uint16_t offsets[7];    ///< (size - delay) mod 2^16; 0 is the main read, 1..6 are taps
};

/** State of one reverb. The tank halves are named A and B. */
struct PlateVerb
{
    DelayBuffer inputAllPass[4];
    DelayBuffer tankAllPassA1;
    DelayBuffer tankAllPassB1;
    DelayBuffer tankDelayA1;
    DelayBuffer tankDelayB1;
    double lowPassA;
    double lowPassB;
    DelayBuffer tankAllPassA2;
    DelayBuffer tankAllPassB2;
    DelayBuffer tankDelayA2;
    DelayBuffer tankDelayB2;
    double inputDiffusion1;
    double inputDiffusion2;
    double decayDiffusion1;
    double damping;
    double decay;
    double decayDiffusion2;
    double sampleRate;
    std::uint16_t counter;
};

/** The rate at which the delay lengths and taps are given. */
inline constexpr double REFERENCE_RATE = 29761.0;
/** The highest rate whose longest delay still fits a ring of 65536 values. */
inline constexpr double MAX_SAMPLE_RATE = 384000.0;
/** The most values a ring addressed by 16-bit fields can hold. */
inline constexpr int MAX_RING_SIZE = 65536;

//==============================================================================
// Building blocks

/** lo if x < lo, else hi if hi < x, else x. */
SIGDSP_API double clamp (double x, double lo, double hi);

/** Zeroes the ring and allocates (zeroed) the smallest power of two above length, 1 for a length
    of 0 or less; the main read delays by length. If the values cannot be allocated, or a length
    of 65536 or more asks for more than the 16-bit fields can address, the ring stays zeroed with
    a null buffer. */
SIGDSP_API void DelayBuffer_init (DelayBuffer* d, int length);
/** Releases the values and sets the buffer to null. */
SIGDSP_API void DelayBuffer_delete (DelayBuffer* d);
/** Sets the offset of slot (0..6) so that it reads delay samples back; other slots are ignored. */
SIGDSP_API void DelayBuffer_setDelay (DelayBuffer* d, unsigned slot, int delay);
SIGDSP_API void DelayBuffer_write (DelayBuffer* d, int n, double x);
SIGDSP_API double DelayBuffer_read (DelayBuffer* d, unsigned slot, int n);
/** A plain delay: writes x at n, then returns the main read at n. */
SIGDSP_API double DelayBuffer_process (DelayBuffer* d, int n, double x);

/** All-pass over the ring's main delay: d = read, v = x - g d, write v, return g v + d. */
SIGDSP_API double AllPassFilter_process (DelayBuffer* d, int n, double g, double x);
/** One-pole low pass: state += c (x - state); returns the new state. */
SIGDSP_API double LowPassFilter_process (double* state, double c, double x);

//==============================================================================
// Reverb

/** A new reverb at fs, or null when its state or any of its delay rings cannot be allocated.
    Allocates; call it off the audio thread. */
SIGDSP_API PlateVerb* PlateVerb_create (double fs);
/** Sets up a fresh (zeroed or never initialised) state at fs: every ring at its scaled length
    with its taps, parameters at their defaults. It does not release rings the state already holds;
    a ring that cannot be allocated is left with a null buffer, which PlateVerb_create checks. */
SIGDSP_API void initialize (PlateVerb* p, double fs);
/** Releases the rings and the state; null is ignored. */
SIGDSP_API void PlateVerb_delete (PlateVerb* p);

SIGDSP_API void PlateVerb_setInputDiffusion1 (PlateVerb* p, double v);
SIGDSP_API void PlateVerb_setInputDiffusion2 (PlateVerb* p, double v);
SIGDSP_API void PlateVerb_setDecayDiffusion (PlateVerb* p, double v);
SIGDSP_API void PlateVerb_setDamping (PlateVerb* p, double v);
/** Sets the decay, and the second decay diffusion to clamp (v + 0.15, 0.25, 0.5). */
SIGDSP_API void PlateVerb_setDecay (PlateVerb* p, double v);

/** Advances the reverb by one input sample. */
SIGDSP_API void PlateVerb_process (PlateVerb* p, double x);
/** The output pair of the last processed sample. */
SIGDSP_API double PlateVerb_getLeft (PlateVerb* p);
SIGDSP_API double PlateVerb_getRight (PlateVerb* p);
} // namespace platereverb
