#pragma once

// The inverse standard normal distribution function in double, behind SpecialMath::probit and the
// statistics that need quantiles of probabilities a float cannot hold. Internal to the library.
namespace sigdsp::detail
{
/** Phi^-1(p) for 0 < p < 1 (relative error about 1.2e-9); NaN gives NaN. The range ends are the
    caller's business. */
double normalQuantile (double p) noexcept;
} // namespace sigdsp::detail
