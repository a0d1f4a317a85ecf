#pragma once

#include "core/settings/QRVSessionInfo.h"
#include "services/analytics/QRVAnalyticsManager.h"
#include "services/requests/QRVNetworkTestFixture.h"
#include "support/QRVTestProcessorBase.h"

#include <nlohmann/json.hpp>
#include <stdlib.h>

/** An instance's analytics on real parts: session data, bus, pools and request manager, a
    processor that runs as a Standalone, events served on loopback, the locale set to Austria. */
class QRVAnalyticsTest : public QRVNetworkTest
{
protected:
    inline static const juce::String eventsPath { "/api/v2/events" };

    struct StandaloneProcessor : QRVTestProcessorBase
    {
        const juce::String getName() const override { return "Standalone"; }
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

        /** A plain editor, so that tests can open one as a host does. */
        juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor (*this); }
        bool hasEditor() const override { return true; }
    };

    QRVAnalyticsTest()
    {
        saveEnvironment ("LC_ALL");
        saveEnvironment ("LANG");
        unsetenv ("LC_ALL");
        setenv ("LANG", "de_AT.UTF-8", 1);

        mLocator.setSessionInfo (&mSession);
        mLocator.setProcessor (mProcessor.get());
        mAnalytics = std::make_unique<QRVAnalyticsManager> (&mLocator);
        mLocator.setAnalyticsManager (mAnalytics.get());
        mAnalytics->startTicking();
    }

    ~QRVAnalyticsTest() override
    {
        mPools.stopAllJobs();
        mLocator.setAnalyticsManager (nullptr);
        mAnalytics.reset();
        mLocator.setProcessor (nullptr);
        for (const auto& [name, value] : mSavedEnvironment)
            if (value.has_value())
                setenv (name.c_str(), value->c_str(), 1);
            else
                unsetenv (name.c_str());
    }

    /** The bodies of the events received so far, in order. */
    std::vector<juce::String> eventBodies() const
    {
        std::vector<juce::String> bodies;
        for (const auto& request : mServer.getRequests())
            if (request.target == eventsPath)
                bodies.push_back (request.body);
        return bodies;
    }

    bool waitForEvents (size_t count, int timeoutMs = 10000)
    {
        return qrvRunMessageLoopUntil ([&] { return eventBodies().size() >= count; }, timeoutMs);
    }

    /** The standard keys that every event carries, as this machine gives them, in key order. */
    static std::string cpuModelJson() { return nlohmann::json (juce::SystemStats::getCpuModel().toStdString().substr (0, 63)).dump(); }

    static std::string standardKeys()
    {
        return "\"cpu_model\":" + cpuModelJson() + ",\"host_app\":\"\",\"operating_system\":\"Linux\",\"product_identifier\":\"tiravo\","
               "\"product_version\":\"1.4.0\",\"region\":\"AT\",\"wrapper_type\":\"Standalone\"";
    }

    static std::unique_ptr<StandaloneProcessor> makeStandaloneProcessor()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto processor = std::make_unique<StandaloneProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    void saveEnvironment (const std::string& name)
    {
        const char* value = getenv (name.c_str());
        mSavedEnvironment.emplace_back (name, value != nullptr ? std::optional<std::string> (value) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> mSavedEnvironment;
    QRVSessionInfo mSession { &mLocator };
    std::unique_ptr<StandaloneProcessor> mProcessor { makeStandaloneProcessor() };
    std::unique_ptr<QRVAnalyticsManager> mAnalytics;
};
