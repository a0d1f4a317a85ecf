#include "support/QRVAllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
    // Plain thread-local integers: reading or writing them never allocates.
    thread_local int countingDepth = 0;
    thread_local long allocationCount = 0;

    void _noteAllocation() noexcept
    {
        if (countingDepth > 0)
            ++allocationCount;
    }

    void* _allocate (std::size_t size) noexcept
    {
        _noteAllocation();
        return std::malloc (size == 0 ? 1 : size);
    }

    void* _allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
    {
        _noteAllocation();

        auto bytes = static_cast<std::size_t> (alignment);
        if (bytes < sizeof (void*))
            bytes = sizeof (void*);

        void* memory = nullptr;
        return posix_memalign (&memory, bytes, size == 0 ? 1 : size) == 0 ? memory : nullptr;
    }

    void* _allocateOrThrow (std::size_t size)
    {
        for (;;)
        {
            if (void* memory = _allocate (size))
                return memory;

            auto handler = std::get_new_handler();
            if (handler == nullptr)
                throw std::bad_alloc();
            handler();
        }
    }

    void* _allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
    {
        for (;;)
        {
            if (void* memory = _allocateAligned (size, alignment))
                return memory;

            auto handler = std::get_new_handler();
            if (handler == nullptr)
                throw std::bad_alloc();
            handler();
        }
    }
}

//==============================================================================
QRVAllocationCounter::Scope::Scope() noexcept : mStartCount (allocationCount)
{
    ++countingDepth;
}

QRVAllocationCounter::Scope::~Scope() noexcept
{
    --countingDepth;
}

long QRVAllocationCounter::Scope::getCount() const noexcept
{
    return allocationCount - mStartCount;
}

bool QRVAllocationCounter::isCountingAvailable()
{
    // The volatile pointer keeps the compiler from eliding the allocation.
    static int* volatile probe = nullptr;
    long counted = 0;

    {
        const Scope scope;
        probe = new int (1);
        counted = scope.getCount();
    }

    delete probe;
    probe = nullptr;
    return counted == 1;
}

//==============================================================================
// Every replaceable form, so that each allocation is counted and each release matches its
// allocation (all memory comes from malloc or posix_memalign, all of it goes back to free).

void* operator new (std::size_t size) { return _allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return _allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return _allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return _allocate (size); }

void* operator new (std::size_t size, std::align_val_t alignment) { return _allocateAlignedOrThrow (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return _allocateAlignedOrThrow (size, alignment); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return _allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return _allocateAligned (size, alignment); }

void operator delete (void* memory) noexcept { std::free (memory); }
void operator delete[] (void* memory) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }

void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
