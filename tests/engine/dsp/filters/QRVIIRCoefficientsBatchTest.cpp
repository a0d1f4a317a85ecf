#include "engine/dsp/filters/QRVIIRCoefficientsBatch.h"
#include "engine/dsp/QRVSimdSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace QRVIIRCoefficientsBatchTest
{
namespace
{

// The batch makes bit for bit the sets of the one-by-one recipe, whatever the mix of modes
// (vector groups of every size, the modes it makes one by one, modes that name no recipe), and
// for the arguments the recipe clamps or replaces (NaN Q and gain, frequencies beyond both
// limits, rates that are not usable), with AVX2 and without.
TEST (QRVIIRCoefficientsBatch, MakesTheSetsOfTheOneByOneRecipe)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();

    std::mt19937 random (5);
    std::uniform_real_distribution<double> unit (0.0, 1.0);

    struct Arguments { int mode; double rate, frequency, q, gain; };
    std::vector<Arguments> arguments;

    for (int i = 0; i < 61; ++i)
    {
        // Mostly peaks and shelves, a few of every other mode and one unknown mode.
        const int mode = i % 7 == 6 ? i % 13 : 4 + i % 3;
        arguments.push_back ({ mode, i % 2 == 0 ? 88200.0 : 96000.0, 2.0 + 44000.0 * unit (random) * unit (random),
                               0.05 + 12.0 * unit (random), 0.01 + 8.0 * unit (random) });
    }

    const Arguments edges[] = { { 4, 88200.0, 0.0, 1.0, 1.0 }, { 5, 88200.0, 1.0e9, 1.0, 2.0 }, { 6, 88200.0, 1.5, nan, nan },
                                { 4, 88200.0, 1000.0, -1.0, -2.0 }, { 5, 88200.0, 1000.0, inf, inf }, { 6, 88200.0, nan, 1.0, 1.0 },
                                { 4, 0.0, 1000.0, 1.0, 1.0 }, { 5, nan, 1000.0, 1.0, 1.0 }, { 6, 44100.0, 22049.0, 1.0e-9, 1.0e-9 } };
    arguments.insert (arguments.end(), std::begin (edges), std::end (edges));

    for (const bool avx2 : { true, false })
    {
        QRVSimdSupport::setAvx2AndFmaAllowed (avx2);

        for (const size_t count : { (size_t) 1, (size_t) 3, (size_t) 5, arguments.size() })
        {
            std::vector<QRVIIRCoefficients> batched (count), oneByOne (count);
            std::vector<QRVIIRCoefficientsBatch::Job> jobs;

            for (size_t i = 0; i < count; ++i)
            {
                // The same arguments from the end of the list too, so that the edges take part
                // in small batches.
                const auto& a = arguments[count == arguments.size() ? i : arguments.size() - 1 - i];
                const auto mode = static_cast<QRVFilterMode> (a.mode);
                jobs.push_back ({ &batched[i], mode, a.rate, a.frequency, a.q, a.gain });
                oneByOne[i].setCoefficients (mode, a.rate, a.frequency, a.q, a.gain);
            }

            QRVIIRCoefficientsBatch::run (jobs.data(), (int) jobs.size());

            for (size_t i = 0; i < count; ++i)
                EXPECT_TRUE (batched[i] == oneByOne[i]) << "job " << i << " of " << count << ", avx2 " << avx2;
        }
    }

    QRVSimdSupport::setAvx2AndFmaAllowed (true);
}

} // namespace
} // namespace QRVIIRCoefficientsBatchTest
