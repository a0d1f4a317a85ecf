#pragma once

#include <juce_core/juce_core.h>

/** The per-instance processing settings, the tree "Global_Properties". */
class QRVProcessorSettings
{
public:
    /** int: the number of two-times oversampling stages. */
    inline static const juce::Identifier OVERSAMPLE_FACTOR_PROPERTY { "OversamplingFactor" };
    /** int: index into the internal block sizes 8, 16, 32, 64, 128, 256. */
    inline static const juce::Identifier INTERNAL_BLOCK_SIZE { "InternalBlockSize" };
};
