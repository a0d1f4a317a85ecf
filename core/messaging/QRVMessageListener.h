#pragma once

#include "core/messaging/QRVMessage.h"

#include <functional>
#include <juce_core/juce_core.h>

class QRVProcessorInterface;

/** Base of everything that listens on the message bus (views, the editor, managers), beside its
    other bases. Registration is per name and lasts until the listener is destroyed; the bus holds
    the listener only through a weak reference, so a destroyed listener is skipped, never called. */
class QRVMessageListener
{
public:
    explicit QRVMessageListener (QRVProcessorInterface* processorInterface);
    /** Unregisters every name from the bus (skipped when the bus is already gone). */
    virtual ~QRVMessageListener();

    /** Message thread. Called once per delivered message of a registered name; the default hands
        the message to mMessageCallback when one is set. */
    virtual void messageReceived (const QRVMessage* message);

    /** Registers this listener on the instance's bus for the name. The bus must exist; without one
        the registration is logged and skipped. */
    void listenToMessage (const juce::String& name);

    /** An alternative to overriding messageReceived; empty until assigned. */
    std::function<void (const QRVMessage*)> mMessageCallback;

private:
    juce::Array<juce::String> mListenedNames;
    // Not called mProcessorInterface: classes that listen usually derive from QRVProcessorAccess
    // as well, and two bases with that name would make it ambiguous in every one of them.
    QRVProcessorInterface* const mBusProcessorInterface;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QRVMessageListener)
    JUCE_DECLARE_NON_COPYABLE (QRVMessageListener)
};
