#include <benchmark/benchmark.h>

#include "core/parameters/QRVParameter.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace QRVParameterBench
{
namespace
{

// The audio side of the eight host parameters: what the effect's node reads per block, and what a
// host's automation costs when it sets values from its own (audio) thread.

namespace
{
    constexpr int numParameters = 8;
    constexpr int blockSize = 512;

    /** The eight parameters, prepared for ramps of one block. */
    std::vector<std::unique_ptr<QRVParameter>> _makePreparedParameters()
    {
        std::vector<std::unique_ptr<QRVParameter>> parameters;
        for (int index = 0; index < numParameters; ++index)
        {
            parameters.push_back (std::make_unique<QRVParameter> (index, nullptr));
            parameters.back()->prepareSmoothing (blockSize);
        }
        return parameters;
    }

    /** A view that follows a parameter; it does nothing with the notice. */
    struct IdleListener : public QRVParameter::Listener
    {
        void parameterChanged (const juce::String&) override {}
    };

    /** Every block sets a new target on each parameter, so every read advances a live ramp. */
    void BM_ReadEightSmoothedValuesPerBlock (benchmark::State& state)
    {
        auto parameters = _makePreparedParameters();
        float target = 0.0f;

        for (auto _ : state)
        {
            target = target > 0.5f ? 0.25f : 0.75f;
            for (auto& parameter : parameters)
            {
                parameter->setValue (target);
                benchmark::DoNotOptimize (parameter->getNextSmoothMappedValue (blockSize));
            }
        }

        state.SetItemsProcessed (state.iterations() * numParameters * blockSize);
    }
    BENCHMARK (BM_ReadEightSmoothedValuesPerBlock);

    /** The same ramps read sample by sample, for a node that needs every sample's value. */
    void BM_ReadEightSmoothedValuesPerSample (benchmark::State& state)
    {
        auto parameters = _makePreparedParameters();
        float target = 0.0f;

        for (auto _ : state)
        {
            target = target > 0.5f ? 0.25f : 0.75f;
            for (auto& parameter : parameters)
            {
                parameter->setValue (target);
                for (int sample = 0; sample < blockSize; ++sample)
                    benchmark::DoNotOptimize (parameter->getNextSmoothMappedValue (1));
            }
        }

        state.SetItemsProcessed (state.iterations() * numParameters * blockSize);
    }
    BENCHMARK (BM_ReadEightSmoothedValuesPerSample);

    /** Automation from a host thread, with a listener attached as an open editor would have one:
        each set only raises a flag that the message thread turns into one notice later. Timed on
        the host thread itself. */
    void BM_SetValueFromHostThread (benchmark::State& state)
    {
        constexpr int setsPerIteration = 4096;
        QRVParameter parameter (0, nullptr);
        IdleListener listener;
        parameter.addListener (&listener);

        for (auto _ : state)
        {
            std::chrono::steady_clock::duration elapsed {};
            std::thread hostThread ([&parameter, &elapsed]
            {
                const auto start = std::chrono::steady_clock::now();
                for (int i = 0; i < setsPerIteration; ++i)
                    parameter.setValue ((float) (i & 1023) / 1023.0f);
                elapsed = std::chrono::steady_clock::now() - start;
            });
            hostThread.join();
            state.SetIterationTime (std::chrono::duration<double> (elapsed).count());
        }

        parameter.removeListener (&listener);
        state.SetItemsProcessed (state.iterations() * setsPerIteration);
    }
    BENCHMARK (BM_SetValueFromHostThread)->UseManualTime();

    /** For comparison: the same sets on the message thread, where the listener is called at once. */
    void BM_SetValueOnMessageThread (benchmark::State& state)
    {
        QRVParameter parameter (0, nullptr);
        IdleListener listener;
        parameter.addListener (&listener);
        int i = 0;

        for (auto _ : state)
            parameter.setValue ((float) (++i & 1023) / 1023.0f);

        parameter.removeListener (&listener);
        state.SetItemsProcessed (state.iterations());
    }
    BENCHMARK (BM_SetValueOnMessageThread);
}

} // namespace
} // namespace QRVParameterBench
