/*
 * Keeps one process-wide permission flag for each of two instruction tiers and combines it with a
 * processor check whose result is cached. The AVX-512 answer builds on the AVX2 and FMA one, so
 * forbidding the lower tier also turns off the upper.
 */
#include "engine/dsp/QRVSimdSupport.h"

#include <atomic>

namespace
{
    std::atomic<bool> avx2AndFmaAllowed { true };
    std::atomic<bool> avx512Allowed { true };
}

bool QRVSimdSupport::processorHasAvx2AndFma() noexcept
{
    static const bool hasBoth = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
    return hasBoth;
}

bool QRVSimdSupport::useAvx2AndFma() noexcept
{
    return avx2AndFmaAllowed.load (std::memory_order_relaxed) && processorHasAvx2AndFma();
}

void QRVSimdSupport::setAvx2AndFmaAllowed (bool allowed) noexcept
{
    avx2AndFmaAllowed.store (allowed, std::memory_order_relaxed);
}

bool QRVSimdSupport::processorHasAvx512() noexcept
{
    // The static is initialised once, even when several threads get here first together.
    static const bool hasAll = processorHasAvx2AndFma() && __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
                            && __builtin_cpu_supports ("avx512vl");
    return hasAll;
}

bool QRVSimdSupport::useAvx512() noexcept
{
    return avx512Allowed.load (std::memory_order_relaxed) && useAvx2AndFma() && processorHasAvx512();
}

void QRVSimdSupport::setAvx512Allowed (bool allowed) noexcept
{
    avx512Allowed.store (allowed, std::memory_order_relaxed);
}
