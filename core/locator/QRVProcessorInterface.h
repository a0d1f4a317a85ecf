#pragma once

namespace juce
{
    class AudioProcessor;
}

class QRVProcessorSettings;
class QRVActionableIssueManagerInterface;
class QRVAudioGraphManagerInterface;
class QRVGlobalInfoInterface;
class QRVMessageManagerInterface;
class QRVModulationManager;
class QRVParameterManagerInterface;
class QRVPresetManagerInterface;
class QRVRequestManagerInterface;
class QRVAnalyticsManagerInterface;
class QRVSessionInfo;
class QRVThreadPoolManagerInterface;
class QRVGlobalFormatManager;
class QRVLogger;
class QRVLoggerStream;

/** The service locator of one plug-in instance: the one object through which managers, parameters,
    graph nodes, requests, issues and views reach each other.

    The manager container implements the getters and owns what they return; the processor base
    implements the audio operations. Every getter is a lock-free read of a pointer that is fixed from
    the end of the container's constructor until its destructor begins, so any thread may call it;
    a getter returns null where the container holds no such manager. */
class QRVProcessorInterface
{
public:
    virtual ~QRVProcessorInterface() = default;

    //==============================================================================
    virtual juce::AudioProcessor* getProcessor() = 0;
    virtual QRVProcessorSettings* getProcessorSettings() = 0;
    virtual QRVActionableIssueManagerInterface* getActionableIssueManager() = 0;
    /** Null, never an adjusted null, when there is no graph manager. */
    virtual QRVAudioGraphManagerInterface* getAudioGraphManagerInterface() = 0;
    virtual QRVGlobalInfoInterface* getGlobalInfo() = 0;
    virtual QRVMessageManagerInterface* getMessageManagerInterface() = 0;
    virtual QRVModulationManager* getModulationManager() = 0;
    virtual QRVParameterManagerInterface* getParameterManagerInterface() = 0;
    virtual QRVPresetManagerInterface* getPresetManagerInterface() = 0;
    virtual QRVRequestManagerInterface* getRequestManagerInterface() = 0;
    virtual QRVAnalyticsManagerInterface* getAnalyticsManagerInterface() = 0;
    virtual QRVSessionInfo* getSessionInfo() = 0;
    virtual QRVThreadPoolManagerInterface* getThreadPoolManagerInterface() = 0;
    virtual QRVGlobalFormatManager* getGlobalFormatManager() = 0;
    virtual QRVLogger* getLogger() = 0;
    /** A new line builder bound to the logger; creates and installs the logger first when the
        container has none yet. Message thread or any non-audio thread. */
    virtual QRVLoggerStream getLogStream() = 0;

    //==============================================================================
    /** Resumes processing and fades the audio in. */
    virtual void fadeIn() = 0;
    /** Fades the audio out and waits for the fade to complete. */
    virtual void waitForFadeout() = 0;
    virtual float getCurrentCPUUsage() = 0;
    virtual void setCPUProfilingActive (bool shouldBeActive) = 0;
    virtual float getLastBPM() = 0;
    virtual bool didTimelineJustSkip() = 0;
    virtual void performGlobalSessionStartActions() = 0;
    /** Switches the output clamp. */
    virtual void setIsLimiterOn (bool isOn) = 0;
    virtual void setShouldOutputMidiFromGraph (bool shouldOutput) = 0;

    /** Tells the host that the user changed what the instance's state keeps beyond the host's
        parameters (which the host hears of itself), so that it takes its project as modified and
        asks before closing it. Message thread, or a thread that holds it still. Reports made
        before the message thread's next turn reach the host as one; a host's restore makes none,
        and drops one not yet sent. */
    virtual void reportUserStateChange() = 0;
};
