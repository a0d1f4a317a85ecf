#include "processor/QRVProcessorManagers.h"

#include "core/logging/QRVLogger.h"
#include "core/logging/QRVLoggerStream.h"
#include "core/messaging/QRVMessageManager.h"
#include "core/modulation/QRVModulationManager.h"
#include "core/parameters/QRVParameterManager.h"
#include "core/presets/QRVCurrentPresetInfo.h"
#include "core/presets/QRVPresetManager.h"
#include "core/settings/QRVFolderManager.h"
#include "core/settings/QRVGlobalInfo.h"
#include "core/settings/QRVProcessorSettings.h"
#include "core/settings/QRVSessionInfo.h"
#include "core/threads/QRVThreadPoolManager.h"
#include "engine/graph/QRVAudioGraphManager.h"
#include "engine/samples/QRVGlobalFormatManager.h"
#include "services/analytics/QRVAnalyticsManager.h"
#include "services/issues/QRVActionableIssueManager.h"
#include "services/issues/QRVIssueNoDiskAccess.h"
#include "services/requests/QRVPingTestRequest.h"
#include "services/requests/QRVRequestManager.h"

#include <chrono>
#include <unistd.h>

namespace
{
    /** Seconds since the last call (or since construction), for timing a row of steps. */
    class PhaseClock
    {
    public:
        double lap() noexcept
        {
            const auto now = std::chrono::steady_clock::now();
            const double seconds = std::chrono::duration<double> (now - mLast).count();
            mLast = now;
            return seconds;
        }

    private:
        std::chrono::steady_clock::time_point mLast = std::chrono::steady_clock::now();
    };
}

//==============================================================================
QRVProcessorManagers::QRVProcessorManagers()
    : QRVProcessorOverrides (BusesProperties()
                                 .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                 .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    PhaseClock clock;
    auto& phases = mConstructionPhases;

    // The check logs and repairs by itself; construction goes on either way.
    QRVFolderManager::verifyReadWriteAccess (QRVFolderManager::getAppFolder());
    phases.folders = clock.lap();

    mProcessorSettings = std::make_unique<QRVProcessorSettings> (this);
    mGlobalInfo = std::make_unique<QRVGlobalInfo> (this);
    mSessionInfo = std::make_unique<QRVSessionInfo> (this);
    phases.settingsFiles = clock.lap();
    mActionableIssueManager = std::make_unique<QRVActionableIssueManager> (this);
    _installLogger (std::make_unique<QRVLogger> (this), true);
    phases.logAndIssues = clock.lap();
    mThreadPoolManager = std::make_unique<QRVThreadPoolManager> (this);
    mMessageManager = std::make_unique<QRVMessageManager> (this);
    mRequestManager = std::make_unique<QRVRequestManager> (this);
    phases.threadsAndBus = clock.lap();
    mAudioGraphManager = std::make_unique<QRVAudioGraphManager> (this);
    phases.graphManager = clock.lap();

    // The host's parameter list is complete from here on: the analytics below listens to it.
    mParameterManager = std::make_unique<QRVParameterManager> (this);
    mParameterManager->registerParameters (*this);
    phases.parameters = clock.lap();

    _createPresetManager();
    phases.presets = clock.lap();
    mModulationManager = std::make_unique<QRVModulationManager> (this);
    mGlobalFormatManager = std::make_unique<QRVGlobalFormatManager>();
    mAnalyticsManager = std::make_unique<QRVAnalyticsManager> (this);

    _reportMissingSupportFolder();
    phases.modulationAndAnalytics = clock.lap();
}

QRVProcessorManagers::~QRVProcessorManagers()
{
    // The managers' timers and async callbacks run on the message thread: an instance destroyed
    // on another thread holds it still while they stop and go (taken already by the processor).
    holdMessageThreadUntilDestroyed();
    stopBackgroundWork();

    _destroy (mGlobalFormatManager);
    _destroy (mThreadPoolManager);
    _destroy (mAnalyticsManager);
    _destroy (mRequestManager);
    _destroy (mSessionInfo);
    _destroy (mModulationManager);
    _destroy (mParameterManager);
    _destroy (mActionableIssueManager);
    _destroy (mAudioGraphManager);
    _destroy (mPresetManager);
    _destroy (mLogger);
    _destroy (mProcessorSettings);
    _destroy (mMessageManager);
    _destroy (mGlobalInfo);
}

//==============================================================================
void QRVProcessorManagers::_createPresetManager()
{
    // The preset manager reads "Favorites" and the tags of every preset file, and starts the
    // current-preset record as "Default", "NA", version 1.4.0, not loaded.
    mPresetManager = std::make_unique<QRVPresetManager> (this);
}

void QRVProcessorManagers::queueHealthCheck()
{
    PhaseClock clock;
    mRequestManager->processRequest (std::make_shared<QRVPingTestRequest> (this));
    mConstructionPhases.healthCheck = clock.lap();
}

void QRVProcessorManagers::startAnalyticsTick()
{
    mAnalyticsManager->startTicking();
}

void QRVProcessorManagers::stopBackgroundWork()
{
    if (mAnalyticsManager != nullptr)
        mAnalyticsManager->completeSessionFunnel (QRVFunnelCompletion::ProductExit);

    // The requests and the update check still in flight lose their way back to the instance, then
    // finish on their pools, which are deleted off the message thread: nothing here waits for
    // the network or for a pool's threads.
    if (mRequestManager != nullptr)
        mRequestManager->detachRunningRequests();

    if (mThreadPoolManager != nullptr)
        mThreadPoolManager->releaseRunningJobs();
}

void QRVProcessorManagers::_reportMissingSupportFolder()
{
    const auto root = QRVFolderManager::getRootFolder().getFullPathName();
    if (root.isNotEmpty() && ::access (root.toRawUTF8(), F_OK) == 0)
        return;

    mActionableIssueManager->addActionableIssue (std::make_shared<QRVIssues::NoDiskAccess> (this), true, true);
}

//==============================================================================
juce::AudioProcessor* QRVProcessorManagers::getProcessor()                         { return this; }
QRVProcessorSettings* QRVProcessorManagers::getProcessorSettings()                  { return mProcessorSettings.get(); }
QRVActionableIssueManagerInterface* QRVProcessorManagers::getActionableIssueManager() { return mActionableIssueManager.get(); }
QRVGlobalInfoInterface* QRVProcessorManagers::getGlobalInfo()                       { return mGlobalInfo.get(); }
QRVMessageManagerInterface* QRVProcessorManagers::getMessageManagerInterface()      { return mMessageManager.get(); }
QRVModulationManager* QRVProcessorManagers::getModulationManager()                  { return mModulationManager.get(); }
QRVParameterManagerInterface* QRVProcessorManagers::getParameterManagerInterface()  { return mParameterManager.get(); }
QRVPresetManagerInterface* QRVProcessorManagers::getPresetManagerInterface()        { return mPresetManager.get(); }
QRVRequestManagerInterface* QRVProcessorManagers::getRequestManagerInterface()      { return mRequestManager.get(); }
QRVAnalyticsManagerInterface* QRVProcessorManagers::getAnalyticsManagerInterface()  { return mAnalyticsManager.get(); }
QRVSessionInfo* QRVProcessorManagers::getSessionInfo()                              { return mSessionInfo.get(); }
QRVThreadPoolManagerInterface* QRVProcessorManagers::getThreadPoolManagerInterface() { return mThreadPoolManager.get(); }
QRVGlobalFormatManager* QRVProcessorManagers::getGlobalFormatManager()              { return mGlobalFormatManager.get(); }
QRVLogger* QRVProcessorManagers::getLogger()                                        { return mLogger.get(); }

QRVAudioGraphManagerInterface* QRVProcessorManagers::getAudioGraphManagerInterface()
{
    // An explicit null: the conversion of a null manager must not become an adjusted pointer.
    auto* manager = mAudioGraphManager.get();
    return manager != nullptr ? static_cast<QRVAudioGraphManagerInterface*> (manager) : nullptr;
}

QRVLoggerStream QRVProcessorManagers::getLogStream()
{
    {
        const std::lock_guard<std::mutex> lock (mLoggerCreationLock);
        if (mLogger != nullptr)
            return QRVLoggerStream (mLogger.get());
    }

    // Built outside the lock: a logger's construction may itself log through here.
    return QRVLoggerStream (_installLogger (std::make_unique<QRVLogger> (this), false));
}

QRVLogger* QRVProcessorManagers::_installLogger (std::unique_ptr<QRVLogger> logger, bool replaceExisting)
{
    const std::lock_guard<std::mutex> lock (mLoggerCreationLock);
    if (mLogger == nullptr || replaceExisting)
        mLogger = std::move (logger);

    return mLogger.get();
}
