#pragma once

#include <juce_core/juce_core.h>

class QRVProcessorInterface;

/** What the instance knows of the preset it holds. Written by preset loads and read by the
    plug-in state writer; no lock (both run on the thread that loads or saves the state). */
class QRVCurrentPresetInfo
{
public:
    explicit QRVCurrentPresetInfo (QRVProcessorInterface* processorInterface);

    QRVProcessorInterface* const mProcessorInterface;

    juce::File mPresetFile;
    juce::String mPresetName { "Default" };
    juce::String mPresetUID { "NA" };
    juce::String mPresetPack;
    /** The version of the state now held: the loaded document's during a load (until its state
        validations have been posted), the plug-in's otherwise. */
    juce::String mPresetVersion;
    bool mHasLoadedPreset = false;

private:
    JUCE_DECLARE_NON_COPYABLE (QRVCurrentPresetInfo)
};
