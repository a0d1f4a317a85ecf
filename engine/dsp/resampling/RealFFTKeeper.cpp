/*
 * Lends FFT objects from per-size free lists under one lock, the last returned going out first.
 */
#include "engine/dsp/resampling/RealFFTKeeper.h"

namespace resamp
{
    SyncObject RealFFTKeeper::StateSync;
    PtrKeeper<RealFFT> RealFFTKeeper::FFTObjects[RealFFTKeeper::MaxLenBits + 1];

    void RealFFTKeeper::init (int lenBits)
    {
        reset();
        mObject = acquire (lenBits);
    }

    void RealFFTKeeper::reset()
    {
        if (mObject != nullptr)
            release (mObject);

        mObject = nullptr;
    }

    RealFFT* RealFFTKeeper::acquire (int lenBits)
    {
        SyncKeeper keeper (StateSync);
        PtrKeeper<RealFFT>& head = FFTObjects[lenBits];

        if (RealFFT* first = head.release())
        {
            // head is empty after release, so this deletes nothing and leaves the rest of the list
            // pooled.
            head.reset (first->Next);
            first->Next = nullptr;
            return first;
        }

        return new RealFFT (lenBits);
    }

    void RealFFTKeeper::release (RealFFT* fft)
    {
        SyncKeeper keeper (StateSync);
        PtrKeeper<RealFFT>& head = FFTObjects[fft->getLenBits()];
        // Taking the old list out first matters, because reset deletes whatever head still owns.
        fft->Next = head.release();
        head.reset (fft);
    }
}
