#include "engine/dsp/dynamics/QRVFunctionalFadeOut.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace QRVFunctionalFadeOutTest
{
namespace
{

namespace
{
    /** Runs n samples of ones through the stage in blocks of the given size; returns the gains. */
    std::vector<float> run (QRVFunctionalFadeOut& fade, int numSamples, int blockSize = 97)
    {
        std::vector<float> left (numSamples, 1.0f), right (numSamples, 1.0f);
        for (int start = 0; start < numSamples; start += blockSize)
            fade.processBlock (left.data() + start, right.data() + start, std::min (blockSize, numSamples - start));
        EXPECT_EQ (left, right);
        return left;
    }
}

// At 44.1 kHz a 0.04 s fade lasts 1764 samples: sample i of the fade-out is scaled by
// 1 - i / 1764, the completion flag rises with sample 1763, and silence follows.
TEST (QRVFunctionalFadeOut, FadeOutIsSampleExact)
{
    QRVFunctionalFadeOut fade;
    fade.prepareToPlay (44100.0f, 512.0f);
    ASSERT_EQ (fade.getFadeLengthSamples(), 1764);

    EXPECT_EQ (run (fade, 300), std::vector<float> (300, 1.0f)) << "running passes the signal";

    fade.beginFadeOut();
    const auto firstPart = run (fade, 1763);
    EXPECT_FALSE (fade.hasFadeCompleted());
    const auto rest = run (fade, 400);
    EXPECT_TRUE (fade.hasFadeCompleted());
    EXPECT_TRUE (fade.isFadedOut());

    for (int i = 0; i < 1763; ++i)
        ASSERT_NEAR (firstPart[(size_t) i], 1.0 - i / 1764.0, 1.0e-6) << "sample " << i;
    EXPECT_NEAR (rest[0], 1.0 / 1764.0, 1.0e-6);
    for (size_t i = 1; i < rest.size(); ++i)
        ASSERT_EQ (rest[i], 0.0f) << "sample " << 1763 + i;
}

// A fade-in with a delay of 100 samples stays silent for 100 samples, rises over 1764 and then
// runs, lowering the completion flag.
TEST (QRVFunctionalFadeOut, FadeInWithDelayIsSampleExact)
{
    QRVFunctionalFadeOut fade;
    fade.prepareToPlay (44100.0f, 512.0f);
    fade.setFadeInDelaySamples (100);
    fade.beginFadeOut();
    run (fade, 2000);
    ASSERT_TRUE (fade.hasFadeCompleted());

    fade.beginFadeIn();
    const auto gains = run (fade, 2100);
    EXPECT_FALSE (fade.hasFadeCompleted());
    EXPECT_FALSE (fade.isFadedOut());

    for (int i = 0; i < 2100; ++i)
    {
        const double expected = i < 100 ? 0.0 : i < 1864 ? (i - 100) / 1764.0 : 1.0;
        ASSERT_NEAR (gains[(size_t) i], expected, 1.0e-6) << "sample " << i;
    }
}

// The transitions between running, fading out, faded out and fading in.
TEST (QRVFunctionalFadeOut, Transitions)
{
    QRVFunctionalFadeOut fade;
    fade.prepareToPlay (48000.0f, 64.0f);
    EXPECT_EQ (fade.getFadeLengthSamples(), 1920);

    // Running: a fade-in does nothing.
    fade.beginFadeIn();
    EXPECT_FALSE (fade.isFadedOut() || fade.isFadingOut());

    // A fade-out under way restarts from full level.
    fade.beginFadeOut();
    run (fade, 500);
    fade.beginFadeOut();
    EXPECT_EQ (fade.getCounter(), 0);
    EXPECT_FLOAT_EQ (run (fade, 1)[0], 1.0f);

    // Faded out: a further fade-out changes nothing and the output stays silent, even for
    // non-finite input.
    run (fade, 2000);
    ASSERT_TRUE (fade.isFadedOut() && fade.isFadingOut());
    fade.clearFadeCompleted();
    fade.beginFadeOut();
    EXPECT_TRUE (fade.isFadedOut());
    EXPECT_FALSE (fade.hasFadeCompleted());
    float left = std::numeric_limits<float>::quiet_NaN(), right = std::numeric_limits<float>::infinity();
    fade.processBlock (&left, &right, 1);
    EXPECT_EQ (left, 0.0f);
    EXPECT_EQ (right, 0.0f);

    // A fade-out during a fade-in starts again from full level.
    fade.beginFadeIn();
    run (fade, 1000);
    fade.beginFadeOut();
    EXPECT_FALSE (fade.isFadedOut());
    EXPECT_FLOAT_EQ (run (fade, 1)[0], 1.0f);

    // A fade-in during a fade-out starts from silence.
    fade.beginFadeIn();
    EXPECT_EQ (run (fade, 1)[0], 0.0f);
}

} // namespace
} // namespace QRVFunctionalFadeOutTest
