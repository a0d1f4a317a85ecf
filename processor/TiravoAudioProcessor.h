#pragma once

#include "processor/QRVProcessorBase.h"

#include <functional>

/** The plug-in instance the wrappers create: the framework's processor base around the product's
    effect node, and the editor that the plug-in entry hands in. */
class TiravoAudioProcessor final : public QRVProcessorBase
{
public:
    /** Makes the editor for the instance. The editor lives in a layer above this one, so the
        plug-in entry supplies it; without one, hosts get JUCE's generic parameter editor. */
    using EditorFactory = std::function<juce::AudioProcessorEditor* (TiravoAudioProcessor&)>;

    explicit TiravoAudioProcessor (EditorFactory makeEditor = {});
    /** Holds the message thread (off it), then ends the message-thread work and stops the
        background jobs before any part of the instance goes. */
    ~TiravoAudioProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;

private:
    const EditorFactory mMakeEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TiravoAudioProcessor)
};
