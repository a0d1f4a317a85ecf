#pragma once

/** Counts the heap allocations that the current thread makes while a Scope lives on it, so a test
    can prove that some code allocates nothing.

    QRVAllocationCounter.cpp is the only place in the test executable that replaces the global
    operator new and delete (every form, aligned and sized ones included); they allocate with
    malloc (posix_memalign for over-aligned types) and release with free. Because JUCE's
    containers and buffers allocate with malloc and realloc directly, the C allocation functions
    are counted as well (forwarded to glibc's own), except in sanitizer builds, whose runtimes
    own them. */
class QRVAllocationCounter
{
public:
    /** Counts this thread's allocations from construction on. Scopes may nest. */
    class Scope
    {
    public:
        Scope() noexcept;
        ~Scope() noexcept;

        /** The allocations this thread made since the scope began. */
        long getCount() const noexcept;

    private:
        const long mStartCount;

        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
    };

    /** Whether counting works here: a probe allocation with new (and with malloc, where C
        allocations are counted) is seen exactly once. */
    static bool isCountingAvailable();

    /** Whether malloc, calloc, realloc and the aligned C allocators are counted too. */
    static bool countsCAllocations() noexcept;

    /** Makes one nothrow operator new (or new[]) on this thread fail: the one after `count` more
        have succeeded returns null. A negative count fails none (the start state). For tests of
        code that must survive a failed allocation. */
    static void setNothrowAllocationsUntilFailure (int count) noexcept;
};
