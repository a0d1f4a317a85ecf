#pragma once

#include <juce_core/juce_core.h>

/** Measures the processor's load while CPU profiling is on. */
class QRVProcessorProfiling
{
public:
    /** Developer flag: CPU profiling on. */
    inline static const juce::Identifier PROCESSOR_PROFILING_ID { "PROCESSOR_PROFILING" };
};
