#include "services/updates/QRVUpdateJobHelpers.h"

#include "services/requests/QRVRequestManagerInterface.h"
#include "core/locator/QRVProcessorInterface.h"

#include <juce_events/juce_events.h>

namespace QRVUpdateJobHelpers
{
    bool runOnMessageThread (const std::shared_ptr<QRVRequestOwnerLink>& link,
                             std::function<void (QRVProcessorInterface&)> work)
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            return link->use (work);

        auto ran = std::make_shared<juce::WaitableEvent> (true);
        if (! juce::MessageManager::callAsync ([link, work = std::move (work), ran]
                                              {
                                                  link->use (work);
                                                  ran->signal();
                                              }))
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
