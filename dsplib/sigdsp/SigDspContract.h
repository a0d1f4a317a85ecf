#pragma once

#include <cassert>

// Checks of the size rules of the library's routines. A call outside a routine's contract stops
// in a debug build and, in a release build, returns without touching the caller's arrays, so a
// wrong size can never write out of bounds.
namespace sigdsp::contract
{
/** True when the condition holds; asserts in debug builds when it does not. */
inline bool holds (bool condition)
{
    assert (condition && "sigdsp: argument outside the routine's contract");
    return condition;
}

inline constexpr bool isPowerOfTwo (int n) noexcept
{
    return n > 0 && (n & (n - 1)) == 0;
}

/** n is a power of two in [least, most]. */
inline constexpr bool isPowerOfTwoIn (int n, int least, int most = 1 << 30) noexcept
{
    return isPowerOfTwo (n) && n >= least && n <= most;
}
} // namespace sigdsp::contract
