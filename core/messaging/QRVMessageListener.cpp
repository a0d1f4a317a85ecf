#include "core/messaging/QRVMessageListener.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVCoreLogSeam.h"
#include "core/messaging/QRVMessageManagerInterface.h"

namespace
{
    QRVMessageManagerInterface* _getBus (QRVProcessorInterface* processorInterface)
    {
        return processorInterface != nullptr ? processorInterface->getMessageManagerInterface() : nullptr;
    }
}

QRVMessageListener::QRVMessageListener (QRVProcessorInterface* processorInterface)
    : mBusProcessorInterface (processorInterface)
{
}

QRVMessageListener::~QRVMessageListener()
{
    if (auto* bus = _getBus (mBusProcessorInterface))
        for (const auto& name : mListenedNames)
            bus->removeMessageListener (name, this);

    // A delivery in progress on this thread works on a copy of the registrations: clearing the
    // master makes that copy read null for this listener, so it is skipped.
    masterReference.clear();
}

void QRVMessageListener::messageReceived (const QRVMessage* message)
{
    if (mMessageCallback)
        mMessageCallback (message);
}

void QRVMessageListener::listenToMessage (const juce::String& name)
{
    auto* bus = _getBus (mBusProcessorInterface);
    if (bus == nullptr)
    {
        QRVCoreLogSeam::write (mBusProcessorInterface, 4,
                               "QRVMessageListener cannot listen to " + name + ": there is no message bus.");
        return;
    }

    bus->addMessageListener (name, this);
    mListenedNames.addIfNotAlreadyThere (name);
}
