#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

/** A standard allocator whose blocks start on an Alignment-byte boundary (C++17 aligned new), for
    buffers that SIMD code reads whole vectors from. */
template <typename T, std::size_t Alignment>
class QRVAlignedAllocator
{
public:
    static_assert (Alignment >= alignof (T) && (Alignment & (Alignment - 1)) == 0,
                   "the alignment must be a power of two no smaller than the type's own");

    using value_type = T;

    template <typename U>
    struct rebind { using other = QRVAlignedAllocator<U, Alignment>; };

    QRVAlignedAllocator() noexcept = default;

    template <typename U>
    QRVAlignedAllocator (const QRVAlignedAllocator<U, Alignment>&) noexcept {}

    T* allocate (std::size_t count)
    {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof (T))
            throw std::bad_array_new_length();

        return static_cast<T*> (::operator new (count * sizeof (T), std::align_val_t (Alignment)));
    }

    void deallocate (T* block, std::size_t) noexcept
    {
        ::operator delete (block, std::align_val_t (Alignment));
    }

    template <typename U>
    bool operator== (const QRVAlignedAllocator<U, Alignment>&) const noexcept { return true; }

    template <typename U>
    bool operator!= (const QRVAlignedAllocator<U, Alignment>&) const noexcept { return false; }
};

/** A std::vector whose data starts on an Alignment-byte boundary. */
template <typename T, std::size_t Alignment>
using QRVAlignedVector = std::vector<T, QRVAlignedAllocator<T, Alignment>>;
