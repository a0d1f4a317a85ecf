#pragma once

/** Keeps bad audio out of the processing: a sample that is not a finite number (NaN, ±Inf)
    becomes silence, and the others are held within a ceiling, so that no gain, filter or
    oversampling stage overflows to infinity and no filter memory, delay line, analyser or meter
    keeps a value that is not finite past the block that brought it.

    The processor guards its input before its oversampling and its output after it; the effect's
    node guards its input and what its filter bank gives back.

    Blocks run sixteen samples at a time with AVX-512 (the last ones under a mask), eight with
    AVX2, four with SSE2, chosen at run time; every sample and every peak comes out as from the
    one-by-one rule whichever runs.

    Audio thread; never allocates or locks. */
class QRVSignalGuard
{
public:
    /** The ceiling of input samples: 60 dB above full scale, far beyond any real signal, and low
        enough that the plug-in's gains, filters and oversampling stages stay far below the
        largest float (FLT_MAX would overflow the first half-band filter it meets). */
    static constexpr float inputCeiling = 1000.0f;

    /** The ceiling inside the effect, past its filters: 240 dB above full scale, room for every
        boost the equaliser can stack up to where output gain, limiter, dry/wet and the analysers'
        transforms would still stay finite. */
    static constexpr float internalCeiling = 1.0e12f;

    /** Replaces every sample that is not finite by 0 and limits the others to ±ceiling, in
        place. Returns whether any sample was not finite. */
    static bool limit (float* samples, int numSamples, float ceiling) noexcept;

    /** The same, and the largest magnitude of what it leaves in peak (0 for no samples): the
        guard and a meter's peak in one pass. */
    static bool limit (float* samples, int numSamples, float ceiling, float& peak) noexcept;

    /** The largest magnitude of a block (0 for no samples), with the kernels limit uses: the
        meters' pass over a block that no guard went over last. */
    static float peak (const float* samples, int numSamples) noexcept;
};
