#pragma once

#include "engine/dsp/resampling/AlignedBuffer.h"
#include "engine/dsp/resampling/FIRFilter.h"
#include "engine/dsp/resampling/RealFFTKeeper.h"
#include "engine/dsp/resampling/StageProcessor.h"

namespace resamp
{
    /** Overlap-save FFT convolution with a cached low-pass, upsampling by u (zero insertion) before
        and downsampling by d after it.

        Blocks hold N = 2^(B+1) samples at the upsampled rate: a context of earlier positions, at
        least K - 1, then the new positions of the block (a whole multiple of u and d). When u is
        a power of two only the input samples are transformed, with an FFT of N/u points whose
        spectrum is then repeated up to N points (the spectrum of the zero-stuffed block); for
        u = 3 the zeros are written and the full FFT is used. When d is a power of two above 1 (and
        u odd) only the lower N/d points of the filtered spectrum are inverse-transformed, which
        gives every d-th sample directly; otherwise every d-th sample of the full inverse is taken.

        A block's output is handed out while the next block fills, one upsampled position per
        position taken in, so a call never gives more than (l·u + d - 1) / d samples. The delay this
        adds (one block of new positions), the filter's own delay (K - 1) / 2 and the whole part of
        the delay handed in are dropped from the front (less the history kept for the successor),
        so the output is aligned with the input. */
    class BlockConvolver : public StageProcessor
    {
    public:
        /** upFactor u, downFactor d; the filter is FIR(normFreq, transBand, gain) at the upsampled
            rate; prevDelay and keep as StageProcessor describes. */
        BlockConvolver (int upFactor, int downFactor, double normFreq, double transBand, double gain,
                        double prevDelay, int keep = 0);

        /** Input samples before an output instant that the stage reads. */
        static int getInputReach (int upFactor, double normFreq, double transBand);
        ~BlockConvolver() override;

        int getInLenBeforeOutPos (int outPos) const override;
        int getLatency() const override { return 0; }
        double getLatencyFrac() const override { return mLatencyFrac; }
        int getMaxOutLen (int inLen) const override;
        int getKeep() const override { return mKeep; }
        void clear() override;
        int process (double* ip, int l, double*& op) override;

        int getUpFactor() const noexcept { return mUpFactor; }
        int getDownFactor() const noexcept { return mDownFactor; }
        const FIRFilter& getFilter() const noexcept { return *mFilter; }

        /** Upsampled positions that each block adds. */
        int getBlockStep() const noexcept { return mNewPositions; }

    private:
        int mUpFactor;
        int mDownFactor;
        FIRFilter* mFilter;
        int mKeep;
        double mLatencyFrac = 0.0;

        int mBlockLen = 0;          // N
        int mFilterDelay = 0;       // M = (K - 1) / 2
        int mContextPositions = 0;  // Pc
        int mNewPositions = 0;      // Nn
        bool mUpByTransform = false;   // u a power of two: transform only the input samples
        bool mDownBySpectrum = false;  // d a power of two above 1 with u odd: inverse the lower N/d points
        int mInBufLen = 0;          // N/u input samples, or N positions for u = 3
        int mInContext = 0;         // context in input-buffer units
        int mInPerBlock = 0;        // input samples per block
        int mOutPerBlock = 0;       // Nn / d
        int mGridResidue = 0;       // positions given out are ≡ this modulo d
        int mPadInputs = 0;         // silent inputs fed first (output grid, history before time 0)
        std::int64_t mFirstPosition = 0;  // filtered position of the first output, padded stream
        std::int64_t mDropInit = 0;

        RealFFTKeeper mFFTIn;
        RealFFTKeeper mFFTOut;
        AlignedBuffer<double> mInBuf;
        AlignedBuffer<double> mWork;
        AlignedBuffer<double> mOutBuf;

        int mInWrite = 0;           // input samples written into the current block
        int mReleased = 0;          // positions of the previous block handed out
        std::int64_t mDrop = 0;     // outputs still to drop

        int _release (int positions, double* out) noexcept;
        int _feed (const double* ip, int l, double* out) noexcept;
        void _processBlock() noexcept;
        void _expandSpectrum() noexcept;
    };
}
