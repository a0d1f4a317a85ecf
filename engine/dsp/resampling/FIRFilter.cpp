/*
 * Turns a cut-off and a transition band into a windowed-sinc low-pass and its spectrum. getDesign
 * derives the length, window power and sinc cut-off from fitted formulas, buildTaps computes
 * normalised taps from those figures, and _buildLPFilter wraps the taps around a block and
 * transforms it. The constructor runs the whole chain, so a filter is complete as soon as it
 * exists. getDesign needs no filter object, which lets callers learn the kernel length without
 * paying for taps or a transform.
 */
#include "engine/dsp/resampling/FIRFilter.h"

#include <cmath>
#include <vector>

#include "engine/dsp/resampling/BesselI0.h"
#include "engine/dsp/resampling/BitOccupancy.h"
#include "engine/dsp/resampling/RealFFTKeeper.h"

namespace resamp
{
    namespace
    {
        constexpr double Pi = 3.1415926535897932384626433832795;

        /** The attenuation the whole design is fitted for. */
        constexpr double DesignAtten = 180.15;

        /** The reciprocal of I0(125), so that the window is 1 at its centre. */
        constexpr double WindowBesselScale = 1.4464347789334407e-53;
        constexpr double WindowBesselArgument = 125.0;

        /** Transition-band classes of the fitted formulas: tb ≥ 0.25, 0.10 ≤ tb < 0.25, tb < 0.10. */
        int getBandClass (double tb) noexcept
        {
            return tb >= 0.25 ? 0 : (tb >= 0.10 ? 1 : 2);
        }

        /** Corrections of the attenuation the formulas are evaluated at, per band class, indexed by
            attenuation from 49 dB to 225.25 dB in 264 equal steps. The design runs at 180.15 dB
            only, which reads the entries tabulated here. */
        struct AttenCorrEntry
        {
            // The one attenuation step the correction applies to; getCorrectedAtten uses 0 at any
            // other step.
            int index;
            // Divided by the band's AttenCorrScales entry to give dB.
            int value;
        };

        constexpr AttenCorrEntry AttenCorrs[3] = { { 199, 14 }, { 197, 27 }, { 197, 49 } };
        constexpr double AttenCorrScales[3] = { 101.0, 210.0, 196.0 };
        constexpr double AttenCorrOffsets[3] = { 1.60, 0.69, 0.21 };

        double getCorrectedAtten (int band)
        {
            const double a0 = -(DesignAtten + AttenCorrOffsets[band]);
            // Rounds to the nearest step. For band 0, 180.15 + 1.60 = 181.75 dB lies 198.8 steps
            // above 49 dB, so index 199 matches the entry and the result is -181.75 - 14 / 101,
            // about -181.89.
            int index = (int) std::floor ((-a0 - 49.0) * 264.0 / 176.25 + 0.5);
            index = index < 0 ? 0 : (index > 264 ? 264 : index);

            const AttenCorrEntry& entry = AttenCorrs[band];
            const int correction = (index == entry.index) ? entry.value : 0;

            return a0 - correction / AttenCorrScales[band];
        }

        double getWindowPower (double a) noexcept
        {
            // The argument is the negative attenuation. At -181.89 the result is about 0.159;
            // getDesign takes square roots and a logarithm that need it positive.
            return 7.43932822146293e-8 * a * a
                 + 0.000102747434588003 * std::cos (0.00785021930010397 * a)
                       * std::cos (0.633854318781239 + 0.103208573657699 * a)
                 - 0.00798132247867036
                 - 0.000903555213543865 * a
                 - 0.0969365532127236 * std::exp (0.0779275237937911 * a)
                 - 1.37304948662012e-5 * a * std::cos (0.00785021930010397 * a);
        }

        double asinhOf (double x) noexcept
        {
            return std::log (x + std::sqrt (x * x + 1.0));
        }
    }

    LPFilterDesign FIRFilter::getDesign (double normFreq, double transBand)
    {
        // Example for normFreq 0.5 and transBand 25: tb = 0.25 selects band 0, z is about 114.2
        // and halfLength about 57.1, so m = 57, kernelLen = 115, blockLenBits = 7 and the FFT
        // block holds 256 samples.
        LPFilterDesign design;

        const double tb = transBand / 100.0;
        const int band = getBandClass (tb);
        const double a = getCorrectedAtten (band);
        const double p = getWindowPower (a);

        double z = 0.0;
        double v = 0.0;

        if (band == 0)
        {
            z = (158.556968859477 * asinhOf (p) * std::tanh (57.9466246871383 * std::tanh (p))
                 + 1.50258368698213 - 0.0105440479814834 * a) / tb;
            // The offset depends on z, so z has to be computed first in each branch.
            v = 0.994024401639321 * tb + (-6.8724924545387 * std::sqrt (std::sin (p)) - 0.236282717577215) / z;
        }
        else if (band == 1)
        {
            z = (158.222625721046 * asinhOf (p) * std::tanh (42.072277322604 * p + 1.02875299001715)
                 + 1.50277377248945 - 0.0108380943845632 * a) / tb;
            v = 0.992539376734551 * tb
              + (-6.74159892452584 * std::sqrt (std::tanh (std::tanh (std::tan (p)))) - 0.251747813037178) / z;
        }
        else
        {
            z = (1.15990238966306 * p - 5.02124037125213 * p * p
                 - 0.158676856669827 * a * std::cos (1.1609073390614 * p - 6.33932586197475 * p * p * p)) / tb;
            v = 0.867344453126885 * tb + 0.052693817907757 * tb * std::log (p)
              + 0.0895511178735932 * tb * std::atan (59.7538527741309 * p) - 0.0745653568081453 * p * tb;
        }

        design.correctedAtten = a;
        // A negative power would make the window grow towards its edges instead of falling.
        design.windowPower = std::fabs (p);
        design.halfLength = 0.25 * z / normFreq;
        design.cutoffOffset = v;
        // In the example above v is about 0.22, which puts the sinc's cut-off near 0.78 of the
        // requested one.
        design.sincCutoff = Pi * (1.0 - v) * normFreq;

        const int m = (int) std::floor (design.halfLength);
        // An odd length gives a centre tap and a delay of exactly m samples.
        design.kernelLen = 2 * m + 1;
        // B bits hold 2m, so 2^B is at least K and the block of 2^(B+1) samples at least 2K, which
        // leaves BlockConvolver room for new positions after its context of 2m.
        design.blockLenBits = getBitOccupancy (2 * m);

        return design;
    }

    void FIRFilter::buildTaps (const LPFilterDesign& design, double gain, double* taps)
    {
        const int m = design.kernelLen / 2;
        const double h = design.halfLength;
        const double omega = design.sincCutoff;
        // Lets taps be addressed by signed offset, from -m to m.
        double* const centre = taps + m;

        auto window = [&] (int k)
        {
            const double r = double (k) / h;
            const double arg = 1.0 - r * r;
            // When halfLength is a whole number the outermost tap has arg = 0 and takes the zero
            // branch. The 1e-300 below keeps the base of the power positive; with a power of 0.159
            // such a tap gets a weight around 1e-48.
            const double bessel = arg > 0.0 ? besselI0 (WindowBesselArgument * std::sqrt (arg)) : 0.0;
            return std::pow (std::fabs (bessel * WindowBesselScale) + 1e-300, design.windowPower);
        };

        // The limit of sin(k·omega) / (Pi·k) at k = 0, set apart because the loop's formula would
        // divide zero by zero.
        centre[0] = window (0) * omega / Pi;
        double sum = centre[0];

        for (int k = 1; k <= m; ++k)
        {
            const double value = window (k) * std::sin (k * omega) / (Pi * k);
            centre[k] = value;
            centre[-k] = value;
            // Counts the tap on both sides, so sum covers the whole kernel and the scaling below
            // makes the DC gain equal to gain.
            sum += 2.0 * value;
        }

        const double scale = gain / sum;

        for (int i = 0; i < design.kernelLen; ++i)
            taps[i] *= scale;
    }

    FIRFilter::FIRFilter (double normFreq, double transBand, double atten, FilterPhaseResponse phase, double gain)
        : mReqNormFreq (normFreq),
          mReqTransBand (transBand),
          mReqAtten (atten),
          mReqPhase (phase),
          mReqGain (gain)
    {
        _buildLPFilter();
    }

    FIRFilter::~FIRFilter()
    {
        // Follows the chain recursively, so a filter to be deleted alone must first be unlinked
        // with Next null, as CacheList::detachLast leaves it.
        delete Next;
    }

    bool FIRFilter::matches (double normFreq, double transBand, double atten, FilterPhaseResponse phase,
                             double gain) const noexcept
    {
        // Compares the values as requested, without tolerance: cut-offs that differ in the last
        // bit count as different filters.
        return mReqNormFreq == normFreq && mReqTransBand == transBand && mReqAtten == atten
            && mReqPhase == phase && mReqGain == gain;
    }

    void FIRFilter::_buildLPFilter()
    {
        const LPFilterDesign design = getDesign (mReqNormFreq, mReqTransBand);

        mKernelLen = design.kernelLen;
        mBlockLenBits = design.blockLenBits;
        mLatency = mKernelLen / 2;
        mLatencyFrac = 0.0;
        mIsZeroPhase = true;

        std::vector<double> taps ((std::size_t) mKernelLen);
        buildTaps (design, mReqGain, taps.data());

        // Zero-phase layout: the centre tap at 0, negative taps wrapped to the end of the block;
        // scaled by 2/N so that the inverse transform needs no scaling.
        const int fftBits = mBlockLenBits + 1;
        const int n = 1 << fftBits;
        const int m = mLatency;
        const double scale = 2.0 / n;

        // The loops below write only 2m + 1 of the n slots; the gap between the two halves must
        // hold zeros.
        mKernelBlock.alloc (n, true);
        double* const block = mKernelBlock.data();

        for (int k = 0; k <= m; ++k)
            block[k] = taps[(std::size_t) (m + k)] * scale;

        // Starts at 1 because the centre tap is already in slot 0. With m = 57 and n = 256 the
        // negative taps fill slots 199 to 255.
        for (int k = 1; k <= m; ++k)
            block[n - k] = taps[(std::size_t) (m - k)] * scale;

        RealFFTKeeper fft (fftBits);
        fft->forward (block);

        // Starts at 2 because slots 0 and 1 hold the real gains at DC and Nyquist. The imaginary
        // parts overwritten here are zero apart from rounding, since the wrapped kernel is
        // symmetric.
        for (int i = 2; i < n; i += 2)
            block[i + 1] = block[i];
    }
}
