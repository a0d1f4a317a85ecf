#include <benchmark/benchmark.h>

#include "core/TiravoAudioProcessor.h"

// Cost of constructing an instance and running one block, the floor every later stage adds to.
static void BM_ConstructAndProcessOneBlock (benchmark::State& state)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        TiravoAudioProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
}
BENCHMARK (BM_ConstructAndProcessOneBlock);
