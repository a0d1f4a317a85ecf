/*
 * Replaces the global allocation functions with versions that add to a thread-local tally before
 * they forward. An operator new goes through a helper to malloc or posix_memalign; where C
 * allocations are counted, the definitions here do the tallying, otherwise the helper does it. The
 * tally moves only while countingDepth is above zero, and a Scope raises that depth and reports
 * the growth since it began. The countdown that makes nothrow allocations fail is separate
 * thread-local state and works with or without a Scope.
 */
#include "support/QRVAllocationCounter.h"

#include <cerrno>
#include <cstdlib>
#include <new>

// JUCE's containers and audio buffers allocate with malloc and realloc, not operator new, so the C
// allocation functions are counted too: they are interposed for the whole process and forward to
// glibc's own. Sanitizer runtimes interpose them themselves; there only operator new is counted.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define QRV_COUNT_C_ALLOCATIONS 0
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer) || __has_feature (memory_sanitizer)
  #define QRV_COUNT_C_ALLOCATIONS 0
 #endif
#endif

#if ! defined (QRV_COUNT_C_ALLOCATIONS) && defined (__GLIBC__)
 // __GLIBC__ is defined by the library headers, so the includes have to stand above this test. A
 // macro still undefined here means that no sanitizer was detected.
 #define QRV_COUNT_C_ALLOCATIONS 1
#elif ! defined (QRV_COUNT_C_ALLOCATIONS)
 #define QRV_COUNT_C_ALLOCATIONS 0
#endif

// Keeps the replacements visible where the build hides symbols by default; a hidden definition
// could not serve calls made from shared libraries.
#define QRV_EXPORTED __attribute__ ((visibility ("default")))

namespace
{
    // Plain thread-local integers in the executable's static TLS: touching them never allocates.
    thread_local int countingDepth = 0;
    // Grows and is not reset between scopes, so a reading means something only as a difference
    // from an earlier one on the same thread.
    thread_local long allocationCount = 0;
    thread_local int nothrowAllocationsUntilFailure = -1;

    void _noteAllocation() noexcept
    {
        if (countingDepth > 0)
            ++allocationCount;
    }
}

#if QRV_COUNT_C_ALLOCATIONS
// The definitions below must forward to these glibc entry points: calling malloc from within
// malloc would recurse without end. free is not replaced, since glibc's own free releases what
// these return.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    QRV_EXPORTED void* malloc (std::size_t size)
    {
        _noteAllocation();
        return __libc_malloc (size);
    }

    QRV_EXPORTED void* calloc (std::size_t count, std::size_t size)
    {
        _noteAllocation();
        return __libc_calloc (count, size);
    }

    QRV_EXPORTED void* realloc (void* memory, std::size_t size)
    {
        // Each call counts as one, whether the block grows, shrinks or stays in place, because the
        // tally is taken before the outcome is known.
        _noteAllocation();
        return __libc_realloc (memory, size);
    }

    QRV_EXPORTED void* memalign (std::size_t alignment, std::size_t size)
    {
        _noteAllocation();
        return __libc_memalign (alignment, size);
    }

    QRV_EXPORTED void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        _noteAllocation();
        return __libc_memalign (alignment, size);
    }

    QRV_EXPORTED int posix_memalign (void** memory, std::size_t alignment, std::size_t size)
    {
        // An alignment below the pointer size or not a power of two is refused before the tally,
        // so it is not counted. For example 24 & 23 is 16, which is refused, while 16 & 15 is 0
        // and passes.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        _noteAllocation();
        void* allocated = __libc_memalign (alignment, size);
        if (allocated == nullptr)
            return ENOMEM;

        *memory = allocated;
        return 0;
    }
}
#endif

namespace
{
    // With the C functions counted, operator new is counted there, once.
    void _noteNewAllocation() noexcept
    {
        // Skipping the tally here avoids counting one new twice, as the malloc or posix_memalign
        // that follows notes it.
        if (! QRV_COUNT_C_ALLOCATIONS)
            _noteAllocation();
    }

    void* _allocate (std::size_t size) noexcept
    {
        _noteNewAllocation();
        // malloc (0) may return null, which the callers would take for exhausted memory, so an
        // empty request asks for one byte.
        return std::malloc (size == 0 ? 1 : size);
    }

    void* _allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
    {
        _noteNewAllocation();

        auto bytes = static_cast<std::size_t> (alignment);
        // posix_memalign refuses alignments below the pointer size, so smaller ones are raised:
        // with 8-byte pointers, 4 becomes 8.
        if (bytes < sizeof (void*))
            bytes = sizeof (void*);

        void* memory = nullptr;
        return posix_memalign (&memory, bytes, size == 0 ? 1 : size) == 0 ? memory : nullptr;
    }

    /** The nothrow forms fail when a test asked for it. */
    bool _nothrowAllocationFails() noexcept
    {
        // With a count of 2 the first two calls see 2 and 1 and succeed, the third sees 0 and
        // fails, leaving -1. The first test then stops further decrements, so one failure is
        // delivered per setting.
        return nothrowAllocationsUntilFailure >= 0 && nothrowAllocationsUntilFailure-- == 0;
    }

    void* _allocateOrThrow (std::size_t size)
    {
        // The standard's new-handler protocol: a handler may free memory and return, which leads
        // to another try, or leave by throwing. Without a handler the failure becomes bad_alloc.
        // Each retry is tallied again.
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
    // The depth is a counter rather than a flag, so the end of an inner scope leaves the outer one
    // counting. Construction and destruction must happen on the same thread, as the depth is
    // thread-local.
    ++countingDepth;
}

QRVAllocationCounter::Scope::~Scope() noexcept
{
    --countingDepth;
}

long QRVAllocationCounter::Scope::getCount() const noexcept
{
    // If an outer scope starts at 0, two allocations follow, and an inner scope then sees three
    // more, the inner reports 3 and the outer 5.
    return allocationCount - mStartCount;
}

bool QRVAllocationCounter::isCountingAvailable()
{
    // Volatile pointers keep the compiler from eliding the allocations.
    static int* volatile probe = nullptr;
    static void* volatile block = nullptr;
    long countedNew = 0, countedMalloc = 0;

    {
        const Scope scope;
        probe = new int (1);
        countedNew = scope.getCount();
        block = std::malloc (16);
        countedMalloc = scope.getCount() - countedNew;
    }

    // Released only after the scope has closed and both counts are taken.
    delete probe;
    std::free (block);
    return countedNew == 1 && countedMalloc == (countsCAllocations() ? 1 : 0);
}

bool QRVAllocationCounter::countsCAllocations() noexcept
{
    return QRV_COUNT_C_ALLOCATIONS != 0;
}

void QRVAllocationCounter::setNothrowAllocationsUntilFailure (int count) noexcept
{
    nothrowAllocationsUntilFailure = count;
}

//==============================================================================
// Every replaceable form, so that each allocation is counted and each release matches its
// allocation (all memory comes from malloc or posix_memalign, all of it goes back to free).

QRV_EXPORTED void* operator new (std::size_t size) { return _allocateOrThrow (size); }
QRV_EXPORTED void* operator new[] (std::size_t size) { return _allocateOrThrow (size); }
// This form and the array form below advance the failure countdown; the aligned nothrow forms do
// not consult it.
QRV_EXPORTED void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return _nothrowAllocationFails() ? nullptr : _allocate (size); }
QRV_EXPORTED void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return _nothrowAllocationFails() ? nullptr : _allocate (size); }

QRV_EXPORTED void* operator new (std::size_t size, std::align_val_t alignment) { return _allocateAlignedOrThrow (size, alignment); }
QRV_EXPORTED void* operator new[] (std::size_t size, std::align_val_t alignment) { return _allocateAlignedOrThrow (size, alignment); }
QRV_EXPORTED void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return _allocateAligned (size, alignment); }
QRV_EXPORTED void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return _allocateAligned (size, alignment); }

QRV_EXPORTED void operator delete (void* memory) noexcept { std::free (memory); }
QRV_EXPORTED void operator delete[] (void* memory) noexcept { std::free (memory); }
// The sized forms can ignore the size, because free finds the block's extent by itself.
QRV_EXPORTED void operator delete (void* memory, std::size_t) noexcept { std::free (memory); }
QRV_EXPORTED void operator delete[] (void* memory, std::size_t) noexcept { std::free (memory); }
QRV_EXPORTED void operator delete (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }
QRV_EXPORTED void operator delete[] (void* memory, const std::nothrow_t&) noexcept { std::free (memory); }

QRV_EXPORTED void operator delete (void* memory, std::align_val_t) noexcept { std::free (memory); }
QRV_EXPORTED void operator delete[] (void* memory, std::align_val_t) noexcept { std::free (memory); }
QRV_EXPORTED void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
QRV_EXPORTED void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { std::free (memory); }
QRV_EXPORTED void operator delete (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
QRV_EXPORTED void operator delete[] (void* memory, std::align_val_t, const std::nothrow_t&) noexcept { std::free (memory); }
