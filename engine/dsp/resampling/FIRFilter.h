#pragma once

#include "engine/dsp/resampling/AlignedBuffer.h"
#include "engine/dsp/resampling/StdClassAllocator.h"

namespace resamp
{
    /** Phase response of a designed low-pass; the resampler designs linear-phase filters only. */
    enum class FilterPhaseResponse
    {
        Linear = 0
    };

    /** The figures of one low-pass design, before any tap is computed. */
    struct LPFilterDesign
    {
        double correctedAtten = 0.0; ///< the attenuation the fitted formulas are evaluated at (negative, dB)
        double windowPower = 0.0;    ///< the power the Kaiser window is raised to
        double halfLength = 0.0;     ///< H: the window reaches zero at ±H taps
        double cutoffOffset = 0.0;   ///< v: the sinc cut-off lies at (1 - v) times the requested one
        double sincCutoff = 0.0;     ///< Ω: the sinc's cut-off, radians per sample
        int kernelLen = 0;           ///< K = 2·floor(H) + 1
        int blockLenBits = 0;        ///< B: the FFT block holds 2^(B+1) samples
    };

    /** One designed linear-phase FIR low-pass with its spectrum laid out for FFT block
        convolution: the zero-phase kernel, scaled by 2/N so that the inverse FFT needs no
        scaling, transformed once; as the kernel is symmetric its spectrum is real, and every
        bin's imaginary slot repeats the real gain so that one element-wise multiplication
        filters a block. Read-only once built, shared through FIRFilterCache. */
    class FIRFilter : public StdClassAllocator
    {
    public:
        /** Designs the filter: normalised cut-off (1.0 = Nyquist), transition band in percent of the
            cut-off, stop-band attenuation in dB (the design is fitted for 180.15) and pass-band gain. */
        FIRFilter (double normFreq, double transBand, double atten, FilterPhaseResponse phase, double gain);
        ~FIRFilter();

        FIRFilter (const FIRFilter&) = delete;
        FIRFilter& operator= (const FIRFilter&) = delete;

        /** True when the filter was designed for exactly these request values. */
        bool matches (double normFreq, double transBand, double atten, FilterPhaseResponse phase,
                      double gain) const noexcept;

        double getReqNormFreq() const noexcept { return mReqNormFreq; }
        double getReqTransBand() const noexcept { return mReqTransBand; }
        double getReqAtten() const noexcept { return mReqAtten; }
        FilterPhaseResponse getReqPhase() const noexcept { return mReqPhase; }
        double getReqGain() const noexcept { return mReqGain; }

        bool isZeroPhase() const noexcept { return mIsZeroPhase; }
        int getLatency() const noexcept { return mLatency; }
        double getLatencyFrac() const noexcept { return mLatencyFrac; }
        int getKernelLen() const noexcept { return mKernelLen; }
        int getBlockLenBits() const noexcept { return mBlockLenBits; }

        /** The kernel's spectrum over 2^(B+1) points (layout of splitfft::fft_real, imaginary slots
            holding the real gains). */
        const double* getKernelBlock() const noexcept { return mKernelBlock.data(); }

        /** The figures of the design for a cut-off and a transition band (percent) at 180.15 dB. */
        static LPFilterDesign getDesign (double normFreq, double transBand);

        /** The K taps of the design, h[-M] first, scaled to a sum (DC gain) of `gain`. */
        static void buildTaps (const LPFilterDesign& design, double gain, double* taps);

        /** The next filter of the cache list, owned: deleting a filter deletes the rest of its list. */
        FIRFilter* Next = nullptr;

        /** Users of the filter; changed only under FIRFilterCache::StateSync. */
        int RefCount = 1;

    private:
        double mReqNormFreq;
        double mReqTransBand;
        double mReqAtten;
        FilterPhaseResponse mReqPhase;
        double mReqGain;

        bool mIsZeroPhase = true;
        int mLatency = 0;
        double mLatencyFrac = 0.0;
        int mKernelLen = 0;
        int mBlockLenBits = 0;
        AlignedBuffer<double> mKernelBlock;

        void _buildLPFilter();
    };
}
