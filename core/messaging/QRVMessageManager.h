#pragma once

#include "core/locator/QRVProcessorAccess.h"
#include "core/messaging/QRVMessage.h"
#include "core/messaging/QRVMessageManagerInterface.h"

#include <juce_core/juce_core.h>

/** The message bus of one plug-in instance.

    Notes:
    - Listeners of a name are called in registration order, each at most once per delivery, on
      the message thread, without mListenerLock held: a listener may post, register, unregister or
      take locks of its own from messageReceived.
    - A delivery works on a copy of the name's registrations taken when it starts: a listener
      registered meanwhile waits for the next message; one unregistered meanwhile still hears this
      one; one destroyed meanwhile is skipped.
    - A post from another thread takes no lock: it queues a copy of the message behind a weak
      reference to the bus, so a delivery that runs after the bus died does nothing. */
class QRVMessageManager : public QRVMessageManagerInterface,
                          public QRVProcessorAccess
{
public:
    explicit QRVMessageManager (QRVProcessorInterface* processorInterface);
    ~QRVMessageManager() override;

    //==============================================================================
    void postMessage (const juce::String& name,
                      const juce::var& value1 = {},
                      const juce::var& value2 = {},
                      const juce::var& value3 = {},
                      const juce::var& value4 = {}) override;
    void postMessageIgnoringListener (QRVMessageListener* ignored,
                                      const juce::String& name,
                                      const juce::var& value1 = {},
                                      const juce::var& value2 = {},
                                      const juce::var& value3 = {},
                                      const juce::var& value4 = {}) override;
    void addMessageListener (const juce::String& name, QRVMessageListener* listener) override;
    void removeMessageListener (const juce::String& name, QRVMessageListener* listener) override;

private:
    using ListenerReference = juce::WeakReference<QRVMessageListener>;

    /** Message thread only. */
    void _deliver (const QRVMessage& message, const QRVMessageListener* ignored);

    juce::CriticalSection mListenerLock;
    /** One list per name, in registration order; a name keeps its entry once it has one. */
    juce::HashMap<juce::String, juce::Array<ListenerReference>> mListeners;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QRVMessageManager)
    JUCE_DECLARE_NON_COPYABLE (QRVMessageManager)
};
