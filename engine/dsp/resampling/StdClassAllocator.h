#pragma once

#include <cstdlib>
#include <new>

namespace resamp
{
    /** Base of every class of the resampler: its objects live on the C heap (malloc and free),
        so that the library makes no demands on the global operator new. */
    class StdClassAllocator
    {
    public:
        static void* operator new (std::size_t size)
        {
            if (void* p = std::malloc (size))
                return p;

            throw std::bad_alloc();
        }

        static void operator delete (void* p) noexcept { std::free (p); }

        static void* operator new[] (std::size_t) = delete;
        static void operator delete[] (void*) = delete;
    };
}
