#pragma once

#include "core/QRVProcessorInterface.h"

/** A service locator for tests: hands out the services a test sets and null for everything else.
    The audio operations do nothing and answer 0 or false. */
class QRVTestLocator : public QRVProcessorInterface
{
public:
    QRVTestLocator() = default;
    /** Out of line so that the vtable lives in QRVTestLocator.cpp. */
    ~QRVTestLocator() override;

    void setMessageManager (QRVMessageManagerInterface* messageManager) noexcept { mMessageManager = messageManager; }
    void setThreadPoolManager (QRVThreadPoolManagerInterface* threadPoolManager) noexcept { mThreadPoolManager = threadPoolManager; }
    void setAudioGraphManager (QRVAudioGraphManagerInterface* audioGraphManager) noexcept { mAudioGraphManager = audioGraphManager; }

    //==============================================================================
    juce::AudioProcessor* getProcessor() override { return nullptr; }
    QRVProcessorSettings* getProcessorSettings() override { return nullptr; }
    QRVActionableIssueManagerInterface* getActionableIssueManager() override { return nullptr; }
    QRVAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return mAudioGraphManager; }
    QRVGlobalInfoInterface* getGlobalInfo() override { return nullptr; }
    QRVMessageManagerInterface* getMessageManagerInterface() override { return mMessageManager; }
    QRVModulationManager* getModulationManager() override { return nullptr; }
    QRVParameterManagerInterface* getParameterManagerInterface() override { return nullptr; }
    QRVPresetManagerInterface* getPresetManagerInterface() override { return nullptr; }
    QRVRequestManagerInterface* getRequestManagerInterface() override { return nullptr; }
    QRVAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return nullptr; }
    QRVSessionInfo* getSessionInfo() override { return nullptr; }
    QRVThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return mThreadPoolManager; }
    QRVGlobalFormatManager* getGlobalFormatManager() override { return nullptr; }
    QRVLogger* getLogger() override { return nullptr; }

    /** QRVLoggerStream is not a complete type yet, so nothing can define this: the weak declaration
        lets the vtable link with an empty slot. Once the logger exists, define it in the .cpp
        (returning a stream on a test logger) and drop the attribute. Until then it must not be
        called. */
    [[gnu::weak]] QRVLoggerStream getLogStream() override;

    //==============================================================================
    void fadeIn() override {}
    void waitForFadeout() override {}
    float getCurrentCPUUsage() override { return 0.0f; }
    void setCPUProfilingActive (bool) override {}
    float getLastBPM() override { return 120.0f; }
    bool didTimelineJustSkip() override { return false; }
    void performGlobalSessionStartActions() override {}
    void setIsLimiterOn (bool) override {}
    void setShouldOutputMidiFromGraph (bool) override {}

private:
    QRVMessageManagerInterface* mMessageManager = nullptr;
    QRVThreadPoolManagerInterface* mThreadPoolManager = nullptr;
    QRVAudioGraphManagerInterface* mAudioGraphManager = nullptr;
};
