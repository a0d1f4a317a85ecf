#pragma once

#include "engine/dsp/resampling/PtrKeeper.h"
#include "engine/dsp/resampling/RealFFT.h"
#include "engine/dsp/resampling/SyncObject.h"

namespace resamp
{
    /** Holds one FFT object taken from the process-wide pool for exclusive use and gives it back
        when the holder goes. Pooled objects keep their tables, so after the first holder of a
        size no tables are built again; they are freed only when the program unloads. */
    class RealFFTKeeper : public StdClassAllocator
    {
    public:
        RealFFTKeeper() = default;
        explicit RealFFTKeeper (int lenBits) { init (lenBits); }
        ~RealFFTKeeper() { reset(); }

        RealFFTKeeper (const RealFFTKeeper&) = delete;
        RealFFTKeeper& operator= (const RealFFTKeeper&) = delete;

        /** Gives back the held object (if any) and takes one of the given size. */
        void init (int lenBits);

        /** Gives back the held object, if any. */
        void reset();

        RealFFT* get() const noexcept { return mObject; }
        RealFFT* operator->() const noexcept { return mObject; }
        explicit operator bool() const noexcept { return mObject != nullptr; }

        /** The first pooled object of that size, or a new one (tables not yet built). */
        static RealFFT* acquire (int lenBits);

        /** Puts an object back at the head of its size's list. */
        static void release (RealFFT* fft);

        static constexpr int MaxLenBits = 30;

        /** Guards FFTObjects. */
        static SyncObject StateSync;

        /** Free objects by size bits. */
        static PtrKeeper<RealFFT> FFTObjects[MaxLenBits + 1];

    private:
        RealFFT* mObject = nullptr;
    };
}
