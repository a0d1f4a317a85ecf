#pragma once

#include "engine/dsp/resampling/AlignedBuffer.h"
#include "engine/dsp/resampling/StdClassAllocator.h"

namespace resamp
{
    /** One real FFT object of a fixed power-of-two size with its own work tables (built by the first
        transform). Spectrum layout as in splitfft::fft_real; a forward then inverse pass scales by
        n/2, which getInvMulConst() undoes. Used by one holder at a time (see RealFFTKeeper). */
    class RealFFT : public StdClassAllocator
    {
    public:
        explicit RealFFT (int lenBits);
        ~RealFFT();

        RealFFT (const RealFFT&) = delete;
        RealFFT& operator= (const RealFFT&) = delete;

        int getLenBits() const noexcept { return mLenBits; }
        int getLen() const noexcept { return mLen; }

        /** 2 / n: the scale that makes a forward then inverse pass the identity. */
        double getInvMulConst() const noexcept { return mInvMulConst; }

        /** Forward transform of getLen() values in place. */
        void forward (double* p);

        /** Inverse transform in place; the result is n/2 times the signal. */
        void inverse (double* p);

        /** The next object of its pool list, owned: deleting an object deletes the rest of the list. */
        RealFFT* Next = nullptr;

    private:
        int mLenBits;
        int mLen;
        double mInvMulConst;
        AlignedBuffer<int> mWorkInt;
        AlignedBuffer<double> mWorkDouble;
    };
}
