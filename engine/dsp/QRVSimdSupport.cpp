#include "engine/dsp/QRVSimdSupport.h"

#include <atomic>

namespace
{
    std::atomic<bool> avx2AndFmaAllowed { true };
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
