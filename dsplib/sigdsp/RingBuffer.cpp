/*
 * Moves float blocks through a circular array indexed by two atomic positions. Write and Read each
 * load both positions, check the request against their wrapped difference, copy in one piece or in
 * two around the array's end, and only then store their own new position. A size of 0 marks a
 * buffer without storage, and the range checks then turn away every non-empty transfer.
 */
#include "dsplib/sigdsp/RingBuffer.h"

#include <climits>
#include <cstring>
#include <new>

namespace sigdsp
{
RingBuffer::RingBuffer (int capacity)
{
    // INT_MAX is refused because capacity + 1 would overflow an int.
    if (capacity < 1 || capacity == INT_MAX)
        return;

    mStorage = new (std::nothrow) float[size_t (capacity) + 1];
    if (mStorage == nullptr)
        return;

    // Set only once the allocation has succeeded, so a nonzero size implies that storage exists;
    // Reset relies on this.
    mSize = capacity + 1;
    std::memset (mStorage, 0, sizeof (float) * size_t (mSize));
}

RingBuffer::~RingBuffer()
{
    delete[] mStorage;
}

void RingBuffer::Reset()
{
    mWritePosition.store (0, std::memory_order_relaxed);
    mReadPosition.store (0, std::memory_order_relaxed);
    if (mSize > 0)
        std::memset (mStorage, 0, sizeof (float) * size_t (mSize));
}

bool RingBuffer::Write (const float* src, int n)
{
    const int w = mWritePosition.load (std::memory_order_relaxed);
    const int r = mReadPosition.load (std::memory_order_acquire);
    // With mSize 5, w 3 and r 1 the difference is -3, which wraps to 2 free slots beside the 2
    // readable ones.
    if (n < 0 || n > _wrapped (r - w - 1, mSize))
        return false;
    if (n == 0)
        return true;

    const int end = w + n;
    // A block ending exactly at mSize takes the split path: its second copy is empty and the
    // position becomes 0, so it stays below mSize.
    if (end < mSize)
    {
        std::memcpy (mStorage + w, src, sizeof (float) * size_t (n));
        mWritePosition.store (end, std::memory_order_release);
        return true;
    }

    const int first = mSize - w;
    std::memcpy (mStorage + w, src, sizeof (float) * size_t (first));
    std::memcpy (mStorage, src + first, sizeof (float) * size_t (end - mSize));
    mWritePosition.store (end - mSize, std::memory_order_release);
    return true;
}

bool RingBuffer::Read (float* dst, int n)
{
    const int r = mReadPosition.load (std::memory_order_relaxed);
    const int w = mWritePosition.load (std::memory_order_acquire);
    if (n < 0 || n > _wrapped (w - r, mSize))
        return false;
    if (n == 0)
        return true;

    _copyOut (dst, r, n);
    const int end = r + n;
    mReadPosition.store (end < mSize ? end : end - mSize, std::memory_order_release);
    return true;
}

bool RingBuffer::ReadPassive (float* dst, int n, int offset) const
{
    const int r = mReadPosition.load (std::memory_order_relaxed);
    const int w = mWritePosition.load (std::memory_order_acquire);
    // Summed in long long so that an extreme offset cannot overflow before the range check.
    const long long start = (long long) r + offset;
    if (n < 0 || n > mSize || start < -(long long) mSize || start >= mSize)
        return false;

    const int q = start < 0 ? int (start) + mSize : int (start);
    const int end = q + n;
    // The window is half-open. With mSize 5, q 3 and n 3 it covers slots 3, 4 and 0, so w = 0 is
    // refused and w = 1 passes.
    const bool containsWrite = end < mSize ? (q <= w && w < end) : (w >= q || w < end - mSize);
    if (containsWrite)
        return false;

    _copyOut (dst, q, n);
    return true;
}

int RingBuffer::GetReadSize() const
{
    const int w = mWritePosition.load (std::memory_order_acquire);
    const int r = mReadPosition.load (std::memory_order_acquire);
    return _wrapped (w - r, mSize);
}

int RingBuffer::GetWriteSize() const
{
    const int w = mWritePosition.load (std::memory_order_acquire);
    const int r = mReadPosition.load (std::memory_order_acquire);
    return _wrapped (r - w - 1, mSize);
}

void RingBuffer::_copyOut (float* dst, int from, int n) const noexcept
{
    if (n == 0)
        return;
    const int end = from + n;
    if (end < mSize)
    {
        std::memcpy (dst, mStorage + from, sizeof (float) * size_t (n));
        return;
    }
    const int first = mSize - from;
    std::memcpy (dst, mStorage + from, sizeof (float) * size_t (first));
    std::memcpy (dst + first, mStorage, sizeof (float) * size_t (end - mSize));
}
} // namespace sigdsp
