#pragma once

#include <juce_core/juce_core.h>

class QRVMessageListener;

/** The face of an instance's message bus. Deliveries always run on the message thread: a post made
    there is delivered before it returns, a post from any other thread is queued and delivered later. */
class QRVMessageManagerInterface
{
public:
    virtual ~QRVMessageManagerInterface() = default;

    /** Delivers the message to every listener of the name. Any thread except the audio thread. */
    virtual void postMessage (const juce::String& name,
                              const juce::var& value1 = {},
                              const juce::var& value2 = {},
                              const juce::var& value3 = {},
                              const juce::var& value4 = {}) = 0;

    /** As postMessage, except that `ignored` (compared by address; null excludes nobody) is not called. */
    virtual void postMessageIgnoringListener (QRVMessageListener* ignored,
                                              const juce::String& name,
                                              const juce::var& value1 = {},
                                              const juce::var& value2 = {},
                                              const juce::var& value3 = {},
                                              const juce::var& value4 = {}) = 0;

    /** Registers the listener for the name; a second registration of the same pair adds nothing. */
    virtual void addMessageListener (const juce::String& name, QRVMessageListener* listener) = 0;

    /** Removes every registration of the listener for the name; with a null listener, removes the
        registrations of the name whose listener has been destroyed. */
    virtual void removeMessageListener (const juce::String& name, QRVMessageListener* listener) = 0;
};
