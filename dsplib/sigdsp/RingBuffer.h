#pragma once

#include "dsplib/sigdsp_export.h"

#include <atomic>

namespace sigdsp
{
/** A fixed-capacity FIFO of float samples between one writer and one reader that work with
    different block sizes.

    Aims:
    - Blocks go in and come out whole or not at all: a transfer that does not fit changes nothing
      and returns false.
    - No operation allocates or locks; every transfer is at most two block copies.
    - One producer thread and one consumer thread may use one buffer at the same time: each side
      owns its position, publishes it with release ordering after its copy and reads the other
      side's position with acquire ordering before its copy.

    Notes:
    - One slot always stays free, so a buffer of capacity c holds c + 1 floats and equal positions
      mean empty.
    - ReadPassive copies a window relative to the read position without consuming it; windows
      before the read position hold values already read (or still zero). Those slots belong to the
      writer again, so a passive read that reaches behind the read position while the writer runs
      on another thread can see them change; passive reads inside the readable range are safe.
    - Construction and Reset are not concurrent operations: no other thread may use the buffer then.
*/
class SIGDSP_API RingBuffer
{
public:
    /** Allocates and zeroes room for capacity values. A capacity below 1, one that does not fit, or
        a failed allocation gives an unusable buffer on which every transfer of at least one value
        fails (read size 0, write size -1). This is the only function that allocates. */
    explicit RingBuffer (int capacity);
    ~RingBuffer();

    RingBuffer (const RingBuffer&) = delete;
    RingBuffer& operator= (const RingBuffer&) = delete;

    /** Empties the buffer and zeroes the storage. */
    void Reset();

    /** Writer side: appends n values of src if they all fit. */
    bool Write (const float* src, int n);
    /** Reader side: takes n values into dst if that many are readable. */
    bool Read (float* dst, int n);
    /** Reader side: copies n values starting offset values from the read position, without moving
        it. Fails when the window would contain the write position, or when it starts more than one
        wrap away (r + offset outside [-size, size)). */
    bool ReadPassive (float* dst, int n, int offset) const;

    /** Number of readable values. */
    int GetReadSize() const;
    /** Free space in values. */
    int GetWriteSize() const;

private:
    static int _wrapped (int difference, int size) noexcept { return difference < 0 ? difference + size : difference; }
    void _copyOut (float* dst, int from, int n) const noexcept;

    float* mStorage = nullptr;
    std::atomic<int> mWritePosition { 0 };
    std::atomic<int> mReadPosition { 0 };
    int mSize = 0;
};
} // namespace sigdsp
