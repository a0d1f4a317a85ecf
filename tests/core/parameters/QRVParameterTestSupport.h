#pragma once

#include "core/parameters/QRVParameter.h"
#include "core/parameters/QRVParameterManager.h"
#include "support/QRVTestLocator.h"
#include "support/QRVTestProcessorBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** A processor with nothing but its parameters, to own the ones a parameter manager registers. */
class QRVBareProcessor : public QRVTestProcessorBase
{
public:
    const juce::String getName() const override { return "Bare"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

/** A parameter manager whose instance has the effect's node (id 3) with a state tree of its own,
    standing in for the processor graph that would otherwise hold the node. Index 8 answers an
    extra parameter when one is set. */
class QRVParameterManagerWithNode : public QRVParameterManager
{
public:
    explicit QRVParameterManagerWithNode (QRVProcessorInterface* locator) : QRVParameterManager (locator) {}

    juce::ValueTree& getNodeValueTree (int nodeID) override
    {
        return nodeID == effectNodeID ? mNodeTree : QRVParameterManager::getNodeValueTree (nodeID);
    }

    QRVParameter* getParameterForID (int parameterIndex) override
    {
        return parameterIndex == extraParameterIndex ? mExtraParameter.get() : QRVParameterManager::getParameterForID (parameterIndex);
    }

    static constexpr int effectNodeID = 3;
    static constexpr int extraParameterIndex = 8;
    juce::ValueTree mNodeTree { "QRVTiravoNode_Main" };
    std::unique_ptr<QRVParameter> mExtraParameter;
};

/** Counts the host's side of a parameter: JUCE's value-changed calls. */
struct QRVHostListener : public juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override
    {
        ++mCalls;
        mLastValue = newValue;
    }

    void parameterGestureChanged (int, bool) override {}

    std::atomic<int> mCalls { 0 };
    std::atomic<float> mLastValue { -1.0f };
};

/** Records parameter listener calls in order, with the thread each came on. */
struct QRVRecordingParameterListener : public QRVParameter::Listener
{
    void parameterChanged (const juce::String& id) override { _record ("value " + id); }
    void parameterMappingChanged (const juce::String& id) override { _record ("mapping " + id); }
    void modulatorConnectionChanged (const juce::String& id, int modulator) override { _record ("modulator " + id + " " + juce::String (modulator)); }
    void lockStateChanged (const juce::String& id) override { _record ("lock " + id); }

    void _record (const juce::String& call)
    {
        mCalls.add (call);
        mAllOnMessageThread = mAllOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    }

    juce::StringArray mCalls;
    bool mAllOnMessageThread = true;
};
