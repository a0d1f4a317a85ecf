#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "engine/dsp/resampling/StdClassAllocator.h"

namespace resamp
{
    /** A heap array of trivially copyable elements whose first element starts on a 64-byte
        boundary: the storage is over-allocated by 64 bytes and the start moved up. Elements are
        not initialised unless asked. */
    template <typename T>
    class AlignedBuffer : public StdClassAllocator
    {
    public:
        static constexpr std::size_t Alignment = 64;

        AlignedBuffer() = default;

        explicit AlignedBuffer (int capacity, bool clear = false) { alloc (capacity, clear); }

        ~AlignedBuffer() { std::free (mRaw); }

        AlignedBuffer (const AlignedBuffer&) = delete;
        AlignedBuffer& operator= (const AlignedBuffer&) = delete;

        /** Replaces the storage with a new one of the given capacity; the old contents are lost. */
        void alloc (int capacity, bool clear = false)
        {
            std::free (mRaw);
            mRaw = nullptr;
            mData = nullptr;
            mCapacity = 0;

            if (capacity <= 0)
                return;

            const std::size_t bytes = (std::size_t) capacity * sizeof (T);
            mRaw = std::malloc (bytes + Alignment);

            if (mRaw == nullptr)
                throw std::bad_alloc();

            const auto address = reinterpret_cast<std::uintptr_t> (mRaw);
            mData = reinterpret_cast<T*> ((address + Alignment) & ~(std::uintptr_t) (Alignment - 1));
            mCapacity = capacity;

            if (clear)
                std::memset (static_cast<void*> (mData), 0, bytes);
        }

        /** Grows the storage to at least the given capacity, keeping the first elements. */
        void grow (int capacity)
        {
            if (capacity <= mCapacity)
                return;

            AlignedBuffer fresh (capacity);

            if (mCapacity > 0)
                std::memcpy (static_cast<void*> (fresh.mData), mData, (std::size_t) mCapacity * sizeof (T));

            std::swap (mRaw, fresh.mRaw);
            std::swap (mData, fresh.mData);
            std::swap (mCapacity, fresh.mCapacity);
        }

        void clear() noexcept
        {
            if (mCapacity > 0)
                std::memset (static_cast<void*> (mData), 0, (std::size_t) mCapacity * sizeof (T));
        }

        T* data() noexcept { return mData; }
        const T* data() const noexcept { return mData; }
        int getCapacity() const noexcept { return mCapacity; }

        T& operator[] (int i) noexcept { return mData[i]; }
        const T& operator[] (int i) const noexcept { return mData[i]; }

        operator T*() noexcept { return mData; }
        operator const T*() const noexcept { return mData; }

    private:
        void* mRaw = nullptr;
        T* mData = nullptr;
        int mCapacity = 0;
    };
}
