/*
 * Runs one transform routine at a fixed size on tables the object owns; forward and inverse differ
 * only in the sign passed.
 */
#include "engine/dsp/resampling/RealFFT.h"

#include "engine/dsp/resampling/SplitFFT.h"

namespace resamp
{
    RealFFT::RealFFT (int lenBits)
        : mLenBits (lenBits),
          mLen (1 << lenBits),
          mInvMulConst (2.0 / (1 << lenBits)),
          mWorkInt (splitfft::getIntTableSize (1 << lenBits), true),
          mWorkDouble (mLen / 2 > 0 ? mLen / 2 : 1, true)
    {
    }

    RealFFT::~RealFFT()
    {
        // Deletes the rest of the list too, so an object leaving the pool needs Next cleared.
        delete Next;
    }

    void RealFFT::forward (double* p)
    {
        splitfft::fft_real (mLen, 1, p, mWorkInt.data(), mWorkDouble.data());
    }

    void RealFFT::inverse (double* p)
    {
        splitfft::fft_real (mLen, -1, p, mWorkInt.data(), mWorkDouble.data());
    }
}
