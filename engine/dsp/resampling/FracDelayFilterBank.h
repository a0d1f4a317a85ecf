#pragma once

#include "engine/dsp/resampling/AlignedBuffer.h"
#include "engine/dsp/resampling/StdClassAllocator.h"

namespace resamp
{
    /** A bank of windowed-sinc fractional-delay filters for the interpolator: entry j interpolates
        the band-limited value at the fraction j / F past the "left" one of the two input samples
        around the output instant. Tap m of an entry weights the input sample at (left - L/2 + 1 + m).
        Every entry sums to 1.

        Element size 1: each entry stores its L taps as they are (one filter per output phase of
        whole stepping). Element size 3: each entry stores, per tap, the coefficients c0, c1, c2 of a
        second-order polynomial in the position t (0 ≤ t < 1) between entries j and j + 1, laid out
        as L values of c0, then L of c1, then L of c2, so that the filter at j + t is
        c0 + c1·t + c2·t². Read-only once built, shared through FracDelayFilterBankCache. */
    class FracDelayFilterBank : public StdClassAllocator
    {
    public:
        /** Window parameters of one bank design. */
        struct WinParams
        {
            int filterLen;      ///< L, taps per filter
            double alpha;       ///< Kaiser alpha
            double power;       ///< power the window is raised to
            double atten;       ///< stop-band attenuation the row was designed for, dB
        };

        /** The attenuation the interpolator asks for: plain kind and third kind. */
        static constexpr double PlainAtten = 182.1076;
        static constexpr double ThirdAtten = 181.0694;

        /** reqFracCount: the number of fractions F, or -1 to derive it from the attenuation;
            elementSize: 1 or 3; interpPoints: the extra entries around 0..F (2, or 8 for the
            polynomial fit). */
        FracDelayFilterBank (int reqFracCount, int elementSize, int interpPoints, double reqAtten, bool isThird);
        ~FracDelayFilterBank();

        FracDelayFilterBank (const FracDelayFilterBank&) = delete;
        FracDelayFilterBank& operator= (const FracDelayFilterBank&) = delete;

        bool matches (int reqFracCount, int elementSize, int interpPoints, double atten, bool isThird) const noexcept;

        int getFilterLen() const noexcept { return mFilterLen; }
        int getFracCount() const noexcept { return mFracCount; }
        int getReqFracCount() const noexcept { return mReqFracCount; }
        int getElementSize() const noexcept { return mElementSize; }
        int getInterpPoints() const noexcept { return mInterpPoints; }
        double getAtten() const noexcept { return mAtten; }
        bool isThird() const noexcept { return mIsThird; }

        /** The number of stored entries, F plus the extra points. */
        int getEntryCount() const noexcept { return mFracCount + mInterpPoints; }

        /** The first entry index, 1 - P/2. */
        int getFirstEntry() const noexcept { return 1 - mInterpPoints / 2; }

        /** Entry j (getFirstEntry() ≤ j < getFirstEntry() + getEntryCount()). */
        const double* getFilter (int j) const noexcept
        {
            return mTable.data() + (j - getFirstEntry()) * mFilterSize;
        }

        /** The window row for an attenuation: the first row whose attenuation is not below the
            requested one (the last row when none is). */
        static WinParams getWinParams (double reqAtten, bool isThird) noexcept;

        /** The next bank of its cache list, owned: deleting a bank deletes the rest of its list. */
        FracDelayFilterBank* Next = nullptr;

        /** Users of a non-static bank; changed only under FracDelayFilterBankCache::StateSync. */
        int RefCount = 1;

    private:
        int mFilterLen;
        int mFracCount;
        int mReqFracCount;
        int mElementSize;
        int mInterpPoints;
        double mAtten;
        bool mIsThird;
        int mFilterSize;
        AlignedBuffer<double> mTable;

        void _buildFilters (const WinParams& params);
    };
}
