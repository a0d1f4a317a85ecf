#pragma once

#include "core/locator/QRVProcessorInterface.h"
#include "processor/QRVProcessorOverrides.h"

#include <memory>
#include <mutex>

class QRVGlobalInfo;
class QRVMessageManager;
class QRVPresetManager;
class QRVAudioGraphManager;
class QRVActionableIssueManager;
class QRVParameterManager;
class QRVRequestManager;
class QRVAnalyticsManager;
class QRVThreadPoolManager;

/** The manager container of one plug-in instance: builds every per-instance service in a fixed
    order, owns them for the instance's life, and hands them out as the service locator.

    Construction and destruction run on the thread on which the host creates and deletes the
    instance. The getters are single pointer reads, fixed from the end of the constructor until the
    destructor begins, so any thread may call them, the audio thread included. */
class QRVProcessorManagers : public QRVProcessorOverrides,
                             public QRVProcessorInterface
{
public:
    /** Builds the managers: settings, machine-wide settings, session data, issue queue, logger,
        thread pools, message bus, requests, graph, the eight host parameters, presets,
        modulation, audio formats, analytics; then reports a missing support folder. */
    QRVProcessorManagers();
    /** Holds the message thread (holdMessageThreadUntilDestroyed), ends an open usage session,
        cuts the running jobs loose (stopBackgroundWork), then deletes the managers in reverse
        order of declaration; the machine-wide settings go last. */
    ~QRVProcessorManagers() override;

    /** What the construction of the managers took, part by part, in seconds; the health check
        that the finished instance queues is timed too. For the start-up benchmark. */
    struct ConstructionPhases
    {
        double folders = 0.0;           ///< checking (and repairing) the support folders
        double settingsFiles = 0.0;     ///< the instance's and the machine-wide settings, the session
        double logAndIssues = 0.0;      ///< the issue queue and the logger
        double threadsAndBus = 0.0;     ///< the thread pools, the message bus and the request manager
        double graphManager = 0.0;      ///< the (empty) graph manager
        double parameters = 0.0;        ///< the host parameters
        double presets = 0.0;           ///< the preset manager: favourites and every preset's tags
        double modulationAndAnalytics = 0.0;
        double healthCheck = 0.0;       ///< queueing the health-check request
    };

    const ConstructionPhases& getConstructionPhases() const noexcept { return mConstructionPhases; }

    //==============================================================================
    juce::AudioProcessor* getProcessor() override;
    QRVProcessorSettings* getProcessorSettings() override;
    QRVActionableIssueManagerInterface* getActionableIssueManager() override;
    QRVAudioGraphManagerInterface* getAudioGraphManagerInterface() override;
    QRVGlobalInfoInterface* getGlobalInfo() override;
    QRVMessageManagerInterface* getMessageManagerInterface() override;
    QRVModulationManager* getModulationManager() override;
    QRVParameterManagerInterface* getParameterManagerInterface() override;
    QRVPresetManagerInterface* getPresetManagerInterface() override;
    QRVRequestManagerInterface* getRequestManagerInterface() override;
    QRVAnalyticsManagerInterface* getAnalyticsManagerInterface() override;
    QRVSessionInfo* getSessionInfo() override;
    QRVThreadPoolManagerInterface* getThreadPoolManagerInterface() override;
    QRVGlobalFormatManager* getGlobalFormatManager() override;
    QRVLogger* getLogger() override;
    QRVLoggerStream getLogStream() override;

protected:
    /** Queues the backend's health check. Pool threads call back into the instance: only once it
        is constructed whole. */
    void queueHealthCheck();

    /** Starts the analytics' tick, which calls into the instance on the message thread: only once
        it is constructed whole. */
    void startAnalyticsTick();

    /** Ends an open usage session, cuts the requests in flight loose from the instance and hands
        the pools, with the jobs still running in them, to be deleted off the message thread
        (nothing waits for them). Before any part of the instance goes; again harmless. */
    void stopBackgroundWork();

    /** The graph manager as its full class, for the processor that fills and drives it. */
    QRVAudioGraphManager* getAudioGraphManager() const noexcept { return mAudioGraphManager.get(); }

private:
    void _createPresetManager();
    void _reportMissingSupportFolder();
    /** Installs the logger unless one exists (or, with replaceExisting, in place of it); returns
        the installed one. */
    QRVLogger* _installLogger (std::unique_ptr<QRVLogger> logger, bool replaceExisting);

    /** Clears the owning pointer before the object is deleted, so that the getter answers null
        while the manager goes. */
    template <typename Manager>
    static void _destroy (std::unique_ptr<Manager>& manager)
    {
        delete manager.release();
    }

    std::unique_ptr<QRVGlobalInfo> mGlobalInfo;
    std::unique_ptr<QRVMessageManager> mMessageManager;
    std::unique_ptr<QRVProcessorSettings> mProcessorSettings;
    std::unique_ptr<QRVLogger> mLogger;
    std::unique_ptr<QRVPresetManager> mPresetManager;
    std::unique_ptr<QRVAudioGraphManager> mAudioGraphManager;
    std::unique_ptr<QRVActionableIssueManager> mActionableIssueManager;
    std::unique_ptr<QRVParameterManager> mParameterManager;
    std::unique_ptr<QRVModulationManager> mModulationManager;
    std::unique_ptr<QRVSessionInfo> mSessionInfo;
    std::unique_ptr<QRVRequestManager> mRequestManager;
    std::unique_ptr<QRVAnalyticsManager> mAnalyticsManager;
    std::unique_ptr<QRVThreadPoolManager> mThreadPoolManager;
    std::unique_ptr<QRVGlobalFormatManager> mGlobalFormatManager;

    ConstructionPhases mConstructionPhases;

    /** Serialises the creation of a logger by getLogStream before the constructor installs its own. */
    std::mutex mLoggerCreationLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QRVProcessorManagers)
};
