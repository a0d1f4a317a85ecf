#pragma once

/** Counts the heap allocations (every form of the global operator new) that the current thread
    makes while a Scope lives on it, so a test can prove that a piece of code allocates nothing.

    The replacement operators live in QRVAllocationCounter.cpp, the only place in the test
    executable that replaces them; they allocate with malloc (posix_memalign for over-aligned
    types) and release with free, counting or not. */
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

    /** Whether the replacement operators are the ones in use (a counted allocation is seen). */
    static bool isCountingAvailable();
};
