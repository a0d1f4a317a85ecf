#include "engine/dsp/filters/QRVSpectralSlope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace QRVSpectralSlopeTest
{
namespace
{

namespace
{
    double decibels (float weight) { return 20.0 * std::log10 ((double) weight); }
}

// 4.5 dB per octave around 750 Hz at 48 kHz over 1024 bins: the reference sits at bin 32, an
// octave above gets +4.5 dB, an octave below -4.5 dB; bin 0 is 1.
TEST (QRVSpectralSlope, WeightsTiltByOctaveAroundTheReference)
{
    QRVSpectralSlope slope;
    slope.setNumBins (1024);
    slope.setSlopeDBOct (4.5f, 750.0f, 48000.0);

    ASSERT_EQ (slope.getNumWeights(), 1024);
    const float* weights = slope.getWeights();
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (weights) % 16, 0u);
    EXPECT_EQ (weights[0], 1.0f);
    EXPECT_NEAR (decibels (weights[32]), 0.0, 1.0e-5);
    EXPECT_NEAR (decibels (weights[64]), 4.5, 1.0e-5);
    EXPECT_NEAR (decibels (weights[16]), -4.5, 1.0e-5);
    EXPECT_NEAR (decibels (weights[1]), -4.5 * 5.0, 1.0e-4);
    EXPECT_NEAR (decibels (weights[1000]), 4.5 * std::log2 (1000.0 / 32.0), 1.0e-4);

    // The same inputs again change nothing, not even the table's storage.
    slope.setSlopeDBOct (4.5f, 750.0f, 48000.0);
    EXPECT_EQ (slope.getWeights(), weights);
    EXPECT_NEAR (decibels (slope.getWeights()[64]), 4.5, 1.0e-5);

    // A new bin count remakes the table.
    slope.setNumBins (512);
    slope.setSlopeDBOct (4.5f, 750.0f, 48000.0);
    ASSERT_EQ (slope.getNumWeights(), 512);
    EXPECT_NEAR (decibels (slope.getWeights()[32]), 4.5, 1.0e-5) << "reference now at bin 16";
}

TEST (QRVSpectralSlope, NoTableForSlopeZeroOrNoBinsAndSlopesAreClamped)
{
    QRVSpectralSlope slope;
    EXPECT_EQ (slope.getSampleRate(), 44100.0);
    slope.setSlopeDBOct (3.0f, 1000.0f, 48000.0);
    EXPECT_EQ (slope.getNumWeights(), 0) << "no bins";
    EXPECT_EQ (slope.getSlopeDBOct(), 0.0f);

    slope.setNumBins (64);
    slope.setSlopeDBOct (0.0f, 1000.0f, 48000.0);
    EXPECT_EQ (slope.getNumWeights(), 0);
    EXPECT_EQ (slope.getWeights(), nullptr);

    slope.setSlopeDBOct (100.0f, 1000.0f, 48000.0);
    EXPECT_EQ (slope.getSlopeDBOct(), 60.0f);
    slope.setSlopeDBOct (-100.0f, 1000.0f, 48000.0);
    EXPECT_EQ (slope.getSlopeDBOct(), -60.0f);

    // Without a usable reference the tilt is taken around bin 1; a NaN slope counts as none.
    slope.setSlopeDBOct (6.0f, 0.0f, 48000.0);
    ASSERT_EQ (slope.getNumWeights(), 64);
    EXPECT_NEAR (decibels (slope.getWeights()[1]), 0.0, 1.0e-6);
    EXPECT_NEAR (decibels (slope.getWeights()[8]), 18.0, 1.0e-4);
    slope.setSlopeDBOct (std::nanf (""), 1000.0f, 48000.0);
    EXPECT_EQ (slope.getNumWeights(), 0);
}

} // namespace
} // namespace QRVSpectralSlopeTest
