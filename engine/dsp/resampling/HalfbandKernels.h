#pragma once

namespace resamp
{
    /** A fixed half-band kernel: the coefficients h[0..n-1] that weight the symmetric sample pairs
        around the half-way position of a 2x stage; every kernel sums to 0.5. */
    struct HalfbandKernel
    {
        const double* coeffs;
        int count;
        const char* name;
    };

    namespace HalfbandKernels
    {
        /** The kernel of the plain kind for a steepness index (0 steepest; 6 and above share one). */
        HalfbandKernel getPlain (int steepness) noexcept;

        /** The kernel of the third kind, for signals already limited to a third of the band. */
        HalfbandKernel getThird (int steepness) noexcept;

        /** The longest kernel of either kind. */
        constexpr int MaxCount = 14;
    }
}
