#include "engine/dsp/dynamics/QRVSignalGuard.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>
#include <vector>

namespace QRVSignalGuardTest
{
namespace
{

TEST (QRVSignalGuard, SilencesWhatIsNotFiniteAndHoldsTheRestWithinTheCeiling)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float denormal = std::numeric_limits<float>::denorm_min();

    const struct { float in, out; } cases[] {
        { 0.5f, 0.5f }, { -0.5f, -0.5f }, { 0.0f, 0.0f }, { denormal, denormal },
        { 999.0f, 999.0f }, { 1000.0f, 1000.0f }, { 1000.5f, 1000.0f }, { -1.0e30f, -1000.0f },
        { FLT_MAX, 1000.0f }, { -FLT_MAX, -1000.0f }, { nan, 0.0f }, { -nan, 0.0f }, { inf, 0.0f }, { -inf, 0.0f },
    };

    std::vector<float> samples;
    for (const auto& c : cases)
        samples.push_back (c.in);

    EXPECT_TRUE (QRVSignalGuard::limit (samples.data(), (int) samples.size(), QRVSignalGuard::inputCeiling));
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_EQ (samples[i], cases[i].out) << "case " << i;

    // Finite samples only: nothing to report, however loud.
    std::vector<float> loud { 1.0e20f, -3.0f, FLT_MAX };
    EXPECT_FALSE (QRVSignalGuard::limit (loud.data(), 3, QRVSignalGuard::internalCeiling));
    EXPECT_EQ (loud, (std::vector<float> { QRVSignalGuard::internalCeiling, -3.0f, QRVSignalGuard::internalCeiling }));
}

} // namespace
} // namespace QRVSignalGuardTest
