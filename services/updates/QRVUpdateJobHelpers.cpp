#include "services/updates/QRVUpdateJobHelpers.h"

#include "services/requests/QRVRequestManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"

#include <juce_events/juce_events.h>

namespace QRVUpdateJobHelpers
{
    bool runOnMessageThread (const std::shared_ptr<QRVRequestOwnerLink>& link,
                             std::function<void (QRVProcessorInterface&)> work)
    {
        // The message manager is asked for and posted to only while the link holds its instance:
        // once the last instance has gone, a plug-in wrapper may delete the message manager at any
        // moment (JUCE's LV2 wrapper does), and a pool job still running must not be in it then.
        auto ran = std::make_shared<juce::WaitableEvent> (true);
        bool ranHere = false;
        bool posted = false;

        const bool attached = link->use ([&] (QRVProcessorInterface& instance)
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
            {
                work (instance);
                ranHere = true;
                return;
            }

            posted = juce::MessageManager::callAsync ([link, work, ran]
                                                      {
                                                          link->use (work);
                                                          ran->signal();
                                                      });
        });

        if (! attached)
            return false;
        if (ranHere)
            return true;
        if (! posted)
            return false;

        // Checked often: a pool that is being stopped must not wait for a busy message thread.
        while (! ran->wait (20))
            if (auto* job = juce::ThreadPoolJob::getCurrentThreadPoolJob(); job != nullptr && job->shouldExit())
                return false;
        return true;
    }

    std::shared_ptr<QRVRequestOwnerLink> getOwnerLink (QRVProcessorInterface* processorInterface)
    {
        auto* requests = processorInterface != nullptr ? processorInterface->getRequestManagerInterface() : nullptr;
        auto link = requests != nullptr ? requests->getOwnerLink() : nullptr;
        return link != nullptr ? link : std::make_shared<QRVRequestOwnerLink> (processorInterface);
    }

    std::unique_ptr<QRVCheckForUpdateRequest> makeVersionRequest (QRVProcessorInterface* processorInterface,
                                                                  const std::shared_ptr<QRVRequestOwnerLink>& link)
    {
        auto request = std::make_unique<QRVCheckForUpdateRequest> (processorInterface);
        request->onSuccess = [] (const QRVRequestResponse&) {};
        request->onFailure = [] (const QRVRequestResponse&) {};
        request->setOwnerLink (link);
        return request;
    }
}
