/*
 * Turns a mono input into a stereo reverb tail, one sample per call. PlateVerb_process diffuses
 * the input through four all-passes in series and adds the result to both halves of a feedback
 * tank, each half being fed by the last delay of the other. The output getters only sum taps of
 * the tank rings, so they belong after the process call and may be called in either order. The
 * rings share one running counter as their time index and differ only in mask and offsets. Ring
 * sizes and offsets are fixed in initialize, so a different rate needs a new reverb.
 */
#include "dsplib/platereverb/PlateReverb.h"

#include <cmath>
#include <initializer_list>
#include <new>

namespace platereverb
{
namespace
{
// Lengths and taps of the rings, in samples at the reference rate. Taps are listed in slot order
// (slots 1, 2, 3).
constexpr int inputAllPassLengths[4] = { 142, 107, 379, 277 };
constexpr int tankAllPassA1Length = 672;
constexpr int tankAllPassB1Length = 908;
constexpr int tankDelayA1Length = 4453;
// Each tap in these tables is shorter than its ring's main delay, so it still fits the ring after
// scaling; a longer one could wrap under the mask and return a newer sample.
constexpr int tankDelayA1Taps[3] = { 353, 3627, 1990 };
constexpr int tankDelayB1Length = 4217;
constexpr int tankDelayB1Taps[3] = { 266, 2974, 2111 };
constexpr int tankAllPassA2Length = 1800;
constexpr int tankAllPassA2Taps[2] = { 187, 1228 };
constexpr int tankAllPassB2Length = 2656;
constexpr int tankAllPassB2Taps[2] = { 335, 1913 };
constexpr int tankDelayA2Length = 3720;
constexpr int tankDelayA2Taps[2] = { 1066, 2673 };
constexpr int tankDelayB2Length = 3163;
constexpr int tankDelayB2Taps[2] = { 121, 1996 };

constexpr unsigned numSlots = sizeof (DelayBuffer::offsets) / sizeof (DelayBuffer::offsets[0]);

constexpr double defaultInputDiffusion1 = 0.75;
constexpr double defaultInputDiffusion2 = 0.625;
constexpr double defaultDecayDiffusion1 = 0.7;
constexpr double defaultDamping = 0.95;
constexpr double defaultDecay = 0.75;
// Matches what PlateVerb_setDecay derives from the default decay: 0.75 + 0.15 = 0.9, clamped to
// 0.5. Change the two defaults together.
constexpr double defaultDecayDiffusion2 = 0.5;

/** Ring and tap lengths are at most 4453 reference samples, so at MAX_SAMPLE_RATE and below a
    scaled length fits both an int and the 16-bit fields. */
int scaledLength (int referenceLength, double fs)
{
    // For example, 4453 at 48000 Hz is 7182.02 and becomes 7183. Rounding up also keeps short
    // delays from collapsing to 0 at low rates.
    return int (std::ceil ((double (referenceLength) / REFERENCE_RATE) * fs));
}

/** The rate the reverb runs at: within [0, MAX_SAMPLE_RATE], anything not above 0 (NaN too) as 0. */
double usableRate (double fs)
{
    // The negated test catches NaN, which fails every ordering comparison; written as fs <= 0.0 it
    // would let NaN through and the return below would yield MAX_SAMPLE_RATE.
    if (! (fs > 0.0))
        return 0.0;
    return fs < MAX_SAMPLE_RATE ? fs : MAX_SAMPLE_RATE;
}

template <int numTaps>
void initRing (DelayBuffer* d, int length, const int (&taps)[numTaps], double fs)
{
    // Must come before the taps, because DelayBuffer_setDelay computes offsets from the mask set
    // here and this call clears the offsets.
    DelayBuffer_init (d, scaledLength (length, fs));
    for (int slot = 0; slot < numTaps; ++slot)
        DelayBuffer_setDelay (d, unsigned (slot + 1), scaledLength (taps[slot], fs));
}

void initRing (DelayBuffer* d, int length, double fs)
{
    DelayBuffer_init (d, scaledLength (length, fs));
}

/** The tank's first all-pass runs in the inverted form: v = u + g d, y = d - g v. */
double invertedAllPass (DelayBuffer* d, int n, double g, double u)
{
    // Equivalent to AllPassFilter_process with g negated. With g = 0.7, a delayed value of 1 and u
    // = 0, v is 0.7 and the result 1 - 0.49 = 0.51.
    const double delayed = DelayBuffer_read (d, 0, n);
    const double v = u + g * delayed;
    DelayBuffer_write (d, n, v);
    return delayed - g * v;
}

/** Every ring of the reverb, in field order. */
template <typename Fn>
void forEachRing (PlateVerb* p, Fn&& fn)
{
    // PlateVerb_create checks for failed allocations and PlateVerb_delete releases memory through
    // this walk, so a ring added to PlateVerb must be added here too or it leaks.
    for (auto& ring : p->inputAllPass)
        fn (ring);
    for (DelayBuffer* ring : { &p->tankAllPassA1, &p->tankAllPassB1, &p->tankDelayA1, &p->tankDelayB1,
                               &p->tankAllPassA2, &p->tankAllPassB2, &p->tankDelayA2, &p->tankDelayB2 })
        fn (*ring);
}
} // namespace

//==============================================================================
double clamp (double x, double lo, double hi)
{
    return x < lo ? lo : (hi < x ? hi : x);
}

// Overwrites the struct without releasing a buffer it already holds, so call DelayBuffer_delete
// first when reusing a ring.
void DelayBuffer_init (DelayBuffer* d, int length)
{
    *d = DelayBuffer {};

    // The size ends strictly above length, so a write never lands on the value due to be read at a
    // delay of 1 or more. Length 7183 gives 8192 and a main offset of 1009; length 8192 would give
    // 16384.
    int size = 1;
    while (size <= length && size < MAX_RING_SIZE * 2)
        size <<= 1;
    if (size > MAX_RING_SIZE)
        return;

    // The trailing parentheses zero the values, so reads return silence until the ring has been
    // filled once.
    d->buffer = new (std::nothrow) double[std::size_t (size)]();
    if (d->buffer == nullptr)
        return;

    d->mask = std::uint16_t (size - 1);
    d->offsets[0] = std::uint16_t (size - length);
}

void DelayBuffer_delete (DelayBuffer* d)
{
    delete[] d->buffer;
    d->buffer = nullptr;
}

// Call after DelayBuffer_init, with delay between 0 and the mask. Adding size - delay under the
// mask equals subtracting delay.
void DelayBuffer_setDelay (DelayBuffer* d, unsigned slot, int delay)
{
    // A slot beyond the offsets would write into whatever follows the ring.
    if (slot < numSlots)
        d->offsets[slot] = std::uint16_t (d->mask + 1 - delay);
}

void DelayBuffer_write (DelayBuffer* d, int n, double x)
{
    d->buffer[n & d->mask] = x;
}

double DelayBuffer_read (DelayBuffer* d, unsigned slot, int n)
{
    return d->buffer[(n + d->offsets[slot]) & d->mask];
}

double DelayBuffer_process (DelayBuffer* d, int n, double x)
{
    // Writing first lets a delay of 0 return x itself.
    DelayBuffer_write (d, n, x);
    return DelayBuffer_read (d, 0, n);
}

double AllPassFilter_process (DelayBuffer* d, int n, double g, double x)
{
    // An impulse of 1 at g = 0.75 gives 0.75 at once and, one delay later, 1 - 0.5625 = 0.4375.
    const double delayed = DelayBuffer_read (d, 0, n);
    const double v = x - g * delayed;
    DelayBuffer_write (d, n, v);
    return g * v + delayed;
}

double LowPassFilter_process (double* state, double c, double x)
{
    *state = *state + c * (x - *state);
    return *state;
}

//==============================================================================
PlateVerb* PlateVerb_create (double fs)
{
    auto* p = new (std::nothrow) PlateVerb();
    if (p == nullptr)
        return nullptr;

    initialize (p, fs);

    bool complete = true;
    forEachRing (p, [&complete] (DelayBuffer& ring) { complete = complete && ring.buffer != nullptr; });
    if (! complete)
    {
        // Some buffers may be null here, which delete[] accepts.
        PlateVerb_delete (p);
        return nullptr;
    }
    return p;
}

void initialize (PlateVerb* p, double fs)
{
    *p = PlateVerb {};
    fs = usableRate (fs);
    p->sampleRate = fs;

    for (int i = 0; i < 4; ++i)
        initRing (&p->inputAllPass[i], inputAllPassLengths[i], fs);
    initRing (&p->tankAllPassA1, tankAllPassA1Length, fs);
    initRing (&p->tankAllPassB1, tankAllPassB1Length, fs);
    initRing (&p->tankDelayA1, tankDelayA1Length, tankDelayA1Taps, fs);
    initRing (&p->tankDelayB1, tankDelayB1Length, tankDelayB1Taps, fs);
    initRing (&p->tankAllPassA2, tankAllPassA2Length, tankAllPassA2Taps, fs);
    initRing (&p->tankAllPassB2, tankAllPassB2Length, tankAllPassB2Taps, fs);
    initRing (&p->tankDelayA2, tankDelayA2Length, tankDelayA2Taps, fs);
    initRing (&p->tankDelayB2, tankDelayB2Length, tankDelayB2Taps, fs);

    p->inputDiffusion1 = defaultInputDiffusion1;
    p->inputDiffusion2 = defaultInputDiffusion2;
    p->decayDiffusion1 = defaultDecayDiffusion1;
    p->damping = defaultDamping;
    p->decay = defaultDecay;
    p->decayDiffusion2 = defaultDecayDiffusion2;
}

void PlateVerb_delete (PlateVerb* p)
{
    if (p == nullptr)
        return;
    forEachRing (p, [] (DelayBuffer& ring) { DelayBuffer_delete (&ring); });
    delete p;
}

//==============================================================================
void PlateVerb_setInputDiffusion1 (PlateVerb* p, double v) { p->inputDiffusion1 = v; }
void PlateVerb_setInputDiffusion2 (PlateVerb* p, double v) { p->inputDiffusion2 = v; }
void PlateVerb_setDecayDiffusion (PlateVerb* p, double v) { p->decayDiffusion1 = v; }
// The value is the coefficient of both tank low passes, so larger means brighter: 1 passes the
// signal unchanged, 0 freezes the filter state.
void PlateVerb_setDamping (PlateVerb* p, double v) { p->damping = v; }

void PlateVerb_setDecay (PlateVerb* p, double v)
{
    p->decay = v;
    // A decay of 0.2 gives 0.35, 0.05 is raised to 0.25, and from 0.35 upwards the result stays at
    // 0.5.
    p->decayDiffusion2 = clamp (v + 0.15, 0.25, 0.5);
}

//==============================================================================
void PlateVerb_process (PlateVerb* p, double x)
{
    const int n = p->counter;

    x = AllPassFilter_process (&p->inputAllPass[0], n, p->inputDiffusion1, x);
    x = AllPassFilter_process (&p->inputAllPass[1], n, p->inputDiffusion1, x);
    x = AllPassFilter_process (&p->inputAllPass[2], n, p->inputDiffusion2, x);
    x = AllPassFilter_process (&p->inputAllPass[3], n, p->inputDiffusion2, x);

    // Half A, fed by the end of half B (read before half B writes it this sample).
    double u = DelayBuffer_read (&p->tankDelayB2, 0, n) * p->decay + x;
    double y = invertedAllPass (&p->tankAllPassA1, n, p->decayDiffusion1, u);
    double d = DelayBuffer_process (&p->tankDelayA1, n, y);
    // Decay applies here and again where the other half picks up its feed, so a full trip round
    // the tank is scaled four times: 0.75 leaves about 0.32.
    u = LowPassFilter_process (&p->lowPassA, p->damping, d) * p->decay;
    y = AllPassFilter_process (&p->tankAllPassA2, n, p->decayDiffusion2, u);
    DelayBuffer_write (&p->tankDelayA2, n, y);

    // Half B, fed by the end of half A.
    u = DelayBuffer_read (&p->tankDelayA2, 0, n) * p->decay + x;
    y = invertedAllPass (&p->tankAllPassB1, n, p->decayDiffusion1, u);
    d = DelayBuffer_process (&p->tankDelayB1, n, y);
    u = LowPassFilter_process (&p->lowPassB, p->damping, d) * p->decay;
    y = AllPassFilter_process (&p->tankAllPassB2, n, p->decayDiffusion2, u);
    DelayBuffer_write (&p->tankDelayB2, n, y);

    // The 16-bit counter wraps from 65535 to 0 without a jump in the ring positions, since each
    // ring size is a power of two that divides 65536.
    ++p->counter;
}

// The taps read at the advanced counter, so tap t returns the value written t - 1 samples before
// the last write.

double PlateVerb_getLeft (PlateVerb* p)
{
    // Taps on the all-pass rings return the stored inner value v, not the all-pass output.
    const int n = p->counter;
    return DelayBuffer_read (&p->tankDelayB1, 1, n)
         + DelayBuffer_read (&p->tankDelayB1, 2, n)
         - DelayBuffer_read (&p->tankAllPassB2, 2, n)
         + DelayBuffer_read (&p->tankDelayB2, 2, n)
         - DelayBuffer_read (&p->tankDelayA1, 3, n)
         - DelayBuffer_read (&p->tankAllPassA2, 1, n)
         + DelayBuffer_read (&p->tankDelayA2, 1, n);
}

double PlateVerb_getRight (PlateVerb* p)
{
    // Mirrors PlateVerb_getLeft with A and B exchanged, signs and slots included; the differing
    // tap lengths of the halves decorrelate the two channels.
    const int n = p->counter;
    return DelayBuffer_read (&p->tankDelayA1, 1, n)
         + DelayBuffer_read (&p->tankDelayA1, 2, n)
         - DelayBuffer_read (&p->tankAllPassA2, 2, n)
         + DelayBuffer_read (&p->tankDelayA2, 2, n)
         - DelayBuffer_read (&p->tankDelayB1, 3, n)
         - DelayBuffer_read (&p->tankAllPassB2, 1, n)
         + DelayBuffer_read (&p->tankDelayB2, 1, n);
}
} // namespace platereverb
