#pragma once

#include <juce_core/juce_core.h>

/** Plays a test sample into the input of the standalone build. */
class QRVProcessorTestAudio
{
public:
    /** Machine-wide setting, text: path of the test sample file. */
    inline static const juce::Identifier STANDALONE_TEST_SAMPLE_PATH_ID { "STANDALONE_TEST_SAMPLE_PATH_ID" };
    /** Developer flag: play the test sample into the input. */
    inline static const juce::Identifier PLAY_STANDALONE_TEST_SAMPLE_ID { "PLAY_STANDALONE_TEST_SAMPLE" };
};
