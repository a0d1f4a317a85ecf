#pragma once

#include "core/locator/QRVAudioGraphManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"
#include "engine/node/QRVProcessorNodeBase.h"

#include <atomic>

/** A stereo node of type 0 named like the effect's node: its block multiplies by a gain, and
    prepares the node through the graph manager first when it finds itself unprepared, as the
    effect's node does. It counts what the graph and the manager do to it. */
class QRVTestNode : public QRVProcessorNodeBase
{
public:
    explicit QRVTestNode (QRVProcessorInterface* processorInterface, int nodeId = 3, float gain = 1.0f)
        : QRVProcessorNodeBase (processorInterface,
                                BusesProperties().withInput ("Inputs", juce::AudioChannelSet::stereo(), true)
                                                 .withOutput ("Outputs", juce::AudioChannelSet::stereo(), true),
                                nodeId, 0, "QRVTiravoNode_Main"),
          mGain (gain)
    {
        for (const auto& key : { INPUT_AMP_LEFT, INPUT_AMP_RIGHT, OUTPUT_AMP_LEFT, OUTPUT_AMP_RIGHT })
            addLevelKey (key);
    }

    void prepareToPlay (double sampleRate, int blockSize) override
    {
        QRVProcessorNodeBase::prepareToPlay (sampleRate, blockSize);
        ++mPrepareCount;
        setPrepared (true);
    }

    void releaseResources() override
    {
        QRVProcessorNodeBase::releaseResources();
        ++mReleaseCount;
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (! isPrepared() && mProcessorInterface != nullptr)
            if (auto* graphManager = mProcessorInterface->getAudioGraphManagerInterface())
                graphManager->prepareNode (getNodeID());

        buffer.applyGain (mGain);
        setLevel (OUTPUT_AMP_LEFT, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
        ++mProcessCount;
    }

    using QRVProcessorNodeBase::processBlock;

    void prepareStateInformation() override {}
    void stateInformationUpdated (bool) override {}
    void playbackStartSync() override {}
    void playbackEnded() override {}
    void flushAndResync (bool) override {}
    void initMappedParameters() override {}
    void processMappedParameters (const juce::AudioBuffer<float>&) override {}
    void initVoicedParameters (int) override {}
    void processVoicedParameters (int) override {}
    void initUserDefinedProperties() override {}
    void assertUserPropertiesNotUsingDefault() override {}

    float mGain;
    std::atomic<int> mPrepareCount { 0 }, mReleaseCount { 0 }, mProcessCount { 0 };
};
