/*
 * Designs windowed-sinc taps for a range of fractional positions and packs them into one flat
 * table. The constructor looks up a window row, which fixes the tap count and, when no fraction
 * count is requested, the number of fractions too. The build step then fills a scratch array with
 * normalised taps before writing the table, because the polynomial form is fitted across
 * neighbouring entries and needs those finished first. The size members must be set before the
 * build, which reads them.
 */
#include "engine/dsp/resampling/FracDelayFilterBank.h"

#include <cmath>
#include <vector>

#include "engine/dsp/resampling/BesselI0.h"

namespace resamp
{
    namespace
    {
        constexpr double Pi = 3.1415926535897932384626433832795;

        /** A designed window row: the row number fixes the filter length (8 + 2·row taps for the
            plain kind, 6 + 2·row for the third kind). Only the rows the interpolator asks for are
            tabulated. */
        struct WinParamsRow
        {
            int row;
            double alpha;
            double power;
            double atten;
        };

        constexpr WinParamsRow Coeffs2[] = { { 8, 9.594501788410177, 1.9718456992078597, 182.1076 } };
        constexpr WinParamsRow Coeffs3[] = { { 6, 8.746997022628882, 2.1640279784268355, 181.0694 } };

        template <int N>
        const WinParamsRow& findRow (const WinParamsRow (&rows)[N], double reqAtten) noexcept
        {
            // The first sufficient row wins, so rows belong in order of rising attenuation. A
            // request above the last row is not an error: it gets that row and its lower
            // attenuation.
            for (const auto& row : rows)
                if (row.atten >= reqAtten)
                    return row;

            return rows[N - 1];
        }

        /** sinc(x)·W(x) for one tap. */
        double windowedSinc (double x, double halfLen, double alpha, double power, double besselAlphaInv)
        {
            const double r = x / halfLen;
            const double arg = 1.0 - r * r;

            // On the window's edge and beyond it the tap is zero, which also keeps negative values
            // out of the square root below.
            if (arg <= 0.0)
                return 0.0;

            // The inverse Bessel value scales the window to 1 at x = 0 before the power is
            // applied; the tiny addend keeps the base of the power above zero.
            const double window = std::pow (std::fabs (besselI0 (alpha * std::sqrt (arg)) * besselAlphaInv) + 1e-300,
                                            power);
            // At x = 0 the quotient would be 0 / 0, so its limit 1 is used close to zero.
            const double sinc = std::fabs (x) < 2.27e-13 ? 1.0 : std::sin (Pi * x) / (Pi * x);
            return sinc * window;
        }
    }

    FracDelayFilterBank::WinParams FracDelayFilterBank::getWinParams (double reqAtten, bool isThird) noexcept
    {
        const WinParamsRow& row = isThird ? findRow (Coeffs3, reqAtten) : findRow (Coeffs2, reqAtten);
        const double alpha = row.alpha < 1.0 ? 1.0 : (row.alpha > 350.0 ? 350.0 : row.alpha);

        // Row 8 of the plain kind gives 8 + 2·8 = 24 taps, row 6 of the third kind 6 + 2·6 = 18.
        return { (isThird ? 6 : 8) + 2 * row.row, alpha, std::fabs (row.power), row.atten };
    }

    FracDelayFilterBank::FracDelayFilterBank (int reqFracCount, int elementSize, int interpPoints,
                                              double reqAtten, bool isThird)
        : mReqFracCount (reqFracCount),
          mElementSize (elementSize),
          mInterpPoints (interpPoints),
          mIsThird (isThird)
    {
        const WinParams params = getWinParams (reqAtten, isThird);
        mFilterLen = params.filterLen;
        // This is the row's attenuation, not the requested one, so matches() has to be given the
        // row's value as well.
        mAtten = params.atten;
        // A derived count grows with the attenuation: 182.1076 dB gives 864 fractions and 181.0694
        // dB gives 831.
        mFracCount = reqFracCount > 0 ? reqFracCount : (int) std::ceil (std::pow (6.4, mAtten / 50.0));
        mFilterSize = mFilterLen * mElementSize;

        _buildFilters (params);
    }

    FracDelayFilterBank::~FracDelayFilterBank()
    {
        delete Next;
    }

    bool FracDelayFilterBank::matches (int reqFracCount, int elementSize, int interpPoints, double atten,
                                       bool isThird) const noexcept
    {
        // Exact comparison of the attenuations works because both come from the same table row.
        // The fraction count is compared as requested, so -1 does not match a bank built with the
        // equivalent explicit count.
        return mReqFracCount == reqFracCount && mElementSize == elementSize && mInterpPoints == interpPoints
            && mAtten == atten && mIsThird == isThird;
    }

    void FracDelayFilterBank::_buildFilters (const WinParams& params)
    {
        const int l = mFilterLen;
        const int f = mFracCount;
        const int entries = getEntryCount();
        // With 2 extra points the entries run from 0 to F + 1, with 8 from -3 to F + 4.
        const int first = getFirstEntry();
        const double halfLen = 0.5 * l;
        const double besselAlphaInv = 1.0 / besselI0 (params.alpha);

        // Plain windowed-sinc entries, each normalised to a tap sum of 1.
        std::vector<double> raw ((std::size_t) entries * (std::size_t) l);

        for (int e = 0; e < entries; ++e)
        {
            const int j = first + e;
            // Entry 0 has d = 1, which puts the sinc peak on tap L/2 - 1, the left sample; entry F
            // has d = 0 and peaks on tap L/2, the right one.
            const double d = double (f - j) / f;
            double* const taps = raw.data() + (std::size_t) e * (std::size_t) l;
            double sum = 0.0;

            for (int m = 0; m < l; ++m)
            {
                const double x = m - halfLen + d;
                taps[m] = x < -halfLen ? 0.0 : windowedSinc (x, halfLen, params.alpha, params.power, besselAlphaInv);
                sum += taps[m];
            }

            // Dividing by the sum keeps a constant signal at the same level for each fraction, so
            // the gain does not ripple with the position.
            for (int m = 0; m < l; ++m)
                taps[m] /= sum;
        }

        mTable.alloc (entries * mFilterSize, true);

        if (mElementSize == 1)
        {
            // With one value per tap the scratch layout is already the table layout.
            for (std::size_t i = 0; i < raw.size(); ++i)
                mTable[(int) i] = raw[i];

            return;
        }

        // Second-order polynomial per tap through the tap's values in the eight entries j-3 .. j+4.
        auto rawAt = [&] (int j, int m) { return raw[(std::size_t) (j - first) * (std::size_t) l + (std::size_t) m]; };

        for (int e = 0; e < entries; ++e)
        {
            const int j = first + e;
            double* const c0 = mTable.data() + e * mFilterSize;
            double* const c1 = c0 + l;
            double* const c2 = c1 + l;
            // The fit reads three entries below and four above. With 8 extra points this holds
            // exactly for j = 0 .. F, which is why that many are requested.
            const bool fitted = j - 3 >= first && j + 4 < first + entries;

            for (int m = 0; m < l; ++m)
            {
                if (! fitted)
                {
                    c0[m] = rawAt (j, m);
                    continue;
                }

                const double xm3 = rawAt (j - 3, m), xm2 = rawAt (j - 2, m), xm1 = rawAt (j - 1, m);
                const double x0 = rawAt (j, m);
                const double x1 = rawAt (j + 1, m), x2 = rawAt (j + 2, m), x3 = rawAt (j + 3, m);
                const double x4 = rawAt (j + 4, m);

                // Using the tap itself as c0 makes the polynomial exact at t = 0. The weights
                // below reproduce any quadratic: for values j² around j = 0, c1 is 0 and c2 is
                // (212 + 90 + 54 - 48 - 232) / 76 = 1.
                c0[m] = x0;
                c1[m] = (61.0 * (x1 - xm1) + 16.0 * (xm2 - x2) + 3.0 * (x3 - xm3)) / 76.0;
                c2[m] = (106.0 * (xm1 + x1) + 10.0 * x3 + 6.0 * xm3 - 3.0 * x4 - 29.0 * (xm2 + x2) - 167.0 * x0) / 76.0;
            }
        }
    }
}
