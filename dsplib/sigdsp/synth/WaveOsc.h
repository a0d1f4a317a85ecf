#pragma once

#include "dsplib/sigdsp/synth/SynthUnitHelpers.h"
#include "dsplib/sigdsp_export.h"

#include <cstdint>
#include <memory>

namespace sigdsp
{
/** Band-limited wavetable oscillator: W single-cycle waveforms of u samples, each stored in B bands
    with fewer harmonics band by band, read with linear interpolation along the phase and across
    neighbouring waveforms (morph).

    Aims:
    - Nothing folds below w = min(18 kHz, 0.45 fs) at any pitch: the frequency control picks the
      band whose top harmonic stays below fs - w, so whatever passes the Nyquist frequency folds
      back above w. Harmonics above w do sound: at the top of a band's pitch range they reach up to
      fs - w (folded back above w where that lies beyond fs/2), so the band-limiting is of the
      aliases, not of the harmonics.
    - Every waveform plays at an RMS of 0.5 in the full band, whatever the spectrum loaded.

    Notes:
    - The band follows f alone and is held for the block: fm, or a pitch still gliding towards its
      target (c < 1), moves the harmonics without moving the band. The linear interpolation between
      table samples adds images of its own, which fold anywhere: with tables of 2048 samples they
      lie about 58 dB below the signal at the lowest pitches, some 75 dB from 200 Hz and 90 dB
      from 1 kHz on.
    - Waveforms are silent until loaded. LoadTable allocates scratch and runs B inverse FFTs; it must
      not run while Update of the same instance runs. Update never allocates or locks.
    - If the table cannot be allocated the oscillator keeps a minimal silent one (W = 2, B = 1,
      u = 4); equal frequency limits play band 0 throughout.
*/
class SIGDSP_API WaveOsc
{
public:
    /** len samples per cycle (raised to a power of two, at least 4), nw waveforms (2..65536),
        frequencies fa, fb at rate fs (limits 2.3e-5 and 0.4999 of the rate). */
    WaveOsc (int len, int nw, float fa, float fb, float fs);

    /** Fills waveform v in every band from u - 2 values: harmonics 1 .. u/2 - 1 as (real,
        imaginary) pairs of the packed real spectrum. v outside the waveforms does nothing. */
    void LoadTable (const float* data, int v);

    /** The next Update starts at phase p cycles (clamped to [0, 1]); may be called from another
        thread. */
    void SetPhase (float p) noexcept;

    /** f selects band and pitch, fm is added to f for the pitch only, morph in [0, 1] crosses the
        waveforms; pm holds n phase offsets. The band stays fixed for the block. */
    void Update (float* out, int n, float c, float f, float fm, float morph, const int* pm) noexcept;

private:
    void _layOut (int u, int waveforms, int bands);
    void _fallBackToSilence();

    std::unique_ptr<float[]> mTable;
    int mTotalSize = 0;
    int mBandStride = 0;
    int mRowLength = 0;
    int mWaveforms = 2;
    int mBands = 1;
    float mBandRatio = 0.0f;
    float mBandSlope = 0.0f;
    float mTopHarmonicBound = 0.0f;
    float mSwitchStart = 0.0f; ///< the frequency control at which band switching starts
    std::uint32_t mPhase = 0;
    int mPhaseShift = 0;
    std::uint32_t mPhaseMask = 0;
    float mPhaseFractionScale = 0.0f;
    synth::PitchRange mPitch;
    std::uint32_t mIncrement = 0;
    float mBandScale = 0.0f;
    std::int32_t mMorphPosition = 0;
    int mMorphShift = 0;
    std::int32_t mMorphMask = 0;
    float mMorphFractionScale = 0.0f;
    double mMorphMaximum = 0.0;
    synth::SetPhaseRequest mPhaseRequest;
};
} // namespace sigdsp
