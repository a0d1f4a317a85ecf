#include "services/requests/QRVBackendHelpers.h"

#include "core/locator/QRVProcessorInterface.h"
#include "core/settings/QRVGlobalInfoInterface.h"
#include "definitions/QRVBackendDefines.h"

#include <cstdlib>
#include <mutex>

namespace
{
    struct HostOverride
    {
        std::mutex lock;
        bool taken = false;
        juce::String address;
    };

    HostOverride& hostOverride()
    {
        static HostOverride instance;
        return instance;
    }

    bool isPointingToStaging (QRVProcessorInterface* processorInterface)
    {
        auto* globalInfo = processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr;
        return globalInfo != nullptr && globalInfo->isPointingToStaging();
    }

    juce::String chooseBaseAddress (QRVProcessorInterface* processorInterface,
                                    const juce::String& production,
                                    const juce::String& staging)
    {
        if (auto overridden = QRVBackendHelpers::getHostOverride(); overridden.isNotEmpty())
            return overridden;

        return isPointingToStaging (processorInterface) ? staging : production;
    }
}

namespace QRVBackendHelpers
{
    juce::String getApiBaseAddress (QRVProcessorInterface* processorInterface)
    {
        return chooseBaseAddress (processorInterface, QRVBackendDefines::API_HOST_PRODUCTION, QRVBackendDefines::API_HOST_STAGING);
    }

    juce::String getEventsBaseAddress (QRVProcessorInterface* processorInterface)
    {
        return chooseBaseAddress (processorInterface, QRVBackendDefines::EVENTS_HOST_PRODUCTION, QRVBackendDefines::EVENTS_HOST_STAGING);
    }

    juce::String getHostOverride()
    {
        auto& state = hostOverride();
        const std::lock_guard<std::mutex> lock (state.lock);

        if (! state.taken)
        {
            // getenv is read once, under the lock: nothing here writes the environment later.
            if (const auto* value = std::getenv (QRVBackendDefines::HOST_OVERRIDE_VARIABLE))
                state.address = juce::String (juce::CharPointer_UTF8 (value)).trim().trimCharactersAtEnd ("/");
            state.taken = true;
        }

        return state.address;
    }

    void setHostOverride (const juce::String& baseAddress)
    {
        auto& state = hostOverride();
        const std::lock_guard<std::mutex> lock (state.lock);
        state.address = baseAddress.trim().trimCharactersAtEnd ("/");
        state.taken = true;
    }
}
