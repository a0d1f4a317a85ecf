#include "engine/dsp/dynamics/QRVSignalGuard.h"
#include "engine/dsp/QRVSimdSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace QRVSignalGuardTest
{
namespace
{

struct Kernel
{
    bool avx2, avx512;
    const char* name;
};

constexpr Kernel kernels[] { { true, true, "avx512" }, { true, false, "avx2" }, { false, false, "sse2" } };

void allowOnly (const Kernel& kernel)
{
    QRVSimdSupport::setAvx2AndFmaAllowed (kernel.avx2);
    QRVSimdSupport::setAvx512Allowed (kernel.avx512);
}

void allowAll()
{
    QRVSimdSupport::setAvx2AndFmaAllowed (true);
    QRVSimdSupport::setAvx512Allowed (true);
}

// Each case six times over, so that every kernel meets it in whole vectors (of a four-vector
// run too) and in the last, partial one.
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
    constexpr int repeats = 6;

    for (const auto& kernel : kernels)
    {
        allowOnly (kernel);
        std::vector<float> samples;
        for (int r = 0; r < repeats; ++r)
            for (const auto& c : cases)
                samples.push_back (c.in);

        float peak = -1.0f;
        EXPECT_TRUE (QRVSignalGuard::limit (samples.data(), (int) samples.size(), QRVSignalGuard::inputCeiling, peak)) << kernel.name;
        EXPECT_EQ (peak, QRVSignalGuard::inputCeiling) << kernel.name;
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ (samples[i], cases[i % std::size (cases)].out) << "case " << i % std::size (cases) << ", " << kernel.name;

        // Finite samples only: nothing to report, however loud.
        std::vector<float> loud, expected;
        for (int r = 0; r < 10 * repeats; ++r)
        {
            loud.insert (loud.end(), { 1.0e20f, -3.0f, FLT_MAX });
            expected.insert (expected.end(), { QRVSignalGuard::internalCeiling, -3.0f, QRVSignalGuard::internalCeiling });
        }

        EXPECT_FALSE (QRVSignalGuard::limit (loud.data(), (int) loud.size(), QRVSignalGuard::internalCeiling, peak)) << kernel.name;
        EXPECT_EQ (loud, expected) << kernel.name;
        EXPECT_EQ (peak, QRVSignalGuard::internalCeiling) << kernel.name;
    }

    allowAll();
}

// Blocks are guarded several samples at a time (sixteen with AVX-512, four vectors at once and
// the last under a mask; eight with AVX2, four without, with a one-by-one tail): a bad sample at
// any place of blocks of any length up to past two whole runs of four vectors is found and
// silenced, nothing else changes, and the peak given is the largest magnitude left, as peak finds
// it over the guarded block.
TEST (QRVSignalGuard, EveryPlaceOfEveryLengthIsGuarded)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();

    for (const auto& kernel : kernels)
    {
        allowOnly (kernel);

        for (int length = 1; length <= 150; ++length)
        {
            for (int place = 0; place < length; ++place)
            {
                std::vector<float> samples ((size_t) length), expected ((size_t) length);
                for (int n = 0; n < length; ++n)
                    samples[(size_t) n] = expected[(size_t) n] = (n % 2 == 0 ? 0.0625f : -0.1875f) * (float) (n + 1);

                samples[(size_t) place] = nan;
                expected[(size_t) place] = 0.0f;
                float expectedPeak = 0.0f;
                for (auto& x : expected)
                {
                    x = x > 2.0f ? 2.0f : (x < -2.0f ? -2.0f : x);
                    expectedPeak = std::max (expectedPeak, std::abs (x));
                }

                float peak = -1.0f;
                EXPECT_TRUE (QRVSignalGuard::limit (samples.data(), length, 2.0f, peak)) << length << ", " << place << ", " << kernel.name;
                EXPECT_EQ (samples, expected) << length << ", " << place << ", " << kernel.name;
                EXPECT_EQ (peak, expectedPeak) << length << ", " << place << ", " << kernel.name;
                EXPECT_EQ (QRVSignalGuard::peak (samples.data(), length), expectedPeak) << length << ", " << place << ", " << kernel.name;
            }

            // Finite blocks: nothing found, and the peak wherever the loudest sample lies.
            for (int place = 0; place < length; ++place)
            {
                std::vector<float> samples ((size_t) length, 0.125f);
                samples[(size_t) place] = -0.5f;
                float peak = -1.0f;
                EXPECT_FALSE (QRVSignalGuard::limit (samples.data(), length, 2.0f, peak)) << length << ", " << kernel.name;
                EXPECT_EQ (peak, 0.5f) << length << ", " << place << ", " << kernel.name;
                EXPECT_EQ (QRVSignalGuard::peak (samples.data(), length), 0.5f) << length << ", " << place << ", " << kernel.name;
            }
        }
    }

    allowAll();
}

} // namespace
} // namespace QRVSignalGuardTest
