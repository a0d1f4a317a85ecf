#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

#include <cstdint>
#include <memory>

namespace sigdsp
{
/** Smoothly modulated fractional delay: a ring a power of two long, read at a fixed-point delay that
    glides by the ramp factor, the fraction interpolated by a first-order all-pass (flat magnitude).
    The all-pass adds at least 0.3 samples, so the shortest delay is 0.3 samples.

    Notes:
    - The ring is allocated in the constructor (a silent 2-sample ring if that fails). Update never
      allocates; in and out may be the same array.
*/
class SIGDSP_API VarDelay
{
public:
    /** Room for delays up to dmax samples (at least 1). */
    explicit VarDelay (float dmax);

    /** out = in delayed by d samples (clamped to [0.3, dmax]), gliding there by the ramp factor. */
    void Update (const float* in, float* out, int n, float c, float d) noexcept;

private:
    void _layOut (int size, float maximum);

    std::unique_ptr<float[]> mBuffer;
    float mOutput = 0.0f;
    float mFractionScale = 0.0f;   ///< 2^s
    float mInverseScale = 0.0f;    ///< 2^-s
    float mMaximum = 0.0f;
    std::uint32_t mIndexMask = 1;
    std::uint32_t mWrite = 0;
    std::int32_t mDelay = 0;       ///< fixed point, s fraction bits
    int mFractionBits = 0;         ///< s
    std::int32_t mFractionMask = 0;
    synth::Dither mDither;
};
} // namespace sigdsp
