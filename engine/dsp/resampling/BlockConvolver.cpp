#include "engine/dsp/resampling/BlockConvolver.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/dsp/resampling/FIRFilterCache.h"

namespace resamp
{
    namespace
    {
        bool isPowerOfTwo (int value) noexcept
        {
            return value > 0 && (value & (value - 1)) == 0;
        }

        int log2OfPowerOfTwo (int value) noexcept
        {
            int bits = 0;

            while ((1 << bits) < value)
                ++bits;

            return bits;
        }

        int gcd (int a, int b) noexcept
        {
            while (b != 0)
                a = std::exchange (b, a % b);

            return a;
        }

        int positiveModulo (std::int64_t value, int modulus) noexcept
        {
            return (int) (((value % modulus) + modulus) % modulus);
        }
    }

    BlockConvolver::BlockConvolver (int upFactor, int downFactor, double normFreq, double transBand, double gain,
                                    double prevDelay, int keep)
        : mUpFactor (upFactor),
          mDownFactor (downFactor),
          mFilter (FIRFilterCache::getLPFilter (normFreq, transBand, gain)),
          mKeep (keep)
    {
        const int u = mUpFactor;
        const int d = mDownFactor;

        mBlockLen = 1 << (mFilter->getBlockLenBits() + 1);
        mFilterDelay = mFilter->getLatency();
        mUpByTransform = isPowerOfTwo (u);
        mDownBySpectrum = d > 1 && isPowerOfTwo (d) && (u % 2) == 1;

        // Context: at least K - 1 positions, whole input samples when only inputs are transformed,
        // and with the decimated inverse placed so that its samples land where the block's output
        // starts (context - M a multiple of d).
        const int minContext = 2 * mFilterDelay;
        mContextPositions = mUpByTransform ? ((minContext + u - 1) / u) * u : minContext;

        if (mDownBySpectrum)
            mContextPositions += positiveModulo ((std::int64_t) mFilterDelay - mContextPositions, d);

        const int step = u / gcd (u, d) * d;
        mNewPositions = ((mBlockLen - mContextPositions) / step) * step;

        mInBufLen = mUpByTransform ? mBlockLen / u : mBlockLen;
        mInContext = mUpByTransform ? mContextPositions / u : mContextPositions;
        mInPerBlock = mNewPositions / u;
        mOutPerBlock = mNewPositions / d;

        // Output o is the filtered (causal, delay M) value at upsampled position
        // M + u·prevDelay + d·(o - keep); the fraction of u·prevDelay is handed on.
        const double delay = prevDelay * u;
        const auto wholeDelay = (std::int64_t) std::floor (delay);
        mLatencyFrac = (delay - (double) wholeDelay) / d;

        // The history asked for cannot reach further back than the block of silence before the
        // input; nothing asks for that much.
        const std::int64_t maxKeep = (mFilterDelay + wholeDelay + mNewPositions) / d;
        mKeep = (int) std::min<std::int64_t> (mKeep, maxKeep);

        const std::int64_t firstPosition = mFilterDelay + wholeDelay - (std::int64_t) d * mKeep;

        // Silent inputs fed first move the first output to a position of 0 or later and, when only
        // every d-th sample is inverse-transformed (positions ≡ 0 modulo d), onto that grid.
        mPadInputs = firstPosition < 0 ? (int) ((-firstPosition + u - 1) / u) : 0;

        if (mDownBySpectrum)
            while (positiveModulo (firstPosition + (std::int64_t) u * mPadInputs, d) != 0)
                ++mPadInputs;

        mFirstPosition = firstPosition + (std::int64_t) u * mPadInputs;
        mGridResidue = mDownBySpectrum ? 0 : positiveModulo (mFirstPosition, d);

        // Dropped: the block of silence before the first block, then the positions of the grid
        // before the first output.
        mDropInit = mOutPerBlock + (mFirstPosition - mGridResidue) / d;

        mFFTIn.init (log2OfPowerOfTwo (mUpByTransform ? mBlockLen / u : mBlockLen));

        const int outLen = mDownBySpectrum ? mBlockLen / d : mBlockLen;

        if (outLen != mFFTIn->getLen())
            mFFTOut.init (log2OfPowerOfTwo (outLen));

        mInBuf.alloc (mInBufLen, true);
        mWork.alloc (mBlockLen, true);
        mOutBuf.alloc (mOutPerBlock, true);

        clear();
    }

    BlockConvolver::~BlockConvolver()
    {
        FIRFilterCache::releaseLPFilter (mFilter);
    }

    int BlockConvolver::getInputReach (int upFactor, double normFreq, double transBand)
    {
        const int filterDelay = FIRFilter::getDesign (normFreq, transBand).kernelLen / 2;
        return (filterDelay + upFactor - 1) / upFactor + 1;
    }

    int BlockConvolver::getInLenBeforeOutPos (int outPos) const
    {
        // The position is handed out while the input that fills the same position of the next
        // block arrives.
        const std::int64_t position = mFirstPosition + (std::int64_t) outPos * mDownFactor;
        const std::int64_t input = (position + mNewPositions) / mUpFactor;
        return (int) std::max<std::int64_t> (0, input + 1 - mPadInputs);
    }

    int BlockConvolver::getMaxOutLen (int inLen) const
    {
        return StageHelpers::clampCount (((std::int64_t) inLen * mUpFactor + mDownFactor - 1) / mDownFactor);
    }

    void BlockConvolver::clear()
    {
        mInBuf.clear();
        mOutBuf.clear();
        mInWrite = 0;
        mReleased = 0;
        mDrop = mDropInit;

        // The silent inputs before the signal; everything they release lies before the first output.
        static constexpr double Silence[64] {};

        for (int left = mPadInputs; left > 0;)
        {
            const int chunk = std::min (left, 64);
            [[maybe_unused]] const int produced = _feed (Silence, chunk, nullptr);
            assert (produced == 0);
            left -= chunk;
        }
    }

    int BlockConvolver::_release (int positions, double* out) noexcept
    {
        const int d = mDownFactor;
        const int first = (mReleased - mGridResidue + d - 1) / d;
        mReleased += positions;
        const int end = (mReleased - mGridResidue + d - 1) / d;

        int index = first;
        const int skip = (int) std::min<std::int64_t> (mDrop, end - index);
        mDrop -= skip;
        index += skip;

        const int count = end - index;

        if (count > 0 && out != nullptr)
            std::memcpy (out, mOutBuf.data() + index, (std::size_t) count * sizeof (double));

        return count;
    }

    int BlockConvolver::process (double* ip, int l, double*& op)
    {
        return _feed (ip, l, op);
    }

    int BlockConvolver::_feed (const double* ip, int l, double* out) noexcept
    {
        const int u = mUpFactor;
        int produced = 0;

        while (l > 0)
        {
            const int chunk = std::min (l, mInPerBlock - mInWrite);

            if (mUpByTransform)
            {
                std::memcpy (mInBuf.data() + mInContext + mInWrite, ip, (std::size_t) chunk * sizeof (double));
            }
            else
            {
                double* const dest = mInBuf.data() + mInContext + mInWrite * u;

                for (int i = 0; i < chunk; ++i)
                    dest[i * u] = ip[i];
            }

            produced += _release (chunk * u, out + produced);
            mInWrite += chunk;
            ip += chunk;
            l -= chunk;

            if (mInWrite == mInPerBlock)
            {
                _processBlock();
                mInWrite = 0;
                mReleased = 0;
            }
        }

        return produced;
    }

    void BlockConvolver::_expandSpectrum() noexcept
    {
        // The spectrum of n = N/u input samples, repeated u times, is the spectrum of the N-point
        // zero-stuffed block: bin k of the large transform is bin (k mod n) of the small one, the
        // upper half of each repetition being the conjugate mirror of its lower half.
        const int n = mBlockLen / mUpFactor;
        double* const a = mWork.data();
        const double smallDc = a[0];
        const double smallNyquist = a[1];

        for (int k = n / 2; k < mBlockLen / 2; ++k)
        {
            const int r = k % n;
            double re, im;

            if (r == 0)
            {
                re = smallDc;
                im = 0.0;
            }
            else if (r == n / 2)
            {
                re = smallNyquist;
                im = 0.0;
            }
            else if (r < n / 2)
            {
                re = a[2 * r];
                im = a[2 * r + 1];
            }
            else
            {
                re = a[2 * (n - r)];
                im = -a[2 * (n - r) + 1];
            }

            a[2 * k] = re;
            a[2 * k + 1] = im;
        }

        a[1] = smallDc; // bin N/2 is a multiple of n
    }

    void BlockConvolver::_processBlock() noexcept
    {
        const int d = mDownFactor;
        double* const work = mWork.data();
        const double* const kernel = mFilter->getKernelBlock();

        std::memcpy (work, mInBuf.data(), (std::size_t) mInBufLen * sizeof (double));
        mFFTIn->forward (work);

        if (mUpByTransform && mUpFactor > 1)
            _expandSpectrum();

        if (mDownBySpectrum)
        {
            // The lower N/d points of the filtered spectrum; the bin at the new Nyquist frequency
            // gathers the bin and its mirror image, twice its real part.
            const int n = mBlockLen / d;

            for (int i = 0; i < n; ++i)
                work[i] *= kernel[i];

            work[1] = 2.0 * work[n] * kernel[n];

            RealFFT& fft = mFFTOut ? *mFFTOut.get() : *mFFTIn.get();
            fft.inverse (work);

            const double* const source = work + (mContextPositions - mFilterDelay) / d;
            std::memcpy (mOutBuf.data(), source, (std::size_t) mOutPerBlock * sizeof (double));
        }
        else
        {
            for (int i = 0; i < mBlockLen; ++i)
                work[i] *= kernel[i];

            RealFFT& fft = mFFTOut ? *mFFTOut.get() : *mFFTIn.get();
            fft.inverse (work);

            const double* const source = work + mContextPositions - mFilterDelay + mGridResidue;

            for (int j = 0; j < mOutPerBlock; ++j)
                mOutBuf[j] = source[j * d];
        }

        // The newest positions become the next block's context; for u = 3 the new part is cleared
        // again, as only every third position is written.
        std::memmove (mInBuf.data(), mInBuf.data() + mInPerBlock * (mUpByTransform ? 1 : mUpFactor),
                      (std::size_t) mInContext * sizeof (double));

        if (! mUpByTransform)
            std::memset (mInBuf.data() + mInContext, 0, (std::size_t) (mInBufLen - mInContext) * sizeof (double));
    }
}
