#include "core/messaging/QRVMessageManager.h"

#include "core/messaging/QRVMessageListener.h"

#include <juce_events/juce_events.h>

QRVMessageManager::QRVMessageManager (QRVProcessorInterface* processorInterface)
    : QRVProcessorAccess (processorInterface)
{
    // The master is made here, not on the first weak reference: that first reference may be taken
    // by a post from a pool thread, and creating the master is not thread-safe.
    masterReference.getSharedPointer (this);
}

QRVMessageManager::~QRVMessageManager()
{
    // Deliveries still queued from other threads find the bus gone and do nothing.
    masterReference.clear();

    const juce::ScopedLock lock (mListenerLock);
    mListeners.clear();
}

//==============================================================================
void QRVMessageManager::postMessage (const juce::String& name,
                                     const juce::var& value1,
                                     const juce::var& value2,
                                     const juce::var& value3,
                                     const juce::var& value4)
{
    postMessageIgnoringListener (nullptr, name, value1, value2, value3, value4);
}

void QRVMessageManager::postMessageIgnoringListener (QRVMessageListener* ignored,
                                                     const juce::String& name,
                                                     const juce::var& value1,
                                                     const juce::var& value2,
                                                     const juce::var& value3,
                                                     const juce::var& value4)
{
    QRVMessage message { name, value1, value2, value3, value4 };

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        _deliver (message, ignored);
        return;
    }

    // Whether the queueing succeeds is not our concern: without a message loop nobody listens.
    juce::MessageManager::callAsync ([bus = juce::WeakReference<QRVMessageManager> (this),
                                      message = std::move (message),
                                      ignored]
    {
        if (auto* liveBus = bus.get())
            liveBus->_deliver (message, ignored);
    });
}

void QRVMessageManager::addMessageListener (const juce::String& name, QRVMessageListener* listener)
{
    if (listener == nullptr)
        return;

    const juce::ScopedLock lock (mListenerLock);
    auto& listeners = mListeners.getReference (name);

    for (const auto& existing : listeners)
        if (existing.get() == listener)
            return;

    listeners.add (ListenerReference (listener));
}

void QRVMessageManager::removeMessageListener (const juce::String& name, QRVMessageListener* listener)
{
    const juce::ScopedLock lock (mListenerLock);
    auto& listeners = mListeners.getReference (name);

    // A null listener stands for the registrations whose listener has died.
    for (int i = listeners.size(); --i >= 0;)
        if (listeners.getReference (i).get() == listener)
            listeners.remove (i);
}

//==============================================================================
void QRVMessageManager::_deliver (const QRVMessage& message, const QRVMessageListener* ignored)
{
    // The registrations are copied under the lock and the listeners called without it: a listener
    // may then take locks of its own that other threads hold while they register or post, without
    // ever meeting the bus's lock held by this delivery.
    juce::Array<ListenerReference> listeners;
    {
        const juce::ScopedLock lock (mListenerLock);
        listeners = mListeners[message.mName];
    }

    for (const auto& reference : listeners)
        if (auto* listener = reference.get(); listener != nullptr && listener != ignored)
            listener->messageReceived (&message);
}
