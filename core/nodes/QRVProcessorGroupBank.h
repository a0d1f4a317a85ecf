#pragma once

#include <juce_core/juce_core.h>

class QRVProcessorGroup;

/** A named set of processor groups. Nothing in this product makes one. */
class QRVProcessorGroupBank
{
public:
    explicit QRVProcessorGroupBank (juce::String name) : mName (std::move (name)) {}

    const juce::String& getName() const noexcept { return mName; }
    juce::Array<QRVProcessorGroup*>& getGroups() noexcept { return mGroups; }

private:
    const juce::String mName;
    juce::Array<QRVProcessorGroup*> mGroups;
};
