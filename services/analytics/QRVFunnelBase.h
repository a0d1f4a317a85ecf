#pragma once

#include "core/locator/QRVAnalyticsTypes.h"
#include "core/locator/QRVProcessorAccess.h"

#include <cstdint>
#include <juce_core/juce_core.h>

/** Where a funnel was entered. */
enum class QRVFunnelEntryPoint : std::int32_t
{
    ProductOpened = 0,
    Uninitialized = 3
};

/** Base of every usage funnel: one path of the user through the product, reported at its start
    and its end. Identified by a fresh random id. Message thread. */
class QRVFunnelBase : public QRVProcessorAccess
{
public:
    explicit QRVFunnelBase (QRVProcessorInterface* processorInterface);
    virtual ~QRVFunnelBase();

    /** Sends the start event and starts following the user. */
    virtual void _funnelStarted() = 0;
    /** Stops following and sends the end event. */
    virtual void _funnelCompleted() = 0;

    /** "ProductOpened", "Uninitialized"; "Unknown" for anything else. */
    static juce::String getEntryPointText (QRVFunnelEntryPoint entryPoint);
    /** "EngagementTimeout", "ProductExit", "Uninitialized"; "Unknown" for anything else. */
    static juce::String getCompletionText (QRVFunnelCompletion completion);

    /** Milliseconds since the epoch; 0 until started. */
    std::int64_t mStartTime = 0;
    /** 32 lower-case hexadecimal digits of a random version-4 UUID. */
    const juce::String mFunnelId;
    QRVFunnelEntryPoint mEntryPoint = QRVFunnelEntryPoint::Uninitialized;
    QRVFunnelCompletion mCompletion = QRVFunnelCompletion::Uninitialized;

private:
    JUCE_DECLARE_NON_COPYABLE (QRVFunnelBase)
};
