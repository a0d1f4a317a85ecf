#pragma once

#include "core/locator/QRVProcessorInterface.h"
#include "core/logging/QRVLogger.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

/** A service locator for tests: hands out the services a test sets and null for everything else.
    The audio operations do nothing and answer 0 or false.

    Like the manager container, getLogStream() makes a logger of its own (owned by the locator)
    when none was set: tests that log through a locator need a QRVTemporaryDataHome that outlives
    the locator, so the log file lies in a temporary folder. */
class QRVTestLocator : public QRVProcessorInterface
{
public:
    QRVTestLocator() = default;
    /** Out of line so that the vtable lives in QRVTestLocator.cpp. */
    ~QRVTestLocator() override;

    void setMessageManager (QRVMessageManagerInterface* messageManager) noexcept { mMessageManager = messageManager; }
    void setThreadPoolManager (QRVThreadPoolManagerInterface* threadPoolManager) noexcept { mThreadPoolManager = threadPoolManager; }
    void setAudioGraphManager (QRVAudioGraphManagerInterface* audioGraphManager) noexcept { mAudioGraphManager = audioGraphManager; }
    void setParameterManager (QRVParameterManagerInterface* parameterManager) noexcept { mParameterManager = parameterManager; }
    void setModulationManager (QRVModulationManager* modulationManager) noexcept { mModulationManager = modulationManager; }
    void setGlobalInfo (QRVGlobalInfoInterface* globalInfo) noexcept { mGlobalInfo = globalInfo; }
    void setSessionInfo (QRVSessionInfo* sessionInfo) noexcept { mSessionInfo = sessionInfo; }
    void setProcessorSettings (QRVProcessorSettings* processorSettings) noexcept { mProcessorSettings = processorSettings; }
    void setProcessor (juce::AudioProcessor* processor) noexcept { mProcessor = processor; }
    void setGlobalFormatManager (QRVGlobalFormatManager* formatManager) noexcept { mGlobalFormatManager = formatManager; }
    void setActionableIssueManager (QRVActionableIssueManagerInterface* issueManager) noexcept { mIssueManager = issueManager; }
    void setPresetManager (QRVPresetManagerInterface* presetManager) noexcept { mPresetManager = presetManager; }
    void setAnalyticsManager (QRVAnalyticsManagerInterface* analyticsManager) noexcept { mAnalyticsManager = analyticsManager; }
    void setRequestManager (QRVRequestManagerInterface* requestManager) noexcept { mRequestManager = requestManager; }
    /** The logger handed out from now on, in place of one the locator made itself. */
    void setLogger (QRVLogger* logger);

    //==============================================================================
    juce::AudioProcessor* getProcessor() override { return mProcessor; }
    QRVProcessorSettings* getProcessorSettings() override { return mProcessorSettings; }
    QRVActionableIssueManagerInterface* getActionableIssueManager() override { return mIssueManager; }
    QRVAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return mAudioGraphManager; }
    QRVGlobalInfoInterface* getGlobalInfo() override { return mGlobalInfo; }
    QRVMessageManagerInterface* getMessageManagerInterface() override { return mMessageManager; }
    QRVModulationManager* getModulationManager() override { return mModulationManager; }
    QRVParameterManagerInterface* getParameterManagerInterface() override { return mParameterManager; }
    QRVPresetManagerInterface* getPresetManagerInterface() override { return mPresetManager; }
    QRVRequestManagerInterface* getRequestManagerInterface() override { return mRequestManager; }
    QRVAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return mAnalyticsManager; }
    QRVSessionInfo* getSessionInfo() override { return mSessionInfo; }
    QRVThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return mThreadPoolManager; }
    QRVGlobalFormatManager* getGlobalFormatManager() override { return mGlobalFormatManager; }
    QRVLogger* getLogger() override;

    /** A stream on the logger; makes the locator's own logger first when there is none. */
    QRVLoggerStream getLogStream() override;

    //==============================================================================
    /** Count their calls and tell mOnAudioOperation ("fadeIn", "waitForFadeout") when it is set. */
    void fadeIn() override;
    void waitForFadeout() override;
    float getCurrentCPUUsage() override { return 0.0f; }
    void setCPUProfilingActive (bool) override {}
    float getLastBPM() override { return 120.0f; }
    bool didTimelineJustSkip() override { return false; }
    void performGlobalSessionStartActions() override {}
    void setIsLimiterOn (bool isOn) override { mLimiterOn = isOn; }
    void setShouldOutputMidiFromGraph (bool) override {}
    /** Counted in mUserStateChangeReports. */
    void reportUserStateChange() override { ++mUserStateChangeReports; }

    /** What setIsLimiterOn was told last. */
    std::atomic<bool> mLimiterOn { false };
    std::atomic<int> mFadeInCalls { 0 };
    std::atomic<int> mWaitForFadeoutCalls { 0 };
    std::atomic<int> mUserStateChangeReports { 0 };
    /** Told the name of each fade operation as it is called; lets a test order them among other events. */
    std::function<void (const juce::String&)> mOnAudioOperation;

private:
    QRVMessageManagerInterface* mMessageManager = nullptr;
    QRVThreadPoolManagerInterface* mThreadPoolManager = nullptr;
    QRVAudioGraphManagerInterface* mAudioGraphManager = nullptr;
    QRVParameterManagerInterface* mParameterManager = nullptr;
    QRVModulationManager* mModulationManager = nullptr;
    QRVGlobalInfoInterface* mGlobalInfo = nullptr;
    QRVSessionInfo* mSessionInfo = nullptr;
    QRVProcessorSettings* mProcessorSettings = nullptr;
    juce::AudioProcessor* mProcessor = nullptr;
    QRVGlobalFormatManager* mGlobalFormatManager = nullptr;
    QRVActionableIssueManagerInterface* mIssueManager = nullptr;
    QRVPresetManagerInterface* mPresetManager = nullptr;
    QRVAnalyticsManagerInterface* mAnalyticsManager = nullptr;
    QRVRequestManagerInterface* mRequestManager = nullptr;

    std::mutex mLoggerLock;
    QRVLogger* mLogger = nullptr;
    std::unique_ptr<QRVLogger> mOwnedLogger;
};
