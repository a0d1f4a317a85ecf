#include "dsplib/sigdsp/synth/SampleOsc.h"

#include "dsplib/sigdsp/BlockOps.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace sigdsp
{
namespace
{
std::mutex csSampleOsc;

constexpr int phases = 2048;
constexpr int taps = 10;
constexpr int kernelSize = phases * taps;
constexpr int guardValues = 16;
constexpr std::int64_t one = std::int64_t (1) << 32;
constexpr float oneAsFloat = 4294967296.0f;

/** A windowed sinc over 10 taps (cut-off 0.38 of the rate, Kaiser 9 with its skirt lowered by a
    second, wide Kaiser), sampled at 2048 phases and stored phase by phase. */
void fillKernel (float* k)
{
    std::vector<float> s (std::size_t (kernelSize), 0.0f);
    BlockOps::set (k, 1.0f, kernelSize);
    BlockOps::kaiser (s.data(), kernelSize, 0.7);
    BlockOps::mac (k, s.data(), -0.9f, kernelSize);
    BlockOps::kaiser (s.data(), kernelSize, 9.0);
    BlockOps::mul (s.data(), k, kernelSize);
    BlockOps::sinc (k, kernelSize, 3.8125);
    BlockOps::mul (s.data(), k, kernelSize);
    BlockOps::mul (s.data(), 7.602131f, kernelSize);
    for (int t = 0; t < taps; ++t)
    {
        BlockOps::reverse (s.data() + t * phases, phases);
        BlockOps::interleave (k, s.data() + t * phases, phases, taps, t);
    }
}

synth::SharedTable<float> sharedTable (float*& kernel, int& instances)
{
    return { csSampleOsc, kernel, instances };
}

/** Symmetric lifts of the top of the band (8 samples of delay, flat to a fifth of the rate), for
    rates above 47.5 kHz and for the others. */
constexpr float liftHighRate[17] = { 0.0028f, -0.0119f, 0.0322f, -0.0709f, 0.1375f, -0.2544f, 0.4384f, -0.6334f, 1.7224f,
                                     -0.6334f, 0.4384f, -0.2544f, 0.1375f, -0.0709f, 0.0322f, -0.0119f, 0.0028f };
constexpr float liftLowRate[17] = { 0.0074f, -0.0251f, 0.0561f, -0.1067f, 0.1849f, -0.3117f, 0.5023f, -0.7006f, 1.7897f,
                                    -0.7006f, 0.5023f, -0.3117f, 0.1849f, -0.1067f, 0.0561f, -0.0251f, 0.0074f };

/** Fixed-point sums that wrap instead of overflowing: the result is then out of range, which the
    playback loop reports, instead of undefined. */
std::int64_t wrappingAdd (std::int64_t a, std::int64_t b) noexcept
{
    return std::int64_t (std::uint64_t (a) + std::uint64_t (b));
}

std::int64_t wrappingMul (std::int64_t a, std::int64_t b) noexcept
{
    return std::int64_t (std::uint64_t (a) * std::uint64_t (b));
}
} // namespace

float* SampleOsc::c = nullptr;
int SampleOsc::instances = 0;

SampleOsc::SampleOsc()
{
    sharedTable (c, instances).acquire (kernelSize, fillKernel);
}

SampleOsc::~SampleOsc()
{
    sharedTable (c, instances).release();
}

void SampleOsc::PreComp (float* data, int len, int loop, float fs)
{
    if (len < 0)
        return;
    const int loopLength = std::min (loop, len);
    for (int k = 0; k < guardValues; ++k)
        data[len + k] = loopLength > 0 ? data[len - loopLength + k % loopLength] : 0.0f;

    float state[guardValues] = {};
    BlockOps::fir (data, len + guardValues, fs > 47500.0f ? liftHighRate : liftLowRate, 16, state);
}

int SampleOsc::Update (float* out, const float* data, int n, float rampFactor, float speed, int end, int start, float loop) noexcept
{
    // The end is limited so that its fixed-point position stays inside 64 bits.
    end = std::clamp (end, 0, INT_MAX - 4);
    if (start >= 0)
    {
        // 4 samples ahead plus the kernel's centre tap make up the 8-sample delay of PreComp's lift.
        mPosition = (std::int64_t (std::min (start, end)) + 4) * one;
        mIncrement = synth::truncToInt64 (double (oneAsFloat * speed));
    }
    const std::int64_t top = (std::int64_t (end) + 4) * one;
    const std::int64_t loopSpan = std::min (std::int64_t (end) * one, synth::truncToInt64 (double (oneAsFloat * loop)));
    const std::int64_t restart = top - loopSpan;
    if (n <= 0)
        return 0;
    const std::int64_t step = synth::truncToInt64 (double ((oneAsFloat * speed - float (mIncrement)) * rampFactor));

    for (int i = 0; i < n; ++i)
    {
        const bool beforeStart = mPosition < 0;
        if (beforeStart || (mPosition >= top && loopSpan <= 0))
        {
            // Stopped: silence, with the speed still gliding as if the samples had played, so a
            // turn of its sign can bring playback back.
            std::fill (out + i, out + n, 0.0f);
            mIncrement = wrappingAdd (mIncrement, wrappingMul (step, n - i));
            if (beforeStart && mIncrement > 0)
                mPosition = 0;
            else if (! beforeStart && mIncrement < 0)
                mPosition = top - 1;
            return beforeStart ? -1 : 1;
        }
        if (mPosition >= top)
        {
            mPosition -= loopSpan;
            if (mPosition >= top)
                mPosition = (mPosition - top) % loopSpan + restart;
        }

        const auto j = std::size_t (mPosition >> 32);
        const float* kernel = c + ((mPosition & 0xffffffff) >> 21) * taps;
        float sum = 0.0f;
        for (int t = 0; t < taps; ++t)
            sum += kernel[t] * data[j + std::size_t (t)];
        out[i] = sum;

        mPosition = wrappingAdd (mPosition, mIncrement);
        mIncrement = wrappingAdd (mIncrement, step);
    }
    return 0;
}
} // namespace sigdsp
