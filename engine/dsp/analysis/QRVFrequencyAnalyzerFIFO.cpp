/*
 * Buffers stereo samples in a ring and hands them out as overlapping windows. processBlock appends
 * what fits and signals the owner once a full window is waiting; readWindow copies one window out
 * and moves on by a single hop. The two share only the ring and its pair of indices: processBlock
 * stores the write index, readWindow the read index, and equal indices mean empty.
 */
#include "engine/dsp/analysis/QRVFrequencyAnalyzer.h"

#include <algorithm>
#include <cstring>

using FIFO = QRVFrequencyAnalyzer::QRVFrequencyAnalyzerFIFO;

FIFO::QRVFrequencyAnalyzerFIFO (QRVFrequencyAnalyzer& owner, int overlap, int windowLength, int fftSize)
    : mOverlap (overlap),
      mWindowLength (windowLength),
      mFFTSize (fftSize),
      mHopSize (windowLength / overlap),
      mFFTBufferSize (2 * fftSize),
      mCapacity (mHopSize * overlap + 2 * fftSize),
      mRingBuffer (2, mCapacity),
      mFFTBuffer (2, mFFTBufferSize),
      mOwner (owner)
{
    jassert (overlap > 0 && windowLength >= overlap && fftSize >= windowLength);

    // With a window of 1024, overlap 4 and FFT size 2048, the hop is 256 and the capacity 256 * 4
    // + 4096 = 5120.
    mFifo.mSize = mCapacity;
    mRing[0] = mRingBuffer.getWritePointer (0);
    mRing[1] = mRingBuffer.getWritePointer (1);
    _clear();
}

void FIFO::processBlock (const float* left, const float* right, int numSamples) noexcept
{
    if (numSamples <= 0 || left == nullptr || right == nullptr)
        return;

    const int writeIndex = mFifo.mWriteIndex.load();
    const int readIndex = mFifo.mReadIndex.load();
    const int free = mCapacity - _numReady (readIndex, writeIndex);
    // One slot stays unused, since a full ring would otherwise look empty. Samples that don't fit
    // are dropped from the end of the block.
    const int count = std::min (numSamples, free - 1);

    if (count > 0)
    {
        // At capacity 5120, write index 5000 and count 512, 120 samples go to the end, 392 to the
        // start, and the new index is 392.
        const int first = std::min (count, mCapacity - writeIndex);
        const int second = count - first > 0 ? std::min (count - first, readIndex) : 0;
        const auto firstBytes = static_cast<size_t> (first) * sizeof (float);
        const auto secondBytes = static_cast<size_t> (second) * sizeof (float);

        std::memcpy (mRing[0] + writeIndex, left, firstBytes);
        std::memcpy (mRing[1] + writeIndex, right, firstBytes);

        if (second > 0)
        {
            std::memcpy (mRing[0], left + first, secondBytes);
            std::memcpy (mRing[1], right + first, secondBytes);
        }

        int newWriteIndex = writeIndex + first + second;
        if (newWriteIndex >= mCapacity)
            newWriteIndex -= mCapacity;

        // Stored after the copies, so a reader that sees the new index finds the samples in place.
        mFifo.mWriteIndex.store (newWriteIndex);
    }

    if (getNumReady() >= mWindowLength)
        mOwner.mWakeUp.signal();
}

// Both destinations need room for mWindowLength floats; they stay untouched when false is
// returned.
bool FIFO::readWindow (float* left, float* right) noexcept
{
    const int readIndex = mFifo.mReadIndex.load();
    const int writeIndex = mFifo.mWriteIndex.load();

    if (_numReady (readIndex, writeIndex) < mWindowLength)
        return false;

    const int first = std::min (mWindowLength, mCapacity - readIndex);
    const int second = mWindowLength - first;

    std::memcpy (left, mRing[0] + readIndex, static_cast<size_t> (first) * sizeof (float));
    std::memcpy (right, mRing[1] + readIndex, static_cast<size_t> (first) * sizeof (float));
    std::memcpy (left + first, mRing[0], static_cast<size_t> (second) * sizeof (float));
    std::memcpy (right + first, mRing[1], static_cast<size_t> (second) * sizeof (float));

    // Only one hop is consumed: the rest of this window opens the next ones.
    int newReadIndex = readIndex + mHopSize;
    if (newReadIndex >= mCapacity)
        newReadIndex -= mCapacity;

    mFifo.mReadIndex.store (newReadIndex);
    return true;
}

int FIFO::getNumReady() const noexcept
{
    return _numReady (mFifo.mReadIndex.load(), mFifo.mWriteIndex.load());
}

// Resets both indices, so it must not overlap with processBlock or readWindow.
void FIFO::_clear() noexcept
{
    std::fill (mRing[0], mRing[0] + mCapacity, 0.0f);
    std::fill (mRing[1], mRing[1] + mCapacity, 0.0f);
    mFFTBuffer.clear();
    mFifo.mWriteIndex.store (0);
    mFifo.mReadIndex.store (0);
}

void FIFO::_discardWaiting() noexcept
{
    mFifo.mReadIndex.store (mFifo.mWriteIndex.load());
}

int FIFO::_numReady (int readIndex, int writeIndex) const noexcept
{
    // Negative once the writer has wrapped: read 5000, write 100 gives -4900 + 5120 = 220.
    const int ready = writeIndex - readIndex;
    return ready < 0 ? ready + mCapacity : ready;
}
